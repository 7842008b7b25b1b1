// Test support for the class passes: a level table, beat records of a chosen shape, and an
// analysis result file that holds a given beat list.
#pragma once

#include <string>
#include <vector>

#include "holdrix/analysis/beats/beat_block.h"
#include "holdrix/analysis/beats/level_table.h"
#include "holdrix/base/file_layer.h"

// Every level a tenth of its amplitude units: level 1000 is 100.
LEVEL_TABLE TenthLevels();

// A measured beat of class index `cls` with RR `rr` samples: both leads' templates t1 and t2
// (1023 none), widths, peak-to-peaks 100, scores and label.
BEAT_RECORD MakeBeat(std::uint16_t cls, int rr, std::uint16_t label = 2, std::uint16_t t1 = 0, std::uint16_t t2 = 0);

// Writes a result file holding the beats in blocks of 100 (the last one partial) and opens
// it "r+b". The file stays at `path`.
FileHandle WriteBeatFile(const std::string& path, const std::vector<BEAT_RECORD>& beats);
// Every beat of the file in order.
std::vector<BEAT_RECORD> ReadBeats(FileHandle file);
