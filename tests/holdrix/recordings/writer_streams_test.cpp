// Streams 5 and 6 of the recording writer: every value is a delta in one 8-bit code, so a
// step larger than the code holds is taken over the following samples, never wrapped; and
// the marks of a stretch without signal.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <fstream>
#include <memory>
#include <vector>

#include "holdrix/base/file_layer.h"
#include "holdrix/recordings/block_head.h"
#include "holdrix/recordings/block_walk.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/info_block.h"
#include "holdrix/recordings/record_file.h"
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

// A download's parameters with no stream enabled yet.
COMPRESS_PARAMS WriterParams() {
    COMPRESS_PARAMS p{};
    p.recordingParams[0] = 350;
    p.recordingParams[1] = 512;
    p.recordingParams[2] = 2500;
    p.start[0] = 2026;
    p.start[1] = 12;
    p.start[2] = 12;
    p.formatMark = kFormatMarkDownload;
    return p;
}

}  // namespace

TEST_F(RecordingTest, StreamsFiveAndSixKeepTheirDeltasWithinTheEightBitCode) {
    COMPRESS_PARAMS p = WriterParams();
    p.streamFlags[0] = p.streamFlags[4] = p.streamFlags[5] = 1;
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

// A stretch without signal marked across a minute's end: the segment words of both minutes'
// pacemaker blocks and the second's "starts inside" bit give the readers of an 'R' recording
// exactly its samples; a recording without a marked stretch stays 'Q'.
TEST_F(RecordingTest, AStretchWithoutSignalIsMarkedAcrossAMinutesEnd) {
    for (const bool mark : {true, false}) {
        SCOPED_TRACE(mark);
        COMPRESS_PARAMS p = WriterParams();
        for (int s = 0; s < 4; ++s) p.streamFlags[s] = 1;
        ASSERT_EQ(CompressOpen(&p), 1);
        for (int i = 0; i < 3 * kSamplesPerMinute; ++i) {
            if (mark && i == 7400) ASSERT_EQ(CompressMarkNoSignal(true), 1);
            if (mark && i == 15100) ASSERT_EQ(CompressMarkNoSignal(false), 1);
            ASSERT_EQ(CompressWrite(255, 255, 255, i == 50 ? 1 : 0, 0, 0, 0, 0), 1);
        }
        ASSERT_EQ(CompressClose(), 1);
        const std::string path = DownloadTargetPath;
        {
            std::ifstream in(path, std::ios::binary);
            EXPECT_EQ(in.get(), mark ? 'R' : 'Q');
        }
        auto index = std::make_unique<BLOCK_INDEX>();
        std::uint8_t header[kOldRecordHeaderSize];
        std::uint32_t spikes = 0;
        ASSERT_EQ(BuildBlockIndex(index.get(), header, path.c_str(), &spikes), 3);
        EXPECT_EQ(spikes, 1u);
        FileHandle h = FileOpen(path.c_str(), "rb");
        ASSERT_TRUE(h);
        auto buffer = std::make_unique<PLAIN_BLOCK_BUFFER>();
        std::vector<std::uint16_t> ring(8192);
        long wrong = 0, marked = 0;
        for (int r = 0; r < 3; ++r) {
            std::uint32_t at = 0, event = 0;
            ASSERT_GE(ReadSignalBlockWithPacer(index.get(), buffer.get(), r, 4, h, &at, 8191, ring.data(), &event), 0);
            for (int i = 0; i < kSamplesPerMinute; ++i) {
                const int sample = r * kSamplesPerMinute + i;
                const bool on = (ring[static_cast<std::size_t>(i)] & 0x8000) != 0;
                marked += on;
                wrong += on != (mark && sample >= 7400 && sample < 15100);
            }
        }
        FileClose(h);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(marked, mark ? 15100 - 7400 : 0);
        std::remove(path.c_str());  // the next turn's dated name is the same
    }
}

// A download killed in its third minute is mended to its two whole minutes; when a stretch
// without signal was marked in them the mended recording is 'R', so that the readers honour
// the marks as they would have after the writer's close; a mark only in the cut minute
// leaves it 'Q'.
TEST_F(RecordingTest, AMendedDownloadKeepsTheMarksOfItsWholeMinutes) {
    const struct {
        int from, to;
        char state;
    } cases[] = {{7400, 9000, 'R'}, {15500, 16000, 'Q'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        COMPRESS_PARAMS p = WriterParams();
        for (int s = 0; s < 4; ++s) p.streamFlags[s] = 1;
        ASSERT_EQ(CompressOpen(&p), 1);
        for (int i = 0; i < 3 * kSamplesPerMinute; ++i) {
            if (i == c.from) ASSERT_EQ(CompressMarkNoSignal(true), 1);
            if (i == c.to) ASSERT_EQ(CompressMarkNoSignal(false), 1);
            ASSERT_EQ(CompressWrite(255, 255, 255, 0, 0, 0, 0, 0), 1);
        }
        ASSERT_EQ(CompressClose(), 1);
        const std::string path = DownloadTargetPath;
        std::string bytes;
        {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        // As the writer left it before its close: 'Q', no data end, cut 30 bytes into the
        // third minute.
        std::size_t third = 0;
        for (std::size_t at = kFirstSignalBlockOffset, minute = 0; at < bytes.size();) {
            BLOCK_HEAD head;
            std::uint8_t raw[kBlockHeadSize];
            std::memcpy(raw, bytes.data() + at, kBlockHeadSize);
            UndoHeadTransform(raw);
            DecodeBlockHead(raw, &head);
            if (head.type == 1 && ++minute == 3) {
                third = at;
                break;
            }
            at += kBlockHeadSize + head.dataLength + head.maskLength;
        }
        ASSERT_GT(third, 0u);
        bytes = bytes.substr(0, third + 30);
        bytes[0] = 'Q';
        std::memset(bytes.data() + kInfoBlockOffset + kIbDataEnd, 0, 4);
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        int minutes = -1;
        ASSERT_EQ(MendCutRecording(path.c_str(), &minutes), 1);
        EXPECT_EQ(minutes, 2);
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(in.get(), c.state);
        in.close();
        std::remove(path.c_str());
    }
}
