// The per-beat ST table of one lead and its averaged measuring template.
//   MeasureSt
//   (inside: StEntry, MarkReferenceJumps, BuildTemplate)
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "holdrix/analysis/beats/beat_block_walk.h"
#include "holdrix/analysis/beats/trend_layout.h"
#include "holdrix/analysis/beats/trend_records.h"
#include "holdrix/analysis/rhythm/st_trend.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/ecg_samples.h"

namespace {

// Turns one lead's stored beat records into a per-beat ST table and, on request, averages raw
// samples into a 50-sample template. MeasureSt reads the lead's measuring points and beat-list
// bounds from the result header, then walks the beat blocks, appending one entry per record. Each
// append also re-judges the entry two places back against its neighbours. The template is built
// last, because it needs the finished usable flags and the running sum of RR intervals to find
// each beat in the samples.
constexpr std::uint16_t kArtefactOrNotRelabelled = 0x1001;
constexpr std::uint16_t kNsb = 0x0016;
constexpr std::uint16_t kSOrB = 0x0014;
constexpr std::uint16_t kBBeat = 0x0010;
constexpr std::uint16_t kFibrillation = 0x2000;
constexpr std::uint16_t kStatusUnusable = 0xB000;  // bits 12, 13 and 15 of the lead's status word
constexpr long kTemplateSamples = 75000;           // the first ten minutes
constexpr int kTemplateFirstBeat = 61;             // the 62nd beat
constexpr int kTemplateBeats = 30;

void Report(const char* text) { ShowMessageBox(nullptr, text, "ERROR", 0); }

ST_BEAT StEntry(const BEAT_RECORD& r, int lead) {
    const int l = lead - 1;
    ST_BEAT e{};
    // The low 11 bits hold the RR. Bits 0x1000 and 0x2000 carry the B mark and the morphology
    // range 21 to 24, so readers of rr must mask with 0x7FF.
    e.rr = static_cast<std::uint16_t>(r.rrWord & 0x7FF);
    if (r.label & kBBeat) e.rr |= 0x1000;
    if (r.morphology[l] >= 21 && r.morphology[l] <= 24) e.rr |= 0x2000;
    const std::uint16_t codes = static_cast<std::uint16_t>(r.bytes14[0] | (r.bytes14[1] << 8));
    // Three bits per lead are packed into one little-endian word: lead 2 has bits 3 to 5, so codes
    // 0x0020 gives it code 4.
    e.code = static_cast<std::uint8_t>((codes >> (3 * l)) & 7);
    const BEAT_LEAD_LEVELS& g = r.levels[l];
    // All four conditions must hold; a first level of 126 means the profile has no value.
    e.usable = !(r.label & kArtefactOrNotRelabelled) && (r.label & kNsb) && !(r.leadWord[l] & kStatusUnusable) &&
               static_cast<std::uint8_t>(g.stLevels[0]) != kStNone;
    e.scale = r.peakToPeak[l];
    e.flagged = (r.rrWord & kFibrillation) || (r.label & kSOrB);
    e.levelBytes[0] = g.stPosition;
    e.levelBytes[1] = g.preQrsPosition;
    e.reference = static_cast<std::int16_t>(g.isoelectric);
    e.baseline[0] = g.prLevel;
    e.baseline[1] = g.preOnsetLevel;
    std::memcpy(e.profile, g.stLevels, sizeof e.profile);
    return e;
}

// At beat i (> 3), beat i - 2 is not usable when the reference words around it jump.
void MarkReferenceJumps(std::vector<ST_BEAT>& b, std::size_t i) {
    if (i <= 3) return;
    // Beat i itself is not consulted. With neighbours 100 and 120 the midpoint is 110, so a
    // reference of 130 passes and 131 clears the flag. The flag is only cleared here, and the
    // table's last two beats are not judged.
    const int before = b[i - 3].reference, after = b[i - 1].reference;
    if (std::abs(before - after) >= 41 || std::abs(b[i - 2].reference - (before + after) / 2) > 20) b[i - 2].usable = 0;
}

// The lead's first ten minutes summed around usable beats into four accumulators by the
// beat's shape and B marks; the first to hold more than 30 beats becomes the template.
void BuildTemplate(ST_TREND_TYPE* st, int lead, const char* recordPath) {
    st->templateValid = 0;
    // About 150 KB, held on the heap for the length of the call.
    std::vector<std::uint16_t> samples(kTemplateSamples);
    const int got = recordPath ? ReadEcgSamples(recordPath, lead - 1, samples.data(), 0, kTemplateSamples) : 0;
    if (got <= 0) return;
    struct ACCUMULATOR {
        long sum[50] = {};
        long count = 0, pos1 = 0, pos2 = 0;
    } acc[4];
    long time = 0;
    for (std::size_t i = 0; i < st->STB.size(); ++i) {
        const ST_BEAT& e = st->STB[i];
        // Halving the RR gives 8-ms units, which equal sample positions here (75,000 samples in
        // ten minutes). Skipped beats must add their RR too, or later beats would be looked up too
        // early.
        time += (e.rr & 0x7FF) >> 1;
        if (time >= got) break;
        if (static_cast<int>(i) < kTemplateFirstBeat || !e.usable) continue;
        const bool shaped = e.rr & 0x2000;
        long peak = time;
        // The peak is sought from five samples before to four after the summed time: the highest
        // sample for shaped beats, the lowest for the others. Ties keep the earlier choice.
        for (long p = time - 5; p <= time + 4; ++p) {
            if (p < 0 || p >= got) continue;
            if (shaped ? samples[p] > samples[peak] : samples[p] < samples[peak]) peak = p;
        }
        // The 50-sample window must lie wholly within the samples read.
        if (peak - 25 < 0 || peak + 24 >= got) continue;
        // Shaped beats use accumulators 0 and 1, others 2 and 3; the B mark selects the even one.
        ACCUMULATOR& a = acc[(shaped ? 0 : 2) + ((e.rr & 0x1000) ? 0 : 1)];
        // Moves each beat's reference to 256 before summing, so baseline drift does not blur the
        // mean: reference 240 raises every sample by 16.
        const int shift = 256 - e.reference;
        for (int k = 0; k < 50; ++k) a.sum[k] += samples[peak - 25 + k] + shift;
        ++a.count;
        a.pos1 += e.levelBytes[0] - peak + time;
        a.pos2 += e.levelBytes[1] + peak - time;
        // Reached at the 31st beat of one accumulator. If none gets that far, templateValid stays
        // 0.
        if (a.count > kTemplateBeats) {
            for (int k = 0; k < 50; ++k) st->stTemplate[k] = static_cast<std::uint16_t>(a.sum[k] / a.count);
            st->templatePos1 = static_cast<std::uint16_t>(a.pos1 / a.count);
            st->templatePos2 = static_cast<std::uint16_t>(a.pos2 / a.count);
            st->templateValid = 1;
            return;
        }
    }
}

}  // namespace

