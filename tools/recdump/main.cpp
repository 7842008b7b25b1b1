// hx-recdump RECORDING: prints a recording's header, a summary of its info block and its
// minute index (one line per minute with the block offsets and the channels' ranges); a
// recording without a whole minute is a failure (exit 1) after its dump.
// hx-recdump --samples RECORDING: a line per sample instead (tools/recdump/samples.h).
// hx-recdump --rr-buffer RECORDING: the RR buffer a finished analysis stored in the
// recording, one beat a line: n position w0 w1 w2 (hex words), "inserted" on inserted beats;
// a recording that holds none is said so, exit 1.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/analysis/rhythm/rr_buffer.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/ih_tab.h"
#include "holdrix/recordings/info_block.h"
#include "holdrix/recordings/record_file.h"
#include "platform/kernel/byte_order.h"
#include "tools/recdump/samples.h"
#include "tools/tool_exit.h"
#include "tools/tool_options.h"

namespace {

// Reads at most `size` bytes and stops at the first zero byte, so a field that fills its whole
// width needs no terminator. A byte outside 32 to 126 becomes a dot, which keeps one character per
// byte and the dump on its line: 'A', 10, 'B', 0 gives "A.B".
std::string Text(const char* field, std::size_t size) {
    std::string s;
    for (std::size_t i = 0; i < size && field[i]; ++i)
        s += (static_cast<unsigned char>(field[i]) >= 32 && static_cast<unsigned char>(field[i]) < 127) ? field[i] : '.';
    return s;
}

// Takes a header already decoded by ToolMain, which has turned away amplitude scale words of
// 0xFFFF before calling here.
void PrintHeader(const RECORD_HEADER& h) {
    std::printf("header\n");
    std::printf("  state byte          %u ('%c')\n", h.stateByte, h.stateByte >= 32 && h.stateByte < 127 ? h.stateByte : '.');
    std::printf("  format mark         %u\n", h.formatMark);
    std::printf("  recorder state      0x%02X\n", h.recorderState);
    std::printf("  recorder / record   %u / %u\n", h.recorderNumber, h.recordNumber);
    std::printf("  old-layout marker   %u\n", h.oldLayoutMarker);
    std::printf("  start               %04u-%02u-%02u %02u:%02u\n", h.year, h.month, h.day, h.startHour, h.startMinute);
    std::printf("  first signal block  %u\n", h.firstBlockOffset);
    // The two factors of 1000 cancel, so the figure is word 0 times word 1 over word 2: words 2,
    // 300 and 3 give 200.00. The cast makes the whole calculation floating point, and a zero third
    // word prints 0.00 instead of being divided by.
    std::printf("  amplitude scale     %u %u %u (%.2f sample units per mV)\n", h.scaleWord[0], h.scaleWord[1],
                h.scaleWord[2],
                h.scaleWord[2] ? static_cast<double>(h.scaleWord[0]) * h.scaleWord[1] / (h.scaleWord[2] * 1000.0) * 1000.0
                               : 0.0);
    // Each number is the most bytes Text may take from that field; it has to stay within the
    // field's size in RECORD_HEADER.
    std::printf("  texts               \"%s\" \"%s\" \"%s\" \"%s\"\n", Text(h.text1, 21).c_str(), Text(h.text2, 13).c_str(),
                Text(h.text3, 31).c_str(), Text(h.text4, 36).c_str());
}

// Needs a block of kInfoBlockSize bytes read in full, because the fields are taken at fixed
// offsets without a check of the length; ToolMain calls it only when that read succeeded.
void PrintInfoBlock(const std::vector<std::uint8_t>& block) {
    SUMMARY_HEAD s;
    DecodeSummaryHead(block.data(), &s);
    IH_TAB tab;
    DecodeIhTab(block.data() + kIbIhTab, &tab);
    std::printf("info block\n");
    std::printf("  version             %u\n", s.version);
    std::printf("  record id           0x%08X\n", s.recordId);
    std::printf("  admission checked   %u\n", s.checkMark);
    std::printf("  opened              year %u day %u\n", s.openYear, s.openDay);
    // Both the letter and a count above zero are needed: a block marked 'Z' with a count of 0 is
    // shown as plain.
    std::printf("  form                %s\n", s.zForm == 'Z' && s.zCount > 0 ? "'Z' (compressed)" : "plain");
    std::printf("  parameter block     %u\n", GetU32(block.data() + kIbParameterBlock));
    std::printf("  beat list           present %u, blocks %u\n", GetU32(block.data() + kIbBeatListPresent),
                GetU32(block.data() + kIbBeatListBlocks));
    std::printf("  data end            %u\n", GetU32(block.data() + kIbDataEnd));
    std::printf("  class summaries     %u\n", GetU32(block.data() + kIbClassSummariesFilled));
    std::printf("  patient             \"%s\" (identity state %u, completion %u)\n",
                Text(tab.identity.name, sizeof tab.identity.name).c_str(), tab.identity.state, tab.completionState);
}

// Loads all entries before printing any, so a failure leaves standard output empty and only a
// message on stderr. Returns the tool's result: 0 when at least one beat was printed, 1 otherwise.
int PrintRrBuffer(const char* path) {
    FileHandle h = FileOpen(path, "rb");
    if (!h) {
        std::fprintf(stderr, "hx-recdump: cannot open %s\n", path);
        return 1;
    }
    std::vector<RR_BUFFER_ENTRY> entries;
    std::string why;
    const bool read = LoadRrBuffer(h, &entries, &why);
    // Closed before the result is looked at, so the failure path and the success path both release
    // the handle.
    FileClose(h);
    if (!read) {
        std::fprintf(stderr, "hx-recdump: %s: %s\n", path, why.c_str());
        return 1;
    }
    // A recording no finished analysis stored an RR buffer in (not analysed, or a file of
    // zeros) has none to print: said, not printed as an empty list.
    if (entries.empty()) {
        std::fprintf(stderr, "hx-recdump: %s holds no RR buffer (no finished analysis stored one); nothing was printed\n",
                     path);
        return 1;
    }
    std::printf("# n position w0 w1 w2\n");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RR_BUFFER_ENTRY& e = entries[i];
        // The beat number counts from 0. The mask picks the bits of w2 that tell an inserted beat;
        // the word itself is still printed unmasked.
        std::printf("%zu %u 0x%04x 0x%04x 0x%04x%s\n", i, e.position, e.w0, e.w1, e.w2,
                    (e.w2 & kRrInsertedMask) == kRrInserted ? " inserted" : "");
    }
    return 0;
}

}  // namespace

