// Re-analysis drivers.
//   ReanalyseClasses, ReanalyseMisc, ReanalyseEvents, PrepareReanalysis, ReleaseReanalysis
//   (inside: REANALYSIS, Claimed, CommonStart, RefreshParameterCopy)
#include "holdrix/analysis/run/reanalysis.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/analysis/beats/class_merging.h"
#include "holdrix/analysis/beats/class_table_file.h"
#include "holdrix/analysis/beats/detection_channel.h"
#include "holdrix/analysis/beats/label_copy.h"
#include "holdrix/analysis/beats/result_writeback.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/analysis/run/analysis_progress.h"
#include "holdrix/analysis/run/run_parameters.h"
#include "holdrix/base/analysis_claim.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/block_index.h"

namespace {

// Repeats the later analysis stages on a recording that already has its 'Y' result file, and
// updates that file in place. Each driver claims the recording, then CommonStart loads the
// parameters, reports stage 0 and sets up the channel. The class and misc drivers go on through
// PrepareReanalysis and must end with ReleaseReanalysis, while the event driver opens the result
// file by itself. They share the one `run` object, so two drivers must not be active at the same
// time. END is reported after the files are closed.
constexpr int kKnownSequenceMinutes = 35;
constexpr int kClassificationMode = 1;

// What a re-analysis holds between its set-up and its release.
struct REANALYSIS {
    std::string recordName;
    std::string yName;
    RUN_PARAMETERS params{};
    std::unique_ptr<DETECTION_CHANNEL> channel;
    std::unique_ptr<CLASS_ENTRY[]> classes;
    std::unique_ptr<BLOCK_INDEX> index;
    FileHandle recording = 0;
    FileHandle result = 0;
    int minutes = 0;
};

REANALYSIS run;

// Every driver holds the recording's lock for its run (kept when the caller holds it): a
// re-analysis never writes while another run analyses the same recording.
bool Claimed(const CLAIM_SCOPE& claim) {
    if (claim.held) return true;
    ShowMessageBox(MainWindow, claim.refusal.c_str(), "ERROR", 0);
    return false;
}

// Steps 1 to 3 of every driver: parameters, stage 0, the channel's levels.
bool CommonStart(const char* recordName, bool journal) {
    // Nothing from an earlier recording may remain, since PrepareReanalysis reads these parameters
    // without loading them itself.
    run.params = RUN_PARAMETERS{};
    if (!LoadRunParameters(MainWindow, recordName, &run.params)) return false;
    if (journal) WriteJournal("  ->-> ... anal <END load pars>");
    if (!AnalysisProgress(kStageStart, 0)) return false;
    run.channel.reset(new (std::nothrow) DETECTION_CHANNEL());
    if (!run.channel) return false;
    const std::uint8_t* h = run.params.recordingHeader;
    // The header words are stored low byte first, so bytes 244 and 1 give 500. They are passed in
    // the order 18, 22, 20, with the middle one multiplied by 1000.
    AnalysisChannelInit(run.channel.get(), static_cast<float>(h[18] | (h[19] << 8)),
                        static_cast<float>(h[22] | (h[23] << 8)) * 1000.0f, static_cast<float>(h[20] | (h[21] << 8)));
    return true;
}

// The result file's copy of the parameter record takes the new parameters.
bool RefreshParameterCopy(FileHandle result) {
    std::uint8_t head[kAnalysisHeaderSize];
    if (xFileSeek(result, 0, 0) != 0 || xFileRead(head, sizeof head, 1, result) != 1) return false;
    // The whole header is read and written back with just the parameter record at byte 246
    // replaced, so the other fields keep their values. The read moved the file position, hence the
    // second seek.
    std::memcpy(head + 246, run.params.header.parms, sizeof run.params.header.parms);
    return xFileSeek(result, 0, 0) == 0 && f_FileWrite(head, sizeof head, 1, result) == 1;
}

}  // namespace

// Needs CommonStart first, for the parameters and the channel levels. A return of 0 can leave
// files open and buffers allocated, so the caller has to call ReleaseReanalysis in that case too.
int PrepareReanalysis(const char* recordName) {
    run.recordName = recordName;
    run.yName = MakeResultFileName(recordName, 'Y');
    // With the QRS-mix switch on, the class table is neither allocated nor loaded, and the beats
    // keep the labels they have.
    const bool relabel = run.params.qrsMixSwitch == 0;
    if (relabel) {
        run.classes.reset(new (std::nothrow) CLASS_ENTRY[kClassEntries]());
        if (!run.classes) return 0;
    }
    run.index.reset(new (std::nothrow) BLOCK_INDEX());
    if (!run.index) return 0;
    std::uint8_t header[kRecordingHeaderCopySize];
    std::uint32_t spikes = 0;
    run.minutes = static_cast<std::int16_t>(BuildBlockIndex(run.index.get(), header, recordName, &spikes));
    run.recording = xFileOpen(recordName, "rb");
    run.result = xFileOpen(run.yName.c_str(), "r+b");
    if (!run.recording || !run.result) return 0;
    // Clears the previous run's finding. A recording of 34 minutes is searched for the sequence;
    // from 35 minutes on the value stays -1.
    KnownBeatSequence = -1;
    if (run.minutes < kKnownSequenceMinutes) KnownBeatSequence = FindKnownBeatSequence(run.result);
    // A re-analysis does not test the recording again: its RR buffers stay as they are.
    SetRhythmRunValues(*run.index, run.params, 1, run.minutes, KnownBeatSequence);
    if (!relabel) return 1;
    auto bytes = std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[kClassTableSize]);
    if (!bytes || !ReloadClassTable(run.result, bytes.get())) return 0;
    DecodeClassTable(bytes.get(), run.classes.get());
    // Switches 3 and 4 are the artefact percentages of channels 1 and 2; the one for channel 3 is
    // not passed on.
    const std::uint8_t noiseLimit[2] = {run.params.switches[3], run.params.switches[4]};
    if (!RelabelFromClasses(run.result, run.classes.get())) return 0;
    if (!RelabelShortRuns(run.result, run.classes.get(), noiseLimit)) return 0;
    // Uses the levels of the channel made by CommonStart, so the channel must not be released
    // before this point.
    QRS_CLASS_II(run.classes.get(), run.channel->levels, kClassificationMode);
    // Stored last, so the file keeps the table as the steps above left it.
    return StoreClassTable(run.result, run.classes.get()) ? 1 : 0;
}

