// The archive database's connect at start and its watchdog.
//   DbConnectState           0 while the database is known to be reachable, else the last error
//   ConnectArchiveDB         FirstOfAll behind the wait dialog 784 shown from a thread of its own;
//                            "Database connection error!" (text 423) on failure; 20000 at once, journalled and
//                            without a box, when there is no params\archive.ini
//   StartDBWatchdog / StopDBWatchdog   the watchdog thread: every 33 s (platform clock) a connect
//                            check while the state is 0 and no transfer runs; stopped by waking
//                            its wait and joined
//   DBWatchdogRunning        1 while the watchdog thread lives
//   DbWatchdogThread         its body
//   StartDbWaitDialogThread / StopDbWaitDialogThread   the wait dialog's thread
//   StopArchiveThreads       shutdown: the watchdog and a running transfer worker, joined
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<int> DbConnectState;

constexpr std::uint32_t kWatchdogPeriodMs = 33000;

int ConnectArchiveDB();
void StartDBWatchdog();
void StopDBWatchdog();
int DBWatchdogRunning();
// The number of connect checks the watchdog has made (for the tests and the journal).
int DBWatchdogChecks();
void DbWatchdogThread();
void StartDbWaitDialogThread();
void StopDbWaitDialogThread();
void StopArchiveThreads();
