// The dialogs of the patients and the archive: "PATIENT ID", the record browser, the archive
// manager and its path, the service information, Load Patient ID, the admission list, the
// code-list choosers, the admission menu and the admission dialog on its four templates with
// the group code and the diary.
#include <iterator>

#include "holdrix/resources/dialog_templates.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/messages.h"

using namespace plat;

namespace {

// The labels all carry IDC_LABEL, so none can be addressed alone by id and their wording is fixed
// here; the edits have ids of their own. The ninth values (40 for the name, 20 for place and
// phone, 4, 2 and 2 for the date, 60 for the address) are the same ones the admission dialog gives
// to the same ids, so a change here belongs there too, or the two forms will differ on the same
// data.
const RES_DIALOG_ITEM kPatientId[] = {
    {kResStatic, IDC_HEADING, "PATIENT ID", kResCentre, 10, 6, 260, 12, 0, 0},
    {kResStatic, IDC_LABEL, "Name:", 0, 10, 24, 50, 12, 0, 0},
    {kResEdit, IDC_ID_NAME, "", 0, 64, 22, 206, 14, 40, 0},
    {kResStatic, IDC_LABEL, "Place", 0, 10, 42, 50, 12, 0, 0},
    {kResEdit, IDC_ID_BIRTH_PLACE, "", 0, 64, 40, 110, 14, 20, 0},
    {kResStatic, IDC_LABEL, "Year", 0, 10, 60, 50, 12, 0, 0},
    {kResEdit, IDC_ID_BIRTH_YEAR, "", 0, 64, 58, 36, 14, 4, 0},
    {kResStatic, IDC_LABEL, "Month", 0, 106, 60, 30, 12, 0, 0},
    {kResEdit, IDC_ID_BIRTH_MONTH, "", 0, 140, 58, 24, 14, 2, 0},
    {kResStatic, IDC_LABEL, "Day", 0, 170, 60, 24, 12, 0, 0},
    {kResEdit, IDC_ID_BIRTH_DAY, "", 0, 198, 58, 24, 14, 2, 0},
    {kResStatic, IDC_LABEL, "Addr:", 0, 10, 78, 50, 12, 0, 0},
    {kResEdit, IDC_ID_ADDRESS, "", 0, 64, 76, 206, 14, 60, 0},
    {kResStatic, IDC_LABEL, "Phone:", 0, 10, 96, 50, 12, 0, 0},
    {kResEdit, IDC_ID_PHONE, "", 0, 64, 94, 110, 14, 20, 0},
    {kResButton, IDOK, "OK", kResDefault, 70, 118, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 150, 118, 60, 16, 0, 0},
};

// The admission list: one line per admission (dialog 752 adds the download's status and bar).
const RES_DIALOG_ITEM kAdmissionList[] = {
    {kResListBox, IDC_CHOSEN_LINES, "", 0, 10, 8, 400, 160, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 130, 176, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 230, 176, 60, 16, 0, 0},
};
// Keeps the list id, the buttons and the 420 by 200 frame of the plain admission list, so code
// written for one finds its controls in the other. The list is 20 units shorter and ends at y 148
// instead of 168; the status line at 152 and the bar at 164 to 172 fit into that gap above the
// buttons at 176. The bar is owner-drawn and has to be painted by its owner.
const RES_DIALOG_ITEM kAdmissionListRead[] = {
    {kResListBox, IDC_CHOSEN_LINES, "", 0, 10, 8, 400, 140, 0, 0},
    {kResStatic, IDC_READ_STATUS, "", 0, 10, 152, 400, 10, 0, 0},
    {kResStatic, IDC_PERCENT_BAR, "", kResOwnerDraw, 10, 164, 400, 8, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 130, 176, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 230, 176, 60, 16, 0, 0},
};

// The code-list choosers: one code (747), the codes of a multi-valued field (746), their
// read-only view (754), and the station's drug and diagnosis lists (755).
const RES_DIALOG_ITEM kCodeList[] = {
    {kResListBox, IDC_CODE_LINES, "", 0, 10, 8, 360, 160, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 110, 176, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 210, 176, 60, 16, 0, 0},
};
// Two lists work together: IDC_CODE_LINES on top offers the codes, IDC_CHOSEN_LINES below holds
// the selection, and the buttons at y 132 to 148 sit between them. The upper list keeps the id it
// has in the single-code chooser, but is 40 units shorter to make room, ending at y 128. The list
// contents are not part of the template and have to be filled in before use.
const RES_DIALOG_ITEM kMultiCodeList[] = {
    {kResListBox, IDC_CODE_LINES, "", 0, 10, 8, 360, 120, 0, 0},
    {kResButton, IDC_LIST_ADD, "Add", 0, 10, 132, 60, 16, 0, 0},
    {kResButton, IDC_LIST_DELETE, "Delete", 0, 80, 132, 60, 16, 0, 0},
    {kResButton, IDC_LIST_CLEAR, "Clear (all)", 0, 150, 132, 60, 16, 0, 0},
    {kResListBox, IDC_CHOSEN_LINES, "", 0, 10, 152, 360, 80, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 110, 240, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 210, 240, 60, 16, 0, 0},
};
// Reuses the id of the lower list in the multi-code chooser, so the same filling code can serve
// both. It has no Add, Delete or Clear button and no Cancel, as nothing can be altered here that
// would need undoing.
const RES_DIALOG_ITEM kViewList[] = {
    {kResListBox, IDC_CHOSEN_LINES, "", 0, 10, 8, 360, 120, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 160, 136, 60, 16, 0, 0},
};
// Same frame and same two lists as the multi-code chooser, with IDC_LIST_ADD and IDC_LIST_DELETE
// shared as well. The difference is in the bulk buttons: Add all is new, and emptying the lower
// list goes by IDC_LIST_DELETE_ALL rather than IDC_LIST_CLEAR. A handler that serves both dialogs
// must therefore know both ids.
const RES_DIALOG_ITEM kSelectList[] = {
    {kResListBox, IDC_CODE_LINES, "", 0, 10, 8, 360, 120, 0, 0},
    {kResButton, IDC_LIST_ADD, "Add", 0, 10, 132, 60, 16, 0, 0},
    {kResButton, IDC_LIST_DELETE, "Delete", 0, 80, 132, 60, 16, 0, 0},
    {kResButton, IDC_LIST_ADD_ALL, "Add all", 0, 150, 132, 60, 16, 0, 0},
    {kResButton, IDC_LIST_DELETE_ALL, "Delete all", 0, 220, 132, 60, 16, 0, 0},
    {kResListBox, IDC_CHOSEN_LINES, "", 0, 10, 152, 360, 80, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 110, 240, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 210, 240, 60, 16, 0, 0},
};

// The admission menu (750): the roads of one admission.
const RES_DIALOG_ITEM kAdmissionMenu[] = {
    {kResStatic, IDC_HEADING, "PATIENT ADMISSION", kResCentre, 10, 6, 280, 12, 0, 0},
    {kResButton, IDC_ADMIT_NEW, "Admission of NEW patient", 0, 20, 24, 260, 18, 0, 0},
    {kResButton, IDC_ADMIT_MODIFY, "Data modification of admissed patient", 0, 20, 46, 260, 18, 0, 0},
    {kResButton, IDC_ADMIT_FROM_DB, "Admission from CVR-DB", 0, 20, 68, 260, 18, 0, 0},
    {kResButton, IDC_PRINT_ADMISSION, "Print the admission page", 0, 20, 90, 260, 18, 0, 0},
    {kResButton, IDC_PRINT_DIARY, "Print the patient diary", 0, 20, 112, 260, 18, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 120, 142, 60, 16, 0, 0},
};

// One coded field of the admission dialog: label, check mark, the code (a read-only edit for
// one code, a combo box for several) and its "Setting" button; a row is 20 units high.
#define HX_FIELD_MARK(x, y, check) {kResCheckBox, check, "", kResDisabled, (x) + 106, y, 14, 14, 0, 0}
// Expands to three items without a trailing comma, so the place of use supplies it. The box is
// read-only, which leaves the Setting button as the user's way to change the value. Measured from
// x, the label ends at 104, the check mark takes 106 to 120, the box 122 to 252 and the button 256
// to 308; the mark is a separate macro because some fields have none. With x 330 the row ends at
// 638, inside the 660 wide dialogs.
#define HX_FIELD_TEXT(x, y, label, box, button)                                   \
    {kResStatic, IDC_LABEL, label, 0, x, (y) + 2, 104, 12, 0, 0},                \
    {kResEdit, box, "", kResReadOnly, (x) + 122, y, 130, 14, 13, 0},              \
    {kResButton, button, "Setting", 0, (x) + 256, y, 52, 16, 0, 0}
// Same columns as the text variant, so both kinds line up and HX_FIELD_MARK fits either one. The
// combo box holds several codes; it is 16 units high against 14 for the edit, still below the row
// height of 20, and it is not marked kResEditable.
#define HX_FIELD_LIST(x, y, label, box, button)                                   \
    {kResStatic, IDC_LABEL, label, 0, x, (y) + 2, 104, 12, 0, 0},                \
    {kResComboBox, box, "", 0, (x) + 122, y, 130, 16, 0, 0},                      \
    {kResButton, button, "Setting", 0, (x) + 256, y, 52, 16, 0, 0}
// Lays out 22 fields in two columns of 11 rows, counted from y so that several dialogs can place
// the same block. At y 96 in the admission dialog the last row starts at 296; at y 58 in the info
// header it starts at 258, just clear of the diary times at 284. The ids are plain numbers and
// follow no rule: Sex has mark 1260, box 1261 and button 1262, but Collection ID has 1273, 1256
// and 1318, so none may be computed from a neighbour. Date and cause of death have no mark.
#define HX_ADMISSION_FIELDS(y)                                                                  \
    HX_FIELD_TEXT(10, (y) + 0, "Sex:", 1261, 1262), HX_FIELD_MARK(10, (y) + 0, 1260),            \
    HX_FIELD_TEXT(10, (y) + 20, "Weight [kg]:", 1264, 1265), HX_FIELD_MARK(10, (y) + 20, 1263),  \
    HX_FIELD_TEXT(10, (y) + 40, "Height [cm]:", 1267, 1268), HX_FIELD_MARK(10, (y) + 40, 1266),  \
    HX_FIELD_TEXT(10, (y) + 60, "Race:", 1270, 1271), HX_FIELD_MARK(10, (y) + 60, 1269),         \
    HX_FIELD_TEXT(10, (y) + 80, "Collection ID:", 1256, 1318), HX_FIELD_MARK(10, (y) + 80, 1273), \
    HX_FIELD_TEXT(10, (y) + 100, "Spec. condition:", 1427, 1428), HX_FIELD_MARK(10, (y) + 100, 1276), \
    HX_FIELD_TEXT(10, (y) + 120, "Group ID:", 1431, 1429), HX_FIELD_MARK(10, (y) + 120, 1279),   \
    HX_FIELD_TEXT(10, (y) + 140, "Date of death:", 1274, 1275),                                 \
    HX_FIELD_TEXT(10, (y) + 160, "Cause of death:", 1277, 1278),                                \
    HX_FIELD_TEXT(10, (y) + 180, "LVEF:", 1294, 1302), HX_FIELD_MARK(10, (y) + 180, 1301),       \
    HX_FIELD_TEXT(10, (y) + 200, "Pacemaker type:", 1295, 1333), HX_FIELD_MARK(10, (y) + 200, 1332), \
    HX_FIELD_LIST(330, (y) + 0, "Cardiac disease:", 1299, 1300), HX_FIELD_MARK(330, (y) + 0, 1298), \
    HX_FIELD_LIST(330, (y) + 20, "Cardiac operation:", 1357, 1356), HX_FIELD_MARK(330, (y) + 20, 1354), \
    HX_FIELD_LIST(330, (y) + 40, "Findings:", 1347, 1414), HX_FIELD_MARK(330, (y) + 40, 1344),   \
    HX_FIELD_LIST(330, (y) + 60, "Date of AMI:", 1306, 1305), HX_FIELD_MARK(330, (y) + 60, 1304), \
    HX_FIELD_LIST(330, (y) + 80, "Other disease:", 1309, 1308), HX_FIELD_MARK(330, (y) + 80, 1307), \
    HX_FIELD_LIST(330, (y) + 100, "Blood pressure:", 1364, 1363), HX_FIELD_MARK(330, (y) + 100, 1362), \
    HX_FIELD_LIST(330, (y) + 120, "Passion:", 1358, 1355), HX_FIELD_MARK(330, (y) + 120, 1352), \
    HX_FIELD_TEXT(330, (y) + 140, "Electrode pos.:", 1436, 1435), HX_FIELD_MARK(330, (y) + 140, 1437), \
    HX_FIELD_LIST(330, (y) + 160, "Continuously:", 1312, 1311), HX_FIELD_MARK(330, (y) + 160, 1310), \
    HX_FIELD_LIST(330, (y) + 180, "Before the rec.:", 1316, 1315), HX_FIELD_MARK(330, (y) + 180, 1314), \
    HX_FIELD_LIST(330, (y) + 200, "During the rec.:", 1351, 1350), HX_FIELD_MARK(330, (y) + 200, 1349)

// The admission dialog of the menu (748): the identity, the send switches and the fields.
const RES_DIALOG_ITEM kAdmission[] = {
    {kResStatic, IDC_HEADING, "PATIENT ADMISSION", kResCentre, 10, 4, 640, 12, 0, 0},
    {kResStatic, IDC_LABEL, "Name:", 0, 10, 22, 46, 12, 0, 0},
    {kResEdit, IDC_ID_NAME, "", 0, 58, 20, 250, 14, 40, 0},
    {kResStatic, IDC_LABEL, "Patient code", 0, 330, 22, 72, 12, 0, 0},
    {kResEdit, IDC_CODE_TEXT, "", 0, 404, 20, 90, 14, 10, 0},
    {kResStatic, IDC_LABEL, "Place", 0, 10, 40, 46, 12, 0, 0},
    {kResEdit, IDC_ID_BIRTH_PLACE, "", 0, 58, 38, 130, 14, 20, 0},
    {kResStatic, IDC_LABEL, "Year", 0, 196, 40, 30, 12, 0, 0},
    {kResEdit, IDC_ID_BIRTH_YEAR, "", 0, 228, 38, 40, 14, 4, 0},
    {kResStatic, IDC_LABEL, "Month", 0, 276, 40, 34, 12, 0, 0},
    {kResEdit, IDC_ID_BIRTH_MONTH, "", 0, 312, 38, 24, 14, 2, 0},
    {kResStatic, IDC_LABEL, "Day", 0, 344, 40, 24, 12, 0, 0},
    {kResEdit, IDC_ID_BIRTH_DAY, "", 0, 370, 38, 24, 14, 2, 0},
    {kResStatic, IDC_LABEL, "Addr:", 0, 10, 58, 46, 12, 0, 0},
    {kResEdit, IDC_ID_ADDRESS, "", 0, 58, 56, 360, 14, 60, 0},
    {kResStatic, IDC_LABEL, "Phone:", 0, 428, 58, 40, 12, 0, 0},
    {kResEdit, IDC_ID_PHONE, "", 0, 470, 56, 130, 14, 20, 0},
    {kResCheckBox, IDC_RESEARCHABLE, "researchable (patient consent)", 0, 10, 74, 190, 14, 0, 0},
    {kResCheckBox, IDC_SEND_VENTRIX, "Send to Ventrix", 0, 210, 74, 120, 14, 0, 0},
    {kResCheckBox, IDC_SEND_CVR4, "Send to CVR-4 recorder.", 0, 336, 74, 150, 14, 0, 0},
    {kResCheckBox, IDC_SEND_CVR5, "Send to CVR-5 recorder.", 0, 492, 74, 150, 14, 0, 0},
    HX_ADMISSION_FIELDS(96),
    {kResButton, IDOK, "OK", kResDefault, 230, 340, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 370, 340, 60, 16, 0, 0},
};

// The info header of a recording (742, 749, 776): the name, the record's database id and the
// e-mail address, the fields, and the diary's event times.
#define HX_DIARY_TIMES(x, y, label, combo)                            \
    {kResStatic, IDC_LABEL, label, 0, x, (y) + 2, 76, 12, 0, 0}, \
    {kResComboBox, combo, "", 0, (x) + 78, y, 70, 16, 0, 0}
// Holds what the setting and the viewing form of the info header have in common, so an edit here
// changes every dialog built on either. The name is read-only, and the record id is shown in three
// parts p, t and s, each a static filled at run time. Eleven event-time combos stand in columns
// 160 units apart; the free twelfth place at x 490, y 324 takes the diary's check mark and its two
// buttons. The right part of the name row stays empty, since each form puts its own items there.
// No trailing comma.
#define HX_INFO_HEADER_ITEMS                                                                     \
    {kResStatic, IDC_HEADING, "PATIENT INFORMATION", kResCentre, 10, 4, 640, 12, 0, 0},          \
    {kResStatic, IDC_LABEL, "Name:", 0, 10, 22, 46, 12, 0, 0},                                   \
    {kResEdit, IDC_ID_NAME, "", kResReadOnly, 58, 20, 250, 14, 40, 0},                           \
    {kResStatic, IDC_LABEL, "Record ID   p:", 0, 10, 40, 70, 12, 0, 0},                          \
    {kResStatic, IDC_CODE_TEXT, "", 0, 82, 40, 76, 12, 0, 0},                                    \
    {kResStatic, IDC_LABEL, "t:", 0, 166, 40, 12, 12, 0, 0},                                     \
    {kResStatic, IDC_RECORD_ID_T, "", 0, 180, 40, 76, 12, 0, 0},                                 \
    {kResStatic, IDC_LABEL, "s:", 0, 264, 40, 12, 12, 0, 0},                                     \
    {kResStatic, IDC_RECORD_ID_S, "", 0, 278, 40, 40, 12, 0, 0},                                 \
    {kResStatic, IDC_LABEL, "E-mail address:", 0, 330, 40, 90, 12, 0, 0},                        \
    {kResStatic, IDC_EMAIL, "", 0, 422, 40, 228, 12, 0, 0},                                      \
    HX_ADMISSION_FIELDS(58),                                                                     \
    HX_DIARY_TIMES(10, 284, "Medicine (1):", 1321), HX_DIARY_TIMES(170, 284, "Medicine (2):", 1324), \
    HX_DIARY_TIMES(330, 284, "Medicine (3):", 1327), HX_DIARY_TIMES(490, 284, "Cigarette:", 1330), \
    HX_DIARY_TIMES(10, 304, "Coffee:", 1336), HX_DIARY_TIMES(170, 304, "Alcoholic:", 1339),      \
    HX_DIARY_TIMES(330, 304, "Chest pain:", 1334), HX_DIARY_TIMES(490, 304, "Palpitation:", 1486), \
    HX_DIARY_TIMES(10, 324, "Dyspnoea:", 1487), HX_DIARY_TIMES(170, 324, "Indisposition:", 1345), \
    HX_DIARY_TIMES(330, 324, "Faint:", 1348),                                                    \
    {kResCheckBox, IDC_DIARY_CHECK, "", kResDisabled, 490, 324, 14, 14, 0, 0},                   \
    {kResButton, IDC_DIARY_EVENTS, "Events during the record", 0, 506, 324, 100, 16, 0, 0},      \
    {kResButton, IDC_DIARY_SETTING, "View", 0, 610, 324, 44, 16, 0, 0}
// Uses the ids, sizes and spacing of the status line and bar in the admission list with download,
// so the same progress code can drive both. Both items end at x 410, which keeps them clear of the
// OK button at 450. Kept apart from the shared items because the viewing form does without them.
#define HX_INFO_HEADER_STATUS                                                       \
    {kResStatic, IDC_READ_STATUS, "", 0, 10, 346, 400, 10, 0, 0},                   \
    {kResStatic, IDC_PERCENT_BAR, "", kResOwnerDraw, 10, 358, 400, 8, 0, 0}
// One array serves two dialog ids, IDD_INFO_HEADER_READ and IDD_INFO_HEADER. Both therefore
// contain the status line and the bar, and any difference in behaviour has to come from the code
// that opens them, not from the template. The researchable box has another id here than in the
// admission dialog, so code for one does not find it in the other.
const RES_DIALOG_ITEM kInfoHeader[] = {
    HX_INFO_HEADER_ITEMS,
    {kResCheckBox, IDC_RESEARCHABLE_INFO, "Researchable:", 0, 330, 20, 110, 14, 0, 0},
    HX_INFO_HEADER_STATUS,
    {kResButton, IDOK, "OK", kResDefault, 450, 348, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 560, 348, 60, 16, 0, 0},
};
// Uses the free part of the name row for birth and age instead of the researchable box, and leaves
// out the status line and bar; code shared with the setting form must not count on those three
// items. The Setting buttons and combos come along with the shared items under the same ids.
const RES_DIALOG_ITEM kViewInfoHeader[] = {
    HX_INFO_HEADER_ITEMS,
    {kResStatic, IDC_LABEL, "Birth:", 0, 450, 22, 40, 12, 0, 0},
    {kResStatic, IDC_BIRTH_AGE, "", 0, 492, 22, 60, 12, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 450, 348, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 560, 348, 60, 16, 0, 0},
};

// The group code (758) and the patient diary (753): a caption and a strip per event.
const RES_DIALOG_ITEM kGroupCode[] = {
    {kResStatic, IDC_LABEL, "Code:", 0, 10, 12, 40, 12, 0, 0},
    {kResEdit, IDC_CODE_TEXT, "", 0, 54, 10, 150, 14, 12, 0},
    {kResButton, IDOK, "OK", kResDefault, 30, 40, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 130, 40, 60, 16, 0, 0},
};
// The caption starts blank and gets its text at run time, while the strip is owner-drawn and shows
// only what its owner paints. The caption is set 10 units down so that its 12 units lie near the
// middle of the 34 unit strip. The strip ends at 164 + 466 = 630, ten units inside the dialog's
// width of 640.
#define HX_DIARY_EVENT(y, caption, strip)                             \
    {kResStatic, caption, "", 0, 10, (y) + 10, 150, 12, 0, 0},        \
    {kResStatic, strip, "", kResOwnerDraw, 164, y, 466, 34, 0, 0}
// Eleven rows, as many as the info header has event-time combos, follow each other every 36 units:
// 34 for the strip and 2 for the gap. The last starts at 384 and ends at 418, above the check box
// at 426. The distance between a caption's id and its strip's id varies (1422 and 1419, 1434 and
// 1433, 1442 and 1435), so the pairs must be kept as listed. Some numbers, such as 1427, also name
// admission fields; that works because an id needs to be unique only within its own dialog.
const RES_DIALOG_ITEM kDiary[] = {
    {kResStatic, IDC_HEADING, "PATIENT DIARY", kResCentre, 10, 4, 620, 12, 0, 0},
    HX_DIARY_EVENT(24, 1422, 1419),  HX_DIARY_EVENT(60, 1426, 1423),  HX_DIARY_EVENT(96, 1430, 1427),
    HX_DIARY_EVENT(132, 1431, 1428), HX_DIARY_EVENT(168, 1432, 1429), HX_DIARY_EVENT(204, 1434, 1433),
    HX_DIARY_EVENT(240, 1442, 1435), HX_DIARY_EVENT(276, 1443, 1436), HX_DIARY_EVENT(312, 1444, 1441),
    HX_DIARY_EVENT(348, 1438, 1437), HX_DIARY_EVENT(384, 1440, 1439),
    {kResCheckBox, IDC_ALL_EVENTS, "All events checked", 0, 10, 426, 150, 14, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 400, 424, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 500, 424, 60, 16, 0, 0},
};

// The station's parameters: the admission parameters (756), the check list (757) and the
// database parameters (772).
const RES_DIALOG_ITEM kAdmissionParams[] = {
    {kResStatic, IDC_LABEL, "Default e-mail address:", 0, 10, 12, 130, 12, 0, 0},
    {kResEdit, IDC_CODE_TEXT, "", 0, 144, 10, 300, 14, 80, 0},
    {kResStatic, IDC_LABEL, " TOTAL  LIST -->> SYSTEM", 0, 10, 38, 200, 12, 0, 0},
    {kResButton, IDC_TOTAL_MEDICINE, "Medicine", 0, 10, 54, 130, 16, 0, 0},
    {kResButton, IDC_TOTAL_CARDIAC, "Cardiac Disease", 0, 160, 54, 130, 16, 0, 0},
    {kResButton, IDC_TOTAL_OTHER, "Other Disease", 0, 310, 54, 130, 16, 0, 0},
    {kResStatic, IDC_LABEL, " SYSTEM -->> 1. PAGE", 0, 10, 80, 200, 12, 0, 0},
    {kResButton, IDC_PAGE_MEDICINE, "Medicine", 0, 10, 96, 130, 16, 0, 0},
    {kResButton, IDC_PAGE_CARDIAC, "Cardiac Disease", 0, 160, 96, 130, 16, 0, 0},
    {kResButton, IDC_PAGE_OTHER, "Other Disease", 0, 310, 96, 130, 16, 0, 0},
    {kResButton, IDC_CHECK_LIST_BUTTON, "Modification of Check List", 0, 10, 124, 200, 16, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 130, 152, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 260, 152, 60, 16, 0, 0},
};
// The control id carries the switch number: switch 0 becomes 1800 and switch 48 becomes 1848, so a
// handler can get the switch back by subtracting 1800. Ids from 1800 upwards must stay free of
// other controls in this dialog.
#define HX_CHECK_BOX(x, y, text, sw) {kResCheckBox, 1800 + (sw), text, 0, x, y, 140, 14, 0, 0}
// There are 21 boxes for the switches 0 to 6, 9 to 20, 48 and 49. A loop from 0 to 20 would thus
// meet two numbers, 7 and 8, that have no control. Position and number are independent: Group ID
// stands eighth in the first column but is switch 48, so a box that is moved must keep its number.
// Date and cause of death, the two admission fields without a check mark, have no box here either.
const RES_DIALOG_ITEM kCheckList[] = {
    HX_CHECK_BOX(10, 10, "Sex:", 0),                 HX_CHECK_BOX(160, 10, "Cardiac disease:", 9),
    HX_CHECK_BOX(10, 28, "Weight [kg]:", 1),         HX_CHECK_BOX(160, 28, "Cardiac operation:", 10),
    HX_CHECK_BOX(10, 46, "Height [cm]:", 2),         HX_CHECK_BOX(160, 46, "Date of AMI:", 11),
    HX_CHECK_BOX(10, 64, "Race:", 3),                HX_CHECK_BOX(160, 64, "LVEF:", 12),
    HX_CHECK_BOX(10, 82, "Findings:", 4),            HX_CHECK_BOX(160, 82, "pacemaek type:", 13),
    HX_CHECK_BOX(10, 100, "Collection ID:", 5),      HX_CHECK_BOX(160, 100, "Electrode pos.:", 14),
    HX_CHECK_BOX(10, 118, "Spec. condition:", 6),    HX_CHECK_BOX(160, 118, "Other disease:", 15),
    HX_CHECK_BOX(10, 136, "Group ID:", 48),          HX_CHECK_BOX(160, 136, "Blood pressure:", 16),
    HX_CHECK_BOX(10, 154, "Patient diary:", 49),     HX_CHECK_BOX(160, 154, "Passion:", 17),
    HX_CHECK_BOX(310, 10, "Continuously:", 18),      HX_CHECK_BOX(310, 28, "Before the rec.:", 19),
    HX_CHECK_BOX(310, 46, "During the rec.:", 20),
    {kResButton, IDOK, "OK", kResDefault, 120, 180, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 280, 180, 60, 16, 0, 0},
};
// The range 3-90 stands only in the label; a field of two characters can also hold 1 or 99, so the
// template does not enforce it. IDC_CODE_TEXT is a general id that means the holding days here,
// the default e-mail address in the admission parameters and the password in the password dialog,
// so its content makes sense only together with the dialog it was read from. Creating the data
// base has a button of its own, apart from OK.
const RES_DIALOG_ITEM kDbParams[] = {
    {kResStatic, IDC_LABEL, "holding day (3-90):", 0, 10, 12, 110, 12, 0, 0},
    {kResEdit, IDC_CODE_TEXT, "", 0, 124, 10, 30, 14, 2, 0},
    {kResStatic, IDC_LABEL, "DB address:", 0, 10, 34, 110, 12, 0, 0},
    {kResEdit, IDC_DB_ADDRESS, "", 0, 124, 32, 180, 14, 60, 0},
    {kResButton, IDC_DB_CREATE, "Create data base", 0, 10, 56, 120, 16, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 60, 84, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 190, 84, 60, 16, 0, 0},
};

// The service password (777) and the service dialog (285).
// The logo panel holds the 220 x 165 logo at (6, 5) and the serial number's line at y 178.
const RES_DIALOG_ITEM kServicePassword[] = {
    {kResStatic, IDC_LOGO_PANEL, "", kResOwnerDraw, 0, 0, 232, 208, 0, 0},
    {kResStatic, IDC_LABEL, "Password:", 0, 16, 218, 60, 12, 0, 0},
    {kResEdit, IDC_CODE_TEXT, "", kResPassword, 80, 216, 100, 14, 7, 0},
    {kResButton, IDOK, "OK", kResDefault, 36, 242, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 136, 242, 60, 16, 0, 0},
};
// Gives a fixed label and a value field that reads "-" until the code puts a real value in, so a
// recorder that has not answered shows dashes rather than blanks. The pair takes one row; rows are
// 16 units apart where it is used.
#define HX_RECORDER_LINE(y, label, item) \
    {kResStatic, IDC_LABEL, label, 0, 10, y, 80, 12, 0, 0}, {kResStatic, item, "-", 0, 92, y, 90, 12, 0, 0}
// The array order is not the order on screen: the four buttons at y 100 to 170 come near the end,
// although they stand above the path fields that begin at 178. They end at x 210, left of the
// owner-drawn battery chart at 230, so widening them or the port list would run into it. The ninth
// value differs between the paths, 80 for import and memory card but 100 for Ventrix. As with the
// holding days, the dot size range 2-10 is stated in the label alone.
const RES_DIALOG_ITEM kService[] = {
    {kResStatic, IDC_LABEL, "Port address:", 0, 10, 10, 80, 12, 0, 0},
    {kResComboBox, IDC_PORT_LIST, "", 0, 92, 8, 120, 16, 0, 0},
    HX_RECORDER_LINE(32, "SW-version:", IDC_SW_VERSION),
    HX_RECORDER_LINE(48, "HW-ID:", IDC_HW_ID),
    HX_RECORDER_LINE(64, "Meas. num.:", IDC_MEAS_NUM),
    HX_RECORDER_LINE(80, "STOP-mode:", IDC_STOP_MODE),
    {kResStatic, IDC_BATTERY_CHART, "", kResOwnerDraw, 230, 8, 400, 150, 0, 0},
    {kResStatic, IDC_LABEL, "Brevel import path:", 0, 10, 180, 160, 12, 0, 0},
    {kResEdit, IDC_IMPORT_PATH, "", 0, 174, 178, 456, 14, 80, 0},
    {kResStatic, IDC_LABEL, "Ventrix path:", 0, 10, 198, 160, 12, 0, 0},
    {kResEdit, IDC_VENTRIX_PATH, "", 0, 174, 196, 456, 14, 100, 0},
    {kResStatic, IDC_LABEL, "Memory card path:", 0, 10, 216, 160, 12, 0, 0},
    {kResEdit, IDC_CARD_PATH, "", 0, 174, 214, 456, 14, 80, 0},
    {kResStatic, IDC_LABEL, "Printer grid dot size (2-10):", 0, 10, 234, 160, 12, 0, 0},
    {kResEdit, IDC_DOT_SIZE, "", 0, 174, 232, 30, 14, 2, 0},
    {kResCheckBox, IDC_SAVE_BREVEL, "Save the original Brevel record", 0, 230, 232, 200, 14, 0, 0},
    {kResButton, IDC_ADMISSION_PARAMS, "Modification of Pat. Admiss.", 0, 10, 100, 200, 16, 0, 0},
    {kResButton, IDC_DB_PARAMS, "Modification of DB Parameters", 0, 10, 118, 200, 16, 0, 0},
    {kResButton, IDC_CLOCK_CVR4, "Load Time/Date to CVR-4 ", 0, 10, 136, 200, 16, 0, 0},
    {kResButton, IDC_CLOCK_CVR5, "Load Time/Date to CVR-5 ", 0, 10, 154, 200, 16, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 220, 256, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 360, 256, 60, 16, 0, 0},
};

// The record browser (744): the data folder's recordings by name, ID and date, the chosen
// one's patient texts and its preview graphs. Labels and captions come from the language.
#define HX_BROWSE_LINE(y, text, item) \
    {kResStatic, IDC_LIST_LABEL_61 + (text) - 61, "", 0, 10, y, 88, 12, 0, 0}, {kResStatic, item, "", 0, 100, y, 230, 12, 0, 0}
// The list labels use nine ids in a row from IDC_LIST_LABEL_61, one per language text 61 to 69:
// text 64 gives the base id plus 3, and the height and weight label is plus 8. These ids must stay
// consecutive and unused by others. The QRS headings carry IDC_LABEL instead and keep the wording
// given here. Full and Analysis are disabled, so they only show a state. The eight preview panes
// are owner-drawn; the right-hand column and the row below both end at x 696, inside the width of
// 706.
const RES_DIALOG_ITEM kRecordBrowser[] = {
    {kResStatic, IDC_LIST_LABEL_61, "&Name:", 0, 10, 12, 70, 12, 0, 0},
    {kResComboBox, IDC_HD_NAMES, "", kResEditable, 84, 10, 246, 16, 20, 0},
    {kResStatic, IDC_LIST_LABEL_61 + 1, "&ID:", 0, 10, 32, 70, 12, 0, 0},
    {kResComboBox, IDC_HD_IDS, "", 0, 84, 30, 246, 16, 0, 0},
    {kResStatic, IDC_LIST_LABEL_61 + 2, "&Date:", 0, 10, 52, 70, 12, 0, 0},
    {kResComboBox, IDC_HD_DATES, "", 0, 84, 50, 246, 16, 0, 0},
    {kResStatic, IDC_BROWSE_NAME, "", 0, 10, 78, 320, 12, 0, 0},
    {kResStatic, IDC_BROWSE_ID, "", 0, 10, 94, 150, 12, 0, 0},
    {kResStatic, IDC_BROWSE_DATE, "", kResRight, 170, 94, 160, 12, 0, 0},
    HX_BROWSE_LINE(116, 64, IDC_BROWSE_FILE),
    HX_BROWSE_LINE(134, 65, IDC_BROWSE_ADDRESS),
    HX_BROWSE_LINE(152, 66, IDC_BROWSE_PHONE),
    HX_BROWSE_LINE(170, 67, IDC_BROWSE_SEX),
    HX_BROWSE_LINE(188, 68, IDC_BROWSE_AGE),
    {kResStatic, IDC_LIST_LABEL_61 + 8, "", 0, 10, 206, 88, 12, 0, 0},
    {kResStatic, IDC_BROWSE_HEIGHT, "", 0, 100, 206, 40, 12, 0, 0},
    {kResStatic, IDC_BROWSE_WEIGHT, "", 0, 150, 206, 40, 12, 0, 0},
    {kResCheckBox, IDC_BROWSE_FULL, "Full", kResDisabled, 10, 230, 100, 14, 0, 0},
    {kResCheckBox, IDC_BROWSE_ANALYSIS, "Analysis", kResDisabled, 120, 230, 100, 14, 0, 0},
    {kResButton, IDOK, "&Load", kResDefault, 60, 262, 90, 18, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 180, 262, 90, 18, 0, 0},
    {kResStatic, IDC_PREVIEW_HR, "", kResOwnerDraw, 340, 8, 356, 170, 0, 0},
    {kResStatic, IDC_PREVIEW_ST, "", kResOwnerDraw, 340, 184, 356, 120, 0, 0},
    {kResStatic, IDC_PREVIEW_SVES, "", kResOwnerDraw, 340, 310, 356, 80, 0, 0},
    {kResStatic, IDC_PREVIEW_VES, "", kResOwnerDraw, 340, 396, 356, 80, 0, 0},
    {kResStatic, IDC_LABEL, "N and Nb QRS:", 0, 10, 484, 170, 12, 0, 0},
    {kResStatic, IDC_LABEL, "S QRS:", 0, 186, 484, 170, 12, 0, 0},
    {kResStatic, IDC_LABEL, "V and F QRS:", 0, 362, 484, 170, 12, 0, 0},
    {kResStatic, IDC_LABEL, "P QRS:", 0, 538, 484, 158, 12, 0, 0},
    {kResStatic, IDC_PREVIEW_QRS_N, "", kResOwnerDraw, 10, 498, 170, 160, 0, 0},
    {kResStatic, IDC_PREVIEW_QRS_S, "", kResOwnerDraw, 186, 498, 170, 160, 0, 0},
    {kResStatic, IDC_PREVIEW_QRS_V, "", kResOwnerDraw, 362, 498, 170, 160, 0, 0},
    {kResStatic, IDC_PREVIEW_QRS_P, "", kResOwnerDraw, 538, 498, 158, 160, 0, 0},
};
#undef HX_BROWSE_LINE

// The archive manager (263), "Corventa Commander": the data folder (HD) on the left, the
// archive folder (ZIP) on the right, the operations between them.
#define HX_AC_SIDE(x, label, names, ids, dates, fileLabel, file, pathLabel, folder)                    \
    {kResStatic, label, "&Name:", 0, x, 12, 62, 12, 0, 0},                                              \
    {kResComboBox, names, "", 0, (x) + 64, 10, 236, 16, 0, 0},                                          \
    {kResStatic, (label) + 1, "&ID:", 0, x, 32, 62, 12, 0, 0},                                          \
    {kResComboBox, ids, "", 0, (x) + 64, 30, 236, 16, 0, 0},                                            \
    {kResStatic, (label) + 2, "&Date:", 0, x, 52, 62, 12, 0, 0},                                        \
    {kResComboBox, dates, "", 0, (x) + 64, 50, 236, 16, 0, 0},                                          \
    {kResStatic, fileLabel, "File Name:", 0, x, 76, 72, 12, 0, 0},                                      \
    {kResStatic, file, "", 0, (x) + 74, 76, 226, 12, 0, 0},                                             \
    {kResStatic, pathLabel, "Path Name:", 0, x, 94, 72, 12, 0, 0},                                      \
    {kResStatic, folder, "", 0, (x) + 74, 94, 226, 12, 0, 0}
// Both halves come from one macro, at x 10 and x 340, each 300 units wide, so they cannot drift
// apart. The macro adds 1 and 2 to the label id it is given, hence three consecutive ids are
// needed from IDC_LIST_LABEL_61 and from IDC_ZIP_LABEL_61. The left half shares its list ids with
// the record browser, where the name box is editable and here is not. The two Erase buttons look
// alike and differ by id alone: one belongs to the data folder, the other to the archive. OK is
// the single way out among the buttons.
const RES_DIALOG_ITEM kArchiveManager[] = {
    HX_AC_SIDE(10, IDC_LIST_LABEL_61, IDC_HD_NAMES, IDC_HD_IDS, IDC_HD_DATES, IDC_AC_FILE_LABEL_HD, IDC_HD_FILE,
               IDC_AC_PATH_LABEL_HD, IDC_HD_FOLDER),
    HX_AC_SIDE(340, IDC_ZIP_LABEL_61, IDC_ZIP_NAMES, IDC_ZIP_IDS, IDC_ZIP_DATES, IDC_AC_FILE_LABEL_ZIP, IDC_ZIP_FILE,
               IDC_AC_PATH_LABEL_ZIP, IDC_ZIP_FOLDER),
    {kResButton, IDC_AC_ERASE_HD, "Erase", 0, 10, 118, 90, 18, 0, 0},
    {kResButton, IDC_AC_TO_DB, ">> CVR-DB", 0, 110, 118, 90, 18, 0, 0},
    {kResButton, IDC_AC_EXPORT, "Export  >>", 0, 220, 118, 90, 18, 0, 0},
    {kResButton, IDC_AC_IMPORT, "<<  Import", 0, 340, 118, 90, 18, 0, 0},
    {kResButton, IDC_AC_IMPORT_ALL, "<<  Import All", 0, 340, 142, 110, 18, 0, 0},
    {kResButton, IDC_AC_ERASE_ZIP, "Erase", 0, 460, 118, 80, 18, 0, 0},
    {kResButton, IDC_AC_CHANGE, "Change", 0, 550, 118, 90, 18, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 280, 172, 90, 18, 0, 0},
};
#undef HX_AC_SIDE

// The archive folder (264).
const RES_DIALOG_ITEM kArchivePath[] = {
    {kResStatic, IDC_AC_PATH_LABEL, "Path Name:", 0, 10, 12, 72, 12, 0, 0},
    {kResEdit, IDC_AC_PATH, "", 0, 84, 10, 300, 14, 199, 0},
    {kResButton, IDC_AC_BROWSE, "Browse", 0, 392, 9, 70, 16, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 120, 38, 80, 18, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 260, 38, 80, 18, 0, 0},
};

// The id tells dialogs apart, not the title: "Service Information", "PARAMETER LIST" and
// "INFO-HEADER SETTING" each occur twice. Arrays may be shared as well: kInfoHeader appears under
// two ids, and kOkCancelItems comes from the frame's dialogs and brings nothing but two buttons,
// so the service information has no text item of its own. The sizes are written by hand and must
// grow with the items; the record browser's lowest pane ends at 498 + 160 = 658 in a height of
// 668.
const RES_DIALOG kDialogs[] = {
    HOLDRIX_DIALOG(IDD_PATIENT_ID, "PATIENT ID", 280, 142, kPatientId),
    HOLDRIX_DIALOG(IDD_ARCHIVE_MANAGER, "Corventa Commander", 650, 200, kArchiveManager),
    HOLDRIX_DIALOG(IDD_ARCHIVE_PATH, "Input Path Name", 472, 66, kArchivePath),
    HOLDRIX_DIALOG(IDD_RECORD_BROWSER, "File Open", 706, 668, kRecordBrowser),
    HOLDRIX_DIALOG(IDD_SERVICE_INFO, "Service Information", 280, 64, kOkCancelItems),
    HOLDRIX_DIALOG(IDD_ADMISSION_LIST, "ADMISSION LIST", 420, 200, kAdmissionList),
    HOLDRIX_DIALOG(IDD_ADMISSION_LIST_READ, "ADMISSION LIST", 420, 200, kAdmissionListRead),
    HOLDRIX_DIALOG(IDD_CODE_LIST, "PARAMETER LIST", 380, 200, kCodeList),
    HOLDRIX_DIALOG(IDD_MULTI_CODE_LIST, "PARAMETER LIST", 380, 264, kMultiCodeList),
    HOLDRIX_DIALOG(IDD_VIEW_LIST, "VIEW LIST", 380, 160, kViewList),
    HOLDRIX_DIALOG(IDD_SELECT_LIST, "SELECT LIST", 380, 264, kSelectList),
    HOLDRIX_DIALOG(IDD_ADMISSION_MENU, "PATIENT ADMISSION", 300, 166, kAdmissionMenu),
    HOLDRIX_DIALOG(IDD_ADMISSION, "PATIENT ADMISSION", 660, 364, kAdmission),
    HOLDRIX_DIALOG(IDD_INFO_HEADER_READ, "INFO-HEADER SETTING", 660, 372, kInfoHeader),
    HOLDRIX_DIALOG(IDD_INFO_HEADER, "INFO-HEADER SETTING", 660, 372, kInfoHeader),
    HOLDRIX_DIALOG(IDD_VIEW_INFO_HEADER, "VIEW  INFO-HEADER", 660, 372, kViewInfoHeader),
    HOLDRIX_DIALOG(IDD_GROUP_CODE, "GROUP CODE", 220, 64, kGroupCode),
    HOLDRIX_DIALOG(IDD_DIARY, "INPUT EVENTS", 640, 448, kDiary),
    HOLDRIX_DIALOG(IDD_ADMISSION_PARAMS, "MODIFICATION of Parameters of Patient Admission", 460, 176, kAdmissionParams),
    HOLDRIX_DIALOG(IDD_CHECK_LIST, "Check the most important parameters", 460, 204, kCheckList),
    HOLDRIX_DIALOG(IDD_DB_PARAMS, "MODIFICATION of Data Base Parameters", 320, 108, kDbParams),
    HOLDRIX_DIALOG(IDD_SERVICE_PASSWORD, "Password", 232, 266, kServicePassword),
    HOLDRIX_DIALOG(IDD_SERVICE, "Service Information", 640, 280, kService),
};

}  // namespace

// Must follow the table and stay outside the unnamed namespace, since PatientDialogs is the name
// by which other files can reach these templates. A new dialog needs its line in kDialogs to
// become part of the set; an item array alone is not enough.
HOLDRIX_DIALOG_SET(PatientDialogs, kDialogs)
