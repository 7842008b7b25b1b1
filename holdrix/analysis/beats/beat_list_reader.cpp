// Reading a result file's beat list back and checking the file: ReadBeatList, CheckResultFile.
#include "holdrix/analysis/beats/beat_list_reader.h"

#include <memory>

#include "holdrix/analysis/beats/trend_layout.h"
#include "platform/kernel/file.h"

bool ReadBeatList(const std::string& path, ANALYSIS_FILE_HEADER* header, std::vector<BEAT_LIST_ENTRY>* beats,
                  std::string* error) {
    beats->clear();
    plat::KFile* file = plat::KFileOpen(path, plat::Access::Read, plat::Creation::OpenExisting);
    if (!file) {
        *error = "cannot open " + path;
        return false;
    }
    struct Closer {
        plat::KFile* f;
        ~Closer() { plat::KFileClose(f); }
    } closer{file};
    const std::int64_t size = plat::KFileSize(file);
    std::uint8_t head[kAnalysisHeaderSize];
    if (size < static_cast<std::int64_t>(kAnalysisHeaderSize) || plat::KFileSeek(file, 0, plat::SeekFrom::Begin) != 0 ||
        plat::KFileRead(file, head, sizeof head) != static_cast<std::int64_t>(sizeof head)) {
        *error = path + ": too short for an analysis header";
        return false;
    }
    *header = DecodeAnalysisHeader(head);
    if (header->mark != kAnalysisMark) {
        *error = path + ": not an analysis result file";
        return false;
    }
    const std::uint64_t start = header->beatListStart, end = header->beatListEnd;
    if (start < kAnalysisHeaderSize || end < start || end > static_cast<std::uint64_t>(size) ||
        (end - start) % kBeatBlockSize != 0) {
        *error = path + ": the beat list's offsets do not describe whole blocks inside the file";
        return false;
    }
    const std::uint64_t blocks = (end - start) / kBeatBlockSize;
    auto bytes = std::make_unique<std::uint8_t[]>(kBeatBlockSize);
    auto block = std::make_unique<BEAT_BLOCK>();
    if (plat::KFileSeek(file, static_cast<std::int64_t>(start), plat::SeekFrom::Begin) != static_cast<std::int64_t>(start)) {
        *error = path + ": cannot seek to the beat list";
        return false;
    }
    for (std::uint64_t b = 0; b < blocks; ++b) {
        if (plat::KFileRead(file, bytes.get(), kBeatBlockSize) != static_cast<std::int64_t>(kBeatBlockSize)) {
            *error = path + ": beat block " + std::to_string(b) + " cannot be read";
            return false;
        }
        if (!DecodeBeatBlock(bytes.get(), block.get())) {
            *error = path + ": beat block " + std::to_string(b) + " holds more than 108 records";
            return false;
        }
        std::uint32_t position = block->basePosition;
        for (int i = 0; i < block->count; ++i) {
            const BEAT_RECORD& r = block->records[i];
            position += (r.rrWord >> 1) & 1023;
            beats->push_back(BEAT_LIST_ENTRY{position, static_cast<int>(b), r});
        }
    }
    return true;
}

bool CheckResultFile(const std::string& path, std::string* error) {
    ANALYSIS_FILE_HEADER header;
    std::vector<BEAT_LIST_ENTRY> beats;
    if (!ReadBeatList(path, &header, &beats, error)) return false;
    plat::KFile* file = plat::KFileOpen(path, plat::Access::Read, plat::Creation::OpenExisting);
    std::uint8_t head[kAnalysisHeaderSize];
    const std::int64_t size = file ? plat::KFileSize(file) : -1;
    const bool read = file && plat::KFileRead(file, head, sizeof head) == static_cast<std::int64_t>(sizeof head);
    if (file) plat::KFileClose(file);
    if (!read) {
        *error = "cannot read the header of " + path;
        return false;
    }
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
