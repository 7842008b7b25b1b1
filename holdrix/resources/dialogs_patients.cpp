// The dialogs of the patients and the archive: "PATIENT ID", the archive manager, the
// service information and Load Patient ID.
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

const RES_DIALOG kDialogs[] = {
    HOLDRIX_DIALOG(IDD_PATIENT_ID, "PATIENT ID", 280, 142, kPatientId),
    HOLDRIX_DIALOG(IDD_ARCHIVE_MANAGER, "Import-Export", 280, 64, kOkCancelItems),
    HOLDRIX_DIALOG(IDD_SERVICE_INFO, "Service Information", 280, 64, kOkCancelItems),
    HOLDRIX_DIALOG(IDD_LOAD_PATIENT_ID, "Load Patient ID", 280, 64, kOkCancelItems),
};

}  // namespace

HOLDRIX_DIALOG_SET(PatientDialogs, kDialogs)
