// What the command dispatcher and the analysis start reach of the patients, the record
// browser, the archive and the service dialogs.
//   (the record browser and the archive manager: archive_dialogs.h)
//   ServiceInfoDlgProc
//   (the admission roads: admission_roads.h; SaveSelectedAdmission: admission_list_dialog.h)
//   (the service dialogs: service_dialogs.h; the service information: service_info.h)
//   kDlg...                        the dialog ids
#pragma once

#include <cstdint>

#include "holdrix/patients/admission_list_dialog.h"
#include "holdrix/patients/admission_roads.h"
#include "holdrix/patients/archive_dialogs.h"
#include "holdrix/patients/service_dialogs.h"
#include "holdrix/recordings/service_info.h"
#include "platform/ui/ui_types.h"

constexpr int kDlgRecordBrowser = 744;
constexpr int kDlgArchiveManager = 263;
constexpr int kDlgServicePassword = 777;
constexpr int kDlgService = 285;
constexpr int kDlgServiceInfo = 281;

plat::INT_PTR ServiceInfoDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
