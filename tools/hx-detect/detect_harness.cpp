// Test support for detection: the burst loop, the sample and reference readers and the
// beat-by-beat comparison.
//   RunDetectionHarness, ReadSampleText, ReadReferenceBeats, IsBeatLabel, MatchBeats,
//   CountClassified
#include "detect_harness.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "holdrix/analysis/beats/detection_channel.h"
#include "tools/input_file.h"

namespace {

// Hands each line that is neither blank nor a '#' comment to visit(fields, where), where
// `where` is "path:line" for its messages; stops at the first line visit refuses.
template <typename Visit>
bool ForEachDataLine(const std::string& path, std::string* error, Visit visit) {
    if (const std::string refusal = InputRefusal(path); !refusal.empty()) {
        *error = refusal;
        return false;
    }
    std::ifstream in(path);
    if (!in) {
        *error = "cannot open " + path;
        return false;
    }
    std::string line;
    std::size_t lineNo = 0;
    while (std::getline(in, line)) {
        // Comment and empty lines are counted too, so the number in a message is the one an editor
        // shows.
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        if (!visit(fields, path + ":" + std::to_string(lineNo))) return false;
    }
    return true;
}

// A reference of no beat gives nothing to compare with.
bool NoBeats(const std::string& path, std::string* error) {
    *error = path + " holds no reference beat (a position and a label a line)";
    // The fixed false lets ReadReferenceBeats use this as the last operand of its condition,
    // setting the message and failing in one step.
    return false;
}

// Reaches Handoff through handoffUser and ties the channel's ring of context slots to the result
// list. Slots hold indexes and not pointers, because out grows with each beat and may move its
// elements.
struct HandoffContext {
    std::vector<HARNESS_DETECTION>* out;
    bool classify;
    long slotDetection[kContextSlots];  // index into out of each slot's beat, -1 none
};

// The mixer's per-beat work on the newest slot, and the decision of the slot three behind.
void MeasureAndDecide(DETECTION_CHANNEL* ch, const DETECTION& beat, HandoffContext* ctx) {
    const int leads = ch->rings.thirdLead ? 3 : 2;
    // The same shift by 8 samples as in the position Handoff stores: a peak at sample 1000 gives
    // 1008 in both.
    const std::uint32_t beatTime = beat.peakSample + 8;
    const int slot = ch->contextSlot;
    CollectPaceSpikes(ch, beat.peakPos, beat.peakPos, beatTime);
    CheckArtefactMarks(ch, beat.peakPos, beat.peakPos);
    for (int l = 0; l < leads; ++l) {
        BEAT_CONTEXT* c = CurrentContext(ch, l);
        MeasureBeat(ch, beat.peakPos, beat.peakPos, beatTime, c);
        c->measured = 1;
        c->ringPosition = c->secondRingPosition = beat.peakPos;
        c->beatTime = c->referenceTime = beatTime;
        c->detectorByte[0] = ch->noise.lead[l].baselineNoiseState;
        c->detectorByte[1] = ch->noise.lead[l].beatNoiseState;
    }
    // Handoff has just appended this beat, so its entry is the last one of out.
    ctx->slotDetection[slot] = static_cast<long>(ctx->out->size()) - 1;
    // The slot after the newest is the oldest of the ring. Until it has been measured the ring
    // isn't full, and the function returns without deciding any beat.
    if (!ch->contexts[0][(slot + 1) % kContextSlots].measured) return;
    MeasureValleyDepth(ch, slot);
    UpdateFlutterState(ch, slot);
    // Overrides what UpdateFlutterState has just set, so it must stay between that call and the
    // copying into the contexts.
    if (ch->detector.altMode) ch->measure.flutterState = 1;
    for (int l = 0; l < 2; ++l) CurrentContext(ch, l)->flutter = ch->measure.flutterState;
    for (int l = 0; l < leads; ++l) {
        BEAT_CONTEXT* c = CurrentContext(ch, l);
        BEAT_NOISE_SUMMARY s{l + 1, beat.peakPos, beat.rr[0], c->peakToPeak, c->qrsWidth, c->detectorValue[0],
                             c->detectorValue[2], c->flutter};
        // Both scores are taken before PushBeatNoiseRecord adds this beat to the lead's noise
        // records.
        c->noiseScore[0] = static_cast<std::uint32_t>(BeatNoiseScore(*ch, s));
        c->noiseScore[1] = static_cast<std::uint32_t>(BeatShapeNoiseScore(*ch, s));
        PushBeatNoiseRecord(&ch->noise.lead[l], BEAT_NOISE_RECORD{1, c->peakToPeak, c->detectorValue[0],
                                                                  c->detectorValue[1], c->detectorValue[2], c->flutter});
    }
    // A beat is decided once three later ones are measured, so the last three of a recording stay
    // undecided. Adding kContextSlots keeps the number from going negative; in a ring of 8, slot 1
    // would lead to (1 + 8 - 3) % 8 = 6.
    const int k = (slot + kContextSlots - 3) % kContextSlots;
    const std::uint16_t result = CheckBeat(ch, k);
    HARNESS_DETECTION* d = ctx->slotDetection[k] >= 0 ? &(*ctx->out)[static_cast<std::size_t>(ctx->slotDetection[k])] : nullptr;
    // Beats without a label and artefacts are kept out of the templates. Of the others, each of
    // the first two leads counts only if it has a label of its own.
    if (result != kLabelNone && result != kLabelArtefact) {
        for (int l = 0; l < 2; ++l) {
            BEAT_CONTEXT* c = &ch->contexts[l][k];
            if (c->labelWord == kLabelNone) continue;
            ShapeTreeClassify(c, ch->levels);
            AddBeatToTemplate(ch->beatTables->templates[l].data(), *c);
            if (d) d->shapeCode[l] = c->shapeCode;
        }
    }
    if (d) {
        const BEAT_CONTEXT& c1 = ch->contexts[0][k];
        const BEAT_CONTEXT& c2 = ch->contexts[1][k];
        d->decided = true;
        d->result = result;
        // Lead 1 gives the reason unless it has no label; then lead 2 does. The ectopy score is
        // the sum of both leads.
        d->reason = c1.labelWord != kLabelNone ? c1.decisionReason : c2.decisionReason;
        d->ectopyScore = c1.ectopyScore + c2.ectopyScore;
    }
}

// Called by the detection stages for each beat found. It records the beat with the channel's state
// at that moment, measures it in one of two ways depending on classify, and moves the ring on to
// the next slot.
void Handoff(DETECTION_CHANNEL* ch, const DETECTION& beat, void* user) {
    auto* ctx = static_cast<HandoffContext*>(user);
    const int leads = ch->rings.thirdLead ? 3 : 2;
    // Runs only without classification; otherwise MeasureAndDecide fills the contexts. This simple
    // form takes the range of the 25 raw samples around the peak, so a highest value of 300 and a
    // lowest of 210 give 90.
    for (int l = 0; l < leads && !ctx->classify; ++l) {
        BEAT_CONTEXT* c = CurrentContext(ch, l);
        // 65536 lies above any 16-bit sample, so the first one read replaces it.
        int hi = 0, lo = 1 << 16;
        for (int k = -12; k <= 12; ++k) {
            int v = ch->rings.raw[l][(beat.peakPos + k) & kRingMask];
            hi = std::max(hi, v);
            lo = std::min(lo, v);
        }
        c->windowMaximum = hi;
        c->windowMinimum = lo;
        c->peakToPeak = static_cast<std::uint16_t>(hi - lo);
        c->measured = 1;
    }
    NoteBeatForWaveCheck(&ch->wave);
    HARNESS_DETECTION d{};
    d.peakSample = beat.peakSample;
    // Read as signed, so a peak counted back past the first sample stays a small number:
    // 0xFFFFFFFE is -2 and gives position 6.
    d.position = static_cast<std::int64_t>(static_cast<std::int32_t>(beat.peakSample)) + 8;
    d.rr = beat.rr[0];
    d.altMode = ch->detector.altMode;
    d.waveReason = ch->wave.waveReason;
    d.waveDetected = ch->wave.waveDetected;
    d.flatState = ch->wave.flatState;
    // Must come before MeasureAndDecide, which looks for this beat at the end of the list.
    ctx->out->push_back(d);
    if (ctx->classify) MeasureAndDecide(ch, beat, ctx);
    // The next beat goes into the next slot, whose minimum activity starts afresh.
    ch->contextSlot = (ch->contextSlot + 1) % kContextSlots;
    // CurrentContext follows contextSlot, so this has to stand after the slot has moved on; before
    // that it would overwrite the value of the beat just measured.
    for (int l = 0; l < 3; ++l) CurrentContext(ch, l)->detectorValue[2] = ch->levels[L2400];
}

}  // namespace

