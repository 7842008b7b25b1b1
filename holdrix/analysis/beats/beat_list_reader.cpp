// Reading a result file's beat list back and checking the file: WalkBeatList, ReadBeatList,
// CheckResultFile (inside: OpenBeatList).
#include "holdrix/analysis/beats/beat_list_reader.h"

#include <algorithm>
#include <memory>

#include "holdrix/analysis/beats/trend_layout.h"
#include "holdrix/base/file_layer.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/file.h"

namespace {

// Blocks read at a time: some 2 MB, so that a day's list takes a few reads and no copy of it
// is held.
constexpr std::uint64_t kBlocksPerRead = 112;

// Owns one open handle and closes it on whichever return leaves the scope. Clearing f hands the
// handle on, and a null f (a failed open) is skipped. A copy would close the same handle twice, so
// it is built in place and not passed around.
struct FILE_CLOSER {
    plat::KFile* f;
    ~FILE_CLOSER() {
        if (f) plat::KFileClose(f);
    }
};

// Opens the result file and checks its header and the beat list's offsets; the file (placed
// at the list's start) and the number of blocks, or null with the reason.
plat::KFile* OpenBeatList(const std::string& path, ANALYSIS_FILE_HEADER* header, std::string* error,
                          std::uint64_t* blocks) {
    plat::KFile* file = plat::KFileOpen(path, plat::Access::Read, plat::Creation::OpenExisting);
    if (!file) {
        *error = "cannot open " + path;
        return nullptr;
    }
    FILE_CLOSER closer{file};
    const std::int64_t size = plat::KFileSize(file);
    if (size > kLargestLayerFile) {
        *error = path + " is " + std::to_string(size) + " bytes, larger than an analysis file can be (" +
                 std::to_string(kLargestLayerFile) + " at most)";
        return nullptr;
    }
    std::uint8_t head[kAnalysisHeaderSize];
    // The size test stands first, so a file shorter than the header is refused without a seek or a
    // read; a failed seek or a short read ends with the same reason.
    if (size < static_cast<std::int64_t>(kAnalysisHeaderSize) || plat::KFileSeek(file, 0, plat::SeekFrom::Begin) != 0 ||
        plat::KFileRead(file, head, sizeof head) != static_cast<std::int64_t>(sizeof head)) {
        *error = path + ": too short for an analysis header";
        return nullptr;
    }
    *header = DecodeAnalysisHeader(head);
    if (header->mark != kAnalysisMark) {
        *error = path + ": not an analysis result file";
        return nullptr;
    }
    const std::uint64_t start = header->beatListStart, end = header->beatListEnd;
    // The order matters: end < start is ruled out before end - start is formed, as the unsigned
    // difference would wrap to a huge value. Equal offsets pass and give a list of 0 blocks, which
    // is not an error.
    if (start < kAnalysisHeaderSize || end < start || end > static_cast<std::uint64_t>(size) ||
        (end - start) % kBeatBlockSize != 0) {
        *error = path + ": the beat list's offsets do not describe whole blocks inside the file";
        return nullptr;
    }
    *blocks = (end - start) / kBeatBlockSize;
    if (plat::KFileSeek(file, static_cast<std::int64_t>(start), plat::SeekFrom::Begin) != static_cast<std::int64_t>(start)) {
        *error = path + ": cannot seek to the beat list";
        return nullptr;
    }
    // Ownership passes to the caller here. Without this the closer would shut the handle on return
    // and the caller would get a dead one.
    closer.f = nullptr;
    return file;
}

// The 108 is spelled out in the text while the callers compare with kBeatSlotsPerBlock, so the two
// have to agree.
std::string TooManyRecords(const std::string& path, std::uint64_t block) {
    return path + ": beat block " + std::to_string(block) + " holds more than 108 records";
}

std::string BlockUnread(const std::string& path, std::uint64_t block) {
    return path + ": beat block " + std::to_string(block) + " cannot be read";
}

}  // namespace

