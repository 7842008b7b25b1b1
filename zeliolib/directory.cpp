// The recorder's directory.
//   ZelDirEntry layout checks, zelopendir, zelclosedir
//
// Directory record: 33 entries of 28 bytes: name (16 bytes, NUL-terminated), u32 size,
// three u16 values as the device gave them, 2 bytes of padding. The device answers command 7
// with 32 entries of 24 bytes (see command_block.h); the first empty name ends its list.
#include "zeliolib/channel.h"
#include "zeliolib/include/zeliolib.h"
#include "zeliolib/zel_path.h"

#include <cstddef>
#include <cstring>

static_assert(sizeof(ZelDirEntry) == 28);
static_assert(offsetof(ZelDirEntry, size) == 16);
static_assert(offsetof(ZelDirEntry, values) == 20);
static_assert(ZEL_DIR_ENTRIES == kDeviceDirectoryEntries + 1);

extern "C" ZEL_API ZelDirEntry* zelopendir(const char* path) {
    if (!path) return nullptr;
    ZelPath full{path};
    ZelPathMakeFull(&full);
    std::string drive = ZelPathDrive(full);
    if (drive.empty()) return nullptr;
    ZelChannel* channel = ZelChannelCreate(drive.c_str());
    if (!channel) return nullptr;
    uint8_t answer[kDirectoryAnswerSize] = {};
    ZEL_CBW command;
    ZelMakeReadDirectoryCommand(&command);
    ZEL_STATUS status;
    uint32_t received = SendInCommand(channel, &command, &status, answer, sizeof answer);
    ZelChannelDestroy(channel);
    // A directory the device did not deliver whole would list what is not there.
    if (!ZelIsGoodStatus(status.status) || received < kDirectoryAnswerSize) return nullptr;

    ZelDirEntry* entries = new ZelDirEntry[ZEL_DIR_ENTRIES]();
    for (int i = 0; i < kDeviceDirectoryEntries; ++i) {
        const uint8_t* item = answer + i * kDeviceDirectoryEntrySize;
        std::size_t length = strnlen(reinterpret_cast<const char*>(item), kDeviceDirectoryNameBytes);
        if (length == 0) break;
        // The device's name field has room for 13 characters and the NUL; one that fills
        // all 14 bytes is cut at 13 so that every name here ends with its NUL.
        if (length == kDeviceDirectoryNameBytes) length = kDeviceDirectoryNameBytes - 1;
        std::memcpy(entries[i].name, item, length);
        entries[i].size = ZelGetU32(item + 14);
        for (int v = 0; v < 3; ++v) entries[i].values[v] = ZelGetU16(item + 18 + 2 * v);
    }
    return entries;
}

extern "C" ZEL_API void zelclosedir(ZelDirEntry* directory) { delete[] directory; }
