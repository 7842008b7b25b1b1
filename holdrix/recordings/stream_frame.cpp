// The recorder stream frame decoders.
//   ReadBit / ReadBits       de-stuffing MSB-first reader over the frame buffer
//   DecodeChannelBlock       one channel block
//   ParseFrame               the fields of one ended frame, committed only when good
//   InitStreamDecoder, FeedStreamDecoder, DecodeStreamFrame, DecodeStreamFrame5,
//   ResetStreamDecoders, StreamCrc16, StreamCrc8
#include "holdrix/recordings/stream_frame.h"

#include <cstring>

namespace {

// These two decoders keep their state between calls, so the bytes of a stream must arrive in
// order. The frames handed out by DecodeStreamFrame and DecodeStreamFrame5 lie inside them.
STREAM_DECODER g_cvr4;
STREAM_DECODER g_cvr5;
bool g_initialised = false;

// The pattern repeats every five samples, so it fills the 25 samples of a frame exactly five
// times.
constexpr std::int16_t kFillPattern[5] = {192, 192, 192, 320, 320};

inline unsigned ReadBit(STREAM_DECODER* d) {
    // Reading past the end gives 0 and sets a flag that stays set, so callers can read a whole
    // field and test once afterwards.
    if (d->bitPosition >= d->fill * 8) {
        d->pastEnd = true;
        return 0;
    }
    const int p = d->bitPosition++;
    // Bits are taken from the top of each byte down: position 10 is bit 5 of byte 1.
    const unsigned bit = (d->buffer[p >> 3] >> (7 - (p & 7))) & 1u;
    if (bit) {
        if (++d->ones == 5) {
            ++d->bitPosition;  // the stuffed bit after five 1 bits, whatever it holds
            d->ones = 0;
        }
    } else {
        d->ones = 0;
    }
    return bit;
}

inline unsigned ReadBits(STREAM_DECODER* d, int count) {
    unsigned value = 0;
    for (int i = 0; i < count; ++i) value = (value << 1) | ReadBit(d);
    return value;
}

inline int SignExtend(unsigned value, int bits) {
    // Flipping the sign bit and subtracting its weight extends the sign: for 8 bits, 0xFF becomes
    // 0x7F - 0x80 = -1; for 4 bits, 8 becomes -8.
    const unsigned sign = 1u << (bits - 1);
    return static_cast<int>((value ^ sign)) - static_cast<int>(sign);
}

void EnsureInitialised() {
    if (g_initialised) return;
    InitStreamDecoder(&g_cvr4, StreamKind::Cvr4);
    InitStreamDecoder(&g_cvr5, StreamKind::Cvr5);
    g_initialised = true;
}

// Parses the ended frame in the buffer; the decoded frame is updated only when the whole
// frame checks, so a rejected frame leaves the channels of the last good one in place.
const STREAM_FRAME* ParseFrame(STREAM_DECODER* d) {
    d->bitPosition = 0;
    // A run of 1 bits left over from the previous frame would make the reader drop the wrong bit
    // as stuffed.
    d->ones = 0;
    d->pastEnd = false;
    STREAM_FRAME& w = d->work;
    // Marks and event are optional fields, so the work frame must start without those of the frame
    // before. The channels need no clearing, because decoded tells which were filled this time.
    w.event = 0;
    std::memset(w.marks, 0, sizeof w.marks);
    bool decoded[3] = {false, false, false};
    bool haveValue = false;
    unsigned sentValue = 0;

    w.frameNumber = ReadBits(d, d->kind == StreamKind::Cvr5 ? 17 : 8);
    for (;;) {
        const unsigned tag = ReadBits(d, 4);
        // This test must come before the tag is looked at: a read past the end gives 0, which
        // would pass for kTagEnd.
        if (d->pastEnd) return nullptr;
        if (tag == kTagEnd) {
            // Taken after the end tag, so the check covers the frame number, all fields and the
            // tag, but not the check value itself. It is a raw position that includes stuffed
            // bits, as the CRC functions expect.
            const int checkStart = d->bitPosition;
            const unsigned check = ReadBits(d, 16);
            if (d->pastEnd) return nullptr;
            if (d->kind == StreamKind::Cvr5 && check != StreamCrc16(d->buffer, checkStart)) return nullptr;
            // The CRC-8 is compared as the high byte with a zero low byte: a CRC of 0x5A needs a
            // check field of 0x5A00. A CVR-4 mismatch only clears the flag and the frame is still
            // handed out.
            w.checkHolds = d->kind == StreamKind::Cvr5 || check == static_cast<unsigned>(StreamCrc8(d->buffer, checkStart)) << 8;
            break;
        }
        if (tag >= kTagChannel1 && tag < kTagChannel1 + 3) {
            if (!DecodeChannelBlock(d, w.channel[tag - kTagChannel1])) return nullptr;
            decoded[tag - kTagChannel1] = true;
        } else if (tag == kTagMarks) {
            for (int i = 0; i < kFrameSamples; ++i) w.marks[i] = ReadBit(d) ? kMarkSpike : 0;
        } else if (tag == kTagValue) {
            sentValue = ReadBits(d, 8);
            haveValue = true;
        } else if (tag == kTagEvent) {
            w.event = kEventFlag;
        } else if (tag >= kTagAbsent1 && tag <= kTagLastKnown) {
            std::int16_t* c = w.channel[tag - kTagAbsent1];
            for (int i = 0; i < kFrameSamples; ++i) c[i] = kFillPattern[i % 5];
            decoded[tag - kTagAbsent1] = true;
        } else {
            return nullptr;
        }
        // Catches marks or a value cut off by the end of the frame, since those branches do not
        // test it themselves.
        if (d->pastEnd) return nullptr;
    }

    STREAM_FRAME& f = d->frame;
    // A channel without a field in this frame keeps its earlier samples, while marks and event
    // below are replaced with every good frame.
    for (int c = 0; c < 3; ++c)
        if (decoded[c]) std::memcpy(f.channel[c], w.channel[c], sizeof f.channel[c]);
    std::memcpy(f.marks, w.marks, sizeof f.marks);
    f.event = w.event;
    // A frame without a status value leaves the last one standing. For CVR-5 the integer division
    // rounds down: 95 sent becomes 104.
    if (haveValue)
        f.value = d->kind == StreamKind::Cvr5 ? static_cast<std::uint8_t>(sentValue * 11 / 10) : static_cast<std::uint8_t>(sentValue);
    f.frameNumber = w.frameNumber;
    f.checkHolds = w.checkHolds;
    // The pointer leads into the decoder and the next good frame overwrites it, so a caller that
    // keeps a frame must copy it.
    return &f;
}

}  // namespace

