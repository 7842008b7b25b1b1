// Writes the seeds of the Wavrec fuzz targets with the library's own writer: small records of
// both coding methods and records whose writer stopped before close.
//   fuzz_wavrec_seeds <seeds folder>   fills <folder>/fuzz_wavrec_record and fuzz_wavrec_repair
//   WriteLosslessRecord, WriteLossyRecord, WriteEmptyRecord, CutRecord (file-static)
// The adaptive lossy method is only read by the library; its blocks come from the test-side
// block writer and are appended through the record's internal block calls, as another writer
// would leave them.
#include "lossy_encoder.h"

#include "wavrec/annotation.h"
#include "wavrec/include/wavrec.h"
#include "wavrec/record.h"
#include "wavrec/signal_parameters.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Failures are gathered in ok instead of returning early, so that the streams and the record are
// still closed. The result is true only if the calls checked along the way and the final close
// succeeded.
bool WriteLosslessRecord(const std::string& path) {
    WavrecRecord* r = WAVREC_RecordOpen(path.c_str(), WAVREC_WRITE | WAVREC_CREATE);
    if (r == nullptr) return false;
    bool ok = true;
    // The rate is passed multiplied by 65536, so 250u << 16 means 250 frames a second; 12 is the
    // resolution in bits and 2 the number of channels.
    WavrecSignalStream* s = WAVREC_SignalStreamCreate(r, "default", 250u << 16, 12, 2, 0, 4, 0, 0,
                                                      WAVREC_WRITE | WAVREC_CREATE);
    ok = ok && s != nullptr;
    WavrecAnnotationStream* info = WAVREC_AnnotationStreamOpen(s, "Info", WAVREC_WRITE | WAVREC_CREATE);
    ok = ok && WAVREC_AnnotationStreamWriteProfileString(info, "SignalCreator", "Holter 3", 0) != 0;
    ok = ok && WAVREC_AnnotationStreamWriteProfileString(info, "MaxEqualsPhys", "5.0", 0) != 0;
    ok = ok && WAVREC_AnnotationStreamWriteProfileString(info, "MinEqualsPhys", "-5.0", 0) != 0;
    // The local time lies 3600 seconds ahead of the UTC time, so a reader that mixes up the two
    // gives a visibly different result.
    ok = ok && WAVREC_AnnotationStreamWriteProfileU32(info, "SignalCreationTimeLocal", 1700000000u, 0) != 0;
    ok = ok && WAVREC_AnnotationStreamWriteProfileU32(info, "SignalCreationTimeUTC", 1699996400u, 0) != 0;
    // Samples lie channel by channel: entries 0 to 149 belong to the first channel, 150 to 299 to
    // the second.
    std::vector<short> frames(2 * 150);
    for (int block = 0; ok && block < 2; ++block) {
        for (int i = 0; i < 150; ++i) {
            frames[i] = static_cast<short>(2048 + 900 * std::sin((block * 150 + i) / 9.0));
            // Every seventh sample gets 5000 added and is then at least 6748, above the 4095 that
            // 12 bits can hold, so the writer also meets values out of range.
            frames[150 + i] = static_cast<short>(2048 + 300 * std::cos((block * 150 + i) / 5.0) + (i % 7 == 0 ? 5000 : 0));
        }
        ok = WAVREC_SignalStreamWrite(s, frames.data(), 150) == 150 && WAVREC_SignalStreamFlush(s) == 0;
    }
    WavrecAnnotationStream* events = WAVREC_AnnotationStreamOpen(s, "Events", WAVREC_WRITE | WAVREC_CREATE);
    // Twelve events 25 frames apart, at 0 to 275 and so within the 300 frames written, take turns
    // through the three write calls.
    for (uint32_t i = 0; ok && i < 12; ++i) {
        if (i % 3 == 0) {
            ok = WAVREC_AnnotationStreamWrite(events, i * 25, static_cast<uint8_t>(1 + i), 0, "beat") == 0;
        } else if (i % 3 == 1) {
            // The first byte is the length of what follows: 3 counts the two characters and the
            // terminating zero of the literal.
            const char aux[] = "\x03(N";
            ok = WAVREC_AnnotationStreamWriteMIT(events, i * 25, 28, 1, 2, 3, aux) == 0;
        } else {
            ok = WAVREC_AnnotationStreamWriteEx(events, i * 25, 5, 1, 0, nullptr) == 0;
        }
    }
    // The close stands left of && so that it runs even when ok is already false. Annotation
    // streams are closed before the signal stream they belong to.
    ok = WAVREC_AnnotationStreamClose(events) == 0 && ok;
    ok = WAVREC_AnnotationStreamClose(info) == 0 && ok;
    ok = WAVREC_SignalStreamClose(s) == 0 && ok;

    // A second signal stream of 16 bits and three channels, negative samples included.
    WavrecSignalStream* wide = WAVREC_SignalStreamCreate(r, "wide", 128u << 16, 16, 3, 0, 0, 0, 0,
                                                         WAVREC_WRITE | WAVREC_CREATE);
    std::vector<short> wide_frames(3 * 20);
    // Gives -30000 to 29000 in steps of 1000, which fits 16 bits; the 60 values are 20 frames of
    // three channels.
    for (int i = 0; i < 60; ++i) wide_frames[i] = static_cast<short>((i - 30) * 1000);
    ok = ok && wide != nullptr && WAVREC_SignalStreamWrite(wide, wide_frames.data(), 20) == 20;
    ok = WAVREC_SignalStreamClose(wide) == 0 && ok;

    // One short stream of each packing of the lossless coder not met above: 8 bits, 9, 10 and
    // 11 bits with their high bits packed, 13 bits as words.
    for (uint8_t bits : {8, 9, 10, 11, 13}) {
        const std::string name = "b" + std::to_string(bits);
        WavrecSignalStream* b = WAVREC_SignalStreamCreate(r, name.c_str(), 100u << 16, bits, 1, 0, 0, 0, 0,
                                                          WAVREC_WRITE | WAVREC_CREATE);
        std::vector<short> samples(9);
        // The remainder keeps each sample within the resolution: with 8 bits, i = 3 gives 2991 %
        // 256 = 175.
        for (int i = 0; i < 9; ++i) samples[i] = static_cast<short>((i * 997) % (1 << bits));
        ok = ok && b != nullptr && WAVREC_SignalStreamWrite(b, samples.data(), 9) == 9;
        ok = WAVREC_SignalStreamClose(b) == 0 && ok;
    }
    return WAVREC_RecordClose(r) == 0 && ok;
}