// The block pointer given to visit points into a buffer that the next read overwrites, so a
// visitor must copy what it wants to keep. The header is filled before the first visit.
bool WalkBeatList(const std::string& path, ANALYSIS_FILE_HEADER* header, std::string* error,
                  const std::function<void(const std::uint8_t* block, std::uint64_t number)>& visit) {
    std::uint64_t blocks = 0;
    FILE_CLOSER file{OpenBeatList(path, header, error, &blocks)};
    if (!file.f) return false;
    // Sized for the largest single read. With 0 blocks it is empty, the loop does not run and the
    // walk succeeds without a visit.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(blocks, kBlocksPerRead) * kBeatBlockSize));
    for (std::uint64_t first = 0; first < blocks;) {
        // The last read takes what is left: 250 blocks are read as 112, 112 and 26.
        const std::uint64_t n = std::min(blocks - first, kBlocksPerRead);
        const std::int64_t got = plat::KFileRead(file.f, bytes.data(), static_cast<std::int64_t>(n * kBeatBlockSize));
        // A failed read (negative) counts as no blocks, and the division drops a block that
        // arrived only in part.
        const std::uint64_t whole = got < 0 ? 0 : static_cast<std::uint64_t>(got) / kBeatBlockSize;
        for (std::uint64_t k = 0; k < std::min(whole, n); ++k) {
            const std::uint8_t* block = bytes.data() + k * kBeatBlockSize;
            // Tested before the visit, because visitors use this count as their loop bound within
            // the block.
            if (GetU16(block + 4) > kBeatSlotsPerBlock) {
                *error = TooManyRecords(path, first + k);
                return false;
            }
            visit(block, first + k);
        }
        // Blocks that did arrive have been visited by now. With first = 112 and 5 whole blocks
        // read, the reason names block 117.
        if (whole < n) {
            *error = BlockUnread(path, first + whole);
            return false;
        }
        first += n;
    }
    return true;
}

bool ReadBeatList(const std::string& path, ANALYSIS_FILE_HEADER* header, std::vector<BEAT_LIST_ENTRY>* beats,
                  std::string* error) {
    // Cleared before the file is opened, so old entries never survive a failure; entries decoded
    // before a bad block do stay when the result is false.
    beats->clear();
    return WalkBeatList(path, header, error, [&](const std::uint8_t* block, std::uint64_t number) {
        // Each block starts again from its own base, so positions do not depend on the blocks
        // before it.
        std::uint32_t position = GetU32(block);
        const int count = GetU16(block + 4);
        for (int i = 0; i < count; ++i) {
            const BEAT_RECORD r = DecodeBeatRecord(block + kBeatBlockHeadSize + i * kBeatRecordSize);
            // Bits 1 to 10 of rrWord are the distance from the previous position, added before the
            // entry is stored. With base 1000 and a first rrWord of 201, (201 >> 1) & 1023 = 100
            // and the beat lies at 1100.
            position += (r.rrWord >> 1) & 1023;
            beats->push_back(BEAT_LIST_ENTRY{position, static_cast<int>(number), r});
        }
    });
}

bool CheckResultFile(const std::string& path, std::string* error) {
    // The list's checks, made on each block's head alone: opening a record reads no more of
    // its list than that.
    ANALYSIS_FILE_HEADER header;
    std::uint64_t blocks = 0;
    {
        // The inner scope closes this handle before the file is opened a second time below.
        FILE_CLOSER list{OpenBeatList(path, &header, error, &blocks)};
        if (!list.f) return false;
        for (std::uint64_t b = 0; b < blocks; ++b) {
            const std::int64_t at = static_cast<std::int64_t>(header.beatListStart + b * kBeatBlockSize);
            std::uint8_t head[kBeatBlockHeadSize];
            if (plat::KFileSeek(list.f, at, plat::SeekFrom::Begin) != at ||
                plat::KFileRead(list.f, head, sizeof head) != static_cast<std::int64_t>(sizeof head)) {
                *error = BlockUnread(path, b);
                return false;
            }
            if (GetU16(head + 4) > kBeatSlotsPerBlock) {
                *error = TooManyRecords(path, b);
                return false;
            }
        }
    }
    plat::KFile* file = plat::KFileOpen(path, plat::Access::Read, plat::Creation::OpenExisting);
    std::uint8_t head[kAnalysisHeaderSize];
    const std::int64_t size = file ? plat::KFileSize(file) : -1;
    // Reads from the start without a seek, relying on the handle being freshly opened. If the open
    // failed, the read is skipped and the size of -1 is never used, since the function returns
    // first.
    const bool read = file && plat::KFileRead(file, head, sizeof head) == static_cast<std::int64_t>(sizeof head);
    if (file) plat::KFileClose(file);
    if (!read) {
        *error = "cannot read the header of " + path;
        return false;
    }
    // The first section that fails ends the check. In a file of 1000 bytes, offset 900 with 100
    // bytes passes and so does offset 1000 with any size, but offset 900 with 101 bytes fails.
    for (const RESULT_SECTION& s : ListResultSections(head, static_cast<long>(size))) {
        // A file that ends where a section would begin holds no such section (the readers
        // take it as missing); one that starts behind the end, or is cut inside, is damaged.
        if (static_cast<std::uint64_t>(s.offset) == static_cast<std::uint64_t>(size) ||
            static_cast<std::uint64_t>(s.offset) + s.size <= static_cast<std::uint64_t>(size))
            continue;
        *error = path + ": its " + s.name + " section (offset " + std::to_string(s.offset) + ", " +
                 std::to_string(s.size) + " bytes) does not lie inside the file of " + std::to_string(size) + " bytes";
        return false;
    }
    return true;
}
