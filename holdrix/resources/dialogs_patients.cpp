// The dialogs of the patients and the archive: "PATIENT ID", the archive manager, the
// service information, Load Patient ID, the admission list and the code-list choosers.
#include <iterator>

#include "holdrix/resources/dialog_templates.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/messages.h"

using namespace plat;

namespace {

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
const RES_DIALOG_ITEM kMultiCodeList[] = {
    {kResListBox, IDC_CODE_LINES, "", 0, 10, 8, 360, 120, 0, 0},
    {kResButton, IDC_LIST_ADD, "Add", 0, 10, 132, 60, 16, 0, 0},
    {kResButton, IDC_LIST_DELETE, "Delete", 0, 80, 132, 60, 16, 0, 0},
    {kResButton, IDC_LIST_CLEAR, "Clear (all)", 0, 150, 132, 60, 16, 0, 0},
    {kResListBox, IDC_CHOSEN_LINES, "", 0, 10, 152, 360, 80, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 110, 240, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 210, 240, 60, 16, 0, 0},
};
const RES_DIALOG_ITEM kViewList[] = {
    {kResListBox, IDC_CHOSEN_LINES, "", 0, 10, 8, 360, 120, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 160, 136, 60, 16, 0, 0},
};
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

const RES_DIALOG kDialogs[] = {
    HOLDRIX_DIALOG(IDD_PATIENT_ID, "PATIENT ID", 280, 142, kPatientId),
    HOLDRIX_DIALOG(IDD_ARCHIVE_MANAGER, "Import-Export", 280, 64, kOkCancelItems),
    HOLDRIX_DIALOG(IDD_SERVICE_INFO, "Service Information", 280, 64, kOkCancelItems),
    HOLDRIX_DIALOG(IDD_LOAD_PATIENT_ID, "Load Patient ID", 280, 64, kOkCancelItems),
    HOLDRIX_DIALOG(IDD_ADMISSION_LIST, "ADMISSION LIST", 420, 200, kAdmissionList),
    HOLDRIX_DIALOG(IDD_ADMISSION_LIST_READ, "ADMISSION LIST", 420, 200, kAdmissionListRead),
    HOLDRIX_DIALOG(IDD_CODE_LIST, "PARAMETER LIST", 380, 200, kCodeList),
    HOLDRIX_DIALOG(IDD_MULTI_CODE_LIST, "PARAMETER LIST", 380, 264, kMultiCodeList),
    HOLDRIX_DIALOG(IDD_VIEW_LIST, "VIEW LIST", 380, 160, kViewList),
    HOLDRIX_DIALOG(IDD_SELECT_LIST, "SELECT LIST", 380, 264, kSelectList),
};

}  // namespace

HOLDRIX_DIALOG_SET(PatientDialogs, kDialogs)
