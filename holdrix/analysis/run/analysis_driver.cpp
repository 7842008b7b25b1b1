// The full analysis driver.
//   LastAnalysisRun, RunAnalysis
//   (inside: RUN_FILES, ResultIsLoaded, StoreTables, the burst loop MoveMinute, StoreSpikes)
#include "holdrix/analysis/run/analysis_driver.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "holdrix/analysis/beats/beat_block_walk.h"
#include "holdrix/analysis/beats/class_merging.h"
#include "holdrix/analysis/beats/class_table_file.h"
#include "holdrix/analysis/beats/label_copy.h"
#include "holdrix/analysis/beats/nv_classification.h"
#include "holdrix/analysis/beats/qrs_mixer.h"
#include "holdrix/analysis/beats/recording_reader.h"
#include "holdrix/analysis/beats/result_writeback.h"
#include "holdrix/analysis/beats/template_ranking.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/analysis/run/analysis_progress.h"
#include "holdrix/analysis/run/run_parameters.h"
#include "holdrix/base/analysis_claim.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/recording_check.h"
#include "holdrix/recordings/undecodable_blocks.h"
#include "platform/kernel/file.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/paths.h"

namespace {

constexpr int kBurst = 15;
constexpr int kKnownSequenceMinutes = 35;
// The shape-code tolerance mode of the class re-learning.
constexpr int kClassificationMode = 1;
constexpr int kBurstsPerMinute = kSamplesPerMinute / kBurst;
// A result up to this size (some hours) stays in memory through the transfer of the earlier
// beats; a longer one goes to the disk for it.
constexpr std::int64_t kResultHeldThroughTransfer = 8 << 20;
static_assert(kBurst * kBurstsPerMinute == kSamplesPerMinute);

ANALYSIS_RUN_FACTS lastRun;

template <typename T>
std::unique_ptr<T> TryNew() {
    return std::unique_ptr<T>(new (std::nothrow) T());
}

// The run's fixed-size working structures share one buffer of large pages: apart, each is
// fresh memory that costs a page fault every 4 KB as it is first written; together they take
// one or two. A structure is made in it value-initialised, as by `new T()`, and ended by its
// ARENA_PTR; the buffer goes with the run.
constexpr std::size_t ArenaPiece(std::size_t bytes) { return (bytes + 63) & ~std::size_t{63}; }
constexpr std::size_t kArenaBytes = ArenaPiece(sizeof(BEAT_TABLES)) + ArenaPiece(sizeof(BLOCK_INDEX)) +
                                    ArenaPiece(sizeof(DETECTION_CHANNEL)) + ArenaPiece(sizeof(MINUTE_READER)) +
                                    ArenaPiece(sizeof(QRS_MIXER)) + ArenaPiece(sizeof(TEMPLATE_RANKING)) +
                                    ArenaPiece(sizeof(CLASS_ENTRY) * kClassEntries) + ArenaPiece(sizeof(CLASS_WORK)) +
                                    ArenaPiece(kClassTableSize);

struct RUN_ARENA {
    std::uint8_t* base = nullptr;
    std::size_t used = 0;
    RUN_ARENA() : base(static_cast<std::uint8_t*>(plat::AllocLargePageBuffer(kArenaBytes))) {}
    RUN_ARENA(const RUN_ARENA&) = delete;
    RUN_ARENA& operator=(const RUN_ARENA&) = delete;
    ~RUN_ARENA() { plat::FreeLargeBuffer(base, plat::LargePageRound(kArenaBytes)); }
    void* Take(std::size_t bytes) {
        if (!base || used + ArenaPiece(bytes) > kArenaBytes) return nullptr;
        void* at = base + used;
        used += ArenaPiece(bytes);
        return at;
    }
};

template <typename T>
struct ARENA_END {
    void operator()(T* p) const { std::destroy_at(p); }
};
template <typename T>
using ARENA_PTR = std::unique_ptr<T, ARENA_END<T>>;

template <typename T>
ARENA_PTR<T> ArenaNew(RUN_ARENA& arena) {
    void* at = arena.Take(sizeof(T));
    return ARENA_PTR<T>(at ? new (at) T() : nullptr);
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
// behind everything written so far when they left none; `bytes` (kClassTableSize) takes the
// encoded class table.
bool StoreTables(FileHandle file, TEMPLATE_ENTRY* const templates[2], const CLASS_ENTRY* classes, std::uint8_t* bytes) {
    ANALYSIS_FILE_HEADER h;
    long size = 0;
    if (!ReadAnalysisHeader(file, &h, &size)) return false;
    if (h.sectionOffsets[kTemplateLead1Word] == 0) {
        h.sectionOffsets[kTemplateLead1Word] = static_cast<std::uint32_t>(size);
        std::uint8_t head[kAnalysisHeaderSize];
        EncodeAnalysisHeader(h, head);
        if (xFileSeek(file, 0, 0) != 0 || f_FileWrite(head, sizeof head, 1, file) != 1) return false;
    }
    EncodeClassTable(classes, bytes);
    return SaveTemplateAndClassTables(file, templates[0], templates[1], bytes);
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

// What one run carries from stage to stage. The members are in the order the run makes
// them, so that they are let go in the reverse order on every way out: the files first
// (which deletes the temporaries of a run that did not finish), the buffers after them.
struct ANALYSIS_RUN {
    ANALYSIS_RUN(plat::HWND window, const char* record) : mainWindow(window), recordName(record) {}
    plat::HWND mainWindow;
    const char* recordName;
    RUN_ARENA arena;
    RUN_PARAMETERS params{};
    int recordingTest = 0;
    float scaleA = 0, scaleB = 0, scaleC = 0;
    std::string yName, qName;
    ARENA_PTR<BEAT_TABLES> tables;
    std::unique_ptr<QRSMIX_LIST> mixItems;
    ARENA_PTR<BLOCK_INDEX> index;
    ARENA_PTR<DETECTION_CHANNEL> channel;
    ARENA_PTR<MINUTE_READER> reader;
    ARENA_PTR<QRS_MIXER> mixer;
    std::uint32_t spikeTotal = 0;
    int rows = 0;
    int minutes = 0;
    std::unique_ptr<PACER_SPIKE_LIST> spikes;
    RUN_FILES files;
    std::uint8_t matchLimit[2] = {0, 0};
    std::uint8_t artefactLimit[2] = {0, 0};
    ANALYSIS_FILE_HEADER header{};
    MOVE_STATE move{};
    TEMPLATE_ENTRY* templates[2] = {nullptr, nullptr};
    CLASS_ENTRY* classes = nullptr;  // in the arena
    ARENA_PTR<CLASS_WORK> work;
};

// A stage that stops on a failure: says why, and the run ends.
bool Stop(const ANALYSIS_RUN& run, const std::string& text) {
    Fail(run.mainWindow, text);
    return false;
}

// The run's parameters, the recording test, the amplitude scales and the result names.
bool LoadParameters(ANALYSIS_RUN& run) {
    if (!LoadRunParameters(run.mainWindow, run.recordName, &run.params)) return false;
    WriteJournal("  ->-> ... anal <END load pars>");
    if (!AnalysisProgress(kStageStart, 0)) return false;
    run.recordingTest = IH_RR_test(run.recordName);
    WriteJournal("  ->-> ... anal <END IH_RR_test>");

    const std::uint8_t* h = run.params.recordingHeader;
    run.scaleA = static_cast<float>(h[18] | (h[19] << 8));
    run.scaleB = static_cast<float>(h[22] | (h[23] << 8)) * 1000.0f;
    run.scaleC = static_cast<float>(h[20] | (h[21] << 8));
    run.yName = MakeResultFileName(run.recordName, 'Y');
    run.qName = MakeResultFileName(run.recordName, 'Q');
    return !run.yName.empty();
}

// ALLOC: the buffers of the run.
bool AllocateBuffers(ANALYSIS_RUN& run) {
    run.tables = ArenaNew<BEAT_TABLES>(run.arena);
    if (!run.tables) return false;
    try {
        PrepareBeatTables(run.tables.get());
    } catch (const std::bad_alloc&) {
        return false;
    }
    run.mixItems = TryNew<QRSMIX_LIST>();
    try {
        // Reserved, not filled: the items are made as the beats come.
        if (run.mixItems) run.mixItems->reserve(kQrsMixCapacity);
    } catch (const std::bad_alloc&) {
        run.mixItems.reset();
    }
    if (!run.mixItems) {
        ShowMessageBox(run.mainWindow, "QRSMIX malloc error!", "ERROR", 0);
        return false;
    }
    run.index = ArenaNew<BLOCK_INDEX>(run.arena);
    run.channel = ArenaNew<DETECTION_CHANNEL>(run.arena);
    run.reader = ArenaNew<MINUTE_READER>(run.arena);
    run.mixer = ArenaNew<QRS_MIXER>(run.arena);
    if (!run.index || !run.channel || !run.reader || !run.mixer) {
        ShowMessageBox(run.mainWindow, "malloc error!", "ERROR", 0);
        return false;
    }
    return AnalysisProgress(kStageAlloc, 0) != 0;
}

// Fill: the block index of the recording, the number of minutes and the spike list.
bool FillBlockIndex(ANALYSIS_RUN& run) {
    std::uint8_t indexHeader[kRecordingHeaderCopySize];
    // The recording is checked whole before anything is written: a damaged one is refused
    // as it is; one cut inside a minute is analysed up to the cut, and said so.
    const RECORDING_CHECK check = CheckRecording(run.recordName, run.index.get(), indexHeader, &run.spikeTotal);
    if (check.status == kRecordingRefused) return Stop(run, check.message);
    if (check.status == kRecordingCut) {
        WriteJournal("  ->-> ... anal <cut recording>");
        ShowMessageBox(run.mainWindow, check.message.c_str(), "WARNING", 0);
    }
    lastRun.cutMinute = check.status == kRecordingCut ? check.minutes + 1 : 0;
    run.rows = check.minutes;
    run.minutes = static_cast<std::int16_t>(run.rows);
    if (run.minutes <= 0) return false;
    run.spikes = TryNew<PACER_SPIKE_LIST>();
    try {
        // Room for every spike the block index counted: a list of 4 x blocks + 410 bytes
        // holds about one spike a minute, and a paced recording has one a beat.
        const std::size_t least = (4u * static_cast<unsigned>(run.rows) + 410u) / 4u;
        if (run.spikes)
            run.spikes->entries.resize(std::max<std::size_t>(least, static_cast<std::size_t>(run.spikeTotal) + 103u));
    } catch (const std::bad_alloc&) {
        run.spikes.reset();
    }
    if (!run.spikes) {
        ShowMessageBox(run.mainWindow, "malloc error!", "ERROR", 0);
        return false;
    }
    WriteJournal("  ->-> ... anal <END malloc>");
    return AnalysisProgress(kStageFill, run.minutes) != 0;
}

// The recording to read and the output the result goes into.
bool OpenRunFiles(ANALYSIS_RUN& run) {
    RUN_FILES& files = run.files;
    // A loaded record is read from its working-file buffer.
    files.recording = xFileOpen(run.recordName, "rb");
    if (!files.recording) {
        WriteJournal("  ->-> ... f_open error <d_fn>");
        return Stop(run, std::string("The recording \"") + run.recordName + "\" cannot be opened.");
    }
    // The result goes into the 'Y' working-file buffer when the record is the loaded one
    // (the end handling writes it back), else into the run's temporary file beside the
    // recording that takes the result file's name only when the run is complete.
    if (ResultIsLoaded(run.yName)) {
        files.output = xFileOpen(run.yName.c_str(), "w+b");
        if (!files.output) return Stop(run, "The result file \"" + run.yName + "\" cannot be opened.");
        EmptyMemoryFile(files.output);
    } else {
        files.tempPath = ResultTempName(run.recordName, 'Y');
        files.output = CreateRunFile(files.tempPath);
        if (!files.output) {
            const int error = plat::LastError();
            files.tempPath.clear();
            return Stop(run, "The temporary result file \"" + ResultTempName(run.recordName, 'Y') +
                                 "\" cannot be made (error " + std::to_string(error) + ").");
        }
        files.outputIsTemp = true;
        // The later stages read the result over and over: it stays in memory for the run
        // and goes to the disk once, at the flush before the rename.
        plat::KFileHold(FileKernelHandle(files.output));
    }
    WriteJournal("  ->-> ... anal <END anal_fopen>");
    return true;
}

// The detector, its rings and the beat check as at the recording's start, counting the
// samples from `firstSample` of the recording on; the matching tables are the run's.
void StartDetection(ANALYSIS_RUN& run, std::uint32_t firstSample) {
    DETECTION_CHANNEL* ch = run.channel.get();
    const bool thirdLead = run.index->channelFlags[kFlagCh3] != 0;
    SetUpDetectionChannel(ch, run.scaleA, run.scaleB, run.scaleC, thirdLead, run.params.intensiveFilter != 0);
    InitBeatMatching(ch, run.tables.get(), run.matchLimit[0], run.matchLimit[1]);
    ch->spikeSwitch = run.params.pacerSwitch ? 1 : 0;
    run.move.sampleCounter = firstSample - 8;
    run.move.detectionPos = 0;
    std::memset(run.move.lastFour, 0, sizeof run.move.lastFour);
}

// Set-up of the channel, the matching tables and the file's start.
bool SetUpChannel(ANALYSIS_RUN& run) {
    DETECTION_CHANNEL* ch = run.channel.get();
    const RUN_PARAMETERS& params = run.params;
    // The beat check's noise limits of leads 1 and 2 are the match percentages of the
    // record (bytes 86 and 87); the artefact percentages (89, 90) serve the short-run
    // relabelling alone.
    run.matchLimit[0] = params.switches[0];
    run.matchLimit[1] = params.switches[1];
    run.artefactLimit[0] = params.switches[3];
    run.artefactLimit[1] = params.switches[4];
    run.move = MOVE_STATE{};
    StartDetection(run, 0);
    run.header = params.header;
    if (!StartAnalysisFile(run.files.output, &run.header)) return Stop(run, "The result file cannot be written.");
    InitMinuteReader(run.reader.get(), run.index.get(), run.files.recording, params.pacerSwitch != 0);
    InitQrsMixer(run.mixer.get(), ch, run.files.output, run.mainWindow, run.mixItems.get(), run.spikes.get(),
                 static_cast<std::uint32_t>(run.rows));
    ch->handoff = DetectionHandoff;
    ch->handoffUser = run.mixer.get();
    return true;
}

// A minute without signal (a damaged minute an import kept, channel blocks that do not
// decode) holds no beat, and no beat or RR is made of its edges: the detection ends before
// it as at the recording's end, its samples are passed over, and the first minute with
// signal behind it is analysed as at the recording's start (detector, rings and beat check
// begun afresh, its first beat without an RR of its own: the beat list crosses the stretch
// with fillers).
bool PassMinuteWithoutSignal(ANALYSIS_RUN& run, int minute, bool* inGap) {
    if (MinuteWithoutSignal(run.reader.get())) {
        run.move.readPos = (run.move.readPos + kSamplesPerMinute) & kDecoderRingMask;
        *inGap = true;
        return true;
    }
    if (*inGap) {
        const std::uint32_t first = static_cast<std::uint32_t>(minute) * kSamplesPerMinute;
        StartDetection(run, first);
        run.mixer->sampleBase = first;
        *inGap = false;
    }
    return false;
}

// RDET: every minute through the detection, then the end of the beat list.
bool DetectBeats(ANALYSIS_RUN& run) {
    DETECTION_CHANNEL* ch = run.channel.get();
    WriteJournal("  ->-> ... anal <START burst anal>");
    {
        // A channel block that does not decode is read as the zero line; they are said
        // together, once, by the minutes they lie in.
        UNDECODABLE_TALLY undecodable;
        bool inGap = false;
        for (int m = 0; m < run.minutes; ++m) {
            if (!AnalysisProgress(kStageRdet, m)) return false;
            ReadMinute(run.reader.get(), m, &run.mixer->pacerMarker);
            if (PassMinuteWithoutSignal(run, m, &inGap)) continue;
            MoveMinute(ch, run.reader.get(), &run.move, run.spikes.get());
        }
        TellUndecodableMinutes(run.recordName, *run.index, undecodable);
    }
    ch->handoff = nullptr;
    ch->handoffUser = nullptr;
    if (!EndBeatList(run.mixer.get(), &run.header, run.spikeTotal)) return Stop(run, "The beat list cannot be written.");
    WriteJournal("  ->-> ... anal <END burst anal>");
    lastRun.minutes = run.minutes;
    lastRun.records = run.mixer->beatsEmitted;
    lastRun.fillers = run.mixer->fillers;
    lastRun.mixItems = run.mixer->mixCount;
    lastRun.spikes = run.spikes->count;
    lastRun.missingMinutes = run.reader->missingMinutes;
    lastRun.detections = run.mixer->detections;
    run.spikes.reset();
    run.reader.reset();
    return AnalysisProgress(kStageNvClass, 0) != 0;
}

// NVCLASS: template ranking, the class table and the N/V classification passes.
bool ClassifyBeats(ANALYSIS_RUN& run) {
    BEAT_TABLES* tables = run.tables.get();
    const DETECTION_CHANNEL* ch = run.channel.get();
    FileHandle output = run.files.output;
    {
        char line[120];
        std::snprintf(line, sizeof line, "  ->-> ... anal <QRS_CLASS ch1:%d, ch2:%d", tables->nodeCounter[0],
                      tables->nodeCounter[1]);
        WriteJournal(line);
    }
    KnownBeatSequence = -1;
    if (run.minutes < kKnownSequenceMinutes) KnownBeatSequence = FindKnownBeatSequence(output);
    SetRhythmRunValues(*run.index, run.params, run.recordingTest, run.minutes, KnownBeatSequence);
    run.index.reset();
    run.templates[0] = tables->templates[0].data();
    run.templates[1] = tables->templates[1].data();
    {
        std::uint16_t* const trees[2] = {tables->tree[0].data(), tables->tree[1].data()};
        auto ranking = ArenaNew<TEMPLATE_RANKING>(run.arena);
        if (!ranking) return false;
        QRS_CLASS_I(run.templates, trees, ch->levels, ranking.get());
    }
    for (auto& tree : tables->tree) SHAPE_TREE_STORE().swap(tree);  // the work buffers
    if (void* at = run.arena.Take(sizeof(CLASS_ENTRY) * kClassEntries)) run.classes = new (at) CLASS_ENTRY[kClassEntries]();
    run.work = ArenaNew<CLASS_WORK>(run.arena);
    if (!run.classes || !run.work) {
        ShowMessageBox(run.mainWindow, "malloc error!", "ERROR", 0);
        return false;
    }
    CLASS_ENTRY* classes = run.classes;
    MergeLeadClasses(output, run.templates, classes);
    ClassifyTemplates(output, classes, run.work.get(), ch->levels, run.matchLimit);
    VReviewPass(output, classes, run.work.get(), ch->levels);
    BPass(output, classes, run.work.get(), ch->levels);
    for (int c = 0; c < kClassEntries; ++c) classes[c].label = classes[c].newLabel;
    return true;
}

// RRBUFF and SFIB: labels into the beats, the rhythm features and the mix classes; the RR
// buffers of a recording whose test failed.
bool RelabelAndAnalyseRhythm(ANALYSIS_RUN& run) {
    RUN_FILES& files = run.files;
    CLASS_ENTRY* classes = run.classes;
    if (!AnalysisProgress(kStageRrBuff, 0)) return false;
    PropagateLabels(files.output, classes);
    RelabelShortRuns(files.output, classes, run.artefactLimit);
    QRS_CLASS_II(classes, run.channel->levels, kClassificationMode);

    if (!AnalysisProgress(kStageSfib, 0)) return false;
    CollectRhythmFeatures(files.output);
    AnalyseRhythm(files.output);
    AssignMixClasses(files.output, classes, run.mixItems->data(), run.mixer->mixCount);
    if (run.recordingTest == 0) {
        // The transfer of an earlier analysis's beats holds the whole beat list decoded: a
        // long result is on the disk meanwhile, so that the two are not in memory together.
        // A short one stays: its pages would only be written out and read back.
        plat::KFile* held = files.outputIsTemp ? FileKernelHandle(files.output) : nullptr;
        if (held && plat::KFileSize(held) <= kResultHeldThroughTransfer) held = nullptr;
        if (held) plat::KFileRelease(held);
        ChgTheRR_Buff(files.recording, files.output, run.mixItems->data(), run.mixer->mixCount);
        if (held) plat::KFileHold(held);
    }
    return true;
}

// The QRS-mix file, with the classes the mix items were given: into the 'Q' buffer of a
// loaded record, else into the run's temporary file renamed behind the result file.
bool WriteQrsMixFile(ANALYSIS_RUN& run) {
    RUN_FILES& files = run.files;
    const std::string& qName = run.qName;
    FileHandle q = 0;
    if (files.outputIsTemp) {
        q = CreateRunFile(ResultTempName(run.recordName, 'Q'));
        if (q) files.mixTempPath = ResultTempName(run.recordName, 'Q');
    } else {
        q = xFileOpen(qName.c_str(), "w+b");
        // A loaded 'Q' file is made anew too: a shorter list must not keep the old one's tail.
        if (q) EmptyMemoryFile(q);
    }
    if (!q) return Stop(run, "The QRS-mix file \"" + qName + "\" cannot be made (error " +
                                 std::to_string(plat::LastError()) + ").");
    const bool mixWritten = WriteQrsMixItems(q, *run.mixItems, run.mixer->mixCount);
    const bool mixFlushed = !files.outputIsTemp || plat::KFileFlush(FileKernelHandle(q)) == 0;
    const bool mixClosed = xFileClose(q) == 0;
    if (!mixWritten || !mixFlushed || !mixClosed) return Stop(run, "The QRS-mix file \"" + qName + "\" cannot be written.");
    run.mixItems.reset();
    return true;
}

// TREND, EVENT, HRV.
bool RunTrendEventHrv(ANALYSIS_RUN& run) {
    FileHandle output = run.files.output;
    const std::uint8_t* header = run.params.recordingHeader;
    if (!AnalysisProgress(kStageTrend, 0)) return false;
    BuildTrends(output, header, 1, run.recordName);
    BuildMinuteBlockMap(output, header, run.recordName);
    // The tables go behind the trend part, where the first BuildTrends left header word 185.
    auto* classBytes = static_cast<std::uint8_t*>(run.arena.Take(kClassTableSize));
    if (!classBytes || !StoreTables(output, run.templates, run.classes, classBytes)) {
        ShowMessageBox(run.mainWindow, "The class table could not be stored!", "ERROR", 0);
        return false;
    }
    AnalyseSt(output, header, nullptr);
    AnalysePacer(output, header);
    if (!AnalysisProgress(kStageEvent, 0)) return false;
    AnalyseEvents(output, run.recordName, header);
    if (!AnalysisProgress(kStageHrv, 0)) return false;
    AnalyseHrv(output, header);
    return true;
}

// The buffers go, the recording and the output are closed; false when the output was not
// written whole (`writeError` then holds the error of the write that failed, if known).
bool CloseRun(ANALYSIS_RUN& run, int* writeError) {
    RUN_FILES& files = run.files;
    run.tables.reset();
    run.classes = nullptr;
    run.work.reset();
    run.channel.reset();
    run.mixer.reset();
    xFileClose(files.recording);
    files.recording = 0;
    // The stages write the result piece by piece without looking at each write: one that
    // failed (a full disk) leaves a result with holes, which must not take the result's name.
    // The error is taken after the flush: a result held in memory meets the disk there.
    const bool flushed = !files.outputIsTemp || plat::KFileFlush(FileKernelHandle(files.output)) == 0;
    *writeError = files.outputIsTemp ? FileWriteError(files.output) : 0;
    const bool closed = xFileClose(files.output) == 0 && flushed && *writeError == 0;
    files.output = 0;
    return closed;
}

// The temporary result and QRS-mix files take the result's names, and the recording's
// info block is written; on a failure the earlier pair comes back where it can.
int ReplaceResultFiles(ANALYSIS_RUN& run, bool closed, int writeError) {
    RUN_FILES& files = run.files;
    const char* recordName = run.recordName;
    const std::string& yName = run.yName;
    const std::string& qName = run.qName;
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
        return Fail(run.mainWindow, writeError ? "The analysis result could not be written (error " +
                                                     std::to_string(writeError) + "); no result file was replaced."
                                               : std::string("The analysis result could not be stored!"));
    }
    files.tempPath.clear();
    if (!plat::KFileReplace(plat::NativePath(files.mixTempPath), plat::NativePath(qName))) {
        WriteJournal("  ->-> !!! Wrename( QRSMIX_TMP_NAME, q_fn) error!!");
        const bool back = kept ? plat::KFileReplace(earlier, yName) : plat::KFileDelete(yName);
        dropKept();
        return Fail(run.mainWindow, "The QRS-mix file \"" + qName + "\" could not be stored!" +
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
        return Fail(run.mainWindow, "The analysis result could not be written into the recording!" + outcome);
    }
    dropKept();
    return AnalysisProgress(kStageEnd, 0) == 1 ? 1 : 0;
}

// The end of the run: the result takes its place and the recording's info block is
// written; 1 when the END report returned 1.
int StoreResult(ANALYSIS_RUN& run) {
    int writeError = 0;
    const bool closed = CloseRun(run, &writeError);
    if (run.files.outputIsTemp) return ReplaceResultFiles(run, closed, writeError);
    // A result in the 'Y' working-file buffer stays there; the end of the run writes it back
    // over the old file in one step, so the old file is not deleted here.
    if (UpdateTheIH(run.recordName, kUpdateFull) != 1) {
        WriteJournal("  ->-> !!! UpdateTheIH error!!");
        return Fail(run.mainWindow, "The analysis result could not be written into the recording!");
    }
    return AnalysisProgress(kStageEnd, 0) == 1 ? 1 : 0;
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
    ANALYSIS_RUN run(mainWindow, recordName);
    const bool done = LoadParameters(run) && AllocateBuffers(run) && FillBlockIndex(run) && OpenRunFiles(run) &&
                      SetUpChannel(run) && DetectBeats(run) && ClassifyBeats(run) && RelabelAndAnalyseRhythm(run) &&
                      WriteQrsMixFile(run) && RunTrendEventHrv(run);
    return done ? StoreResult(run) : 0;
}