// Can be called twice, because closed handles become 0 and are skipped. ReanalyseMisc relies on
// this: it releases before UpdateTheIH and again through its guard. The channel is left to the
// caller.
void ReleaseReanalysis() {
    if (run.result) xFileClose(run.result);
    if (run.recording) xFileClose(run.recording);
    run.result = run.recording = 0;
    run.classes.reset();
    run.index.reset();
}

int ReanalyseClasses(const char* recordName) {
    const CLAIM_SCOPE claim(recordName);
    if (!Claimed(claim)) return 0;
    if (!CommonStart(recordName, false)) return 0;
    const int prepared = PrepareReanalysis(recordName);
    // Called whether or not the preparation succeeded, since a failed one may have opened a file.
    ReleaseReanalysis();
    run.channel.reset();
    if (!prepared) return 0;
    return AnalysisProgress(kStageEnd, 0) == 1 ? 1 : 0;
}

int ReanalyseMisc(const char* recordName) {
    const CLAIM_SCOPE claim(recordName);
    if (!Claimed(claim)) return 0;
    if (!CommonStart(recordName, true)) return 0;
    // Releases on every return path below. Declared after the claim, it is destroyed before it, so
    // the files are closed while the recording is still claimed.
    struct Release {
        ~Release() {
            ReleaseReanalysis();
            run.channel.reset();
        }
    } release;
    if (!PrepareReanalysis(recordName)) return 0;
    // Done before the stages, so that the result file names the parameters its new results are
    // made with.
    if (!RefreshParameterCopy(run.result)) return 0;
    WriteJournal("  ->-> ... anal <END init>");
    const std::uint8_t* header = run.params.recordingHeader;
    // Each report is also a point where a break is taken up. Stage 7 is reported before stage 6
    // here, so a receiver cannot expect rising numbers.
    if (!AnalysisProgress(kStageSfib, 0)) return 0;
    CollectRhythmFeatures(run.result);
    AnalyseRhythm(run.result);
    if (!AnalysisProgress(kStageTrend, 0)) return 0;
    BuildTrends(run.result, header, 0, recordName);
    AnalysePacer(run.result, header);
    if (!AnalysisProgress(kStageEvent, 0)) return 0;
    AnalyseEvents(run.result, recordName, header);
    WriteJournal("  ->-> ... anal <END esem>");
    if (!AnalysisProgress(kStageHrv, 0)) return 0;
    AnalyseHrv(run.result, header);
    // The result file is closed before UpdateTheIH, which is given the recording's name and not
    // these handles.
    ReleaseReanalysis();
    if (UpdateTheIH(recordName, kUpdateFull) != 1) {
        WriteJournal("  ->-> !!! UpdateTheIH error!!");
        return 0;
    }
    WriteJournal("  ->-> ... anal <END UpdateTheIH>");
    return AnalysisProgress(kStageEnd, 0) == 1 ? 1 : 0;
}

int ReanalyseEvents(const char* recordName) {
    const CLAIM_SCOPE claim(recordName);
    if (!Claimed(claim)) return 0;
    if (!CommonStart(recordName, false)) return 0;
    // No class step follows, so the channel made by CommonStart is not needed.
    run.channel.reset();
    const std::string yName = MakeResultFileName(recordName, 'Y');
    // A local handle that ReleaseReanalysis does not know, so each early return below has to close
    // it.
    FileHandle result = xFileOpen(yName.c_str(), "r+b");
    if (!result) return 0;
    if (!RefreshParameterCopy(result)) {
        xFileClose(result);
        return 0;
    }
    if (!AnalysisProgress(kStageEvent, 0)) {
        xFileClose(result);
        return 0;
    }
    AnalyseEvents(result, recordName, run.params.recordingHeader);
    xFileClose(result);
    // Asks for the event part of the write-back, where ReanalyseMisc asks for the full one.
    if (UpdateTheIH(recordName, kUpdateEvents) != 1) {
        WriteJournal("  ->-> !!! UpdateTheIH error!!");
        return 0;
    }
    return AnalysisProgress(kStageEnd, 0) == 1 ? 1 : 0;
}
