// ST elevation and depression episodes of one lead: the beats' episode codes, the episode
// counters of the ST table and row 12 of STT.
//   CountStEpisodes
//   (inside: AVERAGES, FindEpisode, CountedBeats, MarkEpisode, CountDepressionEpisodes, MinuteCodes)
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "holdrix/analysis/beats/trend_records.h"
#include "holdrix/analysis/rhythm/st_trend.h"

namespace {

constexpr std::size_t kLeastBeats = 2000;
constexpr int kEdgeBeats = 1000;
constexpr int kWindows[] = {120, 200, 300, 500, 700, 1000};
constexpr int kLeastEpisodeBeats = 200;
constexpr long kMinuteUnits = 7500;
constexpr long kFillerRr = 1000;  // the RR of a filler over a stretch without beats, in samples

constexpr std::uint8_t kElevation = 2;
constexpr std::uint8_t kDepression = 4;
constexpr std::uint8_t kPeak = 6;

struct AVERAGES {
    const std::vector<ST_BEAT>& b;
    bool Valid180(long i) const { return i >= 0 && i < static_cast<long>(b.size()) && b[i].avg180Valid; }
    bool Valid60(long i) const { return i >= 0 && i < static_cast<long>(b.size()) && b[i].avg60Valid; }
    int A180(long i) const { return b[i].avg180; }
    int A60(long i) const { return b[i].avg60; }
    bool Valid60Around(long j) const { return Valid60(j - 60) && Valid60(j) && Valid60(j + 60); }
};

// One window's test for an elevation (sign 1) or a depression (sign -1) around beat i; the
// mirror image of each comparison for a depression. True with start, end and the peak beat
// when an episode of more than 200 beats was found.
bool FindEpisode(const AVERAGES& a, long i, int w, int sign, long previousEnd, long* start, long* end, long* peak) {
    const long count = static_cast<long>(a.b.size());
    if (!a.Valid180(i - w) || !a.Valid180(i + w)) return false;
    const int at = sign * a.A180(i);
    if (!(at - sign * a.A180(i - w) > 50 && at - sign * a.A180(i + w) > 50 && at >= 51)) return false;
    // Start: back from i - w to where the level stops falling away (towards the start) or
    // the previous episode is near; a walk that reaches beat 60 leaves the start at i - w.
    long s = i - w;
    for (long j = i - w; j > 60; --j) {
        if (!a.Valid60Around(j)) continue;
        const int earlier = sign * a.A60(j - 60), later = sign * a.A60(j + 60);
        if (std::abs(earlier - later) < 10 || earlier > later || j <= previousEnd + w) {
            s = j;
            break;
        }
    }
    if (!a.Valid60(s)) return false;
    const int startLevel = sign * a.A60(s);
    long e = i + w;
    for (long j = i + w; j < count - 60; ++j) {
        e = j;
        if (!a.Valid60Around(j)) continue;
        const int earlier = sign * a.A60(j - 60), later = sign * a.A60(j + 60);
        if (std::abs(earlier - later) < 10 || earlier < later) break;
    }
    long p = -1;
    for (long j = s; j <= e; ++j)
        if (a.Valid60(j) && (p < 0 || sign * a.A60(j) > sign * a.A60(p))) p = j;
    if (p < 0) return false;
    const int top = sign * a.A60(p);
    const bool enough = sign > 0 ? top - startLevel >= 151 && top >= 101 : top - startLevel > 120 && top > 100;
    if (!enough) return false;
    long ns = s;
    for (long j = s; j <= p; ++j)
        if (a.Valid60(j) && sign * a.A60(j) - startLevel > 50) {
            ns = j;
            break;
        }
    long ne = e;
    for (long j = p; j <= e; ++j)
        if (a.Valid60(j) && sign * a.A60(j) - startLevel < 50) {
            ne = j;
            break;
        }
    if (ne - ns <= kLeastEpisodeBeats) return false;
    *start = ns, *end = ne, *peak = p;
    return true;
}

// The beats the recording is taken to hold for the least count. A stretch of a minute or more
// without a beat (minutes an import kept as the zero line for damaged ones: the fillers that
// cross it, records of 1,000 samples that are not usable, or the end of the recorded signal
// behind the last beat) counts as if it held beats at the rate of the rest, its fillers not
// at all: a damaged minute does not take the ST of the sound minutes with it. Without such a
// stretch the count is every record's, as it always was.
std::size_t CountedBeats(const std::vector<ST_BEAT>& b, long recordedSamples) {
    long total = 0, withoutBeats = 0, stretch = 0;
    std::size_t fillers = 0, run = 0;
    for (const ST_BEAT& e : b) {
        const long rr = (e.rr & 0x7FF) >> 1;
        total += rr;
        stretch += rr;
        if (!e.usable && rr == kFillerRr) {
            ++run;
            continue;
        }
        if (run > 0 && stretch >= kMinuteUnits) withoutBeats += stretch, fillers += run;
        stretch = 0;
        run = 0;
    }
    if (recordedSamples - total >= kMinuteUnits) {
        withoutBeats += recordedSamples - total;
        total = recordedSamples;
    }
    if (withoutBeats == 0 || withoutBeats >= total) return b.size();
    return static_cast<std::size_t>(static_cast<long long>(b.size() - fillers) * total / (total - withoutBeats));
}

void MarkEpisode(std::vector<ST_BEAT>& b, long start, long end, long peak, std::uint8_t code) {
    for (long j = start; j < end; ++j)
        if (!(b[j].code & 1)) b[j].code = code;
    if (!(b[peak].code & 1)) b[peak].code = kPeak;
}

// The second pass: depression episodes (codes 4 and 5) counted by depth and duration.
// Counters: 0..2 minutes past 20, 120, 220 in counted episodes, 3 their total; 4..6 the
// episodes per depth over all durations, 7 their total; 8..11, 12..15, 16..19 the episodes
// of more than 1, 2 and 5 minutes by depth, the fourth word of each group their total.
void CountDepressionEpisodes(ST_TREND_TYPE* st) {
    std::uint16_t* c = st->episodeCounters;
    std::memset(c, 0, sizeof st->episodeCounters);
    const std::vector<ST_BEAT>& b = st->STB;
    long bandTime[3] = {};  // minutes past each depth, summed in 8-ms units
    bool inEpisode = false;
    int startLevel = 0;
    long time[3] = {};
    auto finish = [&] {
        const int depth = time[2] ? 2 : time[1] ? 1 : 0;
        const long spent = time[depth];
        const int group = spent > 37500 ? 4 : spent > 15000 ? 3 : spent > 7500 ? 2 : -1;
        if (group >= 0) {
            ++c[4 * group + depth];
            ++c[4 * group + 3];
            ++c[4 + depth];
            ++c[7];
            for (int d = 0; d < 3; ++d) bandTime[d] += time[d];
        }
        inEpisode = false;
    };
    for (const ST_BEAT& e : b) {
        const int code = e.code;
        if (inEpisode && code <= 3) finish();
        if (!inEpisode && (code == 4 || code == 5) && e.avg60Valid) {
            inEpisode = true;
            startLevel = e.avg60;
            std::fill(std::begin(time), std::end(time), 0);
        }
        if (!inEpisode || !e.avg60Valid) continue;
        const int below = startLevel - e.avg60;
        const long rr = (e.rr & 0x7FF) >> 1;
        if (below > 220) time[2] += rr;
        else if (below > 120) time[1] += rr;
        else if (below > 20) time[0] += rr;
    }
    if (inEpisode) finish();
    for (int d = 0; d < 3; ++d) c[d] = static_cast<std::uint16_t>(bandTime[d] / kMinuteUnits);
    c[3] = static_cast<std::uint16_t>(c[0] + c[1] + c[2]);
}

// Row 12: the last code other than 0, 6 and 7 of each minute, + 128 when row 13 is 1.
void MinuteCodes(ST_TREND_TYPE* st, int startMinute) {
    std::uint8_t* row12 = st->STT.data() + 12 * kByteRowSize;
    const std::uint8_t* row13 = st->STT.data() + 13 * kByteRowSize;
    long time = 0, boundary = kMinuteUnits;
    int minute = startMinute, last = 0;
    bool open = false;
    auto close = [&] {
        if (minute >= 0 && minute < kTrendMinutes) row12[minute] = static_cast<std::uint8_t>(last + (row13[minute] == 1 ? 128 : 0));
        last = 0;
        open = false;
        ++minute;
        boundary += kMinuteUnits;
    };
    for (const ST_BEAT& e : st->STB) {
        time += (e.rr & 0x7FF) >> 1;
        open = true;
        if (e.code != 0 && e.code != 6 && e.code != 7) last = e.code;
        if (time > boundary) close();
    }
    if (open) close();
}

}  // namespace

