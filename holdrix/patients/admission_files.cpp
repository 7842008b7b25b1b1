// Admission files and the admission index.
//   EncodeAdmissionHead, DecodeAdmissionHead, AdmissionFilePattern, AdmissionIndexPath,
//   DayOfYear, CalendarDayNumber, MakeAdmissionFileName, ReadAdmissionFile,
//   WriteAdmissionFile, CreateAdmissionFile, RebuildAdmissionIndex, ReadAdmissionIndex, AdmissionIdentityMatches,
//   FindAdmissionForIdentity, AdmissionListLine, AdmissionAgeDays, AdmissionExpired,
//   PurgeOldAdmissions
#include "holdrix/patients/admission_files.h"

#include <sys/stat.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "holdrix/base/file_layer.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/settings.h"
#include "holdrix/recordings/db_params.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/file.h"
#include "platform/kernel/find.h"
#include "platform/kernel/paths.h"
#include "platform/ui/system_message_box.h"
#include "platform/ui/window.h"

namespace {

// Callers append "adm" with no separator between, so CorventaPath has to end in one. Without
// Settings the result is empty and the paths become relative to the working directory.
std::string BaseFolder() { return Settings ? Settings->CorventaPath : ""; }

// The index names its files as the program reads them, from the tree's RELEASE folder.
const char kIndexFolder[] = "..\\adm\\";

// The path this tree reads an index entry by: an admission file's name in the tree's own adm
// folder, named from RELEASE ("..\\adm\\NAME") or by a path that reaches that same folder (an
// older index's); empty for an entry outside the tree.
std::string OwnAdmissionPath(const std::string& entry) {
    const std::size_t slash = entry.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? entry : entry.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? std::string() : entry.substr(0, slash + 1);
    // A "?" can stand for a dot as well, so names with ".." are refused separately. An entry such
    // as "2403151430.S07" passes.
    if (!plat::WildcardMatch("??????????.S??", name) || name.find("..") != std::string::npos) return {};
    std::string spelled = folder;
    // With one kind of slash, both spellings of the RELEASE-relative folder compare equal below.
    for (char& c : spelled)
        if (c == '\\') c = '/';
    bool own = spelled == "../adm/";
    if (!own && !spelled.empty() && spelled[0] == '/') {
        struct stat at, base;
        // Device and inode are compared rather than text, so a link or another spelling of the
        // same folder is still accepted. If either stat fails, the entry counts as outside the
        // tree.
        own = stat(spelled.c_str(), &at) == 0 && stat(plat::NativePath(BaseFolder() + "adm").c_str(), &base) == 0 &&
              at.st_dev == base.st_dev && at.st_ino == base.st_ino;
    }
    // Only the name is kept from the entry; the folder is rebuilt from the base folder, so the
    // result does not depend on how the index spelled it.
    return own ? BaseFolder() + "adm\\" + name : std::string();
}

// Bounded by the field's size because a full field may have no terminating zero. Bytes after the
// first zero are dropped, so leftovers there cannot affect a comparison.
std::string FieldText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// Days since 1 March of year 0 in the proleptic Gregorian calendar (any fixed origin does).
long DaysFromCivil(long y, long m, long d) {
    // January and February count as the end of the previous year, which puts the leap day last and
    // keeps the month lengths before it regular.
    y -= m <= 2;
    // The calendar repeats every 400 years, which are 146097 days. The adjustment for negative
    // years makes the division round down instead of towards zero.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    // Day within the year that starts on 1 March: 1 March gives 0, 1 January gives (153 * 10 + 2)
    // / 5 = 306, and 29 February gives 337 + 28 = 365.
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

// The inverse of DaysFromCivil, and both must keep the same origin. Day 739251 gives era 5, doe
// 8766, yoe 24, doy 0, and so 1 March 2024.
void CivilFromDays(long z, long* y, long* m, long* d) {
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    // The corrections take out the leap days before dividing by 365. The last one matters only on
    // the final day of an era: for doe 146096 it keeps the year at 399 instead of 400.
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = yoe + era * 400 + (*m <= 2);
}

// Widths count bytes, not characters, which keeps list columns aligned for single-byte text.
std::string PadOrCut(const std::string& text, std::size_t width) {
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
}

}  // namespace

// The caller supplies at least kAdmissionHeadSize bytes. The offsets must stay matched with
// DecodeAdmissionHead, because files already on disk are read back through it.
void EncodeAdmissionHead(const ADMISS_FILE_HEAD& head, std::uint8_t* bytes) {
    PutU32(bytes + 0, head.createdYear);
    PutU32(bytes + 4, head.createdDay);
    PutU32(bytes + 8, head.firstUseYear);
    PutU32(bytes + 12, head.firstUseDay);
}

void DecodeAdmissionHead(const std::uint8_t* bytes, ADMISS_FILE_HEAD* head) {
    head->createdYear = GetU32(bytes + 0);
    head->createdDay = GetU32(bytes + 4);
    head->firstUseYear = GetU32(bytes + 8);
    head->firstUseDay = GetU32(bytes + 12);
}

std::string AdmissionFilePattern() { return BaseFolder() + "adm\\??????????.S??"; }
// The index shares the folder with the admission files, but its name does not fit the pattern
// above, so a folder search does not pick it up.
std::string AdmissionIndexPath() { return BaseFolder() + "adm\\adm.idx"; }

// Subtracting 1 January accounts for leap years: 1 March is day 60 in 2024 and day 59 in 2023.
int DayOfYear(int year, int month, int day) { return static_cast<int>(DaysFromCivil(year, month, day) - DaysFromCivil(year, 1, 1)); }

// The last day of 2023 is (123, 364) and the first of 2024 is (124, 0); their numbers differ by 1.
long CalendarDayNumber(long yearsSince1900, long dayOfYear) { return DaysFromCivil(yearsSince1900 + 1900, 1, 1) + dayOfYear; }

// This only looks for a free name and creates nothing, so the name can be taken before it is used.
// CreateAdmissionFile deals with that case.
void MakeAdmissionFileName(std::string* path, ADMISS_FILE_HEAD* head) {
    const plat::LocalTime now = plat::GetLocalTime();
    head->createdYear = static_cast<std::uint32_t>(now.year - 1900);
    head->createdDay = static_cast<std::uint32_t>(DayOfYear(now.year, now.month, now.day));
    // Both first-use fields get the marker, but the age and purge code tests only the year.
    head->firstUseYear = kNeverUsed;
    head->firstUseDay = kNeverUsed;
    // The name has a resolution of one second: a second admission within the same second
    // takes the next second whose name is free (the name only has to be unique; the head
    // keeps the creation date). Past midnight the name takes the next day's date.
    const long first = ((now.hour * 60L) + now.minute) * 60L + now.second;
    const long today = DaysFromCivil(now.year, now.month, now.day);
    for (long tries = 0; tries < 86400; ++tries) {
        const long s = (first + tries) % 86400;
        long y = 0, m = 0, d = 0;
        // At 23:59:59 first is 86399, so the next try gives second 0 and moves the date on by one
        // day. The date and the time of the name therefore change together.
        CivilFromDays(today + (first + tries) / 86400, &y, &m, &d);
        char name[48];
        // An admission on 15 March 2024 at 14:30:07 becomes "adm\2403151430.S07".
        std::snprintf(name, sizeof name, "adm\\%02ld%02ld%02ld%02ld%02ld.S%02ld", y % 100, m, d, s / 3600,
                      (s / 60) % 60, s % 60);
        *path = BaseFolder() + name;
        if (!plat::KFileExists(*path)) return;
    }
}

// On failure neither head nor table is touched, since decoding starts only after the complete
// block has been read.
int ReadAdmissionFile(const std::string& path, ADMISS_FILE_HEAD* head, IH_TAB* table) {
    FileHandle h = FileOpen(path.c_str(), "rb");
    if (!h) return 0;
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[kAdmissionFileSize]);
    // The file is read as one item of the full size, so a short file yields 0 items and is
    // refused.
    const bool whole = bytes && FileRead(bytes.get(), kAdmissionFileSize, 1, h) == 1;
    FileClose(h);
    if (!whole) return 0;
    DecodeAdmissionHead(bytes.get(), head);
    DecodeIhTab(bytes.get() + kAdmissionHeadSize, table);
    return 1;
}

