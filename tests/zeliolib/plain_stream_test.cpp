// Plain files: every stream call against its stdio namesake, on twin files.
#include "zeliolib/include/zeliolib.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace fs = std::filesystem;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

namespace {

// One stream call held as data, so that the same list can be replayed on a FILE and on a
// ZelStream. The kind decides which of the other fields count.
struct Op {
    enum Kind { kWrite, kRead, kSeek, kTell, kRewind, kFlush, kError } kind;
    std::string data = {};  // kWrite
    size_t size = 1;        // kWrite, kRead: item size
    size_t count = 0;       // kRead: items; kWrite: items of data
    long offset = 0;        // kSeek
    int origin = 0;         // kSeek
};

Op Write(std::string data, size_t size = 1) {
    // Counted before data is moved from in the next line. The size should divide the data: 12
    // bytes in items of 4 give 3 items, while a remainder would not be written.
    size_t count = data.size() / size;
    return {Op::kWrite, std::move(data), size, count};
}
Op Read(size_t size, size_t count) { return {Op::kRead, {}, size, count}; }
// The origin is passed on as a bare number, so a case can also hold one that no seek knows, such
// as 7.
Op Seek(long offset, int origin) { return {Op::kSeek, {}, 1, 0, offset, origin}; }
Op Tell() { return {Op::kTell}; }
Op Rewind() { return {Op::kRewind}; }
Op Flush() { return {Op::kFlush}; }
Op Error() { return {Op::kError}; }

// Both runners write one transcript line per call: what it returned and what it read.
std::vector<std::string> RunStdio(FILE* f, const std::vector<Op>& ops) {
    std::vector<std::string> out;
    for (const Op& op : ops) {
        switch (op.kind) {
            case Op::kWrite: out.push_back("write " + std::to_string(fwrite(op.data.data(), op.size, op.count, f))); break;
            case Op::kRead: {
                std::string buffer(op.size * op.count, '\0');
                size_t n = fread(buffer.data(), op.size, op.count, f);
                // Only whole items enter the transcript. The C standard leaves the contents of a
                // partly read item open, so those bytes cannot be compared.
                out.push_back("read " + std::to_string(n) + " " + buffer.substr(0, n * op.size));
                break;
            }
            case Op::kSeek: out.push_back("seek " + std::to_string(fseek(f, op.offset, op.origin))); break;
            case Op::kTell: out.push_back("tell " + std::to_string(ftell(f))); break;
            // rewind returns nothing, so a fixed word keeps the transcript at one line per call.
            case Op::kRewind: rewind(f); out.push_back("rewind"); break;
            case Op::kFlush: out.push_back("flush " + std::to_string(fflush(f))); break;
            // Reduced to 0 or 1, because ferror promises only a nonzero value for an error.
            case Op::kError: out.push_back("error " + std::to_string(ferror(f) != 0)); break;
        }
    }
    return out;
}

// Must build its lines letter for letter as RunStdio does, since the two lists are compared whole.
// A change of wording in one belongs in the other too.
std::vector<std::string> RunZel(ZelStream* s, const std::vector<Op>& ops) {
    std::vector<std::string> out;
    for (const Op& op : ops) {
        switch (op.kind) {
            case Op::kWrite: out.push_back("write " + std::to_string(zelfwrite(op.data.data(), op.size, op.count, s))); break;
            case Op::kRead: {
                std::string buffer(op.size * op.count, '\0');
                size_t n = zelfread(buffer.data(), op.size, op.count, s);
                out.push_back("read " + std::to_string(n) + " " + buffer.substr(0, n * op.size));
                break;
            }
            // The raw result is recorded, so a failed seek must return the same value as fseek and
            // not just something nonzero.
            case Op::kSeek: out.push_back("seek " + std::to_string(zelfseek(s, op.offset, op.origin))); break;
            case Op::kTell: out.push_back("tell " + std::to_string(zelftell(s))); break;
            case Op::kRewind: zelrewind(s); out.push_back("rewind"); break;
            case Op::kFlush: out.push_back("flush " + std::to_string(zelfflush(s))); break;
            case Op::kError: out.push_back("error " + std::to_string(zelferror(s) != 0)); break;
        }
    }
    return out;
}

struct Case {
    const char* name;
    const char* mode;
    bool exists;  // the file holds kInitial before the open
    std::vector<Op> ops;
};

// Twenty bytes, which the cases count on: a seek of -3 from the end lands on 17, where items of 2
// give one whole item.
const std::string kInitial = "0123456789ABCDEFGHIJ";

}  // namespace

