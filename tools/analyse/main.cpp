// hx-analyse [--keep-params] [--verbose] [--reanalyse class|misc|event] [--param NAME=VALUE ...]
// RECORDING: runs the full analysis of a recording ('X' file) without the user interface and
// writes its result file ('Y') and QRS-mix file ('Q') beside it. Before the run the
// recording's parameter block gets the default analysis parameters, as the program writes
// them before every analysis; --keep-params analyses with the block as it stands. --param
// (repeatable) then sets one of the ten event thresholds, by its field name in the
// parameter record (bradyRate=60), in that block. --reanalyse runs that re-analysis of an
// analysed recording as the analysis worker does (misc then trims the event section).
// Stage reports go to stderr as "stage N VALUE SECONDS", SECONDS the time since the run
// began (--verbose: every minute); the journal lines go to journal.txt in the current
// folder.
//
// The recording is locked and checked before anything is written into it: a recording
// that another run is analysing, or whose header or info block fails the check, is left
// as it was. Exit codes: 0 analysed (also a recording whose channel blocks do not all decode:
// those minutes are analysed as without signal and said once, as a warning); 1 failed, with
// the message on stderr (the recording unchanged unless the message says otherwise); 2 usage;
// 3 analysed, but only up to the minute where the recording is cut, or with errors said on the
// way (on stderr).
#include <chrono>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/analysis/beats/beat_list_reader.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/analysis/run/analysis_driver.h"
#include "holdrix/analysis/run/analysis_progress.h"
#include "holdrix/analysis/run/reanalysis.h"
#include "holdrix/base/analysis_claim.h"
#include "holdrix/recordings/recording_check.h"
#include "platform/kernel/file.h"
#include "platform/kernel/paths.h"
#include "platform/ui/system_message_box.h"
#include "tools/analyse/default_parameters.h"
#include "tools/printable_name.h"
#include "tools/tool_exit.h"
#include "tools/tool_options.h"

namespace {

struct REPORTER {
    bool verbose = false;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

int Report(int stage, long value, void* user) {
    const auto* r = static_cast<REPORTER*>(user);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - r->start).count();
    if (r->verbose || stage != 3) std::fprintf(stderr, "stage %d %ld %.3f\n", stage, value, seconds);
    return 1;
}

// The re-analysis of a mode, as the analysis worker runs it.
int Reanalyse(const std::string& mode, const char* recording) {
    if (mode == "class") return ReanalyseClasses(recording);
    if (mode == "event") return ReanalyseEvents(recording);
    const int result = ReanalyseMisc(recording);
    TrimEventSection(recording);
    return result;
}

}  // namespace

const ToolUsage kUsage = {"usage: hx-analyse [--keep-params] [--verbose] [--reanalyse class|misc|event] "
                          "[--param NAME=VALUE ...] RECORDING",
                          "Runs the full analysis of a recording without the user interface and writes its result files."};