bool DecodeChannelBlock(STREAM_DECODER* d, std::int16_t* destination) {
    // 16-bit wrap as the recorder does: the arithmetic runs unsigned.
    std::uint16_t sample = static_cast<std::uint16_t>(ReadBits(d, 9));
    destination[0] = static_cast<std::int16_t>(sample);
    int i = 1;
    while (i < kFrameSamples) {
        if (d->pastEnd) return false;
        if (ReadBit(d)) {
            sample = static_cast<std::uint16_t>(sample + SignExtend(ReadBits(d, 8), 8));
            destination[i++] = static_cast<std::int16_t>(sample);
        } else {
            int count = static_cast<int>(ReadBits(d, 4));
            if (count == 0) count = 16;
            const int base = SignExtend(ReadBits(d, 4), 4);
            // The second condition stops a run at the last sample, so a count larger than the room
            // left cannot write beyond destination.
            for (int k = 0; k < count && i < kFrameSamples; ++k) {
                // Base and step are added to the running sample, not to the run's first one: from
                // 100 with base -2, the steps 0 and 3 give 98 and 99.
                sample = static_cast<std::uint16_t>(sample + base + static_cast<int>(ReadBits(d, 2)));
                destination[i++] = static_cast<std::int16_t>(sample);
            }
        }
    }
    // The test in the loop runs before each read, so the reads for the last samples are only
    // covered here.
    return !d->pastEnd;
}