// Feeds the samples in bursts and collects what Handoff reports. With a channel from the caller
// its state can be looked at afterwards; without one a channel is made for this call. A wrong
// number of leads gives an empty list, just like a recording without beats.
std::vector<HARNESS_DETECTION> RunDetectionHarness(const std::vector<std::vector<std::uint16_t>>& samples,
                                                   const HARNESS_OPTIONS& options, DETECTION_CHANNEL* channel,
                                                   std::vector<HARNESS_WAVE_EVENT>* waveEvents) {
    std::vector<HARNESS_DETECTION> out;
    if (samples.size() < 2 || samples.size() > 3) return out;
    std::unique_ptr<DETECTION_CHANNEL> owned;
    DETECTION_CHANNEL* ch = channel;
    if (!ch) {
        owned = std::make_unique<DETECTION_CHANNEL>();
        ch = owned.get();
    }
    SetUpDetectionChannel(ch, options.a, options.b, options.c, samples.size() == 3, options.intensiveFilter);
    if (options.secondFilter) SwitchToSecondDetectFilter(ch);
    HandoffContext ctx{&out, options.classify, {}};
    // The braces above set the slots to 0, which would mean the first detection; -1 marks them as
    // having none.
    for (long& s : ctx.slotDetection) s = -1;
    std::unique_ptr<BEAT_TABLES> tables;
    if (options.classify) {
        tables = std::make_unique<BEAT_TABLES>();
        PrepareBeatTables(tables.get());
        InitBeatMatching(ch, tables.get(), options.noiseLimit[0], options.noiseLimit[1]);
    }
    ch->handoff = Handoff;
    ch->handoffUser = &ctx;
    const std::size_t length = samples[0].size();
    // A burst of 0 would never move the loop below forward, so at least 1 is used.
    const int burst = std::clamp(options.burst, 1, 32);
    std::uint16_t leads[3] = {kZeroLine, kZeroLine, kZeroLine};
    for (std::size_t i = 0; i < length; i += burst) {
        // The last burst ends with the first lead's samples, and the other leads must be at least
        // as long.
        for (std::size_t k = i; k < std::min(length, i + burst); ++k) {
            for (std::size_t l = 0; l < samples.size(); ++l) leads[l] = samples[l][k];
            AppendSample(ch, leads);
        }
        RunDetectionStages(ch);
        if (waveEvents) {
            const WAVE_CHECK_STATE& w = ch->wave;
            // Stamped with the number of samples fed so far, so a change during the first burst of
            // 15 is noted at 15. The first burst always gives an event, later ones only when one
            // of the five values differs from the last event.
            HARNESS_WAVE_EVENT e{static_cast<std::int64_t>(std::min(length, i + burst)), w.waveDetected, w.waveCode,
                                 w.waveReason, w.flatState, w.flatCode};
            const HARNESS_WAVE_EVENT* last = waveEvents->empty() ? nullptr : &waveEvents->back();
            if (!last || last->waveDetected != e.waveDetected || last->waveCode != e.waveCode ||
                last->waveReason != e.waveReason || last->flatState != e.flatState || last->flatCode != e.flatCode)
                waveEvents->push_back(e);
        }
    }
    // ctx lives only in this call, while the channel may be the caller's, so the hook must not
    // stay in it.
    ch->handoff = nullptr;
    ch->handoffUser = nullptr;
    // The channel may outlive the tables: leave no pointers into them.
    if (tables) InitBeatMatching(ch, nullptr, options.noiseLimit[0], options.noiseLimit[1]);
    return out;
}

