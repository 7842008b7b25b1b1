// The copy loop shared by the three copy helpers.
//   CopyFileBlocks, CopyFileWithProgress, CopyFileWithShortProgress
#include "holdrix/base/file_copy.h"

#include <cstdlib>
#include <functional>

#include "holdrix/base/file_layer.h"
#include "platform/ui/system_message_box.h"

namespace {

int Fail(const char* text) {
    plat::SystemMessageBox(text, "ERROR");
    return -1;
}

// Runs on the calling thread and returns 1, or -1 once a message has been shown; setPercent gets 0
// first, so a copy that fails at the start leaves 0 behind.
int CopyBlocks(const char* from, const char* to, const std::function<void(int)>& setPercent) {
    setPercent(0);
    FileHandle in = FileOpen(from, "rb");
    if (!in) return Fail("from-file not exist! (1)");
    FileSeek(in, 0, 2);
    long length = FileTell(in);
    FileSeek(in, 0, 0);
    // "w+b" deletes an existing target first, so the source is opened before it: a missing source
    // leaves the old target alone.
    FileHandle out = FileOpen(to, "w+b");
    if (!out) {
        FileClose(in);
        return Fail("to-file can not open!");
    }
    auto* block = static_cast<char*>(std::malloc(kCopyBlockBytes));
    // Both handles are closed before the delete, since the target is still open for writing here.
    auto abandon = [&](const char* text) {
        std::free(block);
        FileClose(in);
        FileClose(out);
        FileDelete(to);
        return Fail(text);
    };
    if (!block) return abandon("malloc error!");
    long blocks = length / kCopyBlockBytes;
    // A short count is a failure too: 1 blames the source, 2 the target.
    auto move = [&](long bytes) {
        if (FileRead(block, 1, static_cast<std::size_t>(bytes), in) != static_cast<std::size_t>(bytes)) return 1;
        if (FileWrite(block, 1, static_cast<std::size_t>(bytes), out) != static_cast<std::size_t>(bytes)) return 2;
        return 0;
    };
    // 100,000 bytes give blocks = 2: two passes of 40,000 (50, then 100 percent) and a last one of
    // 20,000. With 80,000 or 0 bytes the last pass has nothing to move and breaks.
    for (long i = 0; i <= blocks; ++i) {
        long bytes = i < blocks ? kCopyBlockBytes : length % kCopyBlockBytes;
        if (bytes == 0) break;
        int failed = move(bytes);
        if (failed == 1) return abandon("from-file read error!");
        if (failed == 2) return abandon("to-file write error!");
        // The test also keeps a file under one block from dividing by zero.
        if (i < blocks) setPercent(static_cast<int>((i + 1) * 100 / blocks));
    }
    setPercent(100);
    std::free(block);
    FileClose(in);
    FileClose(out);
    return 1;
}

}  // namespace

int CopyFileBlocks(const char* from, const char* to) {
    return CopyBlocks(from, to, [](int) {});
}

int CopyFileWithProgress(const char* from, const char* to, std::atomic<std::int32_t>* percentage) {
    // A null percentage copies without reporting.
    return CopyBlocks(from, to, [percentage](int p) {
        if (percentage) *percentage = p;
    });
}

int CopyFileWithShortProgress(const char* from, const char* to, std::atomic<std::int16_t>* percentage) {
    return CopyBlocks(from, to, [percentage](int p) {
        if (percentage) *percentage = static_cast<std::int16_t>(p);
    });
}
