// The EVENT stage's working state and the operations of its detector chain, shared by the
// stage's files (event_stage.cpp walks the beats, event_detectors.cpp and
// event_extremes.cpp hold the operations).
//   EVENT_STATE             one run's state: history, registers, pending event, extremes ring
//   ResetEventState, UpdateRrAverage, the Detect* operations in chain order,
//   UpdateExtremes, FinishExtremes
//   WriteEventNow           a record written at once (kinds 0 and 20; event_stage.cpp)
//   CopyMinuteRowsToMinuteRecords   the stage's last step (event_stage.cpp)
#pragma once

#include <cstdint>

#include "holdrix/analysis/beats/beat_block.h"
#include "holdrix/analysis/beats/trend_records.h"
#include "holdrix/analysis/rhythm/event_section.h"
#include "holdrix/base/file_layer.h"

namespace EventLabel {
constexpr std::uint16_t kN = 0x0002;
constexpr std::uint16_t kS = 0x0004;
constexpr std::uint16_t kV = 0x0008;
constexpr std::uint16_t kQualifying = 0x0052;  // N, B or P
constexpr std::uint16_t kArtefact = 0x1000;
constexpr std::uint16_t kNotRelabelled = 0x0001;
}  // namespace EventLabel

namespace EventWord0 {
constexpr std::uint16_t kPatientMarker = 0x0800;
constexpr std::uint16_t kFibrillation = 0x2000;
constexpr std::uint16_t kArtefactMark = 0x4000;
constexpr std::uint16_t kSelected = 0x8000;
}  // namespace EventWord0

constexpr int kEventHistory = 5;
constexpr int kExtremesRing = 16;

struct EVENT_HISTORY_SLOT {
    std::uint16_t kind;
    std::uint16_t rr;
    std::uint32_t position;
};

struct EXTREMES_RING_ENTRY {
    std::uint16_t valid;
    std::uint16_t kind;
    std::uint16_t rr;
    std::uint32_t position;
    std::int32_t st[2];
    std::int32_t level[2];
};

// A VES or SVES run as the extremes follow it.
struct EVENT_RUN_TRACK {
    std::uint16_t kind;          // 7 or 1
    int firstWord;               // 8 or 16 (longest), +4 fastest
    int length;                  // 0: not in a run
    std::uint32_t rrSum;
    std::uint32_t start;
    int longest;
    std::uint32_t smallestMean;  // samples; 30000 at reset
};

struct EVENT_STATE {
    // Taken at set-up.
    EVENT_TABLE table{};
    int thirdLead = 0;
    int stTolerance = 0;
    EXTREMES_BLOCK* extremes = nullptr;
    MINUTE_RECORD minute{};      // the current minute record (a scratch one outside the section)

    // The beat in hand.
    const BEAT_RECORD* beat = nullptr;
    std::uint32_t position = 0;
    std::uint16_t rr = 0;
    std::uint16_t kind = 0;

    EVENT_HISTORY_SLOT history[kEventHistory] = {};  // H0 the beat before the current one
    std::uint16_t rrFifo[4] = {};
    int rrAt = 0;
    std::uint16_t rrFifoSum = 0;
    std::uint16_t averageRr = 0;
    std::uint8_t vRegister = 0, sRegister = 0, fibRegister = 0;

    bool pending = false;
    std::uint8_t pendingKind = 0;
    std::uint32_t pendingPosition = 0;

    int brady = 0;
    bool inElevation[3] = {}, inDepression[3] = {};
    std::int16_t stReference[3] = {};
    std::int64_t selectedPosition = -1;
    int artefactTail = 0;
    int startup = 0;
    bool started = false;
    int sBeatsInMinute = 0;

    // UpdateExtremes.
    EXTREMES_RING_ENTRY ring[kExtremesRing] = {};
    int steady[2] = {};
    int beatRun = 0;
    std::uint32_t beatCount = 0;
    std::uint32_t rrTotal = 1;
    std::uint32_t fibrillationRr = 0;  // of the counted beats with the fibrillation flag
    std::uint32_t largest8 = 0, smallest8 = 30000;
    EVENT_RUN_TRACK runs[2] = {};  // VES, SVES
    std::int32_t stLowest[2] = {}, stHighest[2] = {};
    std::uint32_t longestRr = 0;

    // Writing.
    FileHandle file = 0;
    std::uint32_t writeAt = 0;
    bool writeFailed = false;
};

void ResetEventState(EVENT_STATE& s);
void UpdateRrAverage(EVENT_STATE& s);
void DetectPatientMarker(EVENT_STATE& s);
void DetectArtefactMark(EVENT_STATE& s);
void DetectAsystole(EVENT_STATE& s);
void DetectRonT(EVENT_STATE& s);
void DetectVentricularPatterns(EVENT_STATE& s);
void DetectFibrillationOnset(EVENT_STATE& s);
void DetectSupraventricularPatterns(EVENT_STATE& s);
void DetectLongRr(EVENT_STATE& s);
void DetectStDepression(EVENT_STATE& s);
void DetectStElevation(EVENT_STATE& s);
void DetectBradycardia(EVENT_STATE& s);
void UpdateExtremes(EVENT_STATE& s);
// The totals into the extremes block; trendValue is the TREND stage's word 89.
void FinishExtremes(EVENT_STATE& s, std::uint32_t trendValue);

// Writes one record at the write position and counts it (a failed write is not counted,
// and no record is written after it).
void WriteEventNow(EVENT_STATE& s, std::uint8_t kind, std::uint32_t position, std::uint8_t selected);

// Bytes 32 and 33 of every minute record from the TREND rows at header words 49 and 73;
// false when a section does not lie in the file or a read or write fails.
bool CopyMinuteRowsToMinuteRecords(FileHandle file);
