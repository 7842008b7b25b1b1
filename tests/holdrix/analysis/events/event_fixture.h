// Test support for the EVENT stage: a result file built from a beat description, laid out
// by the TREND stage's first run with the event section behind it (as the full analysis
// leaves it), the stage run on it, and what it wrote read back.
//   Seq                  beats from a label string (N, V, S, A artefact, U unlabelled, F
//                        fibrillation-flagged N), all of one RR
//   PositionOf           the sample position of beat i
//   ParmsWith            the default parameter record with changes, encoded
//   EVENT_RUN / RunEventStage / ReadEventRun
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "holdrix/analysis/beats/trend_records.h"
#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/analysis/rhythm/event_section.h"
#include "result_file_builder.h"

constexpr std::uint16_t kLabelN = 0x0002, kLabelS = 0x0004, kLabelV = 0x0008, kLabelArtefact = 0x1000,
                        kLabelUnrelabelled = 0x0001;

std::vector<BuiltBeat> Seq(const std::string& labels, int rr = 100);
std::vector<BuiltBeat> operator+(std::vector<BuiltBeat> a, const std::vector<BuiltBeat>& b);
std::uint32_t PositionOf(const std::vector<BuiltBeat>& beats, std::size_t index);
std::vector<std::uint8_t> ParmsWith(const std::function<void(ANAL_PARMS_TYPE&)>& change);

struct EVENT_RUN {
    int result = -1;
    std::vector<std::uint8_t> bytes;  // the whole file after the stage
    std::uint32_t sectionAt = 0;
    EVENT_TABLE table{};
    std::vector<EVENT_RECORD> events;
    EXTREMES_BLOCK extremes{};
    std::vector<MINUTE_RECORD> minutes;  // 1,500
    std::vector<std::uint8_t> svesRow;
    // The events as {kind, position} pairs, in file order.
    std::vector<std::pair<int, std::uint32_t>> Pairs() const;
    std::uint32_t Word(int w) const { return extremes.words[w]; }
};

struct EVENT_SETUP {
    std::vector<std::uint8_t> parms;  // empty: the defaults
    int startMinute = 0;
    int thirdLead = 0;
    // Changes to the laid-out file before the stage runs (header at 0, beat blocks at 53,226).
    std::function<void(std::vector<std::uint8_t>&)> damage;
};

EVENT_RUN RunEventStage(const std::string& path, const std::vector<BuiltBeat>& beats, const EVENT_SETUP& setup = {});
// Reads what the stage left in a result file.
EVENT_RUN ReadEventRun(const std::vector<std::uint8_t>& bytes);
