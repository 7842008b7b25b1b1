// The time-domain statistics of the END stage over the compact beat list.
//   MeanNn, SdNn, SdOfSegmentMeans, MeanOfSegmentSds, CountNn50, RmssdOf, IsNormalForHrv,
//   CompactEntryOf, BeatsWithinTimeline, NnMinutePass, ComputeRrStatistics
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "holdrix/analysis/rhythm/hrv_time_domain.h"
#include "holdrix/base/message_box.h"

namespace {

// 7,500 units of 8 ms are 60 s, and 60 such minutes give the hour below.
constexpr long long kMinuteTicks = 7500;       // 8-ms units
constexpr long long kHourTicks = 450000;
// 75,000 units of 4 ms are 300 s, one five-minute segment; the hour below is twelve of them. The
// two unit systems must not be mixed.
constexpr long kSegmentUnits = 75000;          // 4-ms units
constexpr long kHourUnits = 900000;
// Lies above the largest 8-ms RR, 1023, so a minimum still at this value means the minute had no
// NN interval.
constexpr int kNoMinimum = 10000;
constexpr int kTimelineMinutes = 1500;
constexpr int kSegmentsPerHour = 12;
constexpr int kLeastCountingPercent = 20;
constexpr int kNn50Units = 12;

// The low 11 bits hold the RR in 4-ms units, at most 2047 (8,188 ms); the bits above are flags and
// must be masked off.
int Rr4(const COMPACT_BEAT_ENTRY& e) { return e.rrWord & 0x7FF; }
// Dropping the lowest bit halves the resolution: 203 (812 ms) becomes 101 (808 ms). The largest
// result is 1023.
int Rr8(const COMPACT_BEAT_ENTRY& e) { return (e.rrWord >> 1) & 0x3FF; }
bool Normal(const COMPACT_BEAT_ENTRY& e) { return (e.hrvFlags & kHrvNormal) != 0; }
// Keeping 16 bits also ensures that a computed figure can never equal the 0xFFFFFFFF no-value
// mark.
std::uint32_t Low16(long long v) { return static_cast<std::uint32_t>(v) & 0xFFFF; }

// Sample deviation with divisor n - 1; the early return for one value avoids a division by zero.
double SampleSd(const std::vector<double>& v) {
    if (v.size() <= 1) return 0;
    double sum = 0;
    for (double x : v) sum += x;
    const double mean = sum / static_cast<double>(v.size());
    double squares = 0;
    for (double x : v) squares += (x - mean) * (x - mean);
    return std::sqrt(squares / static_cast<double>(v.size() - 1));
}

// A work list of room for `count` values; false (after the message) when memory is short.
template <typename T>
bool Reserve(std::vector<T>* list, int count) {
    try {
        // With room for one value per beat, the later push_back calls cannot reallocate, so a
        // shortage shows up here, before any figure is stored.
        list->reserve(static_cast<std::size_t>(count));
        return true;
    } catch (const std::bad_alloc&) {
        ShowMessageBox(nullptr, "not enough memory!", "ERROR", 0);
        return false;
    }
}

// A deviation needs two values: a figure with too few stays the block's no-value mark
// (0xFFFFFFFF), so that it never reads as a measured 0.
std::uint32_t SdnnWord(const std::vector<std::uint16_t>& nn) {
    return nn.size() < 2 ? kNoHrvValue : Low16(SdNn(nn.data(), static_cast<int>(nn.size())));
}

// Counts means by the same non-zero test as SdOfSegmentMeans, so both agree on which segments take
// part.
std::uint32_t SdannWord(const HRV_SEGMENT* segments, int count) {
    int means = 0;
    for (int i = 0; i < count; ++i)
        if (segments[i].mean != 0) ++means;
    return means < 2 ? kNoHrvValue : Low16(SdOfSegmentMeans(segments, count));
}

std::uint32_t SdnnIndexWord(const HRV_SEGMENT* segments, int count) {
    for (int i = 0; i < count; ++i)
        if (segments[i].nnCount >= 2) return Low16(MeanOfSegmentSds(segments, count));
    return kNoHrvValue;
}

void ClosePercent(HRV_SEGMENT* s) {
    // Share of the segment's beats that end an NN interval, truncated: 61 of 300 gives 20, 63 of
    // 300 gives 21. An empty segment keeps its initial percent.
    if (s->beatCount > 0) s->percent = static_cast<int>(static_cast<long long>(s->nnCount) * 100 / s->beatCount);
}

}  // namespace

