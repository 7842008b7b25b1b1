// hx-archive: the archive transfer from the command line.
//   hx-archive [--runtime DIR] send RECORDING   the archive manager's check of one recording and
//                                               its upload; prints "check=N upload=M" (M "-"
//                                               when no upload was started); check=2 and exit 1
//                                               when another transfer of the tree runs; check=0
//                                               (admission not complete, or not researchable)
//                                               and check=3 (an older layout) exit 1 with why
//                                               nothing was sent
//   hx-archive [--runtime DIR] scan             one idle pass over the data folder; prints
//                                               "scan=N upload=M"
//   An upload whose recording went to cvr_db_trouble (or a recording that could not be given
//   its examination key) is told on stderr, and the exit code is 1.
//   hx-archive [--runtime DIR] list [--name P] [--from D] [--to D] [--by-time]
//                                               the lines of the database list, numbered from 1
//                                               (D: YYYY[-MM[-DD]])
//   hx-archive [--runtime DIR] fetch N DIR      the recording of list line N into DIR; prints
//                                               its path
//   hx-archive [--runtime DIR] remove N         removes the examination of list line N; prints
//                                               "remove=R"
// fetch and remove take the list options as list does; a date D that is not YYYY[-MM[-DD]]
// with a year from 1971 to 2099 and a real month and day is a usage error (exit 2), so a
// mistyped filter never lists, fetches or removes more; so is a line number N that is not
// digits only ("2x", " 1", "-1", "1e3", more than nine digits). DIR is the runtime tree (the working
// folder is DIR/RELEASE); without it the current folder is the working folder. RECORDING and
// fetch's DIR are taken from the caller's folder. A RECORDING that is missing, a folder,
// empty or no recording is not checked: check=-1, said with the reason, exit 1. The archive's
// settings are params/archive.ini beside the program's ini file. Message boxes are answered
// OK and shown on stderr; texts are printed as UTF-8.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/base/settings.h"
#include "holdrix/patients/archive_queries.h"
#include "holdrix/patients/archive_readback.h"
#include "holdrix/patients/archive_settings.h"
#include "holdrix/patients/archive_transfer.h"
#include "holdrix/patients/archive_upload.h"
#include "holdrix/patients/db_journal.h"
#include "holdrix/patients/db_setup.h"
#include "holdrix/patients/sql_literal.h"
#include "holdrix/recordings/ih_tab.h"
#include "platform/kernel/paths.h"
#include "platform/ui/system_message_box.h"
#include "tools/runtime/analysed_input.h"
#include "tools/tool_exit.h"
#include "tools/tool_options.h"

namespace {

const ToolUsage kUsage = {"usage: hx-archive [--runtime DIR] send RECORDING | scan |\n"
                          "       list [--name P] [--from D] [--to D] [--by-time] | fetch N DIR | remove N\n"
                          "       (D: YYYY[-MM[-DD]]; fetch and remove take the list options too)",
                          "Sends recordings to the archive database, scans the data folder, lists, fetches and removes examinations."};

int Usage() {
    return UsageError(kUsage);
}

int EchoBox(const char* text, const char* caption) { return plat::SystemMessageBox(text, caption); }

std::string Result(int upload) { return upload < 0 ? "-" : std::to_string(upload); }

// Why the archive manager's check sent nothing (check 0 or 3), from the recording's own
// admission table and layout, as the check reads them.
std::string NotSentReason(const std::string& path, int check) {
    if (check == kCheckNotDue) return "it is not of the current layout (version 3): an older recording is not sent";
    std::vector<std::uint8_t> table(kIhTabSize);
    std::FILE* file = std::fopen(plat::NativePath(path).c_str(), "rb");
    const bool read = file && std::fseek(file, kIhTabFileOffset, SEEK_SET) == 0 &&
                      std::fread(table.data(), table.size(), 1, file) == 1;
    if (file) std::fclose(file);
    if (!read) return "its admission table can't be read";
    auto ih = std::make_unique<IH_TAB>();
    DecodeIhTab(table.data(), ih.get());
    if (ih->completionState == 0) return "its admission is not complete (the patient data were not confirmed)";
    if (ih->researchConsent != 0) return "its patient is marked not researchable";
    return "it does not qualify";
}

// Why the recording `path` (`shown` as the caller named it) is not given to the check, or empty
// when it may be: it must be a file that holds a recording.
std::string SendRefusal(const std::string& shown, const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status)) return "it does not exist";
    if (fs::is_directory(status)) return "it is a folder, not a recording";
    if (fs::is_regular_file(status) && fs::file_size(path, error) == 0 && !error) return "it is empty";
    if (std::string refusal = RecordingRefusal(shown, path); !refusal.empty())
        return "it is no recording (" + refusal + ")";
    return {};
}

