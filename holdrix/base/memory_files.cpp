// The memory-file table and its operations on the RAM buffers.
//   MemFiles, SetMemoryFileSizes, AllocMemoryFiles, FreeMemoryFiles, ClearMemFileHandles,
//   IsMemoryFileHandle, xFileOpen, EmptyMemoryFile, ShortenMemoryFile, xFileSeek, xFileRead, f_FileWrite, xFileTell, xFileClose, MemoryFilesModified,
//   UnwrittenWorkingFiles
#include "holdrix/base/memory_files.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "holdrix/base/memory_files_fill.h"
#include "platform/kernel/memory.h"
#include "platform/ui/system_message_box.h"

MEMFILE_TAB MemFiles;

namespace {

std::size_t g_bufferSize[3] = {kDefaultXBufferSize, kDefaultYBufferSize, kDefaultQBufferSize};
const char* const kOpenCaption[3] = {"xFileOpen", "yFileOpen", "qFileOpen"};
const char* const kSeekCaption[3] = {"xFileSeek", "yFileSeek", "qFileSeek"};

bool IsSlot(FileHandle handle) { return handle >= 1 && handle <= kMemFileSlots; }
int FileOfSlot(FileHandle handle) { return static_cast<int>((handle - 1) / kSlotsPerFile); }

// The open slot of a handle 1-30, or null when that slot is free.
MEMFILE_SLOT* OpenSlot(FileHandle handle) {
    MEMFILE_SLOT& slot = MemFiles.slot[handle];
    return slot.inUse ? &slot : nullptr;
}

std::size_t DataLength(const MEMFILE_BUFFER& f) { return static_cast<std::size_t>(f.dataEnd - f.start); }
std::size_t Capacity(const MEMFILE_BUFFER& f) { return static_cast<std::size_t>(f.capEnd - f.start); }

void UpperCopy(const char* from, char* to, std::size_t size) {
    std::size_t i = 0;
    for (; from[i] && i + 1 < size; ++i) to[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(from[i])));
    to[i] = 0;
}

}  // namespace

void SetMemoryFileSizes(std::size_t x, std::size_t y, std::size_t q) {
    g_bufferSize[kMemX] = x;
    g_bufferSize[kMemY] = y;
    g_bufferSize[kMemQ] = q;
}

void AllocMemoryFiles() {
    FreeMemoryFiles();
    MemFiles = MEMFILE_TAB{};
    std::uint64_t megabytes = plat::PhysicalMemoryBytes() / 1048576;
    if (megabytes <= kMemFileMinMegabytes) return;
    for (int f = kMemX; f <= kMemQ; ++f) {
        auto* buffer = static_cast<std::uint8_t*>(plat::AllocLargeBuffer(g_bufferSize[f]));
        if (!buffer) return;  // the later buffers are not tried
        MemFiles.file[f].start = buffer;
        MemFiles.file[f].dataEnd = buffer;
        MemFiles.file[f].capEnd = buffer + g_bufferSize[f];
    }
    MemFiles.available = 1;
}

void FreeMemoryFiles() {
    StopMemoryFill();
    for (int f : {kMemY, kMemQ, kMemX}) {
        plat::FreeLargeBuffer(MemFiles.file[f].start, static_cast<std::size_t>(MemFiles.file[f].capEnd - MemFiles.file[f].start));
        MemFiles.file[f].start = MemFiles.file[f].dataEnd = MemFiles.file[f].capEnd = nullptr;
    }
    MemFiles.available = 0;
    MemFiles.ramMode = 0;
    ClearMemFileHandles();
}

void ClearMemFileHandles() {
    for (MEMFILE_SLOT& slot : MemFiles.slot) slot = MEMFILE_SLOT{};
}

bool MemoryFilesModified() {
    if (!MemFiles.ramMode) return false;
    for (const MEMFILE_BUFFER& f : MemFiles.file)
        if (f.modified) return true;
    return false;
}

std::string UnwrittenWorkingFiles() {
    std::string names;
    if (!MemFiles.ramMode) return names;
    for (const MEMFILE_BUFFER& f : MemFiles.file)
        if (f.modified) names += (names.empty() ? "\"" : ", \"") + std::string(f.diskPath) + "\"";
    return names;
}

bool IsMemoryFileHandle(FileHandle handle) { return IsSlot(handle); }

FileHandle xFileOpen(const char* name, const char* mode) {
    if (!MemFiles.ramMode || !name) return FileOpen(name, mode);
    char upper[kMemFilePathLength + 1];
    UpperCopy(name, upper, sizeof upper);
    // The mode is not looked at: "wb" keeps the buffer (a writer that starts the file
    // afresh empties it with EmptyMemoryFile) and "rb" does not forbid writes.
    for (int f = kMemX; f <= kMemQ; ++f) {
        MEMFILE_BUFFER& file = MemFiles.file[f];
        if (std::strcmp(upper, file.path) != 0) continue;
        for (int h = f * kSlotsPerFile + 1; h <= (f + 1) * kSlotsPerFile; ++h) {
            MEMFILE_SLOT& slot = MemFiles.slot[h];
            if (slot.inUse) continue;
            slot.inUse = 1;
            slot.position = file.start;
            return h;
        }
        plat::SystemMessageBox("MAX_HANDLE overstep!", kOpenCaption[f]);
    }
    // Not a loaded file, or all its slots in use: the file on disk.
    return FileOpen(name, mode);
}

