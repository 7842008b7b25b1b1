// The per-minute ST rows of one lead and the beats' running ST averages.
//   BuildStMinuteRows
//   (inside: POINT, PointValue, FixedPoints, AdaptedPoints, MINUTE_SUMS, CloseStMinute,
//    RunningAverages, MsPerSample)
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "holdrix/analysis/beats/trend_records.h"
#include "holdrix/analysis/rhythm/st_trend.h"
#include "holdrix/base/message_box.h"
#include "platform/kernel/byte_order.h"

namespace {

// Condenses one lead's beat table into per-minute ST rows and gives beats their running averages.
// BuildStMinuteRows checks the fixed measuring points, resets the rows, then passes once over the
// beats, moving the adapted points with the RR and adding levels to the open minute's sums.
// Passing a minute boundary makes CloseStMinute turn those sums into row bytes. The averages come
// last because they read the point-3 level the pass leaves in each beat. MeasureSt must have
// filled the table and the points for the same lead first.
constexpr long kMinuteUnits = 7500;   // 8-ms units
constexpr int kProfileStep = 24;      // position units between profile samples
constexpr int kLastPair = 10;         // the last profile index a point may use
constexpr int kLeastUsable = 20;
constexpr int kRingBeats = 32;

struct POINT {
    int index;
    int fraction;
};

// Position 100 becomes index 4, fraction 4. Division truncates toward zero, so callers handle
// negative positions themselves.
POINT PointAt(int position) { return {position / kProfileStep, position % kProfileStep}; }

// A rate-adapted point past the profile takes the profile's last pair (its end); one before
// the profile its first sample.
POINT ClampedPointAt(int position) {
    if (position < 0) return {0, 0};
    POINT p = PointAt(position);
    // Fraction 24 of pair 10 yields exactly sample 11, keeping the read of index + 1 inside the
    // profile.
    if (p.index > kLastPair) p = {kLastPair, kProfileStep};
    return p;
}

int PointValue(const std::int8_t* profile, POINT p) {
    // Linear interpolation kept at 24 times the level to stay in integers: samples 10 and 16 with
    // fraction 4 give 6 * 4 + 240 = 264, which is 11 * 24.
    return (profile[p.index + 1] - profile[p.index]) * p.fraction + profile[p.index] * kProfileStep;
}

int RowOrNone(long value) { return value < -124 || value > 124 ? kStNone : static_cast<int>(value); }

// Milliseconds per sample from the recording header's words 18, 20 and 22; 0 when a word
// that divides is 0.
double MsPerSample(const std::uint8_t* h) {
    const unsigned w18 = GetU16(h + 18), w20 = GetU16(h + 20), w22 = GetU16(h + 22);
    if (!w18 || !w20 || !w22) return 0;
    // Words 18, 20 and 22 of 1, 125 and 1 give 8 ms.
    return (w22 * 1000.0 / w18) / w20;
}

struct MINUTE_SUMS {
    // One minute's totals, replaced by a fresh object at each boundary. The extremes start beyond
    // any reachable ring average, so the first one noted replaces both.
    long fixed[5] = {}, adapted[5] = {}, baseline = 0;
    int usable = 0, flagged = 0;
    long largest = -1000000, smallest = 1000000;
    bool ringFilled = false, open = false;
};

struct ROW_EXTREMES {
    // Starts with largest below smallest, which is how the caller recognises that no value was
    // noted.
    int largest = -1000, smallest = 1000;
    void Note(int v) {
        if (v == kStNone) return;
        largest = std::max(largest, v);
        smallest = std::min(smallest, v);
    }
};

void SetRow(ST_TREND_TYPE* st, int row, int minute, int value) {
    // Minutes beyond the row are dropped, so a long recording cannot write into the next row.
    if (minute >= 0 && minute < kTrendMinutes) st->STT[row * kByteRowSize + minute] = static_cast<std::uint8_t>(value);
}

void CloseStMinute(ST_TREND_TYPE* st, int minute, const MINUTE_SUMS& s, ROW_EXTREMES* extremes) {
    // With too few usable beats the value rows become 126 and row 13 is set; returning here also
    // avoids dividing by zero.
    if (s.usable < kLeastUsable) {
        for (int row = 0; row <= 11; ++row) SetRow(st, row, minute, kStNone);
        SetRow(st, 13, minute, 1);
        return;
    }
    SetRow(st, 13, minute, s.flagged > kLeastUsable ? 1 : 0);
    long mean[5];
    for (int k = 0; k < 5; ++k) {
        // The sums are 24 times the level, so dividing by 6 leaves quarter steps: 60 beats with a
        // difference of 7200 give 120, then 20.
        mean[k] = (s.fixed[k] - s.baseline) / s.usable / 6;
        const int fixed = RowOrNone(mean[k]);
        const int adapted = RowOrNone((s.adapted[k] - s.baseline) / s.usable / 6);
        SetRow(st, k, minute, fixed);
        SetRow(st, 6 + k, minute, adapted);
        extremes->Note(fixed);
        extremes->Note(adapted);
    }
    // Uses the means before their range check: 30 less 10 gives 25, while a difference of 40 gives
    // 50 and is held at 38.
    SetRow(st, 11, minute, static_cast<int>(std::clamp<long>((mean[4] - mean[0]) * 25 / 20, -38, 38)));
    int extreme = kStNone;
    if (s.ringFilled) {
        long v;
        // Both averages positive takes the larger, both negative the smaller, otherwise the
        // midpoint: 120 and -60 give 60 / 2 / 6 = 5.
        if (s.largest >= 1 && s.smallest >= 1) v = s.largest / 6;
        else if (s.largest < 0 && s.smallest < 0) v = s.smallest / 6;
        else v = (s.largest + s.smallest) / 2 / 6;
        extreme = RowOrNone(v);
    }
    SetRow(st, 5, minute, extreme);
    extremes->Note(extreme);
}

// The 180- and 60-beat running averages of byte 6 over usable, unflagged beats, stored at
// the beat half a window back.
void RunningAverages(ST_TREND_TYPE* st, double msPerSample) {
    std::vector<ST_BEAT>& b = st->STB;
    const int windows[2] = {180, 60};
    for (int w : windows) {
        long sum = 0;
        int count = 0;
        for (std::size_t i = 0; i < b.size(); ++i) {
            auto counts = [&](std::size_t k) { return b[k].usable && !b[k].flagged; };
            if (counts(i)) sum += b[i].level3, ++count;
            // The beat leaving the window is tested by the same flags that admitted it, and the
            // loop does not change them, so sum and count stay exact.
            if (i >= static_cast<std::size_t>(w) && counts(i - w)) sum -= b[i - w].level3, --count;
            // More than half the window must count: at least 91 of 180 beats or 31 of 60. The
            // final half window of beats gets no average.
            if (count > w / 2 && i >= static_cast<std::size_t>(w / 2)) {
                ST_BEAT& at = b[i - w / 2];
                // Dividing by 24 undoes the profile scaling: a mean of 240 at 8 ms per sample
                // gives 80.
                const auto average = static_cast<std::int16_t>(static_cast<long>(sum / count * msPerSample / 24));
                if (w == 180) at.avg180Valid = 1, at.avg180 = average;
                else at.avg60Valid = 1, at.avg60 = average;
            }
        }
    }
}

}  // namespace

