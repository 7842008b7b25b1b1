// The per-minute RR spectra over a beat series: the RR cleaned of ectopic beats and steps,
// resampled onto the half-second grid, one windowed transform per minute, clamped and
// smoothed.
//   ResampleRrSeries, SmoothSpectrumRows, ComputeRrSpectra, ComputeMinuteSpectra,
//   ComputeHrtSpectra
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "holdrix/analysis/rhythm/hrt.h"
#include "holdrix/analysis/rhythm/hrv_spectra.h"
#include "holdrix/base/message_box.h"

namespace {

constexpr int kFftOrder = 10;
constexpr int kFftPoints = 1 << kFftOrder;
constexpr int kPointsPerMinute = 120;
// A window of 1024 points needs at least 905 valid ones; from 120 invalid points on, the minute
// gets no spectrum.
constexpr int kMostInvalidPoints = 120;
// In samples of 8 ms, so 0.56 s; it fills a window only until the first valid point is met.
constexpr double kFirstHeldValue = 70.0;
constexpr std::uint16_t kRowComputed = 1;
// In the half-sample units of the beat word (4 ms), so 20 units are 80 ms.
constexpr int kStepLimit = 20;
constexpr int kSmoothedBins = 252;

// Bit 0x2000 of the word is the fibrillation bit that WriteBackRhythmEntry sets, so a beat marked
// there does not count as clean.
bool IsClean(std::uint16_t word, std::uint16_t label) { return !(label & 0x1001) && !(word & 0x2000); }

template <typename T>
bool Take(std::vector<T>* v, std::size_t size, const char* message) {
    try {
        v->assign(size, T{});
        return true;
    } catch (const std::bad_alloc&) {
        ShowMessageBox(nullptr, message, "ERROR", 0);
        return false;
    }
}

// Steps 4 and 5: an S or V beat between two normal beats and the beat after it take the RR
// before it; then no RR differs from the one before by more than 20 units.
void CleanRrSeries(std::int16_t* rr, const std::uint16_t* la, const std::uint16_t* label, int count) {
    // Series of up to 8 beats stay as they are. In longer ones the first four and the last three
    // RR are never changed, which keeps i - 1 and i + 1 inside the arrays.
    if (count - 4 <= 4) return;
    for (int i = 4; i <= count - 5; ++i) {
        if (la[i] != 1) continue;
        for (std::uint16_t ectopic : {std::uint16_t{0x0004}, std::uint16_t{0x0008}})
            if ((label[i] & ectopic) && (label[i - 1] & 0x0012) && (label[i + 1] & 0x0012)) rr[i] = rr[i + 1] = rr[i - 1];
    }
    // Each RR is compared with the already limited one before it, so a lasting jump becomes a
    // ramp: 200, 300, 300, 300 turns into 200, 220, 240, 260. The loop must therefore run
    // forwards.
    for (int i = 4; i <= count - 5; ++i) {
        if (rr[i + 1] > rr[i] + kStepLimit) rr[i + 1] = static_cast<std::int16_t>(rr[i] + kStepLimit);
        else if (rr[i + 1] < rr[i] - kStepLimit) rr[i + 1] = static_cast<std::int16_t>(rr[i] - kStepLimit);
    }
}

}  // namespace

// Averages the RR over half-second cells, weighting each beat by the share of the cell it covers,
// then takes the mean of each cell and the one before. Here t is the end of the current beat, g
// the end of the open cell, w the share of that cell already covered, and a and va the weighted RR
// and validity gathered in it. rr and span are in samples of 8 ms; without span the RR also give
// the times. Returns the points written, at most capacity.
int ResampleRrSeries(const std::int16_t* rr, const std::uint16_t* valid, int count, int capacity, double* nv,
                     std::uint16_t* nl, const std::int16_t* span) {
    if (count <= 0 || capacity <= 0) return 0;
    double g = 0, t = 0, w = 0, a = 0, va = 0;
    double p = rr[0], pv = 1;
    int k = 0;
    for (int i = 0; i < count && k < capacity; ++i) {
        const double c = rr[i], v = valid[i] ? 1.0 : 0.0;
        t += (span ? span[i] : rr[i]) * 0.008;
        // A beat can close several cells. The first takes the remaining share 1 - w from it; the
        // later ones lie wholly inside it, as w is 0 again.
        while (g <= t && k < capacity) {
            g += 0.5;
            const double u = (1 - w) * c + a;
            const double uv = v * (1 - w) + va;
            nv[k] = (u + p) * 0.5;
            // A point is valid only if valid beats cover both cells; 0.999 leaves room for
            // rounding. An invalid beat over a tenth of one cell gives 0.95, and so 0.
            nl[k] = (uv + pv) * 0.5 >= 0.999 ? 1 : 0;
            ++k;
            a = w = va = 0;
            p = u;
            pv = uv;
        }
        // The share of the open cell that this beat adds. With g = 1.0 and t = 0.8 the cell is
        // covered to 0.6, less what earlier beats in it already took.
        const double d = 1 - 2 * (g - t) - w;
        a += c * d;
        va += v * d;
        w += d;
    }
    return k;
}

