// The EVENT stage: every beat of the result file walked once through the detector chain,
// the event section written as the events are raised, the minute records' event counters
// kept minute by minute, then the extremes block, the SVES minute row and the two TREND
// rows copied into the minute records.
//   AnalyseEvents, CopyMinuteRowsToMinuteRecords, WriteEventNow
//   (inside: EVENT_WALK, CheckSections, MINUTE_CURSOR, RestartBehindStretchWithoutBeats, HandleBeat)
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "holdrix/analysis/beats/trend_layout.h"
#include "holdrix/analysis/rhythm/event_state.h"
#include "holdrix/analysis/rhythm/rhythm_run.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/base/memory_files.h"
#include "platform/kernel/byte_order.h"

namespace {

constexpr std::uint32_t kMinuteSamples = 7500;
constexpr int kParmsAt = 246;
constexpr int kStartupBeats = 8;  // the stage starts once more beats than this qualified
constexpr int kArtefactTail = 5;
constexpr int kTrendRowLead1 = 49;  // second stored ST row of lead 1 (minute-record byte 32)
constexpr int kTrendRowLead2 = 73;  // and of lead 2 (byte 33)
constexpr std::size_t kMinuteSectionSize = kMinuteRecordCount * kMinuteRecordSize;

bool ReadAt(FileHandle file, std::uint64_t at, void* bytes, std::size_t size) {
    return xFileSeek(file, static_cast<long>(at), 0) == 0 && xFileRead(bytes, size, 1, file) == 1;
}
bool WriteAt(FileHandle file, std::uint64_t at, const void* bytes, std::size_t size) {
    return xFileSeek(file, static_cast<long>(at), 0) == 0 && f_FileWrite(bytes, size, 1, file) == 1;
}

bool InFile(const std::uint8_t* header, int word, std::size_t size, long fileSize) {
    const std::uint32_t at = HeaderWord(header, word);
    return at >= kAnalysisHeaderSize && static_cast<std::uint64_t>(at) + size <= static_cast<std::uint64_t>(fileSize);
}

// Every section the stage reads or writes lies inside the file, the beat list too.
bool CheckSections(const std::uint8_t* header, long fileSize) {
    const std::uint32_t first = HeaderWord(header, 1), end = HeaderWord(header, 5);
    if (first < kAnalysisHeaderSize || end < first || end > static_cast<std::uint64_t>(fileSize)) return false;
    return InFile(header, TrendWord::kEventSection, 0, fileSize) &&
           InFile(header, TrendWord::kMinuteRecords, kMinuteSectionSize, fileSize) &&
           InFile(header, TrendWord::kSvesRow, kByteRowSize, fileSize) &&
           InFile(header, TrendWord::kExtremes, kExtremesSize, fileSize) &&
           InFile(header, kTrendRowLead1, kByteRowSize, fileSize) && InFile(header, kTrendRowLead2, kByteRowSize, fileSize);
}

// The minute record the walk counts into: the recording's start minute at the start (a first
// minute without signal holds no beats, and the walk's clock counts from the recording's
// start), then the next one at each minute boundary. Outside the section (past minute
// 1,499) the counters go to a scratch record that is never written.
struct MINUTE_CURSOR {
    FileHandle file = 0;
    std::uint32_t sectionAt = 0;
    int record = -1;

    void Load(EVENT_STATE& s, int r) {
        record = -1;
        s.minute = MINUTE_RECORD{};
        std::uint8_t bytes[kMinuteRecordSize];
        if (r < 0 || r >= kMinuteRecordCount || !ReadAt(file, sectionAt + r * kMinuteRecordSize, bytes, sizeof bytes)) return;
        record = r;
        s.minute = DecodeMinuteRecord(bytes);
        std::memset(s.minute.eventCounters, 0, sizeof s.minute.eventCounters);
    }
    void First(EVENT_STATE& s, int startMinute) { Load(s, startMinute); }
    void Store(const EVENT_STATE& s) const {
        if (record < 0) return;
        std::uint8_t bytes[kMinuteRecordSize];
        EncodeMinuteRecord(s.minute, bytes);
        WriteAt(file, sectionAt + record * kMinuteRecordSize, bytes, sizeof bytes);
    }
    void Next(EVENT_STATE& s) {
        Store(s);
        Load(s, record < 0 ? -1 : record + 1);
    }
};

struct EVENT_WALK {
    EVENT_STATE s;
    MINUTE_CURSOR minute;
    std::uint64_t boundary = kMinuteSamples;
    int minuteIndex = 0;
    std::uint8_t* svesRow = nullptr;

