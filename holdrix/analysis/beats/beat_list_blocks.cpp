// Block and window walks over the beat list of an analysis result file.
//   ForEachBeatBlock, ForEachBeatInWindow
#include "holdrix/analysis/beats/beat_list_blocks.h"

#include <memory>
#include <new>
#include <vector>

#include "holdrix/analysis/beats/analysis_file.h"
#include "holdrix/frame/memory_files.h"

bool ForEachBeatBlock(FileHandle file, bool writeBack, const std::function<void(BEAT_BLOCK&)>& visit) {
    std::uint8_t head[kAnalysisHeaderSize];
    if (xFileSeek(file, 0, 2) != 0) return false;
    const long size = xFileTell(file);
    if (size < static_cast<long>(kAnalysisHeaderSize) || xFileSeek(file, 0, 0) != 0 ||
        xFileRead(head, kAnalysisHeaderSize, 1, file) != 1)
        return false;
    const ANALYSIS_FILE_HEADER h = DecodeAnalysisHeader(head);
    if (h.beatListEnd < h.beatListStart || h.beatListStart < kAnalysisHeaderSize ||
        static_cast<long>(h.beatListEnd) > size)
        return false;
    const std::uint32_t blocks = (h.beatListEnd - h.beatListStart) / kBeatBlockSize;
    // The block buffers: a pass that cannot have them changes nothing.
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<BEAT_BLOCK> block;
    try {
        bytes.resize(kBeatBlockSize);
        block = std::make_unique<BEAT_BLOCK>();
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::uint32_t b = 0; b < blocks; ++b) {
        const long at = static_cast<long>(h.beatListStart + b * kBeatBlockSize);
        if (xFileSeek(file, at, 0) != 0 || xFileRead(bytes.data(), kBeatBlockSize, 1, file) != 1) return false;
        if (!DecodeBeatBlock(bytes.data(), block.get())) return false;
        visit(*block);
        if (writeBack) {
            EncodeBeatBlock(*block, bytes.data());
            if (xFileSeek(file, at, 0) != 0 || f_FileWrite(bytes.data(), kBeatBlockSize, 1, file) != 1) return false;
        }
    }
    return true;
}

bool ForEachBeatInWindow(FileHandle file, const std::function<std::uint16_t(const BEAT_RECORD&)>& enterLabel,
                         const std::function<void(BEAT_WINDOW&)>& examine) {
    auto w = std::make_unique<BEAT_WINDOW>();
    w->entered = 0;
    return ForEachBeatBlock(file, false, [&](BEAT_BLOCK& block) {
        for (int k = 0; k < block.count; ++k) {
            const int slot = static_cast<int>(w->entered % kReviewWindow);
            w->record[slot] = block.records[k];
            w->label[slot] = enterLabel(block.records[k]);
            ++w->entered;
            if (w->entered >= kReviewWindow - 1) {
                w->examined = w->entered - 1 - kReviewLag;
                examine(*w);
            }
        }
    });
}
