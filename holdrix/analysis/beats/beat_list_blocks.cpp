// Block and window walks over the beat list of an analysis result file.
//   ForEachBeatBlock, ForEachBeatInWindow
#include "holdrix/analysis/beats/beat_list_blocks.h"

#include <memory>

#include "holdrix/analysis/beats/beat_block_walk.h"

// Walks an analysis file's beats by block or through a sliding window; the window walk runs on the
// block walk without write-back.
bool ForEachBeatBlock(FileHandle file, bool writeBack, const std::function<void(BEAT_BLOCK&)>& visit) {
    return WalkBeatBlocks(file, writeBack, [&](BEAT_BLOCK& block, std::uint32_t) { visit(block); });
}

bool ForEachBeatInWindow(FileHandle file, const std::function<std::uint16_t(const BEAT_RECORD&)>& enterLabel,
                         const std::function<void(BEAT_WINDOW&)>& examine) {
    // One window serves all blocks, so neighbours span block borders and a label changed by
    // examine stays visible to later calls.
    auto w = std::make_unique<BEAT_WINDOW>();
    w->entered = 0;
    return ForEachBeatBlock(file, false, [&](BEAT_BLOCK& block) {
        for (int k = 0; k < block.count; ++k) {
            const int slot = static_cast<int>(w->entered % kReviewWindow);
            w->record[slot] = block.records[k];
            w->label[slot] = enterLabel(block.records[k]);
            ++w->entered;
            if (w->entered >= kReviewWindow - 1) {
                // At 31 entered the newest is number 30 and the examined one 14, so records 0 to
                // 13 and the last 16 are never examined.
                w->examined = w->entered - 1 - kReviewLag;
                examine(*w);
            }
        }
    });
}
