// Strip windows of the open-record document: 4,000 samples per channel around an extreme
// or a position, read through the sample access, and the beats of the window with their
// labels, flags, marks, onsets, classes and pacemaker spikes.
//   PANE_SIGNAL            what a strip pane receives (the pane itself belongs to the review screens)
//   StripWindowStart       the window rules for positions and extremes
//   LoadPaneSignal         the beats of a window (positions in eighths of a sample)
//   ReadStripAtPosition / ReadExtremeStrip   a whole window into a pane
#pragma once

#include <cstdint>

#include "holdrix/recordings/record_doc.h"

constexpr int kStripWindowSamples = 4000;
constexpr int kPaneMaxBeats = 2200;
constexpr int kPaneMaxSpikes = 100;
constexpr int kPaceWordsRead = 100;

struct PANE_SIGNAL {
    std::uint32_t shownPosition;                 // window start in samples
    std::uint16_t samples[3][kStripWindowSamples];
    int beatCount;
    std::uint32_t position[kPaneMaxBeats];       // samples from the window start, at least 1
    std::uint16_t label[kPaneMaxBeats];
    std::uint8_t flagA[kPaneMaxBeats];
    std::uint8_t flagB[kPaneMaxBeats];
    std::uint32_t marks[3][kPaneMaxBeats];
    std::uint32_t onsets[3][kPaneMaxBeats];
    std::uint16_t classNumber[kPaneMaxBeats];    // 257 / 258 for beats without a QRS-mix item
    std::uint8_t classFlag[kPaneMaxBeats];
    int spikeCount;
    std::uint32_t spikePosition[kPaneMaxSpikes];
    std::uint16_t spikeFlags[kPaneMaxSpikes];
};

// Window start of a position (375 before it, from 376 on) or of an extreme (250 before
// it, from 251 on); -1 for a negative position.
long StripWindowStart(long position, int before);
// Fills the pane's beats for the window [from, to] (eighths of a sample); their number.
int LoadPaneSignal(RECORD_DOC_TYPE* doc, PANE_SIGNAL* pane, std::uint32_t from, std::uint32_t to);
// 1 with the window loaded; 0 for a negative position, an absent extreme or an index
// above 12, or when the record cannot be read.
int ReadStripAtPosition(RECORD_DOC_TYPE* doc, PANE_SIGNAL* pane, long position);
int ReadExtremeStrip(RECORD_DOC_TYPE* doc, PANE_SIGNAL* pane, int index);
