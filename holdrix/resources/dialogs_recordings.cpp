// The dialogs of the recordings: the read-flow dialogs (recorder type, data source, record
// list, READ RECORDER, SELECT PATIENT, READ PATIENT DATA, Import Data and Read Data), and the
// sibling monitor's stream and day choice (Ventrix SELECTION, Load from Ventrix).
#include <iterator>

#include "holdrix/resources/dialog_templates.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/messages.h"

using namespace plat;

namespace {

// The read-flow dialogs. Their captions and labels are set from the string table when they
// open; the texts here are the English ones.
const RES_DIALOG_ITEM kRecorderType[] = {
    {kResStatic, IDC_READ_LABEL + 8, "Recorder type:", 0, 10, 8, 160, 12, 0, 0},
    {kResListBox, IDC_READ_LIST, "", 0, 10, 22, 190, 84, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 20, 112, 70, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 120, 112, 70, 16, 0, 0},
};

// The list uses the same id as the ones in kRecorderType and kRecordList, so IDC_READ_LIST names a
// list only within its own dialog. A handler has to know which dialog it serves before it reads
// the selection.
const RES_DIALOG_ITEM kDataSource[] = {
    {kResListBox, IDC_READ_LIST, "", 0, 10, 8, 190, 40, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 20, 54, 70, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 120, 54, 70, 16, 0, 0},
};

// The list is 520 wide from x 10, so it ends at 530 in a dialog 540 wide and leaves equal margins.
// It ends at height 118, just above the buttons at 124; a taller list needs the buttons and the
// dialog height moved too.
const RES_DIALOG_ITEM kRecordList[] = {
    {kResListBox, IDC_READ_LIST, "", 0, 10, 8, 520, 110, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 170, 124, 80, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 290, 124, 80, 16, 0, 0},
};

// The transfer state and its bar, at the foot of the dialogs shown during a download.
#define HX_TRANSFER_ROWS(y)                                                          \
    {kResStatic, IDC_READ_STATUS, " ", 0, 10, (y), 200, 12, 0, 0},                   \
    {kResStatic, IDC_PERCENT_BAR, "", kResOwnerDraw, 10, (y) + 14, 260, 8, 0, 0}

// There is no IDOK here: the two choices end the dialog's question with their own ids, and New
// Patient is the default button. HX_TRANSFER_ROWS expands to two items without a closing comma, so
// the comma after the call is needed if items follow. With y 60 the state text ends at 72 and the
// bar runs from 74 to 82, inside the height of 88.
const RES_DIALOG_ITEM kReadRecorder[] = {
    {kResButton, IDC_NEW_PATIENT, "&New Patient", kResDefault, 10, 10, 120, 18, 0, 0},
    {kResButton, IDC_OLD_PATIENT, "&Old Patient", 0, 150, 10, 120, 18, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 80, 36, 120, 16, 0, 0},
    HX_TRANSFER_ROWS(60),
};

// Both fields are combo boxes, unlike the plain edits of kReadPatientData, and they have ids of
// their own. The labels count up from IDC_READ_LABEL, in the same order as the first two rows of
// HX_READ_FIELD.
const RES_DIALOG_ITEM kSelectPatient[] = {
    {kResStatic, IDC_READ_LABEL, "&Name:", 0, 10, 10, 40, 12, 0, 0},
    {kResComboBox, IDC_RECORD_NAMES, "", 0, 54, 8, 216, 14, 0, 0},
    {kResStatic, IDC_READ_LABEL + 1, "&ID:", 0, 10, 30, 40, 12, 0, 0},
    {kResComboBox, IDC_PATIENT_IDS, "", 0, 54, 28, 216, 14, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 40, 54, 80, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 160, 54, 80, 16, 0, 0},
    HX_TRANSFER_ROWS(78),
};

// The row number sets both the label's id and the height of the pair, while the edit's id is
// passed in separately. Row 3 gives label id IDC_READ_LABEL + 3 at y 64 and an edit at y 62; the
// edit is two units taller, and starting two higher keeps the texts level. `limit` is the number
// of characters the edit takes.
#define HX_READ_FIELD(row, label, edit, limit)                                                  \
    {kResStatic, IDC_READ_LABEL + (row), label, 0, 10, 10 + 18 * (row), 60, 12, 0, 0},         \
    {kResEdit, edit, "", 0, 74, 8 + 18 * (row), 196, 14, limit, 0}

// Row 7 ends at 148, so the check boxes at 156, the buttons at 178 and the transfer rows at 202
// follow from the count of eight fields. One more field means moving all of these by 18 and
// raising the dialog's height of 230. The pacemaker answers are two check boxes with separate ids,
// so "NOT present" is an answer of its own and not merely the first box left clear.
const RES_DIALOG_ITEM kReadPatientData[] = {
    HX_READ_FIELD(0, "&Name:", IDC_READ_NAME, 20),
    HX_READ_FIELD(1, "&ID:", IDC_READ_ID, 12),
    HX_READ_FIELD(2, "&Sex:", IDC_READ_SEX, 6),
    HX_READ_FIELD(3, "&Age:", IDC_READ_AGE, 3),
    HX_READ_FIELD(4, "&Weight:", IDC_READ_WEIGHT, 3),
    HX_READ_FIELD(5, "&Height:", IDC_READ_HEIGHT, 3),
    HX_READ_FIELD(6, "&Address:", IDC_READ_ADDRESS, 29),
    HX_READ_FIELD(7, "&Phone:", IDC_READ_PHONE, 16),
    {kResCheckBox, IDC_PACEMAKER_YES, "pacemaker present", 0, 10, 156, 112, 14, 0, 0},
    {kResCheckBox, IDC_PACEMAKER_NO, "pacemaker NOT present", 0, 124, 156, 150, 14, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 40, 178, 80, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 160, 178, 80, 16, 0, 0},
    HX_TRANSFER_ROWS(202),
};

// Name and ID repeat the ids and limits of kReadPatientData, 20 and 12 characters; keep the two in
// step. The only button is Cancel, so any other way of closing must come from the dialog's code.
const RES_DIALOG_ITEM kImportData[] = {
    HX_READ_FIELD(0, "&Name:", IDC_READ_NAME, 20),
    HX_READ_FIELD(1, "&ID:", IDC_READ_ID, 12),
    {kResButton, IDCANCEL, "Cancel", 0, 100, 48, 80, 16, 0, 0},
    HX_TRANSFER_ROWS(72),
};

// "Read Data": the outside reader program shows itself over the area of item 1672.
const RES_DIALOG_ITEM kReadData[] = {
    {kResStatic, IDC_READER_AREA, "", 0, 10, 8, 260, 30, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 40, 46, 80, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 160, 46, 80, 16, 0, 0},
};

// The sibling monitor's streams: a stream button, its patients, "Open".
const RES_DIALOG_ITEM kVentrixSelect[] = {
    {kResButton, IDC_VTX_STREAM + 0, "1. stream", kResDisabled, 10, 8, 64, 16, 0, 0},
    {kResButton, IDC_VTX_STREAM + 1, "2. stream", kResDisabled, 80, 8, 64, 16, 0, 0},
    {kResButton, IDC_VTX_STREAM + 2, "3. stream", kResDisabled, 150, 8, 64, 16, 0, 0},
    {kResButton, IDC_VTX_STREAM + 3, "4. stream", kResDisabled, 220, 8, 64, 16, 0, 0},
    {kResButton, IDC_VTX_STREAM + 4, "5. stream", kResDisabled, 290, 8, 64, 16, 0, 0},
    {kResButton, IDC_VTX_STREAM + 5, "6. stream", kResDisabled, 360, 8, 64, 16, 0, 0},
    {kResButton, IDC_VTX_STREAM + 6, "7. stream", kResDisabled, 430, 8, 64, 16, 0, 0},
    {kResButton, IDC_VTX_STREAM + 7, "8. stream", kResDisabled, 500, 8, 64, 16, 0, 0},
    {kResListBox, IDC_VTX_PATIENTS, "", 0, 10, 30, 554, 150, 0, 0},
    {kResButton, IDOK, "Open", kResDefault, 170, 188, 90, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 310, 188, 90, 16, 0, 0},
};

// One day of the chosen patient's week with its heart-rate curve.
const RES_DIALOG_ITEM kVentrixDay[] = {
    {kResStatic, IDC_VTX_NAME, "", 0, 10, 8, 300, 12, 0, 0},
    {kResStatic, IDC_VTX_START, "", 0, 320, 8, 170, 12, 0, 0},
    {kResCheckBox, IDC_VTX_CLOSED, "Closed", kResDisabled, 500, 6, 70, 14, 0, 0},
    {kResCheckBox, IDC_VTX_IMPORTED, "Imported", kResDisabled, 500, 22, 70, 14, 0, 0},
    {kResStatic, IDC_VTX_DAY, "", 0, 10, 24, 300, 12, 0, 0},
    {kResStatic, IDC_VTX_GRAPH, "", kResOwnerDraw, 10, 42, 560, 200, 0, 0},
    {kResButton, IDC_VTX_UP, "Up", 0, 10, 250, 70, 16, 0, 0},
    {kResButton, IDC_VTX_DOWN, "Down", 0, 90, 250, 70, 16, 0, 0},
    {kResButton, IDOK, "Load", kResDefault, 330, 250, 110, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 460, 250, 110, 16, 0, 0},
};

// Each row joins a dialog id and caption to its width, height and item array. The size is written
// by hand and has to hold the lowest item: in READ PATIENT DATA the bar ends at 202 + 14 + 8 =
// 224, within 230. The unnamed namespace lets the reports and script files use the name kDialogs
// as well.
const RES_DIALOG kDialogs[] = {
    HOLDRIX_DIALOG(IDD_RECORDER_TYPE, "SELECT RECORDET TYPE", 210, 136, kRecorderType),
    HOLDRIX_DIALOG(IDD_DATA_SOURCE, "SELECT DATA SOURCE", 210, 78, kDataSource),
    HOLDRIX_DIALOG(IDD_RECORD_LIST, "RECORD LIST", 540, 148, kRecordList),
    HOLDRIX_DIALOG(IDD_READ_RECORDER, "READ RECORDER", 280, 88, kReadRecorder),
    HOLDRIX_DIALOG(IDD_SELECT_PATIENT, "SELECT PATIENT", 280, 106, kSelectPatient),
    HOLDRIX_DIALOG(IDD_READ_PATIENT_DATA, "READ PATIENT DATA", 280, 230, kReadPatientData),
    HOLDRIX_DIALOG(IDD_IMPORT_DATA, "Import Data", 280, 100, kImportData),
    HOLDRIX_DIALOG(IDD_READ_DATA, "Read Data", 280, 70, kReadData),
    HOLDRIX_DIALOG(IDD_VENTRIX_SELECT, "Ventrix SELECTION", 574, 212, kVentrixSelect),
    HOLDRIX_DIALOG(IDD_VENTRIX_DAY, "Load from Ventrix", 580, 274, kVentrixDay),
};

}  // namespace

// Stands outside the unnamed namespace because the table itself is private to this file; a dialog
// left out of kDialogs is not part of the set.
HOLDRIX_DIALOG_SET(RecordingDialogs, kDialogs)
