// Streams 5 and 6 of the recording writer: every value is a delta in one 8-bit code, so a
// step larger than the code holds is taken over the following samples, never wrapped.
#include <gtest/gtest.h>

#include <vector>

#include "holdrix/frame/file_layer.h"
#include "holdrix/recordings/block_walk.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/record_writer.h"
#include "platform/kernel/byte_order.h"
#include "recording_fixture.h"

namespace {

// The values of the first block of `type` (stream index + 1) in a recording.
std::vector<std::uint16_t> FirstBlockValues(const std::string& path, int type) {
    std::vector<std::uint16_t> values;
    FileHandle h = FileOpen(path.c_str(), "rb");
    if (!h) return values;
    std::uint8_t header[24];
    FileRead(header, sizeof header, 1, h);
    FileSeek(h, 0, 2);
    const long end = FileTell(h);
    auto buffer = std::make_unique<PLAIN_BLOCK_BUFFER>();
    for (long at = GetU32(header + 14); ReadPreparedHead(h, at, end, &buffer->head) == 1; at = BlockEnd(at, buffer->head)) {
        if (buffer->head.type != type) continue;
        if (!ReadBlockParts(h, at, end, buffer.get())) break;
        const int n = DecodePlainChannel(buffer.get());
        if (n > 0) values.assign(buffer->values, buffer->values + n);
        break;
    }
    FileClose(h);
    return values;
}

}  // namespace

TEST_F(RecordingTest, StreamsFiveAndSixKeepTheirDeltasWithinTheEightBitCode) {
    COMPRESS_PARAMS p{};
    p.streamFlags[0] = p.streamFlags[4] = p.streamFlags[5] = 1;
    p.recordingParams[0] = 350;
    p.recordingParams[1] = 512;
    p.recordingParams[2] = 2500;
    p.start[0] = 2026;
    p.start[1] = 12;
    p.start[2] = 12;
    p.formatMark = kFormatMarkDownload;
    ASSERT_EQ(CompressOpen(&p), 1);
    // Stream 5 starts at 0 (a first delta of -255 from the start value 255), stream 6 jumps
    // by 300 half-way.
    std::vector<std::uint16_t> five(kSamplesPerMinute), six(kSamplesPerMinute);
    for (int i = 0; i < kSamplesPerMinute; ++i) {
        five[static_cast<std::size_t>(i)] = 0;
        six[static_cast<std::size_t>(i)] = i < 100 ? 10 : 310;
        ASSERT_EQ(CompressWrite(255, 0, 0, 0, 0, five[static_cast<std::size_t>(i)], six[static_cast<std::size_t>(i)], 0), 1);
    }
    ASSERT_EQ(CompressClose(), 1);
    const std::vector<std::uint16_t> got5 = FirstBlockValues(DownloadTargetPath, 5);
    const std::vector<std::uint16_t> got6 = FirstBlockValues(DownloadTargetPath, 6);
    ASSERT_EQ(got5.size(), static_cast<std::size_t>(kSamplesPerMinute));
    ASSERT_EQ(got6.size(), static_cast<std::size_t>(kSamplesPerMinute));
    // 255 -> 127 -> 0: two steps, then the value holds.
    EXPECT_EQ(got5[0], 127);
    EXPECT_EQ(got5[1], 0);
    for (int i = 2; i < kSamplesPerMinute; ++i) ASSERT_EQ(got5[static_cast<std::size_t>(i)], 0) << i;
    // 10 + 127 + 127 + 46 = 310 over three samples.
    EXPECT_EQ(got6[99], 10);
    EXPECT_EQ(got6[100], 137);
    EXPECT_EQ(got6[101], 264);
    EXPECT_EQ(got6[102], 310);
    EXPECT_EQ(got6.back(), 310);
}