// Turns the lines of the file into one list per lead. The first data line fixes the number of
// columns for all others, which keeps the lists equally long after a successful read.
bool ReadSampleText(const std::string& path, std::vector<std::vector<std::uint16_t>>* samples, std::string* error) {
    samples->clear();
    const bool read = ForEachDataLine(path, error, [&](std::istringstream& fields, const std::string& where) {
        std::vector<long> values;
        long v;
        while (fields >> v) values.push_back(v);
        // Reading numbers stops at the end of the line or at something that isn't one; only the
        // first sets eof, so "100 200 x" is refused although two values were read.
        if (!fields.eof() || values.size() < 2 || values.size() > 3 ||
            (!samples->empty() && values.size() != samples->size())) {
            *error = where + ": expected 2 or 3 sample columns";
            return false;
        }
        if (samples->empty()) samples->resize(values.size());
        for (std::size_t l = 0; l < values.size(); ++l) {
            if (values[l] < 0 || values[l] > 511) {
                *error = where + ": sample outside 0..511";
                return false;
            }
            (*samples)[l].push_back(static_cast<std::uint16_t>(values[l]));
        }
        return true;
    });
    if (!read) return false;
    // Reached by a file of nothing but comments and empty lines, which has no bad line to report.
    if (samples->empty()) {
        *error = path + ": no samples";
        return false;
    }
    return true;
}

bool ReadReferenceBeats(const std::string& path, std::vector<REFERENCE_BEAT>* beats, std::string* error) {
    beats->clear();
    return ForEachDataLine(path, error, [&](std::istringstream& fields, const std::string& where) {
        REFERENCE_BEAT b;
        // Fields after the label are ignored, and the order of positions isn't checked, as
        // MatchBeats and CountClassified sort for themselves.
        if (!(fields >> b.position >> b.label)) {
            *error = where + ": expected a position and a label";
            return false;
        }
        beats->push_back(b);
        return true;
    }) && (!beats->empty() || NoBeats(path, error));
}

