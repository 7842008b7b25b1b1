// One read of a recorder, or one file import on the same road: the download worker and the
// dialogs the UI thread shows while it runs.
//   StartRecorderRead    UI thread: starts the worker and runs the road's patient step; 1
//                        when the read goes on with a recording, 0 when it was cancelled or
//                        produced none (the worker has ended either way)
//   DownloadThreadProc   the worker: RunDownload, then clears DownloadWorker
//   RunDownload          status 1, DownloadRecorder, its result as status 2, 3 or 4
//   DownloadRecorder     0 done, 1 failure, 0xFFF6 the EZ-USB interface does not open
//   ReadOkaRoad          road 66: the Oka-I record into a new recording (0 done)
//   ReadBrevelMemoryRoad the memory part of road 67: the image under "f.tr", then its dated
//                        'F' name (0 done)
//   CancelRecorderRead   asks the worker to stop between two transfers, waits for it (taking
//                        sends), closes the open files and deletes the file being written
//                        (its recovery name); up to 10 further tries 200 ms apart
//   DeleteDownloadFile   a download's file deleted as the cancel does (up to 10 further tries
//                        200 ms apart, the wait cursor shown); true when it went
//   WaitForDownloadWorker   UI thread: waits until the worker has ended and joins it
//   ShowReadProgress     the main window's timer: status text and bar in the read dialog
//   LogUsbPhaseError     journals a USB phase left by a failed EZ-USB call
//   LastCancelDeleteTries   the delete tries of the last cancel (1 when the first one did)
//   LastCancelStopMs     how long the last cancel waited for a running worker (-1: none ran)
//   RecoverLeftDownload  a "d.tr", "x.tr" or "f.tr" left in the data folder takes a fresh dated
//                        name (DownloadTargetPath); a recording cut short is ended behind its
//                        last whole minute and the operator told how many minutes it holds.
//                        0 none was there, 1 recovered (`told` gets what was said), -1 it
//                        could not be moved (it stays, and that is said). The caller
//                        holds the data folder's lock (RunDownload, hx-recread, the start).
//                        `atStart`: the program's start found it; no read goes on, so a
//                        recovered recording is listed at once under the name "-", and
//                        nothing is shown (the caller shows `told`).
//   DownloadDataFolder   the data folder the reads and imports write into (its lock is taken
//                        with FOLDER_CLAIM and kDataFolderWriters, the runs it keeps apart)
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/thread.h"

constexpr std::uint16_t kInterfaceNotOpened = 0xFFF6;
constexpr int kReadDialogWaits = 21;
constexpr int kReadDialogWaitMs = 100;
constexpr int kCancelDeleteRetries = 10;
constexpr int kCancelDeleteRetryMs = 200;

int StartRecorderRead(int type);
std::uint32_t DownloadThreadProc(plat::Thread& self);
void RunDownload();
std::uint16_t DownloadRecorder();
std::uint16_t ReadOkaRoad();
std::uint16_t ReadBrevelMemoryRoad();
int CancelRecorderRead();
bool DeleteDownloadFile(const char* path);
void WaitForDownloadWorker();
int ShowReadProgress();
void LogUsbPhaseError();
int LastCancelDeleteTries();
int LastCancelStopMs();
int RecoverLeftDownload(int type, bool* memoryImage, std::string* told, bool atStart = false);
constexpr const char* kDataFolderWriters = "the program, a download or an import";
std::string DownloadDataFolder();
