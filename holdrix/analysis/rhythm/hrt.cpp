// Heart-rate turbulence: the record built from the result file, the premature beats that
// qualify, onset and slope, the sliding-window rows and the parameter steps.
//   HRT2_TYPE::HRT2_TYPE, the process-wide state, StartHrt2, ComputeHrt2, FreeHrt2,
//   ResetHrt2, QualifyPrematureBeats, ComputeOnsetSlope, HrtStoredSlope, HrtStoredOnset,
//   ComputeHrtTrends, WidenHrtWindow,
//   NarrowHrtWindow, RaiseHrtMinCount, LowerHrtMinCount
#include "holdrix/analysis/rhythm/hrt.h"

#include <algorithm>
#include <memory>
#include <new>

#include "holdrix/analysis/beats/beat_block_walk.h"
#include "holdrix/analysis/rhythm/hrv_spectra.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/record_doc.h"
#include "platform/ui/window.h"

// Set to 1 only after the record and its trend rows are complete. While it is set, ComputeHrt2
// does nothing.
int HrtComputed = 0;
HRT2_TYPE* HrtRecord = nullptr;
long HrtWindowLength = kHrtOpeningWindow;
int HrtMinCount = kHrtOpeningMinCount;
int HrtPaneMode = 1;
std::uint16_t HrtStartTime = 0;
std::string HrtRecordName;
std::uint16_t HrtSpectralScale = 0;
long HrtRecordSeconds = 0;

