// The beat blocks of an analysis result file walked in order through the working-file
// operations, so that a result held in the 'Y' working-file buffer is walked like one on
// disk.
//   ReadAnalysisHeader   the 338-byte header, checked against the file's size
//   WalkBeatBlocks       every block between header words 1 and 5, optionally written back
//   OpenResultFileOf     the result file of a recording opened "r+b" for the screens that read it
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/analysis/beats/beat_block.h"
#include "holdrix/base/file_layer.h"

// False when the header cannot be read or its beat-list words do not lie inside the file.
bool ReadAnalysisHeader(FileHandle file, ANALYSIS_FILE_HEADER* header, long* fileSize);

// Calls visit(block, index) for each decoded block ((word 5 - word 1) / 18,262 blocks);
// with writeBack each block is written back at its place. False when the header is
// damaged, a block's count exceeds its slots, or a read or write fails.
bool WalkBeatBlocks(FileHandle file, bool writeBack, const std::function<void(BEAT_BLOCK&, std::uint32_t)>& visit);

// The result file of a recording (the extension's first letter made 'Y') through the
// working-file operations, "r+b"; 0 after the message "Anal file open!" (caption "Error!")
// when it cannot be opened.
FileHandle OpenResultFileOf(std::string recordingName);
