// The TREND stage's pacemaker-spike rows: every spike recorded with the beats is classed by
// its measure (unless its class is fixed), the class written back into the spike word, and
// the spikes counted per minute and class.
//   PACER_BEAT, PACER_RECORD     the working record of one run
//   LoadPacerData                the beat list and the spike words from the result file
//   CountPacerSpikes             classes and per-minute counts
//   WritePacerTrends             the spike words and the five rows back into the file
//   AnalysePacer                 (rhythm_stages.h) the three in order
//
// Spike word (u16): bits 0..10 the measure, 0x0800 class fixed, 0x3000 kept, 0xC000 the
// class (0xC000 measure below 17, 0x8000 17..46, 0x0000 47 and above, 0x4000 spikes of
// artefact or not-relabelled beats).
// Rows (1,500 bytes, counts wrap at 256): 117 class 0xC000, 121 0x8000, 125 0x0000,
// 129 0x4000, 165 classes 0xC000, 0x8000 and 0x0000 together.
#pragma once

#include <cstdint>
#include <vector>

#include "holdrix/base/file_layer.h"

struct PACER_BEAT {
    std::uint16_t rrWord;      // beat word 0 & 0x07FF: RR in bits 1..10
    std::uint16_t label;
    std::uint32_t firstSpike;
    std::uint8_t spikeCount;
};

enum PacerRow { kPacerRowC000 = 0, kPacerRow8000, kPacerRow0000, kPacerRow4000, kPacerRowTotal, kPacerRows };

struct PACER_RECORD {
    int state = 0;
    int loaded = 0;
    std::vector<PACER_BEAT> beats;
    std::vector<std::uint8_t> minutes;   // kPacerRows x 1,500
    std::vector<std::uint16_t> spikes;
    std::uint8_t* Row(int row) { return minutes.data() + row * 1500; }
};

// 1 when the beat list and the spike words are loaded; 0 without a handle, after "malloc
// PMT!", "malloc error wp_pm!" or "malloc PMB!" (under "ERROR"), or when the header or a
// beat block is damaged.
int LoadPacerData(PACER_RECORD* record, FileHandle file);
// Classes the spikes not fixed and counts every spike; a last unfinished minute is not
// stored. 1.
int CountPacerSpikes(PACER_RECORD* record, FileHandle file, const std::uint8_t* recordingHeader);
// 1 when the spike words and the five rows were written; 0 when the header's sections do
// not lie in the file or a write fails.
int WritePacerTrends(PACER_RECORD* record, FileHandle file);
