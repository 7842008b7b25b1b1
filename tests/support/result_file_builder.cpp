// Small analysis result files for the rhythm stages' tests.
//   Beats, BuildResultFile, TestRecordingHeader, ReadFileBytes, FileU32, FileRow
#include "result_file_builder.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/analysis/rhythm/anal_parms.h"

// An empty list, from a count of 0, is accepted by BuildResultFile and gives a file with no beat
// blocks.
std::vector<BuiltBeat> Beats(int count, const BuiltBeat& beat) { return std::vector<BuiltBeat>(count, beat); }

// Lays the file out in memory in its final order and writes it once. The header is encoded last,
// because the end of the beat list and the start of the sections are known only after the blocks
// and spike words are in place.
void BuildResultFile(const std::string& path, const std::vector<BuiltBeat>& beats, long extraBytes,
                     const std::uint8_t* parms) {
    std::vector<std::uint8_t> file(kBeatListStart, 0);
    std::vector<std::uint16_t> spikes;
    std::uint32_t position = 0;
    // Each block starts at the sum of the RR values before it: with 100 beats to a block and RR
    // 100, the second block has basePosition 10000.
    for (std::size_t first = 0; first < beats.size(); first += kBeatsPerWrittenBlock) {
        BEAT_BLOCK block{};
        block.basePosition = position;
        for (std::size_t i = first; i < beats.size() && i < first + kBeatsPerWrittenBlock; ++i) {
            const BuiltBeat& b = beats[i];
            BEAT_RECORD& r = block.records[block.count++];
            // RR takes bits 1 to 10, so 100 is stored as 0x00C8, and with flag 0x2000 as 0x20C8.
            // Flags must stay clear of those bits or they change the RR.
            r.rrWord = static_cast<std::uint16_t>(((b.rr & 1023) << 1) | b.flags);
            r.label = b.label;
            r.classIndex = 1023;
            r.mixItem = 0xFFFFFFFF;
            for (int k = 0; k < 3; ++k) {
                r.noiseScore[k] = b.measures[2 * k];
                r.shapeNoiseScore[k] = b.measures[2 * k + 1];
                r.postFit2[k] = b.qt[k];
            }
            // Taken before the beat's spikes are appended: it counts words from the start of the
            // whole file's spike list, not bytes and not from the block.
            r.spikeIndex = static_cast<std::uint32_t>(spikes.size());
            r.spikeCount = static_cast<std::uint8_t>(b.spikes.size());
            spikes.insert(spikes.end(), b.spikes.begin(), b.spikes.end());
            // Runs after the other fields are filled, so it can override them. The position below
            // still follows b.rr, even if the hook rewrites rrWord.
            if (b.more) b.more(r);
            // Masked like the stored value, so positions agree with the records: an RR of 1100 is
            // stored, and counted, as 76.
            position += b.rr & 1023;
        }
        // Kept as an offset because resize may move the buffer; the pointer is formed only
        // afterwards.
        const std::size_t at = file.size();
        file.resize(at + kBeatBlockSize);
        EncodeBeatBlock(block, file.data() + at);
    }
    ANALYSIS_FILE_HEADER h = NewAnalysisHeader();
    h.beatListEnd = static_cast<std::uint32_t>(file.size());
    for (std::uint16_t w : spikes) {
        // Low byte first: 0x1234 becomes 34 12.
        file.push_back(static_cast<std::uint8_t>(w));
        file.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    // Set before the extra bytes are added, so the sections start exactly where that zeroed room
    // begins.
    h.sectionsStart = static_cast<std::uint32_t>(file.size());
    if (parms) {
        std::memcpy(h.parms, parms, sizeof h.parms);
    } else {
        EncodeAnalParms(DefaultAnalParms(), h.parms);
    }
    EncodeAnalysisHeader(h, file.data());
    // Must follow the header encoding, which writes into the same buffer.
    std::memset(file.data() + kCreationBlockAt, 0xFF, 4);
    file.resize(file.size() + static_cast<std::size_t>(extraBytes), 0);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<std::uint8_t> TestRecordingHeader(int startMinute) {
    std::vector<std::uint8_t> h(126, 0);
    h[12] = static_cast<std::uint8_t>(startMinute);
    h[18] = 125;  // samples a second = word 20 x word 18 / word 22
    h[20] = 1;
    h[22] = 1;
    return h;
}

// A file that cannot be opened gives an empty vector, on which FileU32 then throws.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads little-endian, so 10 27 00 00 gives 10000; at() throws when the four bytes run past the
// end.
std::uint32_t FileU32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes.at(at)) | (static_cast<std::uint32_t>(bytes.at(at + 1)) << 8) |
           (static_cast<std::uint32_t>(bytes.at(at + 2)) << 16) | (static_cast<std::uint32_t>(bytes.at(at + 3)) << 24);
}

// The word number serves directly as a byte offset: word 36 is read from bytes 36 to 39. A stored
// offset of 0 counts as no row.
std::vector<std::uint8_t> FileRow(const std::vector<std::uint8_t>& bytes, int word, std::size_t size) {
    const std::size_t at = FileU32(bytes, static_cast<std::size_t>(word));
    if (at == 0 || at + size > bytes.size()) throw std::out_of_range("row " + std::to_string(word) + " not in the file");
    return std::vector<std::uint8_t>(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + size));
}