// Works in place, so the order matters: rows and bins ascend, and each value is built from later
// rows and higher bins not yet smoothed. First the mean of eight rows from r on, then the mean of
// four bins from b on, both rounded down.
void SmoothSpectrumRows(std::uint16_t* rows, int first, int last) {
    first = std::max(first, 0);
    // The mean reads up to row r + 7, which must stay inside the table.
    last = std::min(last, kSpectrumRows - 8);
    for (int b = 0; b < kSmoothedBins; ++b)
        for (int r = first; r <= last; ++r) {
            std::uint16_t* row = rows + r * kSpectrumBins;
            unsigned sum = 0;
            for (int j = 0; j < 8; ++j) sum += rows[(r + j) * kSpectrumBins + b];
            row[b] = static_cast<std::uint16_t>(sum >> 3);
            row[b] = static_cast<std::uint16_t>((row[b] + row[b + 1] + row[b + 2] + row[b + 3]) >> 2);
        }
}

int ComputeRrSpectra(const SPECTRUM_BEATS& beats, const double weights[kSpectrumBins], int startMinute,
                     std::uint16_t* rows) {
    const int count = beats.count;
    long long rrSum = 0;
    for (int i = 0; i < count; ++i) rrSum += (beats.word(i) >> 1) & 0x3FF;
    // 125 samples of 8 ms make a second.
    const long long seconds = rrSum / 125;

    std::vector<std::int16_t> rrBuf, spanBuf;
    std::vector<std::uint16_t> laBuf, classBuf;
    if (!Take(&rrBuf, static_cast<std::size_t>(count), "Unable to alloc rrBuf") ||
        !Take(&spanBuf, static_cast<std::size_t>(count), "Unable to alloc rrBuf") ||
        !Take(&laBuf, static_cast<std::size_t>(count), "Unable to alloc laBuf") ||
        !Take(&classBuf, static_cast<std::size_t>(count), "Unable to alloc classBuf"))
        return 0;
    bool previousClean = false;
    for (int i = 0; i < count; ++i) {
        const std::uint16_t word = beats.word(i);
        // Bit 0 is kept here, so this RR is in half samples, while the span beside it is in whole
        // samples.
        rrBuf[i] = static_cast<std::int16_t>(word & 0x7FF);
        spanBuf[i] = static_cast<std::int16_t>((word >> 1) & 0x3FF);
        classBuf[i] = beats.label(i);
        const bool clean = IsClean(word, classBuf[i]);
        // An RR lies between two beats, so it is valid only if both are clean; the first beat has
        // no predecessor and is invalid.
        laBuf[i] = i > 0 && previousClean && clean ? 1 : 0;
        previousClean = clean;
    }
    CleanRrSeries(rrBuf.data(), laBuf.data(), classBuf.data(), count);
    // Must come before the halving below: the callback takes the RR in the units of the beat word.
    if (beats.corrected)
        for (int i = 0; i < count; ++i) beats.corrected(i, static_cast<std::uint16_t>(rrBuf[i]));
    for (std::int16_t& r : rrBuf) r = static_cast<std::int16_t>(r / 2);

    // The grid needs about two points a second; four leave ample room.
    const std::size_t capacity = static_cast<std::size_t>(4 * seconds + 4);
    std::vector<double> nv;
    std::vector<std::uint16_t> nl;
    if (!Take(&nv, capacity, "Unable to alloc nv") || !Take(&nl, capacity, "Unable to alloc nl")) return 0;
    // The values are the cleaned series, their times the beats' own: a step cut down to 80 ms
    // (a long pause) would otherwise shorten the series and shift every later minute.
    const int points = ResampleRrSeries(rrBuf.data(), laBuf.data(), count, static_cast<int>(capacity), nv.data(), nl.data(),
                                        spanBuf.data());
    REAL_FFT fft;
    if (realFFT(&fft, kFftOrder) != 0) return 0;

    const long long minutes = seconds / 60;
    // A window spans about 8.5 minutes, so the last rows reach past the series; points behind its
    // end count as invalid.
    const int lastRow = static_cast<int>(std::min<long long>(startMinute + minutes - 6, kSpectrumRows - 1));
    double held = kFirstHeldValue;
    for (int m = std::max(startMinute, 0); m <= lastRow; ++m) {
        const long long from = static_cast<long long>(m - startMinute) * kPointsPerMinute;
        std::uint16_t* row = rows + m * kSpectrumBins;
        // Cleared first, so that a minute skipped for too many invalid points keeps 0 in its last
        // bin, where a computed one has kRowComputed.
        std::fill(row, row + kSpectrumBins, 0);
        int invalid = 0;
        for (int j = 0; j < kFftPoints; ++j) {
            const long long at = from + j;
            if (at < points && nl[at]) {
                // Invalid points repeat the last valid value, which avoids a jump to zero that
                // would spread over the spectrum.
                held = nv[at];
            } else {
                ++invalid;
            }
            fft.data[j] = held;
        }
        if (invalid >= kMostInvalidPoints) continue;
        WindowedSpectrum(&fft);
        for (int b = 0; b < kSpectrumBins; ++b) {
            // Limited before the cast, because a double beyond 65535 has no defined conversion to
            // 16 bits.
            const double v = std::min(fft.data[b] * weights[b], 65535.0);
            row[b] = static_cast<std::uint16_t>(v);
        }
        row[kSpectrumBins - 1] = kRowComputed;
    }
    // Done before the smoothing, so the means stay below kSpectrumScale as well.
    for (int m = std::max(startMinute, 0); m <= lastRow; ++m)
        for (int b = 0; b < kSpectrumBins; ++b) {
            std::uint16_t& v = rows[m * kSpectrumBins + b];
            if (v >= kSpectrumScale) v = kSpectrumScale - 1;
        }
    SmoothSpectrumRows(rows, startMinute, static_cast<int>(std::min<long long>(startMinute + minutes - 9, kSpectrumRows)));
    return 1;
}

