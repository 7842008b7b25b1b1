// The transfer of finished examinations to the archive database: the idle pass over the data
// folder, the check of one recording and the two write workers.
//   TransferRunning / TransferPercent / UploadCancel / DBTransferBusy   the words shared with
//                         the main window
//   CheckAndSendToDB      one idle pass: the first recording that is due is sent (or, a database
//                         copy, deleted) and the pass stops; nothing without params\archive.ini
//   CheckTheFile          (path, 1 timer road / 0 archive manager, window): 1 started, deleted
//                         or declined; 0 not qualified; 2 busy; 3 not due / skipped; -1 failed
//   IsDBTransferBusy / CancelDBTransfer / ResetDBTransferBusy / WaitDBTransferEnd
//   ArchiveConfigured     whether params\archive.ini exists beside the ini file
//   ArchiveIniPath        its path
//   TakeArchiveConnection the connection values of params\archive.ini without connecting
//   AnonymiseRecordingCopy the changes that make a copy anonymous (in place)
//   SetExaminationKey     the admission table's database codes of a recording (+181 to +190)
//   KeyFromStationSerial / RedrawExaminationKey   a serial key that collided, drawn again
//   NextArchivePatientSerial   the station's patient serial for a recording without a typed code
//   QueueTransferNotice / TakeTransferNotices   what the operator must be told of a transfer
//   RecordingDayNumber / TodayDayNumber   calendar days since 1970
//   FillToCvrDBThread / RemoveAndFillToCvrDBThread   the workers' bodies
// The busy word is set by the UI thread before a worker starts and cleared by the worker as
// its last act; the worker is joined before the next one starts and at shutdown.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/ui_types.h"

extern std::atomic<int> TransferRunning;
// One word with the recorder download's progress (holdrix/recordings/recorder_download.h).
extern std::atomic<std::int16_t>& TransferPercent;
extern std::atomic<int> UploadCancel;
// The busy word: 1 from the moment a worker is created until it ends.
extern std::atomic<int> DBTransferBusy;

constexpr int kCheckStarted = 1;
constexpr int kCheckNotQualified = 0;
constexpr int kCheckBusy = 2;
constexpr int kCheckNotDue = 3;
constexpr int kCheckFailed = -1;

int CheckAndSendToDB(plat::HWND window);
int CheckTheFile(const char* path, int byTimer, plat::HWND window);

int IsDBTransferBusy();
void CancelDBTransfer();
// Clears the busy word only while no worker lives; 1.
int ResetDBTransferBusy();
// Waits for a running worker to end and joins it.
void WaitDBTransferEnd();
// The last worker's FillToCvrDB or RemoveFromCvrDB result (-1 before any).
int LastTransferResult();

std::string ArchiveIniPath();
bool ArchiveConfigured();
// Reads params\archive.ini into the database layer's connection values; false without it.
bool TakeArchiveConnection();

// The copy's identity block, header texts and summary-head marks (`patientCode` in "DB-%lu");
// 1, or 0 when the file could not be changed. `identity` (177 bytes) receives the old block.
int AnonymiseRecordingCopy(const char* path, std::uint8_t* identity);
// Sets +181 to +190 of a recording whose +181 is 0, through a rewritten copy: 1 set, 0 already
// set, -1 failed (`why`, when given, says why the serial could not be had). The patient code is
// the typed one when it is a number that fits, else the station's next patient serial.
int SetExaminationKey(const char* path, std::uint16_t stationCode, std::string* why = nullptr);
// Whether the recording's key was drawn from the station's serials (not a typed patient code).
bool KeyFromStationSerial(const char* path);
// A key drawn from the station's serials drawn again, past `serialFloor` as well as past the
// serial file: 1, or -1 with `why`. Only the patient code (+182) changes.
int RedrawExaminationKey(const char* path, std::uint32_t serialFloor, std::string* why);
// The station's patient serials: "archive.serial" beside archive.ini holds the last one given
// (none: 0). The next one (past `floor` too, skipping `avoid`) is written back through a
// temporary file before it is returned; 0 with `why` set when the file can't be read or
// written or holds no number.
// Serials stay below the examination codes of the years from 2001 (YYMMDDhhmm), which stored
// examinations without a typed code carry as their patient code.
constexpr std::uint32_t kArchiveSerialLimit = 100000000u;
std::string ArchiveSerialPath();
std::uint32_t NextArchivePatientSerial(std::uint32_t avoid, std::string* why, std::uint32_t floor = 0);
// Notices for the operator that a worker or an idle pass left (an upload moved to
// cvr_db_trouble, a recording that could not be keyed), oldest first; taking them empties the
// list. The main window's timer shows them; the tools print them.
void QueueTransferNotice(const std::string& text);
std::vector<std::string> TakeTransferNotices();
// The examination code YYMMDDhhmm of a recording's start (header +126 to +130, +13, +12).
std::uint32_t ExaminationCodeOfHeader(const std::uint8_t* header);

long RecordingDayNumber(int yearsSince1900, int dayOfYear);
long TodayDayNumber();

std::uint32_t FillToCvrDBThread();
std::uint32_t RemoveAndFillToCvrDBThread();
