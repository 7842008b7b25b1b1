// The print option file, as start-up needs it.
//   CreatePrintOptionFile   creates "PARAMS\prn_opt.dat" with the default 362-byte record when
//                           it is absent, then reads it; 1, or 0 after "Print Option file can't created!"
//   PrintOptions            the record read
#pragma once

#include <cstdint>

constexpr int kPrintOptionSize = 362;

extern std::uint8_t PrintOptions[kPrintOptionSize];

int CreatePrintOptionFile();
