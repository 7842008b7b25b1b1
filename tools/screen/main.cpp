// hx-screen: a screen of the review shown headless and saved as PNG.
//   hx-screen [--size WxH] [--layout] [--toolbar] [--calls PANE FILE] [--texts FILE] [--prg PROGRAM.prg] [--answers FILE] [--do STEP]...
//             [--save] RECORDING MODE OUT.png
// The analysed recording is opened in a scratch copy of the runtime tree (HOLDRIX_RUNTIME, else
// the install's template) as Open Data opens it, screen mode MODE is entered by its command, the
// panes paint, the steps run (each followed by the paints it causes) and the main window is
// written as OUT.png (--size: each side 100 to 8,192 pixels, 1280x1024 unless given; another
// size is a usage error, exit 2). --layout prints "pane I view V rect L T R B toolbar W" per
// shown pane (a strip pane adds "window F L", the recording positions of the first and last
// sample its beat pass visited);
// --toolbar prints "button ID rect L T R B" per main-toolbar button (main window client coordinates);
// --calls writes the drawing calls of one more paint of pane PANE; --texts writes each text of
// one more paint of the whole window as "text L T R B base Y in L T R B CONTENT" (the text's
// cell, its baseline and the part of the window its paint drew on, main window client
// coordinates); --save writes the working
// files back over the recording's files as closing the record does (else nothing changes).
// --prg copies a script program into the scratch tree's "cs" folder and chooses it in the
// program list, so that mode 29 opens it; when the steps end it is copied back over its file
// (and a program the steps saved under another name is copied beside it). --answers installs
// an automation script (the platform's format) after the mode is entered: it answers the
// dialogs and message boxes the steps open, and what it saw is echoed on stderr.
// Message boxes are otherwise answered OK and echoed on stderr.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/screen/headless_frame.h"
#include "tools/screen/screen_run.h"
#include "tools/runtime_template.h"
#include "tools/tool_exit.h"
#include "tools/tool_options.h"

namespace {

const ToolUsage kUsage = {"usage: hx-screen [--size WxH] [--layout] [--toolbar] [--calls PANE FILE] [--texts FILE] [--prg PROGRAM.prg] [--answers FILE] "
                          "[--do STEP]... [--save] RECORDING MODE OUT.png\n"
                          "STEP: command:ID[:PANE[:HIGH]] | mouse:PANE:ldown|lup|rdown|rup:X:Y",
                          "Shows a screen of the review headless and saves it as PNG."};

int Usage() {
    return UsageError(kUsage);
}

bool Number(const std::string& text, int* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end || v < -100000 || v > 100000) return false;
    *out = static_cast<int>(v);
    return true;
}

}  // namespace

static int ToolMain(int argc, char** argv) {
    SCREEN_REQUEST r;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool more = i + 1 < argc;
        if (arg == "--size" && more) {
            const std::string size = argv[++i];
            const std::size_t x = size.find('x');
            if (x == std::string::npos || !Number(size.substr(0, x), &r.width) ||
                !Number(size.substr(x + 1), &r.height) || r.width < 100 || r.height < 100 ||
                r.width > kHeadlessFrameMostSide || r.height > kHeadlessFrameMostSide) {
                std::fprintf(stderr, "hx-screen: --size takes WxH, each side 100 to %d pixels, not \"%s\"\n",
                             kHeadlessFrameMostSide, size.c_str());
                return 2;
            }
        } else if (arg == "--layout") {
            r.layout = true;
        } else if (arg == "--toolbar") {
            r.toolbar = true;
        } else if (arg == "--calls" && i + 2 < argc) {
            if (!Number(argv[++i], &r.callsPane) || r.callsPane < 0 || r.callsPane > 29) return Usage();
            r.callsFile = argv[++i];
        } else if (arg == "--texts" && more) {
            r.textsFile = argv[++i];
        } else if (arg == "--do" && more) {
            SCREEN_STEP step;
            if (!ParseStep(argv[++i], &step)) {
                std::fprintf(stderr, "hx-screen: step %s is neither command:ID[:PANE[:HIGH]] nor mouse:PANE:BUTTON:X:Y\n",
                             argv[i]);
                return 2;
            }
            r.steps.push_back(step);
        } else if (arg == "--prg" && more) {
            r.program = argv[++i];
        } else if (arg == "--answers" && more) {
            r.answers = argv[++i];
        } else if (arg == "--save") {
            r.save = true;
        } else if (!arg.empty() && arg[0] != '-') {
            positional.push_back(arg);
        } else {
            return Usage();
        }
    }
    if (positional.size() != 3 || !Number(positional[1], &r.mode)) return Usage();
    r.recording = positional[0];
    r.out = positional[2];
    if (!OutputFileFolderThere("hx-screen", r.out)) return 1;
    std::string tree;
    if (!FindRuntimeTemplate("hx-screen", &tree)) return 1;
    return RunScreen(r, tree);
}

int main(int argc, char** argv) { return ToolExitCode(RunTool(argc, argv, kUsage, ToolMain)); }
