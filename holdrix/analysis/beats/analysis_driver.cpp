// The full analysis driver.
//   LastAnalysisRun, RunAnalysis
//   (inside: RUN_FILES, ResultIsLoaded, StoreTables, the burst loop MoveMinute, StoreSpikes)
#include "holdrix/analysis/beats/analysis_driver.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "holdrix/analysis/beats/analysis_claim.h"
#include "holdrix/analysis/beats/analysis_progress.h"
#include "holdrix/analysis/beats/beat_block_walk.h"
#include "holdrix/analysis/beats/class_merging.h"
#include "holdrix/analysis/beats/class_table_file.h"
#include "holdrix/analysis/beats/label_copy.h"
#include "holdrix/analysis/beats/nv_classification.h"
#include "holdrix/analysis/beats/qrs_mixer.h"
#include "holdrix/analysis/beats/recording_reader.h"
#include "holdrix/analysis/beats/result_writeback.h"
#include "holdrix/analysis/beats/run_parameters.h"
#include "holdrix/analysis/beats/template_ranking.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/recording_check.h"
#include "platform/kernel/file.h"
#include "platform/kernel/paths.h"

namespace {

constexpr int kBurst = 15;
constexpr int kKnownSequenceMinutes = 35;
// The shape-code tolerance mode of the class re-learning.
constexpr int kClassificationMode = 1;
constexpr int kBurstsPerMinute = kSamplesPerMinute / kBurst;
static_assert(kBurst * kBurstsPerMinute == kSamplesPerMinute);

ANALYSIS_RUN_FACTS lastRun;

template <typename T>
std::unique_ptr<T> TryNew() {
    return std::unique_ptr<T>(new (std::nothrow) T());
}

// The files of a run, closed on every way out. The output is either the 'Y' working-file
// buffer (a slot) or the run's temporary result file; the QRS-mix file likewise goes into
// the 'Q' buffer or a temporary file. A run that did not finish deletes its temporaries.
struct RUN_FILES {
    FileHandle recording = 0;
    FileHandle output = 0;
    bool outputIsTemp = false;
    std::string tempPath;
    std::string mixTempPath;  // set while the temporary QRS-mix file exists
    ~RUN_FILES() {
        if (recording) xFileClose(recording);
        if (output) xFileClose(output);
        if (outputIsTemp && !tempPath.empty()) FileDelete(tempPath.c_str());
        if (!mixTempPath.empty()) FileDelete(mixTempPath.c_str());
    }
};

// A run that stops on a failure says why; a break by the operator stops without a word.
int Fail(plat::HWND owner, const std::string& text) {
    WriteJournal(("  ->-> !!! anal: " + text).c_str());
    ShowMessageBox(owner, text.c_str(), "ERROR", 0);
    return 0;
}

// A new file of the run, made by an exclusive create: under the recording's lock a file of
// that name can only be the leftover of a killed run, which RunAnalysis removed before.
FileHandle CreateRunFile(const std::string& path) {
    plat::KFile* made = plat::KFileOpen(path, plat::Access::Write, plat::Creation::CreateNew);
    if (!made) return 0;
    plat::KFileClose(made);
    return FileOpen(path.c_str(), "r+b");
}

// Whether the working files hold the result file of this name (names are matched in
// upper case, as the working files match them).
bool ResultIsLoaded(const std::string& yName) {
    if (!MemFiles.ramMode) return false;
    std::string upper = yName;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper == MemFiles.file[kMemY].path;
}

// The template and class tables go where the rhythm stages' sections left room for them,
// behind everything written so far when they left none.
bool StoreTables(FileHandle file, TEMPLATE_ENTRY* const templates[2], const CLASS_ENTRY* classes) {
    ANALYSIS_FILE_HEADER h;
    long size = 0;
    if (!ReadAnalysisHeader(file, &h, &size)) return false;
    if (h.sectionOffsets[kTemplateLead1Word] == 0) {
        h.sectionOffsets[kTemplateLead1Word] = static_cast<std::uint32_t>(size);
        std::uint8_t head[kAnalysisHeaderSize];
        EncodeAnalysisHeader(h, head);
        if (xFileSeek(file, 0, 0) != 0 || f_FileWrite(head, sizeof head, 1, file) != 1) return false;
    }
    std::vector<std::uint8_t> bytes(kClassTableSize);
    EncodeClassTable(classes, bytes.data());
    return SaveTemplateAndClassTables(file, templates[0], templates[1], bytes.data());
}

// The detection side of a channel that the driver keeps while it moves the samples.
struct MOVE_STATE {
    std::uint32_t readPos;             // next decoder ring position to move
    std::uint32_t sampleCounter;       // the channel's running sample number, from -8
    std::uint16_t detectionPos;        // next ring position checked for pacemaker spikes
    std::uint16_t lastFour[2][4];      // the last four values of leads 1 and 2, oldest first
};

// Positions up to the detection limit whose flag word marks a pacemaker spike go into the
// spike list as sample indexes of the recording (the beats use the same count).
void StoreSpikes(DETECTION_CHANNEL* ch, MOVE_STATE* s, PACER_SPIKE_LIST* spikes) {
    const std::uint16_t limit = (ch->rings.writePos - 9) & kRingMask;
    while (s->detectionPos != limit) {
        const bool spike = ch->rings.flags[s->detectionPos] & 1;
        const std::int32_t counter = static_cast<std::int32_t>(s->sampleCounter);
        if (spike && counter > 8 && spikes->count < spikes->entries.size())
            spikes->entries[spikes->count++] = static_cast<std::uint32_t>(counter + 8) & kSpikePositionMask;
        ++s->sampleCounter;
        s->detectionPos = (s->detectionPos + 1) & kRingMask;
    }
}

void NotePattern(DETECTION_CHANNEL* ch, MOVE_STATE* s, const std::uint16_t* leads) {
    static const std::uint16_t kPattern[4] = {192, 292, 320, 220};
    for (int l = 0; l < 2; ++l) {
        std::uint16_t* last = s->lastFour[l];
        last[0] = last[1];
        last[1] = last[2];
        last[2] = last[3];
        last[3] = leads[l];
        if (last[3] == kPattern[3] && last[2] == kPattern[2] && last[1] == kPattern[1] && last[0] == kPattern[0])
            ch->patternFlag[l] = 1;
    }
}

// The minute just read, in 500 bursts of 15 samples through the detection stages.
void MoveMinute(DETECTION_CHANNEL* ch, MINUTE_READER* reader, MOVE_STATE* s, PACER_SPIKE_LIST* spikes) {
    const int leads = reader->leads;
    std::uint16_t values[3] = {kZeroLine, kZeroLine, kZeroLine};
    for (int b = 0; b < kBurstsPerMinute; ++b) {
        for (int k = 0; k < kBurst; ++k) {
            const std::uint32_t at = s->readPos;
            for (int l = 0; l < leads; ++l) {
                const std::uint16_t v = reader->ring[l][at];
                values[l] = v > 511 ? 511 : v;  // the filter tables cover 0..511
            }
            AppendSample(ch, values);
            ch->rings.flags[(ch->rings.writePos - 1) & kRingMask] = reader->ring[3][at];
            NotePattern(ch, s, values);
            s->readPos = (at + 1) & kDecoderRingMask;
        }
        StoreSpikes(ch, s, spikes);
        RunDetectionStages(ch);
    }
}

}  // namespace

