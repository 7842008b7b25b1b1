// Template and class tables in the result file: SaveTemplateAndClassTables, ReloadClassTable.
#include "holdrix/analysis/beats/class_table_file.h"

#include <memory>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/base/memory_files.h"

namespace {

// Stores the two template tables and the class table in the result file and reads the class table
// back. Both public functions first load the header through ReadHeader, then check the section
// offset against FileSize before they seek. Saving writes the tables one behind the other, takes
// each offset from the file position reached, and rewrites the header last.
long FileSize(FileHandle file) {
    const long here = xFileTell(file);
    if (xFileSeek(file, 0, 2) != 0) return -1;
    const long size = xFileTell(file);
    // Puts the position back, so measuring the size does not disturb the caller.
    xFileSeek(file, here, 0);
    return size;
}

bool ReadHeader(FileHandle file, ANALYSIS_FILE_HEADER* header) {
    std::uint8_t bytes[kAnalysisHeaderSize];
    if (xFileSeek(file, 0, 0) != 0 || xFileRead(bytes, sizeof bytes, 1, file) != 1) return false;
    *header = DecodeAnalysisHeader(bytes);
    // On a wrong mark the caller's header has already been overwritten, so it must not be used
    // after false.
    return header->mark == kAnalysisMark;
}

// Encoded and written some entries at a time: a buffer of the whole table would be fresh
// memory of its own on every save.
bool WriteTable(FileHandle file, const TEMPLATE_ENTRY* table) {
    constexpr int kPiece = 64;
    // Without an exact multiple the last piece would read past the end of the table.
    static_assert(kTemplateEntries % kPiece == 0);
    std::uint8_t bytes[kPiece * kTemplateEntrySize];
    for (int first = 0; first < kTemplateEntries; first += kPiece) {
        for (int i = 0; i < kPiece; ++i) EncodeTemplateEntry(table[first + i], bytes + i * kTemplateEntrySize);
        if (f_FileWrite(bytes, sizeof bytes, 1, file) != 1) return false;
    }
    return true;
}

}  // namespace

bool SaveTemplateAndClassTables(FileHandle file, const TEMPLATE_ENTRY* lead1, const TEMPLATE_ENTRY* lead2,
                                const std::uint8_t* classTable) {
    ANALYSIS_FILE_HEADER h;
    if (!ReadHeader(file, &h)) return false;
    const long size = FileSize(file);
    const std::uint32_t at = h.sectionOffsets[kTemplateLead1Word];
    // An offset equal to the size is accepted and appends the tables at the end of the file.
    if (size < 0 || at < kAnalysisHeaderSize || at > static_cast<std::uint32_t>(size)) return false;
    if (xFileSeek(file, static_cast<long>(at), 0) != 0 || !WriteTable(file, lead1)) return false;
    h.sectionOffsets[kTemplateLead2Word] = static_cast<std::uint32_t>(xFileTell(file));
    if (!WriteTable(file, lead2)) return false;
    h.classTableOffset = static_cast<std::uint32_t>(xFileTell(file));
    if (f_FileWrite(classTable, kClassTableBytes, 1, file) != 1) return false;
    h.eventSectionOffset = static_cast<std::uint32_t>(xFileTell(file));
    std::uint8_t bytes[kAnalysisHeaderSize];
    EncodeAnalysisHeader(h, bytes);
    // A failure before this point leaves the stored header, with its former offsets, in place.
    return xFileSeek(file, 0, 0) == 0 && f_FileWrite(bytes, sizeof bytes, 1, file) == 1;
}

bool ReloadClassTable(FileHandle file, std::uint8_t* classTable) {
    ANALYSIS_FILE_HEADER h;
    if (!ReadHeader(file, &h)) return false;
    const long size = FileSize(file);
    // Widened to 64 bits so that adding the table size cannot wrap.
    const std::uint64_t at = h.classTableOffset;
    if (size < 0 || at < kAnalysisHeaderSize || at + kClassTableBytes > static_cast<std::uint64_t>(size)) return false;
    return xFileSeek(file, static_cast<long>(at), 0) == 0 && xFileRead(classTable, kClassTableBytes, 1, file) == 1;
}