static int ToolMain(int argc, char** argv) {
    bool keep = false, bad = false;
    REPORTER reporter;
    std::string recording, reanalyse;
    std::vector<THRESHOLD_SETTING> thresholds;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep-params") == 0) keep = true;
        else if (std::strcmp(argv[i], "--param") == 0 && i + 1 < argc) {
            std::string error;
            THRESHOLD_SETTING setting{};
            if (!ParseThresholdSetting(argv[++i], &setting, &error)) {
                std::fprintf(stderr, "hx-analyse: %s\n", error.c_str());
                return 2;
            }
            thresholds.push_back(setting);
        }
        else if (std::strcmp(argv[i], "--verbose") == 0) reporter.verbose = true;
        else if (std::strcmp(argv[i], "--reanalyse") == 0 && i + 1 < argc) reanalyse = argv[++i];
        else if (recording.empty()) recording = argv[i];
        else bad = true;
    }
    if (!reanalyse.empty() && reanalyse != "class" && reanalyse != "misc" && reanalyse != "event") bad = true;
    if (bad || recording.empty()) {
        return UsageError(kUsage);
    }
    // Without a settings record the journal is journal.txt in the current folder (made 0600,
    // never through a link left there).
    bool made = false;
    if (const int j = plat::KOpenForAppend("journal.txt", &made); j >= 0) close(j);
    // The lock first, then the check, and only then the parameter block. A tool's change of
    // the recording (its admission, its name) is waited for: the analysis reads what it wrote.
    std::string refusal;
    if (!ClaimRecordingWaiting(recording.c_str(), kAnalysisWaitMilliseconds, &refusal)) {
        std::fprintf(stderr, "hx-analyse: %s\n", refusal.c_str());
        return 1;
    }
    const RECORDING_CHECK check = CheckRecording(recording.c_str());
    if (check.status == kRecordingRefused) {
        std::fprintf(stderr, "hx-analyse: %s\n", check.message.c_str());
        return 1;
    }
    // A re-analysis starts from the result file: one whose sections do not lie in it is
    // refused before anything is written, as the program sets it aside at the record's load.
    if (!reanalyse.empty()) {
        const std::string result = MakeResultFileName(recording, 'Y');
        std::string why;
        if (!CheckResultFile(result, &why)) {
            std::fprintf(stderr, "hx-analyse: the result file %s cannot be re-analysed: %s; nothing was changed\n",
                         result.c_str(), why.c_str());
            return 1;
        }
    }
    if (!keep && !WriteDefaultParameters(recording)) {
        std::fprintf(stderr, "hx-analyse: cannot write the parameter block of %s; the recording was not changed\n",
                     recording.c_str());
        return 1;
    }
    if (!WriteThresholdSettings(recording, thresholds)) {
        std::fprintf(stderr, "hx-analyse: cannot write the thresholds into the parameter block of %s\n", recording.c_str());
        return 1;
    }
    SetAnalysisProgressHook(Report, &reporter);
    reporter.start = std::chrono::steady_clock::now();
    const int result = reanalyse.empty() ? RunAnalysis(nullptr, recording.c_str()) : Reanalyse(reanalyse, recording.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - reporter.start).count();
    SetAnalysisProgressHook(nullptr, nullptr);
    if (result != 1) {
        std::fprintf(stderr, "hx-analyse: the %s of %s did not finish%s\n",
                     reanalyse.empty() ? "analysis" : ("re-analysis " + reanalyse).c_str(), recording.c_str(),
                     keep ? "" : "; only its parameter block was set to the defaults");
        return 1;
    }
    // The result file by the name it has on the disk (an earlier one in another case keeps it).
    const std::string written = PrintableName(plat::NativePath(MakeResultFileName(recording, 'Y')));
    if (!reanalyse.empty()) {
        std::printf("%s reanalyse=%s seconds=%.2f\n", written.c_str(), reanalyse.c_str(), seconds);
        return 0;
    }
    const ANALYSIS_RUN_FACTS& f = LastAnalysisRun();
    std::printf("%s minutes=%d detections=%u records=%u fillers=%u mix=%u spikes=%u missing=%u seconds=%.2f\n",
                written.c_str(), f.minutes, f.detections, f.records, f.fillers, f.mixItems, f.spikes,
                f.missingMinutes, seconds);
    // A finished run that said an error on the way (a damaged block the walk passed over)
    // is not a clean one either.
    bool errors = false, cutSaid = false;
    for (const plat::ShownMessageBox& box : plat::TakeShownMessageBoxes()) {
        errors = errors || box.caption == "ERROR";
        cutSaid = cutSaid || box.text == check.message;
    }
    // The analysis's own warning says the cut already: it is said once.
    if (f.cutMinute && !cutSaid) std::fprintf(stderr, "hx-analyse: %s\n", check.message.c_str());
    else if (errors) std::fprintf(stderr, "hx-analyse: the analysis finished, but with the errors above\n");
    return f.cutMinute || errors ? 3 : 0;
}

int main(int argc, char** argv) { return ToolExitCode(RunTool(argc, argv, kUsage, ToolMain)); }
