// Reading the beat list of an analysis result file back: the header, every beat block
// between header words 1 and 5, and each record's position from its block's base.
//   BEAT_LIST_ENTRY     one record with its position
//   WalkBeatList        each block of the list in turn, the list checked as it is read
//   ReadBeatList        the whole list, checked against the file's size
//   CheckResultFile     the beat list and every section the header names lie in the file
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/analysis/beats/beat_block.h"

struct BEAT_LIST_ENTRY {
    std::uint32_t position;  // sample index of the beat
    int block;               // block number from 0
    BEAT_RECORD record;
};

// Hands each beat block of the list (kBeatBlockSize bytes, its count checked) to `visit` with
// its number from 0, about a hundred blocks read at a time. False with a reason when the file
// cannot be read, is no analysis result ('3'), its header words 1 and 5 do not describe whole
// blocks inside the file, or a block holds more than 108 records (the blocks before it were
// visited).
bool WalkBeatList(const std::string& path, ANALYSIS_FILE_HEADER* header, std::string* error,
                  const std::function<void(const std::uint8_t* block, std::uint64_t number)>& visit);

// The list of WalkBeatList decoded whole; false with its reason.
bool ReadBeatList(const std::string& path, ANALYSIS_FILE_HEADER* header, std::vector<BEAT_LIST_ENTRY>* beats,
                  std::string* error);

// The checks a result file passes before it is shown: those of ReadBeatList, and every
// section the header names (creation block, minute records, rows, spectra, HRV block,
// extremes, the tables and the event section) lies whole inside the file, or begins just at
// its end (not there). False with the reason (it names the file) when one fails.
bool CheckResultFile(const std::string& path, std::string* error);