    void StoreSBeats() {
        if (minuteIndex >= 0 && minuteIndex < kTrendMinutes) svesRow[minuteIndex] = static_cast<std::uint8_t>(s.sBeatsInMinute);
    }
    // Every minute boundary the beat passed is closed (a gap between blocks passes several).
    void PassMinutes() {
        while (s.position > boundary) {
            boundary += kMinuteSamples;
            minute.Next(s);
            StoreSBeats();
            ++minuteIndex;
            s.sBeatsInMinute = 0;
        }
    }
};

void ShiftHistory(EVENT_STATE& s) {
    for (int k = kEventHistory - 1; k > 0; --k) s.history[k] = s.history[k - 1];
    s.history[0] = EVENT_HISTORY_SLOT{s.kind, s.rr, s.position};
}

// The walk behind a stretch of a minute or more without beats (no signal: the fillers that
// cross it): as at the recording's start, so that no RR, pattern or rate is made across it.
// The totals, the extremes and the minute counters go on.
constexpr std::uint16_t kFillerRr = 1000;
void RestartBehindStretchWithoutBeats(EVENT_STATE& s) {
    for (EVENT_HISTORY_SLOT& h : s.history) h = EVENT_HISTORY_SLOT{};
    for (std::uint16_t& rr : s.rrFifo) rr = 0;
    s.rrAt = 0;
    s.rrFifoSum = 0;
    s.averageRr = 0;
    s.vRegister = s.sRegister = s.fibRegister = 0;
    s.brady = 0;
    for (int lead = 0; lead < 3; ++lead) {
        s.inElevation[lead] = s.inDepression[lead] = false;
        s.stReference[lead] = 0;
    }
    s.artefactTail = 0;
    s.startup = 0;
    s.started = false;
}

bool Qualifies(std::uint16_t label) {
    return (label & EventLabel::kQualifying) && !(label & EventLabel::kArtefact);
}

void HandleBeat(EVENT_STATE& s) {
    const std::uint16_t label = s.beat->label;
    if (!s.started) {
        // Start-up: nine N, B or P beats feed the average, the history and the ring; the
        // other beats are passed over.
        if (!Qualifies(label)) return;
        ++s.startup;
        UpdateRrAverage(s);
        ShiftHistory(s);
        UpdateExtremes(s);
        s.started = s.startup > kStartupBeats;
        return;
    }
    if (!(label & (EventLabel::kArtefact | EventLabel::kNotRelabelled)) && s.artefactTail == 0) {
        DetectPatientMarker(s);
        DetectArtefactMark(s);
        DetectAsystole(s);
        DetectRonT(s);
        DetectVentricularPatterns(s);
        DetectFibrillationOnset(s);
        DetectSupraventricularPatterns(s);
        DetectLongRr(s);
        DetectStDepression(s);
        DetectStElevation(s);
        if (s.kind == 0 && s.history[0].kind == 0 && s.history[1].kind == 0) UpdateRrAverage(s);
        DetectBradycardia(s);
    } else {
        // An artefact or unlabelled beat and the four beats behind it run three detectors.
        if (label & (EventLabel::kArtefact | EventLabel::kNotRelabelled)) s.artefactTail = kArtefactTail;
        s.kind = kEventArtefact;
        if (--s.artefactTail > 0 && Qualifies(label)) UpdateRrAverage(s);
        DetectPatientMarker(s);
        DetectArtefactMark(s);
        DetectVentricularPatterns(s);
    }
    ShiftHistory(s);
    UpdateExtremes(s);
    if (s.kind == kEventSves) ++s.sBeatsInMinute;
    if (!s.pending) return;
    std::uint8_t selected = 0;
    if (s.selectedPosition != -1 && s.selectedPosition == s.pendingPosition) {
        selected = 1;
        s.selectedPosition = -1;
    }
    s.pending = false;
    WriteEventNow(s, s.pendingKind, s.pendingPosition, selected);
}

bool WriteTable(FileHandle file, std::uint32_t at, const EVENT_TABLE& table) {
    std::uint8_t bytes[kEventTableBytes];
    EncodeEventTable(table, bytes);
    return WriteAt(file, at, bytes, sizeof bytes);
}

}  // namespace

void WriteEventNow(EVENT_STATE& s, std::uint8_t kind, std::uint32_t position, std::uint8_t selected) {
    if (s.writeFailed || kind >= kEventKindCount) return;
    std::uint8_t bytes[kEventRecordBytes];
    EncodeEventRecord(NewEventRecord(kind, position, selected), bytes);
    if (!WriteAt(s.file, s.writeAt, bytes, sizeof bytes)) {
        s.writeFailed = true;
        return;
    }
    s.writeAt += kEventRecordBytes;
    ++s.table.counts[kind];
}