// The date of --from or --to (YYYY[-MM[-DD]]) as the filter's seconds; false for any other
// text, and for a year the filter cannot hold (it would filter nothing) or a month or day no
// calendar has.
bool FilterDate(const std::string& text, bool wholeDay, std::uint32_t* seconds) {
    std::string part[3];
    int n = 0;
    for (char c : text) {
        if (c == '-') {
            if (++n > 2) return false;
        } else if (c < '0' || c > '9') {
            return false;
        } else {
            part[n] += c;
        }
    }
    if (part[0].size() != 4) return false;
    for (int i = 1; i <= n; ++i)
        if (part[i].empty() || part[i].size() > 2) return false;
    const int y = std::atoi(part[0].c_str()), m = n >= 1 ? std::atoi(part[1].c_str()) : 1,
              d = n >= 2 ? std::atoi(part[2].c_str()) : 1;
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (y < 1971 || y > 2099 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] + (m == 2 && leap)) return false;
    *seconds = FilterDateSeconds(part[0].c_str(), part[1].c_str(), part[2].c_str(), wholeDay);
    return true;
}

// The line number of fetch and remove: digits only (no sign, space or exponent), at most nine
// of them; false for any other text.
bool LineNumber(const std::string& text, int* n) {
    if (text.empty() || text.size() > 9) return false;
    *n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        *n = *n * 10 + (c - '0');
    }
    return true;
}

// The filter options; false on a bad one.
bool ParseFilter(std::vector<std::string>& args, ARCH_FILTER_TYPE* filter) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size()) return false;
            *out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--by-time") {
            filter->byTime = 1;
        } else if (a == "--name") {
            if (!value(&v)) return false;
            std::string ansi = Utf8ToAnsi(v);
            std::snprintf(filter->namePrefix, sizeof filter->namePrefix, "%s", ansi.substr(0, 40).c_str());
        } else if (a == "--from" || a == "--to") {
            if (!value(&v)) return false;
            if (!FilterDate(v, a == "--to", &(a == "--from" ? filter->timeFrom : filter->timeTo))) {
                std::fprintf(stderr,
                             "hx-archive: %s takes a date YYYY[-MM[-DD]] (a year from 1971 to 2099, a real month and "
                             "day), not \"%s\"; nothing was done\n",
                             a.c_str(), v.c_str());
                return false;
            }
        } else {
            rest.push_back(a);
        }
    }
    args = rest;
    return true;
}

// Writes the recording of `key` into the folder `into`, printing its path in the folder as the
// caller named it (`shown`), or the result of a failed read; the exit code.
int Fetch(const DB_KEY_HEAD& key, const std::string& into, const std::string& shown) {
    char name[81];
    std::atomic<std::int16_t> percent{0};
    std::atomic<int> cancel{0};
    const std::string folder = into.empty() || into.back() == '/' ? into : into + '/';
    const std::string named = shown.empty() || shown.back() == '/' ? shown : shown + '/';
    const int fetched = GetArchXFile(key, folder.c_str(), name, sizeof name, &percent, &cancel);
    if (fetched == 0) std::printf("%s%s\n", named.c_str(), name);
    else std::printf("result=%d\n", fetched);
    return fetched == 0 ? 0 : 1;
}

int List(ARCH_FILTER_TYPE* filter) {
    filter->mostRows = kArchiveMostRows;
    return GetArchRecord(filter);
}

}  // namespace