// Takes 4-ms units and returns ms. Multiplying before dividing keeps the precision: 203 and 204
// give 407 * 4 / 2 = 814.
int MeanNn(const std::uint16_t* values, int count) {
    if (count <= 0) return 0;
    long long sum = 0;
    for (int i = 0; i < count; ++i) sum += values[i];
    return static_cast<int>(sum * 4 / count);
}

// Takes 4-ms units and returns whole ms, scaled before truncation: 200 and 210 deviate by 7.07,
// which gives 28.
int SdNn(const std::uint16_t* values, int count) {
    if (count <= 1) return 0;
    return static_cast<int>(SampleSd(std::vector<double>(values, values + count)) * 4);
}

// The means are already in ms, so there is no factor of 4 here. A mean of 0 stands for a segment
// without NN intervals and is skipped.
int SdOfSegmentMeans(const HRV_SEGMENT* segments, int count) {
    std::vector<double> means;
    for (int i = 0; i < count; ++i)
        if (segments[i].mean != 0) means.push_back(segments[i].mean);
    return static_cast<int>(SampleSd(means));
}

// Segments with a deviation of 0 are left out of the average, both those with fewer than two NN
// intervals and those whose deviation truncated to 0.
int MeanOfSegmentSds(const HRV_SEGMENT* segments, int count) {
    long long sum = 0;
    int k = 0;
    for (int i = 0; i < count; ++i)
        if (segments[i].sd != 0) {
            sum += segments[i].sd;
            ++k;
        }
    return k ? static_cast<int>(sum / k) : 0;
}

int CountNn50(const std::int16_t* differences, int count) {
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (std::abs(differences[i]) > kNn50Units) ++n;
    return n;
}

double RmssdOf(const std::int16_t* differences, int count) {
    if (count <= 0) return 0;
    long long squares = 0;
    // The sum needs 64 bits: a single square can reach 2047 * 2047, about 4.2 million, and a
    // recording has many.
    for (int i = 0; i < count; ++i) squares += static_cast<long long>(differences[i]) * differences[i];
    // Differences of 3 and 4 units give the root of 12.5, 3.54, and so 14.1 ms. The fraction is
    // kept for the caller to truncate.
    return std::sqrt(static_cast<double>(squares) / count) * 4;
}

bool IsNormalForHrv(std::uint16_t word, std::uint16_t label) {
    // One of the two label bits in 0x0012 suffices, but any of 0x1000, 0x0004 and 0x0001 excludes
    // the beat, as does 0x2000 in its RR word.
    return (label & 0x0012) && !(label & (0x1000 | 0x0004 | 0x0001)) && !(word & 0x2000);
}

COMPACT_BEAT_ENTRY CompactEntryOf(std::uint16_t word, std::uint16_t label) {
    return COMPACT_BEAT_ENTRY{word, label, static_cast<std::uint8_t>(IsNormalForHrv(word, label) ? kHrvNormal : 0)};
}

// Returns how many leading beats to keep. The clock starts with the first beat's RR, as in
// NnMinutePass; with startMinute 15 the end is 1,485 * 7,500 = 11,137,500, and a beat exactly on
// it is dropped.
int BeatsWithinTimeline(const COMPACT_BEAT_ENTRY* list, int count, int startMinute) {
    const long long end = (kTimelineMinutes - startMinute) * kMinuteTicks;
    long long t = 0;
    for (int i = 0; i < count; ++i) {
        t += Rr8(list[i]);
        if (t >= end) return i;
    }
    return count;
}