namespace {

// Times and window lengths count ticks of 8 ms, 125 to the second. The window step is thus 30
// minutes and the longest window 22 hours, while the RR values are in units of 4 ms.
constexpr long kMinuteTicks = 7500;
constexpr long kWindowStep = 225000;
constexpr long kLongestWindow = 9900000;
constexpr int kMostMinCount = 40;
// The tests on a candidate read the beats c - 12 to c + 21. This margin and the one at the end
// keep those indices inside the list, so neither may shrink below that reach.
constexpr int kFirstCandidate = 40;
constexpr int kLastBeatsLeft = 60;
constexpr int kFewestBeats = 200;
constexpr int kLeastPrematurity = 25;   // 100 ms
constexpr int kSpectralRows = 30;
constexpr int kHighestSlope = 3000, kHighestOnset = 1000;
constexpr int kWindowMark = 3100;

int Rr(const HRTT2& e) { return e.word & 0x7FF; }
// Requires bit 0x0002 or 0x0010 and rejects an artefact, a supraventricular beat or a label with
// bit 0x0001 set.
bool NormalNeighbour(std::uint16_t label) { return (label & 0x0012) && !(label & (0x1000 | 0x0004 | 0x0001)); }

// The trend rows start at an offset and can run past the arrays. Indices outside give null, and
// SetRow then drops the value silently.
std::int32_t* Row(std::int32_t* row, long index) { return index >= 0 && index < kHrtRows ? row + index : nullptr; }
void SetRow(std::int32_t* row, long index, std::int32_t value) {
    if (std::int32_t* at = Row(row, index)) *at = value;
}

// The slope and onset of one kind in the stored form; 60000 when fewer beats than the
// minimum count lie in the window. Worked in double precision, so that a value such as
// 12.34 % is not truncated below its hundredths.
void StoredOnsetSlope(int count, const long long* s, std::int32_t* slope, std::int32_t* onset) {
    // The second test keeps the divisions below valid whatever the minimum count is.
    if (count < HrtMinCount || count < 1) {
        *slope = *onset = kHrtNoValue;
        return;
    }
    long long most = 0;
    // The steepest rise across five intervals after the pause; a falling course gives 0. The
    // factor 0.8 is 4 ms per unit divided by 5 intervals, so a rise of 100 summed over 10 beats
    // gives 10 * 0.8 = 8 ms per beat, stored as 800.
    for (int j = 12; j <= 24; ++j) most = std::max(most, s[j + 5] - s[j]);
    *slope = HrtStoredSlope(static_cast<double>(most) / count * 0.8);
    // Index 10 is the premature beat and 11 the pause after it, so the two intervals before are
    // compared with the first two behind the pause. The number of beats cancels out: 400 before
    // and 392 after give -2 %, stored as -200.
    const long long before = s[8] + s[9], after = s[12] + s[13];
    *onset = before == 0 ? kHrtNoValue
                         : HrtStoredOnset(static_cast<double>(after - before) / static_cast<double>(before) * 100.0);
}

// Adds (sign 1) or takes out (sign -1) the 30 intervals around entry c.
void AddAround(const HRT2_TYPE& r, int c, int sign, long long* sums) {
    // Adding and taking out must use the same offsets, or the running sums would drift.
    for (int k = 0; k < kHrtSums; ++k) sums[k] += sign * Rr(r.beats[c - 10 + k]);
}

// The last bin of a row serves as its valid flag; a row with 0 there is left out of the spectral
// window.
bool RowValid(const HRT2_TYPE& r, long row) {
    return row >= 0 && row < kHrtRows && r.spectra[row * kSpectrumBins + kSpectrumBins - 1] != 0;
}

// Stores the stepped values in the document, from which StartHrt2 takes them again. The trend rows
// are not touched and show the old settings until ComputeHrtTrends runs.
void WriteSteppedValues() {
    if (!RecordDoc) return;
    RecordDoc->hrtWindowLength = HrtWindowLength;
    RecordDoc->hrtMinCount = HrtMinCount;
}

// Reads the beat list of the result file into the record; false when the file cannot be
// opened or read.
bool ReadHrtBeats(HRT2_TYPE* r) {
    FileHandle file = OpenResultFileOf(HrtRecordName);
    if (!file) return false;
    ANALYSIS_FILE_HEADER h;
    long size = 0;
    bool ok = ReadAnalysisHeader(file, &h, &size);
    if (ok) {
        const std::size_t blocks = (h.beatListEnd - h.beatListStart) / kBeatBlockSize;
        try {
            r->beats.reserve((blocks + 1) * kBeatSlotsPerBlock);
            r->spectra.assign(static_cast<std::size_t>(kSpectrumRows) * kSpectrumBins, 0);
        } catch (const std::bad_alloc&) {
            // The beats are reserved first, so a capacity above 0 means that the spectra were the
            // allocation that failed.
            ShowMessageBox(MainWindow, r->beats.capacity() ? "malloc FFT_TAB!" : "malloc HRTT2!", "ERROR", 0);
            ok = false;
        }
    }
    std::int32_t time = 0;
    ok = ok && WalkBeatBlocks(file, false, [&](BEAT_BLOCK& block, std::uint32_t) {
        for (int k = 0; k < block.count; ++k) {
            HRTT2 e;
            e.word = block.records[k].rrWord;
            e.label = block.records[k].label;
            // The shift turns the interval from 4 ms units into the 8 ms ticks of the running
            // time: 200 units add 100 ticks, both 800 ms.
            time += (e.word >> 1) & 0x3FF;
            e.time = time;
            r->beats.push_back(e);
        }
    });
    xFileClose(file);
    r->entryCount = static_cast<int>(r->beats.size());
    return ok;
}

}  // namespace

// These zeros remain when the recording is too short for ComputeHrtTrends to fill the rows.
HRT2_TYPE::HRT2_TYPE() {
    for (std::int32_t* row : {svesSlope, vesSlope, svesOnset, vesOnset, lf, hf, svesCountRow, vesCountRow, windowMark,
                              minCountRow})
        std::fill(row, row + kHrtRows, 0);
}

// Clamping comes first so that the cast cannot overflow. A slope of 45 becomes 4500 and is capped
// at 3000, while results from 60000 up pass uncapped and so stay distinct from real slopes.
std::int32_t HrtStoredSlope(double slope) {
    const auto v = static_cast<std::int32_t>(std::clamp(slope * 100, -1e6, 1e6));
    return v > kHighestSlope && v < kHrtNoValue ? kHighestSlope : v;
}

// Limited to 10 % either way: -12.5 % becomes -1250 and is stored as -1000. As with the slope,
// results from 60000 up are not capped.
std::int32_t HrtStoredOnset(double percent) {
    const auto v = static_cast<std::int32_t>(std::clamp(percent * 100, -1e6, 1e6));
    if (v > kHighestOnset && v < kHrtNoValue) return kHighestOnset;
    return v < -kHighestOnset ? -kHighestOnset : v;
}

