// The QT screen's record built from the result file's beats.
//   QTA_TYPE::QTA_TYPE, QtAnalysis, QtPointCount, QtPalette, LoadQtAnalysis, FreeQtAnalysis,
//   RebuildQtScatter, BuildQtPartGrids, BuildQtPalette, FitQtGrid, ResetQtView, SelectQtPlot,
//   GetQtPlot, QtLeadShown
#include "holdrix/review/qt_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "holdrix/analysis/beats/beat_block_walk.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/chart_draw.h"
#include "platform/kernel/byte_order.h"
#include "platform/ui/window.h"

// Turns the beats of the open record's result file into scatter grids of QT against RR with fitted
// curves, plus rows of mean QT, slope and QTc by minute. LoadQtAnalysis reads the beats, settles
// their usable flags, counts and fits them, and publishes the table in QtAnalysis only when all of
// that is done. Those flags also decide what enters the later sets: BuildQtPartGrids marks a time
// span, and RebuildQtScatter moves marked beats into or out of the manual selection. A loaded
// table must be freed before another can be loaded. RR is held in steps of 8 ms and QT in steps of
// 2 ms.
QTA_TYPE* QtAnalysis = nullptr;
std::uint32_t QtPointCount[kQtLeads] = {};
plat::COLORREF QtPalette[256] = {};

