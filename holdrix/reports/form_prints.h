// The single-page prints of the admission dialogs: the patient admission form and the
// patient diary form, each a print job of its own, until the report pages draw them.
//   PrintPatientDataPage / PrintDiaryPage   1 when printed ("Printing done." under "PRINT");
//                                           0 without a printer ("Printer DC" under "ERROR")
// Each is a job "Holter page: 1." on the default printer of the platform profile.
#pragma once

#include "platform/ui/ui_types.h"

int PrintPatientDataPage(plat::HWND owner);
int PrintDiaryPage(plat::HWND owner);
