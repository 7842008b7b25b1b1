// The event section and the extremes block of a result file, as hx-ydump prints them.
//   EventKindName         a kind's English name (string ids 26 .. 46), trailing blanks dropped
//   PrintEventSection     "thresholds ...", "kind K count N NAME" x 21, "event I kind K position P selected S"
//   PrintExtremesBlock    "extremes W VALUE" for the 90 words
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::string EventKindName(int kind);
// 0 when printed whole; 1 with a message on stderr when the section is not in the file or
// its counts run past the file (the records that are there are printed first).
int PrintEventSection(const std::vector<std::uint8_t>& file);
int PrintExtremesBlock(const std::vector<std::uint8_t>& file);
