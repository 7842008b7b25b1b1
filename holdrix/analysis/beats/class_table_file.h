// The template and class tables in the analysis result file: the classification saves the
// two lead template tables and the class table behind the rhythm sections, and reloads the
// class table for later passes.
//   kClassTableBytes                 1,024 classes of 484 bytes
//   SaveTemplateAndClassTables       both template tables, then the class table
//   ReloadClassTable                 the class table back from the file
#pragma once

#include <cstddef>
#include <cstdint>

#include "holdrix/analysis/beats/template_table.h"
#include "holdrix/base/file_layer.h"

constexpr std::size_t kClassTableBytes = 1024 * 484;

// Writes the lead 1 table at the offset in header word 185, stores the position behind it
// as word 189 and writes the lead 2 table there, stores the next position as word 193 and
// writes the class table (kClassTableBytes), stores the position behind it as word 205 and
// rewrites the header. False when the header cannot be read, word 185 lies outside the
// file, or a write fails.
bool SaveTemplateAndClassTables(FileHandle file, const TEMPLATE_ENTRY* lead1, const TEMPLATE_ENTRY* lead2,
                                const std::uint8_t* classTable);

// Reads the class table (kClassTableBytes) from the offset in header word 193. False when
// the header cannot be read or the table does not lie wholly inside the file.
bool ReloadClassTable(FileHandle file, std::uint8_t* classTable);
