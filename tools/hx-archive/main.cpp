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
// fetch and remove take the list options as list does. DIR is the runtime tree (the working
// folder is DIR/RELEASE); without it the current folder is the working folder. The archive's
// settings are params/archive.ini beside the program's ini file. Message boxes are answered
// OK and shown on stderr; texts are printed as UTF-8.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
            std::string part[3];
            int n = 0;
            for (char c : v) {
                if (c == '-') {
                    if (++n > 2) return false;
                } else {
                    part[n] += c;
                }
            }
            std::uint32_t seconds = FilterDateSeconds(part[0].c_str(), part[1].c_str(), part[2].c_str(), a == "--to");
            (a == "--from" ? filter->timeFrom : filter->timeTo) = seconds;
        } else {
            rest.push_back(a);
        }
    }
    args = rest;
    return true;
}

int List(ARCH_FILTER_TYPE* filter) {
    filter->mostRows = kArchiveMostRows;
    return GetArchRecord(filter);
}

}  // namespace

static int ToolMain(int argc, char** argv) {
    SetDbMessageBox(EchoBox);
    int arg = 1;
    if (arg + 1 < argc && std::strcmp(argv[arg], "--runtime") == 0) {
        std::string working = std::string(argv[arg + 1]) + "/RELEASE";
        if (chdir(working.c_str()) != 0) {
            std::fprintf(stderr, "hx-archive: no working folder %s\n", working.c_str());
            return 1;
        }
        arg += 2;
    }
    if (arg >= argc) return Usage();
    const std::string command = argv[arg++];
    std::vector<std::string> args(argv + arg, argv + argc);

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
        int check = CheckTheFile(args[0].c_str(), 0, nullptr);
        int upload = -1;
        if (check == kCheckStarted && IsDBTransferBusy()) {
            WaitDBTransferEnd();
            upload = LastTransferResult();
        }
        std::printf("check=%d upload=%s\n", check, Result(upload).c_str());
        tellNotices();
        // A recording the check did not take is not sent: that is said, and no success.
        if (check == kCheckNotQualified || check == kCheckNotDue)
            std::fprintf(stderr, "hx-archive: %s was not sent: %s\n", args[0].c_str(), NotSentReason(args[0], check).c_str());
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
        // The folder to fetch into, before the database is asked.
        if (command == "fetch" && !OutputFolderThere("hx-archive", args[1])) {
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
            int n = std::atoi(args[0].c_str());
            if (n < 1 || n > filter.found) {
                std::fprintf(stderr, "hx-archive: no line %s of %d\n", args[0].c_str(), filter.found);
                exitCode = 1;
            } else if (command == "fetch") {
                char name[81];
                std::atomic<std::int16_t> percent{0};
                std::atomic<int> cancel{0};
                std::string folder = args[1];
                if (!folder.empty() && folder.back() != '/') folder += '/';
                int fetched = GetArchXFile(filter.records[n - 1].key, folder.c_str(), name, sizeof name, &percent, &cancel);
                if (fetched == 0) std::printf("%s%s\n", folder.c_str(), name);
                else std::printf("result=%d\n", fetched);
                exitCode = fetched == 0 ? 0 : 1;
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