void InitStreamDecoder(STREAM_DECODER* decoder, StreamKind kind) {
    std::memset(decoder, 0, sizeof *decoder);
    decoder->kind = kind;
}

const STREAM_FRAME* FeedStreamDecoder(STREAM_DECODER* d, std::uint8_t byte) {
    if (!d->inFrame) {
        // Bytes ahead of the first flag are dropped, so decoding may start in the middle of a
        // stream.
        if (byte == kStreamFlag) {
            d->inFrame = true;
            d->fill = 0;
            d->overflow = false;
        }
        return nullptr;
    }
    if (byte != kStreamFlag) {
        // A frame too long for the buffer is read on to its closing flag and then dropped whole,
        // never parsed from its first 256 bytes.
        if (d->fill < kFrameBufferSize)
            d->buffer[d->fill++] = byte;
        else
            d->overflow = true;
        return nullptr;
    }
    // The flag ends this frame and opens the next. An empty frame ("~~") yields nothing:
    // the buffer still holds the previous frame, which must not be handed out twice.
    const STREAM_FRAME* result = (d->fill > 0 && !d->overflow) ? ParseFrame(d) : nullptr;
    // Cleared only after ParseFrame, which takes the frame's length from fill. inFrame stays set
    // because the same flag opened the next frame.
    d->fill = 0;
    d->overflow = false;
    return result;
}

const STREAM_FRAME* DecodeStreamFrame(std::uint8_t byte) {
    EnsureInitialised();
    return FeedStreamDecoder(&g_cvr4, byte);
}

const STREAM_FRAME* DecodeStreamFrame5(std::uint8_t byte) {
    EnsureInitialised();
    return FeedStreamDecoder(&g_cvr5, byte);
}

void ResetStreamDecoders() {
    InitStreamDecoder(&g_cvr4, StreamKind::Cvr4);
    InitStreamDecoder(&g_cvr5, StreamKind::Cvr5);
    g_initialised = true;
}

namespace {

template <typename Step>
void ForEachCheckedByte(const std::uint8_t* raw, int bitCount, Step step) {
    // The opening flag is never stored in the buffer, yet the check values include it, so it is
    // fed in first.
    step(kStreamFlag);
    const int whole = bitCount / 8;
    for (int i = 0; i < whole; ++i) step(raw[i]);
    // Bits after bitCount are cleared: with 12 bits, the second byte is taken as raw[1] & 0xF0.
    if (const int rest = bitCount % 8) step(static_cast<std::uint8_t>(raw[whole] & (0xFF << (8 - rest))));
}

}  // namespace

std::uint16_t StreamCrc16(const std::uint8_t* raw, int bitCount) {
    std::uint16_t crc = 0;
    ForEachCheckedByte(raw, bitCount, [&](std::uint8_t b) {
        crc ^= static_cast<std::uint16_t>(b << 8);
        for (int k = 0; k < 8; ++k) crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    });
    return crc;
}

std::uint8_t StreamCrc8(const std::uint8_t* raw, int bitCount) {
    std::uint8_t crc = 0;
    ForEachCheckedByte(raw, bitCount, [&](std::uint8_t b) {
        crc ^= b;
        // This CRC shifts right, low bit first, so its polynomial 0x31 appears bit-reversed as
        // 0x8C.
        for (int k = 0; k < 8; ++k) crc = static_cast<std::uint8_t>(crc & 1 ? (crc >> 1) ^ 0x8C : crc >> 1);
    });
    return crc;
}
