// hx-import: a file-import road of the program run headless in a scratch copy of the runtime
// tree, with DATADIR as its data folder.
//   hx-import brevel FILE DATADIR                  the Brevel file import (road 44)
//   hx-import rk450 CARD DATADIR                   the RK450 card in folder CARD (road 99)
//   hx-import ventrix [--accept-short] PATH SLOT PATIENT DAY DATADIR
//                                                  day DAY (from 1) of patient PATIENT
//                                                  (from 1, in dialog 770's order) of stream
//                                                  SLOT (1..8) under the Ventrix folder PATH
//                                                  (road 45). A stream that is not whole is
//                                                  refused with its missing minutes (exit 3)
//                                                  unless --accept-short agrees to import the
//                                                  whole minutes before them
//   hx-import folder DIR DATADIR                   every "????????.f??" of DIR, one a turn;
//                                                  each file that was not imported, or only
//                                                  in part, is named and the exit code is 1
// CARD and PATH stand in the service information as drives (the card as "E:\", the Ventrix
// folder as "V:\"), DIR as the import folder "F:\" and DATADIR as the data folder "D:\", so
// that folders of any length fit the program's path fields. Message boxes are answered OK and
// said on stderr; a recording already in DATADIR under the name an import makes is never
// replaced: the import is refused (the recording and its patient named) and exits 1. Prints the path of each new recording; exit 1 with the message when the
// import fails, or when a Brevel file was imported in part (cut short, or with minutes that
// cannot be read: the minutes that can are kept as the recording), a Ventrix stream with
// minutes that cannot be read or imported short (--accept-short), or a card record with
// damaged blocks or cut short; 2 on a usage error.
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/settings.h"
#include "holdrix/recordings/service_info.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/download_worker.h"
#include "holdrix/recordings/file_imports.h"
#include "holdrix/recordings/folder_import.h"
#include "holdrix/recordings/ventrix_select.h"
#include "holdrix/recordings/ventrix_stream.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/automation.h"
#include "platform/kernel/find.h"
#include "platform/kernel/paths.h"
#include "tools/runtime/scratch_runtime.h"
#include "tools/screen/headless_frame.h"
#include "tools/runtime_template.h"
#include "tools/tool_exit.h"
#include "tools/tool_options.h"

namespace fs = std::filesystem;

namespace {

constexpr int kExitShortStream = 3;

const ToolUsage kUsage = {"usage: hx-import brevel FILE DATADIR\n"
                          "       hx-import rk450 CARD DATADIR\n"
                          "       hx-import ventrix [--accept-short] PATH SLOT PATIENT DAY DATADIR\n"
                          "       hx-import folder DIR DATADIR",
                          "Runs a file import of the program headless into a data folder."};

int Usage() {
    return UsageError(kUsage);
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "hx-import: %s\n", plat::NativePathsInText(text).c_str());
    return 1;
}

bool IsFolder(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The recordings of the data folder with their change times.
std::map<std::string, fs::file_time_type> Recordings(const fs::path& folder) {
    std::map<std::string, fs::file_time_type> found;
    std::error_code error;
    for (const auto& e : fs::directory_iterator(folder, error)) {
        const std::string name = e.path().filename().string();
        const std::size_t dot = name.rfind('.');
        if (e.is_regular_file() && dot != std::string::npos && name.size() - dot == 4 &&
            (name[dot + 1] == 'x' || name[dot + 1] == 'X'))
            found[name] = e.last_write_time();
    }
    return found;
}

// One road on the UI thread, as the worker runs it; 1 when it left a recording.
int RunRoad(int type) {
    ResetDownloadState(type);
    ReadDialogUp = 1;
    RunDownload();
    return TransferStatus == kTransferDone ? 1 : 0;
}

bool SetServicePath(bool card, const char* drive) {
    if (LoadServiceInfo() != 1) return false;
    if (card) {
        ServiceInfo->cardFlag = 1;
        std::snprintf(ServiceInfo->cardPath, sizeof ServiceInfo->cardPath, "%s", drive);
    } else {
        ServiceInfo->ventrixFlag = 1;
        std::snprintf(ServiceInfo->ventrixPath, sizeof ServiceInfo->ventrixPath, "%s", drive);
    }
    return SaveServiceInfo() == 1;
}

}  // namespace

