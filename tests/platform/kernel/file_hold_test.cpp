// A file held in memory (KFileHold) reads, writes, seeks, sizes and truncates as the same
// file on the disk does, puts its changes on the disk only at a flush, a release or the
// close, and tells a failed write-back as the file's write error.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/kernel/file.h"
#include "platform/kernel/file_copy.h"
#include "scratch_dir.h"

namespace {

using plat::KFile;
using plat::SeekFrom;

std::string Disk(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Read(KFile* f, std::int64_t n) {
    std::string out(static_cast<std::size_t>(n), '\0');
    const std::int64_t got = plat::KFileRead(f, out.data(), n);
    out.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return out;
}

void Write(KFile* f, const std::string& bytes) {
    ASSERT_EQ(plat::KFileWrite(f, bytes.data(), static_cast<std::int64_t>(bytes.size())),
              static_cast<std::int64_t>(bytes.size()));
}

// One step on an open file; what it returns or reads, as text, to compare held and unheld.
using Step = std::function<std::string(KFile*)>;

TEST(FileHoldTest, AHeldFileBehavesAsTheFileOnTheDisk) {
    const std::vector<std::pair<const char*, std::vector<Step>>> cases = {
        {"reads across the end",
         {[](KFile* f) { return Read(f, 4); }, [](KFile* f) { return Read(f, 100); },
          [](KFile* f) { return Read(f, 3); }}},
        {"overwrite inside, then read back from the start",
         {[](KFile* f) { return std::to_string(plat::KFileSeek(f, 3, SeekFrom::Begin)); },
          [](KFile* f) { Write(f, "XYZ"); return std::to_string(plat::KFileTell(f)); },
          [](KFile* f) { return std::to_string(plat::KFileSeek(f, 0, SeekFrom::Begin)); },
          [](KFile* f) { return Read(f, 64); }}},
        {"a write behind the end leaves zeros in the gap",
         {[](KFile* f) { return std::to_string(plat::KFileSeek(f, 10, SeekFrom::End)); },
          [](KFile* f) { Write(f, "tail"); return std::to_string(plat::KFileSize(f)); },
          [](KFile* f) { return std::to_string(plat::KFileSeek(f, -20, SeekFrom::Current)); },
          [](KFile* f) { return Read(f, 64); }}},
        {"seeks from the current place and a refused seek before the start",
         {[](KFile* f) { return std::to_string(plat::KFileSeek(f, 5, SeekFrom::Current)); },
          [](KFile* f) { return std::to_string(plat::KFileSeek(f, -6, SeekFrom::Current)); },
          [](KFile* f) { return std::to_string(plat::KFileTell(f)); }, [](KFile* f) { return Read(f, 2); }}},
        {"truncated shorter, then longer",
         {[](KFile* f) { return std::to_string(plat::KFileTruncate(f, 6)); },
          [](KFile* f) { return std::to_string(plat::KFileSize(f)); },
          [](KFile* f) { return std::to_string(plat::KFileTruncate(f, 9)); },
          [](KFile* f) {
              plat::KFileInformation info;
              return std::to_string(plat::KFileInfo(f, &info)) + " " + std::to_string(info.size);
          },
          [](KFile* f) { plat::KFileSeek(f, 0, SeekFrom::Begin); return Read(f, 64); }}},
        {"truncated below a write not yet on the disk",
         {[](KFile* f) { plat::KFileSeek(f, 12, SeekFrom::Begin); Write(f, "abcdef"); return std::string(); },
          [](KFile* f) { return std::to_string(plat::KFileTruncate(f, 14)); },
          [](KFile* f) { plat::KFileSeek(f, 0, SeekFrom::Begin); return Read(f, 64); }}},
    };
    testsupport::ScratchDir dir;
    const std::string start = "0123456789ABCDEFGHIJ";
    for (const auto& [name, steps] : cases) {
        std::string results[2], bytes[2];
        for (int held = 0; held < 2; ++held) {
            const auto path = dir.path() / (std::string("f") + std::to_string(held));
            Put(path, start);
            KFile* f = plat::KFileOpen(path.string(), plat::Access::ReadWrite, plat::Creation::OpenExisting);
            ASSERT_NE(f, nullptr);
            if (held) ASSERT_TRUE(plat::KFileHold(f));
            for (const Step& step : steps) results[held] += step(f) + "|";
            EXPECT_EQ(plat::KFileWriteError(f), 0) << name;
            EXPECT_EQ(plat::KFileClose(f), 0) << name;
            bytes[held] = Disk(path);
        }
        EXPECT_EQ(results[1], results[0]) << name;
        EXPECT_EQ(bytes[1], bytes[0]) << name;
    }
}

TEST(FileHoldTest, ChangesReachTheDiskAtAFlushAReleaseOrTheClose) {
    testsupport::ScratchDir dir;
    const auto path = dir.path() / "held";
    Put(path, "before");
    KFile* f = plat::KFileOpen(path.string(), plat::Access::ReadWrite, plat::Creation::OpenExisting);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(plat::KFileHold(f));
    ASSERT_TRUE(plat::KFileHold(f)) << "a second hold keeps the first";
    Write(f, "AFTER!");
    EXPECT_EQ(Disk(path), "before");
    EXPECT_EQ(plat::KFileFlush(f), 0);
    EXPECT_EQ(Disk(path), "AFTER!");
    Write(f, "+more");
    EXPECT_EQ(Disk(path), "AFTER!");
    // Released, the file goes on at the held position, on the disk.
    EXPECT_EQ(plat::KFileRelease(f), 0);
    EXPECT_EQ(Disk(path), "AFTER!+more");
    Write(f, "+direct");
    EXPECT_EQ(Disk(path), "AFTER!+more+direct");
    ASSERT_TRUE(plat::KFileHold(f));
    EXPECT_EQ(plat::KFileTell(f), 18);
    ASSERT_EQ(plat::KFileTruncate(f, 5), 0);
    EXPECT_EQ(plat::KFileClose(f), 0);
    EXPECT_EQ(Disk(path), "AFTER");
}

// A held file written piece by piece through many enlargements, with pages of zeros over
// the old contents and behind them, reads back from the disk as it was written; the pages
// of zeros past the old length take no room on the disk.
TEST(FileHoldTest, ALargeFileWithPagesOfZerosReadsBackWhole) {
    constexpr std::size_t kPage = 4096;
    testsupport::ScratchDir dir;
    const auto path = dir.path() / "large";
    std::string expected(3 * kPage + 100, 'x');
    Put(path, expected);
    KFile* f = plat::KFileOpen(path.string(), plat::Access::ReadWrite, plat::Creation::OpenExisting);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(plat::KFileHold(f));
    // Zeros over the second page and over the old tail's page, then 3 MB in pieces of 1000
    // bytes: a page of text every 64 pages, zeros between.
    const std::string zeros(kPage + 50, '\0');
    plat::KFileSeek(f, kPage, SeekFrom::Begin);
    Write(f, zeros);
    expected.replace(kPage, zeros.size(), zeros);
    plat::KFileSeek(f, 0, SeekFrom::End);
    std::string rest(3u << 20, '\0');
    for (std::size_t at = 0; at < rest.size(); at += 64 * kPage) rest.replace(at, kPage, kPage, 'y');
    for (std::size_t at = 0; at < rest.size(); at += 1000) Write(f, rest.substr(at, 1000));
    expected += rest;
    EXPECT_EQ(plat::KFileFlush(f), 0);
    EXPECT_EQ(plat::KFileWriteError(f), 0);
    EXPECT_TRUE(Disk(path) == expected) << "the disk file differs from what was written";
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_LT(static_cast<std::size_t>(st.st_blocks) * 512, expected.size() / 4);
    // The image read back whole from the start, as held.
    plat::KFileSeek(f, 0, SeekFrom::Begin);
    EXPECT_TRUE(Read(f, static_cast<std::int64_t>(expected.size()) + 10) == expected);
    EXPECT_EQ(plat::KFileClose(f), 0);
    EXPECT_TRUE(Disk(path) == expected);
}

TEST(FileHoldTest, AWriteBackThatFailsIsTheFilesWriteError) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    KFile* f = plat::KFileOpen("/dev/full", plat::Access::ReadWrite, plat::Creation::OpenExisting);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(plat::KFileHold(f));
    Write(f, "no room for this");
    EXPECT_EQ(plat::KFileWriteError(f), 0) << "the write went to memory";
    EXPECT_EQ(plat::KFileFlush(f), -1);
    EXPECT_EQ(plat::KFileWriteError(f), ENOSPC);
    EXPECT_EQ(plat::KFileClose(f), -1) << "the close tries again and says so";
}

TEST(FileHoldTest, AWriteOnlyFileIsNotHeldAndStaysOnTheDisk) {
    testsupport::ScratchDir dir;
    const auto path = dir.path() / "wo";
    Put(path, "abc");
    KFile* f = plat::KFileOpen(path.string(), plat::Access::Write, plat::Creation::OpenExisting);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(plat::KFileHold(f));
    Write(f, "xy");
    EXPECT_EQ(Disk(path), "xyc");
    EXPECT_EQ(plat::KFileClose(f), 0);
}

}  // namespace