bool CopyMinuteRowsToMinuteRecords(FileHandle file) {
    std::uint8_t header[kAnalysisHeaderSize];
    long fileSize = 0;
    if (!ReadResultHeader(file, header, &fileSize) || !InFile(header, kTrendRowLead1, kByteRowSize, fileSize) ||
        !InFile(header, kTrendRowLead2, kByteRowSize, fileSize) ||
        !InFile(header, TrendWord::kMinuteRecords, kMinuteSectionSize, fileSize))
        return false;
    std::vector<std::uint8_t> rows, records;
    try {
        rows.resize(2 * kByteRowSize);
        records.resize(kMinuteSectionSize);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const std::uint32_t at = HeaderWord(header, TrendWord::kMinuteRecords);
    if (!ReadAt(file, HeaderWord(header, kTrendRowLead1), rows.data(), kByteRowSize) ||
        !ReadAt(file, HeaderWord(header, kTrendRowLead2), rows.data() + kByteRowSize, kByteRowSize) ||
        !ReadAt(file, at, records.data(), records.size()))
        return false;
    for (int m = 0; m < kTrendMinutes; ++m) {
        records[m * kMinuteRecordSize + 32] = rows[m];
        records[m * kMinuteRecordSize + 33] = rows[kByteRowSize + m];
    }
    return WriteAt(file, at, records.data(), records.size());
}

int AnalyseEvents(FileHandle file, const char*, const std::uint8_t* recordingHeader) {
    if (!file || !recordingHeader) return 0;
    // The stage's three buffers first: without them nothing is written.
    std::unique_ptr<EVENT_WALK> walk;
    std::unique_ptr<EXTREMES_BLOCK> extremes;
    std::vector<std::uint8_t> svesRow, blockBytes;
    std::unique_ptr<BEAT_BLOCK> block;
    try {
        walk = std::make_unique<EVENT_WALK>();
        extremes = std::make_unique<EXTREMES_BLOCK>();
        svesRow.assign(kByteRowSize, 0);
        blockBytes.resize(kBeatBlockSize);
        block = std::make_unique<BEAT_BLOCK>();
    } catch (const std::bad_alloc&) {
        return 0;
    }
    EVENT_STATE& s = walk->s;
    s.extremes = extremes.get();
    s.file = file;
    ResetEventState(s);

    std::uint8_t header[kAnalysisHeaderSize];
    long fileSize = 0;
    if (!ReadResultHeader(file, header, &fileSize) || !CheckSections(header, fileSize)) return 0;
    for (int k = 0; k < kEventThresholds; ++k) s.table.thresholds[k] = GetU16(header + kParmsAt + 2 * k);
    const std::uint32_t sectionAt = HeaderWord(header, TrendWord::kEventSection);
    if (!WriteTable(file, sectionAt, s.table)) return 0;
    s.writeAt = sectionAt + static_cast<std::uint32_t>(kEventTableBytes);

    walk->minute.file = file;
    walk->minute.sectionAt = HeaderWord(header, TrendWord::kMinuteRecords);
    walk->minute.First(s, recordingHeader[12]);
    walk->svesRow = svesRow.data();
    walk->minuteIndex = recordingHeader[12];
    // The ST tolerance: a tenth of the sampling rate (12 at 125 a second).
    const std::uint32_t w18 = GetU16(recordingHeader + 18), w20 = GetU16(recordingHeader + 20),
                        w22 = GetU16(recordingHeader + 22);
    s.stTolerance = w22 ? static_cast<int>(w20 * w18 / w22 / 10) : 0;
    s.thirdLead = RhythmRun.thirdLead;

    // A block that cannot be read, or whose count is more than its slots, ends the walk;
    // what was found before it is written.
    const std::uint32_t first = HeaderWord(header, 1);
    const std::uint32_t blocks = (HeaderWord(header, 5) - first) / kBeatBlockSize;
    bool whole = true;
    std::uint32_t fillerStretch = 0;  // samples of the fillers behind the last beat
    for (std::uint32_t b = 0; b < blocks && whole; ++b) {
        whole = ReadAt(file, first + static_cast<std::uint64_t>(b) * kBeatBlockSize, blockBytes.data(), kBeatBlockSize) &&
                DecodeBeatBlock(blockBytes.data(), block.get());
        if (!whole) break;
        std::uint32_t position = block->basePosition;
        for (int i = 0; i < block->count; ++i) {
            const BEAT_RECORD& r = block->records[i];
            s.beat = &r;
            s.kind = 0;
            s.rr = static_cast<std::uint16_t>((r.rrWord >> 1) & 0x3FF);
            position += s.rr;
            s.position = position;
            if (r.rrWord & EventWord0::kSelected) s.selectedPosition = position;
            walk->PassMinutes();
            if (r.label == EventLabel::kArtefact && s.rr == kFillerRr) {
                fillerStretch += s.rr;
            } else {
                if (fillerStretch > 0 && fillerStretch + s.rr >= kMinuteSamples) RestartBehindStretchWithoutBeats(s);
                fillerStretch = 0;
            }
            HandleBeat(s);
        }
    }
    s.beat = nullptr;

    walk->minute.Store(s);
    // The last minute's SVES beats are stored like every earlier minute's.
    walk->StoreSBeats();
    bool written = WriteTable(file, sectionAt, s.table);
    block.reset();
    FinishExtremes(s, StDepressionMinutes);
    std::uint8_t extremesBytes[kExtremesSize];
    EncodeExtremesBlock(*extremes, extremesBytes);
    written = WriteAt(file, HeaderWord(header, TrendWord::kExtremes), extremesBytes, sizeof extremesBytes) && written;
    written = WriteAt(file, HeaderWord(header, TrendWord::kSvesRow), svesRow.data(), svesRow.size()) && written;
    written = CopyMinuteRowsToMinuteRecords(file) && written;
    return whole && written && !s.writeFailed ? 1 : 0;
}