namespace {

// RR ticks are 8 ms, 125 a second, so a minute is 60 x 125 = 7500.
constexpr long kMinuteTicks = 7500;
constexpr int kEdgeEntries = 10;             // entries left out at each end
constexpr std::uint16_t kEctopic = 0x107C;   // S, V, B, F, P, artefact
constexpr int kFewestMinuteValues = 20;
constexpr int kSlidingMinutes = 60;
// Grid rows start at RR 50, so 1000 ms, which is 125 ticks, falls in row 125 - 50 = 75.
constexpr int kQtcRow = 75;                  // RR 1000 ms

int shownPlot = 0;  // the lead shown less 1

// The RR sits in bits 1 to 10 of the word and bit 0 is dropped: a word of 250 gives 125 ticks, or
// 1000 ms.
int Rr(const QtBeatEntry& e) { return (e.word >> 1) & 0x3FF; }

// In ms the grid spans RR 400 to 1392 and QT 160 to 518.
bool InGrid(int rr, int qt) { return rr >= 50 && rr <= 174 && qt >= 80 && qt <= 259; }

// InGrid must have passed first, as a smaller RR or QT would index before the grid. RR 125 with QT
// 200 lands in cell [75][120].
void Count(std::uint32_t grid[kQtRows][kQtColumns], int rr, int qt) { ++grid[rr - 50][qt - 80]; }

// The per-minute byte of a QT in ms: 1 .. 250, or 254 outside 221 .. 470.
std::uint8_t MinuteByte(long ms) { return ms < 221 || ms > 470 ? kQtNoValue : static_cast<std::uint8_t>(ms - 220); }

// 100 x milliseconds per sample from the recording header's time-base words; a header whose
// words would divide by zero is taken at the program's 125 samples a second.
long AmplitudeScale(const RECORD_DOC_TYPE* doc) {
    const long w18 = GetU16(doc->recordingHeader + 18), w20 = GetU16(doc->recordingHeader + 20);
    const long w22 = GetU16(doc->recordingHeader + 22);
    if (w18 == 0 || w20 == 0) return 800;
    // Words 18, 20 and 22 holding 125, 1 and 1 would give 100000 / 125 = 800, the same as the
    // fallback.
    return 100000 * w22 / w18 / w20;
}

QtBeatEntry EntryOf(const BEAT_RECORD& b, long scale) {
    QtBeatEntry e;
    e.word = b.rrWord;
    e.label = b.label;
    for (int l = 0; l < kQtLeads; ++l) {
        e.quality[l][0] = b.noiseScore[l];
        e.quality[l][1] = b.shapeNoiseScore[l];
        e.qt[l] = static_cast<std::uint16_t>(b.postFit3[l]);
    }
    // The scale carries a factor of 100, taken out again here: a raw amplitude of 30 at scale 800
    // becomes 240. ValidateEntries compares this scaled value with its limit.
    e.amplitude[0] = static_cast<std::int32_t>(b.postAmplitude[0] * scale / 100);
    e.amplitude[1] = static_cast<std::int32_t>(b.postAmplitude[1] * scale / 100);
    e.amplitude[2] = static_cast<std::int32_t>(b.postAmplitudeLead3 * scale / 100);
    return e;
}

// Reads every beat of the result file into the table; false when the file cannot be opened
// ("Anal file open!"), read or held.
bool ReadQtBeats(QTA_TYPE* q, const RECORD_DOC_TYPE* doc) {
    FileHandle file = OpenResultFileOf(doc->recordingPath[0] ? doc->recordingPath : doc->path);
    if (!file) return false;
    const long scale = AmplitudeScale(doc);
    ANALYSIS_FILE_HEADER h;
    long size = 0;
    bool ok = ReadAnalysisHeader(file, &h, &size);
    // Running out of memory is caught here so that the file is still closed below and the caller
    // just sees a failed read.
    try {
        if (ok) q->beats.reserve((h.beatListEnd - h.beatListStart) / kBeatBlockSize * kBeatSlotsPerBlock);
        ok = ok && WalkBeatBlocks(file, false, [&](BEAT_BLOCK& block, std::uint32_t) {
            for (int k = 0; k < block.count; ++k) q->beats.push_back(EntryOf(block.records[k], scale));
        });
        q->times.resize(q->beats.size());
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    xFileClose(file);
    std::int32_t time = 0;
    // Each time is the running sum of RR ticks including the beat's own: RRs of 100 and 110 give
    // times 100 and 210.
    for (std::size_t i = 0; ok && i < q->beats.size(); ++i) q->times[i] = time += Rr(q->beats[i]);
    return ok;
}

// Step 4: the usable flags. Beats near an ectopic beat (two before to three after) stay
// out; so do beats whose last five RR are not within 5 % of their mean, and leads of poor
// quality or small amplitude.
void ValidateEntries(QTA_TYPE* q, int leads) {
    const int n = static_cast<int>(q->beats.size());
    std::vector<std::uint8_t> barred(static_cast<std::size_t>(std::max(n, 0)), 0);
    int ring[5] = {}, known = 0;
    // The upper bound is the same as n - kEdgeEntries - 1, so a recording of 20 beats or fewer
    // gets no pass at all, and one of 21 has only beat 10 examined.
    for (int i = kEdgeEntries; i <= n - 11; ++i) {
        QtBeatEntry& e = q->beats[static_cast<std::size_t>(i)];
        if (!barred[static_cast<std::size_t>(i)]) std::fill(e.usable, e.usable + kQtLeads, 1);
        if (e.label & kEctopic)
            for (int j = std::max(i - 2, 0); j <= std::min(i + 3, n - 1); ++j) {
                // Beats up to i have already had their flags set, so clearing them is enough.
                // Those ahead are still to be visited, and without the barred mark line-up above
                // would switch them on again.
                barred[static_cast<std::size_t>(j)] = 1;
                std::fill(q->beats[static_cast<std::size_t>(j)].usable, q->beats[static_cast<std::size_t>(j)].usable + kQtLeads, 0);
            }
        // The ring takes beats that no ectopic beat has barred, whatever their signal quality,
        // since the quality test comes later. The first four only fill it and are not tested for
        // steadiness.
        if (e.usable[0]) {
            ring[known % 5] = Rr(e);
            ++known;
            if (known >= 5) {
                const int mean = (ring[0] + ring[1] + ring[2] + ring[3] + ring[4]) / 5;
                for (int v : ring)
                    if (std::abs(v - mean) > mean / 20) std::fill(e.usable, e.usable + kQtLeads, 0);
            }
        }
        for (int l = 0; l < kQtLeads; ++l) {
            if (l == 2 && leads <= 2) continue;
            // At scale 800 a raw amplitude of 24 becomes 192 and fails, while 25 becomes 200 and
            // passes. A failure here costs the beat this lead only.
            if (e.quality[l][0] > 4 || e.quality[l][1] > 7 || std::abs(e.amplitude[l]) < 200) e.usable[l] = 0;
        }
    }
}

// Least-squares sums of (x, y) pairs entering and leaving a window.
struct LINE_SUMS {
    // Whole numbers make removal exact: a pair taken out with sign -1 undoes its addition with no
    // rounding drift, however far the window slides.
    long long n = 0, x = 0, y = 0, xx = 0, xy = 0;
    void Add(int px, int py, int sign) {
        n += sign;
        x += sign * px;
        y += sign * py;
        xx += sign * static_cast<long long>(px) * px;
        xy += sign * static_cast<long long>(px) * py;
    }
};

// Step 7: the one-hour sliding slope and QTc of each lead, stored 30 minutes back; only for
// recordings longer than an hour. Slope bytes outside 0 .. 253 and windows without spread
// hold no value.
void BuildSlidingRows(QTA_TYPE* q, const std::vector<int>& minuteOf, int startMinute) {
    if (q->times.empty() || q->times.back() <= kSlidingMinutes * kMinuteTicks) return;
    const int lastMinute = minuteOf.back();
    const int n = static_cast<int>(q->beats.size());
    for (int l = 0; l < kQtLeads; ++l) {
        LINE_SUMS s;
        int head = 0, tail = 0;
        for (int m = kSlidingMinutes; m <= lastMinute; ++m) {
            // Head takes beats in up to minute m and tail drops those up to m - 60, so at m = 60
            // the window holds minutes 1 to 60. The usable flags must not change during the sweep,
            // or a beat could leave without having entered.
            for (; head < n && minuteOf[static_cast<std::size_t>(head)] <= m; ++head) {
                const QtBeatEntry& e = q->beats[static_cast<std::size_t>(head)];
                if (e.usable[l]) s.Add(Rr(e) - 50, e.qt[l] - 80, 1);
            }
            for (; tail < head && minuteOf[static_cast<std::size_t>(tail)] <= m - kSlidingMinutes; ++tail) {
                const QtBeatEntry& e = q->beats[static_cast<std::size_t>(tail)];
                if (e.usable[l]) s.Add(Rr(e) - 50, e.qt[l] - 80, -1);
            }
            const int row = startMinute + m - 30;
            // This test comes after both loops so that the window keeps moving through minutes
            // that have no row.
            if (row < 0 || row >= kQtMinutes) continue;
            const long long d = s.n * s.xx - s.x * s.x;
            // One beat, or beats that all share one RR, determine no line; the row keeps the
            // no-value byte set by the constructor.
            if (s.n < 2 || d == 0) continue;
            const double b = static_cast<double>(s.n * s.xy - s.x * s.y) / static_cast<double>(d);
            const double a = (static_cast<double>(s.y) - b * static_cast<double>(s.x)) / static_cast<double>(s.n);
            // The byte is 200 x slope + 20 in grid units, which leaves room for slightly falling
            // lines: a slope of 0.4 is stored as 100, and one of -0.2 comes to -20 and holds no
            // value.
            const double slope = std::trunc(b * 200 + 20);
            q->slopeRow[l][row] = slope >= 0 && slope < kQtNoValue ? static_cast<std::uint8_t>(slope) : kQtNoValue;
            // Reads the line at row 75 and turns the column into ms, 2 x (column + 80). With a = 5
            // and b = 0.5 the column is 42.5 and the QTc 245 ms, stored as 25.
            const double qtc = 2 * (a + kQtcRow * b) + 160;
            q->qtcRow[l][row] = qtc >= 221 && qtc < 471 ? MinuteByte(static_cast<long>(qtc)) : kQtNoValue;
        }
    }
}

// Step 5 and 6: the last checks, the "all" grids and the per-minute mean QT.
void CountEntries(QTA_TYPE* q, int startMinute) {
    const int n = static_cast<int>(q->beats.size());
    std::vector<int> minuteOf(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) minuteOf[static_cast<std::size_t>(i)] = static_cast<int>(q->times[static_cast<std::size_t>(i)] / kMinuteTicks);
    std::uint16_t sum[kQtLeads] = {};  // kept in 16 bits, as stored
    int values[kQtLeads] = {};
    int minute = n > kEdgeEntries ? minuteOf[kEdgeEntries] : 0;
    auto closeMinute = [&](int m) {
        for (int l = 0; l < kQtLeads; ++l) {
            const int row = startMinute + m;
            // Sums are in 2 ms steps, hence the doubling: 20 values adding up to 4000 give 400 ms,
            // stored as 180. A minute with fewer than 20 values keeps the no-value byte, and the
            // sums are cleared either way.
            if (row >= 0 && row < kQtMinutes && values[l] >= kFewestMinuteValues)
                q->meanQt[l][row] = MinuteByte(2L * sum[l] / values[l]);
            sum[l] = 0;
            values[l] = 0;
        }
    };
    for (int i = kEdgeEntries; i <= n - 11; ++i) {
        QtBeatEntry& e = q->beats[static_cast<std::size_t>(i)];
        // Closes each minute passed since the last beat, including ones without beats, before this
        // beat adds to the sums.
        for (; minute < minuteOf[static_cast<std::size_t>(i)]; ++minute) closeMinute(minute);
        if (e.usable[0]) {
            long qtSum = 0, flagged = 0;
            for (int j = std::max(i - 10, 0); j < i; ++j)
                if (q->beats[static_cast<std::size_t>(j)].usable[0]) {
                    qtSum += q->beats[static_cast<std::size_t>(j)].qt[0];
                    ++flagged;
                }
            // The first lead's QT may differ by at most 5 steps, 10 ms, from the mean of the
            // usable ones among the ten beats before. Those have already been through this loop,
            // so a rejected outlier does not shift the mean for later beats. With no usable beat
            // among the ten, the QT is accepted.
            if (flagged > 0 && std::abs(static_cast<long>(e.qt[0]) - qtSum / flagged) > 5) e.usable[0] = 0;
        }
        const int rr = Rr(e);
        for (int l = 0; l < kQtLeads; ++l) {
            if (!e.usable[l]) continue;
            // The minute mean is fed before the grid test, so a beat with RR 200 and QT 220 counts
            // in the mean although its RR keeps it out of the scatter. A QT of 0 is no measurement
            // and stays out of the mean.
            if (e.qt[l] != 0) {
                sum[l] = static_cast<std::uint16_t>(sum[l] + e.qt[l]);
                ++values[l];
            }
            if (!InGrid(rr, e.qt[l])) {
                e.usable[l] = 0;
                continue;
            }
            Count(q->grids[kQtAll][l], rr, e.qt[l]);
            ++QtPointCount[l];
        }
    }
    // The loop closes a minute only when a later one begins, so the last is closed here, provided
    // the loop ran at all.
    if (n > 2 * kEdgeEntries) closeMinute(minute);
    // Must come last, as the sliding sums rely on the flags cleared above.
    BuildSlidingRows(q, minuteOf, startMinute);
}

void FitSet(QTA_TYPE* q, int set) {
    for (int l = 0; l < kQtLeads; ++l) {
        FitQtGrid(q->grids[set][l], &q->fits[set][l]);
        FitQtGridG(q->grids[set][l], &q->gFits[set][l]);
    }
}

// One non-empty cell of a grid in ms: RR, QT and the beats it holds.
struct QT_CELL {
    double rr, qt, count;
};

// Count-weighted correlation of the QT corrected with exponent a, QT x (1000 / RR)^a, with
// RR; 0 when either has no spread.
double CorrectedCorrelation(const std::vector<QT_CELL>& cells, double a) {
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (const QT_CELL& c : cells) {
        const double y = c.qt * std::pow(1000.0 / c.rr, a);
        n += c.count;
        sx += c.count * c.rr;
        sy += c.count * y;
        sxx += c.count * c.rr * c.rr;
        syy += c.count * y * y;
        sxy += c.count * c.rr * y;
    }
    const double vx = sxx - sx * sx / n, vy = syy - sy * sy / n;
    if (vx <= 0 || vy <= 0) return 0;
    return (sxy - sx * sy / n) / std::sqrt(vx * vy);
}

// Counts the beats that pass `take` in the set's grids, per usable lead, and fits them.
template <typename TAKE>
void FillSet(QTA_TYPE* q, int set, TAKE take) {
    std::memset(q->grids[set], 0, sizeof q->grids[set]);
    for (std::size_t i = 0; i < q->beats.size(); ++i) {
        const QtBeatEntry& e = q->beats[i];
        if (!take(i)) continue;
        for (int l = 0; l < kQtLeads; ++l)
            if (e.usable[l] && InGrid(Rr(e), e.qt[l])) Count(q->grids[set][l], Rr(e), e.qt[l]);
    }
    FitSet(q, set);
}

}  // namespace

QTA_TYPE::QTA_TYPE() {
    // Zero could not mean an empty minute, because 0 is a valid slope byte.
    std::memset(meanQt, kQtNoValue, sizeof meanQt);
    std::memset(slopeRow, kQtNoValue, sizeof slopeRow);
    std::memset(qtcRow, kQtNoValue, sizeof qtcRow);
}

// Least-squares line of column on row, weighted by beats: first the means, then the spreads about
// them. Single beats at row 50, column 40 and row 100, column 60 give slope 0.4, intercept 20 and
// QTc 2 x (20 + 30) + 160 = 260 ms. An empty grid, or one with a single RR, leaves the fit at its
// defaults with lined not set.
void FitQtGrid(const std::uint32_t grid[kQtRows][kQtColumns], QT_FIT* fit) {
    *fit = QT_FIT{};
    double n = 0, sx = 0, sy = 0;
    for (int j = 0; j < kQtRows; ++j)
        for (int k = 0; k < kQtColumns; ++k)
            if (const double c = grid[j][k]) {
                n += c;
                sx += c * j;
                sy += c * k;
            }
    if (n <= 0) return;
    const double mx = sx / n, my = sy / n;
    double sxx = 0, sxy = 0, syy = 0;
    for (int j = 0; j < kQtRows; ++j)
        for (int k = 0; k < kQtColumns; ++k)
            if (const double c = grid[j][k]) {
                sxx += c * (j - mx) * (j - mx);
                sxy += c * (j - mx) * (k - my);
                syy += c * (k - my) * (k - my);
            }
    if (sxx <= 0) return;
    fit->slope = sxy / sxx;
    fit->intercept = my - fit->slope * mx;
    fit->r = syy > 0 ? sxy / std::sqrt(sxx * syy) : 0;
    fit->qtc = 2 * (fit->intercept + kQtcRow * fit->slope) + 160;
    fit->lined = true;
    double error = 0;
    for (int j = 0; j < kQtRows; ++j) {
        // The error below is measured against this truncated line, not the exact one, and doubled
        // to give ms.
        fit->line[j] = static_cast<std::int32_t>(std::trunc(fit->slope * j + fit->intercept));
        for (int k = 0; k < kQtColumns; ++k)
            if (const double c = grid[j][k]) error += c * std::abs(k - fit->line[j]);
    }
    fit->error = 2 * error / n;
}

// Finds the exponent at which the corrected QT depends least on RR, by trying values and keeping
// the smallest absolute correlation. The corrected QT's mean is then the QTc, the QT expected at
// RR 1000 ms.
void FitQtGridG(const std::uint32_t grid[kQtRows][kQtColumns], QT_G_FIT* fit) {
    *fit = QT_G_FIT{};
    std::vector<QT_CELL> cells;
    int firstRow = kQtRows, lastRow = -1;
    for (int j = 0; j < kQtRows; ++j)
        for (int k = 0; k < kQtColumns; ++k)
            if (grid[j][k]) {
                cells.push_back({8.0 * (j + 50), 2.0 * (k + 80), static_cast<double>(grid[j][k])});
                firstRow = std::min(firstRow, j);
                lastRow = std::max(lastRow, j);
            }
    if (lastRow <= firstRow) return;  // one RR only: no exponent to find
    // The exponent over -0.5 .. 1.5 in steps of 0.01, then to 0.0001 about the best step.
    auto search = [&cells](double from, double to, double step, double* best) {
        // A correlation never exceeds 1 in size, so starting at 2 lets the first step set a
        // result.
        double bestR = 2;
        // The half step of slack keeps the last value from being lost to rounding as the step is
        // added up.
        for (double a = from; a <= to + step / 2; a += step) {
            const double r = std::abs(CorrectedCorrelation(cells, a));
            if (r < bestR) {
                bestR = r;
                *best = a;
            }
        }
    };
    double a = 0;
    search(-0.5, 1.5, 0.01, &a);
    // The limits are passed by value, so they hold the coarse result even while the search
    // overwrites it.
    search(a - 0.01, a + 0.01, 0.0001, &a);
    double n = 0, sum = 0;
    for (const QT_CELL& c : cells) {
        n += c.count;
        sum += c.count * c.qt * std::pow(1000.0 / c.rr, a);
    }
    fit->a = a;
    fit->rMin = CorrectedCorrelation(cells, a);
    fit->qtc = sum / n;
    double error = 0;
    // Undoes the correction to predict each cell's QT from its RR, then averages the distance from
    // the measured QT in ms.
    for (const QT_CELL& c : cells) error += c.count * std::abs(c.qt - fit->qtc * std::pow(c.rr / 1000.0, a));
    fit->error = error / n;
    fit->fitted = true;
}

// Three overlapping ramps: red falls, then rises again from 100, green peaks at 130, and blue
// peaks near 60 and is gone by 150. Entry 130 comes out as red 49, green 255, blue 56, with red in
// the lowest byte.
void BuildQtPalette() {
    for (int i = 0; i < 256; ++i) {
        int red = 0, green = 0, blue = 0;
        if (i < 60) red = static_cast<int>(255 - 4.25 * i);
        else if (i >= 100) red = static_cast<int>(1.6451612903 * (i - 100));
        if (i >= 60 && i < 130) green = static_cast<int>(3.642857143 * (i - 60));
        else if (i >= 130 && i < 200) green = static_cast<int>(255 - 3.642857143 * (i - 130));
        if (i < 60) blue = static_cast<int>(120 + 2.25 * i);
        else if (i < 150) blue = static_cast<int>(255 - 2.8333333333 * (i - 60));
        QtPalette[i] = static_cast<plat::COLORREF>(red | green << 8 | blue << 16);
    }
}

// Returns 1 only when it has built a new table; 0 also covers a table that is already loaded or no
// open record.
int LoadQtAnalysis() {
    if (QtAnalysis) return 0;
    const RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc) return 0;
    const plat::HCURSOR cursor = plat::SetCursor(WaitCursor);
    // CountEntries adds to these counts, so they must start from zero.
    std::fill(QtPointCount, QtPointCount + kQtLeads, 0u);
    BuildQtPalette();
    std::unique_ptr<QTA_TYPE> q(new (std::nothrow) QTA_TYPE);
    if (!q) {
        ShowMessageBox(MainWindow, "malloc QTA_TYPE!", "ERROR", 0);
        plat::SetCursor(cursor);
        return 0;
    }
    if (!ReadQtBeats(q.get(), doc)) {
        std::fill(QtPointCount, QtPointCount + kQtLeads, 0u);
        plat::SetCursor(cursor);
        return 0;
    }
    const int leads = doc->channels > 2 || doc->channelCount > 2 ? 3 : 2;
    // The order matters: counting needs the flags set here and clears more of them, and fitting
    // needs the finished grids.
    ValidateEntries(q.get(), leads);
    CountEntries(q.get(), StartMinute(doc));
    FitSet(q.get(), kQtAll);
    QtAnalysis = q.release();
    plat::SetCursor(cursor);
    return 1;
}

