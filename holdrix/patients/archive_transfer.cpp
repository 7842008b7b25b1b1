// The archive transfer (see archive_transfer.h).
#include "holdrix/patients/archive_transfer.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "holdrix/base/analysis_claim.h"
#include "holdrix/base/file_copy.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "holdrix/patients/archive_settings.h"
#include "holdrix/patients/archive_upload.h"
#include "holdrix/patients/db_journal.h"
#include "holdrix/recordings/db_params.h"
#include "holdrix/patients/db_setup.h"
#include "holdrix/recordings/folder_claim.h"
#include "holdrix/recordings/record_file.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/file.h"
#include "platform/kernel/find.h"
#include "platform/ui/message_loop.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/thread.h"
#include "platform/ui/window.h"

std::atomic<int> TransferRunning{0};
std::atomic<int> UploadCancel{0};
std::atomic<int> DBTransferBusy{0};

namespace {

constexpr std::size_t kIdentityOffset = 1268;  // the identity block in a recording file
constexpr long kStationCodeOffset = 1454;
constexpr std::size_t kPathText = 200;

// The job the check hands to a worker; written before the worker starts, then only read.
struct DB_UPLOAD_JOB_TYPE {
    std::unique_ptr<plat::Thread> thread;
    char identPath[kPathText] = "";
    std::uint32_t patientCode = 0;
    std::uint32_t examinationCode = 0;
    std::uint16_t stationCode = 0;
    std::atomic<int> lastResult{-1};
};

DB_UPLOAD_JOB_TYPE g_job;
char g_dataPath[kPathText];
char g_savePath[kPathText];
char g_troublePath[kPathText];

// Joins a worker that has ended (or waits for it).
std::mutex g_threadMutex;

// The transfer's steps go into the program's journal.
void Line(const std::string& text) { WriteJournalEntry(text.c_str()); }

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

std::string DataFolder() { return WithSlash(Settings ? Settings->DataPath : "..\\data\\"); }
std::string BaseFolder() { return WithSlash(Settings ? Settings->CorventaPath : "..\\"); }

std::string Native(const std::string& path) { return plat::NativePath(path); }

bool Exists(const std::string& path) {
    std::FILE* file = std::fopen(Native(path).c_str(), "rb");
    if (file) std::fclose(file);
    return file != nullptr;
}

void Delete(const std::string& path) { std::remove(Native(path).c_str()); }

std::string Sibling(const std::string& path, char letter) { return RecordSiblingName(path, letter); }

void CopyPath(char* out, const std::string& text) {
    std::strncpy(out, text.c_str(), kPathText - 1);
    out[kPathText - 1] = 0;
}

bool ReadAt(std::FILE* file, long offset, void* out, std::size_t size) {
    return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(out, size, 1, file) == 1;
}

long DaysFromCivil(int year, unsigned month, unsigned day) {
    year -= month <= 2;
    const long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

// One archive transfer at a time in a runtime tree, whether the program's idle pass, its
// operator's send or a tool runs it: the lock of the anonymous copies' folder, held from the
// check until the worker has ended (or the check gave up).
constexpr const char* kArchiveWriters = "an archive transfer";
std::mutex g_claimMutex;
std::string g_claimedFolder;   // the folder whose lock this process holds for the archive
bool g_workerOwnsClaim = false;  // a started worker gives it back

std::string ArchiveLockFolder() { return BaseFolder() + "cvr_dbo"; }

void ReleaseArchive() {
    std::lock_guard<std::mutex> hold(g_claimMutex);
    if (g_claimedFolder.empty()) return;
    ReleaseFolder(g_claimedFolder);
    g_claimedFolder.clear();
}

// With the lock just taken, the anonymous copies, identity files and read-back copies in
// cvr_dbo are what a transfer killed before its end left: they go.
void RemoveTransferLeftovers() {
    const std::string folder = ArchiveLockFolder() + "\\";
    std::string removed;
    for (const char* pattern : {"*.x??", "*.i??", "*.tmp", "readback\\*"})
        for (const plat::FoundFile& f : plat::FindFiles(Native(folder + pattern))) {
            if (f.isDirectory) continue;
            const std::string sub = std::string(pattern).rfind("readback", 0) == 0 ? "readback\\" : "";
            if (std::remove(Native(folder + sub + f.name).c_str()) == 0) removed += " <" + sub + f.name + ">";
        }
    std::remove(Native(folder + "readback").c_str());
    if (!removed.empty()) Line("\t__ DB_WR > removed what a transfer cut short left in cvr_dbo:" + removed);
}

// Ends a worker: the beeps, then the shared words; the busy word goes last.
void EndWorker() {
    plat::MessageBeep(0x10);
    // Kept: the two beeps are heard half a second apart.
    plat::Sleep(500);
    plat::MessageBeep(0);
    ReleaseArchive();
    TransferRunning = 0;
    DBTransferBusy = 0;
    plat::WakeWaiters();  // an exit that waits for the transfer goes on at once
}

std::mutex g_noticeMutex;
std::vector<std::string> g_notices;

// Moves the recording with its analysis files to the trouble folder; true when it went.
// The analysis result and beat list go first and the recording last: a run stopped between
// leaves the recording in the data folder, whose next send moves it after them, never a
// result without its recording where a later recording of the name would meet it.
bool MoveToTrouble(const char* suffix) {
    std::vector<char> went;
    for (char letter : {'Y', 'Q'}) {
        const std::string from = Sibling(g_dataPath, letter);
        if (Exists(from) && std::rename(Native(from).c_str(), Native(Sibling(g_troublePath, letter)).c_str()) == 0)
            went.push_back(letter);
    }
    const bool moved = std::rename(Native(g_dataPath).c_str(), Native(g_troublePath).c_str()) == 0;
    if (!moved)
        for (char letter : went)
            std::rename(Native(Sibling(g_troublePath, letter)).c_str(), Native(Sibling(g_dataPath, letter)).c_str());
    Line(std::string(moved ? "\t__ DB_WR >OK< the MOVE to trouble dir " : "\t__ DB_WR >ERROR< the MOVE to trouble dir ") +
         suffix);
    return moved;
}

// What the operator is told of an upload whose recording went to the trouble folder (or
// should have and could not).
std::string TroubleNotice(int result, bool moved) {
    char code[160];
    if (result == kDbAlreadyStored)
        std::snprintf(code, sizeof code, "code %d: another examination with the same key (patient %u, station %u) is "
                      "stored already", result, g_job.patientCode, static_cast<unsigned>(g_job.stationCode));
    else
        std::snprintf(code, sizeof code, "code %d", result);
    std::string text = std::string("The upload of the recording \"") + g_dataPath + "\" to the archive database failed (" +
                       code + ")";
    return text + (moved ? std::string(": it was moved to \"") + g_troublePath + "\"."
                         : std::string(", and it could not be moved to \"") + g_troublePath +
                               "\": it stays in the data folder.");
}

// The analysis files first and the recording last: a run stopped between leaves the
// recording, which the next send finds stored and removes, never its results alone.
void DeleteRecordingFiles(const std::string& path) {
    for (char letter : {'Y', 'Q'}) Delete(Sibling(path, letter));
    UploadKillStep(4);
    Delete(path);
}

// What a worker does with FillToCvrDB's result.
int AfterFill(int result, bool storedWhole, const char* suffix, bool boxes) {
    char line[200];
    if (result == 0 && storedWhole) {
        DeleteRecordingFiles(g_dataPath);
        Line(std::string("\t__ DB_WR > ready ") + suffix);
    } else if (result == kDbNotReachable) {
        Line(std::string("\t__ DB_WR > DB_ERROR_OPEN! ") + suffix);
    } else if (result == kDbUploadBroken) {
        Line(std::string("\t__ DB_WR > BREAK but Partial OK! ") + suffix);
        if (boxes) ShowMessageBox(nullptr, LangText(369, "Breaking the connection to CVR-DB!").c_str(),
                                  LangText(150, "Warning").c_str(), 0);
    } else {
        std::snprintf(line, sizeof line, "\t__ DB_WR >ERROR< in FillToCvrDB, rcode:<%d> %s", result, suffix);
        Line(line);
        if (boxes) {
            std::string text = LangText(367, "Fill to CVR-DB error! code:") + " " + std::to_string(result);
            ShowMessageBox(nullptr, text.c_str(), LangText(150, "Warning").c_str(), 0);
        }
        const bool moved = MoveToTrouble(suffix);
        QueueTransferNotice(TroubleNotice(result, moved));
    }
    return result;
}

}  // namespace

long RecordingDayNumber(int yearsSince1900, int dayOfYear) {
    return DaysFromCivil(1900 + yearsSince1900, 1, 1) + dayOfYear;
}

long TodayDayNumber() {
    plat::LocalTime now = plat::GetLocalTime();
    return DaysFromCivil(now.year, static_cast<unsigned>(now.month), static_cast<unsigned>(now.day));
}

std::string ArchiveIniPath() {
    std::string ini = Settings ? Settings->iniPath : "..\\params\\Corventa.ini";
    const std::size_t slash = ini.find_last_of("\\/");
    return (slash == std::string::npos ? std::string() : ini.substr(0, slash + 1)) + "archive.ini";
}

bool ArchiveConfigured() { return Exists(ArchiveIniPath()); }

bool TakeArchiveConnection() {
    if (!ArchiveConfigured()) return false;
    {
        // A fault is said once until the file is mended: the idle pass comes back every minute.
        static std::mutex toldMutex;
        static std::string told;
        const std::string damage = ArchiveSettingsDamage(ArchiveIniPath());
        std::lock_guard<std::mutex> lock(toldMutex);
        if (!damage.empty() && damage != told)
            QueueTransferNotice(damage + " Nothing is sent to the archive or read from it until they are mended.");
        told = damage;
        if (!damage.empty()) return false;
    }
    std::string working = WorkingDirectory;
    if (working.empty()) {
        char cwd[512];
        if (getcwd(cwd, sizeof cwd)) working = cwd;
    }
    const ARCHIVE_SETTINGS settings = ReadArchiveSettings(ArchiveIniPath());
    // The values are written only when they changed: the watchdog reads them meanwhile.
    static std::mutex takenMutex;
    static std::string taken;
    const std::string key = ArchiveSettingsKey(settings) + "|" + working;
    std::lock_guard<std::mutex> lock(takenMutex);
    if (key != taken || DbSettings.user.empty()) {
        ArchiveTakeSettings(settings, working);
        taken = key;
    }
    return true;
}

std::uint32_t ExaminationCodeOfHeader(const std::uint8_t* header) {
    RECORD_HEADER h;
    DecodeRecordHeader(header, &h);
    std::uint32_t code = static_cast<std::uint32_t>(h.year % 100) * 100000000u + (h.month % 100) * 1000000u +
                         (h.day % 100) * 10000u + (h.startHour % 100) * 100u + (h.startMinute % 100);
    return code;
}

namespace {
constexpr std::size_t kSerialFileLimit = 64;  // the longest patient serial file read
std::mutex g_serialMutex;
std::set<std::string> g_serialFailuresTold;  // idle-pass notices of a serial that could not be had
}  // namespace

std::string ArchiveSerialPath() {
    const std::string ini = ArchiveIniPath();
    return ini.substr(0, ini.size() - std::strlen("archive.ini")) + "archive.serial";
}

std::uint32_t NextArchivePatientSerial(std::uint32_t avoid, std::string* why, std::uint32_t floor) {
    const std::string path = ArchiveSerialPath();
    unsigned long long last = 0;
    std::string text;
    if (plat::KFileExists(path)) {
        // One byte past the longest serial file: a longer file is refused whole, never read
        // by its first part.
        if (!plat::KReadSmallFile(path, &text, kSerialFileLimit + 1)) {
            *why = "the station's patient serial \"" + path + "\" can't be read";
            return 0;
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
        char* end = nullptr;
        last = text.empty() ? 0 : std::strtoull(text.c_str(), &end, 10);
        if (text.size() > kSerialFileLimit || text.empty() || *end != 0 ||
            std::strspn(text.c_str(), "0123456789") != text.size() || last >= kArchiveSerialLimit) {
            *why = "the station's patient serial \"" + path + "\" holds no serial number (\"" + text + "\")";
            return 0;
        }
    }
    std::uint32_t next = static_cast<std::uint32_t>(last > floor ? last : floor) + 1;
    if (next == avoid) ++next;
    if (next >= kArchiveSerialLimit) {
        *why = "the station's patient serials (\"" + path + "\") are used up";
        return 0;
    }
    if (!plat::KWriteSmallFile(path, std::to_string(next) + "\n")) {
        *why = "the station's patient serial \"" + path + "\" can't be written";
        return 0;
    }
    std::lock_guard<std::mutex> hold(g_serialMutex);
    g_serialFailuresTold.clear();
    return next;
}

namespace {

// The recording's header and admission table; false when either can't be read.
bool ReadKeyParts(const char* path, std::vector<std::uint8_t>* header, std::vector<std::uint8_t>* table) {
    header->assign(kRecordHeaderSize, 0);
    table->assign(6103, 0);
    std::FILE* file = std::fopen(Native(path).c_str(), "rb");
    if (!file) return false;
    const bool ok = ReadAt(file, 0, header->data(), header->size()) && ReadAt(file, 1264, table->data(), table->size());
    std::fclose(file);
    return ok;
}

// The typed patient code when it is a number that fits in the key.
bool TypedPatientCode(const std::vector<std::uint8_t>& table, std::uint32_t* code) {
    const char* typed = reinterpret_cast<const char*>(table.data() + 5905);
    const std::size_t length = strnlen(typed, 13);
    if (length == 0 || length > 10 || std::strspn(typed, "0123456789") != length) return false;
    const unsigned long long value = std::strtoull(std::string(typed, length).c_str(), nullptr, 10);
    if (value > 0xFFFFFFFFull) return false;
    *code = static_cast<std::uint32_t>(value);
    return true;
}

// The admission table written back through a rewritten copy: 1, or -1.
int WriteKeyTable(const char* path, const std::vector<std::uint8_t>& table) {
    return RewriteRecordThroughCopy(path, [&](const char* copy) {
        std::FILE* file = std::fopen(Native(copy).c_str(), "r+b");
        if (!file) return -1;
        bool ok = std::fseek(file, 1264, SEEK_SET) == 0 && std::fwrite(table.data(), table.size(), 1, file) == 1;
        ok = std::fclose(file) == 0 && ok;
        return ok ? 1 : -1;
    }) == 1 ? 1 : -1;
}

}  // namespace

int SetExaminationKey(const char* path, std::uint16_t stationCode, std::string* why) {
    // Held from the read to the write: a tool's change of the admission meanwhile is not lost.
    const CLAIM_SCOPE claim(path, kRewriteWaitMilliseconds);
    if (!claim.held) {
        if (why) *why = claim.refusal;
        return -1;
    }
    std::vector<std::uint8_t> header, table;
    if (!ReadKeyParts(path, &header, &table)) return -1;
    if (table[181] != 0) return 0;
    const std::uint32_t examination = ExaminationCodeOfHeader(header.data());
    // The typed patient code when it is a number that fits. Else the station's next serial:
    // two patients recorded in the same minute at one station must not share the key (the
    // examination code is the start minute), so the serial is never given twice.
    std::uint32_t patient = 0;
    if (!TypedPatientCode(table, &patient)) {
        std::string reason;
        patient = NextArchivePatientSerial(examination, why ? why : &reason);
        if (patient == 0) return -1;
    }
    table[181] = 1;
    PutU32(table.data() + 182, patient);
    PutU32(table.data() + 186, examination);
    PutU16(table.data() + 190, stationCode);
    return WriteKeyTable(path, table);
}

bool KeyFromStationSerial(const char* path) {
    std::vector<std::uint8_t> header, table;
    if (!ReadKeyParts(path, &header, &table) || table[181] == 0) return false;
    std::uint32_t typed = 0;
    return !(TypedPatientCode(table, &typed) && typed == GetU32(table.data() + 182));
}

int RedrawExaminationKey(const char* path, std::uint32_t serialFloor, std::string* why) {
    const CLAIM_SCOPE claim(path, kRewriteWaitMilliseconds);
    if (!claim.held) {
        *why = claim.refusal;
        return -1;
    }
    std::vector<std::uint8_t> header, table;
    if (!ReadKeyParts(path, &header, &table) || table[181] == 0) {
        *why = "its examination key can't be read";
        return -1;
    }
    const std::uint32_t patient = NextArchivePatientSerial(GetU32(table.data() + 186), why, serialFloor);
    if (patient == 0) return -1;
    PutU32(table.data() + 182, patient);
    if (WriteKeyTable(path, table) == 1) return 1;
    *why = "its new examination key can't be written";
    return -1;
}

int AnonymiseRecordingCopy(const char* path, std::uint8_t* identity) {
    std::FILE* file = std::fopen(Native(path).c_str(), "r+b");
    if (!file) return 0;
    std::uint8_t header[kRecordHeaderSize], head[kSummaryHeadSize], block[177], codes[10];
    bool ok = ReadAt(file, 0, header, sizeof header) && ReadAt(file, kInfoBlockOffset, head, sizeof head) &&
              ReadAt(file, kIdentityOffset, block, sizeof block) && std::fread(codes, sizeof codes, 1, file) == 1;
    if (ok) {
        if (identity) std::memcpy(identity, block, sizeof block);
        const std::uint32_t patient = GetU32(codes + 1);
        char text[24];
        std::snprintf(text, sizeof text, "DB-%lu", static_cast<unsigned long>(patient));
        std::memset(block, 0, sizeof block);
        std::memcpy(block + 1, text, std::strlen(text));
        PutU16(header + 6, 0x80C1);
        std::memset(header + 24, 0, 102);
        std::memcpy(header + 25, text, std::strlen(text));
        head[kSummaryDbCopyMark] = 1;
        head[kSummaryDbCopyMade] = 1;
        head[kSummaryDbCopyNoted] = 0;
        ok = std::fseek(file, kIdentityOffset, SEEK_SET) == 0 && std::fwrite(block, sizeof block, 1, file) == 1 &&
             std::fseek(file, 0, SEEK_SET) == 0 && std::fwrite(header, sizeof header, 1, file) == 1 &&
             std::fseek(file, kInfoBlockOffset, SEEK_SET) == 0 && std::fwrite(head, sizeof head, 1, file) == 1;
    }
    ok = std::fclose(file) == 0 && ok;
    return ok ? 1 : 0;
}

void QueueTransferNotice(const std::string& text) {
    Line("\t__ DB_WR > notice: " + text);
    std::lock_guard<std::mutex> hold(g_noticeMutex);
    g_notices.push_back(text);
}

std::vector<std::string> TakeTransferNotices() {
    std::lock_guard<std::mutex> hold(g_noticeMutex);
    std::vector<std::string> taken;
    taken.swap(g_notices);
    return taken;
}

int IsDBTransferBusy() { return DBTransferBusy; }

void CancelDBTransfer() { UploadCancel = 1; }

int ResetDBTransferBusy() {
    std::lock_guard<std::mutex> lock(g_threadMutex);
    if (!g_job.thread || g_job.thread->Finished()) DBTransferBusy = 0;
    return 1;
}

void WaitDBTransferEnd() {
    std::lock_guard<std::mutex> lock(g_threadMutex);
    if (g_job.thread) {
        g_job.thread->Join();
        g_job.thread.reset();
    }
}

int LastTransferResult() { return g_job.lastResult; }

namespace {

// A key drawn from the station's serials that the archive holds for another examination (a
// serial file behind the database: a runtime tree copied or restored) is drawn again past
// the station's highest stored serial, in the recording and in its safety copy, anonymous
// copy and identity file; false (the operator told, the recording left in the data folder)
// when that fails. A typed patient code keeps its key: its collision is the upload's to
// tell, and so is a key the database can't check.
bool RedrawTakenKey() {
    const std::string copy = RecordingPathOfIdent(g_job.identPath);
    EXAM_IDENT_TYPE ident{};
    if (!KeyFromStationSerial(g_dataPath) || !ReadIdentRecord(g_job.identPath, &ident)) return true;
    const UPLOAD_KEY key{ident.patientCode, ident.examinationCode, ident.stationCode};
    if (KeyHeldByAnother(key, copy.c_str()) != 1) return true;
    const long long highest = HighestStationSerial(key.stationCode, kArchiveSerialLimit);
    char line[200];
    std::snprintf(line, sizeof line, "\t__ DB_WR > the key (patient %u, station %u) is another examination's: "
                  "drawn again past serial %lld", key.patientCode, static_cast<unsigned>(key.stationCode), highest);
    Line(line);
    std::string why = highest < 0 ? "the archive database can't tell the station's serials" : "";
    bool ok = highest >= 0 && RedrawExaminationKey(g_dataPath, static_cast<std::uint32_t>(highest), &why) == 1;
    if (ok) {
        std::vector<std::uint8_t> table(6103);
        if (std::FILE* file = std::fopen(Native(g_dataPath).c_str(), "rb")) {
            ok = ReadAt(file, 1264, table.data(), table.size());
            std::fclose(file);
        } else {
            ok = false;
        }
        ident.patientCode = GetU32(table.data() + 182);
        std::uint8_t bytes[kIdentFileSize];
        EncodeIdentRecord(ident, bytes);
        Delete(g_savePath);
        Delete(copy);
        ok = ok && CopyFileWithShortProgress(g_dataPath, g_savePath, &TransferPercent) == 1 &&
             CopyFileWithShortProgress(g_dataPath, copy.c_str(), &TransferPercent) == 1 &&
             AnonymiseRecordingCopy(copy.c_str(), nullptr) == 1 &&
             plat::KWriteSmallFile(g_job.identPath, std::string(reinterpret_cast<char*>(bytes), sizeof bytes));
        if (!ok && why.empty()) why = "the copies under its new key can't be made";
        g_job.patientCode = ident.patientCode;
    }
    if (ok) return true;
    Delete(g_job.identPath);
    Delete(copy);
    QueueTransferNotice(std::string("The recording \"") + g_dataPath + "\" was not sent to the archive: another "
                        "examination is stored under its key, and a new key could not be given (" + why +
                        "). It stays in the data folder.");
    return false;
}

}  // namespace

std::uint32_t FillToCvrDBThread() {
    TransferRunning = 1;
    UploadCancel = 0;
    if (!RedrawTakenKey()) {
        g_job.lastResult = kDbStepFailed;
        EndWorker();
        return 0;
    }
    bool storedWhole = false;
    int result = FillToCvrDB(g_job.identPath, &TransferPercent, &UploadCancel, &storedWhole);
    g_job.lastResult = result;
    AfterFill(result, storedWhole, "(1)", false);
    EndWorker();
    return 0;
}

std::uint32_t RemoveAndFillToCvrDBThread() {
    TransferRunning = 1;
    int removed = RemoveFromCvrDB(g_job.patientCode, g_job.examinationCode, g_job.stationCode, &TransferPercent);
    if (removed != 0) {
        g_job.lastResult = removed;
        char line[120];
        std::snprintf(line, sizeof line, "\t__ DB_WR >ERROR< in RemoveFromCvrDB, rcode:<%d>", removed);
        Line(line);
        std::string text = LangText(368, "Remove from CVR-DB error! code:") + " " + std::to_string(removed);
        ShowMessageBox(nullptr, text.c_str(), LangText(150, "Warning").c_str(), 0);
        // The copies made for the send stay out of the way of the next one.
        Delete(g_job.identPath);
        Delete(RecordingPathOfIdent(g_job.identPath));
    } else {
        Line("\t__ DB_DEL > ready");
        UploadCancel = 0;
        bool storedWhole = false;
        int result = FillToCvrDB(g_job.identPath, &TransferPercent, &UploadCancel, &storedWhole);
        g_job.lastResult = result;
        AfterFill(result, storedWhole, "(2)", true);
    }
    EndWorker();
    return 0;
}

namespace {
int CheckTheFileClaimed(const char* path, int byTimer, plat::HWND window);
}  // namespace

int CheckTheFile(const char* path, int byTimer, plat::HWND window) {
    if (DBTransferBusy) return kCheckBusy;
    // A worker that has ended is joined before anything else is done.
    WaitDBTransferEnd();
    std::string refusal;
    if (ClaimFolder(ArchiveLockFolder(), kArchiveWriters, &refusal) != 1) {
        Line("\t__ DB_WR > " + refusal);
        if (!byTimer) ShowMessageBox(nullptr, refusal.c_str(), LangText(150, "Warning").c_str(), 0);
        return kCheckBusy;
    }
    {
        std::lock_guard<std::mutex> hold(g_claimMutex);
        g_claimedFolder = ArchiveLockFolder();
        g_workerOwnsClaim = false;
    }
    RemoveTransferLeftovers();
    const int checked = CheckTheFileClaimed(path, byTimer, window);
    if (!g_workerOwnsClaim) ReleaseArchive();
    return checked;
}

namespace {

// What the check of one recording carries from step to step.
struct FILE_CHECK {
    FILE_CHECK(const char* checked, int timer) : path(checked), byTimer(timer) {}
    const char* path;
    int byTimer;
    std::string base, namePart, extension;
    long recordingDay = 0;
    int version = 0;
    bool databaseCopy = false;
    bool sendAgain = false;
    std::string copyPath;
    EXAM_IDENT_TYPE ident{};
    std::string identPath;
};
// A step's result that lets the check go on (none of the check's own results).
constexpr int kCheckGoOn = -1000;

// Whether the recording qualifies (complete and researchable), its layout version, whether
// it came from the database, and the day it was made.
int ReadQualification(FILE_CHECK& k) {
    std::FILE* file = std::fopen(Native(k.path).c_str(), "rb");
    if (!file) return kCheckFailed;
    std::vector<std::uint8_t> table(6103);
    std::uint8_t header[kRecordHeaderSize], head[kSummaryHeadSize], station[2];
    bool ok = ReadAt(file, 0, header, sizeof header) && ReadAt(file, kInfoBlockOffset, head, sizeof head) &&
              ReadAt(file, 1264, table.data(), table.size()) && ReadAt(file, kStationCodeOffset, station, 2);
    std::fclose(file);
    if (!ok) return kCheckFailed;
    const std::uint32_t completion = GetU32(table.data());
    if (completion == 0 || table[5903] != 0) return kCheckNotQualified;

    SUMMARY_HEAD summary;
    DecodeSummaryHead(head, &summary);
    k.version = summary.version;
    k.databaseCopy = head[kSummaryDbCopyMark] != 0;
    k.recordingDay = RecordingDayNumber(summary.openYear, summary.openDay);
    if (summary.openYear == 0) {
        // A head without its date: the day the recording was made.
        RECORD_HEADER h;
        DecodeRecordHeader(header, &h);
        if (h.year > 1900 && h.month >= 1 && h.month <= 12 && h.day >= 1 && h.day <= 31)
            k.recordingDay = DaysFromCivil(h.year, h.month, h.day);
    }
    return kCheckGoOn;
}

// The idle pass: a recording past its holding days is sent, or deleted when it came from
// the database.
int TimerRoad(FILE_CHECK& k, long today, int holdingDays) {
    if (today - k.recordingDay <= holdingDays) return kCheckNotDue;
    Line("\t__ DB_WR > start / time");
    if (k.version != 3) {
        // An older layout is never sent; it stays for the operator to convert or remove.
        Line(std::string("\t__ DB_WR > older layout, left in place /day:<") + k.path + ">");
        return kCheckNotDue;
    }
    if (k.databaseCopy) {
        DeleteRecordingFiles(k.path);
        Line(std::string("\t__ DB_WR > Del from current dir /day:<") + k.path + ">");
        return kCheckStarted;
    }
    Line(std::string("\t__ DB_WR > Need to move To CvrDB /day:<") + k.path + ">");
    return kCheckGoOn;
}

// The archive manager's button: a recording from the database is sent again once the
// operator agrees.
int ManagerRoad(FILE_CHECK& k) {
    if (k.version != 3) return kCheckNotDue;
    Line("\t__ DB_WR > start / AC");
    if (k.databaseCopy) {
        ShowMessageBox(nullptr, LangText(362, "Thir record was loaded from DB!").c_str(),
                       LangText(150, "Warning").c_str(), 0);
        if (ShowMessageBox(nullptr, LangText(366, "The data record in the database will be update!").c_str(),
                           LangText(150, "Warning").c_str(), 257) != 1) {
            Line("\t__ DB_WR > cancel");
            return kCheckStarted;
        }
        k.sendAgain = true;
    }
    Line(std::string("\t__ DB_WR > Need to move To CvrDB /AC:<") + k.path + ">");
    return kCheckGoOn;
}

// The examination's key, once, in the recording itself before any copy; false (and the
// operator told) when it cannot be written.
bool WriteExaminationKey(const FILE_CHECK& k, std::uint16_t ourStation) {
    std::string keyFailure;
    if (k.sendAgain || SetExaminationKey(g_dataPath, ourStation, &keyFailure) >= 0) return true;
    Line(std::string("\t__ DB_WR >ERROR< the examination key can't be written /:<") + k.path + "> " + keyFailure);
    if (!keyFailure.empty()) {
        const std::string text = std::string("The recording \"") + k.path + "\" was not sent to the archive: " +
                                 keyFailure + ". It stays in the data folder.";
        // The idle pass tries again each minute: the operator is told once (until a serial
        // could be had again).
        if (!k.byTimer) {
            ShowMessageBox(nullptr, text.c_str(), LangText(150, "Warning").c_str(), 0);
        } else {
            std::lock_guard<std::mutex> hold(g_serialMutex);
            if (g_serialFailuresTold.insert(text).second) QueueTransferNotice(text);
        }
    }
    return false;
}

// The names of the data-folder, trouble and safety copies, and the examination key.
bool PrepareNames(FILE_CHECK& k) {
    const std::uint16_t ourStation = static_cast<std::uint16_t>(ReadArchiveSettings(ArchiveIniPath()).station);
    std::string full = k.path;
    std::size_t slash = full.find_last_of("\\/");
    const std::string fileName = slash == std::string::npos ? full : full.substr(slash + 1);
    std::size_t dot = fileName.rfind('.');
    k.namePart = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    k.extension = dot == std::string::npos ? std::string() : fileName.substr(dot);
    k.base = BaseFolder();
    const std::string& base = k.base;
    CopyPath(g_dataPath, full);
    CopyPath(g_troublePath, base + "cvr_db_trouble\\" + fileName);
    CopyPath(g_savePath, base + "cvr_db_save\\" + fileName);
    return WriteExaminationKey(k, ourStation);
}

// One copy of the data-folder recording with the wait cursor and the transfer's percent.
int CopyWithWaitCursor(const char* to, plat::HCURSOR old) {
    plat::SetCursor(WaitCursor);
    TransferPercent = 0;
    TransferRunning = 1;
    int copied = CopyFileWithShortProgress(g_dataPath, to, &TransferPercent);
    TransferRunning = 0;
    plat::SetCursor(old);
    return copied;
}

// The safety copy (not for a send-again) and the copy to be made anonymous, named with the
// station suffix of the recording (again not for a send-again).
bool MakeCopies(FILE_CHECK& k) {
    std::uint16_t fileStation = 0;
    if (std::FILE* again = std::fopen(Native(g_dataPath).c_str(), "rb")) {
        std::uint8_t raw[2];
        if (ReadAt(again, kStationCodeOffset, raw, 2)) fileStation = GetU16(raw);
        std::fclose(again);
    }
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%04d", static_cast<int>(fileStation));

    plat::HCURSOR old = plat::GetCursor();
    if (!k.sendAgain) {
        Delete(g_savePath);
        if (CopyWithWaitCursor(g_savePath, old) != 1) {
            Line("\t__ DB_WR >ERROR< File saveing is NOT ready!");
            return false;
        }
    }
    k.copyPath = k.base + "cvr_dbo\\" + k.namePart + (k.sendAgain ? "" : suffix) + k.extension;
    Delete(k.copyPath);
    if (CopyWithWaitCursor(k.copyPath.c_str(), old) != 1) {
        Line("\t__ DB_WR >ERROR< File copy to cvr_dbo!");
        return false;
    }
    return true;
}

// The anonymous copy and its identity file.
bool MakeIdentity(FILE_CHECK& k) {
    EXAM_IDENT_TYPE& ident = k.ident;
    if (!AnonymiseRecordingCopy(k.copyPath.c_str(), ident.identity)) {
        Delete(k.copyPath);
        return false;
    }
    std::vector<std::uint8_t> copyTable(6103);
    if (std::FILE* copy = std::fopen(Native(k.copyPath).c_str(), "rb")) {
        ReadAt(copy, 1264, copyTable.data(), copyTable.size());
        std::fclose(copy);
    }
    ident.patientCode = GetU32(copyTable.data() + 182);
    ident.examinationCode = GetU32(copyTable.data() + 186);
    ident.stationCode = GetU16(copyTable.data() + 190);
    // An examination under a zero key could never be listed or fetched again: it is not sent.
    if (ident.patientCode == 0 || ident.examinationCode == 0) {
        Delete(k.copyPath);
        const std::string text = std::string("The recording \"") + k.path +
                                 "\" has no examination key (its patient or examination code is 0); it was not sent "
                                 "to the archive and stays in the data folder.";
        Line("\t__ DB_WR >ERROR< " + text);
        if (!k.byTimer) ShowMessageBox(nullptr, text.c_str(), LangText(150, "Warning").c_str(), 0);
        return false;
    }

    k.identPath = Sibling(k.copyPath, 'I');
    std::uint8_t identBytes[kIdentFileSize];
    EncodeIdentRecord(ident, identBytes);
    std::FILE* identFile = std::fopen(Native(k.identPath).c_str(), "w+b");
    bool written = identFile && std::fwrite(identBytes, sizeof identBytes, 1, identFile) == 1;
    if (identFile) written = std::fclose(identFile) == 0 && written;
    if (!written) {
        Delete(k.identPath);
        Delete(k.copyPath);
        return false;
    }
    // The analysis files go only once the copy is ready ('Y' and 'Q' follow the 'X' after a
    // stored upload, see AfterFill).
    return true;
}

// The job and its worker, which owns the archive's claim from here on.
void StartTransferWorker(const FILE_CHECK& k) {
    const bool sendAgain = k.sendAgain;
    CopyPath(g_job.identPath, k.identPath);
    g_job.patientCode = k.ident.patientCode;
    g_job.examinationCode = k.ident.examinationCode;
    g_job.stationCode = k.ident.stationCode;
    DBTransferBusy = 1;
    g_workerOwnsClaim = true;
    Line(std::string(sendAgain ? "\t__ DB_WR > RemoveAndFillToCvrDB /T:<" : "\t__ DB_WR > FillToCvrDB /T:<") + k.path +
         ">");
    std::lock_guard<std::mutex> lock(g_threadMutex);
    g_job.thread = std::make_unique<plat::Thread>(
        [sendAgain](plat::Thread&) { return sendAgain ? RemoveAndFillToCvrDBThread() : FillToCvrDBThread(); });
    g_job.thread->Resume();
}

int CheckTheFileClaimed(const char* path, int byTimer, plat::HWND) {
    const long today = TodayDayNumber();
    FILE_CHECK k(path, byTimer);
    if (const int read = ReadQualification(k); read != kCheckGoOn) return read;
    const int holdingDays = GetHoldingDays();
    if (const int road = byTimer ? TimerRoad(k, today, holdingDays) : ManagerRoad(k); road != kCheckGoOn) return road;
    if (!TakeArchiveConnection()) {
        Line(std::string("\t__ DB_WR >ERROR< no archive database (params\\archive.ini) /:<") + path + ">");
        return kCheckFailed;
    }
    if (!PrepareNames(k)) return kCheckFailed;
    if (!MakeCopies(k)) return kCheckFailed;
    if (!MakeIdentity(k)) return kCheckFailed;
    StartTransferWorker(k);
    return kCheckStarted;
}

}  // namespace

int CheckAndSendToDB(plat::HWND window) {
    // Without the archive's settings there is no archive: nothing is sent or removed.
    if (!ArchiveConfigured()) return 0;
    if (!TakeArchiveConnection()) return 0;
    JournalOpenDay();
    Line("\t__ DB_WR > START CheckAndSendToDB");
    std::string folder = Native(DataFolder());
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::vector<plat::FoundFile> found = plat::FindFiles(folder + "????????.x??");
    int count = 0;
    for (const plat::FoundFile& f : found) {
        if (f.isDirectory) continue;
        ++count;
        const int checked = CheckTheFile((DataFolder() + f.name).c_str(), 1, window);
        if (checked == kCheckStarted) {
            Line("\t__ DB_WR > CheckTheFile <DONE>");
            return 1;
        }
        // Another transfer holds the archive: the pass ends here (the next one tries again).
        if (checked == kCheckBusy) return 0;
    }
    if (count) Line("\t__ DB_WR > END CheckAndSendToDB:<" + std::to_string(count) + ">");
    return 0;
}