// The rest of a file copied onto another from where each stands, by the kernel between disk
// files and through a buffer from a held one; both positions move on.
TEST(FileHoldTest, CopyRestCopiesFromEachPositionOntoTheOther) {
    testsupport::ScratchDir dir;
    std::string source(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>((i * 131) >> 3);
    const auto from = dir.path() / "from.bin";
    Put(from, source);
    for (bool held : {false, true}) {
        const auto to = dir.path() / (held ? "to-held.bin" : "to.bin");
        KFile* in = plat::KFileOpen(from.string(), plat::Access::Read, plat::Creation::OpenExisting);
        KFile* out = plat::KFileOpen(to.string(), plat::Access::Write, plat::Creation::CreateAlways);
        ASSERT_TRUE(in && out);
        if (held) ASSERT_TRUE(plat::KFileHold(in));
        ASSERT_EQ(plat::KFileSeek(in, 1000, SeekFrom::Begin), 1000);
        ASSERT_EQ(plat::KFileWrite(out, "head", 4), 4);
        EXPECT_EQ(plat::KFileCopyRest(in, out), static_cast<std::int64_t>(source.size() - 1000)) << held;
        EXPECT_EQ(plat::KFileTell(in), static_cast<std::int64_t>(source.size()));
        EXPECT_EQ(plat::KFileTell(out), static_cast<std::int64_t>(source.size() - 1000 + 4));
        EXPECT_EQ(plat::KFileCopyRest(in, out), 0);  // nothing left
        plat::KFileClose(in);
        plat::KFileClose(out);
        EXPECT_TRUE(Disk(to) == "head" + source.substr(1000)) << held;
    }
    // A source opened for writing only cannot be read: -1, nothing written.
    KFile* in = plat::KFileOpen((dir.path() / "w.bin").string(), plat::Access::Write, plat::Creation::CreateAlways);
    plat::KFileWrite(in, "abc", 3);
    KFile* out = plat::KFileOpen((dir.path() / "w-to.bin").string(), plat::Access::Write, plat::Creation::CreateAlways);
    plat::KFileSeek(in, 0, SeekFrom::Begin);
    EXPECT_EQ(plat::KFileCopyRest(in, out), -1);
    plat::KFileClose(in);
    plat::KFileClose(out);
    EXPECT_EQ(Disk(dir.path() / "w-to.bin"), "");
}
