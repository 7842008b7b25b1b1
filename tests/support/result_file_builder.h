// Test support for the rhythm stages: small analysis result files built from a beat
// description, laid out as the detection stage leaves them (header, creation block, minute
// records, beat blocks of 100 records, the spike words), and the recording header the
// stages take beside them.
//   BuiltBeat            one beat: RR, label, word-0 flags, per-lead bytes, spikes
//   Beats                n copies of one beat
//   BuildResultFile      writes the file; header words 1, 5 and 9 set, the parameter copy at 246
//   TestRecordingHeader  126 bytes: start minute at 12, 125 samples a second in words 18/20/22
//   ReadFileBytes / FileU32 / FileRow   reading back what a stage wrote
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "holdrix/analysis/beats/beat_block.h"

struct BuiltBeat {
    int rr = 100;                       // samples of 8 ms, into bits 1..10 of word 0
    std::uint16_t label = 0x0002;       // N
    std::uint16_t flags = 0;            // further bits of word 0 (0x2000 fibrillation, ...)
    std::uint8_t measures[6] = {};      // bytes 79..84 (lead-1 pair, lead-2 pair, lead 3)
    std::uint8_t qt[3] = {};            // bytes 115..117
    std::vector<std::uint16_t> spikes;  // the beat's spike words
    // Any other field of the record (ST groups, lead status words, ...).
    std::function<void(BEAT_RECORD&)> more;
};

std::vector<BuiltBeat> Beats(int count, const BuiltBeat& beat);

// Writes the result file at path; extraBytes zero bytes follow the spike words (room for
// the sections a stage lays). The 92-byte parameter copy is the default record unless
// parms is given.
void BuildResultFile(const std::string& path, const std::vector<BuiltBeat>& beats, long extraBytes = 0,
                     const std::uint8_t* parms = nullptr);

std::vector<std::uint8_t> TestRecordingHeader(int startMinute = 0);

std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
std::uint32_t FileU32(const std::vector<std::uint8_t>& bytes, std::size_t at);
// The 1,500 bytes of the row whose offset is in header word `word`.
std::vector<std::uint8_t> FileRow(const std::vector<std::uint8_t>& bytes, int word, std::size_t size = 1500);
