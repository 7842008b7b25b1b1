// The recording file ('X'): its fixed layout, the 132-byte header and the 29-byte summary
// head at the front of the info block, and the small services every part of the
// recording code shares.
//
//   file offset   size      content
//   0             132       header (RECORD_HEADER)
//   132           147,685   info block IH_BLOCK (info_block.h), IH_TAB at file offset 1264
//   147,817       ...       signal blocks, up to the data end (block offset 1104)
//   data end      870 each  compact beat list (only when block offset 1100 is 1)
//
//   RECORD_HEADER, DecodeRecordHeader / EncodeRecordHeader
//   SUMMARY_HEAD, DecodeSummaryHead / EncodeSummaryHead
//   RecordSiblingName     the 'Y' / 'Q' name of a record
//   WorkingFileLength     length of a file opened through the working files
//   RecordSignalEnd       file offset behind the last signal block
//   ReplaceRecordFile     a finished temporary file takes the place of the old one
//   RecordFileId / ReplaceUnchangedRecordFile   the same, unless another run replaced the file meanwhile
//   RewriteRecordThroughCopy   an edit made on a whole copy that then replaces the recording
//   ReportRecordError     a message under "ERROR"
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "holdrix/base/file_layer.h"

constexpr std::size_t kRecordHeaderSize = 132;
constexpr std::size_t kOldRecordHeaderSize = 126;
constexpr std::size_t kInfoBlockSize = 147685;
constexpr long kInfoBlockOffset = 132;
constexpr std::uint32_t kFirstSignalBlockOffset = 132 + 147685;
static_assert(kFirstSignalBlockOffset == 147817);
constexpr std::size_t kSummaryHeadSize = 29;

// Header (132 bytes). The old layout is its first 126 bytes.
//   0 u8 state byte      1 u32 format mark      5 u8 recorder record state
//   6 u16 recorder no.   8 u16 record no.       10 u16 old-layout marker
//   12 u8 start minute   13 u8 start hour       14 u32 first signal block
//   18/20/22 u16 amplitude scale words          24 u8 writer byte
//   25 text 1 (21)       46 text 2 (13)         59 text 3 (31)      90 text 4 (36)
//   126/128/130 u16 year, month, day
struct RECORD_HEADER {
    std::uint8_t stateByte;
    std::uint32_t formatMark;
    std::uint8_t recorderState;
    std::uint16_t recorderNumber;
    std::uint16_t recordNumber;
    std::uint16_t oldLayoutMarker;
    std::uint8_t startMinute;
    std::uint8_t startHour;
    std::uint32_t firstBlockOffset;
    std::uint16_t scaleWord[3];
    std::uint8_t writerByte;
    char text1[21];
    char text2[13];
    char text3[31];
    char text4[36];
    std::uint16_t year;
    std::uint16_t month;
    std::uint16_t day;
};

void DecodeRecordHeader(const std::uint8_t* bytes, RECORD_HEADER* header);
void EncodeRecordHeader(const RECORD_HEADER& header, std::uint8_t* bytes);

// Summary head (29 bytes at block offset 0).
//   0 u16 version   2 u32 record id   6 u8 admission-check mark   7 2 zero bytes
//   9 u16 open year (since 1900)   11 u16 open day of year   13 2 bytes
//   15 u8 'Z' form   16 u16 'Z' count   18 u16 P1   20 u16   22 u16 P2   24 5 bytes
struct SUMMARY_HEAD {
    std::uint16_t version;
    std::uint32_t recordId;
    std::uint8_t checkMark;
    std::uint8_t zero7[2];
    std::uint16_t openYear;
    std::uint16_t openDay;
    std::uint8_t unused13[2];
    std::uint8_t zForm;
    std::uint16_t zCount;
    std::uint16_t zWordP1;
    std::uint16_t unused20;
    std::uint16_t zWordP2;
    std::uint8_t unused24[5];
};

// Summary-head bytes of a copy read back from the archive database: +8 marks the copy (its
// identity anonymised, shown read-only), +13 is set with it when the copy is made and +14
// once the copy has been read back or listed.
constexpr std::size_t kSummaryDbCopyMark = 8;
constexpr std::size_t kSummaryDbCopyMade = 13;
constexpr std::size_t kSummaryDbCopyNoted = 14;

void DecodeSummaryHead(const std::uint8_t* bytes, SUMMARY_HEAD* head);
void EncodeSummaryHead(const SUMMARY_HEAD& head, std::uint8_t* bytes);

// The name of a record's other file: the first letter of the three-letter extension
// (three places before the end) replaced by `letter`.
std::string RecordSiblingName(const std::string& path, char letter);

// The length of a file opened through the working files (either kind of handle); the
// position is kept. -1 when it cannot be told.
long WorkingFileLength(FileHandle handle);

// The offset just behind the last signal block of an open recording: the data end stored
// at block offset 1104 when it is set and lies within the file, else the file length.
// Old-layout files have no info block and always use the file length.
long RecordSignalEnd(FileHandle handle);

// Renames the finished temporary file over `path` in one step. A failed rename keeps both
// files, shows a message and returns -1; 1 on success.
int ReplaceRecordFile(const std::string& temporary, const std::string& path);

// The file's identity (its inode) through an open handle; 0 when it cannot be told.
std::uint64_t RecordFileId(FileHandle handle);
// ReplaceRecordFile for a rewrite made from the file whose identity is `readId`: when another
// file has taken the name meanwhile (a run that did not hold the recording), that file stays,
// the temporary file is deleted, a message says so and -1 is returned. `readId` 0: no check.
int ReplaceUnchangedRecordFile(const std::string& temporary, const std::string& path, std::uint64_t readId);

// The one road by which a recording is changed safely: with the recording held (its claim,
// waiting a bounded time for another run's rewrite; refused with a message after it), the
// whole file is copied to a temporary file of its own name in its folder (FileOpenTemporary:
// "100.X00.Ab12Cd.tmp", which no other run takes), `edit` changes the copy (its argument is
// the copy's path) and returns 1, and the copy then takes the place of the recording, with
// its mode. When the copy cannot be made (-1) or `edit` returns anything else, the copy is
// deleted, the recording stays as it was and that result is returned.
int RewriteRecordThroughCopy(const char* path, const std::function<int(const char* copy)>& edit);

// Shows `text` under "ERROR" (the program's message box once it exists; the plain one now).
void ReportRecordError(const std::string& text);

// A file of the same folder as `path` with the given name ("xtmp.tmp").
std::string RecordFolderFile(const std::string& path, const char* name);