// The comparison is exact and heeds case, A and a being separate entries. Labels outside the list
// don't count as beats, and CountClassified leaves them out.
bool IsBeatLabel(const std::string& label) {
    static const char* const kBeats[] = {"N", "L", "R", "B", "A", "a", "J", "S", "V", "r",
                                         "F", "e", "j", "n", "E", "/", "f", "Q", "?"};
    for (const char* b : kBeats)
        if (label == b) return true;
    return false;
}

// Pairs each reference beat with at most one detection and the other way round. Beats before from
// are dropped on both sides first, so a start-up phase counts neither as missed nor as false. The
// reference beats choose in order of time, each taking the nearest detection still free.
MATCH_RESULT MatchBeats(const std::vector<std::int64_t>& detections, const std::vector<std::int64_t>& reference,
                        int tolerance, std::int64_t from) {
    std::vector<std::int64_t> det, ref;
    for (auto d : detections) if (d >= from) det.push_back(d);
    for (auto r : reference) if (r >= from) ref.push_back(r);
    std::sort(det.begin(), det.end());
    std::sort(ref.begin(), ref.end());
    std::vector<bool> used(det.size(), false);
    MATCH_RESULT m;
    m.reference = static_cast<int>(ref.size());
    m.detected = static_cast<int>(det.size());
    // Only moves forward, which works because both lists are sorted: a detection too early for
    // this beat is too early for all later ones.
    std::size_t j = 0;
    for (std::int64_t r : ref) {
        while (j < det.size() && det[j] < r - tolerance) ++j;
        // the nearest unused detection within the window
        std::size_t best = det.size();
        // With r = 500 and a tolerance of 18 the window is 482 to 518, ends included. On equal
        // distance the earlier one stays, so of 495 and 505 it takes 495.
        for (std::size_t k = j; k < det.size() && det[k] <= r + tolerance; ++k) {
            if (used[k]) continue;
            if (best == det.size() || std::llabs(det[k] - r) < std::llabs(det[best] - r)) best = k;
        }
        if (best != det.size()) {
            used[best] = true;
            ++m.truePositive;
        }
    }
    m.matchedDetections = m.truePositive;
    // 98 hits among 100 reference beats and 104 detections give 98 % here and 94.2 % below. An
    // empty list gives 0 and avoids a division by zero.
    m.sensitivity = m.reference ? 100.0 * m.truePositive / m.reference : 0.0;
    m.positivePredictivity = m.detected ? 100.0 * m.matchedDetections / m.detected : 0.0;
    return m;
}

// Sorts the reference beats itself but takes the detections as they come, which must be in rising
// position because j never goes back. Unlike MatchBeats it marks nothing as used, so two
// detections may count against the same reference beat.
CLASS_COUNTS CountClassified(const std::vector<HARNESS_DETECTION>& detections, const std::vector<REFERENCE_BEAT>& reference) {
    std::vector<const REFERENCE_BEAT*> beats;
    for (const auto& r : reference)
        if (IsBeatLabel(r.label)) beats.push_back(&r);
    std::sort(beats.begin(), beats.end(), [](const REFERENCE_BEAT* a, const REFERENCE_BEAT* b) { return a->position < b->position; });
    CLASS_COUNTS cc;
    std::size_t j = 0;
    for (const auto& d : detections) {
        // Detections without a decision are left out altogether and don't count as unmatched.
        if (!d.decided) continue;
        while (j + 1 < beats.size() && beats[j + 1]->position <= d.position) ++j;
        const REFERENCE_BEAT* best = nullptr;
        // j is the last beat at or before the detection, so only it and the next can be nearest.
        // For beats at 100 and 130 and a detection at 120 the distances are 20 and 10; the first
        // is over 18 and the second is taken.
        for (std::size_t q = j; q < beats.size() && q <= j + 1; ++q)
            if (std::llabs(beats[q]->position - d.position) <= 18 &&
                (!best || std::llabs(beats[q]->position - d.position) < std::llabs(best->position - d.position)))
                best = beats[q];
        if (!best) {
            ++cc.unmatched;
            continue;
        }
        // Row 1 is a reference label of V, row 0 any other beat. The columns are N, V, no label or
        // artefact, and the remaining results.
        const int row = best->label == "V" ? 1 : 0;
        const int col = d.result == kLabelN ? 0 : d.result == kLabelV ? 1
                        : (d.result == kLabelNone || d.result == kLabelArtefact) ? 2 : 3;
        ++cc.counts[row][col];
    }
    return cc;
}
