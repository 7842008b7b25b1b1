// Stored strips, strip heads and ST sections of the open-record document, and the strip
// of the n-th beat of a class.
//   STORED_STRIP         a strip as handed to a pane: head and samples
//   DocPageOffset        file position of a D-form page reference
//   ReadStoredStrip      D: a stored strip; X: the window of a view or of an event
//   ReadStripHead / WriteStripHead   D: the 8-byte head of a stored strip
//   ReadDocSectionEntry / WriteDocSectionEntry / ReadStSection   D: sections
//   ReadClassBeatStrip   the window that holds the n-th beat with a code
#pragma once

#include <cstdint>

#include "holdrix/recordings/doc_strips.h"
#include "holdrix/recordings/record_doc.h"

constexpr std::size_t kStripHeadBytes = 8;
constexpr std::size_t kSectionEntrySize = 5;
constexpr std::size_t kSectionBlockSize = 558;
constexpr std::size_t kStSectionSize = 12288;
constexpr int kSectionCount = 25;
constexpr int kEventWindowBefore = 500;

struct STORED_STRIP {
    std::uint8_t head[kStripHeadBytes];
    std::uint32_t start;                    // window start (X form)
    int sampleCount;                        // per channel
    std::uint16_t samples[3][kStripWindowSamples];
};

long DocPageOffset(std::uint32_t reference);

// D form: the stored strip of the event index item n places before the last one, when it
// is of kind 2: its head and its samples (one byte each, times 4), at most 4,000.
// X form: screen modes 31, 23, 26, 24, 11 and 21 read 4,000 samples a channel from
// shownPosition, modes 10 and 28 from firstPanePosition; other modes the n-th event
// (from the start of the index) from 500 samples before it, with the event's kind,
// sub-kind and byte 6 in head[3], head[6] and head[7]. 1, or 0 when there is no strip.
int ReadStoredStrip(RECORD_DOC_TYPE* doc, int n, std::uint32_t shownPosition, std::uint32_t firstPanePosition,
                    STORED_STRIP* strip);
// D: the 8-byte head of the stored strip n places before the last; X: event n's index copy
// (position, kind, total samples, sub-kind, selected flag), whose byte 7 is written into
// the event record's selected flag.
int ReadStripHead(RECORD_DOC_TYPE* doc, int n, std::uint8_t* head);
int WriteStripHead(RECORD_DOC_TYPE* doc, int n, const std::uint8_t* head);
int ReadDocSectionEntry(RECORD_DOC_TYPE* doc, int n, std::uint8_t* entry);
int WriteDocSectionEntry(RECORD_DOC_TYPE* doc, int n, const std::uint8_t* entry);
// The 12,288-byte section behind section block n; 1, or 0.
int ReadStSection(RECORD_DOC_TYPE* doc, int n, std::uint8_t* section);
// Selector 5 compares beat record bytes 12..13, selector 0 bytes 6..7, others 8..9 (low
// 10 bits) with code; the window holds the n-th match (0-based). 1, or 0 when none.
int ReadClassBeatStrip(RECORD_DOC_TYPE* doc, PANE_SIGNAL* pane, int n, int selector, std::uint16_t code);
// The complex of one beat of a lead: 50 samples 8 ms apart with the zero line at 255, from
// kComplexLead samples before the beat's detection point, with the QRS onset and width in the
// analysis window's double resolution (4 ms a place).
constexpr int kComplexPoints = 50;
constexpr long kComplexLead = 20;
struct BEAT_COMPLEX {
    std::uint16_t values[kComplexPoints] = {};
    int onset = 0;
    int width = 0;
    long position = 0;  // the beat's detection point
};
// X form: the first measured beat at or after position (the last one when none follows) on
// lead 0..2; 1, or 0 when there is no such beat or its samples cannot be read.
int ReadBeatComplex(RECORD_DOC_TYPE* doc, int lead, long position, BEAT_COMPLEX* out);
