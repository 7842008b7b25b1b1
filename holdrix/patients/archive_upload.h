// Loading one finished examination into the archive database and removing it again.
//   EXAM_IDENT_TYPE        the 187-byte identity file beside the anonymised recording copy
//   RR_HEAD, kTrendBlock…  the parts of a recording the upload reads
//   FillToCvrDB            the recording in chunks into XFILE (resumed after a break), the
//                          admission, diary, trends and RR data into TAB … MIN_RR as one
//                          transaction, the identity into HIDDEN; 0, 10000, 10001, 20000, 20001.
//                          0 only once the stored recording was fetched back byte for byte
//                          (also when a run killed before it could remove the recording had
//                          stored this very copy: the next one finishes it); 10001 only for
//                          another examination under the key; `storedWhole` tells whether it
//                          is stored and reads back
//   RemoveFromCvrDB        deletes an examination from the ten tables: 0, 20000, 20002
//   KeyHeldByAnother, HighestStationSerial   what the archive holds under a key and a station
//   UploadXFile, UploadTab, UploadTabCode, UploadEvent, UploadTrend, UploadRRBuff,
//   UploadRRMin, UploadMinRR, UploadHidden   the table steps: 0, 1062 or an error number
//   RecordingPathOfIdent, ReadIdentRecord, ReadRecordingParts, DecodeRRBlocks, BuildExamWhere, KeyLiterals
//   RR_BUFFERS             the eight working buffers of the RR decoding
//   UploadMinuteCount      the minute count the decoding leaves for the EVENT and TREND steps
// Every operation opens its own connection and closes it before it returns; progress and
// cancel are the caller's words.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <mysql.h>

#include "holdrix/patients/archive_tables.h"
#include "holdrix/patients/table_desc.h"

constexpr int kDbStored = 0;
constexpr int kDbUploadBroken = 10000;
constexpr int kDbAlreadyStored = 10001;
constexpr int kDbStepFailed = 20001;
constexpr int kDbDeleteFailed = 20002;
constexpr int kDbReadFailed = 20003;
constexpr int kDbDuplicate = 1062;

constexpr std::size_t kIdentFileSize = 187;
constexpr long kRrHeadOffset = 1232;
constexpr std::size_t kRrHeadSize = 32;
constexpr long kTrendBlockOffset = 113887;
constexpr int kTrendRowCount = 22;
constexpr std::size_t kTrendRowSize = 1515;
constexpr std::size_t kTrendBlockSize = kTrendRowCount * kTrendRowSize;
constexpr std::size_t kRrBlockSize = 870;
constexpr int kRrEntriesPerBlock = 108;
constexpr int kUploadMinutes = 1500;

struct EXAM_IDENT_TYPE {
    std::uint8_t identity[177];
    std::uint32_t patientCode;
    std::uint32_t examinationCode;
    std::uint16_t stationCode;
};

struct RR_HEAD {
    std::uint32_t word[8];  // word 1: offset of the first RR block, word 2: number of blocks
};

// Per beat: FMRR, QRS, PM and the beat's minute (high and low byte); per minute: the index
// of its first beat (high, middle and low byte).
struct RR_BUFFERS {
    std::vector<std::uint8_t> fmrr, qrs, pm, minHi, minLo;
    std::vector<std::uint8_t> rrHi, rrMi, rrLo;
    std::uint32_t beats = 0;
    std::uint32_t minutes = 0;  // the minute count (last minute + 1)
};

extern std::atomic<int> UploadMinuteCount;

// Tests stop the process at one step of an upload (HOLDRIX_UPLOAD_KILL_STEP=N), as a power
// cut or a kill would: 1 the tables committed, before the hidden row; 2 the hidden row in,
// before the read-back; 3 read back, before the data folder's files go; 4 the analysis files
// gone, before the recording goes.
void UploadKillStep(int step);

// Reads and writes the 187 bytes (little-endian).
void DecodeIdentRecord(const std::uint8_t* bytes, EXAM_IDENT_TYPE* ident);
void EncodeIdentRecord(const EXAM_IDENT_TYPE& ident, std::uint8_t* bytes);