// Builds the record block by block: descriptor, parameters and sample blocks of the signal, then
// its whole "Info" stream, and the signal's close block last. Each step runs only while ok holds,
// but the record is closed in any case. bits is 8, 12 or 16 in the calls from main.
bool WriteLossyRecord(const std::string& path, uint8_t bits) {
    using namespace wavrec;
    WavrecRecord* r = WAVREC_RecordOpen(path.c_str(), WAVREC_WRITE | WAVREC_CREATE);
    if (r == nullptr) return false;
    const uint8_t channels = 2;
    // Scales amplitudes thought of in 8 bits to the resolution asked for: 1 for 8 bits, 16 for 12
    // bits, 256 for 16 bits.
    const double unit = std::ldexp(1.0, bits - 8);
    StreamDescriptor d;
    d.name = "default";
    bool ok = RecordNewStreamNumber(r, kKindSignal, d.number) && RecordAppendDescriptor(r, d);
    SignalParameters p;
    p.rate_x65536 = 200u << 16;
    p.resolution = bits;
    p.channels = channels;
    p.method = kMethodLossy;
    uint8_t parameters[kSignalParametersSize];
    EncodeSignalParameters(p, parameters);
    ok = ok && RecordAppendBlock(r, d.number, parameters, sizeof parameters, 0, 0);
    wavtest::LossyTestEncoder encoder(bits, channels);
    // Runs: places 0, 1, then a new run 0, 1.
    const uint32_t sizes[] = {64, 48, 40, 32};
    const uint16_t places[] = {0, 1, 0, 1};
    uint32_t total = 0;
    for (int b = 0; ok && b < 4; ++b) {
        const uint32_t n = sizes[b];
        // Place 0 starts a run, so the encoder must drop what it carried over; the block at place
        // 1 continues from the one before it.
        if (places[b] == 0) encoder.Reset();
        std::vector<int32_t> target(size_t{channels} * n);
        for (uint32_t i = 0; i < n; ++i) {
            // The phase uses total + i, so the waves go on across block borders. Channel 0 stays
            // within 68 to 188 units and channel 1 within 108 to 148, inside the range of each
            // resolution.
            target[i] = static_cast<int32_t>(unit * (128 + 60 * std::sin((total + i) / 6.0)));
            target[n + i] = static_cast<int32_t>(unit * (128 + 20 * std::cos((total + i) / 3.0)));
        }
        std::vector<wavtest::LossyBeat> beats;
        // The blocks of 64, 48 and 40 frames carry a beat; the last one, of 32 frames, has none.
        if (n >= 40) beats.push_back({8, 20});
        std::vector<wavtest::LossyChannelMode> modes(channels);
        modes[0].q = static_cast<uint32_t>(b * 3);
        if (b == 2) {
            // Only the third block codes its second channel in mode 1. The bounds of 90 and 170
            // units enclose that channel's 108 to 148.
            modes[1].mode = 1;
            modes[1].low = static_cast<uint32_t>(90 * unit);
            modes[1].high = static_cast<uint32_t>(170 * unit);
            modes[1].bits = 5;
        } else {
            modes[1].q = 9;
        }
        std::vector<int32_t> reconstruction;
        const std::vector<uint8_t> payload = encoder.EncodeBlock(beats, modes, target, n, reconstruction);
        ok = RecordAppendBlock(r, d.number, payload.data(), static_cast<uint32_t>(payload.size()), n, places[b]);
        total += n;
    }
    // The total is 64 + 48 + 40 + 32 = 184 frames. The block is only encoded here; it is appended
    // after the "Info" blocks.
    uint8_t close[kSignalCloseSize];
    EncodeSignalClose(total, 1, close);
    // Its "Info" with the physical range, as an annotation stream of its own.
    StreamDescriptor info;
    info.name = "Info";
    info.kind = kKindAnnotation;
    // Ties the annotation stream to the signal stream, so d.number must have been assigned before.
    info.parent = d.number;
    ok = ok && RecordNewStreamNumber(r, kKindAnnotation, info.number) && RecordAppendDescriptor(r, info) &&
         RecordAppendBlock(r, info.number, nullptr, 0, 0, 0);
    std::vector<uint8_t> entries;
    uint32_t count = 0;
    for (const char* text : {"MaxEqualsPhys=2.5", "MinEqualsPhys=-2.5", "MaxObservedError=3"}) {
        // The length includes the terminating zero: "MaxEqualsPhys=2.5" has 17 characters and is
        // stored with 18. The pointer leads to a string literal, so it stays valid.
        WavrecAnnotation a{0, 53, 0, 0, 0, static_cast<uint16_t>(std::strlen(text) + 1),
                           reinterpret_cast<uint8_t*>(const_cast<char*>(text))};
        if (std::strncmp(text, "MaxObserved", 11) == 0) a.channel = 1;
        // The old size is taken first, then the buffer grows by what the entry needs. data() is
        // asked for after the resize because growing may move the bytes.
        const size_t at = entries.size();
        entries.resize(at + StoredAnnotationSize(a));
        EncodeAnnotation(a, entries.data() + at);
        ++count;
    }
    uint8_t info_close[4];
    PutU32(info_close, count);
    ok = ok && RecordAppendBlock(r, info.number, entries.data(), static_cast<uint32_t>(entries.size()), count, 0) &&
         RecordAppendBlock(r, info.number, info_close, sizeof info_close, 0, 0) &&
         RecordAppendBlock(r, d.number, close, sizeof close, 0, kTagSignalClose);
    return WAVREC_RecordClose(r) == 0 && ok;
}

