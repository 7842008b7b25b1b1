// The dialogs of the reports: the D-form printer option, the print selection (269), the
// option set (270 to edit, 271 to view), the pages of the full disclosure (273) and the
// strip save dialog (240).
#include <iterator>

#include "holdrix/resources/dialog_templates.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/messages.h"

using namespace plat;

namespace {

// One report type of 269: its radio, its "Get" or "Set" button and its page count.
#define HX_REPORT_TYPE(k, letter, button)                                                                  \
    {kResRadioButton, IDC_REPORT_TYPE + (k), "'" letter "' type report", 0, 10, 10 + 22 * (k), 150, 14, 0, 1}, \
    {kResButton, IDC_REPORT_GET_SET + (k), button, 0, 170, 9 + 22 * (k), 50, 16, 0, 0},                   \
    {kResStatic, IDC_REPORT_PAGES + (k), "", 0, 232, 11 + 22 * (k), 180, 12, 0, 0}

// The type number k picks the row and is added to three base ids, so IDC_REPORT_TYPE,
// IDC_REPORT_GET_SET and IDC_REPORT_PAGES each need eight free ids in a row. Type 'D' is k 3: its
// radio stands at y 76 and its button at y 75. A to C carry "Get", D to H carry "Set". The letter
// is joined to its neighbours as adjacent string literals, so it must be a literal too. The last
// row's button ends at 179, which leaves room for the default and institute line at 188.
const RES_DIALOG_ITEM kPrintSelection[] = {
    HX_REPORT_TYPE(0, "A", "Get"), HX_REPORT_TYPE(1, "B", "Get"), HX_REPORT_TYPE(2, "C", "Get"),
    HX_REPORT_TYPE(3, "D", "Set"), HX_REPORT_TYPE(4, "E", "Set"), HX_REPORT_TYPE(5, "F", "Set"),
    HX_REPORT_TYPE(6, "G", "Set"), HX_REPORT_TYPE(7, "H", "Set"),
    {kResStatic, IDC_DEFAULT_LABEL, "Default:", 0, 10, 190, 56, 12, 0, 0},
    {kResComboBox, IDC_DEFAULT_TYPE, "", 0, 68, 188, 50, 16, 0, 0},
    {kResStatic, IDC_INSTITUTE_LABEL, "Institute:", 0, 136, 190, 60, 12, 0, 0},
    {kResEdit, IDC_INSTITUTE, "", 0, 198, 188, 214, 14, 40, 0},
    {kResButton, IDOK, "OK", kResDefault, 110, 216, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 250, 216, 60, 16, 0, 0},
};

// The page list of 270, 271 and 273 from the height y: the fields of one entry, the scale
// presets, the buttons, the list and its total.
#define HX_PAGE_LIST_ITEMS(y)                                                                    \
    {kResStatic, IDC_PAGE_START_LABEL, "Start:", 0, 10, (y) + 2, 46, 12, 0, 0},                  \
    {kResEdit, IDC_PAGE_START, "", 0, 58, (y), 50, 14, 5, 0},                                    \
    {kResStatic, IDC_PAGE_END_LABEL, "End:", 0, 116, (y) + 2, 40, 12, 0, 0},                     \
    {kResEdit, IDC_PAGE_END, "", 0, 158, (y), 50, 14, 5, 0},                                     \
    {kResStatic, IDC_PAGE_COUNT_LABEL, "Pages:", 0, 216, (y) + 2, 44, 12, 0, 0},                 \
    {kResEdit, IDC_PAGE_COUNT, "", kResReadOnly, 262, (y), 36, 14, 5, 0},                        \
    {kResCheckBox, IDC_PAGE_CH1, "Ch 1", 0, 310, (y), 48, 14, 0, 0},                             \
    {kResCheckBox, IDC_PAGE_CH1 + 1, "Ch 2", 0, 362, (y), 48, 14, 0, 0},                         \
    {kResCheckBox, IDC_PAGE_CH1 + 2, "Ch 3", 0, 414, (y), 48, 14, 0, 0},                         \
    {kResStatic, IDC_PAGE_VIEW_LABEL, "View:", 0, 10, (y) + 24, 46, 12, 0, 0},                   \
    {kResComboBox, IDC_PAGE_VIEW, "", 0, 58, (y) + 22, 240, 16, 0, 0},                          \
    {kResButton, IDC_PAGE_ADD, "Add", 0, 10, (y) + 44, 70, 16, 0, 0},                            \
    {kResButton, IDC_PAGE_INSERT, "Insert", 0, 86, (y) + 44, 70, 16, 0, 0},                      \
    {kResButton, IDC_PAGE_UPDATE, "Update", 0, 162, (y) + 44, 70, 16, 0, 0},                     \
    {kResButton, IDC_PAGE_DELETE, "Delete", 0, 238, (y) + 44, 70, 16, 0, 0},                     \
    {kResButton, IDC_PAGE_GET, "Get", 0, 314, (y) + 44, 70, 16, 0, 0},                           \
    {kResButton, IDC_PAGE_CLEAR, "Clear (all)", 0, 390, (y) + 44, 70, 16, 0, 0},                 \
    {kResListBox, IDC_PAGE_LINES, "", 0, 10, (y) + 66, 540, 90, 0, 0},                          \
    {kResStatic, IDC_PAGES_TOTAL_LABEL, "All pages:", 0, 10, (y) + 162, 70, 12, 0, 0},           \
    {kResStatic, IDC_PAGES_TOTAL, "", 0, 82, (y) + 162, 60, 12, 0, 0}

// One check box of the left column, 16 units below the one before. The id is passed in rather than
// counted from the row, because only the rows from Trends to Pacemaker use consecutive ids.
#define HX_SECTION(id, text, row) {kResCheckBox, id, text, 0, 10, 10 + 16 * (row), 130, 14, 0, 0}
// Places event kind k in columns of eleven: k / 11 is the column and k % 11 the row. Kind 13 falls
// in column 1, row 2, which is x 260 and y 58. The lowest row ends at 200, clear of the page list
// that starts at 214, so a kind added as k 21 still fits without moving anything.
#define HX_KIND(id, text, k) {kResCheckBox, id, text, 0, 150 + 110 * ((k) / 11), 26 + 16 * ((k) % 11), 106, 14, 0, 0}

// The item array serves both the edit and the view dialog, so any change here shows in both. The
// event check boxes have literal ids that do not follow the screen order: 1013 is followed by
// 1030, 1031, 1029 and 1032, and 1024 comes last. Code must therefore go by the id and must not
// derive it from the position k. The page list starts at 214, its total line ends at 388, and the
// buttons follow at 400.
const RES_DIALOG_ITEM kPrintOptionSet[] = {
    HX_SECTION(IDC_OPT_SUMMARY, "Summary", 0),
    HX_SECTION(IDC_OPT_TRENDS, "Trends", 1),
    HX_SECTION(IDC_OPT_TRENDS + 1, "Exremes", 2),
    HX_SECTION(IDC_OPT_TRENDS + 2, "ST", 3),
    HX_SECTION(IDC_OPT_TRENDS + 3, "HRV-T", 4),
    HX_SECTION(IDC_OPT_TRENDS + 4, "HRV-F", 5),
    HX_SECTION(IDC_OPT_TRENDS + 5, "Pacemaker", 6),
    HX_SECTION(IDC_OPT_SELECTED_EVENTS, "Selected Events", 7),
    HX_SECTION(IDC_OPT_FULL_DISCLOSURE, "Full Disclosure", 8),
    {kResStatic, IDC_EVENT_KINDS_LABEL, "Events", 0, 150, 10, 200, 12, 0, 0},
    HX_KIND(1003, "Patient marker", 0), HX_KIND(1004, "SVES", 1), HX_KIND(1005, "S_COU", 2),
    HX_KIND(1006, "S_SAL", 3), HX_KIND(1007, "S_VT", 4), HX_KIND(1008, "S_FIB", 5), HX_KIND(1009, "S_FLU", 6),
    HX_KIND(1010, "VES", 7), HX_KIND(1011, "V_COU", 8), HX_KIND(1012, "V_SAL", 9), HX_KIND(1013, "V_T", 10),
    HX_KIND(1030, "V_BIG", 11), HX_KIND(1031, "RONT", 12), HX_KIND(1029, "V_FIB", 13), HX_KIND(1032, "V_FLU", 14),
    HX_KIND(1033, "L_ASY", 15), HX_KIND(1034, "L_LONG", 16), HX_KIND(1035, "L_BRADY", 17),
    HX_KIND(1036, "ST_ELEV", 18), HX_KIND(1038, "ST_DEPR", 19), HX_KIND(1024, "USER", 20),
    HX_PAGE_LIST_ITEMS(214),
    {kResButton, IDOK, "OK", kResDefault, 180, 400, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 320, 400, 60, 16, 0, 0},
};

// The same page list as in the option set, moved up to y 10, with the same ids for its fields,
// buttons and list. The OK and Cancel buttons stand 186 below the list's start in both layouts: 10
// + 186 = 196 here and 214 + 186 = 400 there. If HX_PAGE_LIST_ITEMS grows, both button rows and
// all three dialog heights have to follow.
const RES_DIALOG_ITEM kFullDisclosurePages[] = {
    HX_PAGE_LIST_ITEMS(10),
    {kResButton, IDOK, "OK", kResDefault, 180, 196, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 320, 196, 60, 16, 0, 0},
};

// The strip with its caption, code, comment and date, and the captions and codes used before;
// the dialog puts its texts in the station's language.
const RES_DIALOG_ITEM kStripSave[] = {
    {kResStatic, IDC_STRIP_LABEL_CAPTION, "caption:", 0, 10, 12, 80, 12, 0, 0},
    {kResEdit, IDC_STRIP_CAPTION, "", 0, 92, 10, 200, 14, 40, 0},
    {kResStatic, IDC_STRIP_LABEL_OLD_CAPTIONS, "old captions:", 0, 310, 12, 90, 12, 0, 0},
    {kResComboBox, IDC_STRIP_OLD_CAPTIONS, "", 0, 402, 10, 190, 16, 0, 0},
    {kResStatic, IDC_STRIP_LABEL_CODE, "code:", 0, 10, 34, 80, 12, 0, 0},
    {kResEdit, IDC_STRIP_CODE, "", 0, 92, 32, 200, 14, 12, 0},
    {kResStatic, IDC_STRIP_LABEL_OLD_CODES, "old codes:", 0, 310, 34, 90, 12, 0, 0},
    {kResComboBox, IDC_STRIP_OLD_CODES, "", 0, 402, 32, 190, 16, 0, 0},
    {kResStatic, IDC_STRIP_LABEL_COMMENT, "comment:", 0, 10, 56, 80, 12, 0, 0},
    {kResEdit, IDC_STRIP_COMMENT, "", 0, 92, 54, 500, 14, 80, 0},
    {kResStatic, IDC_STRIP_LABEL_DATE, "date:", 0, 10, 78, 80, 12, 0, 0},
    {kResEdit, IDC_STRIP_DATE, "", 0, 92, 76, 120, 14, 20, 0},
    {kResStatic, IDC_STRIP_PREVIEW, "", 0, 10, 100, 582, 160, 0, 0},
    {kResButton, IDOK, "Save", kResDefault, 200, 270, 70, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 330, 270, 70, 16, 0, 0},
};

// Edit and view differ here only in id and caption, since both rows point to kPrintOptionSet;
// whatever keeps the view from being edited has to be done by the dialog's code. kOkCancelItems is
// the one item array that is not defined in this file. The widths and heights must enclose the
// items: the strip's preview ends at x 592 in a width of 600, and its buttons end at 286 in a
// height of 294.
const RES_DIALOG kDialogs[] = {
    HOLDRIX_DIALOG(IDD_PRINT_OPTION_D, "Printer Option", 280, 64, kOkCancelItems),
    HOLDRIX_DIALOG(IDD_PRINT_SELECTION, "PRINT OPTION", 420, 240, kPrintSelection),
    HOLDRIX_DIALOG(IDD_PRINT_OPTION_SET, "SET PRINT OPTION", 560, 424, kPrintOptionSet),
    HOLDRIX_DIALOG(IDD_PRINT_OPTION_VIEW, "VIEW PRINT OPTION", 560, 424, kPrintOptionSet),
    HOLDRIX_DIALOG(IDD_FULL_DISCLOSURE_PAGES, "PRINT FULL DISCLOSURE", 560, 220, kFullDisclosurePages),
    HOLDRIX_DIALOG(IDD_STRIP_SAVE, "ECG save", 600, 294, kStripSave),
};

}  // namespace

// The set's name has to differ from those of the other dialog files, while the table's name may
// repeat because each kDialogs stays inside its own file.
HOLDRIX_DIALOG_SET(ReportDialogs, kDialogs)
