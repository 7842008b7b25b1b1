// Admission files and the admission index. A patient admitted before the recording is made
// is kept as one file "adm\YYMMDDhhmm.Sss" under the base folder (CorventaPath), the index
// "adm\adm.idx" lists those files, and old ones are purged.
//
// Admission file, 6,119 bytes:
//   offset  width        content
//   0       u32          creation year, years since 1900 (local time)
//   4       u32          creation day of the year, 0-365
//   8       u32          first-use year; 0xFFFFFFFF = never used
//   12      u32          first-use day of the year; 0xFFFFFFFF = never used
//   16      6,103 bytes  IH_TAB
//
// Admission index, 4 + n x 577 bytes: u32 n, then n ADMISS_SORT_TYPE entries: bytes 0-176 an
// identity block (zeros on disk, filled from the admission file when the index is read),
// bytes 177-576 the file's full path, zero-terminated. Entries are in the reverse order of
// the folder search.
//
//   ADMISS_FILE_HEAD, EncodeAdmissionHead / DecodeAdmissionHead
//   ADMISS_SORT_TYPE                          one index entry in memory
//   AdmissionFilePattern / AdmissionIndexPath paths under the base folder
//   DayOfYear / CalendarDayNumber             the day arithmetic of the heads and the purge
//   MakeAdmissionFileName                     path and head of a new admission file
//   ReadAdmissionFile / WriteAdmissionFile    head + table, whole
//   CreateAdmissionFile                       a new admission file under a free name
//   RebuildAdmissionIndex                     the index from the folder
//   ReadAdmissionIndex                        the index with identities filled
//   AdmissionIdentityMatches / FindAdmissionForIdentity   the download roads' five-field match
//   AdmissionListLine                         one line of the admission list (dialogs 751, 752)
//   AdmissionAgeDays / AdmissionExpired       the purge's test of one head
//   PurgeOldAdmissions                        deletes at most one expired admission file
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "holdrix/recordings/ih_tab.h"

constexpr std::size_t kAdmissionHeadSize = 16;
constexpr std::size_t kAdmissionFileSize = kAdmissionHeadSize + kIhTabSize;  // 6,119
constexpr std::size_t kAdmissSortSize = 577;
constexpr std::size_t kAdmissPathSize = 400;
constexpr std::uint32_t kNeverUsed = 0xFFFFFFFFu;
constexpr int kUnusedAdmissionDays = 30;

struct ADMISS_FILE_HEAD {
    std::uint32_t createdYear;   // years since 1900
    std::uint32_t createdDay;    // day of the year, 0-365
    std::uint32_t firstUseYear;  // kNeverUsed until a downloaded recording confirmed it
    std::uint32_t firstUseDay;
};

void EncodeAdmissionHead(const ADMISS_FILE_HEAD& head, std::uint8_t* bytes);
void DecodeAdmissionHead(const std::uint8_t* bytes, ADMISS_FILE_HEAD* head);

struct ADMISS_SORT_TYPE {
    PATIENT_IDENTITY identity;
    char path[kAdmissPathSize];
};
static_assert(sizeof(ADMISS_SORT_TYPE) == kAdmissSortSize);

// CorventaPath + "adm\??????????.S??" and CorventaPath + "adm\adm.idx".
std::string AdmissionFilePattern();
std::string AdmissionIndexPath();

// Day of the year, 0 for 1 January.
int DayOfYear(int year, int month, int day);
// A running day number for (years since 1900, day of the year): real calendar days, so the
// difference of two numbers is the number of days between them across year ends and leap days.
long CalendarDayNumber(long yearsSince1900, long dayOfYear);

// The path of a new admission file from the local time, and its head (creation date, never
// used). A second admission in the same second takes the next free second.
void MakeAdmissionFileName(std::string* path, ADMISS_FILE_HEAD* head);

// 1 when the file holds a whole head and table; 0 when it cannot be opened or is short.
int ReadAdmissionFile(const std::string& path, ADMISS_FILE_HEAD* head, IH_TAB* table);
// Writes head and table through a temporary file renamed over the old one; 1 or 0.
int WriteAdmissionFile(const std::string& path, const ADMISS_FILE_HEAD& head, const IH_TAB& table);
// A new admission file holding the table, made under a name no file had (MakeAdmissionFileName;
// a name another run takes meanwhile is left to it and the next free one taken), with its path
// and head; 1, or 0 when it could not be written.
int CreateAdmissionFile(std::string* path, ADMISS_FILE_HEAD* head, const IH_TAB& table);

// The index from the folder's admission files (entry count - 1 - i for the i-th file found);
// 1, or -1 after "adm.idx file can't open!" under "ERROR".
int RebuildAdmissionIndex();

// Reads the index (rebuilding a missing one first) and fills each entry's identity from its
// file; an entry whose file cannot be read keeps a zero identity. 1, or -1 after "adm.idx
// file can't read!" under "ERROR" (also for an index whose count does not fit its size).
int ReadAdmissionIndex(std::vector<ADMISS_SORT_TYPE>* entries);

// Name, place of birth, year, month and day of birth each equal (exact text); a recording
// identity with an empty name never matches.
bool AdmissionIdentityMatches(const PATIENT_IDENTITY& entry, const PATIENT_IDENTITY& recording);
// The first index entry (in index order) that matches, read whole: 1 and its path, head and
// table; 0 when none matches; -1 when the index cannot be read.
int FindAdmissionForIdentity(const PATIENT_IDENTITY& recording, std::string* path, ADMISS_FILE_HEAD* head,
                             IH_TAB* table);

// Name padded or cut to 20, two blanks, year+month+day padded or cut to 15, two blanks,
// address padded or cut to 40 (stored Windows-1250 bytes).
std::string AdmissionListLine(const PATIENT_IDENTITY& identity);

// Days from the head's creation (never used) or first use to today (years since 1900, day
// of the year), and whether that age is past the limit: 30 days for an unused admission,
// the holding days for a used one.
long AdmissionAgeDays(const ADMISS_FILE_HEAD& head, long todayYear, long todayDay);
bool AdmissionExpired(const ADMISS_FILE_HEAD& head, long todayYear, long todayDay, int holdingDays);

// Deletes the first expired admission file of the folder (in folder order), rebuilds the
// index and beeps: 1; 0 when none was expired. `deleted`, when given, gets the file's path.
int PurgeOldAdmissions(std::string* deleted = nullptr);
