// hx-preview: the record browser (dialog 744) with a recording chosen and its preview graphs
// drawn, saved as PNG.
//   hx-preview RECORDING OUT.png
// The recording (its 'Y' file, which the browser does not read, stands there as an empty file
// of its name) is copied into a scratch copy of the runtime tree (HOLDRIX_RUNTIME, else the install's template), given its file's name as the
// patient's when it names none (the browser lists only named recordings), and the browser
// opens over it headless. Then one line per QRS panel: "panel ITEM CLASS:BEATS ..." with up
// to three classes, the largest first. A file that is no recording, or holds no whole minute,
// is refused (exit 1).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/patients/archive_dialogs.h"
#include "holdrix/patients/record_preview.h"
#include "holdrix/patients/record_tag.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/automation.h"
#include "tools/runtime/analysed_input.h"
#include "tools/runtime/scratch_runtime.h"
#include "tools/screen/headless_frame.h"
#include "tools/runtime_template.h"
#include "tools/tool_exit.h"
#include "tools/tool_options.h"

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& text) {
    std::fprintf(stderr, "hx-preview: %s\n", text.c_str());
    return 1;
}

std::string Sibling(const fs::path& record, char letter) {
    std::string name = record.string();
    if (name.size() >= 3) name[name.size() - 3] = letter;
    return name;
}

void PrintPanels(const char* path) {
    PREVIEW_SOURCE source;
    if (ReadPreviewSource(path, &source) != 1) return;
    for (int item : {IDC_PREVIEW_QRS_N, IDC_PREVIEW_QRS_S, IDC_PREVIEW_QRS_V, IDC_PREVIEW_QRS_P}) {
        int classes[3];
        std::uint32_t beats[3];
        const int n = PickQrsClasses(source, item, classes, beats);
        std::printf("panel %d", item);
        for (int i = 0; i < n; ++i) std::printf(" %d:%u", classes[i], beats[i]);
        std::printf("\n");
    }
}

}  // namespace

const ToolUsage kUsage = {"usage: hx-preview RECORDING OUT.png",
                          "Draws the record browser's preview of a recording and saves it as PNG."};

static int ToolMain(int argc, char** argv) {
    if (argc != 3) {
        return UsageError(kUsage);
    }
    const fs::path record = fs::absolute(argv[1]);
    const fs::path out = fs::absolute(argv[2]);
    if (!OutputFileFolderThere("hx-preview", argv[2])) return 1;
    std::string refusal = RecordingRefusal(argv[1], record);
    if (refusal.empty()) refusal = ListedNameRefusal(argv[1], record);
    if (!refusal.empty()) return Fail(refusal);
    std::string runtime;
    if (!FindRuntimeTemplate("hx-preview", &runtime)) return 1;
    // The recording alone in the scratch data folder: the browser chooses its first entry.
    ScratchRuntime tree("hx-preview");
    if (!tree.Make(runtime)) return 1;
    std::error_code error;
    fs::copy_file(record, tree.root() / "data" / record.filename(), error);
    // The browser reads no result file: it asks only whether the 'Y' file is there, to mark the
    // recording analysed. An empty file of its name says so; no result file is copied.
    for (char letter : {'Y', 'y'}) {
        const fs::path sibling = Sibling(record, letter);
        if (!error && sibling != record.string() && fs::is_regular_file(sibling) &&
            !fs::exists(tree.root() / "data" / sibling.filename()))
            std::ofstream(tree.root() / "data" / sibling.filename());
    }
    if (error) return Fail("can't copy into the scratch tree: " + error.message());
    const fs::path copy = tree.root() / "data" / record.filename();
    if (!RecordingListed(copy.string().c_str()) &&
        !TagRecordingPatient(copy.string().c_str(), record.stem().string().c_str(), nullptr))
        return Fail("can't name the patient of the copy of " + record.string());
    if (!tree.Enter()) return 1;
    if (!StartHeadlessFrame(1280, 1024)) {
        StopHeadlessFrame();
        return Fail("the program's frame can't be made");
    }
    RecordListMode = 1;  // as Open Data lists: the recordings
    std::string scriptError;
    plat::SetAutomationScript("timeout 30000\ndialog 744\nwait 300\nsnapshot " + out.string() + "\nclick 2\n", &scriptError);
    RunDialog(ProgramInstance, IDD_RECORD_BROWSER, MainWindow, RecordBrowserDlgProc);
    SettleFrame();
    const bool saved = plat::AutomationFinished() && !plat::AutomationFailed() && fs::is_regular_file(out);
    StopHeadlessFrame();
    if (!saved) return Fail("the record browser could not be shown and saved as " + out.string());
    PrintPanels(record.string().c_str());
    return 0;
}

int main(int argc, char** argv) { return ToolExitCode(RunTool(argc, argv, kUsage, ToolMain)); }
