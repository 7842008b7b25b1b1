// The database parameters IH_DB_PARAMS: the holding days, how long a used admission and an
// archived examination are kept. Stored as 203 bytes in "ih_codes\dbpars.v01" under the base
// folder (CorventaPath):
//   byte    meaning                                  default
//   0       holding days (3-90)                      10
//   1-202   not interpreted by the program           0
//
//   IH_DB_PARAMS, DefaultDbParams, DbParamsPath
//   DbParams / LoadDbParams / SaveDbParams / FreeDbParams   the loaded record
//   GetHoldingDays                                          the holding days for the purge
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::size_t kDbParamsSize = 203;
constexpr int kDefaultHoldingDays = 10;
constexpr int kMinHoldingDays = 3;
constexpr int kMaxHoldingDays = 90;

struct IH_DB_PARAMS {
    std::uint8_t bytes[kDbParamsSize];  // byte 0 the holding days
};

IH_DB_PARAMS DefaultDbParams();
std::string DbParamsPath();

// LoadDbParams creates a missing file with the default record ("db-params file can't
// create!" under "ERROR", -1), then reads it into a fresh buffer ("[IH_DB_PARAMS] malloc
// error!", -1; a file shorter than 203 bytes is named and not used, -1); 1 on success.
// SaveDbParams rewrites the file from the held record through a temporary file ("db-params
// file can't open!" under "ERROR", -1) and frees it; 1. FreeDbParams frees and clears.
extern IH_DB_PARAMS* DbParams;
int LoadDbParams();
int SaveDbParams();
void FreeDbParams();

// The stored holding days; 10 when the file can be neither read nor created or holds a
// value outside 3-90.
int GetHoldingDays();
