// The archive database services that the main window's timer and the Exit command reach.
//   StopDBWatchdog                 stops the watchdog thread when it runs (first step of shutdown)
//   ConnectArchiveDB               0 when connected
//   CheckAndSendToDB               hands finished records to the archive transfer
//   PurgeOldAdmissions             (holdrix/patients/admission_files.h)
//   IsDBTransferBusy / CancelDBTransfer / DBTransferPercent   the running transfer
#pragma once

#include <atomic>

#include "holdrix/patients/admission_files.h"
#include "platform/ui/ui_types.h"

extern std::atomic<int> DBTransferBusy;
extern std::atomic<int> DBTransferCancel;
extern std::atomic<int> DBTransferPercent;

void StopDBWatchdog();
int ConnectArchiveDB();
void CheckAndSendToDB(plat::HWND owner);
int IsDBTransferBusy();
void CancelDBTransfer();