int MeasureSt(ST_TREND_TYPE* st, int lead, FileHandle file, int buildTemplate, const char* recordPath) {
    if (!st || lead < 1 || lead > 3) return 0;
    try {
        // The rows are allocated once and reused when the same record measures another lead.
        if (st->STT.empty()) st->STT.assign(kStRows * kByteRowSize, 0);
    } catch (const std::bad_alloc&) {
        Report("malloc STT!");
        return 0;
    }
    st->lead = lead;
    std::memset(st->STT.data() + 2 * kByteRowSize, kStNone, kByteRowSize);
    if (!file) return 0;
    std::uint8_t header[kAnalysisHeaderSize];
    long fileSize = 0;
    if (!ReadResultHeader(file, header, &fileSize)) return 0;
    // Three points, four apart, twelve per lead: lead 2 starts at 280.
    for (int k = 0; k < 3; ++k) st->stPoints[k] = HeaderWord(header, 268 + 12 * (lead - 1) + 4 * k);
    const std::uint32_t beatsAt = HeaderWord(header, 1), beatsEnd = HeaderWord(header, 5);
    // Guards the unsigned subtraction below, which would otherwise wrap to a huge block count.
    if (beatsEnd < beatsAt) return 0;
    const std::size_t blocks = (beatsEnd - beatsAt) / kBeatBlockSize;
    try {
        st->STB.clear();
        st->STB.reserve((blocks + 1) * kBeatSlotsPerBlock);
    } catch (const std::bad_alloc&) {
        Report("malloc STB!");
        return 0;
    }
    const bool walked = WalkBeatBlocks(file, false, [&](BEAT_BLOCK& block, std::uint32_t) {
        for (int i = 0; i < block.count; ++i) {
            st->STB.push_back(StEntry(block.records[i], lead));
            MarkReferenceJumps(st->STB, st->STB.size() - 1);
        }
    });
    // A walk that fails midway leaves no partial table behind.
    if (!walked) {
        st->STB.clear();
        st->beatCount = 0;
        return 0;
    }
    st->beatCount = static_cast<std::uint32_t>(st->STB.size());
    if (buildTemplate) BuildTemplate(st, lead, recordPath);
    return 1;
}
