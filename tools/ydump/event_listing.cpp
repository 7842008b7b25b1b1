// hx-ydump --events and --extremes.
//   EventKindName, PrintEventSection, PrintExtremesBlock
#include "tools/ydump/event_listing.h"

#include <cstdio>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/analysis/beats/trend_layout.h"
#include "holdrix/analysis/beats/trend_records.h"
#include "holdrix/analysis/rhythm/event_section.h"
#include "holdrix/resources/language_texts.h"

// Searches the English texts for the id kEventKindNameId + kind, in table order, so the first
// match wins. A kind without a text gives "?", which keeps its line in the listing.
std::string EventKindName(int kind) {
    const LANGUAGE_TEXTS& texts = EnglishTexts();
    for (int i = 0; i < texts.stringCount; ++i)
        if (texts.strings[i].id == kEventKindNameId + kind) {
            // A copy, so the trimming leaves the shared text table alone; a text of blanks alone
            // ends up empty.
            std::string name = texts.strings[i].text;
            while (!name.empty() && name.back() == ' ') name.pop_back();
            return name;
        }
    return "?";
}

int PrintEventSection(const std::vector<std::uint8_t>& file) {
    // The header word is read before any size check, so the caller must pass a file that holds at
    // least a whole header, as main.cpp makes sure.
    const std::uint32_t at = HeaderWord(file.data(), TrendWord::kEventSection);
    // An offset inside the header, 0 included, is refused. The sum is taken in 64 bits because an
    // offset near the 32-bit limit would otherwise wrap to a small number and pass.
    if (at < kAnalysisHeaderSize || static_cast<std::uint64_t>(at) + kEventTableBytes > file.size()) {
        std::fprintf(stderr, "hx-ydump: the event section (offset %u) does not lie in the file\n", at);
        return 1;
    }
    const EVENT_TABLE table = DecodeEventTable(file.data() + at);
    std::printf("thresholds");
    for (std::uint16_t t : table.thresholds) std::printf(" %u", t);
    std::printf("\n");
    for (int k = 0; k < kEventKindCount; ++k)
        std::printf("kind %d count %u %s\n", k, table.counts[k], EventKindName(k).c_str());
    const std::uint64_t total = EventRecordTotal(table);
    // The check above keeps this subtraction from going below zero. Division drops a record cut
    // short: bytes for two and a half records give room for 2.
    const std::uint64_t room = (file.size() - at - kEventTableBytes) / kEventRecordBytes;
    // The table's counts come from the file, so the smaller number bounds the loop and no record
    // is read past the end.
    const std::uint64_t shown = total < room ? total : room;
    for (std::uint64_t i = 0; i < shown; ++i) {
        const EVENT_RECORD r = DecodeEventRecord(file.data() + at + kEventTableBytes + i * kEventRecordBytes);
        std::printf("event %llu kind %u position %u selected %u\n", static_cast<unsigned long long>(i), r.kind,
                    r.position, r.selected);
    }
    if (shown < total) {
        std::fprintf(stderr, "hx-ydump: the table counts %llu events but the file holds only %llu\n",
                     static_cast<unsigned long long>(total), static_cast<unsigned long long>(room));
        return 1;
    }
    return 0;
}

// Needs a whole header in the file, like PrintEventSection, and applies the same offset test
// before decoding.
int PrintExtremesBlock(const std::vector<std::uint8_t>& file) {
    const std::uint32_t at = HeaderWord(file.data(), TrendWord::kExtremes);
    if (at < kAnalysisHeaderSize || static_cast<std::uint64_t>(at) + kExtremesSize > file.size()) {
        std::fprintf(stderr, "hx-ydump: the extremes block (offset %u) does not lie in the file\n", at);
        return 1;
    }
    const EXTREMES_BLOCK block = DecodeExtremesBlock(file.data() + at);
    // Signed: the ST extremes are negative for a depression.
    for (int w = 0; w < kExtremesWords; ++w) std::printf("extremes %d %d\n", w, static_cast<std::int32_t>(block.words[w]));
    return 0;
}
