// Block-wise passes over the beat list of an analysis result file: the classification
// passes read every beat block between header words 1 and 5 and may write each one back
// in place; the window walk hands them the beats in file order with neighbours on both
// sides.
//   ForEachBeatBlock        every block, optionally written back
//   BEAT_WINDOW, ForEachBeatInWindow   the 32-record window of the review passes
#pragma once

#include <cstdint>
#include <functional>

#include "holdrix/analysis/beats/beat_block.h"
#include "holdrix/base/file_layer.h"

// Reads the header at offset 0 and the blocks from word 1 up to word 5 ((end - start) /
// 18,262 blocks); calls visit on each decoded block and, with writeBack, writes it back at
// its place. False when the header cannot be read, the words do not describe blocks inside
// the file, a block's count exceeds its slots, or a read or write fails.
bool ForEachBeatBlock(FileHandle file, bool writeBack, const std::function<void(BEAT_BLOCK&)>& visit);

constexpr int kReviewWindow = 32;
constexpr int kReviewLag = 16;  // the examined beat lies this far behind the newest

// The last 32 records in file order, each with the label the pass gives it on entering.
struct BEAT_WINDOW {
    BEAT_RECORD record[kReviewWindow];
    std::uint16_t label[kReviewWindow];
    long entered;     // records entered so far
    long examined;    // sequence number of the examined record
    // Record and label at `offset` from the examined one (-2 .. +2 used).
    const BEAT_RECORD& At(int offset) const { return record[Slot(offset)]; }
    std::uint16_t& LabelAt(int offset) { return label[Slot(offset)]; }
    int Slot(int offset) const { return static_cast<int>((examined + offset) % kReviewWindow); }
};

// Walks every beat through the window: enterLabel gives a record's label on entering; once
// 31 records have entered, examine is called with the beat 16 behind the newest, one per
// further record. The file is only read.
bool ForEachBeatInWindow(FileHandle file, const std::function<std::uint16_t(const BEAT_RECORD&)>& enterLabel,
                         const std::function<void(BEAT_WINDOW&)>& examine);
