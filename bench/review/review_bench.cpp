// hx-bench-review [MINUTES] [--from RECORDING] [--cold]: the review screens over a 24-hour (or
// MINUTES-long), 3-channel analysed recording, made as hx-bench-analysis makes it (synthetic,
// every seventh beat ventricular, or the minutes of RECORDING repeated). In a scratch copy of
// the runtime tree the program's frame opens it with Open Data (timed from the command to its
// first screen painted), then each screen mode is entered by its command with its panes
// painted (timed), and each shown pane is painted once more alone (the slowest is printed).
// --cold drops the recording's files from the page cache before the first open and before
// each mode's command.
// The goals: each entry and each pane under 50 ms, the full-disclosure page (view 28) under
// 100 ms; entering modes 24 and 28, which compute their state, under 250 ms, and mode 37 (the
// QRS-mix list, its class counts and the shown page's histograms) under 50 ms. The strip,
// overview and full-disclosure panes are listed one by one (view:ms).
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/analysis/run/analysis_driver.h"
#include "holdrix/base/command_ids.h"
#include "holdrix/base/settings.h"
#include "holdrix/frame/record_load.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/draw_pane.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "tools/analyse/default_parameters.h"
#include "tools/runtime/scratch_runtime.h"
#include "tools/screen/headless_frame.h"
#include "tools/synthrec/synthetic_recording.h"
#include "tools/tool_options.h"

