// What the full analysis and the re-analyses share around the result file: the recording
// test, the known-sequence recognition and the write-back of the results into the
// recording's info block.
//   IH_RR_test                 0 when the info block says results are present
//   KNOWN_SEQUENCE, kKnownSequenceLength, FindKnownBeatSequenceIn, FindKnownBeatSequence
//   KnownBeatSequence          the result of the last run (-1 none), read by the rhythm stage
//   kUpdateFull / kUpdateEvents, UpdateTheIH
#pragma once

#include <cstdint>

#include "holdrix/base/file_layer.h"

// 0 when the recording's info block has results (its u32 at block offset 1100 is not 0);
// 1 when it has none, the file cannot be read, or the recording has the older layout
// (header byte 10 not 0).
int IH_RR_test(const char* recordName);

constexpr int kKnownSequenceLength = 60;
constexpr int kKnownSequenceTableSize = 50;
// One signature: 60 beat-to-beat distances cut to 8 bits.
struct KNOWN_SEQUENCE {
    std::uint8_t distance[kKnownSequenceLength];
};

// Index of the matching signature among the first `count` of `table`, or -1. The distances
// of beats 100 to 399 (numbered from 1 across the file) are compared from every start 0 to
// 199 whose first five values match; the last such start decides.
int FindKnownBeatSequenceIn(FileHandle analysisFile, const KNOWN_SEQUENCE* table, int count);
// The program's own signature table (empty so far: every recording gives -1).
int FindKnownBeatSequence(FileHandle analysisFile);
extern int KnownBeatSequence;

constexpr int kUpdateFull = 7;    // after a full analysis and after REANAL_MISC
constexpr int kUpdateEvents = 8;  // after REANAL_EVENT
// Writes the compact beat list and the block count into the recording (appended at the
// file's end the first time, rewritten in place later), with kind 7 also the class
// statistics from the 'Q' file and the minute rows. 1, or -1 when a file cannot be opened
// or read ("ih_ptr malloc error!" / "QRSMIX malloc error!" under "ERROR" when memory fails),
// or after the check's message when the recording's offsets fail it (nothing is written then).
int UpdateTheIH(const char* recordName, int kind);