// Head and table are assembled in memory first and handed over in a single call, so a failed
// allocation leaves the existing file as it was.
int WriteAdmissionFile(const std::string& path, const ADMISS_FILE_HEAD& head, const IH_TAB& table) {
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[kAdmissionFileSize]);
    if (!bytes) return 0;
    EncodeAdmissionHead(head, bytes.get());
    EncodeIhTab(table, bytes.get() + kAdmissionHeadSize);
    return FileReplaceWhole(path.c_str(), bytes.get(), kAdmissionFileSize);
}

int CreateAdmissionFile(std::string* path, ADMISS_FILE_HEAD* head, const IH_TAB& table) {
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[kAdmissionFileSize]);
    if (!bytes) return 0;
    // The table does not change between tries and is encoded once; the head is encoded anew each
    // time because MakeAdmissionFileName reads the clock again.
    EncodeIhTab(table, bytes.get() + kAdmissionHeadSize);
    // A name another run takes between the look and the write is left to it: the next free one
    // is taken (a day's seconds at most).
    for (int tries = 0; tries < 86400; ++tries) {
        MakeAdmissionFileName(path, head);
        EncodeAdmissionHead(*head, bytes.get());
        const int made = FileCreateWhole(path->c_str(), bytes.get(), kAdmissionFileSize);
        // Only -1, a name already taken, leads to another try. Any other result, success or a
        // write failure, goes straight back to the caller.
        if (made != -1) return made;
    }
    return 0;
}