int FreeQtAnalysis() {
    delete QtAnalysis;
    QtAnalysis = nullptr;
    return 1;
}

// Command 2439 adds the marked beats to the selection, 2440 takes them out and 2441 empties it;
// any other value just refills the grids. The marks come from the last BuildQtPartGrids call, so
// several spans can be gathered by marking and adding in turn.
int RebuildQtScatter(int command) {
    QTA_TYPE* q = QtAnalysis;
    if (!q) return 0;
    q->selectionValid = 1;
    for (QtBeatEntry& e : q->beats) {
        if (command == 2439 && e.marked) e.selected = 1;
        if (command == 2440 && e.marked) e.selected = 0;
        if (command == 2441) e.selected = 0;
    }
    if (command == 2441) q->selectionValid = 0;
    FillSet(q, kQtManual, [q](std::size_t i) { return q->beats[i].selected != 0; });
    return 1;
}

// The limits are in RR ticks, in either order, and a beat exactly on one is left out: 15000 and
// 7500 mark the beats strictly between the first and second minute's ends. Each call replaces the
// earlier marks but leaves the selection alone.
int BuildQtPartGrids(std::int32_t a, std::int32_t b) {
    QTA_TYPE* q = QtAnalysis;
    if (!q) return 0;
    q->partValid = 1;
    const std::int32_t low = std::min(a, b), high = std::max(a, b);
    for (std::size_t i = 0; i < q->beats.size(); ++i) q->beats[i].marked = q->times[i] > low && q->times[i] < high;
    FillSet(q, kQtPart, [q](std::size_t i) { return q->beats[i].marked != 0; });
    return 1;
}

void ResetQtView() {
    FreeQtAnalysis();
    shownPlot = 0;
}

void SelectQtPlot(int plot) {
    // Plots are numbered from 1 outside and from 0 in shownPlot; a number out of range leaves the
    // shown plot unchanged.
    if (plot >= 1 && plot <= kQtLeads) shownPlot = plot - 1;
}

int GetQtPlot() { return shownPlot + 1; }

int QtLeadShown() { return shownPlot; }
