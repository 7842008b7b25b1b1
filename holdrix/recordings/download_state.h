// The download state: one read of a recorder (or one file import on the same road) at a
// time. The worker writes the status, the percentage and the paths; the read dialogs, the
// main window's timer and the links read them. Every word is atomic: the two threads share
// them without a lock, each written by one side.
//   UsbTransferActive   1 while an EZ-USB interface (roads 66 and 67) is open and read
//   DownloadWorker      the worker thread while it runs (null when none)
//   ReadDialogWindow    the read-flow dialog on screen, null when none
//   RecoveryFile / RawDownloadFile   the open recovery file and the Brevel memory file
//   RecorderTypeCode    the road of this read: 44, 45, 64, 65, 66, 67, 99
//   (DownloadTargetPath, the dated name the read creates, and DownloadRecoveryPath, the
//   name a road writes under until its file is whole: dated_name.h)
//   TransferStatus      0 idle, 1 running, 2 done, 3 broken off, 4 failed
//   TransferPercent     0..100, the program's shared percentage (progress_bars.h)
//   PacemakerPresent    1 when the operator marked "pacemaker present"
//   ReadDialogUp        1 once the admission dialog of the read is up; the worker waits for it
//   UsbCancelRequest    1 asks the Brevel memory download to stop
//   UsbPhase            the EZ-USB control call: 1 in flight, 2 after a failed one, 0 after a good one
//   AdmissionMode       ini [Main] AdmissionMode: the patient comes from the admissions
//   ChosenRecorderEntry / SelectedRecorderRecord   the recorder's entry chosen in RECORD LIST
//   DownloadedIdentity  the patient the chosen entry brought, in the admission table's
//                       identity layout (name 1, place of birth 145, birth year, month and
//                       day at 166, 171 and 174); all zero when it brought none
//   ImportFilePath      the file an import reads (the Brevel import: its memory image)
//   ImportPatientText   306 bytes of patient text an import carries into its record
//   ResetDownloadState  step 1 of StartRecorderRead
//   AskReadCancel       UI thread: RecorderReadCancel and UsbCancelRequest, ordered against
//                       NameDownloadedFile
//   NameDownloadedFile  the worker's completion of a read: the file written under
//                       DownloadRecoveryPath takes the name DownloadTargetPath, unless a cancel
//                       was asked first, which deletes it
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "holdrix/base/file_layer.h"
#include "holdrix/recordings/dated_name.h"
#include "platform/kernel/thread.h"
#include "platform/ui/ui_types.h"

constexpr std::size_t kDownloadedIdentitySize = 177;
constexpr int kImportPatientTextSize = 306;
constexpr int kChosenEntrySize = 100;

enum TransferStatusValue : std::int16_t {
    kTransferIdle = 0,
    kTransferRunning = 1,
    kTransferDone = 2,
    kTransferBreak = 3,
    kTransferError = 4,
};

extern std::atomic<int> UsbTransferActive;
extern std::atomic<plat::Thread*> DownloadWorker;
extern std::atomic<plat::HWND> ReadDialogWindow;
extern std::atomic<FileHandle> RecoveryFile;
extern std::atomic<FileHandle> RawDownloadFile;
extern std::atomic<int> RecorderTypeCode;
extern std::atomic<std::int16_t> TransferStatus;
extern std::atomic<std::int16_t>& TransferPercent;
extern std::atomic<int> PacemakerPresent;
extern std::atomic<int> ReadDialogUp;
extern std::atomic<int> UsbCancelRequest;
extern std::atomic<int> UsbPhase;
extern int AdmissionMode;

extern std::uint8_t ChosenRecorderEntry[kChosenEntrySize];
extern int SelectedRecorderRecord;
extern std::uint8_t DownloadedIdentity[kDownloadedIdentitySize];
extern char ImportFilePath[260];
extern char ImportPatientText[kImportPatientTextSize];

void ResetDownloadState(int type);

// A cancel and the completion of a read exclude each other: a cancel asked before the file
// took its dated name leaves the data folder as it was; a read that took it first is whole
// and stays.
void AskReadCancel();
enum DownloadNaming { kNamingCancelled = 0, kNamed = 1, kNamingRefused = -1 };
// kNamed (DownloadRecoveryPath cleared), kNamingCancelled (the file deleted, or left at
// DownloadRecoveryPath for the cancel's own retries when it would not go), or kNamingRefused
// after a message: the whole file could not take its name and stays under its recovery name
// for the next read to recover (DownloadRecoveryPath cleared, so that no failure path deletes it).
DownloadNaming NameDownloadedFile();
// The patient texts of a recorder's entry (byte 26 non-zero) as DownloadedIdentity; zeros
// when the entry brought none.
void TakeEntryIdentity(const std::uint8_t* entry);
