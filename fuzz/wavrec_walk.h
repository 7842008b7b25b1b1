// What the Wavrec fuzz targets share: a record file made of the fuzzer's bytes and a walk of
// it through the library's public reading calls.
//   FuzzRecordPath            a file in a folder of this process's own, made once
//   WriteFuzzFile, ReadFuzzFile   the whole file
//   FuzzCheck                 aborts with a message when a property of the library fails
//   WalkRecord                opens a record and reads everything it holds
//   MatchTrailerCrc           makes a mutated trailer's CRC match
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wavfuzz {

const std::string& FuzzRecordPath();
void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size);
std::vector<uint8_t> ReadFuzzFile(const std::string& path);
void FuzzCheck(bool condition, const char* what);

// Opens the record for reading and, when it opens, walks its directory, opens every stream it
// names (and a few names it does not), reads every signal stream from several places with the
// time and unit conversions, and reads every annotation stream with its profile entries.
// Returns the open's error code (0 when it opened). Checks the library's own promises on the
// way (delivered counts, positions, error texts) and aborts when one fails.
int WalkRecord(const std::string& path);

// The trailer's CRC guards only the trailer's own counts and offsets, and a mutation rarely
// keeps it right: for inputs of even size whose last 32 bytes start with the trailer magic the
// CRC is made to match, so that damaged counts and offsets reach the checks behind it; inputs
// of odd size keep their CRC as it is.
void MatchTrailerCrc(std::vector<uint8_t>& file);

}  // namespace wavfuzz
