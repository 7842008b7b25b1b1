// The TREND stage's minute trends: the labelled beats condensed into per-minute rows, the
// trend part laid out on the first run, the minute records and the reset of the sections
// the later stages fill.
//   BuildTrends, StDepressionMinutes
//   (inside: TREND_IMAGE, HEART_RATE_CLOCK, MEASURE_CLOCK, CloseHeartRateMinute,
//    CloseMeasureMinute, PacemakerValue, CountStDepressionMinutes)
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "holdrix/analysis/beats/beat_block_walk.h"
#include "holdrix/analysis/beats/trend_layout.h"
#include "holdrix/analysis/beats/trend_records.h"
#include "holdrix/analysis/rhythm/rhythm_run.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/block_index.h"
#include "platform/kernel/byte_order.h"

std::uint32_t StDepressionMinutes = 0;

namespace {

constexpr long kMinuteSamples = 7500;
constexpr int kRateCap = 250;
constexpr int kLeastFullWindows = 11;
constexpr int kLeastQtValues = 20;
constexpr std::uint16_t kArtefact = 0x1000;
constexpr std::uint16_t kNotRelabelled = 0x0001;
constexpr std::uint16_t kNsb = 0x0016;
constexpr std::uint16_t kVBeat = 0x0008;
constexpr std::uint16_t kFibrillation = 0x2000;
constexpr int kNoMinimum = 1000;

// Rows 9 .. 169 as they lie one after another, and the minute records' beat counts.
struct TREND_IMAGE {
    std::vector<std::uint8_t> rows;
    std::uint16_t minuteBeats[kTrendMinutes] = {};
    std::uint8_t* Row(int word) { return rows.data() + TrendRowOffset(word); }
    void Set(int word, int minute, int value) {
        if (minute >= 0 && minute < kTrendMinutes) Row(word)[minute] = static_cast<std::uint8_t>(value);
    }
};

void FillInitialRows(TREND_IMAGE* t) {
    t->rows.assign(kTrendRowsSize, 0);
    for (int w = TrendWord::kMeanRate; w <= TrendWord::kArtefacts; w += 4)
        std::memset(t->Row(w), TrendRowInitial(w), TrendSectionSize(w));
}

struct HEART_RATE_CLOCK {
    int minute = 0;
    long total = 0;
    long boundary = kMinuteSamples;
    bool open = false;        // a beat entered the minute since it was last closed
    int run = 0;              // non-artefact beats since the last artefact
    int beats = 0;
    long rrSum = 1;
    int fullWindows = 0;
    long largest = 0, smallest = 8000;
    int vBeats = 0, artefacts = 0;
    bool fibrillation = false;
    std::uint16_t rrRing[8];
    int rrAt = 0;
    long rrRingSum = 1000;
    std::uint8_t qtRing[3][16];
    int qtAt[3] = {};
    int qtSum[3] = {640, 640, 640};
    int qtCount[3] = {};
    HEART_RATE_CLOCK() {
        std::fill(std::begin(rrRing), std::end(rrRing), 125);
        for (auto& r : qtRing) std::fill(std::begin(r), std::end(r), 40);
    }
};

struct MEASURE_CLOCK {
    int minute = 0;
    long total = 0;
    long boundary = kMinuteSamples;
    bool open = false;
    int ring[2][4] = {};
    int sum[2] = {};
    int beats = 0;
    int minimum[2] = {kNoMinimum, kNoMinimum};
    int maximum[2] = {};
};

int Capped(long value) { return static_cast<int>(std::min<long>(value, kRateCap)); }

// QT of one lead: the ring's mean (in milliseconds, sum / 2) less 220 when it lies in the
// lead's window and 20 values came in the minute; 254 otherwise.
int QtValue(const HEART_RATE_CLOCK& s, int lead) {
    const int v = s.qtSum[lead] / 2;
    const int low = lead == 0 ? 221 : 220;
    return s.qtCount[lead] >= kLeastQtValues && v >= low && v <= 470 ? v - 220 : 254;
}

void CloseHeartRateMinute(HEART_RATE_CLOCK* s, TREND_IMAGE* t, int pacemaker, bool pacerWanted, bool thirdLead) {
    const int m = s->minute;
    int mean = 0, maxRate = 0, minRate = 0;
    if (s->fullWindows >= kLeastFullWindows) {
        mean = Capped(s->beats * kMinuteSamples / s->rrSum);
        // An 8-RR sum of 0 gives no rate rather than a division by zero.
        maxRate = s->smallest > 0 ? Capped(60000 / s->smallest) : 0;
        minRate = s->largest > 0 ? Capped(60000 / s->largest) : 0;
    }
    t->Set(TrendWord::kMeanRate, m, mean);
    t->Set(TrendWord::kMaxRate, m, maxRate);
    t->Set(TrendWord::kMinRate, m, minRate);
    t->Set(TrendWord::kVBeats, m, s->vBeats);
    t->Set(TrendWord::kArtefacts, m, s->artefacts);
    t->Set(TrendWord::kFibrillation, m, s->fibrillation ? 1 : 0);
    t->Set(TrendWord::kSvesRow, m, 0);
    for (int lead = 0; lead < (thirdLead ? 3 : 2); ++lead) t->Set(TrendWord::kQtLead1 + 4 * lead, m, QtValue(*s, lead));
    if (pacerWanted) t->Set(TrendWord::kPacemaker, m, pacemaker);
    if (m >= 0 && m < kTrendMinutes) t->minuteBeats[m] = static_cast<std::uint16_t>(s->beats & 0xFF);
    for (int& c : s->qtCount) c = 0;
    s->beats = s->vBeats = s->artefacts = s->fullWindows = 0;
    s->rrSum = 1;
    s->fibrillation = false;
    s->largest = 0;
    s->smallest = 8000;
    s->open = false;
    ++s->minute;
    s->boundary += kMinuteSamples;
}

void CloseMeasureMinute(MEASURE_CLOCK* s, TREND_IMAGE* t) {
    const int m = s->minute;
    // A minimum never taken (fewer than five beats) is stored as the low byte of 1000.
    t->Set(TrendWord::kMeasure1Min, m, s->minimum[0] & 0xFF);
    t->Set(TrendWord::kMeasure1Max, m, s->maximum[0]);
    t->Set(TrendWord::kMeasure2Min, m, s->minimum[1] & 0xFF);
    t->Set(TrendWord::kMeasure2Max, m, s->maximum[1]);
    *s = MEASURE_CLOCK{m + 1, s->total, s->boundary + kMinuteSamples};
}

void AddMeasures(MEASURE_CLOCK* s, const BEAT_RECORD& r) {
    const int value[2] = {std::min(r.noiseScore[0] + r.shapeNoiseScore[0], 100),
                          std::min(r.noiseScore[1] + r.shapeNoiseScore[1], 100)};
    const int slot = s->beats & 3;
    ++s->beats;
    for (int k = 0; k < 2; ++k) {
        s->sum[k] += value[k] - s->ring[k][slot];
        s->ring[k][slot] = value[k];
        if (s->beats >= 5) s->minimum[k] = std::min(s->minimum[k], s->sum[k] / 4);
        s->maximum[k] = std::max(s->maximum[k], value[k]);
    }
    s->open = true;
}

void AddBeat(HEART_RATE_CLOCK* s, const BEAT_RECORD& r, int rr) {
    s->open = true;
    if (r.label & kArtefact) {
        ++s->artefacts;
        s->run = 0;
        return;
    }
    ++s->run;
    if (r.label & kNsb) {
        for (int lead = 0; lead < 3; ++lead) {
            const std::uint8_t qt = r.postFit2[lead];
            if (!qt) continue;
            std::uint8_t& slot = s->qtRing[lead][s->qtAt[lead]];
            s->qtSum[lead] += qt - slot;
            slot = qt;
            s->qtAt[lead] = (s->qtAt[lead] + 1) & 15;
            ++s->qtCount[lead];
        }
    }
    if (r.label & kVBeat) ++s->vBeats;
    s->rrRingSum += rr - s->rrRing[s->rrAt];
    s->rrRing[s->rrAt] = static_cast<std::uint16_t>(rr);
    s->rrAt = (s->rrAt + 1) & 7;
    if (r.rrWord & kFibrillation) s->fibrillation = true;
    if (s->run >= 2) {
        ++s->beats;
        s->rrSum += rr;
    }
    if (s->run >= 9) {
        ++s->fullWindows;
        s->largest = std::max(s->largest, s->rrRingSum);
        s->smallest = std::min(s->smallest, s->rrRingSum);
    }
}

// The pacemaker value of the minute at `offset` from the start minute: the spikes that the
// block index finds in its window, at most 250; nothing past the recording's length.
struct PACEMAKER_SOURCE {
    std::unique_ptr<BLOCK_INDEX> index;
    const char* path = nullptr;
    int minutes = 0;
    std::uint32_t positions[kRateCap];
    int Value(int offset) {
        if (!index || offset < 0 || offset >= minutes) return 0;
        const std::uint32_t from = static_cast<std::uint32_t>(offset) * kMinuteSamples * 8;
        int count = 0;
        if (CollectPaceSpikes(index.get(), path, from, from + kMinuteSamples * 8, kRateCap, &count, positions) < 0)
            return 0;
        return std::clamp(count, 0, kRateCap);
    }
};

// The minutes whose copied ST bytes (minute-record bytes 32..34) lie beyond the depression
// limit, handed to the event stage's extremes block. The bytes are 126 at this stage.
std::uint32_t CountStDepressionMinutes(const std::uint8_t* header, const std::uint8_t* recordingHeader,
                                       const std::uint8_t* stBytes) {
    const unsigned w18 = GetU16(recordingHeader + 18), w20 = GetU16(recordingHeader + 20),
                   w22 = GetU16(recordingHeader + 22);
    if (!w18 || !w20) return 0;
    const double msPerSample = 1000.0 * w22 / w18 / w20;
    if (msPerSample <= 0) return 0;
    const int depression = static_cast<std::int16_t>(GetU16(header + 246 + 18));
    const int limit = static_cast<std::uint8_t>(static_cast<int>(-depression / (msPerSample * 0.25)));
    std::uint32_t count = 0;
    for (int m = 0; m < kTrendMinutes; ++m)
        for (int k = 0; k < 3; ++k) {
            const int b = stBytes[k];
            if (b != 126 && b > 128 && b < limit) {
                ++count;
                break;
            }
        }
    return count;
}

bool WriteAt(FileHandle file, std::uint32_t offset, const void* bytes, std::size_t size) {
    return xFileSeek(file, static_cast<long>(offset), 0) == 0 && f_FileWrite(bytes, size, 1, file) == 1;
}

// `size` zero bytes at `offset`, from one small page of zeros: the spectra and the extremes
// start empty, and a buffer of zeros as large as they are would be fresh memory of its own.
bool WriteZerosAt(FileHandle file, std::uint32_t offset, std::size_t size) {
    static const std::uint8_t kZeros[4096] = {};
    if (xFileSeek(file, static_cast<long>(offset), 0) != 0) return false;
    for (std::size_t done = 0; done < size; done += sizeof kZeros)
        if (f_FileWrite(kZeros, std::min(sizeof kZeros, size - done), 1, file) != 1) return false;
    return true;
}

}  // namespace