int EmptyMemoryFile(FileHandle handle) {
    if (!IsSlot(handle) || !OpenSlot(handle)) return 0;
    DropMemoryFill(FileOfSlot(handle));  // what is left unread is not wanted any more
    MEMFILE_BUFFER& file = MemFiles.file[FileOfSlot(handle)];
    file.dataEnd = file.start;
    file.modified = 1;
    ++MemFiles.writes;
    MemFiles.slot[handle].position = file.start;
    return 1;
}

int ShortenMemoryFile(const char* name, std::size_t length) {
    if (!MemFiles.ramMode || !name) return 0;
    char upper[kMemFilePathLength + 1];
    UpperCopy(name, upper, sizeof upper);
    for (int f = kMemX; f <= kMemQ; ++f) {
        MEMFILE_BUFFER& file = MemFiles.file[f];
        if (!file.path[0] || std::strcmp(upper, file.path) != 0) continue;
        if (length > DataLength(file)) return 0;
        // The part cut off is read first: a later write past the new end finds there what
        // the buffer held, never a piece read in over it.
        FillWholeMemoryFile(f);
        file.dataEnd = file.start + length;
        file.modified = 1;
        ++MemFiles.writes;
        return 1;
    }
    return 0;
}

int xFileSeek(FileHandle handle, long offset, int origin) {
    if (!IsSlot(handle)) return FileSeek(handle, offset, origin);
    MEMFILE_SLOT* slot = OpenSlot(handle);
    if (!slot) return 0;
    const MEMFILE_BUFFER& file = MemFiles.file[FileOfSlot(handle)];
    long long base;
    if (origin == 0) {
        base = 0;
    } else if (origin == 2) {
        base = static_cast<long long>(DataLength(file));
    } else {
        plat::SystemMessageBox("Seek Origin Error!", kSeekCaption[FileOfSlot(handle)]);
        return -1;
    }
    long long target = base + offset;
    if (target < 0 || target > static_cast<long long>(Capacity(file))) return -1;
    slot->position = file.start + target;
    return 0;
}

std::size_t xFileRead(void* buffer, std::size_t size, std::size_t count, FileHandle handle) {
    if (!IsSlot(handle)) return FileRead(buffer, size, count, handle);
    MEMFILE_SLOT* slot = OpenSlot(handle);
    if (!slot || size == 0) return 0;
    const MEMFILE_BUFFER& file = MemFiles.file[FileOfSlot(handle)];
    if (slot->position >= file.dataEnd) return 0;
    std::size_t remaining = static_cast<std::size_t>(file.dataEnd - slot->position);
    std::size_t items = count > remaining / size ? remaining / size : count;
    const std::size_t at = static_cast<std::size_t>(slot->position - file.start);
    FillMemoryFile(FileOfSlot(handle), at, at + items * size);
    std::memcpy(buffer, slot->position, items * size);
    slot->position += items * size;
    return items;
}

std::size_t f_FileWrite(const void* buffer, std::size_t size, std::size_t count, FileHandle handle) {
    if (!IsSlot(handle)) return FileWrite(buffer, size, count, handle);
    MEMFILE_SLOT* slot = OpenSlot(handle);
    if (!slot || size == 0) return 0;
    MEMFILE_BUFFER& file = MemFiles.file[FileOfSlot(handle)];
    std::size_t position = static_cast<std::size_t>(slot->position - file.start);
    std::size_t capacity = Capacity(file);
    bool fits = count <= (capacity - position) / size;
    std::size_t bytes = fits ? size * count : 0;
    if (!fits || (position + bytes > DataLength(file) && position + bytes >= capacity)) {
        plat::SystemMessageBox("Not enough memory!", "f_FileWrite");
        return 0;
    }
    // The bytes around the write come from the file first, never over it later.
    FillMemoryFile(FileOfSlot(handle), position, position + bytes);
    // A write behind the data end leaves zeros in the gap, as a sparse file reads back.
    if (slot->position > file.dataEnd) std::memset(file.dataEnd, 0, static_cast<std::size_t>(slot->position - file.dataEnd));
    std::memcpy(slot->position, buffer, bytes);
    slot->position += bytes;
    if (slot->position > file.dataEnd) file.dataEnd = slot->position;
    file.modified = 1;
    ++MemFiles.writes;
    return count;
}

long xFileTell(FileHandle handle) {
    if (!IsSlot(handle)) return FileTell(handle);
    MEMFILE_SLOT* slot = OpenSlot(handle);
    if (!slot) return 0;
    return static_cast<long>(slot->position - MemFiles.file[FileOfSlot(handle)].start);
}

int xFileClose(FileHandle handle) {
    if (!IsSlot(handle)) return FileClose(handle);
    MemFiles.slot[handle].inUse = 0;
    return 0;
}
