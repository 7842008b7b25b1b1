// The read side of a full analysis: one minute of every lead and of the pacemaker marks
// at a time into 8,192-entry decoder rings, from which the driver moves the samples into
// the detection rings in bursts of 15.
//   kDecoderRingSize / kDecoderRingMask
//   MINUTE_READER     the recording's block index, file and decoder rings
//   ReadMinute        one minute (the block reader's "read burst")
//   MinuteWithoutSignal  the minute just read holds no signal
#pragma once

#include <cstdint>
#include <memory>

#include "holdrix/base/file_layer.h"
#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/block_walk.h"

constexpr std::uint32_t kDecoderRingSize = 8192;
constexpr std::uint32_t kDecoderRingMask = kDecoderRingSize - 1;

struct MINUTE_READER {
    const BLOCK_INDEX* index;
    FileHandle file;
    HEAD_WINDOW window;                     // over file: the minutes' blocks follow one another
    std::unique_ptr<PLAIN_BLOCK_BUFFER> buffer = std::make_unique<PLAIN_BLOCK_BUFFER>();
    int leads;                              // 2 or 3
    bool pacerLead;                         // the recording holds pacemaker marks
    std::uint16_t pacerMask;                // 0x8001 with the pacemaker analysis on, else 0x8000
    std::uint16_t ring[4][kDecoderRingSize];  // leads 1..3, pacemaker marks
    std::uint32_t writePos;                 // where the next minute goes
    std::uint32_t missingMinutes;           // minutes read as the zero line
};

// Starts the rings at the zero line, the marks at 0.
void InitMinuteReader(MINUTE_READER* r, const BLOCK_INDEX* index, FileHandle file, bool pacerAnalysis);

// Reads minute `row` of every lead at the write position and moves it on by one minute.
// A lead block that is absent or damaged is read as the zero line, so that the minutes
// after it keep their time; it is counted in missingMinutes. markerPosition receives a
// pacemaker-flagged block position (see the block reader).
void ReadMinute(MINUTE_READER* r, int row, std::uint32_t* markerPosition);

// Whether the minute just read lies on the zero line in every lead: a minute without signal,
// as an import keeps a damaged minute and as a block that does not decode is read.
bool MinuteWithoutSignal(const MINUTE_READER* r);