int RebuildAdmissionIndex() {
    const std::string pattern = AdmissionFilePattern();
    const std::vector<plat::FoundFile> found = plat::FindFiles(pattern);
    std::vector<plat::FoundFile> files;
    // Folders that fit the pattern are removed before counting, so the stored count equals the
    // number of entries written.
    for (const plat::FoundFile& f : found)
        if (!f.isDirectory) files.push_back(f);
    const std::size_t n = files.size();
    // The zero fill matters: it supplies the blank identity parts and the terminator after each
    // path.
    std::string bytes(4 + n * kAdmissSortSize, '\0');
    auto* out = reinterpret_cast<std::uint8_t*>(bytes.data());
    PutU32(out, static_cast<std::uint32_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        // As the program reads it: from the tree's RELEASE folder, wherever the index is made from.
        const std::string path = kIndexFolder + files[i].name;
        // The identity part stays zero on disk; only the path is stored.
        char* entry = bytes.data() + 4 + (n - 1 - i) * kAdmissSortSize;
        // At most 399 bytes are copied, leaving the last byte of the path field zero. With three
        // files, the first one found goes to slot 2, at offset 4 + 2 * 577 = 1158.
        std::memcpy(entry + kIdentityBlockSize, path.data(), std::min(path.size(), kAdmissPathSize - 1));
    }
    if (FileReplaceWhole(AdmissionIndexPath().c_str(), bytes.data(), bytes.size()) != 1) {
        plat::SystemMessageBox("adm.idx file can't open!", "ERROR");
        return -1;
    }
    return 1;
}

