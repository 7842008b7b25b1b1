// WriteRecordingPatient.
#include "holdrix/recordings/recording_patient.h"

#include <cstring>

#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/cut_intake.h"
#include "holdrix/recordings/info_block.h"
#include "holdrix/recordings/record_file.h"

namespace {

// Works out to 1264, so with the 6,103 bytes of the table a file needs at least 7,367 bytes to
// pass the length test in WriteOn.
constexpr long kTableOffset = kInfoBlockOffset + kIbIhTab;
constexpr std::size_t kTableSize = 6103;

// The writes on one open handle, through the given file calls.
struct FILE_CALLS {
    int (*seek)(FileHandle, long, int);
    std::size_t (*read)(void*, std::size_t, std::size_t, FileHandle);
    std::size_t (*write)(const void*, std::size_t, std::size_t, FileHandle);
    long (*tell)(FileHandle);
};

// Leaves the handle open for the caller to close. With both pointers null it writes nothing and
// still gives 1 for a file that is long enough.
int WriteOn(FileHandle file, const FILE_CALLS& calls, const std::uint8_t* block, const std::uint8_t* table) {
    // A file that cannot hold the table is no recording: a write at 1264 would make one up.
    calls.seek(file, 0, 2);
    if (calls.tell(file) < kTableOffset + static_cast<long>(kTableSize)) return 0;
    if (block) {
        // The block fills bytes 24 to 125, the end of the 126-byte header; reading the header
        // first keeps bytes 0 to 23 as they were.
        std::uint8_t header[kOldRecordHeaderSize];
        calls.seek(file, 0, 0);
        if (calls.read(header, sizeof header, 1, file) != 1) return 0;
        std::memcpy(header + kPatientIdBlockOffset, block, kPatientIdBlockSize);
        // Cleared whatever the first byte of the caller's block holds.
        header[kPatientIdBlockOffset] = 0;
        // The read moved the position behind the header, and a stream open for update needs a seek
        // between reading and writing.
        calls.seek(file, 0, 0);
        if (calls.write(header, sizeof header, 1, file) != 1) return 0;
    }
    if (table) {
        calls.seek(file, kTableOffset, 0);
        if (calls.write(table, kTableSize, 1, file) != 1) return 0;
    }
    return 1;
}

const FILE_CALLS kDiskCalls = {FileSeek, FileRead, FileWrite, FileTell};
const FILE_CALLS kWorkingCalls = {xFileSeek, xFileRead, f_FileWrite, xFileTell};

}  // namespace

int WriteRecordingPatient(const char* path, const std::uint8_t* block, const std::uint8_t* table, bool viaWorkingFiles) {
    if (!path || !*path) return 0;
    if (viaWorkingFiles) {
        FileHandle file = xFileOpen(path, "r+b");
        if (!file) return 0;
        // Only a memory handle is written in place; a disk file goes through the copy below.
        if (IsMemoryFileHandle(file)) {
            const int written = WriteOn(file, kWorkingCalls, block, table);
            xFileClose(file);
            return written;
        }
        // Closed first, so that no handle of ours is open on the file while its copy replaces it.
        xFileClose(file);
    }
    const int result = RewriteRecordThroughCopy(path, [&](const char* copy) {
        FileHandle file = FileOpen(copy, "r+b");
        if (!file) return 0;
        const int written = WriteOn(file, kDiskCalls, block, table);
        FileClose(file);
        return written;
    });
    // Any result but 1 counts as not written.
    return result == 1 ? 1 : 0;
}