TEST(PlainStream, EveryCallBehavesAsItsStdioNamesake) {
    // In the first case 10 bytes are written, XY goes to 3 and Z to 8, so tell gives 9. The seeks
    // to -20 and with origin 7 both fail and leave 9, and three items of 4 then end at 21. In the
    // append case the seek to 0 does not move the next write: tail ends at 24 and more at 28.
    const std::vector<Case> cases = {
        {"write and overwrite", "wb", false,
         {Write("abcdefghij"), Tell(), Seek(3, 0), Write("XY"), Seek(-2, 2), Write("Z"), Tell(), Seek(0, 1), Tell(),
          Flush(), Seek(-20, 0), Tell(), Seek(5, 7), Write("0123456789AB", 4), Tell(), Error()}},
        {"read in items", "rb", true,
         {Read(3, 4), Tell(), Seek(2, 1), Read(1, 100), Tell(), Read(1, 1), Rewind(), Read(5, 1), Seek(-3, 2),
          Read(2, 5), Tell(), Seek(100, 0), Read(1, 4), Tell(), Error()}},
        {"update in place", "r+b", true,
         {Read(1, 4), Seek(0, 1), Write("WW"), Seek(0, 0), Read(1, 8), Seek(-1, 2), Write("!"), Flush(), Rewind(),
          Read(1, 30)}},
        {"append", "ab", true, {Write("tail"), Tell(), Seek(0, 0), Write("more"), Tell(), Flush()}},
        {"append and read", "a+b", true, {Seek(0, 0), Read(1, 5), Write("end"), Seek(0, 0), Read(1, 40)}},
        {"write then read back", "w+b", false,
         {Write("twenty bytes of data"), Rewind(), Read(4, 5), Seek(10, 0), Read(1, 3), Tell()}},
        {"write on a read stream", "rb", true, {Write("x"), Error(), Read(1, 2), Tell()}},
        {"text mode", "r", true, {Read(1, 7), Tell(), Seek(-1, 2), Read(1, 4)}},
    };
    testsupport::ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path ours = dir.path() / "zel.dat";
        fs::path theirs = dir.path() / "std.dat";
        // The folder is shared by the cases, so a file left by the one before would break those
        // that start without a file. Removing a missing file is no error.
        fs::remove(ours);
        fs::remove(theirs);
        if (c.exists) {
            WriteWholeFile(ours, kInitial);
            WriteWholeFile(theirs, kInitial);
        }
        ZelStream* s = zelfopen(ours.c_str(), c.mode);
        FILE* f = fopen(theirs.c_str(), c.mode);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(RunZel(s, c.ops), RunStdio(f, c.ops));
        // Closing comes before the files are compared, since buffered bytes may reach them only
        // then.
        EXPECT_EQ(zelfclose(s), fclose(f));
        EXPECT_EQ(ReadWholeFile(ours), ReadWholeFile(theirs));
    }
}

TEST(PlainStream, OpenFailsAsFopenDoes) {
    testsupport::ScratchDir dir;
    fs::path missing = dir.path() / "missing.dat";
    // Cleared first, so that ENOENT can only come from the open below.
    errno = 0;
    EXPECT_EQ(zelfopen(missing.c_str(), "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(zelfopen((dir.path() / "no" / "folder.dat").c_str(), "wb"), nullptr);
    // The failed open for reading must not have created the file.
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(zelfopen(nullptr, "rb"), nullptr);
    EXPECT_EQ(zelfopen(missing.c_str(), nullptr), nullptr);
}

TEST(PlainStream, TemporaryFileReadsBackWhatWasWritten) {
    // The 14 bytes go out as 7 items of 2. The seek to 4 before the end lands on 10, so the read
    // of 10 returns just the 4 bytes of "data".
    const std::vector<Op> ops = {Write("temporary data", 2), Tell(),  Rewind(), Read(7, 2), Seek(-4, 2),
                                 Read(1, 10),                 Error(), Flush()};
    ZelStream* s = zeltmpfile();
    FILE* f = tmpfile();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(RunZel(s, ops), RunStdio(f, ops));
    EXPECT_EQ(zelfclose(s), 0);
    fclose(f);
}

TEST(PlainStream, TruncateSetsTheEndOfAnExistingFileAsTruncateDoes) {
    struct TruncateCase {
        long length;
        // Whether the call is expected to succeed; only the negative length is not.
        bool done;
    } cases[] = {{40, true}, {0, true}, {200, true}, {100, true}, {-1, false}};
    testsupport::ScratchDir dir;
    std::string content(100, 'q');
    for (const TruncateCase& c : cases) {
        SCOPED_TRACE(c.length);
        fs::path ours = dir.path() / "zel.dat";
        fs::path theirs = dir.path() / "std.dat";
        // Written anew for each length, so every case starts from 100 bytes: 40 cuts, 200 extends,
        // 100 changes nothing.
        WriteWholeFile(ours, content);
        WriteWholeFile(theirs, content);
        void* result = zeltruncate(ours.c_str(), c.length);
        // Success is the null pointer here and failure the invalid handle, so the result must not
        // be tested like an ordinary pointer.
        EXPECT_EQ(result, c.done ? nullptr : ZEL_INVALID_HANDLE_VALUE);
        EXPECT_EQ(truncate(theirs.c_str(), c.length) == 0, c.done);
        EXPECT_EQ(ReadWholeFile(ours), ReadWholeFile(theirs));
    }
    EXPECT_EQ(zeltruncate((dir.path() / "missing.dat").c_str(), 10), ZEL_INVALID_HANDLE_VALUE);
    EXPECT_FALSE(fs::exists(dir.path() / "missing.dat"));
}

TEST(PlainStream, NullStreamsAreRefusedNotFollowed) {
    char buffer[4];
    EXPECT_EQ(zelfread(buffer, 1, 4, nullptr), 0u);
    EXPECT_EQ(zelfwrite(buffer, 1, 4, nullptr), 0u);
    EXPECT_EQ(zelfseek(nullptr, 0, 0), -1);
    EXPECT_EQ(zelftell(nullptr), -1);
    // Unlike fflush, which takes null to mean all output streams, this call refuses it.
    EXPECT_EQ(zelfflush(nullptr), EOF);
    EXPECT_EQ(zelfclose(nullptr), EOF);
    // A null stream reports no error, so this call cannot tell a caller that an open failed.
    EXPECT_EQ(zelferror(nullptr), 0);
    // Nothing is returned to check; the test passes this line by coming back from it.
    zelrewind(nullptr);
}
