// The archive transfer's shared flags. No archive database is configured yet: the connect
// fails, so no watchdog or transfer thread is ever started and nothing is sent.
//   DBTransferBusy, DBTransferCancel, DBTransferPercent, StopDBWatchdog, ConnectArchiveDB,
//   CheckAndSendToDB, CheckTheFile, IsDBTransferBusy, CancelDBTransfer
#include "holdrix/patients/db_services.h"

std::atomic<int> DBTransferBusy{0};
std::atomic<int> DBTransferCancel{0};
std::atomic<int> DBTransferPercent{0};

void StopDBWatchdog() {}
int ConnectArchiveDB() { return 1; }
void CheckAndSendToDB(plat::HWND) {}
int CheckTheFile(const char*, int, plat::HWND) { return -1; }
int IsDBTransferBusy() { return DBTransferBusy; }
void CancelDBTransfer() { DBTransferCancel = 1; }