int BuildStMinuteRows(ST_TREND_TYPE* st, const std::uint8_t* recordingHeader) {
    if (!st || st->STT.empty() || !recordingHeader) return 0;
    const double msPerSample = MsPerSample(recordingHeader);
    if (msPerSample <= 0) return 0;
    const int rate = static_cast<int>(1000 / msPerSample);
    const int s = static_cast<std::int32_t>(st->stPoints[1]) + static_cast<std::int32_t>(st->stPoints[2]);
    POINT fixed[5];
    for (int k = 0; k < 5; ++k) {
        // The points lie at s + 64 to s + 144 in steps of 20. The last usable position is 263, so
        // s must be between -64 and 119.
        fixed[k] = PointAt(s + 64 + 20 * k);
        if (s + 64 + 20 * k < 0 || fixed[k].index > kLastPair) {
            ShowMessageBox(nullptr, "ST index!", "ERROR", 0);
            return 0;
        }
    }
    // Row 2 is left out and relies on the 126 that MeasureSt put there; row 12 is zeroed below.
    for (int row = 0; row < kStRows; ++row)
        if (row != 2 && row != 12) std::memset(st->STT.data() + row * kByteRowSize, row == 13 ? 0 : kStNone, kByteRowSize);
    std::memset(st->STT.data() + 12 * kByteRowSize, 0, kByteRowSize);
    for (ST_BEAT& e : st->STB) e.avg180Valid = e.avg60Valid = 0, e.level3 = 0;

    const int basePoint = static_cast<std::int32_t>(st->stPoints[0]);
    POINT adapted[5];
    // The adapted points start as the fixed ones and keep their last place whenever the next beat
    // is not usable.
    std::copy(std::begin(fixed), std::end(fixed), adapted);
    int ring[kRingBeats] = {};
    int ringAt = 0, ringCount = 0;
    long ringSum = 0;
    MINUTE_SUMS sums;
    ROW_EXTREMES extremes;
    long time = 0, boundary = kMinuteUnits;
    // Rows start at the minute place in header byte 12; earlier places keep their reset values.
    int minute = recordingHeader[12];
    std::vector<ST_BEAT>& b = st->STB;
    for (std::size_t i = 0; i < b.size(); ++i) {
        ST_BEAT& e = b[i];
        if (i + 1 < b.size() && b[i + 1].usable) {
            const int rr8 = (b[i + 1].rr & 0x7FF) >> 1;
            // The following RR sets the spread: an RR word of 200 gives rr8 100 and k 96, hence
            // steps 38, 57, 76, 96 and 115. From rr8 134 upward k stays at 120.
            const int k = std::clamp((rr8 + 40) * 100 / 145, 0, 120);
            const int step[5] = {k * 4 / 10, k * 6 / 10, k * 8 / 10, k, k * 12 / 10};
            for (int p = 0; p < 5; ++p) adapted[p] = ClampedPointAt(s + 24 + step[p]);
        }
        time += (e.rr & 0x7FF) >> 1;
        sums.open = true;
        if (e.flagged) ++sums.flagged;
        if (e.usable) {
            // The sign of the first ST point picks the baseline level and its size is the weight;
            // a weight of 24 matches the scale of PointValue.
            const int baseline = std::abs(basePoint) * (basePoint >= 0 ? e.baseline[1] : e.baseline[0]);
            // A zero amplitude byte would divide by zero, so a tenth of the rate plus one stands
            // in: 13 at 125 samples a second.
            const int scale = e.scale ? e.scale : rate / 10 + 1;
            for (int p = 0; p < 5; ++p) {
                sums.fixed[p] += PointValue(e.profile, fixed[p]);
                sums.adapted[p] += static_cast<long>(PointValue(e.profile, adapted[p])) * rate / scale;
            }
            sums.baseline += baseline;
            ++sums.usable;
            // Still 24 times the level; RunningAverages divides that out.
            e.level3 = static_cast<std::int16_t>(PointValue(e.profile, fixed[2]) - baseline);
            // The ring's raw third point: the adapted point's profile index, the fixed one's fraction.
            const int raw = PointValue(e.profile, POINT{adapted[2].index, fixed[2].fraction});
            ringSum += raw - ring[ringAt];
            ring[ringAt] = raw;
            ringAt = (ringAt + 1) % kRingBeats;
            // Averages count from the 33rd usable beat in a row. The ring carries over minute
            // boundaries, while ringFilled is reset with the sums.
            if (++ringCount > kRingBeats) {
                sums.ringFilled = true;
                sums.largest = std::max(sums.largest, ringSum / kRingBeats);
                sums.smallest = std::min(sums.smallest, ringSum / kRingBeats);
            }
        } else {
            // An unusable beat empties the ring, so each average spans 32 consecutive usable
            // beats.
            std::fill(std::begin(ring), std::end(ring), 0);
            ringSum = ringAt = ringCount = 0;
        }
        // The beat that crosses the boundary belongs to the closing minute. An RR is at most 1023
        // units against 7500, so one beat can close no more than one minute.
        if (time > boundary) {
            CloseStMinute(st, minute, sums, &extremes);
            sums = MINUTE_SUMS{};
            ++minute;
            boundary += kMinuteUnits;
        }
    }
    // The last, incomplete minute is closed under the same 20-beat rule.
    if (sums.open) CloseStMinute(st, minute, sums, &extremes);
    RunningAverages(st, msPerSample);
    if (extremes.largest >= extremes.smallest)
        st->stExtreme = std::abs(extremes.largest) >= std::abs(extremes.smallest) ? extremes.largest : extremes.smallest;
    else
        st->stExtreme = 0;
    return 1;
}
