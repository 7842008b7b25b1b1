// hx-recdump --samples RECORDING: a line per sample, its position and the value of each
// channel present, minute after minute.
#include "tools/recdump/samples.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "holdrix/base/file_layer.h"
#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/record_file.h"

// Builds the index before opening the file for the samples, as the index tells how many minutes
// there are and which channels to read. Lines go out minute by minute, so a failure later on
// returns 1 with the earlier minutes already printed.
int DumpSamples(const char* path) {
    auto index = std::make_unique<BLOCK_INDEX>();
    std::uint8_t oldHeader[kOldRecordHeaderSize];
    std::uint32_t spikes = 0;
    const int rows = BuildBlockIndex(index.get(), oldHeader, path, &spikes);
    if (rows <= 0) {
        std::fprintf(stderr, "hx-recdump: %s holds no minute of signal to dump\n", path);
        return 1;
    }
    FileHandle h = FileOpen(path, "rb");
    if (!h) {
        std::fprintf(stderr, "hx-recdump: cannot open %s\n", path);
        return 1;
    }
    auto buffer = std::make_unique<PLAIN_BLOCK_BUFFER>();
    std::vector<std::uint16_t> minute[3];
    int present[3];
    int channels = 0;
    for (int c = 0; c < 3; ++c)
        if (index->channelFlags[c]) {
            // Packs the channels in use to the front: flags set for the first and third give
            // present = {0, 2} and channels = 2. The buffer of an absent channel stays empty and
            // is not indexed below.
            present[channels++] = c;
            minute[c].resize(kPlainValuesPerBlock);
        }
    for (int r = 0; r < rows; ++r) {
        // Every present channel of the minute is read before its first line is printed, so no line
        // lacks a column.
        for (int k = 0; k < channels; ++k) {
            const int c = present[k];
            // ReadSignalBlock counts channels from 1, the arrays here from 0.
            if (ReadSignalBlock(index.get(), buffer.get(), r, c + 1, h, 9, 12, minute[c].data(), minute[c].size()) != 1) {
                FileClose(h);
                std::fprintf(stderr, "hx-recdump: minute %d of channel %d cannot be read\n", r, c + 1);
                return 1;
            }
        }
        for (int i = 0; i < kPlainValuesPerBlock; ++i) {
            // The position runs on across minutes: with 7500 values a block, r = 2 and i = 10
            // print 15010.
            std::printf("%ld", static_cast<long>(r) * kPlainValuesPerBlock + i);
            for (int k = 0; k < channels; ++k) std::printf(" %u", minute[present[k]][static_cast<std::size_t>(i)]);
            std::putchar('\n');
        }
    }
    FileClose(h);
    return 0;
}
