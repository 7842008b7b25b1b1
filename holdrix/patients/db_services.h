// The archive database services that the main window's timer and the Exit command reach.
//   StopDBWatchdog                 stops the watchdog thread when it runs (first step of shutdown)
//   ConnectArchiveDB               0 when connected
//   CheckAndSendToDB               hands finished records to the archive transfer
//   CheckTheFile                   one recording's check and upload (the archive manager's >> CVR-DB)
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
// The check of one recording and the start of its upload (path, 1 on the timer's road, the
// window): 1 started, 0 does not qualify, 2 an upload runs, 3 not due or not of layout 3,
// -1 a failure. No archive transfer exists yet: -1, nothing is sent.
int CheckTheFile(const char* path, int byTimer, plat::HWND window);
int IsDBTransferBusy();
void CancelDBTransfer();