namespace {

// The process's CPU time (every thread), ms: on a busy machine it says what a step costs
// where the wall time says also how long it waited for a core.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

const int kModes[] = {5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 24, 28, 30, 31, 34, 37};

bool StatefulMode(int mode) { return mode == 24 || mode == 28; }

// The recording's files out of the page cache (written to the disk first), so that what
// reads them reads the disk.
void DropFromPageCache(const std::string& recording) {
    for (char letter : {'X', 'Y', 'Q'}) {
        std::string name = recording;
        name[name.size() - 3] = letter;
        const int fd = open(name.c_str(), O_RDONLY);
        if (fd < 0) continue;
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

}  // namespace

const ToolUsage kUsage = {"usage: hx-bench-review [MINUTES] [--from RECORDING] [--cold]",
                          "Times the review screens over a day-long (or MINUTES-long) 3-channel analysed recording."};

static int BenchMain(int argc, char** argv) {
    int minutes = 1440;
    std::string from;
    bool cold = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cold") == 0) cold = true;
        else if (std::strcmp(argv[i], "--from") == 0 && i + 1 < argc) from = argv[++i];
        else minutes = std::atoi(argv[i]);
    }
    if (minutes < 1) minutes = 1440;
    ScratchRuntime tree("hx-bench-review");
    if (!tree.Make(std::string(HOLDRIX_SOURCE_DIR) + "/runtime")) return 1;
    const std::string data = (tree.root() / "data").string();
    if (!tree.Enter()) return 1;
    // The recording is written and analysed with the tree's settings.
    auto settings = std::make_unique<SETTINGS_TYPE>("..\\params\\Corventa.ini");
    Settings = settings.get();
    std::string error;
    SYNTHETIC_OPTIONS o;
    o.minutes = minutes;
    o.leads = 3;
    o.ventricularEvery = 7;
    std::vector<SYNTHETIC_BEAT> beats;
    const bool made = from.empty() ? WriteSyntheticRecording(o, data, "bench", &beats, &error)
                                   : WriteRepeatedRecording(from, minutes, 3, data, "bench", &error);
    const std::string recording = data + "/bench.X00";
    if (!made || !WriteDefaultParameters(recording)) {
        std::fprintf(stderr, "hx-bench-review: %s\n", made ? "cannot write the parameters" : error.c_str());
        Settings = nullptr;
        return 1;
    }
    const auto a0 = std::chrono::steady_clock::now();
    const int analysed = RunAnalysis(nullptr, recording.c_str());
    const double analysis = Since(a0) / 1000.0;
    Settings = nullptr;
    settings.reset();
    if (analysed != 1) {
        std::fprintf(stderr, "hx-bench-review: the analysis did not finish\n");
        return 1;
    }

    plat::HWND main = StartHeadlessFrame(1280, 1024);
    if (!main) return 1;
    // Timed: the first open through Open Data (the browser, its choice, the working files
    // copied in under their progress dialogs, the document and its first screen). The tools'
    // naming of the recording's patient, which lists it, comes before.
    TagDataRecordings();
    if (cold) DropFromPageCache(recording);
    const double c0 = CpuMs();
    const auto f0 = std::chrono::steady_clock::now();
    const bool opened = OpenDataRecord();
    const double firstOpenCpu = CpuMs() - c0;
    // Up to the first screen painted: the frame's idle waits behind it are not the open's.
    const double firstOpen = std::chrono::duration<double, std::milli>(LastFrameWork() - f0).count();
    if (!opened) {
        std::fprintf(stderr, "hx-bench-review: the recording can't be opened\n");
        StopHeadlessFrame();
        return 1;
    }
    // Timed: the record opened again as Open Data opens the record its browser chose (the
    // load with its working files, the document and its panes), with mode 6 painted.
    auto t0 = std::chrono::steady_clock::now();
    RecordDoc->rebuildPanes = 1;
    const int loaded = LoadEcgRecord(main);
    plat::SendMessage(main, plat::WM_COMMAND, kCmdEvent, 0);
    DrainFrameQueue();
    const double open = Since(t0);
    SettleFrame();
    if (!loaded || !RecordDoc) {
        std::fprintf(stderr, "hx-bench-review: the recording can't be opened again\n");
        StopHeadlessFrame();
        return 1;
    }
    std::printf("minutes=%d leads=3 analysis=%.1fs first-open=%.1fms (cpu %.1fms; Open Data to its first screen painted, working files read) open=%.1fms "
                "(the record load, its panes and mode 6 painted)\n",
                minutes, analysis, firstOpen, firstOpenCpu, open);
    bool met = true;
    for (int mode : kModes) {
        const int command = ModeCommand(mode, IsDForm(RecordDoc));
        if (cold) DropFromPageCache(recording);
        const double e0 = CpuMs();
        t0 = std::chrono::steady_clock::now();
        plat::SendMessage(main, plat::WM_COMMAND, static_cast<plat::WPARAM>(command), 0);
        DrainFrameQueue();
        const double entry = Since(t0);
        const double entryCpu = CpuMs() - e0;
        SettleFrame();
        if (!ModeEntered(mode)) {
            std::printf("mode %d not entered\n", mode);
            met = false;
            continue;
        }
        double slowest = 0;
        int slowestPane = -1, shown = 0;
        bool panesMet = true;
        std::string strips;
        for (int i = 0; i < kDocPaneCount; ++i) {
            DRAW_WIN_TYPE* pane = RecordDoc->panes[i];
            if (!pane || !pane->hwnd || !plat::IsWindowVisible(pane->hwnd)) continue;
            ++shown;
            t0 = std::chrono::steady_clock::now();
            plat::InvalidateRect(pane->hwnd, nullptr, true);
            plat::UpdateWindow(pane->hwnd);
            const double paint = Since(t0);
            // The full-disclosure page draws a whole page of signal: 100 ms; every other pane 50 ms.
            const int view = pane->viewType;
            panesMet = panesMet && paint < (view == 28 ? 100 : 50);
            if (view == 1 || view == 3 || view == 4 || view == 26 || view == 28 || view == 44 || view == 82) {
                char line[64];
                std::snprintf(line, sizeof line, " %d:%.1f", view, paint);
                strips += line;
            }
            if (paint > slowest) {
                slowest = paint;
                slowestPane = i;
            }
        }
        const int slowestView = slowestPane >= 0 ? RecordDoc->panes[slowestPane]->viewType : 0;
        if (mode == 30) {
            // The diagnosis form holds every other command until it is left.
            plat::SendMessage(main, plat::WM_COMMAND, kCmdLeaveDiagnosis, 0);
            SettleFrame();
        }
        const double goal = StatefulMode(mode) ? 250 : 50;
        const bool ok = entry < goal && panesMet;
        met = met && ok;
        std::printf("mode %2d entry=%.1fms (cpu %.1fms) panes=%d slowest pane %d (view %d) %.2fms%s%s%s\n", mode, entry, entryCpu, shown,
                    slowestPane, slowestView, slowest, strips.empty() ? "" : " strips view:ms", strips.c_str(),
                    ok ? "" : "  (over the goal)");
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("goals %s peak_rss=%.1fMB\n", met ? "met" : "missed", static_cast<double>(usage.ru_maxrss) / 1024.0);
    StopHeadlessFrame();
    return 0;
}

int main(int argc, char** argv) { return RunTool(argc, argv, kUsage, BenchMain); }