// Without an open document the settings and the record name stay as they were last set, and the
// computation runs with those.
int StartHrt2() {
    if (RecordDoc) {
        HrtWindowLength = RecordDoc->hrtWindowLength;
        HrtMinCount = RecordDoc->hrtMinCount;
        HrtStartTime = static_cast<std::uint16_t>(RecordDoc->recordingHeader[12] | (RecordDoc->recordingHeader[13] << 8));
        HrtRecordName = RecordDoc->path;
    }
    return ComputeHrt2();
}

int ComputeHrt2() {
    // The result 0 also stands for a failed allocation or read, so the return value alone does not
    // tell a caller whether a record exists.
    if (HrtComputed) return 0;
    const plat::HCURSOR cursor = plat::SetCursor(WaitCursor);
    std::unique_ptr<HRT2_TYPE> r(new (std::nothrow) HRT2_TYPE);
    if (!r) {
        ShowMessageBox(MainWindow, "malloc HRT2_TYPE!", "ERROR", 0);
        plat::SetCursor(cursor);
        return 0;
    }
    if (!ReadHrtBeats(r.get())) {
        plat::SetCursor(cursor);
        return 0;
    }
    const int startMinute = HrtStartTime & 0xFF;
    HrtRecordSeconds = r->beats.empty() ? 0 : r->beats.back().time / 125;
    // Must come before ComputeHrtTrends, which finds its beats through the marks set here.
    QualifyPrematureBeats(r.get(), 0, HrtRecordSeconds * 125, &r->svesCount, r->svesSums, &r->vesCount, r->vesSums);
    bool failed = false;
    // Failed spectra do not end the computation. The flag makes ComputeHrtTrends leave the rows lf
    // and hf without values, while slope and onset are still worked out.
    HrtSpectralScale = ComputeHrtSpectra(r.get(), startMinute, &failed);
    r->spectraComputed = !failed;
    // The global takes ownership here, and FreeHrt2 deletes the record. ComputeHrtTrends works on
    // the global, so it cannot be called earlier.
    HrtRecord = r.release();
    ComputeHrtTrends();
    plat::SetCursor(cursor);
    HrtComputed = 1;
    return 1;
}

int FreeHrt2() {
    delete HrtRecord;
    HrtRecord = nullptr;
    HrtComputed = 0;
    return 1;
}

void ResetHrt2() { HrtComputed = 0; }

// Counts and sums start from zero at each call, but the marks on the beats are only set, never
// cleared. With 200 beats or fewer the counts stay 0 and the result is still 1.
int QualifyPrematureBeats(HRT2_TYPE* r, long from, long to, std::int32_t* svesCount, std::int32_t* svesSums,
                          std::int32_t* vesCount, std::int32_t* vesSums) {
    *svesCount = *vesCount = 0;
    std::fill(svesSums, svesSums + kHrtSums, 0);
    std::fill(vesSums, vesSums + kHrtSums, 0);
    const int n = static_cast<int>(r->beats.size());
    if (n <= kFewestBeats) return 1;
    const auto& b = r->beats;
    for (int c = kFirstCandidate; c < n - kLastBeatsLeft; ++c) {
        // The running time never decreases, so no later beat can fall back into the range.
        if (b[c].time > to) break;
        if (b[c].time < from) continue;
        const std::uint16_t label = b[c].label;
        if (label & (0x1000 | 0x0001)) continue;
        const bool ves = label & 0x0008;
        if (!ves && !(label & 0x0004)) continue;
        bool neighbours = true;
        // One abnormal beat from 12 before to 21 after disqualifies the candidate, so two
        // premature beats close together rule each other out.
        for (int i = c - 12; i <= c + 21 && neighbours; ++i)
            if (i != c && !NormalNeighbour(b[i].label)) neighbours = false;
        if (!neighbours) continue;
        // With a mean of 200 (800 ms) before it, the beat's own interval must be below 175 and the
        // following pause above 225.
        const int m = (Rr(b[c - 3]) + Rr(b[c - 2]) + Rr(b[c - 1])) / 3;
        if (!(Rr(b[c]) < m - kLeastPrematurity && Rr(b[c + 1]) > m + kLeastPrematurity)) continue;
        // No later interval may exceed 1.4 times the mean of the two before it: after 200 and 210
        // the limit is 14 * 205 / 10 = 287. Starting at c + 3 keeps the short premature interval
        // itself out of these means.
        bool sinus = true;
        for (int j = c + 3; j <= c + 21 && sinus; ++j)
            if (Rr(b[j]) > (14 * ((Rr(b[j - 2]) + Rr(b[j - 1])) / 2)) / 10) sinus = false;
        if (!sinus) continue;
        std::int32_t* sums = ves ? vesSums : svesSums;
        if (ves) {
            r->beats[c].vesMark = 1;
            ++*vesCount;
        } else {
            r->beats[c].svesMark = 1;
            ++*svesCount;
        }
        for (int k = 0; k < kHrtSums; ++k) sums[k] += Rr(b[c - 10 + k]);
    }
    return 1;
}

