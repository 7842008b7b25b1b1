// The event section of the analysis result file and the event kinds the EVENT stage raises.
//   EventKind / kEventKindCount / kEventKindNameId   the 21 kinds; names are string ids 26 ..
//   EVENT_TABLE / EncodeEventTable / DecodeEventTable       the 104-byte head of the section
//   EVENT_RECORD / EncodeEventRecord / DecodeEventRecord    one event, 47 bytes
//   EventRecordTotal / EventSectionEnd                      records counted by a table, its end
//   ExtremesWord                                            the words of the extremes block
//   MinuteCounter                                           the event counters of a minute record
//
// EventSection (at header word 205, to the end of the file; little-endian):
//   offset  size     field
//   0       10 x u16 thresholds in force: SVES, SVT, VES, VT, RonT, ASY, Long, Brady,
//                    Elevation, Depression (the first ten words of the parameter record)
//   20      21 x u32 records of each kind 0 .. 20
//   104     47 x n   the event records in the order they were raised, n = sum of the counts
//
// EventRecord (47 bytes, no padding):
//   0   u8        kind 0 .. 20
//   1   u8        second kind: 255 as the stage writes it; 22 and above read as none
//   2   u32       position in samples
//   6   u8        selected: 1 when a selected beat lies at the position
//   7   40 bytes  text, NUL-terminated: "?" as the stage writes it, the rest zero
#pragma once

#include <cstddef>
#include <cstdint>

enum EventKind : std::uint8_t {
    kEventPatientMarker = 0,
    kEventSves = 1,
    kEventSCouplet = 2,
    kEventSSalvo = 3,
    kEventSvt = 4,       // kept in the table, never raised
    kEventSFib = 5,
    kEventSFlutter = 6,  // kept in the table, never raised
    kEventVes = 7,
    kEventVCouplet = 8,
    kEventVSalvo = 9,
    kEventVt = 10,
    kEventVBigeminy = 11,
    kEventRonT = 12,
    kEventVFib = 13,     // kept in the table, never raised
    kEventVFlutter = 14, // kept in the table, never raised
    kEventAsystole = 15,
    kEventLongRr = 16,
    kEventBrady = 17,
    kEventStElevation = 18,
    kEventStDepression = 19,
    kEventArtefact = 20,
};
constexpr int kEventKindCount = 21;
// The display name of kind k is string id kEventKindNameId + k.
constexpr int kEventKindNameId = 26;

constexpr int kEventThresholds = 10;
constexpr std::size_t kEventTableBytes = 104;
constexpr std::size_t kEventRecordBytes = 47;
constexpr std::size_t kEventTextBytes = 40;
constexpr std::uint8_t kEventNoSecondKind = 255;
static_assert(2 * kEventThresholds + 4 * kEventKindCount == kEventTableBytes);
static_assert(1 + 1 + 4 + 1 + kEventTextBytes == kEventRecordBytes);

struct EVENT_TABLE {
    std::uint16_t thresholds[kEventThresholds];
    std::uint32_t counts[kEventKindCount];
};

struct EVENT_RECORD {
    std::uint8_t kind;
    std::uint8_t secondKind;
    std::uint32_t position;
    std::uint8_t selected;
    char text[kEventTextBytes];
};

void EncodeEventTable(const EVENT_TABLE& table, std::uint8_t out[kEventTableBytes]);
EVENT_TABLE DecodeEventTable(const std::uint8_t in[kEventTableBytes]);
void EncodeEventRecord(const EVENT_RECORD& record, std::uint8_t out[kEventRecordBytes]);
EVENT_RECORD DecodeEventRecord(const std::uint8_t in[kEventRecordBytes]);

// A record as the stage writes it: second kind 255, text "?".
EVENT_RECORD NewEventRecord(std::uint8_t kind, std::uint32_t position, std::uint8_t selected);

// The sum of the 21 counts (64-bit: a damaged table cannot wrap it).
std::uint64_t EventRecordTotal(const EVENT_TABLE& table);
// Offset behind the last record of a section at `sectionAt`.
std::uint64_t EventSectionEnd(std::uint32_t sectionAt, const EVENT_TABLE& table);

// Words of the 90-word extremes block. The 13 four-word extremes (words 0 .. 51) are
// {present, value, position, value2}; the totals (54 .. 89) are {1, value} pairs.
namespace ExtremesWord {
constexpr int kRateMax = 0;       // present, -, position, 60000 / smallest 8-RR sum
constexpr int kRateMin = 4;       // present, -, position, 60000 / largest 8-RR sum
constexpr int kVesLongest = 8;    // present, length, position of the first beat, rate
constexpr int kVesFastest = 12;   // present, -, position, 7500 / mean V-V interval
constexpr int kSvesLongest = 16;
constexpr int kSvesFastest = 20;
constexpr int kSt1Min = 24;       // present, value, position
constexpr int kSt1Max = 28;
constexpr int kSt2Min = 32;
constexpr int kSt2Max = 36;
constexpr int kLongestRr = 48;    // present, RR, position of the beat that opens it
constexpr int kMinutes = 54;
constexpr int kBeats = 56;
constexpr int kMeanRate = 58;
constexpr int kVBeats = 60;
constexpr int kVes = 62;          // single VES events (VES and bigeminy)
constexpr int kVCouplets = 64;
constexpr int kVSalvos = 66;
constexpr int kSBeats = 68;
constexpr int kSves = 70;
constexpr int kSCouplets = 72;
constexpr int kSSalvos = 74;
constexpr int kAsystoles = 76;
constexpr int kFibrillationMinutes = 86;  // 1, minutes of counted beats in fibrillation stretches
constexpr int kTrendValue = 88;
constexpr int kExtremeCount = 13;
}  // namespace ExtremesWord

// Index into a minute record's eleven event counters (bytes 8 .. 28, two bytes each).
namespace MinuteCounter {
constexpr int kBrady = 0;      // byte 8
constexpr int kAsystoles = 1;  // byte 10
constexpr int kLongRr = 2;     // byte 12
constexpr int kVBeats = 3;     // byte 14
constexpr int kVes = 4;        // byte 16
constexpr int kVCouplets = 5;  // byte 18
constexpr int kVSalvos = 6;    // byte 20
constexpr int kSBeats = 7;     // byte 22
constexpr int kSves = 8;       // byte 24
constexpr int kSCouplets = 9;  // byte 26
constexpr int kSSalvos = 10;   // byte 28
constexpr int kCount = 11;
}  // namespace MinuteCounter
