// The single-instance probe against a loopback listener, and the block-wise file copies.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "holdrix/base/file_copy.h"
#include "holdrix/frame/instance_probe.h"
#include "platform/ui/system_message_box.h"
#include "probe_listener.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Runs ProbeRunningInstance against a one-connection loopback listener, and three block-wise copy
// functions against real files in a scratch directory. The probe tests choose the listener's
// answer, then check the return value or the words that arrived. The copy tests compare return
// codes, target files, progress values and the message boxes captured meanwhile. The fixture
// drains that capture before each test, so boxes found afterwards come from the test's own copies.
TEST(InstanceProbe, OnlyTheAnswerTwelveMeansAnotherCopyRuns) {
    // An answer of -1 makes the listener close without replying, so a dropped connection must also
    // give 0.
    struct Case {
        int answer;
        int expected;
    } cases[] = {{12, 1}, {11, 0}, {0, 0}, {-1, 0}};
    for (const Case& c : cases) {
        // A listener accepts a single connection, so every case needs its own.
        testsupport::ProbeListener listener(c.answer);
        EXPECT_EQ(ProbeRunningInstance("127.0.0.1", listener.port()), c.expected) << "answer " << c.answer;
    }
    testsupport::ProbeListener listener(12);
    ASSERT_EQ(ProbeRunningInstance("127.0.0.1", listener.port()), 1);
}

TEST(InstanceProbe, SendsTheRequestWords) {
    testsupport::ProbeListener listener(0);
    ProbeRunningInstance("127.0.0.1", listener.port());
    // The listener's thread writes both words into plain members, so they may be read only after
    // it has been joined.
    listener.Join();
    EXPECT_EQ(listener.request(), 12u);
    EXPECT_EQ(listener.secondWord(), 0xFFFFFFFFu);
}

TEST(InstanceProbe, NothingListeningOrABadAddressMeansNoOtherCopy) {
    EXPECT_EQ(ProbeRunningInstance("127.0.0.1", testsupport::UnusedLoopbackPort()), 0);
    EXPECT_EQ(ProbeRunningInstance("not an address", kDefaultProbePort), 0);
}

class FileCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxEcho(false);
        plat::TakeShownMessageBoxes();
    }
    void TearDown() override { plat::SetMessageBoxEcho(true); }
    std::string P(const char* name) { return (dir.path() / name).string(); }
    testsupport::ScratchDir dir;
};

TEST_F(FileCopyTest, CopiesWholeBlocksAndTheRest) {
    // No data, one byte under 40000, exactly 40000, and two such blocks with 20000 bytes left
    // over.
    for (std::size_t length : {std::size_t{0}, std::size_t{39999}, std::size_t{40000}, std::size_t{100000}}) {
        std::string bytes(length, '\0');
        // i * 7 alone repeats every 256 bytes; i / 300 shifts the pattern so that misplaced data
        // is likelier to show.
        for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i * 7 + i / 300);
        testsupport::WriteWholeFile(dir.path() / "from.bin", bytes);
        // Starting at -5 proves that the copy itself sets 100, even for the empty file.
        std::atomic<std::int32_t> wide{-5};
        std::atomic<std::int16_t> narrow{-5};
        EXPECT_EQ(CopyFileBlocks(P("from.bin").c_str(), P("a.bin").c_str()), 1);
        EXPECT_EQ(CopyFileWithProgress(P("from.bin").c_str(), P("b.bin").c_str(), &wide), 1);
        EXPECT_EQ(CopyFileWithShortProgress(P("from.bin").c_str(), P("c.bin").c_str(), &narrow), 1);
        for (const char* name : {"a.bin", "b.bin", "c.bin"})
            EXPECT_EQ(testsupport::ReadWholeFile(dir.path() / name), bytes) << name << " " << length;
        EXPECT_EQ(wide, 100);
        EXPECT_EQ(narrow, 100);
    }
    EXPECT_TRUE(plat::TakeShownMessageBoxes().empty());
}

TEST_F(FileCopyTest, MissingSourceMakesNoTarget) {
    // A stale 55 shows that a failed copy still resets the percentage.
    std::atomic<std::int32_t> percent{55};
    EXPECT_EQ(CopyFileWithProgress(P("none.bin").c_str(), P("to.bin").c_str(), &percent), -1);
    EXPECT_EQ(percent, 0);
    EXPECT_FALSE(fs::exists(dir.path() / "to.bin"));
    auto shown = plat::TakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "ERROR");
    EXPECT_EQ(shown[0].text, "from-file not exist! (1)");
}

TEST_F(FileCopyTest, TargetThatCannotBeOpenedIsReported) {
    testsupport::WriteWholeFile(dir.path() / "from.bin", "abc");
    // A directory of that name cannot be opened for writing, whatever the user's rights.
    fs::create_directory(dir.path() / "to.bin");
    EXPECT_EQ(CopyFileBlocks(P("from.bin").c_str(), P("to.bin").c_str()), -1);
    auto shown = plat::TakeShownMessageBoxes();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, "to-file can not open!");
}

// A write that stops half-way (a file size limit) is reported as such, and the partial
// target is deleted.
TEST_F(FileCopyTest, ShortWriteIsReportedAndThePartialTargetDeleted) {
    testsupport::WriteWholeFile(dir.path() / "big.bin", std::string(90000, 'b'));
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Writing past the limit raises SIGXFSZ, which by default ends the process; ignored, it leaves
    // the write to fail normally.
    sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit drops, so it can be raised again. The first 40000 bytes fit; the second
    // block stops after 10000.
    small.rlim_cur = 50000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::atomic<std::int32_t> percent{0};
    int result = CopyFileWithProgress(P("big.bin").c_str(), P("to.bin").c_str(), &percent);
    // The limit holds for the whole process, so it is lifted before the checks and later tests
    // write anything.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(percent, 50);  // the first block of two went through
    EXPECT_FALSE(fs::exists(dir.path() / "to.bin"));
    auto shown = plat::TakeShownMessageBoxes();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().caption, "ERROR");
    EXPECT_EQ(shown.back().text, "to-file write error!");
}

}  // namespace
