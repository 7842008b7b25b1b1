// A synthetic database server for the fuzz targets of the code that reads rows back: the
// client calls the program makes are answered here, in this executable, in place of the
// client library's (no server, no network). Every statement succeeds; every call that asks
// for a result set takes the next one of the sets read from the fuzz input, and none once
// they are used up.
//
// Result sets in the input, one after the other:
//   u8 columns, u8 rows, then rows x columns cells: u16 length (0xFFFF: NULL), its bytes.
// A set cut short ends the list (its whole rows are kept).
//   SYNTHETIC_RESULT      one set
//   ParseSyntheticResults / EncodeSyntheticResults   the input form
//   ServeSyntheticResults the sets the next statements answer with
//   SyntheticStatements   the statements the program sent since the sets were served
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hxfuzz {

struct SYNTHETIC_RESULT {
    unsigned columns = 0;
    std::vector<std::vector<std::optional<std::string>>> rows;
};

std::vector<SYNTHETIC_RESULT> ParseSyntheticResults(const std::uint8_t* data, std::size_t size);
std::string EncodeSyntheticResults(const std::vector<SYNTHETIC_RESULT>& sets);
void ServeSyntheticResults(std::vector<SYNTHETIC_RESULT> sets);
const std::vector<std::string>& SyntheticStatements();

}  // namespace hxfuzz