// The same measures as in StoredOnsetSlope, but unscaled, uncapped and without regard to
// HrtMinCount: one beat is enough. The sums are widened before adding, so that two large ones
// cannot overflow.
void ComputeOnsetSlope(int count, const std::int32_t* s, float* slope, float* onset) {
    if (count < 1) {
        *slope = *onset = static_cast<float>(kHrtNoValue);
        return;
    }
    const long long before = static_cast<long long>(s[8]) + s[9], after = static_cast<long long>(s[12]) + s[13];
    *onset = before == 0 ? static_cast<float>(kHrtNoValue)
                         : static_cast<float>(static_cast<double>(after - before) / static_cast<double>(before) * 100.0);
    long long most = 0;
    for (int j = 12; j <= 24; ++j) most = std::max<long long>(most, static_cast<long long>(s[j + 5]) - s[j]);
    *slope = static_cast<float>(static_cast<double>(most) / count * 0.8);
}

void ComputeHrtTrends() {
    HRT2_TYPE* r = HrtRecord;
    if (!r || r->beats.empty()) return;
    const long window = HrtWindowLength;
    const long total = r->beats.back().time;
    // At least two full minutes beyond the window are needed; a 30-minute window asks for 32.
    // Otherwise the rows keep their previous contents.
    if (total / kMinuteTicks < window / kMinuteTicks + 2) return;
    // The rows are shifted by the start minute, so minute 0 of the recording lies at this index.
    const long start = HrtStartTime & 0xFF;
    for (std::int32_t* row : {r->svesSlope, r->vesSlope, r->svesOnset, r->vesOnset, r->lf, r->hf, r->windowMark})
        std::fill(row, row + kHrtRows, kHrtNoValue);
    std::fill(r->svesCountRow, r->svesCountRow + kHrtRows, 0);
    std::fill(r->vesCountRow, r->vesCountRow + kHrtRows, 0);
    std::fill(r->minCountRow, r->minCountRow + kHrtRows, HrtMinCount);
    for (long i = start; i < start + window / kMinuteTicks; ++i) SetRow(r->windowMark, i, kWindowMark);

    const int n = static_cast<int>(r->beats.size());
    long long vesSums[kHrtSums] = {}, svesSums[kHrtSums] = {}, spectrum[kSpectrumBins] = {};
    int vesCount = 0, svesCount = 0, rows = 0, tail = 12;
    long boundary = kMinuteTicks, k = -15, m = 0, lastK = 0;
    bool written = false;
    std::int32_t vesSlope = 0, vesOnset = 0, svesSlope = 0, svesOnset = 0, lf = 0, hf = 0;
    const auto& b = r->beats;
    // The bounds keep the 30 intervals around a beat inside the list, both when it is added here
    // and when tail later reaches it.
    for (int c = 12; n > 34 && c <= n - 23; ++c) {
        if (b[c].vesMark) {
            AddAround(*r, c, 1, vesSums);
            ++vesCount;
        }
        if (b[c].svesMark) {
            AddAround(*r, c, 1, svesSums);
            ++svesCount;
        }
        // Beats older than the window leave the sums just as they entered. Each beat enters and
        // leaves at most once, so no minute needs a fresh summation.
        for (; b[c].time - window > b[tail].time; ++tail) {
            if (b[tail].vesMark) {
                AddAround(*r, tail, -1, vesSums);
                --vesCount;
            }
            if (b[tail].svesMark) {
                AddAround(*r, tail, -1, svesSums);
                --svesCount;
            }
        }
        // The boundary advances one minute per row, even when a beat lies several minutes beyond
        // it; the beats that follow then catch up.
        if (b[c].time <= boundary) continue;
        boundary += kMinuteTicks;
        // Results belong to the middle of the window. With 30 minutes, a beat just past minute 31
        // writes row 16; during the first half m stays 0 and that row is overwritten each time.
        m = std::max<long>((b[c].time - window / 2) / kMinuteTicks, 0);
        StoredOnsetSlope(vesCount, vesSums, &vesSlope, &vesOnset);
        StoredOnsetSlope(svesCount, svesSums, &svesSlope, &svesOnset);
        SetRow(r->vesSlope, start + m, vesSlope);
        SetRow(r->vesOnset, start + m, vesOnset);
        SetRow(r->svesSlope, start + m, svesSlope);
        SetRow(r->svesOnset, start + m, svesOnset);
        SetRow(r->vesCountRow, start + m, std::min(vesCount, kMostMinCount));
        SetRow(r->svesCountRow, start + m, std::min(svesCount, kMostMinCount));
        // The spectral window: 30 rows, added at the head and taken out at the tail.
        const long p = start + k + 15;
        // p is the newest row of the spectral window while results go to row k, 15 rows earlier.
        // Before k reaches 0 they all go to the first row.
        if (RowValid(*r, p)) {
            for (int bin = 0; bin < kSpectrumBins; ++bin) spectrum[bin] += r->spectra[p * kSpectrumBins + bin];
            ++rows;
        }
        // The same validity test as on entry keeps rows equal to the number of spectra in the sum.
        // From k = 15 on, row p - 30 exists and leaves.
        if (k >= 15 && RowValid(*r, p - kSpectralRows)) {
            for (int bin = 0; bin < kSpectrumBins; ++bin) spectrum[bin] -= r->spectra[(p - kSpectralRows) * kSpectrumBins + bin];
            --rows;
        }
        long long lfSum = 0, hfSum = 0;
        if (rows > 0) {
            for (int bin = 22; bin <= 75; ++bin) lfSum += spectrum[bin] / rows;
            for (int bin = 102; bin <= 203; ++bin) hfSum += spectrum[bin] / rows;
        }
        lf = static_cast<std::int32_t>(std::clamp<long long>(lfSum / 8, 0, 1200));
        hf = static_cast<std::int32_t>(std::clamp<long long>(hfSum / 8, 0, 1200));
        lastK = std::max<long>(k, 0);
        if (r->spectraComputed) {
            SetRow(r->lf, start + lastK, lf);
            SetRow(r->hf, start + lastK, hf);
        }
        ++k;
        written = true;
    }
    // Without a single row written there are no last values to carry on.
    if (!written) return;
    // The last values carried over the window's second half, to the end of the recording.
    for (long i = 0; i < (window / 2) / kMinuteTicks; ++i) {
        SetRow(r->vesSlope, start + m + i, vesSlope);
        SetRow(r->vesOnset, start + m + i, vesOnset);
        SetRow(r->svesSlope, start + m + i, svesSlope);
        SetRow(r->svesOnset, start + m + i, svesOnset);
        SetRow(r->vesCountRow, start + m + i, std::min(vesCount, kMostMinCount));
        SetRow(r->svesCountRow, start + m + i, std::min(svesCount, kMostMinCount));
        if (r->spectraComputed) {
            SetRow(r->lf, start + lastK + i, lf);
            SetRow(r->hf, start + lastK + i, hf);
        }
    }
}

// Starting from a multiple of the step, the length stops exactly at the longest window.
void WidenHrtWindow() {
    if (HrtWindowLength < kLongestWindow) HrtWindowLength += kWindowStep;
    WriteSteppedValues();
}
// A length of one step or less is not reduced, so the window cannot reach 0.
void NarrowHrtWindow() {
    if (HrtWindowLength > kWindowStep) HrtWindowLength -= kWindowStep;
    WriteSteppedValues();
}
// Stops at 40, the value at which the count rows are also capped, so a row can always show whether
// the minimum was reached.
void RaiseHrtMinCount() {
    if (HrtMinCount < kMostMinCount) ++HrtMinCount;
    WriteSteppedValues();
}
// At least one beat remains required.
void LowerHrtMinCount() {
    if (HrtMinCount > 1) --HrtMinCount;
    WriteSteppedValues();
}

