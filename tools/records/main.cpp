// hx-records: the record lists of the record browser and the archive manager, and the patient
// texts of a recording's header.
//   hx-records [--family x|f] FOLDER   one line per listed recording in name order, tab-separated:
//                                       name, ID, date text, analysed (1/0), file name (UTF-8)
//   hx-records tag RECORDING NAME [ID] writes the name (and the ID) into the header's patient
//                                       texts through WritePatientIdBlock; an empty name, or a
//                                       text with a character Windows-1250 can't hold, or with
//                                       a control character, is refused (exit 2, nothing written)
// A file of the list's family that is no recording (RecordingRefusal) is said on stderr and
// not listed.
// The list is made as the program makes it with the shipped settings (the ini of
// HOLDRIX_RUNTIME, else of the install's template): its Mode gates the list.
#include <dirent.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/settings.h"
#include "holdrix/patients/record_tag.h"
#include "holdrix/patients/sql_literal.h"
#include "holdrix/recordings/record_list.h"
#include "platform/ui/system_message_box.h"
#include "tools/runtime/analysed_input.h"
#include "tools/stored_text.h"
#include "tools/runtime_template.h"
#include "tools/tool_exit.h"
#include "tools/tool_options.h"

namespace {

const ToolUsage kUsage = {"usage: hx-records [--family x|f] FOLDER\n       hx-records tag RECORDING NAME [ID]",
                          "Lists the recordings of a folder as the record browser does, or writes a recording's patient texts."};

int Usage() {
    return UsageError(kUsage);
}

int List(const std::string& folder, int family) {
    std::string runtime;
    if (!FindRuntimeTemplate("hx-records", &runtime)) return 1;
    const std::string ini = runtime + "/params/Corventa.ini";
    // An empty list must mean a folder without recordings, never one that is not there nor
    // settings that were not found (their defaults let no list fill).
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(folder, error);
    if (status.type() != std::filesystem::file_type::directory) {
        std::fprintf(stderr, "hx-records: %s %s\n", folder.c_str(),
                     status.type() == std::filesystem::file_type::not_found ? "does not exist"
                     : error ? ("can't be read (" + error.message() + ")").c_str()
                             : "is not a folder");
        return 1;
    }
    if (DIR* listed = opendir(folder.c_str())) {
        closedir(listed);
    } else {
        std::fprintf(stderr, "hx-records: %s can't be read (%s)\n", folder.c_str(), std::strerror(errno));
        return 1;
    }
    if (!std::filesystem::is_regular_file(ini, error)) {
        std::fprintf(stderr, "hx-records: the settings %s are missing (HOLDRIX_RUNTIME names the runtime tree)\n",
                     ini.c_str());
        return 1;
    }
    auto settings = std::make_unique<SETTINGS_TYPE>(ini.c_str());
    Settings = settings.get();
    RecordListMode = family;
    RECORD_LIST_TYPE list;
    BuildRecordList(&list, folder.c_str());
    if (SortRecordList(&list))
        for (std::uint32_t i = 0; i < list.count; ++i) {
            const RECORD_LIST_ENTRY& e = list.entries[list.sorted[kSortName][i]];
            // A file that only bears a recording's name (random bytes, a cut copy) is no
            // recording to open: it is said once, in the tool's words, and not listed.
            const std::filesystem::path file = std::filesystem::path(folder) / e.fileName;
            plat::SetMessageBoxEcho(false);
            const std::string refusal = RecordingRefusal(file.string(), file);
            plat::TakeShownMessageBoxes();
            plat::SetMessageBoxEcho(true);
            if (!refusal.empty()) {
                std::fprintf(stderr, "hx-records: %s; it is not listed\n", refusal.c_str());
                continue;
            }
            std::printf("%s\t%s\t%s\t%d\t%s\n", EntryTextUtf8(e, kPatientName, kPatientNameSize).c_str(),
                        EntryTextUtf8(e, kPatientId, kPatientIdSize).c_str(), AnsiToUtf8(e.dateText).c_str(),
                        e.analysed ? 1 : 0, AnsiToUtf8(e.fileName).c_str());
        }
    FreeRecordList(&list);
    Settings = nullptr;
    return 0;
}

int Tag(const char* recording, const char* name, const char* id) {
    std::string stored;
    // The lists leave out a recording without a name: an empty one would hide it.
    if (!*name) {
        std::fprintf(stderr, "hx-records: the name is empty: the record lists leave out a recording without a name; "
                             "nothing was written\n");
        return 2;
    }
    if (!StorableText("hx-records", "the name", name, &stored) || (id && !StorableText("hx-records", "the ID", id, &stored)))
        return 2;
    // The texts go into a recording's header only: any other file is left as it is.
    const std::string refusal = RecordingRefusal(recording, recording);
    if (!refusal.empty()) {
        std::fprintf(stderr, "hx-records: %s; nothing was written\n", refusal.c_str());
        return 1;
    }
    if (TagRecordingPatient(recording, name, id) != 1) {
        std::fprintf(stderr, "hx-records: can't write the patient texts of %s\n", recording);
        return 1;
    }
    return 0;
}

}  // namespace

static int ToolMain(int argc, char** argv) {
    if (argc >= 4 && argc <= 5 && std::strcmp(argv[1], "tag") == 0) return Tag(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    int family = 1;
    int i = 1;
    if (argc == 4 && std::strcmp(argv[1], "--family") == 0) {
        if (std::strcmp(argv[2], "x") != 0 && std::strcmp(argv[2], "f") != 0) return Usage();
        family = argv[2][0] == 'x' ? 1 : 0;
        i = 3;
    }
    if (argc != i + 1 || argv[i][0] == '-') return Usage();
    return List(argv[i], family);
}

int main(int argc, char** argv) { return ToolExitCode(RunTool(argc, argv, kUsage, ToolMain)); }