int RunVentrixImport(int slot, int patient, int day, bool acceptShort);

namespace {
// The hand-over names the day asked for (Down stops at the last day that holds data).
bool OneWeekDayMissing(int day) {
    if (static_cast<int>(VentrixHandover.shownDay) + 1 == day) return false;
    std::fprintf(stderr, "hx-import: the patient's stream has no day %d\n", day);
    return true;
}
}  // namespace

static int ToolMain(int argc, char** argv) {
    if (argc < 4) return Usage();
    const std::string kind = argv[1];
    bool acceptShort = false;
    if (kind == "ventrix" && std::strcmp(argv[2], "--accept-short") == 0) {
        acceptShort = true;
        for (int i = 2; i + 1 < argc; ++i) argv[i] = argv[i + 1];
        --argc;
    }
    const int expected = kind == "ventrix" ? 7 : 4;
    if ((kind != "brevel" && kind != "rk450" && kind != "ventrix" && kind != "folder") || argc != expected)
        return Usage();
    const fs::path source = fs::absolute(argv[2]);
    const fs::path data = fs::absolute(argv[argc - 1]);
    if (!OutputFolderThere("hx-import", argv[argc - 1])) return 1;
    std::error_code sourceError;
    if (kind == "brevel" ? !fs::is_regular_file(source, sourceError) : !IsFolder(source.string()))
        return Fail(source.string() + (kind == "brevel" ? " is not a file" : " is not a folder"));
    if (kind == "folder") {
        // A folder that can't be listed, or holds no file to import, imports nothing: that is
        // said, not ended as a success.
        if (const int e = plat::FolderError(source.string()); e != 0)
            return Fail(source.string() + " can't be read (" + std::strerror(e) + "); nothing was imported");
        bool any = false;
        for (const plat::FoundFile& f : plat::FindFiles((source / "????????.f??").string())) any = any || !f.isDirectory;
        if (!any) return Fail(source.string() + " holds no file to import (none named \"????????.f??\"); nothing was imported");
    }
    int slot = 0, patient = 0, day = 0;
    if (kind == "ventrix") {
        slot = std::atoi(argv[3]);
        patient = std::atoi(argv[4]);
        day = std::atoi(argv[5]);
        if (slot < 1 || slot > 8 || patient < 1 || day < 1 || day > 7) return Usage();
    }

    std::string runtime;
    if (!FindRuntimeTemplate("hx-import", &runtime)) return 1;
    ScratchRuntime tree("hx-import");
    if (!tree.Make(runtime) || !tree.Enter()) return 1;
    plat::SetDriveRoot('D', data.string());
    if (kind == "rk450") plat::SetDriveRoot('E', source.string());
    if (kind == "ventrix") plat::SetDriveRoot('V', source.string());
    if (kind == "folder") plat::SetDriveRoot('F', source.string());
    SetHeadlessToolName("hx-import");
    if (!StartHeadlessFrame(1280, 1024)) {
        StopHeadlessFrame();
        return Fail("the program's frame can't be made");
    }
    std::snprintf(Settings->DataPath, sizeof Settings->DataPath, "D:\\");
    const auto before = Recordings(data);
    int done = 0;
    bool failed = false;
    if (kind == "brevel") {
        std::snprintf(BrevelSourcePath, sizeof BrevelSourcePath, "%s", source.string().c_str());
        done = RunRoad(44);
    } else if (kind == "rk450") {
        done = SetServicePath(true, "E:\\") ? RunRoad(99) : 0;
    } else if (kind == "ventrix") {
        done = SetServicePath(false, "V:\\") ? RunVentrixImport(slot, patient, day, acceptShort) : 0;
    } else {
        std::snprintf(ImportFolder, sizeof ImportFolder, "F:\\");
        ImportFolderMode = 1;
        ImportFirstRecordFile();
        SettleFrame();
        for (const std::string& file : ImportFailedFiles)
            std::fprintf(stderr, "hx-import: %s was not imported\n", plat::NativePath(file).c_str());
        for (const std::string& text : ImportPartFiles)
            std::fprintf(stderr, "hx-import: %s\n", plat::NativePathsInText(text).c_str());
        failed = !ImportFailedFiles.empty() || !ImportPartFiles.empty();
    }
    StopHeadlessFrame();
    const auto after = Recordings(data);
    // A single-recording road names what it made: only that is printed, not a recording
    // another run made in the folder meanwhile.
    std::string made = kind == "folder" ? "" : DownloadTargetPath;
    made = made.substr(made.find_last_of("\\/") + 1);
    for (const auto& [name, time] : after) {
        auto old = before.find(name);
        if (kind != "folder" && strcasecmp(name.c_str(), made.c_str()) != 0) continue;
        if (old == before.end() || old->second != time) std::printf("%s\n", (data / name).string().c_str());
    }
    if (kind == "ventrix" && !done && !VentrixShortStreamText.empty()) {
        std::fprintf(stderr, "hx-import: %s\nhx-import: not imported (--accept-short imports those minutes)\n",
                     plat::NativePathsInText(VentrixShortStreamText).c_str());
        return kExitShortStream;
    }
    if (kind == "folder" && failed) return Fail("the folder import failed for the files named above");
    // A file cut short or with minutes that cannot be read gave the minutes that can: the
    // recording stays, but the file was not imported whole.
    if (kind == "brevel" && done && !BrevelPartText.empty()) return Fail(BrevelPartText);
    if (kind == "ventrix" && done && !VentrixDamageText.empty()) return Fail(VentrixDamageText);
    if (kind == "ventrix" && done && !VentrixShortStreamText.empty()) return Fail(VentrixShortStreamText);
    if (kind == "rk450" && done && !Rk450DamageText.empty()) return Fail(Rk450DamageText);
    if (failed || (!done && kind != "folder"))
        return Fail("the import failed; no recording was made (from " + source.string() + ")");
    return 0;
}