int ComputeMinuteSpectra(const std::uint8_t* recordingHeader, std::uint16_t* rows, const COMPACT_BEAT_ENTRY* list,
                         int count, std::uint16_t* scale) {
    *scale = kSpectrumScale;
    // The corrected callback stays unset, so the cleaned RR are not written back to the list.
    SPECTRUM_BEATS beats;
    beats.count = count;
    beats.word = [list](int i) { return list[i].rrWord; };
    beats.label = [list](int i) { return list[i].label; };
    double weights[kSpectrumBins];
    std::fill(std::begin(weights), std::end(weights), 300.0);
    ComputeRrSpectra(beats, weights, recordingHeader[12], rows);
    return 1;
}

std::uint16_t ComputeHrtSpectra(HRT2_TYPE* record, int startMinute, bool* failed) {
    // Two bands, each with a ramp of five bins at both ends: about 0.04 .. 0.15 Hz and
    // 0.2 .. 0.4 Hz.
    double weights[kSpectrumBins] = {};
    // A bin is 2 Hz / 1024, about 0.00195 Hz: bins 22 to 76 are 0.043 to 0.148 Hz. The ramps run
    // 50, 100, 150, 200, 250 up to the level of 300.
    for (int first : {22, 102}) {
        const int last = first == 22 ? 76 : 204;
        for (int i = 0; i < 5; ++i) weights[first + i] = weights[last - i] = 50.0 * (i + 1);
        for (int b = first + 5; b <= last - 5; ++b) weights[b] = 300.0;
    }
    SPECTRUM_BEATS beats;
    beats.count = static_cast<int>(record->beats.size());
    beats.word = [record](int i) { return record->beats[i].word; };
    beats.label = [record](int i) { return record->beats[i].label; };
    // Joins the cleaned RR in bits 0 to 10 with the upper five bits of the original word, which
    // itself stays unchanged.
    beats.corrected = [record](int i, std::uint16_t rr) {
        record->beats[i].edited = static_cast<std::uint16_t>((rr & 0x7FF) + (record->beats[i].word & 0xF800));
    };
    // The table must already have its full size, since the rows are written through a bare
    // pointer; otherwise nothing is computed and failed is set.
    const bool ok = record->spectra.size() == static_cast<std::size_t>(kSpectrumRows) * kSpectrumBins &&
                    ComputeRrSpectra(beats, weights, startMinute, record->spectra.data()) == 1;
    if (failed) *failed = !ok;
    return kSpectrumScale;
}
