// hx-ydump's variability and spectrum listings.
//   PrintHrv       --hrv: the HrvTimeBlock's tables, histogram bins and grid totals
//   PrintSpectra   --spectra [ROW]: the computed rows' peaks, or one row's bins
#pragma once

#include <cstdint>
#include <vector>

// False when the section does not lie in the file.
bool PrintHrv(const std::vector<std::uint8_t>& file);
// row -1: every computed row's peak.
bool PrintSpectra(const std::vector<std::uint8_t>& file, int row);
