/*
 * Builds synthetic beat lists on disk and reads them back, so a test can run a pass on a file and
 * compare records. Tests make records with MakeBeat, adjust single fields, hand them to
 * WriteBeatFile, run the pass on the returned handle and collect the result with ReadBeats. The
 * caller closes the handle.
 */
#include "class_fixture.h"

#include <cstring>
#include <memory>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/analysis/beats/beat_list_blocks.h"

LEVEL_TABLE TenthLevels() {
    LEVEL_TABLE t{};
    for (int i = 0; i < kLevelCount; ++i) t.level[i] = static_cast<std::uint16_t>(kLevelValues[i] / 10);
    return t;
}

BEAT_RECORD MakeBeat(std::uint16_t cls, int rr, std::uint16_t label, std::uint16_t t1, std::uint16_t t2) {
    BEAT_RECORD r{};
    // The word carries twice the RR, so 200 samples are stored as 400.
    r.rrWord = static_cast<std::uint16_t>(2 * rr);
    r.label = label;
    r.leadWord[0] = t1;
    r.leadWord[1] = t2;
    r.leadWord[2] = 1023;
    r.classIndex = cls;
    r.mixItem = 0xFFFFFFFFu;
    for (int l = 0; l < 2; ++l) {
        r.qrsDurationHalf[l] = 8;
        r.peakToPeak[l] = 100;
        r.morphology[l] = 21;
        r.waveWidth[l][1] = 8;
        r.waveArea[l][1] = 300;
    }
    return r;
}

FileHandle WriteBeatFile(const std::string& path, const std::vector<BEAT_RECORD>& beats) {
    FileHandle f = FileOpen(path.c_str(), "w+b");
    if (!f) return 0;
    ANALYSIS_FILE_HEADER h = NewAnalysisHeader();
    // Rounds up: 101 beats need (101 + 99) / 100 = 2 blocks, and an empty list still gets one
    // block with no records.
    const std::size_t blocks = beats.empty() ? 1 : (beats.size() + 99) / 100;
    h.beatListEnd = static_cast<std::uint32_t>(kBeatListStart + blocks * kBeatBlockSize);
    std::vector<std::uint8_t> bytes(kBeatListStart, 0);
    EncodeAnalysisHeader(h, bytes.data());
    FileWrite(bytes.data(), bytes.size(), 1, f);
    auto block = std::make_unique<BEAT_BLOCK>();
    std::vector<std::uint8_t> b(kBeatBlockSize);
    for (std::size_t k = 0; k < blocks; ++k) {
        *block = BEAT_BLOCK{};
        for (std::size_t i = k * 100; i < beats.size() && i < (k + 1) * 100; ++i)
            block->records[block->count++] = beats[i];
        EncodeBeatBlock(*block, b.data());
        FileWrite(b.data(), kBeatBlockSize, 1, f);
    }
    return f;
}

std::vector<BEAT_RECORD> ReadBeats(FileHandle file) {
    std::vector<BEAT_RECORD> out;
    ForEachBeatBlock(file, false, [&](BEAT_BLOCK& b) {
        // Stops at the block's count, so the unused slots of a partial block never become beats.
        for (int k = 0; k < b.count; ++k) out.push_back(b.records[k]);
    });
    return out;
}