// One walk fills the minute rows, the hourly and whole counts and means, and the histograms.
// Histogram counts are added to what the block already holds.
void NnMinutePass(const COMPACT_BEAT_ENTRY* list, int count, int startMinute, std::uint16_t* minRow,
                  std::uint16_t* maxRow, HRV_TIME_BLOCK* block) {
    std::fill(minRow, minRow + kTimelineMinutes, kNoMinuteValue);
    std::fill(maxRow, maxRow + kTimelineMinutes, kNoMinuteValue);
    auto& count4 = block->tables[HrvTable::kNnCount];
    auto& mean108 = block->tables[HrvTable::kMeanNn];
    block->hourCount = 0;
    long long t = count > 0 ? Rr8(list[0]) : 0;
    // Minutes run from the recording's start, but hours follow the clock: with startMinute 15 the
    // first hour closes after 45 minutes, or 337,500 ticks.
    long long minuteBoundary = kMinuteTicks, hourBoundary = (60 - startMinute) * kMinuteTicks;
    int m = startMinute, h = 0;
    int least = kNoMinimum, most = 0;
    long long hourSum = 0, hourCount = 0, wholeSum = 0, wholeCount = 0;
    // Table slot 0 is the whole recording, so hour h goes to slot 1 + h. Hours beyond the tables
    // are still counted in hourCount, which its reader therefore has to clamp.
    auto closeHour = [&] {
        if (h < kHrvHours) {
            count4[1 + h] = static_cast<std::uint32_t>(hourCount);
            if (hourCount > 0) mean108[1 + h] = static_cast<std::uint32_t>(hourSum * 8 / hourCount);
        }
        ++block->hourCount;
    };
    for (int i = 1; i < count; ++i) {
        const int r = Rr8(list[i]);
        t += r;
        // One step per beat is enough, since an RR of at most 1023 ticks cannot span two
        // boundaries. Closing comes before counting, so an interval belongs to the minute in which
        // it ends.
        if (t >= minuteBoundary) {
            if (m >= 0 && m < kTimelineMinutes) {
                minRow[m] = least < kNoMinimum ? static_cast<std::uint16_t>(least * 8) : kNoMinuteValue;
                // Tests the minimum as well, because a maximum of 0 would not show that the minute
                // was empty.
                maxRow[m] = least < kNoMinimum ? static_cast<std::uint16_t>(most * 8) : kNoMinuteValue;
            }
            least = kNoMinimum;
            most = 0;
            ++m;
            minuteBoundary += kMinuteTicks;
        }
        if (t >= hourBoundary) {
            closeHour();
            hourSum = hourCount = 0;
            hourBoundary += kHourTicks;
            ++h;
        }
        const int previous = Rr8(list[i - 1]);
        // An interval is NN only when the beats at both of its ends are normal.
        if (Normal(list[i - 1]) && Normal(list[i])) {
            least = std::min(least, r);
            most = std::max(most, r);
            hourSum += r;
            ++hourCount;
            wholeSum += r;
            ++wholeCount;
            // Longer intervals still enter the sums above; only the table indexes need this bound.
            if (r < kHrvHistogramBins) {
                ++block->nnHistogram[r];
                // A pair takes three normal beats in a row. Halving makes 16-ms cells: 101
                // followed by 104 lands in [50][52].
                if (i >= 2 && Normal(list[i - 2]) && previous < kHrvHistogramBins) ++block->nnPairs[previous / 2][r / 2];
            }
        }
        if (r < kHrvHistogramBins) {
            ++block->rrHistogram[r];
            if (i >= 2 && previous < kHrvHistogramBins) ++block->rrPairs[previous / 2][r / 2];
        }
    }
    // No beat crosses the end of the last hour, so it is closed here; even an empty list yields an
    // hourCount of 1.
    closeHour();
    count4[0] = static_cast<std::uint32_t>(wholeCount);
    if (wholeCount > 0) mean108[0] = static_cast<std::uint32_t>(wholeSum * 8 / wholeCount);
}

