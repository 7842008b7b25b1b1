// Detection, QRS mixer and classification over a sample array into a result file.
//   RunClassifiedBeatList
#include "classify_run.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "holdrix/analysis/beats/beat_list_blocks.h"
#include "holdrix/analysis/beats/class_merging.h"
#include "holdrix/analysis/beats/detection_channel.h"
#include "holdrix/analysis/beats/nv_classification.h"
#include "holdrix/analysis/beats/qrs_mixer.h"
#include "holdrix/analysis/beats/template_ranking.h"
#include "tools/output_file.h"

namespace {

// Compares the whole word, so a label with a further bit set falls into kRowOther. The result, 0
// to 6, indexes classCount and beatCount of the summary.
int RowOf(std::uint16_t label) {
    switch (label) {
        case kLabelN: return kRowN;
        case kLabelV: return kRowV;
        case kLabelB: return kRowB;
        case kLabelA: return kRowA;
        case kLabelNoWidth: return kRowNoWidth;
        case kLabelUndecided: return kRowUndecided;
        default: return kRowOther;
    }
}

}  // namespace

// Works in three steps on one temporary file: detection feeds the mixer, which gets the file to
// write to; the classification passes then read that file back; last the summary is filled and the
// file renamed. The variable ok carries a failure through the later stages, so the closing and the
// tidying at the end still run. After a failure the summary may be partly filled.
bool RunClassifiedBeatList(const std::vector<std::vector<std::uint16_t>>& samples, const HARNESS_OPTIONS& options,
                           const std::string& path, CLASSIFY_SUMMARY* summary, std::string* error) {
    *summary = CLASSIFY_SUMMARY{};
    if (samples.size() < 2 || samples.size() > 3) {
        *error = "two or three leads needed";
        return false;
    }
    auto ch = std::make_unique<DETECTION_CHANNEL>();
    auto tables = std::make_unique<BEAT_TABLES>();
    PrepareBeatTables(tables.get());
    SetUpDetectionChannel(ch.get(), options.a, options.b, options.c, samples.size() == 3, options.intensiveFilter);
    InitBeatMatching(ch.get(), tables.get(), options.noiseLimit[0], options.noiseLimit[1]);

    // Written under a temporary name, renamed over PATH when whole: a write that fails leaves
    // an earlier result as it was.
    *error = OutputFileRefusal(path);
    // Asked before anything is created, so a refused path leaves no temporary file behind.
    if (!error->empty()) return false;
    const std::string temporary = TemporaryOutputPath(path);
    // Opened for writing and reading, since the classification passes work on the same handle
    // after detection.
    FileHandle file = FileOpen(temporary.c_str(), "w+b");
    if (!file) {
        *error = "cannot create " + path;
        return false;
    }
    ANALYSIS_FILE_HEADER header = NewAnalysisHeader();
    auto mixer = std::make_unique<QRS_MIXER>();
    auto items = std::make_unique<QRSMIX_LIST>(kQrsMixCapacity);
    PACER_SPIKE_LIST spikes;
    spikes.entries.resize(4096);
    // 7500 samples make a minute, and one is added for the minute begun: 18000 samples give 2 + 1
    // = 3.
    const std::uint32_t minutes = static_cast<std::uint32_t>(samples[0].size() / 7500 + 1);
    bool ok = StartAnalysisFile(file, &header);
    InitQrsMixer(mixer.get(), ch.get(), file, nullptr, items.get(), &spikes, minutes);
    ch->handoff = DetectionHandoff;
    ch->handoffUser = mixer.get();
    // With two leads the third entry stays at 255 for the whole run.
    std::uint16_t leads[3] = {255, 255, 255};
    // The first lead sets the length for all, so the others must hold at least as many samples.
    const std::size_t length = samples[0].size();
    // Detection runs after each burst of 15 samples, the last one shorter: 40 samples go in as 15,
    // 15 and 10. Values above 511 are cut to 511 on the way.
    for (std::size_t i = 0; ok && i < length; i += 15) {
        for (std::size_t k = i; k < std::min(length, i + 15); ++k) {
            for (std::size_t l = 0; l < samples.size(); ++l) leads[l] = std::min<std::uint16_t>(samples[l][k], 511);
            AppendSample(ch.get(), leads);
        }
        RunDetectionStages(ch.get());
    }
    ch->handoff = nullptr;
    ch->handoffUser = nullptr;
    ok = ok && EndBeatList(mixer.get(), &header, 0);
    summary->records = mixer->beatsEmitted;
    summary->mixItems = mixer->mixCount;

    // Classification, in the order of a full analysis.
    TEMPLATE_ENTRY* const templates[2] = {tables->templates[0].data(), tables->templates[1].data()};
    std::uint16_t* const trees[2] = {tables->tree[0].data(), tables->tree[1].data()};
    auto ranking = std::make_unique<TEMPLATE_RANKING>();
    auto classes = std::make_unique<CLASS_ENTRY[]>(kClassEntries);
    auto work = std::make_unique<CLASS_WORK>();
    const LEVEL_TABLE& levels = ch->levels;
    if (ok) {
        QRS_CLASS_I(templates, trees, levels, ranking.get());
        summary->templates[0] = ranking->nodeCounter[0];
        summary->templates[1] = ranking->nodeCounter[1];
        const TEMPLATE_ENTRY* const merged[2] = {templates[0], templates[1]};
        // Each pass needs what the one before left in the classes and in work, and the chain stops
        // at the first that fails.
        ok = MergeLeadClasses(file, merged, classes.get()) &&
             ClassifyTemplates(file, classes.get(), work.get(), levels, options.noiseLimit) &&
             VReviewPass(file, classes.get(), work.get(), levels) && BPass(file, classes.get(), work.get(), levels);
    }
    if (ok) {
        // The passes leave their decision in newLabel. It has to be copied before the beats are
        // visited, as they and the later steps read label.
        for (int i = 0; i < kClassEntries; ++i) classes[i].label = classes[i].newLabel;
        // Each beat takes its class's label for the comparison.
        ok = ForEachBeatBlock(file, true, [&](BEAT_BLOCK& block) {
            for (int k = 0; k < block.count; ++k) {
                BEAT_RECORD& r = block.records[k];
                // Beats without a class keep their label and are missing from beatCount.
                if (r.classIndex == kNoClass) continue;
                const CLASS_ENTRY& c = classes[r.classIndex & 1023];
                // Counted under the class's label before the test below, so a beat that keeps its
                // own label still counts for its class.
                summary->beatCount[RowOf(c.label)] += 1;
                if (!(c.label & kLabelUndecided) && !(r.label & kLabelKeep)) r.label = c.label;
            }
        });
        ok = ok && QRS_CLASS_II(classes.get(), levels, 1) &&
             AssignMixClasses(file, classes.get(), items->data(), mixer->mixCount);
    }
    for (int k = 0; ok && k < work->count; ++k) {
        const CLASS_STATS& s = work->stats[k];
        const CLASS_ENTRY& c = classes[s.classIndex];
        char line[256];
        std::snprintf(line, sizeof line,
                      "class %u pop=%u codes=%u,%u label=%u counted=%d width=%lld,%lld score=%lld,%lld atrial=%lld "
                      "ptp=%lld,%lld",
                      s.classIndex, c.population, c.code[0], c.code[1], c.label, s.counted,
                      static_cast<long long>(s.width[0]), static_cast<long long>(s.width[1]),
                      static_cast<long long>(s.score[0]), static_cast<long long>(s.score[1]),
                      static_cast<long long>(s.atrialPercent), static_cast<long long>(s.peakToPeak[0]),
                      static_cast<long long>(s.peakToPeak[1]));
        // Longer lines are cut by snprintf to 255 characters.
        summary->classLines.push_back(line);
    }
    for (int i = 0; i < kClassEntries; ++i) {
        if (classes[i].population == 0) continue;
        ++summary->classes;
        ++summary->classCount[RowOf(classes[i].label)];
    }
    // Takes the table pointers out of the channel: tables was declared after ch and is destroyed
    // before it.
    InitBeatMatching(ch.get(), nullptr, options.noiseLimit[0], options.noiseLimit[1]);
    // Buffered data may be written only on closing, so a full disk can show up first here. It must
    // precede FinishOutputFile, which gets ok to decide between the new and the earlier result.
    if (FileClose(file) != 0) ok = false;
    if (!ok) *error = "a stage of the beat list failed on " + path + "; " + path + " was left as it was";
    return FinishOutputFile(temporary, path, ok, error);
}