// The mayRebuild flag limits the recursion: the second pass runs with false, so an index that
// still names outside files cannot cause an endless loop.
static int ReadAdmissionIndexOnce(std::vector<ADMISS_SORT_TYPE>* entries, bool mayRebuild) {
    entries->clear();
    const std::string path = AdmissionIndexPath();
    // The result is not checked here, because a rebuild that left no index shows up as a failed
    // open just below.
    if (!plat::KFileExists(path)) RebuildAdmissionIndex();
    FileHandle h = FileOpen(path.c_str(), "rb");
    if (!h) {
        plat::SystemMessageBox("adm.idx file can't read!", "ERROR");
        return -1;
    }
    const long long size = plat::KFileSize(FileKernelHandle(h));
    std::uint8_t countBytes[4];
    bool ok = FileRead(countBytes, 4, 1, h) == 1;
    const std::uint32_t n = ok ? GetU32(countBytes) : 0;
    // The count must describe the file exactly: a damaged index is not walked.
    ok = ok && static_cast<unsigned long long>(size) == 4ull + static_cast<unsigned long long>(n) * kAdmissSortSize;
    std::string bytes;
    // A count of zero is a valid empty index and has nothing more to read.
    if (ok && n > 0) {
        bytes.resize(static_cast<std::size_t>(n) * kAdmissSortSize);
        ok = FileRead(bytes.data(), bytes.size(), 1, h) == 1;
    }
    FileClose(h);
    if (!ok) {
        plat::SystemMessageBox("adm.idx file can't read!", "ERROR");
        return -1;
    }
    // One table on the heap serves all entries in turn; only its identity is kept from each file.
    std::unique_ptr<IH_TAB> table(new IH_TAB);
    std::string outside;
    for (std::uint32_t i = 0; i < n; ++i) {
        const char* stored = bytes.data() + i * kAdmissSortSize + kIdentityBlockSize;
        const std::string named(stored, strnlen(stored, kAdmissPathSize - 1));
        const std::string own = OwnAdmissionPath(named);
        if (own.empty()) {
            outside += " \"" + named + "\"";
            continue;
        }
        ADMISS_SORT_TYPE& e = entries->emplace_back();
        // The zeros remain when the admission file cannot be read. The empty name then keeps the
        // entry from matching a recording in AdmissionIdentityMatches.
        std::memset(&e, 0, sizeof e);
        std::memcpy(e.path, own.data(), std::min(own.size(), kAdmissPathSize - 1));
        ADMISS_FILE_HEAD head;
        if (ReadAdmissionFile(e.path, &head, table.get()) == 1) e.identity = table->identity;
    }
    if (!outside.empty()) {
        // Another tree's files (a copied tree's index) are not this tree's admissions: left
        // out, said, and the index made anew from this tree's own folder.
        const std::string text = "the admission index " + path + " named files outside this tree's adm folder, left out:" +
                                 outside + (mayRebuild ? "; the index is made anew from the folder" : "");
        std::fprintf(stderr, "holdrix: %s\n", text.c_str());
        WriteJournal(("  ->-> " + text).c_str());
        // The second pass clears the list and fills it from the new index. If the rebuild fails,
        // the entries already gathered from this tree are returned with 1.
        if (mayRebuild && RebuildAdmissionIndex() == 1) return ReadAdmissionIndexOnce(entries, false);
    }
    return 1;
}

int ReadAdmissionIndex(std::vector<ADMISS_SORT_TYPE>* entries) { return ReadAdmissionIndexOnce(entries, true); }

// Only the recording's name needs the test for empty: an admission with an empty name then fails
// the comparison of names.
bool AdmissionIdentityMatches(const PATIENT_IDENTITY& e, const PATIENT_IDENTITY& r) {
    const std::string name = FieldText(r.name, sizeof r.name);
    if (name.empty()) return false;
    return name == FieldText(e.name, sizeof e.name) &&
           FieldText(r.birthPlace, sizeof r.birthPlace) == FieldText(e.birthPlace, sizeof e.birthPlace) &&
           FieldText(r.birthYear, sizeof r.birthYear) == FieldText(e.birthYear, sizeof e.birthYear) &&
           FieldText(r.birthMonth, sizeof r.birthMonth) == FieldText(e.birthMonth, sizeof e.birthMonth) &&
           FieldText(r.birthDay, sizeof r.birthDay) == FieldText(e.birthDay, sizeof e.birthDay);
}

