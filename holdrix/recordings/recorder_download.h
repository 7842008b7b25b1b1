// What the CVR-4 and CVR-5 links share: the recorder's directory entry, the directory
// count, the messages of the links, and the sector download into the recording writer.
//   RECORDER_DIR_ENTRY offsets (kDir*)      the 100-byte entry of a recorder's record
//   CountRecorderRecords    1 plus the run of following entries whose record number rises by one
//   RecorderReadCancel      set to stop a running download between two reads
//   (TransferPercent, the download's progress: download_state.h)
//   RecorderLinkMessage / LastRecorderLinkMessage   a link's message box, and its text kept
//   CompressOpenFailed   the writer's refusal kept as the link's message
//                           for the tools that print why a link failed
//   SECTOR_SOURCE / RunRecorderDownload    the download of one record, for both links
//   LastDownloadLostFrames / LostFramesText  the frames the last download could not read,
//                           and how the download says so
//   LastDownloadShortText   what the last download said of a record the recorder's memory
//                           ended inside
//
// Sector: bytes 0-1 the record number (little-endian), bytes 2-511 stream bytes.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/stream_frame.h"

constexpr int kSectorSize = 512;
constexpr int kDirEntrySize = 100;
constexpr int kDirEntryCount = 8;
constexpr int kDirAreaSize = kDirEntrySize * kDirEntryCount;

// RECORDER_DIR_ENTRY (100 bytes)
// | offset | size | meaning                                                  |
// | 0      | u16  | recorder number                                          |
// | 2      | u16  | record number                                            |
// | 4      | 1    | shown as a two-digit number                              |
// | 5-9    | 5    | start: year - 2000, month, day, hour, minute             |
// | 12-15  | 4    | end: month, day, hour, minute                            |
// | 17     | u32  | first sector of the record                               |
// | 21     | u32  | the sector after its last                                |
// | 25     | 1    | 0xFF while the record is still open                      |
// | 26     | 1    | non-zero when a patient is stored                        |
// | 27     | 41   | text (the patient's name)                                |
// | 68     | 21   | text (place of birth)                                    |
// | 89     | 11   | text (date of birth)                                     |
constexpr int kDirRecorderNumber = 0;
constexpr int kDirRecordNumber = 2;
constexpr int kDirNumberByte = 4;
constexpr int kDirStart = 5;
constexpr int kDirEnd = 12;
constexpr int kDirFirstSector = 17;
constexpr int kDirEndSector = 21;
constexpr int kDirOpenFlag = 25;
constexpr int kDirPatientFlag = 26;
constexpr int kDirTexts = 27;
constexpr std::uint8_t kRecordStillOpen = 0xFF;
constexpr std::uint32_t kOpenRecordSectors = 50000;
constexpr std::uint32_t kOpenRecordLimit = 250000;
constexpr int kForeignSectorLimit = 200;
constexpr int kReadRetries = 2;

// The patient programmed into a recorder: the admission's 72 bytes (name 41, place of
// birth 21, year 5, month 3, day 2) and a 0 behind them, ending the last text.
constexpr int kPatientEntrySize = 72;
constexpr int kClockValueSize = 6;

int CountRecorderRecords(const std::uint8_t* entries);

extern std::atomic<int> RecorderReadCancel;

void RecorderLinkMessage(const char* text, const char* caption);
std::string LastRecorderLinkMessage();
// A recording the writer could not make: its reason (which the writer showed) becomes the
// link's message and a journal line; -1.
int CompressOpenFailed();

// The PC clock as the recorders take it (year - 2000, month, day, hour, minute, second);
// false after "PC date fault!" under "ERROR" when the year is before 2005.
bool RecorderClockValue(std::uint8_t* clock);

struct SECTOR_SOURCE {
    StreamKind kind;
    int sectorsPerRead;                  // 64 CVR-4, 32 CVR-5
    std::uint16_t scaleParameter;        // 350 or 240
    // Reads count sectors from first into buffer; true only when all arrived.
    bool (*readSectors)(std::uint8_t* buffer, std::uint32_t first, int count);
};

// Downloads the record of entry into a new recording (DownloadTargetPath) through an open
// link: 1 done; -1 after a message when the record holds no data, the writer cannot open
// or write, or a read still fails after two retries; -1 without a message when cancelled.
// Whatever fails, no recording is left behind.
//
// Every sample keeps its true time: a frame the decoder drops is found by the gap in the
// frame numbers (and, past the CVR-4 number's wrap, by the frames that did not decode in it),
// and its time is written as a stretch marked without signal (CompressMarkNoSignal); a
// minute or more of it is the zero line, as the imports keep a damaged minute. Damaged frames
// before the first good one keep the record's start; damaged frames behind the last good one
// of a closed record read to its end run to the end its entry gives. A CVR-4 frame whose
// check field does not hold its CRC-8 is damaged too, once the recorder showed that it writes
// it. A download that lost frames says how many, how long, in the journal and a message
// under "Warning", and still counts as done.
//
// A closed record whose sectors end before the end its directory entry gives (the
// recorder's memory ended inside it) keeps what was read: the download says so, with the
// minutes read and the minutes the entry's start and end announce, in the journal and the
// same message, and counts as done.
int RunRecorderDownload(const std::uint8_t* entry, const SECTOR_SOURCE& source);

// The frames the last RunRecorderDownload lost (0 when all came, or when it failed).
long LastDownloadLostFrames();
std::string LostFramesText(long frames);
// The text of a download cut short by the end of the recorder's memory; empty when the last
// RunRecorderDownload read its record to the end (or failed).
std::string LastDownloadShortText();
