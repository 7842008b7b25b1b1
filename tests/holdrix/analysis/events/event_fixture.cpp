// The EVENT stage's test support.
//   Seq, operator+, PositionOf, ParmsWith, RunEventStage, ReadEventRun
#include "event_fixture.h"

#include <fstream>
#include <stdexcept>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/analysis/rhythm/rhythm_run.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/base/file_layer.h"

// Turns letter sequences into beats, runs the event stage on a real file built from them and
// decodes what the stage wrote. Tests join Seq results with operator+ and get expected positions
// from PositionOf. RunEventStage must lay out the trends before it places the event section,
// because that section starts at the file's end. The stages share the global RhythmRun, which is
// reset around each run.
std::vector<BuiltBeat> Seq(const std::string& labels, int rr) {
    std::vector<BuiltBeat> beats;
    for (char c : labels) {
        BuiltBeat b;
        b.rr = rr;
        switch (c) {
        case 'N': b.label = kLabelN; break;
        case 'V': b.label = kLabelV; break;
        case 'S': b.label = kLabelS; break;
        case 'A': b.label = kLabelArtefact; break;
        case 'U': b.label = kLabelN | kLabelUnrelabelled; break;
        // Fibrillation is a flag on a normal beat, not a label of its own.
        case 'F': b.label = kLabelN; b.flags = 0x2000; break;
        default: throw std::invalid_argument(std::string("no beat letter ") + c);
        }
        beats.push_back(b);
    }
    return beats;
}

std::vector<BuiltBeat> operator+(std::vector<BuiltBeat> a, const std::vector<BuiltBeat>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The beat's own RR is included: after twenty beats of 100, a beat of 80 at index 20 lies at 2080.
// Only the low ten bits of an RR count, and an index past the end throws.
std::uint32_t PositionOf(const std::vector<BuiltBeat>& beats, std::size_t index) {
    std::uint32_t p = 0;
    for (std::size_t i = 0; i <= index; ++i) p += beats.at(i).rr & 1023;
    return p;
}

std::vector<std::uint8_t> ParmsWith(const std::function<void(ANAL_PARMS_TYPE&)>& change) {
    ANAL_PARMS_TYPE p = DefaultAnalParms();
    change(p);
    std::vector<std::uint8_t> bytes(kAnalParmsSize);
    EncodeAnalParms(p, bytes.data());
    return bytes;
}

// Keeps the order in the file, so comparisons also check the order of writing.
std::vector<std::pair<int, std::uint32_t>> EVENT_RUN::Pairs() const {
    std::vector<std::pair<int, std::uint32_t>> p;
    for (const EVENT_RECORD& e : events) p.emplace_back(e.kind, e.position);
    return p;
}

namespace {

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

// Finds each block through an offset stored in the file: 205 for events, 181 for extremes, 197 for
// minutes. The result field is left to the caller.
EVENT_RUN ReadEventRun(const std::vector<std::uint8_t>& bytes) {
    EVENT_RUN run;
    run.bytes = bytes;
    run.sectionAt = FileU32(bytes, 205);
    if (run.sectionAt + kEventTableBytes > bytes.size()) throw std::out_of_range("event section behind the file");
    run.table = DecodeEventTable(bytes.data() + run.sectionAt);
    // The number of records comes from the table's counts, not from the file size, so each record
    // is checked against the end before it is decoded.
    const std::uint64_t n = EventRecordTotal(run.table);
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::size_t at = run.sectionAt + kEventTableBytes + i * kEventRecordBytes;
        if (at + kEventRecordBytes > bytes.size()) throw std::out_of_range("event record behind the file");
        run.events.push_back(DecodeEventRecord(bytes.data() + at));
    }
    run.extremes = DecodeExtremesBlock(bytes.data() + FileU32(bytes, 181));
    const std::size_t minutesAt = FileU32(bytes, 197);
    for (int m = 0; m < kTrendMinutes; ++m)
        run.minutes.push_back(DecodeMinuteRecord(bytes.data() + minutesAt + m * kMinuteRecordSize));
    run.svesRow = FileRow(bytes, 25);
    return run;
}

EVENT_RUN RunEventStage(const std::string& path, const std::vector<BuiltBeat>& beats, const EVENT_SETUP& setup) {
    // Clears values left by an earlier run, including one that ended in an exception.
    RhythmRun = RHYTHM_RUN_VALUES{};
    BuildResultFile(path, beats, 0, setup.parms.empty() ? nullptr : setup.parms.data());
    const std::vector<std::uint8_t> recordingHeader = TestRecordingHeader(setup.startMinute);
    FileHandle f = FileOpen(path.c_str(), "r+b");
    if (!f) throw std::runtime_error("cannot open " + path);
    const int laid = BuildTrends(f, recordingHeader.data(), 1, "");
    FileClose(f);
    if (laid != 1) throw std::runtime_error("the trend stage did not lay the file out");
    // The event section starts at the end, where the class table ends in a full analysis.
    std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    const std::uint32_t end = static_cast<std::uint32_t>(bytes.size());
    // Stored low byte first, as FileU32 reads it back: 0x00012345 becomes 45 23 01 00.
    for (int i = 0; i < 4; ++i) bytes[205 + i] = static_cast<std::uint8_t>(end >> (8 * i));
    // Runs after the offset is set, so a test can spoil that offset as well as the contents.
    if (setup.damage) setup.damage(bytes);
    WriteBytes(path, bytes);

    // Set only now, so the trend stage above starts from the reset value.
    RhythmRun.thirdLead = setup.thirdLead;
    // Opened for update without truncating, since the stage needs the contents laid out above.
    f = FileOpen(path.c_str(), "r+b");
    const int result = AnalyseEvents(f, "", recordingHeader.data());
    FileClose(f);
    RhythmRun = RHYTHM_RUN_VALUES{};
    EVENT_RUN run = ReadEventRun(ReadFileBytes(path));
    run.result = result;
    return run;
}