// The index supplies only identity and path, so the matching file is read again for its head and
// table. The path is set only on a match.
int FindAdmissionForIdentity(const PATIENT_IDENTITY& recording, std::string* path, ADMISS_FILE_HEAD* head,
                             IH_TAB* table) {
    std::vector<ADMISS_SORT_TYPE> entries;
    if (ReadAdmissionIndex(&entries) != 1) return -1;
    for (const ADMISS_SORT_TYPE& e : entries) {
        if (!AdmissionIdentityMatches(e.identity, recording)) continue;
        // A file that has become unreadable since the index was read does not end the search; a
        // later match may still be found.
        if (ReadAdmissionFile(e.path, head, table) != 1) continue;
        *path = e.path;
        return 1;
    }
    return 0;
}

// A line is 20 + 2 + 15 + 2 + 40 = 79 bytes whatever the fields hold. The birth parts are joined
// without separators, so "1950", "03" and "07" give "19500307" and seven blanks.
std::string AdmissionListLine(const PATIENT_IDENTITY& id) {
    const std::string birth = FieldText(id.birthYear, sizeof id.birthYear) +
                              FieldText(id.birthMonth, sizeof id.birthMonth) +
                              FieldText(id.birthDay, sizeof id.birthDay);
    return PadOrCut(FieldText(id.name, sizeof id.name), 20) + "  " + PadOrCut(birth, 15) + "  " +
           PadOrCut(FieldText(id.address, sizeof id.address), 40);
}

// First use restarts the count, and the creation date no longer matters from then on. A date after
// today gives a negative age, which does not pass the 30-day limit.
long AdmissionAgeDays(const ADMISS_FILE_HEAD& head, long todayYear, long todayDay) {
    const bool used = head.firstUseYear != kNeverUsed;
    const long year = static_cast<long>(used ? head.firstUseYear : head.createdYear);
    const long day = static_cast<long>(used ? head.firstUseDay : head.createdDay);
    return CalendarDayNumber(todayYear, todayDay) - CalendarDayNumber(year, day);
}

bool AdmissionExpired(const ADMISS_FILE_HEAD& head, long todayYear, long todayDay, int holdingDays) {
    const long age = AdmissionAgeDays(head, todayYear, todayDay);
    // The limit itself is still kept: an unused admission stays at 30 days and expires at 31. The
    // holding days are ignored for unused ones, so the purge may pass its -1 for them.
    return age > (head.firstUseYear == kNeverUsed ? kUnusedAdmissionDays : holdingDays);
}

// Ends after the first successful deletion, so clearing several expired files takes several calls.
int PurgeOldAdmissions(std::string* deleted) {
    const plat::LocalTime now = plat::GetLocalTime();
    const long todayYear = now.year - 1900;
    const long todayDay = DayOfYear(now.year, now.month, now.day);
    const std::string folder = BaseFolder() + "adm\\";
    int holdingDays = -1;  // read once, at the first used admission
    for (const plat::FoundFile& f : plat::FindFiles(AdmissionFilePattern())) {
        if (f.isDirectory) continue;
        const std::string path = folder + f.name;
        FileHandle h = FileOpen(path.c_str(), "rb");
        if (!h) continue;
        // The head alone decides the age, so the table is not read.
        std::uint8_t bytes[kAdmissionHeadSize];
        const bool read = FileRead(bytes, kAdmissionHeadSize, 1, h) == 1;
        FileClose(h);
        // A file too short to hold a head has no usable date and is left in place.
        if (!read) continue;
        ADMISS_FILE_HEAD head;
        DecodeAdmissionHead(bytes, &head);
        // Has to come before the expiry test, which compares a used admission's age with this
        // value.
        if (head.firstUseYear != kNeverUsed && holdingDays < 0) holdingDays = GetHoldingDays();
        if (!AdmissionExpired(head, todayYear, todayDay, holdingDays)) continue;
        // A file that cannot be deleted is passed over, so it does not block the expired ones
        // after it.
        if (FileDelete(path.c_str()) != 0) continue;
        if (deleted) *deleted = path;
        // The index still lists the deleted file until it is rebuilt here.
        RebuildAdmissionIndex();
        plat::MessageBeep(0xFFFFFFFF);
        return 1;
    }
    return 0;
}