// The recording beside an identity file: 'X' in place of the extension's first letter.
std::string RecordingPathOfIdent(const char* identPath);

// 1 when the whole file was read, else 0.
int ReadIdentRecord(const char* path, EXAM_IDENT_TYPE* ident);
// 3 when the RR head, the admission table and the trend block were read, else less.
int ReadRecordingParts(const char* path, RR_HEAD* head, std::uint8_t* ihTab, std::uint8_t* trendBlock);
// Decodes the RR blocks into `buffers` (sized here); the minute count. Blocks are bounded by
// the file, entries by 108 a block and minutes by 1,500 (beats past minute 1,499 are left
// out with a journal line).
int DecodeRRBlocks(const char* path, const RR_HEAD& head, RR_BUFFERS* buffers);

// The three codes as SQL literals of the key columns of `desc`.
void KeyLiterals(MYSQL* connection, const TABLE_DESC_TYPE* desc, const DB_KEY_HEAD& key, std::string* p,
                 std::string* t, std::string* s);
void KeyLiterals(MYSQL* connection, const TABLE_DESC_TYPE* desc, std::uint32_t patientCode,
                 std::uint32_t examinationCode, std::uint16_t stationCode, std::string* p, std::string* t,
                 std::string* s);
// "DB_P_CODE = … AND DB_T_CODE = … AND DB_S_CODE = …"; its length.
int BuildExamWhere(MYSQL* connection, std::uint32_t patientCode, std::uint32_t examinationCode,
                   std::uint16_t stationCode, std::string* out);

// The key block: the admission table from its byte 181 (the codes at +1, +5 and +9).
struct UPLOAD_KEY {
    std::uint32_t patientCode = 0;
    std::uint32_t examinationCode = 0;
    std::uint16_t stationCode = 0;
};
UPLOAD_KEY KeyOfIhTab(const std::uint8_t* ihTab);

int UploadXFile(MYSQL* connection, const UPLOAD_KEY& key, const char* path, std::int32_t chunkSize,
                std::atomic<std::int16_t>* percent, int first, int last, const std::atomic<int>* cancel);
int UploadTab(MYSQL* connection, const UPLOAD_KEY& key, const std::uint8_t* ihTab);
int UploadTabCode(MYSQL* connection, const UPLOAD_KEY& key, const std::uint8_t* firstItem, int items,
                  const char* field, const char* list);
int UploadEvent(MYSQL* connection, const UPLOAD_KEY& key, const std::uint8_t* slot, const char* type);
int UploadTrend(MYSQL* connection, const UPLOAD_KEY& key, const std::uint8_t* row, const char* type);
int UploadRRBuff(MYSQL* connection, const UPLOAD_KEY& key, const std::vector<std::uint8_t>& buffer,
                 const char* type);
int UploadRRMin(MYSQL* connection, const UPLOAD_KEY& key, const RR_BUFFERS& buffers);
int UploadMinRR(MYSQL* connection, const UPLOAD_KEY& key, const RR_BUFFERS& buffers);
int UploadHidden(MYSQL* connection, const EXAM_IDENT_TYPE& ident, const std::uint8_t* ihTab);

// The index of the examination's first minute in a diary slot (minute 0 = 07:00) and in a
// trend row (the minute of the hour).
int DiaryStartIndex(std::uint32_t examinationCode);
int TrendStartIndex(std::uint32_t examinationCode);

int FillToCvrDB(const char* identPath, std::atomic<std::int16_t>* percent, const std::atomic<int>* cancel,
                bool* storedWhole = nullptr);
int RemoveFromCvrDB(std::uint32_t patientCode, std::uint32_t examinationCode, std::uint16_t stationCode,
                    std::atomic<std::int16_t>* percent);
// Whether the archive holds another examination under `key` than the one whose anonymous
// copy is `copyPath` (its stored recording differs from the copy): 1 another, 0 none or this
// one, -1 when the database can't tell.
int KeyHeldByAnother(const UPLOAD_KEY& key, const char* copyPath);
// The highest patient code below `limit` stored for `stationCode` (0 for none), or -1 when
// the database can't tell.
long long HighestStationSerial(std::uint16_t stationCode, std::uint32_t limit);