// A record opened and closed without a single stream, the smallest the writer makes here.
bool WriteEmptyRecord(const std::string& path) {
    WavrecRecord* r = WAVREC_RecordOpen(path.c_str(), WAVREC_WRITE | WAVREC_CREATE);
    return r != nullptr && WAVREC_RecordClose(r) == 0;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A repair seed: the control byte (cancel at that progress call, 0 never), then the record's
// first keep bytes: a writer that stopped there.
void WriteRepairSeed(const std::string& path, uint8_t control, const std::vector<uint8_t>& record, size_t keep) {
    std::vector<uint8_t> seed(1, control);
    seed.insert(seed.end(), record.begin(), record.begin() + static_cast<std::ptrdiff_t>(std::min(keep, record.size())));
    WriteAll(path, seed);
}

// Where the end block of a closed record starts (its index offset, from the trailer, less 8).
size_t EndBlockOffset(const std::vector<uint8_t>& record) {
    // The record must be closed and at least as long as a trailer, since the last kTrailerSize
    // bytes are taken as one without a check.
    const uint8_t* t = record.data() + record.size() - wavrec::kTrailerSize;
    return wavrec::GetU32(t + 8) - wavrec::kEndBlockSize;
}

}  // namespace

// Writes the record seeds first, because the repair seeds are cut from two of them. Returns 2 for
// wrong arguments and 1 when a record could not be written; in both cases no repair seed is made.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_wavrec_seeds SEEDS_FOLDER\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path record_dir = root / "fuzz_wavrec_record";
    const std::filesystem::path repair_dir = root / "fuzz_wavrec_repair";
    std::filesystem::create_directories(record_dir);
    std::filesystem::create_directories(repair_dir);
    const std::string lossless = (record_dir / "lossless").string();
    const std::string lossy = (record_dir / "lossy").string();
    const std::string lossy12 = (record_dir / "lossy12").string();
    const std::string lossy16 = (record_dir / "lossy16").string();
    const std::string empty = (record_dir / "empty").string();
    if (!WriteLosslessRecord(lossless) || !WriteLossyRecord(lossy, 8) || !WriteLossyRecord(lossy12, 12) ||
        !WriteLossyRecord(lossy16, 16) || !WriteEmptyRecord(empty)) {
        std::fprintf(stderr, "fuzz_wavrec_seeds: a seed record could not be written\n");
        return 1;
    }
    const std::vector<uint8_t> a = ReadAll(lossless);
    const std::vector<uint8_t> b = ReadAll(lossy);
    // Cut exactly where the end block starts: the stream blocks are whole, and only the closing
    // part of the record is gone.
    WriteRepairSeed((repair_dir / "lossless_stopped").string(), 0, a, EndBlockOffset(a));
    // Two thirds of that length ends at no chosen border, so the cut may fall inside a block.
    WriteRepairSeed((repair_dir / "lossless_cut").string(), 0, a, EndBlockOffset(a) * 2 / 3);
    WriteRepairSeed((repair_dir / "lossy_stopped").string(), 0, b, EndBlockOffset(b));
    // Stops five bytes short of the end block, so the last stream block is incomplete, and asks
    // for a cancel at the third progress call.
    WriteRepairSeed((repair_dir / "lossy_cancelled").string(), 3, b, EndBlockOffset(b) - 5);
    // The whole record, closing part included: a repair run on a file that needs none.
    WriteRepairSeed((repair_dir / "lossless_closed").string(), 0, a, a.size());
    return 0;
}