// The sibling monitor's road: Import's stream selection with dialogs 770 and 771 answered
// by an automation script (the stream's button, the patient's line, "Down" to the day,
// "Load"), then road 45.
int RunVentrixImport(int slot, int patient, int day, bool acceptShort) {
    std::string script = "timeout 30000\ndialog " + std::to_string(IDD_VENTRIX_SELECT) + "\nclick " +
                         std::to_string(IDC_VTX_STREAM + slot - 1) + "\nselect " + std::to_string(IDC_VTX_PATIENTS) +
                         " " + std::to_string(patient - 1) + "\nclick 1\ndialog " + std::to_string(IDD_VENTRIX_DAY) + "\n";
    for (int d = 1; d < day; ++d) script += "click " + std::to_string(IDC_VTX_DOWN) + "\n";
    script += "click 1\n";
    std::string error;
    if (!plat::SetAutomationScript(script, &error)) return 0;
    const int chosen = ImportVentrixStream();
    const bool answered = plat::AutomationFinished() && !plat::AutomationFailed();
    plat::ClearAutomationScript();
    if (!chosen || !answered) return 0;
    if (OneWeekDayMissing(day)) return 0;
    // The import's question of a stream that is not whole takes the operator's answer.
    SetHeadlessQuestionAnswer(acceptShort ? plat::IDOK : plat::IDCANCEL);
    const int done = RunRoad(45);
    SetHeadlessQuestionAnswer(plat::IDOK);
    return done;
}

int main(int argc, char** argv) { return ToolExitCode(RunTool(argc, argv, kUsage, ToolMain)); }