const ToolUsage kUsage = {"usage: hx-recdump [--samples | --rr-buffer] RECORDING",
                          "Prints a recording's header, info block and minute index, or its samples or RR buffer."};

// The two options hand over to their own functions. The plain dump first reads the header and info
// block through one handle, then has the minute index built from the path, and opens the file
// again to read channel 1 of each minute.
static int ToolMain(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--samples") return DumpSamples(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--rr-buffer") return PrintRrBuffer(argv[2]);
    if (argc != 2) {
        return UsageError(kUsage);
    }
    const char* path = argv[1];
    FileHandle h = FileOpen(path, "rb");
    if (!h) {
        std::fprintf(stderr, "hx-recdump: cannot open %s\n", path);
        return 1;
    }
    // Zeroed so that the decoding below works on defined bytes even when the read fails; what it
    // yields then is not used, as the missing header ends the run.
    std::uint8_t headerBytes[kRecordHeaderSize] = {};
    std::vector<std::uint8_t> block(kInfoBlockSize);
    bool haveHeader = FileRead(headerBytes, kRecordHeaderSize, 1, h) == 1;
    RECORD_HEADER header;
    DecodeRecordHeader(headerBytes, &header);
    // The order of the tests matters: the marker is meaningful only once the header was read, and
    // the info block is read from where the header ended. A nonzero marker skips that read, and a
    // block cut short counts as none; either way the dump goes on without it.
    bool haveBlock = haveHeader && header.oldLayoutMarker == 0 && FileRead(block.data(), kInfoBlockSize, 1, h) == 1;
    FileClose(h);
    if (!haveHeader) {
        std::fprintf(stderr, "hx-recdump: %s is too short for a recording header\n", path);
        return 1;
    }
    // An unwritten word (0xFFFF, as erased memory reads) is no amplitude scale.
    if (header.scaleWord[0] == 0xFFFF || header.scaleWord[1] == 0xFFFF || header.scaleWord[2] == 0xFFFF) {
        std::fprintf(stderr, "hx-recdump: %s: its amplitude scale words (%u %u %u) are not a recording's\n", path,
                     header.scaleWord[0], header.scaleWord[1], header.scaleWord[2]);
        return 1;
    }
    std::printf("recording %s\n", path);
    PrintHeader(header);
    if (haveBlock)
        PrintInfoBlock(block);
    else
        std::printf("info block\n  none (old layout or file too short)\n");

    auto index = std::make_unique<BLOCK_INDEX>();
    std::uint8_t oldHeader[kOldRecordHeaderSize];
    std::uint32_t spikes = 0;
    // The row count steers the rest: at 0 or below, the loop prints no rows and the run ends with
    // exit 1, after the header and info block have been shown.
    int rows = BuildBlockIndex(index.get(), oldHeader, path, &spikes);
    std::printf("minute index\n");
    std::printf("  channels            1:%u 2:%u 3:%u pacemaker:%u\n", index->channelFlags[0], index->channelFlags[1],
                index->channelFlags[2], index->channelFlags[3]);
    // A minute is 60 s at 125 samples, 7500 per channel, so 1440 minutes give 10800000.
    std::printf("  minutes             %d (%d samples per channel at 125/s)\n", rows, rows * 7500);
    std::printf("  pacemaker spikes    %u\n", spikes);
    std::printf("  minute  clock     first-sample  ch1-head  ch2-head  ch3-head  pace-head  ch1-min  ch1-max\n");
    auto buffer = std::make_unique<PLAIN_BLOCK_BUFFER>();
    std::vector<std::uint16_t> minute(7500);
    // A failed open is not fatal here: the handle is tested before each read, and the rows are
    // still printed from the index.
    h = FileOpen(path, "rb");
    for (int r = 0; r < rows; ++r) {
        // These -1 values stay in the row when channel 1 of the minute can't be read, which sets
        // it apart from a minute whose lowest value is 0.
        int low = -1;
        int high = -1;
        long first = -1;
        if (h && ReadSignalBlock(index.get(), buffer.get(), r, 1, h, 9, 12, minute.data(), minute.size()) == 1) {
            first = static_cast<long>(buffer->head.firstSample);
            // The range starts inverted so that the samples pull both ends in: 250, 260, 240 ends
            // as 240 and 260. A low above 511 can't be reported from this start.
            low = 511;
            high = 0;
            for (std::uint16_t v : minute) {
                if (v < low) low = v;
                if (v > high) high = v;
            }
        }
        // Minutes since midnight of the starting day, wrapped to 24 hours only when printed: a
        // start at 23:50 and row 15 give 1445, shown as 00:05.
        int clock = header.startHour * 60 + header.startMinute + r;
        std::printf("  %6d  %02d:%02d  %12ld  %8u  %8u  %8u  %9u  %7d  %7d\n", r, clock / 60 % 24, clock % 60,
                    first, index->row[r][0], index->row[r][1], index->row[r][2], index->row[r][3], low, high);
    }
    if (h) FileClose(h);
    if (rows <= 0) {
        std::fprintf(stderr, "hx-recdump: %s holds no whole minute of signal: it is no recording, or it was cut\n", path);
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) { return ToolExitCode(RunTool(argc, argv, kUsage, ToolMain)); }
