// Beat block walk over an analysis result file.
//   ReadAnalysisHeader, WalkBeatBlocks, OpenResultFileOf
#include "holdrix/analysis/beats/beat_block_walk.h"

#include <memory>
#include <new>
#include <vector>

#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"

// Reads and checks the result file's header, then uses its beat-list words to load, decode and
// hand over one block at a time to a visitor, which may change it in place. A single pair of
// buffers serves the whole walk, so a visitor must not keep a reference to its block.
bool ReadAnalysisHeader(FileHandle file, ANALYSIS_FILE_HEADER* header, long* fileSize) {
    std::uint8_t head[kAnalysisHeaderSize];
    if (xFileSeek(file, 0, 2) != 0) return false;
    const long size = xFileTell(file);
    if (size < static_cast<long>(kAnalysisHeaderSize) || xFileSeek(file, 0, 0) != 0 ||
        xFileRead(head, kAnalysisHeaderSize, 1, file) != 1)
        return false;
    *header = DecodeAnalysisHeader(head);
    // An empty list, with end equal to start, passes and gives a walk of no blocks.
    if (header->beatListEnd < header->beatListStart || header->beatListStart < kAnalysisHeaderSize ||
        static_cast<long>(header->beatListEnd) > size)
        return false;
    if (fileSize) *fileSize = size;
    return true;
}

bool WalkBeatBlocks(FileHandle file, bool writeBack, const std::function<void(BEAT_BLOCK&, std::uint32_t)>& visit) {
    ANALYSIS_FILE_HEADER h;
    if (!ReadAnalysisHeader(file, &h, nullptr)) return false;
    // A partial block at the end is dropped: 40,000 bytes give 2 blocks and leave 3,476 unvisited.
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
        // Stopping here does not undo earlier blocks: if block 3 fails, blocks 0 to 2 have been
        // visited and, with writeBack, already rewritten.
        if (!DecodeBeatBlock(bytes.data(), block.get())) return false;
        visit(*block, b);
        if (writeBack) {
            EncodeBeatBlock(*block, bytes.data());
            // The read left the position behind the block, so it is set back first.
            if (xFileSeek(file, at, 0) != 0 || f_FileWrite(bytes.data(), kBeatBlockSize, 1, file) != 1) return false;
        }
    }
    return true;
}

FileHandle OpenResultFileOf(std::string name) {
    if (name.size() < 3) return 0;
    // The third character from the end is replaced, so "R.X01" becomes "R.Y01".
    name[name.size() - 3] = 'Y';
    FileHandle file = xFileOpen(name.c_str(), "r+b");
    if (!file) ShowMessageBox(nullptr, "Anal file open!", "Error!", 0);
    return file;
}
