// The trend part's layout and the header image of the rhythm stages.
//   TrendSectionSize, TrendRowInitial, TrendRowOffset, HeaderWord, SetHeaderWord,
//   ReadResultHeader, WriteResultHeader, LayTrendSections, TrendSectionInFile,
//   ListResultSections
#include "holdrix/analysis/beats/trend_layout.h"

#include <algorithm>

#include "holdrix/analysis/beats/template_table.h"
#include "holdrix/analysis/beats/trend_records.h"
#include "holdrix/base/memory_files.h"
#include "platform/kernel/byte_order.h"

namespace {

// Turns section sizes into file offsets and keeps them in an image of the result file's header. A
// section is named by the byte position of its u32 offset in that image, so the words run 9, 13,
// 17 and are read unaligned. TrendSectionSize is the base for the layout, the bounds test and the
// section list. LayTrendSections needs the start offset in word 9 beforehand, and
// WriteResultHeader then stores the whole image.
bool IsWideRow(int word) { return word >= TrendWord::kEndRow1 && word <= TrendWord::kEndRow3; }

}  // namespace

// Word 10 gives 0 because it falls between two rows, and word 185 gives 0 because it is past the
// sized sections.
std::size_t TrendSectionSize(int word) {
    if (word == TrendWord::kSpectra) return kSpectraSize;
    if (word == TrendWord::kHrvBlock) return kHrvTimeBlockSize;
    if (word == TrendWord::kExtremes) return kExtremesSize;
    if (word < TrendWord::kMeanRate || word > TrendWord::kArtefacts || (word - TrendWord::kMeanRate) % 4) return 0;
    return IsWideRow(word) ? kWideRowSize : kByteRowSize;
}

// Word 57 is ST row (57 - 45) / 4 = 3 and gets 0; word 69 is row 6, the first of lead 2, and gets
// 126. The 0xFF of a wide row fills both bytes of a minute, which then reads 0xFFFF.
std::uint8_t TrendRowInitial(int word) {
    if (word >= TrendWord::kStFirst && word <= TrendWord::kStLast) return ((word - TrendWord::kStFirst) / 4) % 6 < 3 ? 126 : 0;
    if (word >= TrendWord::kQtLead1 && word < TrendWord::kMeasure1Min) return 254;
    if (IsWideRow(word)) return 0xFF;
    return 0;
}

// Word 37 gives 12,000: six byte rows of 1,500 and the wide row 33 of 3,000 lie before it.
std::size_t TrendRowOffset(int word) {
    std::size_t at = 0;
    for (int w = TrendWord::kMeanRate; w < word; w += 4) at += TrendSectionSize(w);
    return at;
}
static_assert(kTrendRowsSize == 66000);

std::uint32_t HeaderWord(const std::uint8_t* header, int word) { return GetU32(header + word); }
void SetHeaderWord(std::uint8_t* header, int word, std::uint32_t value) { PutU32(header + word, value); }

// fileSize is set even when the file proves shorter than a header, but not when the handle is null
// or the first seek fails.
bool ReadResultHeader(FileHandle file, std::uint8_t header[kAnalysisHeaderSize], long* fileSize) {
    if (!file || xFileSeek(file, 0, 2) != 0) return false;
    *fileSize = xFileTell(file);
    if (*fileSize < static_cast<long>(kAnalysisHeaderSize)) return false;
    return xFileSeek(file, 0, 0) == 0 && xFileRead(header, kAnalysisHeaderSize, 1, file) == 1;
}

bool WriteResultHeader(FileHandle file, const std::uint8_t header[kAnalysisHeaderSize]) {
    return xFileSeek(file, 0, 0) == 0 && f_FileWrite(header, kAnalysisHeaderSize, 1, file) == 1;
}

void LayTrendSections(std::uint8_t header[kAnalysisHeaderSize]) {
    std::uint32_t at = HeaderWord(header, TrendWord::kMeanRate);
    for (int w = TrendWord::kMeanRate; w <= TrendWord::kExtremes; w += 4) {
        // With 20,000 in word 9, word 13 gets 21,500, word 173 gets 86,000 and word 185 ends up at
        // 982,196.
        SetHeaderWord(header, w, at);
        at += static_cast<std::uint32_t>(TrendSectionSize(w));
    }
    SetHeaderWord(header, TrendWord::kTables, at);
}

bool TrendSectionInFile(const std::uint8_t* header, int word, long fileSize) {
    const std::uint32_t at = HeaderWord(header, word);
    // The sum is taken in 64 bits, so an offset near the top of the u32 range cannot wrap round
    // and pass.
    return at >= kAnalysisHeaderSize && static_cast<std::uint64_t>(at) + TrendSectionSize(word) <=
                                            static_cast<std::uint64_t>(fileSize);
}

std::vector<RESULT_SECTION> ListResultSections(const std::uint8_t* header, long fileSize) {
    std::vector<RESULT_SECTION> s;
    auto add = [&](std::string name, std::uint32_t offset, std::uint64_t size) {
        if (offset) s.push_back({std::move(name), offset, static_cast<std::uint32_t>(size)});
    };
    const std::uint32_t beats = HeaderWord(header, 1), beatsEnd = HeaderWord(header, 5), rows = HeaderWord(header, 9);
    // The header lies at offset 0, which add would leave out, so it is pushed directly.
    s.push_back({"header", 0, static_cast<std::uint32_t>(kAnalysisHeaderSize)});
    s.push_back({"block", HeaderWord(header, 201), static_cast<std::uint32_t>(kCreationBlockSize)});
    add("minutes", HeaderWord(header, TrendWord::kMinuteRecords), kMinuteRecordCount * kMinuteRecordSize);
    // Beats and spikes have no size of their own: each runs to the next offset, and offsets out of
    // order give 0 instead of a wrapped difference.
    add("beats", beats, beatsEnd >= beats ? beatsEnd - beats : 0);
    add("spikes", beatsEnd, rows >= beatsEnd ? rows - beatsEnd : 0);
    for (int w = TrendWord::kMeanRate; w <= TrendWord::kArtefacts; w += 4)
        add("row" + std::to_string(w), HeaderWord(header, w), TrendSectionSize(w));
    add("spectra", HeaderWord(header, TrendWord::kSpectra), kSpectraSize);
    add("hrv", HeaderWord(header, TrendWord::kHrvBlock), kHrvTimeBlockSize);
    add("extremes", HeaderWord(header, TrendWord::kExtremes), kExtremesSize);
    add("templates1", HeaderWord(header, TrendWord::kTables), kTemplateTableBytes);
    add("templates2", HeaderWord(header, TrendWord::kTemplates2), kTemplateTableBytes);
    add("classes", HeaderWord(header, TrendWord::kClassTable), 1024 * 484);
    const std::uint32_t events = HeaderWord(header, TrendWord::kEventSection);
    add("events", events, fileSize > static_cast<long>(events) ? static_cast<std::uint64_t>(fileSize) - events : 0);
    // Sections with equal offsets, such as empty beats in front of the spikes, keep the order in
    // which they were added.
    std::stable_sort(s.begin(), s.end(), [](const RESULT_SECTION& a, const RESULT_SECTION& b) { return a.offset < b.offset; });
    return s;
}