int CountStEpisodes(ST_TREND_TYPE* st, const std::uint8_t* recordingHeader, long recordedSamples) {
    if (!st || st->STT.empty() || !recordingHeader || CountedBeats(st->STB, recordedSamples) < kLeastBeats) return 0;
    std::vector<ST_BEAT>& b = st->STB;
    const long count = static_cast<long>(b.size());
    const AVERAGES a{b};
    long previousEnd = 0;
    for (long i = kEdgeBeats + 1; i < count - kEdgeBeats - 1; ++i) {
        if (!b[i].usable || b[i].flagged || !b[i].avg180Valid) continue;
        for (int w : kWindows) {
            // Too near the previous episode: so is every larger window.
            if (i - w <= previousEnd + 2 * w) break;
            long start = 0, end = 0, peak = 0;
            std::uint8_t code = 0;
            if (FindEpisode(a, i, w, 1, previousEnd, &start, &end, &peak)) code = kElevation;
            else if (FindEpisode(a, i, w, -1, previousEnd, &start, &end, &peak)) code = kDepression;
            if (!code) continue;
            MarkEpisode(b, start, end, peak, code);
            previousEnd = end;
            i = end < count - kEdgeBeats ? std::max(i, end - 1) : count;
            break;
        }
    }
    CountDepressionEpisodes(st);
    MinuteCodes(st, recordingHeader[12]);
    return 1;
}
