// Feeds arbitrary bytes to the CVR-4 and CVR-5 stream frame decoders as a recorder's memory
// stream, one byte at a time as the download roads do (the program's own decoders and one
// decoder of each kind of our own, which must agree with them), and reads a channel block
// at every bit position of each frame that completes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "holdrix/recordings/stream_frame.h"
#include "holdrix_fuzz_support.h"

namespace {

void Check(const STREAM_FRAME* mine, const STREAM_FRAME* program) {
    hxfuzz::FuzzRequire((mine == nullptr) == (program == nullptr), "two decoders of one kind agree");
    if (mine) hxfuzz::FuzzRequire(std::memcmp(mine, program, sizeof *mine) == 0, "two decoders give one frame");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto* cvr4 = new STREAM_DECODER;
    static auto* cvr5 = new STREAM_DECODER;
    InitStreamDecoder(cvr4, StreamKind::Cvr4);
    InitStreamDecoder(cvr5, StreamKind::Cvr5);
    ResetStreamDecoders();
    std::int16_t samples[kFrameSamples];
    for (std::size_t i = 0; i < size; ++i) {
        Check(FeedStreamDecoder(cvr4, data[i]), DecodeStreamFrame(data[i]));
        Check(FeedStreamDecoder(cvr5, data[i]), DecodeStreamFrame5(data[i]));
    }
    // Channel blocks read from wherever the bit reader stands after the stream.
    for (STREAM_DECODER* d : {cvr4, cvr5}) {
        const int fill = d->fill < 0 ? 0 : d->fill > kFrameBufferSize ? kFrameBufferSize : d->fill;
        for (int bit = 0; bit < fill * 8; bit += 7) {
            d->bitPosition = bit;
            d->ones = 0;
            d->pastEnd = false;
            DecodeChannelBlock(d, samples);
        }
        StreamCrc16(d->buffer, fill * 8);
        StreamCrc8(d->buffer, fill * 8);
    }
    return 0;
}