const ANALYSIS_RUN_FACTS& LastAnalysisRun() { return lastRun; }

int RunAnalysis(plat::HWND mainWindow, const char* recordName) {
    lastRun = ANALYSIS_RUN_FACTS{};
    // The recording's lock, held to the end of the run: a second run on the same recording
    // refuses here, before it writes anything. Temporaries found under it were left by a
    // killed run.
    CLAIM_SCOPE claim(recordName);
    if (!claim.held) return Fail(mainWindow, claim.refusal);
    // A write-back of the program's working files that a kill cut short is settled first
    // (the journal tells how): its second names are the result's, which go below.
    RestoreWorkingFileSet(recordName);
    if (const int removed = RemoveLeftoverTemps(recordName))
        WriteJournal(("  ->-> ... anal <removed " + std::to_string(removed) + " leftover temporary file(s)>").c_str());
    // Parameters (before anything is allocated).
    RUN_PARAMETERS params{};
    if (!LoadRunParameters(mainWindow, recordName, &params)) return 0;
    WriteJournal("  ->-> ... anal <END load pars>");
    if (!AnalysisProgress(kStageStart, 0)) return 0;
    const int recordingTest = IH_RR_test(recordName);
    WriteJournal("  ->-> ... anal <END IH_RR_test>");

    const std::uint8_t* h = params.recordingHeader;
    const float scaleA = static_cast<float>(h[18] | (h[19] << 8));
    const float scaleB = static_cast<float>(h[22] | (h[23] << 8)) * 1000.0f;
    const float scaleC = static_cast<float>(h[20] | (h[21] << 8));
    const std::string yName = MakeResultFileName(recordName, 'Y');
    const std::string qName = MakeResultFileName(recordName, 'Q');
    if (yName.empty()) return 0;

    // ALLOC
    auto tables = TryNew<BEAT_TABLES>();
    if (!tables) return 0;
    try {
        PrepareBeatTables(tables.get());
    } catch (const std::bad_alloc&) {
        return 0;
    }
    auto mixItems = TryNew<std::vector<QRSMIX_ITEM>>();
    try {
        // Reserved, not filled: the items are made as the beats come.
        if (mixItems) mixItems->reserve(kQrsMixCapacity);
    } catch (const std::bad_alloc&) {
        mixItems.reset();
    }
    if (!mixItems) {
        ShowMessageBox(mainWindow, "QRSMIX malloc error!", "ERROR", 0);
        return 0;
    }
    auto index = TryNew<BLOCK_INDEX>();
    auto channel = TryNew<DETECTION_CHANNEL>();
    auto reader = TryNew<MINUTE_READER>();
    auto mixer = TryNew<QRS_MIXER>();
    if (!index || !channel || !reader || !mixer) {
        ShowMessageBox(mainWindow, "malloc error!", "ERROR", 0);
        return 0;
    }
    if (!AnalysisProgress(kStageAlloc, 0)) return 0;

    // Fill
    std::uint8_t indexHeader[kRecordingHeaderCopySize];
    std::uint32_t spikeTotal = 0;
    // The recording is checked whole before anything is written: a damaged one is refused
    // as it is; one cut inside a minute is analysed up to the cut, and said so.
    const RECORDING_CHECK check = CheckRecording(recordName, index.get(), indexHeader, &spikeTotal);
    if (check.status == kRecordingRefused) return Fail(mainWindow, check.message);
    if (check.status == kRecordingCut) {
        WriteJournal("  ->-> ... anal <cut recording>");
        ShowMessageBox(mainWindow, check.message.c_str(), "WARNING", 0);
    }
    lastRun.cutMinute = check.status == kRecordingCut ? check.minutes + 1 : 0;
    const int rows = check.minutes;
    const int minutes = static_cast<std::int16_t>(rows);
    if (minutes <= 0) return 0;
    auto spikes = TryNew<PACER_SPIKE_LIST>();
    try {
        // Room for every spike the block index counted: a list of 4 x blocks + 410 bytes
        // holds about one spike a minute, and a paced recording has one a beat.
        const std::size_t least = (4u * static_cast<unsigned>(rows) + 410u) / 4u;
        if (spikes) spikes->entries.resize(std::max<std::size_t>(least, static_cast<std::size_t>(spikeTotal) + 103u));
    } catch (const std::bad_alloc&) {
        spikes.reset();
    }
    if (!spikes) {
        ShowMessageBox(mainWindow, "malloc error!", "ERROR", 0);
        return 0;
    }
    WriteJournal("  ->-> ... anal <END malloc>");
    if (!AnalysisProgress(kStageFill, minutes)) return 0;

    RUN_FILES files;
    // A loaded record is read from its working-file buffer.
    files.recording = xFileOpen(recordName, "rb");
    if (!files.recording) {
        WriteJournal("  ->-> ... f_open error <d_fn>");
        return Fail(mainWindow, std::string("The recording \"") + recordName + "\" cannot be opened.");
    }
    // The result goes into the 'Y' working-file buffer when the record is the loaded one
    // (the end handling writes it back), else into the run's temporary file beside the
    // recording that takes the result file's name only when the run is complete.
    if (ResultIsLoaded(yName)) {
        files.output = xFileOpen(yName.c_str(), "w+b");
        if (!files.output) return Fail(mainWindow, "The result file \"" + yName + "\" cannot be opened.");
        EmptyMemoryFile(files.output);
    } else {
        files.tempPath = ResultTempName(recordName, 'Y');
        files.output = CreateRunFile(files.tempPath);
        if (!files.output) {
            const int error = plat::LastError();
            files.tempPath.clear();
            return Fail(mainWindow, "The temporary result file \"" + ResultTempName(recordName, 'Y') +
                                        "\" cannot be made (error " + std::to_string(error) + ").");
        }
        files.outputIsTemp = true;
        // The later stages read the result over and over: it stays in memory for the run
        // and goes to the disk once, at the flush before the rename.
        plat::KFileHold(FileKernelHandle(files.output));
    }
    WriteJournal("  ->-> ... anal <END anal_fopen>");

    // Set-up of the channel, the matching tables and the file's start.
    DETECTION_CHANNEL* ch = channel.get();
    const bool thirdLead = index->channelFlags[kFlagCh3] != 0;
    SetUpDetectionChannel(ch, scaleA, scaleB, scaleC, thirdLead, params.intensiveFilter != 0);
    // The beat check's noise limits of leads 1 and 2 are the match percentages of the
    // record (bytes 86 and 87); the artefact percentages (89, 90) serve the short-run
    // relabelling alone.
    const std::uint8_t matchLimit[2] = {params.switches[0], params.switches[1]};
    const std::uint8_t artefactLimit[2] = {params.switches[3], params.switches[4]};
    InitBeatMatching(ch, tables.get(), matchLimit[0], matchLimit[1]);
    ch->spikeSwitch = params.pacerSwitch ? 1 : 0;
    ANALYSIS_FILE_HEADER header = params.header;
    if (!StartAnalysisFile(files.output, &header)) return Fail(mainWindow, "The result file cannot be written.");
    InitMinuteReader(reader.get(), index.get(), files.recording, params.pacerSwitch != 0);
    InitQrsMixer(mixer.get(), ch, files.output, mainWindow, mixItems.get(), spikes.get(),
                 static_cast<std::uint32_t>(rows));
    ch->handoff = DetectionHandoff;
    ch->handoffUser = mixer.get();
    MOVE_STATE move{};
    move.sampleCounter = static_cast<std::uint32_t>(-8);

    // RDET
    WriteJournal("  ->-> ... anal <START burst anal>");
    for (int m = 0; m < minutes; ++m) {
        if (!AnalysisProgress(kStageRdet, m)) return 0;
        ReadMinute(reader.get(), m, &mixer->pacerMarker);
        MoveMinute(ch, reader.get(), &move, spikes.get());
    }
    ch->handoff = nullptr;
    ch->handoffUser = nullptr;
    if (!EndBeatList(mixer.get(), &header, spikeTotal)) return Fail(mainWindow, "The beat list cannot be written.");
    WriteJournal("  ->-> ... anal <END burst anal>");
    lastRun.minutes = minutes;
    lastRun.records = mixer->beatsEmitted;
    lastRun.fillers = mixer->fillers;
    lastRun.mixItems = mixer->mixCount;
    lastRun.spikes = spikes->count;
    lastRun.missingMinutes = reader->missingMinutes;
    lastRun.detections = mixer->detections;
    spikes.reset();
    reader.reset();
    if (!AnalysisProgress(kStageNvClass, 0)) return 0;

    // NVCLASS
    {
        char line[120];
        std::snprintf(line, sizeof line, "  ->-> ... anal <QRS_CLASS ch1:%d, ch2:%d", tables->nodeCounter[0],
                      tables->nodeCounter[1]);
        WriteJournal(line);
    }
    KnownBeatSequence = -1;
    if (minutes < kKnownSequenceMinutes) KnownBeatSequence = FindKnownBeatSequence(files.output);
    SetRhythmRunValues(*index, params, recordingTest, minutes, KnownBeatSequence);
    index.reset();
    TEMPLATE_ENTRY* const templates[2] = {tables->templates[0].data(), tables->templates[1].data()};
    {
        std::uint16_t* const trees[2] = {tables->tree[0].data(), tables->tree[1].data()};
        auto ranking = TryNew<TEMPLATE_RANKING>();
        if (!ranking) return 0;
        QRS_CLASS_I(templates, trees, ch->levels, ranking.get());
    }
    for (auto& tree : tables->tree) SHAPE_TREE_STORE().swap(tree);  // the work buffers
    std::unique_ptr<CLASS_ENTRY[]> classes(new (std::nothrow) CLASS_ENTRY[kClassEntries]());
    auto work = TryNew<CLASS_WORK>();
    if (!classes || !work) {
        ShowMessageBox(mainWindow, "malloc error!", "ERROR", 0);
        return 0;
    }
    MergeLeadClasses(files.output, templates, classes.get());
    ClassifyTemplates(files.output, classes.get(), work.get(), ch->levels, matchLimit);
    VReviewPass(files.output, classes.get(), work.get(), ch->levels);
    BPass(files.output, classes.get(), work.get(), ch->levels);
    for (int c = 0; c < kClassEntries; ++c) classes[c].label = classes[c].newLabel;

    // RRBUFF
    if (!AnalysisProgress(kStageRrBuff, 0)) return 0;
    PropagateLabels(files.output, classes.get());
    RelabelShortRuns(files.output, classes.get(), artefactLimit);
    QRS_CLASS_II(classes.get(), ch->levels, kClassificationMode);

    // SFIB
    if (!AnalysisProgress(kStageSfib, 0)) return 0;
    CollectRhythmFeatures(files.output);
    AnalyseRhythm(files.output);
    AssignMixClasses(files.output, classes.get(), mixItems->data(), mixer->mixCount);
    if (recordingTest == 0) {
        // The transfer of an earlier analysis's beats holds the whole beat list decoded: the
        // result is on the disk meanwhile, so that the two are not in memory together.
        plat::KFile* held = files.outputIsTemp ? FileKernelHandle(files.output) : nullptr;
        if (held) plat::KFileRelease(held);
        ChgTheRR_Buff(files.recording, files.output, mixItems->data(), mixer->mixCount);
        if (held) plat::KFileHold(held);
    }

    // The QRS-mix file, with the classes the mix items were given: into the 'Q' buffer of a
    // loaded record, else into the run's temporary file renamed behind the result file.
    FileHandle q = 0;
    if (files.outputIsTemp) {
        q = CreateRunFile(ResultTempName(recordName, 'Q'));
        if (q) files.mixTempPath = ResultTempName(recordName, 'Q');
    } else {
        q = xFileOpen(qName.c_str(), "w+b");
        // A loaded 'Q' file is made anew too: a shorter list must not keep the old one's tail.
        if (q) EmptyMemoryFile(q);
    }
    if (!q) return Fail(mainWindow, "The QRS-mix file \"" + qName + "\" cannot be made (error " +
                                        std::to_string(plat::LastError()) + ").");
    const bool mixWritten = WriteQrsMixItems(q, *mixItems, mixer->mixCount);
    const bool mixFlushed = !files.outputIsTemp || plat::KFileFlush(FileKernelHandle(q)) == 0;
    const bool mixClosed = xFileClose(q) == 0;
    if (!mixWritten || !mixFlushed || !mixClosed) return Fail(mainWindow, "The QRS-mix file \"" + qName + "\" cannot be written.");
    mixItems.reset();

    // TREND, EVENT, HRV
    if (!AnalysisProgress(kStageTrend, 0)) return 0;
    BuildTrends(files.output, params.recordingHeader, 1, recordName);
    BuildMinuteBlockMap(files.output, params.recordingHeader, recordName);
    // The tables go behind the trend part, where the first BuildTrends left header word 185.
    if (!StoreTables(files.output, templates, classes.get())) {
        ShowMessageBox(mainWindow, "The class table could not be stored!", "ERROR", 0);
        return 0;
    }
    AnalyseSt(files.output, params.recordingHeader, nullptr);
    AnalysePacer(files.output, params.recordingHeader);
    if (!AnalysisProgress(kStageEvent, 0)) return 0;
    AnalyseEvents(files.output, recordName, params.recordingHeader);
    if (!AnalysisProgress(kStageHrv, 0)) return 0;
    AnalyseHrv(files.output, params.recordingHeader);

    tables.reset();
    classes.reset();
    work.reset();
    channel.reset();
    mixer.reset();
    xFileClose(files.recording);
    files.recording = 0;
    // The stages write the result piece by piece without looking at each write: one that
    // failed (a full disk) leaves a result with holes, which must not take the result's name.
    // The error is taken after the flush: a result held in memory meets the disk there.
    const bool flushed = !files.outputIsTemp || plat::KFileFlush(FileKernelHandle(files.output)) == 0;
    const int writeError = files.outputIsTemp ? FileWriteError(files.output) : 0;
    const bool closed = xFileClose(files.output) == 0 && flushed && writeError == 0;
    files.output = 0;
    if (files.outputIsTemp) {
        // The complete result replaces the old one in one step, then the QRS-mix file
        // follows it: a failure at any point leaves the previous files whole, and a kill
        // between the two renames leaves the new 'Q' under its temporary name, which the
        // next run removes.
        // The earlier pair keeps second names until the new result is written into the
        // recording too, so that a failed rename of the QRS-mix file, or a failed write into
        // the recording, can put it back: the recording never keeps a new result beside the
        // earlier QRS-mix file, or one its info block does not tell of.
        const std::string earlier = ResultKeepName(recordName), earlierMix = ResultKeepName(recordName, 'Q');
        plat::KFileDelete(earlier);
        plat::KFileDelete(earlierMix);
        const bool hadResult = plat::KFileExists(yName), hadMix = plat::KFileExists(qName);
        const bool kept = hadResult && plat::KFileLink(yName, earlier);
        const bool keptMix = hadMix && plat::KFileLink(qName, earlierMix);
        auto dropKept = [&] {
            if (kept) plat::KFileDelete(earlier);
            if (keptMix) plat::KFileDelete(earlierMix);
        };
        if (!closed || !plat::KFileReplace(plat::NativePath(files.tempPath), plat::NativePath(yName))) {
            dropKept();
            WriteJournal("  ->-> !!! Wrename( ANAL_TMP_NAME, a_fn) error!!");
            return Fail(mainWindow, writeError ? "The analysis result could not be written (error " +
                                                     std::to_string(writeError) + "); no result file was replaced."
                                               : std::string("The analysis result could not be stored!"));
        }
        files.tempPath.clear();
        if (!plat::KFileReplace(plat::NativePath(files.mixTempPath), plat::NativePath(qName))) {
            WriteJournal("  ->-> !!! Wrename( QRSMIX_TMP_NAME, q_fn) error!!");
            const bool back = kept ? plat::KFileReplace(earlier, yName) : plat::KFileDelete(yName);
            dropKept();
            return Fail(mainWindow, "The QRS-mix file \"" + qName + "\" could not be stored!" +
                                        (!back     ? ""
                                         : kept    ? " The recording keeps its earlier result."
                                                   : " The recording stays without a result."));
        }
        files.mixTempPath.clear();
        if (UpdateTheIH(recordName, kUpdateFull) != 1) {
            WriteJournal("  ->-> !!! UpdateTheIH error!!");
            // The write-back leaves the recording as it was when it fails; the pair it was
            // to match goes, and the earlier one comes back where it could be kept.
            std::string outcome = " The new result files stay; analyse the recording again.";
            if (kept == hadResult && keptMix == hadMix) {
                const bool mixBack = keptMix ? plat::KFileReplace(earlierMix, qName) : plat::KFileDelete(qName);
                const bool back = mixBack && (kept ? plat::KFileReplace(earlier, yName) : plat::KFileDelete(yName));
                if (back) outcome = kept ? " The recording keeps its earlier result." : " The recording stays without a result.";
            }
            dropKept();
            return Fail(mainWindow, "The analysis result could not be written into the recording!" + outcome);
        }
        dropKept();
        return AnalysisProgress(kStageEnd, 0) == 1 ? 1 : 0;
    }
    // A result in the 'Y' working-file buffer stays there; the end of the run writes it back
    // over the old file in one step, so the old file is not deleted here.
    if (UpdateTheIH(recordName, kUpdateFull) != 1) {
        WriteJournal("  ->-> !!! UpdateTheIH error!!");
        return Fail(mainWindow, "The analysis result could not be written into the recording!");
    }
    return AnalysisProgress(kStageEnd, 0) == 1 ? 1 : 0;
}
