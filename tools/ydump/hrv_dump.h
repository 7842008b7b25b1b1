// hx-ydump's variability and spectrum listings.
//   PrintHrv       --hrv: the HrvTimeBlock's tables, histogram bins and grid totals
//   PrintSpectra   --spectra [ROW]: the computed rows' peaks, or one row's bins
//   PrintHrt       --hrt: the turbulence record built as the screen builds it
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// False when the section does not lie in the file.
bool PrintHrv(const std::vector<std::uint8_t>& file);
// row -1: every computed row's peak.
bool PrintSpectra(const std::vector<std::uint8_t>& file, int row);
// The record of the result file at yPath, with the opening window and minimum count and the
// start time of the recording beside it (start 00:00 when there is none). False when it
// could not be built.
bool PrintHrt(const std::string& yPath, int startHour, int startMinute);
