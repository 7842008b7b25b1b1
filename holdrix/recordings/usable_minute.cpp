// HoldsUsableMinute
#include "holdrix/recordings/usable_minute.h"

#include <cstdint>
#include <memory>

#include "holdrix/base/file_layer.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/block_head.h"
#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/block_walk.h"
#include "holdrix/recordings/record_file.h"

namespace {

// The channel-1 block at position decodes into one minute; nothing is reported.
bool MinuteDecodes(FileHandle handle, long position, long signalEnd, PLAIN_BLOCK_BUFFER* b) {
    if (!ReadPreparedHead(handle, position, signalEnd, &b->head) || b->head.type != 1) return false;
    if (b->head.dataLength > kPart1Size || b->head.maskLength > kPart2Size || BlockEnd(position, b->head) > signalEnd)
        return false;
    if (xFileSeek(handle, position + static_cast<long>(kBlockHeadSize), 0) != 0) return false;
    if (b->head.dataLength && xFileRead(b->data, b->head.dataLength, 1, handle) != 1) return false;
    if (b->head.maskLength && xFileRead(b->mask, b->head.maskLength, 1, handle) != 1) return false;
    return DecodePlainChannel(b) == kPlainValuesPerBlock;
}

bool Holds(const char* path) {
    ReadZFormatFlag(path);
    std::uint8_t flags[4];
    std::uint8_t header[kOldRecordHeaderSize];
    if (!ZFormatFlag && ReadChannelFlags(flags, header, path) != 1) return false;
    auto index = std::make_unique<BLOCK_INDEX>();
    std::uint32_t spikes = 0;
    const int rows = BuildBlockIndex(index.get(), header, path, &spikes);
    if (rows <= 0) return false;
    if (index->zForm) return true;
    FileHandle handle = FileOpen(path, "rb");
    if (!handle) return false;
    auto buffer = std::make_unique<PLAIN_BLOCK_BUFFER>();
    bool found = false;
    for (int r = 0; r < rows && !found; ++r)
        found = MinuteDecodes(handle, static_cast<long>(index->row[r][0]), index->signalEnd, buffer.get());
    FileClose(handle);
    return found;
}

}  // namespace

bool HoldsUsableMinute(const char* path) {
    const int form = ZFormatFlag;
    const std::uint16_t p1 = ZChannelWordP1, p2 = ZChannelWordP2;
    const bool holds = Holds(path);
    ZFormatFlag = form;
    ZChannelWordP1 = p1;
    ZChannelWordP2 = p2;
    return holds;
}
