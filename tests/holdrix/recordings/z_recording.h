// Test-side builder of whole recordings in the compressed ('Z') form, made with the
// sub-block encoder of z_encoder.h: one 42-byte head and 300 sub-blocks a minute.
//   Z_MINUTE, RandomZMinute, EncodeZMinute, ZRecordingBytes, WriteZRecording
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "holdrix/recordings/info_block.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/record_writer.h"
#include "holdrix/recordings/z_block.h"
#include "platform/kernel/byte_order.h"
#include "scratch_dir.h"
#include "z_encoder.h"

namespace ztest {

struct Z_MINUTE {
    int channels = 2;                      // ECG channels coded (2 or 3)
    std::vector<int> ecg[3];               // 7,500 values 0..511 per coded channel
    std::vector<bool> pace;                // 7,500 pacemaker flags
    std::vector<bool> segment;             // 300 segment bits
    std::vector<int> eventSubBlocks;       // sub-blocks carrying the event flag
};

// A random walk around 255 with steps small enough for the encoder, a few spikes,
// segment bits and one event.
inline Z_MINUTE RandomZMinute(std::mt19937& rng, int channels) {
    Z_MINUTE m;
    m.channels = channels;
    std::uniform_int_distribution<int> step(-40, 40), coin(0, 499), bit(0, 1);
    for (int c = 0; c < channels; ++c) {
        int v = 200 + 30 * c;
        for (int i = 0; i < 7500; ++i) {
            v += step(rng);
            if (v < 0) v = -v;
            if (v > 511) v = 1022 - v;
            m.ecg[c].push_back(v);
        }
    }
    for (int i = 0; i < 7500; ++i) m.pace.push_back(coin(rng) == 0);
    for (int k = 0; k < 300; ++k) m.segment.push_back(bit(rng) == 1);
    m.eventSubBlocks.push_back(coin(rng) % 300);
    return m;
}

inline std::vector<std::uint8_t> EncodeZMinute(const Z_MINUTE& m) {
    std::vector<std::uint8_t> head(kZBlockHeadSize, 0), data;
    for (int k = 0; k < 300; ++k) {
        SubBlockContent c;
        c.flags = kZEcg1 | kZEcg2 | (m.channels > 2 ? kZEcg3 : 0);
        bool anyPace = false;
        for (int i = 0; i < 25; ++i) {
            c.pace[i] = m.pace.empty() ? false : static_cast<bool>(m.pace[25 * k + i]);
            anyPace = anyPace || c.pace[i];
        }
        if (anyPace) c.flags |= kZPace;
        for (int e : m.eventSubBlocks)
            if (e == k) c.flags |= kZEvent;
        for (int ch = 0; ch < m.channels; ++ch) c.ecg[ch].assign(m.ecg[ch].begin() + 25 * k, m.ecg[ch].begin() + 25 * k + 25);
        std::vector<std::uint8_t> sub = EncodeSubBlock(c);
        data.insert(data.end(), sub.begin(), sub.end());
        if (!m.segment.empty() && m.segment[k]) head[4 + k / 8] |= static_cast<std::uint8_t>(0x80 >> (k % 8));
    }
    PutU16(head.data() + 2, static_cast<std::uint16_t>(data.size()));
    head.insert(head.end(), data.begin(), data.end());
    return head;
}

// A whole recording: header, info block with the 'Z' mark and the data end, the blocks.
inline std::string ZRecordingBytes(const std::vector<std::vector<std::uint8_t>>& blocks, std::uint16_t p1,
                                   std::uint16_t p2, std::uint8_t startHour = 8, std::uint8_t startMinute = 30) {
    std::uint8_t header[kRecordHeaderSize] = {};
    header[0] = 'Q';
    PutU32(header + 1, kFormatMarkConverted);
    header[12] = startMinute;
    header[13] = startHour;
    PutU32(header + 14, kFirstSignalBlockOffset);
    PutU16(header + 18, 350);
    PutU16(header + 20, 512);
    PutU16(header + 22, 2500);
    PutU16(header + 126, 2026);
    PutU16(header + 128, 3);
    PutU16(header + 130, 14);
    std::vector<std::uint8_t> block(kInfoBlockSize);
    NewInfoHeader(block.data());
    block[15] = 'Z';
    PutU16(block.data() + 16, 1);
    PutU16(block.data() + 18, p1);
    PutU16(block.data() + 22, p2);
    std::string bytes(reinterpret_cast<char*>(header), kRecordHeaderSize);
    bytes.append(reinterpret_cast<char*>(block.data()), block.size());
    for (const auto& b : blocks) bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
    PutU32(reinterpret_cast<std::uint8_t*>(bytes.data()) + kInfoBlockOffset + kIbDataEnd,
           static_cast<std::uint32_t>(bytes.size()));
    return bytes;
}

inline void WriteZRecording(const std::string& path, const std::vector<Z_MINUTE>& minutes, std::uint16_t p1,
                            std::uint16_t p2) {
    std::vector<std::vector<std::uint8_t>> blocks;
    for (const auto& m : minutes) blocks.push_back(EncodeZMinute(m));
    testsupport::WriteWholeFile(path, ZRecordingBytes(blocks, p1, p2));
}

}  // namespace ztest