int BuildTrends(FileHandle file, const std::uint8_t* recordingHeader, int firstRun, const char* recordPath) {
    std::uint8_t header[kAnalysisHeaderSize];
    long fileSize = 0;
    if (!file || !recordingHeader || !ReadResultHeader(file, header, &fileSize)) return 0;
    // A re-run writes at the offsets the first run laid; every one must lie inside the file.
    static const int kRerunWords[] = {TrendWord::kMeanRate, TrendWord::kMinRate, TrendWord::kMaxRate,
                                      TrendWord::kVBeats, TrendWord::kSvesRow, TrendWord::kEndRow1, 37,
                                      TrendWord::kEndRow3, 133, 137, 141, 145, 149, 153, 157, 161, 165, 169,
                                      TrendWord::kSpectra, TrendWord::kHrvBlock, TrendWord::kExtremes};
    if (firstRun) {
        const std::uint32_t rowsAt = HeaderWord(header, TrendWord::kMeanRate);
        if (rowsAt < kAnalysisHeaderSize || rowsAt > static_cast<std::uint32_t>(fileSize)) return 0;
        LayTrendSections(header);
    } else {
        for (int w : kRerunWords)
            if (!TrendSectionInFile(header, w, fileSize)) return 0;
    }
    const std::uint32_t minutesAt = HeaderWord(header, TrendWord::kMinuteRecords);
    if (minutesAt < kAnalysisHeaderSize ||
        static_cast<std::uint64_t>(minutesAt) + kMinuteRecordCount * kMinuteRecordSize > static_cast<std::uint64_t>(fileSize))
        return 0;

    // Everything the stage needs is taken before it writes: a failure leaves the file as it was.
    std::unique_ptr<TREND_IMAGE> image;
    std::unique_ptr<HRV_TIME_BLOCK> hrv(new (std::nothrow) HRV_TIME_BLOCK);
    std::vector<std::uint8_t> hrvBytes, records;
    PACEMAKER_SOURCE pacer;
    const bool pacerWanted = PacerTrendWanted(RhythmRun);
    try {
        image.reset(new TREND_IMAGE);
        FillInitialRows(image.get());
        hrvBytes.assign(kHrvTimeBlockSize, 0);
        records.assign(kMinuteRecordCount * kMinuteRecordSize, 0);
        if (pacerWanted) {
            pacer.index.reset(new BLOCK_INDEX);
            std::uint8_t indexHeader[126];
            std::uint32_t spikes = 0;
            pacer.path = recordPath;
            pacer.minutes = static_cast<std::int16_t>(BuildBlockIndex(pacer.index.get(), indexHeader, recordPath, &spikes));
            if (pacer.minutes <= 0) pacer.index.reset();
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (!hrv) return 0;
    TREND_IMAGE& t = *image;

    const int startMinute = recordingHeader[12];
    HEART_RATE_CLOCK rate;
    MEASURE_CLOCK measure;
    rate.minute = measure.minute = startMinute;
    const bool thirdLead = RhythmRun.thirdLead != 0;
    const bool walked = WalkBeatBlocks(file, false, [&](BEAT_BLOCK& block, std::uint32_t) {
        for (int i = 0; i < block.count; ++i) {
            const BEAT_RECORD& r = block.records[i];
            const int rr = (r.rrWord >> 1) & 0x3FF;
            AddMeasures(&measure, r);
            measure.total += rr;
            if (measure.total > measure.boundary) CloseMeasureMinute(&measure, &t);
            const bool closes = !(r.label & (kArtefact | kNotRelabelled));
            // A beat a whole minute or more past the open minute's end follows a stretch
            // without beats (no signal, or artefacts only): the open minute closes without it,
            // and every minute of the stretch closes empty (no beats, no rate), so that the
            // beat and those behind it count in the minutes they lie in.
            if (closes && rate.total + rr >= rate.boundary + kMinuteSamples)
                while (rate.total + rr >= rate.boundary)
                    CloseHeartRateMinute(&rate, &t, pacer.Value(rate.minute - startMinute), pacerWanted, thirdLead);
            AddBeat(&rate, r, rr);
            rate.total += rr;
            if (rate.total > rate.boundary && closes)
                CloseHeartRateMinute(&rate, &t, pacer.Value(rate.minute - startMinute), pacerWanted, thirdLead);
        }
    });
    if (!walked) return 0;
    if (measure.open) CloseMeasureMinute(&measure, &t);
    if (rate.open) CloseHeartRateMinute(&rate, &t, pacer.Value(rate.minute - startMinute), pacerWanted, thirdLead);

    // Minute records from the rows; their ST bytes are 126 until the event stage refreshes them.
    for (int m = 0; m < kTrendMinutes; ++m) {
        MINUTE_RECORD r{};
        r.beats = t.minuteBeats[m];
        r.maxRate = t.Row(TrendWord::kMaxRate)[m];
        r.meanRate = t.Row(TrendWord::kMeanRate)[m];
        r.minRate = t.Row(TrendWord::kMinRate)[m];
        r.pacemaker = t.Row(TrendWord::kPacemaker)[m];
        std::fill(std::begin(r.stSecondRow), std::end(r.stSecondRow), 126);
        EncodeMinuteRecord(r, records.data() + m * kMinuteRecordSize);
    }
    const std::uint8_t stBytes[3] = {126, 126, 126};
    StDepressionMinutes = CountStDepressionMinutes(header, recordingHeader, stBytes);

    EmptyHrvTimeBlock(hrv.get());
    EncodeHrvTimeBlock(*hrv, hrvBytes.data());
    bool ok = true;
    if (firstRun) {
        // The whole trend part in one piece: rows, spectra (empty), HRV block, extremes (empty).
        const std::uint32_t spectraAt = HeaderWord(header, TrendWord::kSpectra);
        ok = WriteAt(file, HeaderWord(header, TrendWord::kMeanRate), t.rows.data(), t.rows.size()) &&
             WriteZerosAt(file, spectraAt, kSpectraSize) &&
             f_FileWrite(hrvBytes.data(), kHrvTimeBlockSize, 1, file) == 1 &&
             WriteZerosAt(file, static_cast<std::uint32_t>(spectraAt + kSpectraSize + kHrvTimeBlockSize), kExtremesSize);
    } else {
        // The ST and pacemaker-class rows (45 .. 129) and the block map stay as they are.
        for (int w : kRerunWords) {
            if (w >= TrendWord::kSpectra) continue;
            ok = ok && WriteAt(file, HeaderWord(header, w), t.Row(w), TrendSectionSize(w));
        }
        ok = ok && WriteZerosAt(file, HeaderWord(header, TrendWord::kSpectra), kSpectraSize) &&
             WriteAt(file, HeaderWord(header, TrendWord::kHrvBlock), hrvBytes.data(), kHrvTimeBlockSize) &&
             WriteZerosAt(file, HeaderWord(header, TrendWord::kExtremes), kExtremesSize);
    }
    ok = ok && WriteAt(file, minutesAt, records.data(), records.size());
    if (firstRun) ok = ok && WriteResultHeader(file, header);
    return ok ? 1 : 0;
}