void ComputeRrStatistics(const COMPACT_BEAT_ENTRY* list, HRV_TIME_BLOCK* block, std::uint16_t* sdnnRow, int count,
                         int startMinute) {
    std::fill(sdnnRow, sdnnRow + kTimelineMinutes, kNoMinuteValue);
    const int hours = std::min<int>(static_cast<int>(block->hourCount), kHrvHours);

    // First pass: 5-minute segments, clock-aligned; L holds the NN intervals in segment order.
    std::vector<std::uint16_t> nn;
    // On failure the row holds only no-value marks and the block's tables are unchanged.
    if (!Reserve(&nn, count)) return;
    std::vector<HRV_SEGMENT> seg(kHrvSegments);
    int g = startMinute / 5;
    // 15,000 units are one minute. With startMinute 17 the walk begins in segment 3 with 30,000
    // units used, so that segment closes three minutes into the recording.
    long u = (startMinute % 5) * 15000L;
    for (int i = 0; i < count && g < kHrvSegments; ++i) {
        u += Rr4(list[i]);
        if (u >= kSegmentUnits) {
            ClosePercent(&seg[g]);
            ++g;
            // Carrying the remainder over keeps the segments aligned to the clock.
            u -= kSegmentUnits;
            if (g >= kHrvSegments) break;
            seg[g].listStart = static_cast<int>(nn.size());
        }
        // Every beat counts here, but only NN intervals count in nnCount; their ratio becomes the
        // segment's percent.
        ++seg[g].beatCount;
        if (i > 0 && Normal(list[i - 1]) && Normal(list[i])) {
            nn.push_back(static_cast<std::uint16_t>(Rr4(list[i])));
            ++seg[g].nnCount;
        }
    }
    if (g < kHrvSegments) ClosePercent(&seg[g]);
    for (HRV_SEGMENT& s : seg) {
        s.mean = MeanNn(nn.data() + s.listStart, s.nnCount);
        s.sd = SdNn(nn.data() + s.listStart, s.nnCount);
    }
    // The hours and the whole recording take the NN intervals of their counting segments.
    std::vector<std::uint16_t> counted, all;
    auto& sdnn = block->tables[HrvTable::kSdnn];
    auto& sdann = block->tables[HrvTable::kSdann];
    auto& sdnnIndex = block->tables[HrvTable::kSdnnIndex];
    for (int h = 0; h < kHrvHours; ++h) {
        counted.clear();
        const HRV_SEGMENT* first = seg.data() + kSegmentsPerHour * h;
        for (int j = 0; j < kSegmentsPerHour; ++j)
            if (first[j].percent > kLeastCountingPercent)
                counted.insert(counted.end(), nn.begin() + first[j].listStart,
                               nn.begin() + first[j].listStart + first[j].nnCount);
        // Done before the skip below, so the whole-recording figure pools all hours and not only
        // those stored.
        all.insert(all.end(), counted.begin(), counted.end());
        if (h >= hours) continue;
        sdnn[1 + h] = SdnnWord(counted);
        // SDANN and the SDNN index use the segments whatever their percent; the 20 percent
        // threshold governs only the pooled SDNN.
        sdann[1 + h] = SdannWord(first, kSegmentsPerHour);
        sdnnIndex[1 + h] = SdnnIndexWord(first, kSegmentsPerHour);
    }
    sdnn[0] = SdnnWord(all);
    sdann[0] = SdannWord(seg.data(), kHrvSegments);
    sdnnIndex[0] = SdnnIndexWord(seg.data(), kHrvSegments);
    for (int s = 0; s < kHrvSegments; ++s)
        if (seg[s].nnCount >= 2)
            std::fill(sdnnRow + 5 * s, sdnnRow + 5 * s + 5, static_cast<std::uint16_t>(seg[s].sd));

    // Second pass: successive differences of three normal beats, in 1-hour windows.
    std::vector<std::int16_t> d;
    if (!Reserve(&d, count)) return;
    int hourStart[kHrvHours] = {}, hourDiffs[kHrvHours] = {};
    // With startMinute 45 this is 675,000, leaving 225,000 units, or 15 minutes, to the first full
    // hour.
    long v = startMinute * 15000L;
    int h = 0;
    for (int i = 0; i + 2 < count; ++i) {
        v += Rr4(list[i]);
        if (v >= kHourUnits) {
            ++h;
            v -= kHourUnits;
            if (h >= kHrvHours) break;
            hourStart[h] = static_cast<int>(d.size());
        }
        if (Normal(list[i]) && Normal(list[i + 1]) && Normal(list[i + 2])) {
            // Subtracts two adjacent NN intervals, which share the middle beat. The difference
            // stays within 2047 either way and fits 16 bits; it belongs to the hour of the first
            // of the three beats.
            d.push_back(static_cast<std::int16_t>(Rr4(list[i + 2]) - Rr4(list[i + 1])));
            ++hourDiffs[h];
        }
    }
    auto store = [&](int word, const std::int16_t* diffs, int n) {
        if (n == 0) {
            // No successive difference: NN50, pNN50 and rMSSD keep their no-value mark.
            for (int table : {HrvTable::kNn50, HrvTable::kPnn50, HrvTable::kRmssd}) block->tables[table][word] = kNoHrvValue;
            return;
        }
        const int nn50 = CountNn50(diffs, n);
        block->tables[HrvTable::kNn50][word] = static_cast<std::uint32_t>(nn50);
        // Truncated percentage: 7 of 30 gives 23.
        block->tables[HrvTable::kPnn50][word] = Low16(static_cast<long long>(nn50) * 100 / n);
        block->tables[HrvTable::kRmssd][word] = Low16(static_cast<long long>(RmssdOf(diffs, n)));
    };
    store(0, d.data(), static_cast<int>(d.size()));
    // Differences were appended in time order, so each hour is a contiguous run of d, given by its
    // start and count.
    for (int k = 0; k < hours; ++k) store(1 + k, d.data() + hourStart[k], hourDiffs[k]);
}
