// Reading the beat list of an analysis result file back: the header, every beat block
// between header words 1 and 5, and each record's position from its block's base.
//   BEAT_LIST_ENTRY     one record with its position
//   ReadBeatList        the whole list, checked against the file's size
//   CheckResultFile     the beat list and every section the header names lie in the file
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/analysis/beats/beat_block.h"

struct BEAT_LIST_ENTRY {
    std::uint32_t position;  // sample index of the beat
    int block;               // block number from 0
    BEAT_RECORD record;
};

// False with a reason when the file cannot be read, is no analysis result ('3'), or its
// header words 1 and 5 do not describe whole blocks inside the file.
bool ReadBeatList(const std::string& path, ANALYSIS_FILE_HEADER* header, std::vector<BEAT_LIST_ENTRY>* beats,
                  std::string* error);

// The checks a result file passes before it is shown: those of ReadBeatList, and every
// section the header names (creation block, minute records, rows, spectra, HRV block,
// extremes, the tables and the event section) lies whole inside the file, or begins just at
// its end (not there). False with the reason (it names the file) when one fails.
bool CheckResultFile(const std::string& path, std::string* error);
