// The result file cut one byte behind its last event record, after a REANAL_MISC run: an
// event run that found fewer events than an earlier one leaves that one's records behind
// its own.
//   TrimEventSection
#include <cstdint>
#include <string>

#include "holdrix/analysis/beats/trend_layout.h"
#include "holdrix/analysis/rhythm/event_section.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/base/memory_files.h"
#include "platform/kernel/file.h"

namespace {

// More spare bytes than this behind the section are cut.
constexpr long kTrimSlack = 10;

}  // namespace

int TrimEventSection(const char* recordName) {
    const std::string yName = MakeResultFileName(recordName ? recordName : "", 'Y');
    if (yName.empty()) return 0;
    FileHandle f = xFileOpen(yName.c_str(), "rb");
    if (!f) return 0;
    std::uint8_t header[kAnalysisHeaderSize], table[kEventTableBytes];
    long length = 0;
    bool read = ReadResultHeader(f, header, &length);
    const std::uint32_t at = read ? HeaderWord(header, TrendWord::kEventSection) : 0;
    read = read && at >= kAnalysisHeaderSize && static_cast<std::uint64_t>(at) + kEventTableBytes <= static_cast<std::uint64_t>(length) &&
           xFileSeek(f, static_cast<long>(at), 0) == 0 && xFileRead(table, sizeof table, 1, f) == 1;
    xFileClose(f);
    if (!read) return 0;
    // The end from counts in 64 bits: a table whose counts run past the file (or would wrap
    // a 32-bit product) is left alone, so nothing inside the section is ever cut.
    const std::uint64_t end = EventSectionEnd(at, DecodeEventTable(table));
    if (end + kTrimSlack >= static_cast<std::uint64_t>(length)) return 0;
    if (ShortenMemoryFile(yName.c_str(), static_cast<std::size_t>(end + 1))) return 1;
    plat::KFile* file = plat::KFileOpen(yName, plat::Access::ReadWrite, plat::Creation::OpenExisting);
    if (!file) return 0;
    const bool cut = plat::KFileTruncate(file, static_cast<std::int64_t>(end + 1)) == 0;
    return plat::KFileClose(file) == 0 && cut ? 1 : 0;
}