static int ToolMain(int argc, char** argv) {
    SetDbMessageBox(EchoBox);
    int arg = 1;
    const char* runtime = nullptr;
    if (arg + 1 < argc && std::strcmp(argv[arg], "--runtime") == 0) {
        runtime = argv[arg + 1];
        arg += 2;
    }
    if (arg >= argc) return Usage();
    const std::string command = argv[arg++];
    std::vector<std::string> args(argv + arg, argv + argc);
    // The recording and the folder to fetch into are named from the caller's folder, which
    // the working folder of --runtime replaces below.
    std::error_code cwdError;
    const std::filesystem::path caller = std::filesystem::current_path(cwdError);
    auto fromCaller = [&](const std::string& p) {
        return p.empty() || p[0] == '/' || cwdError ? p : (caller / p).string();
    };
    if (runtime) {
        const std::string working = std::string(runtime) + "/RELEASE";
        if (chdir(working.c_str()) != 0) {
            std::fprintf(stderr, "hx-archive: no working folder %s\n", working.c_str());
            return 1;
        }
    }

    auto settings = std::make_unique<SETTINGS_TYPE>("..\\params\\Corventa.ini");
    Settings = settings.get();
    int exitCode = 0;
    if (!ArchiveConfigured()) {
        std::fprintf(stderr, "hx-archive: no archive database: %s is missing\n", ArchiveIniPath().c_str());
        Settings = nullptr;
        return 1;
    }
    if (const std::string damage = ArchiveSettingsDamage(ArchiveIniPath()); !damage.empty()) {
        std::fprintf(stderr, "hx-archive: %s\n", AnsiToUtf8(damage).c_str());
        Settings = nullptr;
        return 1;
    }
    TakeArchiveConnection();
    JournalOpenDay();

    // What the operator must be told of the transfer (an upload moved to cvr_db_trouble).
    auto tellNotices = [] {
        const std::vector<std::string> notices = TakeTransferNotices();
        for (const std::string& text : notices) std::fprintf(stderr, "hx-archive: %s\n", text.c_str());
        return notices.size();
    };
    if (command == "send") {
        if (args.size() != 1) return Usage();
        // What is no recording is not given to the check (which would copy and send any
        // file whose bytes at the table's place read as a confirmed admission).
        const std::string recording = fromCaller(args[0]);
        if (const std::string refusal = SendRefusal(args[0], recording); !refusal.empty()) {
            std::printf("check=-1 upload=-\n");
            std::fprintf(stderr, "hx-archive: %s was not sent: %s\n", args[0].c_str(), refusal.c_str());
            Settings = nullptr;
            return 1;
        }
        int check = CheckTheFile(recording.c_str(), 0, nullptr);
        int upload = -1;
        if (check == kCheckStarted && IsDBTransferBusy()) {
            WaitDBTransferEnd();
            upload = LastTransferResult();
        }
        std::printf("check=%d upload=%s\n", check, Result(upload).c_str());
        tellNotices();
        // A recording the check did not take is not sent: that is said, and no success.
        if (check == kCheckNotQualified || check == kCheckNotDue)
            std::fprintf(stderr, "hx-archive: %s was not sent: %s\n", args[0].c_str(),
                         NotSentReason(recording, check).c_str());
        if (check < 0)
            std::fprintf(stderr,
                         "hx-archive: %s was not sent: the recording or a copy of it could not be read or written\n",
                         args[0].c_str());
        // Refused because another transfer runs (check 2) is no success either.
        exitCode = check < 0 || check == kCheckBusy || check == kCheckNotQualified || check == kCheckNotDue ||
                           (upload > 0)
                       ? 1
                       : 0;
    } else if (command == "scan") {
        if (!args.empty()) return Usage();
        int before = LastTransferResult();
        int scan = CheckAndSendToDB(nullptr);
        int upload = -1;
        if (IsDBTransferBusy() || LastTransferResult() != before) {
            WaitDBTransferEnd();
            upload = LastTransferResult();
        }
        std::printf("scan=%d upload=%s\n", scan, Result(upload).c_str());
        exitCode = tellNotices() > 0 || upload > 0 ? 1 : 0;
    } else if (command == "list" || command == "fetch" || command == "remove") {
        ARCH_FILTER_TYPE filter{};
        if (!ParseFilter(args, &filter)) return Usage();
        if (command == "list" ? !args.empty() : command == "fetch" ? args.size() != 2 : args.size() != 1)
            return Usage();
        // The line number and the folder to fetch into, before the database is asked.
        int n = 0;
        if (command != "list" && !LineNumber(args[0], &n)) {
            std::fprintf(stderr,
                         "hx-archive: %s takes a line number of the list (a whole number, digits only), not \"%s\"; "
                         "nothing was done\n",
                         command.c_str(), args[0].c_str());
            Settings = nullptr;
            return 2;
        }
        const std::string into = command == "fetch" ? fromCaller(args[1]) : std::string();
        if (command == "fetch" && !OutputFolderThere("hx-archive", into)) {
            Settings = nullptr;
            return 1;
        }
        int result = List(&filter);
        if (result != 0) {
            std::printf("result=%d\n", result);
            Settings = nullptr;
            return 1;
        }
        if (command == "list") {
            for (int i = 0; i < filter.found; ++i)
                std::printf("%d %s\n", i + 1, AnsiToUtf8(ArchiveListLine(filter.records[i])).c_str());
        } else {
            if (n < 1 || n > filter.found) {
                std::fprintf(stderr, "hx-archive: no line %s of %d\n", args[0].c_str(), filter.found);
                exitCode = 1;
            } else if (command == "fetch") {
                exitCode = Fetch(filter.records[n - 1].key, into, args[1]);
            } else {
                const DB_KEY_HEAD& key = filter.records[n - 1].key;
                const DATE_TIME_REC& t = key.DB_T_CODE;
                std::uint32_t code = static_cast<std::uint32_t>((t.tm_year % 100) * 100000000u + (t.tm_mon + 1) * 1000000u +
                                                                t.tm_mday * 10000u + t.tm_hour * 100u + t.tm_min);
                int removed = RemoveFromCvrDB(key.DB_P_CODE, code, static_cast<std::uint16_t>(key.DB_S_CODE), nullptr);
                std::printf("remove=%d\n", removed);
                exitCode = removed == 0 ? 0 : 1;
            }
        }
        FreeArchFilter(&filter);
    } else {
        exitCode = Usage();
    }
    Settings = nullptr;
    return exitCode;
}

int main(int argc, char** argv) { return ToolExitCode(RunTool(argc, argv, kUsage, ToolMain)); }
