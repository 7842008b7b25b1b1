// The memory-resident working files: allocation by physical memory, the slot operations on
// the buffers, load, reload and write-back through the temporary files.
#include "holdrix/base/memory_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "holdrix/base/memory_files_fill.h"
#include "holdrix/resources/program_resources.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/memory.h"
#include "platform/ui/automation.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/system_message_box.h"
#include "foreign_lock.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kX = 4096, kY = 8192, kQ = 2048;

class MemoryFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ResetThreadUi();
        plat::ClearAutomationScript();
        plat::TakeAutomationRecord();
        InstallProgramResources();
        // The copy worker's waits pass at once on the test clock.
        plat::SetTestClock({2026, 12, 12, 6, 8, 0, 0, 0});
        plat::SetMessageBoxEcho(false);
        plat::TakeShownMessageBoxes();
        plat::SetPhysicalMemoryOverride(512ull << 20);
        SetMemoryFileSizes(kX, kY, kQ);
        AllocMemoryFiles();
        ASSERT_EQ(MemFiles.available, 1);
    }
    void TearDown() override {
        FreeMemoryFiles();
        SetMemoryFileSizes(kDefaultXBufferSize, kDefaultYBufferSize, kDefaultQBufferSize);
        plat::SetPhysicalMemoryOverride(0);
        plat::SetMessageBoxEcho(true);
        plat::UseRealClock();
        plat::ResetThreadUi();
    }
    // A record "rec.xab" with x and y files (and q when given) in the scratch folder.
    std::string MakeRecord(const std::string& x, const std::string& y, const std::string* q = nullptr) {
        testsupport::WriteWholeFile(dir.path() / "rec.xab", x);
        testsupport::WriteWholeFile(dir.path() / "rec.yab", y);
        if (q) testsupport::WriteWholeFile(dir.path() / "rec.qab", *q);
        return (dir.path() / "rec.xab").string();
    }
    std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto& b : plat::TakeShownMessageBoxes()) out.push_back(b.caption + " | " + b.text);
        return out;
    }
    testsupport::ScratchDir dir;
};

TEST_F(MemoryFilesTest, AllocatesOnlyAbove150MegabytesOfPhysicalMemory) {
    plat::SetPhysicalMemoryOverride(150ull << 20);
    AllocMemoryFiles();
    EXPECT_EQ(MemFiles.available, 0);
    EXPECT_EQ(MemFiles.file[kMemX].start, nullptr);
    // Unavailable: a load changes nothing and every access goes to the disk.
    std::string x = MakeRecord("abc", "y");
    EXPECT_EQ(LoadMemoryFiles(x.c_str()), 1);
    EXPECT_EQ(MemFiles.ramMode, 0);
    FileHandle h = xFileOpen(x.c_str(), "rb");
    EXPECT_GT(h, 30);
    char buf[3];
    EXPECT_EQ(xFileRead(buf, 1, 3, h), 3u);
    xFileClose(h);

    plat::SetPhysicalMemoryOverride((150ull << 20) + (1 << 20));
    AllocMemoryFiles();
    EXPECT_EQ(MemFiles.available, 1);
    EXPECT_EQ(MemFiles.file[kMemY].capEnd - MemFiles.file[kMemY].start, static_cast<long>(kY));
}

TEST_F(MemoryFilesTest, LoadsTheThreeFilesAndOpensThemBySlotIgnoringCase) {
    std::string q = "QQ";
    std::string x = MakeRecord("XXXX", "YYYYYY", &q);
    ASSERT_EQ(LoadMemoryFiles(x.c_str()), 1);
    EXPECT_EQ(MemFiles.ramMode, 1);
    EXPECT_EQ(MemFiles.file[kMemX].dataEnd - MemFiles.file[kMemX].start, 4);
    EXPECT_EQ(MemFiles.file[kMemY].dataEnd - MemFiles.file[kMemY].start, 6);
    EXPECT_EQ(MemFiles.file[kMemQ].dataEnd - MemFiles.file[kMemQ].start, 2);
    std::string other = (dir.path() / "REC.XAB").string();
    for (char& c : other) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(xFileOpen(x.c_str(), "rb"), 1);
    EXPECT_EQ(xFileOpen((dir.path() / "REC.YAB").string().c_str(), "rb"), 11);
    EXPECT_EQ(xFileOpen((dir.path() / "rec.qab").string().c_str(), "r+b"), 21);
    xFileClose(1);
    // The disk may change now: the buffers answer.
    testsupport::WriteWholeFile(dir.path() / "rec.xab", "changed");
    FileHandle h = xFileOpen(x.c_str(), "rb");
    EXPECT_EQ(h, 1);
    char buf[8] = {};
    EXPECT_EQ(xFileRead(buf, 1, 8, h), 4u);
    EXPECT_EQ(std::string(buf), "XXXX");
    // A name that is none of the three goes to the file layer.
    testsupport::WriteWholeFile(dir.path() / "other.dat", "o");
    FileHandle disk = xFileOpen((dir.path() / "other.dat").string().c_str(), "rb");
    EXPECT_GT(disk, 30);
    EXPECT_EQ(xFileClose(disk), 0);
}

TEST_F(MemoryFilesTest, LoadRefusesWhatDoesNotFitOrIsNoRecordingName) {
    EXPECT_EQ(LoadMemoryFiles((dir.path() / "rec.yab").string().c_str()), 0);
    EXPECT_EQ(MemFiles.ramMode, 0);
    EXPECT_EQ(LoadMemoryFiles((dir.path() / "missing.xab").string().c_str()), 0);
    // A file exactly as long as its buffer does not fit; one byte less does.
    std::string x = MakeRecord(std::string(kX, 'x'), "");
    EXPECT_EQ(LoadMemoryFiles(x.c_str()), 0);
    EXPECT_EQ(MemFiles.ramMode, 0);
    x = MakeRecord(std::string(kX - 1, 'x'), std::string(kY, 'y'));
    EXPECT_EQ(LoadMemoryFiles(x.c_str()), 0);  // the y file does not fit
    EXPECT_EQ(MemFiles.ramMode, 0);
    x = MakeRecord(std::string(kX - 1, 'x'), std::string(kY - 1, 'y'));
    EXPECT_EQ(LoadMemoryFiles(x.c_str()), 1);
    EXPECT_EQ(MemFiles.ramMode, 1);
    // Off RAM mode, the record is read from disk.
    EXPECT_TRUE(Boxes().empty());
}

// Ten slots a file: the eleventh open of one file shows the message once (captioned by the
// file) and gets the file on disk; the other files keep their own ten slots.
TEST_F(MemoryFilesTest, EleventhOpenOfOneFileGoesToTheDisk) {
    std::string q = "Q";
    std::string x = MakeRecord("X", "Y", &q);
    ASSERT_EQ(LoadMemoryFiles(x.c_str()), 1);
    const struct {
        const char* name;
        FileHandle first;
        const char* caption;
        const char* onDisk;
    } cases[] = {
        {"REC.XAB", 1, "xFileOpen", "X"},  // in another letter case too
        {"rec.yab", 11, "yFileOpen", "Y"},
        {"rec.qab", 21, "qFileOpen", "Q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir.path() / c.name).string();
        for (FileHandle i = 0; i < 10; ++i) EXPECT_EQ(xFileOpen(path.c_str(), "rb"), c.first + i);
        FileHandle disk = xFileOpen(path.c_str(), "rb");
        EXPECT_GT(disk, 30);
        EXPECT_EQ(Boxes(), (std::vector<std::string>{std::string(c.caption) + " | MAX_HANDLE overstep!"}));
        char byte = 0;
        EXPECT_EQ(xFileRead(&byte, 1, 1, disk), 1u);
        EXPECT_EQ(byte, c.onDisk[0]);
        xFileClose(disk);
        xFileClose(c.first + 3);
        EXPECT_EQ(xFileOpen(path.c_str(), "rb"), c.first + 3);
    }
}

TEST_F(MemoryFilesTest, ReadsWholeItemsAndSeeksWithinTheBuffer) {
    std::string x = MakeRecord(std::string(250, 'a'), "");
    ASSERT_EQ(LoadMemoryFiles(x.c_str()), 1);
    FileHandle h = xFileOpen(x.c_str(), "rb");
    char buf[1000];
    // 10 items of 100 bytes with 250 left: 2 items, position 200.
    EXPECT_EQ(xFileRead(buf, 100, 10, h), 2u);
    EXPECT_EQ(xFileTell(h), 200);
    EXPECT_EQ(xFileRead(buf, 100, 1, h), 0u);  // 50 bytes are no whole item
    EXPECT_EQ(xFileRead(buf, 10, 10, h), 5u);
    EXPECT_EQ(xFileTell(h), 250);
    EXPECT_EQ(xFileRead(buf, 1, 1, h), 0u);
    // Seeks: from the start and from the data end; outside the buffer is refused.
    EXPECT_EQ(xFileSeek(h, -50, 2), 0);
    EXPECT_EQ(xFileTell(h), 200);
    EXPECT_EQ(xFileSeek(h, -1, 0), -1);
    EXPECT_EQ(xFileSeek(h, static_cast<long>(kX) + 1, 0), -1);
    EXPECT_EQ(xFileSeek(h, -251, 2), -1);
    EXPECT_EQ(xFileTell(h), 200);
    EXPECT_EQ(xFileSeek(h, 300, 0), 0);
    EXPECT_EQ(xFileRead(buf, 1, 10, h), 0u);  // past the data end
    EXPECT_EQ(xFileSeek(h, 0, 1), -1);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"xFileSeek | Seek Origin Error!"}));
    EXPECT_EQ(xFileTell(h), 300);
    // A slot that is not open does nothing.
    EXPECT_EQ(xFileRead(buf, 1, 1, 5), 0u);
    EXPECT_EQ(xFileTell(5), 0);
    EXPECT_EQ(f_FileWrite(buf, 1, 1, 5), 0u);
    EXPECT_EQ(MemFiles.file[kMemX].modified, 0);
}

TEST_F(MemoryFilesTest, WritesGrowTheDataFillGapsAndStopAtTheCapacity) {
    std::string x = MakeRecord("0123456789", "");
    ASSERT_EQ(LoadMemoryFiles(x.c_str()), 1);
    FileHandle h = xFileOpen(x.c_str(), "r+b");
    EXPECT_EQ(f_FileWrite("ab", 1, 2, h), 2u);
    EXPECT_EQ(MemFiles.file[kMemX].modified, 1);
    EXPECT_EQ(MemFiles.file[kMemX].dataEnd - MemFiles.file[kMemX].start, 10);
    ASSERT_EQ(xFileSeek(h, 14, 0), 0);
    EXPECT_EQ(f_FileWrite("zz", 2, 1, h), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(MemFiles.file[kMemX].start), 16),
              std::string("ab23456789") + std::string(4, '\0') + "zz");
    // A write that would reach the capacity end is refused whole.
    ASSERT_EQ(xFileSeek(h, 0, 2), 0);
    std::vector<char> big(kX - 16, 'b');
    EXPECT_EQ(f_FileWrite(big.data(), 1, big.size(), h), 0u);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"f_FileWrite | Not enough memory!"}));
    EXPECT_EQ(f_FileWrite(big.data(), 1, big.size() - 1, h), big.size() - 1);
    EXPECT_EQ(MemFiles.file[kMemX].dataEnd, MemFiles.file[kMemX].capEnd - 1);
}

// The mode of an open is not looked at: "wb" keeps the buffer and "rb" writes. A writer
// that makes the file anew empties the buffer itself.
// While another run holds the recording's lock (it analyses it), nothing is written back
// over its files; the buffers stay modified and go back once the lock is gone.
TEST_F(MemoryFilesTest, NoWriteBackOverARecordingAnotherRunAnalyses) {
    std::string q = "0123456789";
    std::string x = MakeRecord("X", "Y", &q);
    ASSERT_EQ(LoadMemoryFiles(x.c_str()), 1);
    const std::string qPath = (dir.path() / "rec.qab").string();
    FileHandle h = xFileOpen(qPath.c_str(), "rb");
    EXPECT_EQ(f_FileWrite("ab", 1, 2, h), 2u);
    xFileClose(h);
    {
        testsupport::FOREIGN_LOCK other(testsupport::StandingLock(x, "recording"));
        ASSERT_TRUE(other.held());
        EXPECT_EQ(FlushMemoryFiles(), -1);
        EXPECT_EQ(testsupport::ReadWholeFile(qPath), q);
        EXPECT_EQ(MemFiles.file[kMemQ].modified, 1);
    }
    EXPECT_EQ(FlushMemoryFiles(), 1);
    EXPECT_EQ(testsupport::ReadWholeFile(qPath), "ab23456789");
    EXPECT_EQ(testsupport::FilesEndingIn(dir.path(), ".__q"), "");
}

TEST_F(MemoryFilesTest, OpenModesAreNotLookedAtAndEmptyingIsExplicit) {
    std::string q = "0123456789";
    std::string x = MakeRecord("X", "Y", &q);
    ASSERT_EQ(LoadMemoryFiles(x.c_str()), 1);
    const std::string qPath = (dir.path() / "rec.qab").string();
    for (const char* mode : {"wb", "w+b", "ab", "rb", "w"}) {
        SCOPED_TRACE(mode);
        FileHandle h = xFileOpen(qPath.c_str(), mode);
        ASSERT_TRUE(IsMemoryFileHandle(h));
        EXPECT_EQ(xFileTell(h), 0);
        EXPECT_EQ(MemFiles.file[kMemQ].dataEnd - MemFiles.file[kMemQ].start, 10);
        EXPECT_EQ(MemFiles.file[kMemQ].modified, 0);
        xFileClose(h);
    }
    FileHandle h = xFileOpen(qPath.c_str(), "rb");
    EXPECT_EQ(f_FileWrite("ab", 1, 2, h), 2u);
    xFileClose(h);
    EXPECT_EQ(FlushMemoryFiles(), 1);
    EXPECT_EQ(testsupport::ReadWholeFile(qPath), "ab23456789");

    h = xFileOpen(qPath.c_str(), "w+b");
    ASSERT_EQ(xFileSeek(h, 4, 0), 0);
    EXPECT_EQ(EmptyMemoryFile(h), 1);
    EXPECT_EQ(xFileTell(h), 0);
    EXPECT_EQ(f_FileWrite("abc", 1, 3, h), 3u);
    xFileClose(h);
    EXPECT_EQ(FlushMemoryFiles(), 1);
    EXPECT_EQ(testsupport::ReadWholeFile(qPath), "abc");
    // Even an empty rewrite is a change that reaches the disk.
    h = xFileOpen(qPath.c_str(), "w+b");
    EXPECT_EQ(EmptyMemoryFile(h), 1);
    xFileClose(h);
    EXPECT_EQ(MemFiles.file[kMemQ].modified, 1);
    EXPECT_EQ(FlushMemoryFiles(), 1);
    EXPECT_EQ(testsupport::ReadWholeFile(qPath), "");
    // Only an open slot is emptied.
    EXPECT_EQ(EmptyMemoryFile(h), 0);
    EXPECT_EQ(EmptyMemoryFile(0), 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MemoryFilesTest, MissingQFileLoadsEmptyAndTheWriteBackCreatesIt) {
    std::string x = MakeRecord("XX", "YY");
    ASSERT_EQ(LoadMemoryFiles(x.c_str()), 1);
    EXPECT_EQ(MemFiles.file[kMemQ].dataEnd, MemFiles.file[kMemQ].start);
    FileHandle h = xFileOpen((dir.path() / "rec.qab").string().c_str(), "r+b");
    ASSERT_EQ(h, 21);
    EXPECT_EQ(f_FileWrite("mix", 1, 3, h), 3u);
    xFileClose(h);
    EXPECT_EQ(FlushMemoryFiles(), 1);
    EXPECT_EQ(testsupport::ReadWholeFile(dir.path() / "rec.qab"), "mix");
    EXPECT_EQ(MemFiles.file[kMemQ].modified, 0);
    // Only the modified file was rewritten, and no temporary file is left.
    EXPECT_FALSE(fs::exists(dir.path() / "tmp_q.__q"));
    EXPECT_FALSE(fs::exists(dir.path() / "tmp_x.__x"));
    // The copy dialog showed the write with the file's stored name.
    bool sawWrite = false;
    for (const auto& e : plat::TakeAutomationRecord()) sawWrite |= e.kind == "dialog" && e.id == 357;
    EXPECT_TRUE(sawWrite);
}

TEST_F(MemoryFilesTest, LoadingTheSameRecordTwiceKeepsTheBuffers) {
    std::string x = MakeRecord("XX", "YY");
    ASSERT_EQ(LoadMemoryFiles(x.c_str()), 1);
    FileHandle h = xFileOpen(x.c_str(), "r+b");
    f_FileWrite("Z", 1, 1, h);
    xFileClose(h);
    plat::TakeAutomationRecord();
    std::string upper = x;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(LoadMemoryFiles(x.c_str()), 1);
    EXPECT_TRUE(plat::TakeAutomationRecord().empty());  // no copy dialog: nothing read
    EXPECT_EQ(MemFiles.file[kMemX].start[0], 'Z');
    EXPECT_EQ(MemFiles.file[kMemX].modified, 1);
    // Reload drops the change and reads the disk again.
    EXPECT_EQ(ReloadMemoryFiles(), 1);
    EXPECT_EQ(MemFiles.file[kMemX].start[0], 'X');
    EXPECT_EQ(MemFiles.file[kMemX].modified, 0);
}

TEST_F(MemoryFilesTest, AnotherRecordWritesTheFirstBack) {
    std::string x = MakeRecord("XX", "YY");
    ASSERT_EQ(LoadMemoryFiles(x.c_str()), 1);
    FileHandle h = xFileOpen((dir.path() / "rec.yab").string().c_str(), "r+b");
    f_FileWrite("W", 1, 1, h);
    testsupport::WriteWholeFile(dir.path() / "two.xcd", "2X");
    ASSERT_EQ(LoadMemoryFiles((dir.path() / "two.xcd").string().c_str()), 1);
    EXPECT_EQ(testsupport::ReadWholeFile(dir.path() / "rec.yab"), "WY");
    EXPECT_EQ(MemFiles.slot[11].inUse, 0);  // the slots of the old record are gone
    EXPECT_EQ(std::string(reinterpret_cast<char*>(MemFiles.file[kMemX].start), 2), "2X");
}

// The write-back hits a file size limit half-way: the old file stays whole, the buffer stays
// modified, and a later write-back (the limit gone) succeeds.
TEST_F(MemoryFilesTest, InterruptedWriteBackLeavesTheOldFileIntact) {
    std::string x = MakeRecord(std::string(3000, 'o'), "YY");
    ASSERT_EQ(LoadMemoryFiles(x.c_str()), 1);
    FileHandle h = xFileOpen(x.c_str(), "r+b");
    std::string fresh(3000, 'n');
    f_FileWrite(fresh.data(), 1, fresh.size(), h);
    xFileClose(h);

    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int result = FlushMemoryFiles();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);

    EXPECT_EQ(result, -1);
    EXPECT_EQ(MemFiles.file[kMemX].modified, 1);
    EXPECT_EQ(testsupport::ReadWholeFile(dir.path() / "rec.xab"), std::string(3000, 'o'));
    EXPECT_FALSE(fs::exists(dir.path() / "tmp_x.__x"));
    auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].rfind("FILE I/O | Could not write to file", 0), 0u) << boxes[0];

    EXPECT_EQ(FlushMemoryFiles(), 1);
    EXPECT_EQ(testsupport::ReadWholeFile(dir.path() / "rec.xab"), fresh);
    EXPECT_EQ(MemFiles.file[kMemX].modified, 0);
}

// A write-back that fails leaves the old file on disk and says so; the other record is
// loaded all the same, and the next change of record writes back as usual.
TEST_F(MemoryFilesTest, AFailedWriteBackIsShownAndTheNextRecordLoads) {
    std::string x = MakeRecord("XX", "YY");
    ASSERT_EQ(LoadMemoryFiles(x.c_str()), 1);
    FileHandle h = xFileOpen(x.c_str(), "r+b");
    f_FileWrite("N", 1, 1, h);
    // The temporary file cannot be made: a folder holds its name.
    fs::create_directory(dir.path() / "tmp_x.__x");
    testsupport::WriteWholeFile(dir.path() / "two.xcd", "2X");
    EXPECT_EQ(LoadMemoryFiles((dir.path() / "two.xcd").string().c_str()), 1);
    auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "FILE I/O | The changes of " + x +
                                " could not be written back; the file keeps its earlier contents.");
    EXPECT_EQ(testsupport::ReadWholeFile(dir.path() / "rec.xab"), "XX");
    EXPECT_EQ(MemFiles.ramMode, 1);
    EXPECT_STREQ(MemFiles.file[kMemX].diskPath, (dir.path() / "two.xcd").string().c_str());
    EXPECT_EQ(MemFiles.file[kMemX].start[0], '2');
    EXPECT_FALSE(MemoryFilesModified());

    // The way is free again: a change of the second record reaches the disk at the next load.
    fs::remove(dir.path() / "tmp_x.__x");
    h = xFileOpen((dir.path() / "two.xcd").string().c_str(), "r+b");
    f_FileWrite("3", 1, 1, h);
    xFileClose(h);
    EXPECT_EQ(LoadMemoryFiles(x.c_str()), 1);
    EXPECT_EQ(testsupport::ReadWholeFile(dir.path() / "two.xcd"), "3X");
    EXPECT_TRUE(Boxes().empty());
}

// A file that another program changed on the disk after the load is not written over: the
// write-back refuses the whole set (the other files stay as they were too), says so once,
// and the buffers stay modified.
TEST_F(MemoryFilesTest, AFileChangedOnTheDiskByAnotherProgramIsNotWrittenOver) {
    std::string q = "QQ";
    std::string x = MakeRecord("XX", "YY", &q);
    ASSERT_EQ(LoadMemoryFiles(x.c_str()), 1);
    const fs::path yPath = dir.path() / "rec.yab";
    for (const char* name : {"rec.xab", "rec.yab"}) {
        FileHandle h = xFileOpen((dir.path() / name).string().c_str(), "r+b");
        f_FileWrite("M", 1, 1, h);
        xFileClose(h);
    }
    // The other program replaces Y with a file of the same size.
    testsupport::WriteWholeFile(dir.path() / "other", "OY");
    fs::rename(dir.path() / "other", yPath);
    EXPECT_EQ(FlushMemoryFiles(), -1);
    EXPECT_EQ(FlushMemoryFiles(), -1);
    EXPECT_EQ(testsupport::ReadWholeFile(yPath), "OY");
    EXPECT_EQ(testsupport::ReadWholeFile(x), "XX");
    EXPECT_EQ(MemFiles.file[kMemX].modified, 1);
    EXPECT_EQ(MemFiles.file[kMemY].modified, 1);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"FILE I/O | Another program changed \"" + yPath.string() +
                                                 "\" on the disk after this record was opened. The changes made here "
                                                 "were not written over it; open the record again to see that change."}));
    EXPECT_EQ(testsupport::FilesEndingIn(dir.path(), ".old") + testsupport::FilesEndingIn(dir.path(), ".set") +
                  testsupport::FilesEndingIn(dir.path(), ".__x"),
              "");
    // Opened again, the record shows the other program's file, and a change goes back.
    EXPECT_EQ(ReloadMemoryFiles(), 1);
    FileHandle h = xFileOpen(yPath.string().c_str(), "r+b");
    xFileSeek(h, 1, 0);
    f_FileWrite("2", 1, 1, h);
    xFileClose(h);
    EXPECT_EQ(FlushMemoryFiles(), 1);
    EXPECT_EQ(testsupport::ReadWholeFile(yPath), "O2");
    // A change in place (same name, same size) is seen as well.
    h = xFileOpen(yPath.string().c_str(), "r+b");
    f_FileWrite("3", 1, 1, h);
    xFileClose(h);
    {
        FILE* f = std::fopen(yPath.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fputs("P", f);
        std::fclose(f);
    }
    EXPECT_EQ(FlushMemoryFiles(), -1);
    EXPECT_EQ(testsupport::ReadWholeFile(yPath), "P2");
}

// The states a write-back cut short can leave, and what the next open makes of them. The set
// file lists the set; X and Y had earlier files (kept under ".old" as hard links), Q is new.
TEST_F(MemoryFilesTest, AWriteBackCutShortIsSettledAtTheNextOpen) {
    const std::string x = (dir.path() / "rec.xab").string();
    const fs::path d = dir.path();
    enum Done { kNoSetFile, kHalfSetFile, kNoneRenamed, kXRenamed, kXYRenamed, kAllRenamed };
    const struct {
        Done done;
        const char* x;
        const char* y;
        const char* q;  // "-": no file
        const char* says;
        const char* left;  // second names left for the load's removal of analysis leftovers
    } cases[] = {
        {kNoSetFile, "x1", "y1", "-", "", "rec.yab.old"},
        {kHalfSetFile, "x1", "y1", "-", "", "rec.yab.old"},
        {kNoneRenamed, "x1", "y1", "-", "cut short between its files; the earlier files were put back", ""},
        {kXRenamed, "x1", "y1", "-", "cut short between its files; the earlier files were put back", ""},
        {kXYRenamed, "x1", "y1", "-", "cut short between its files; the earlier files were put back", ""},
        {kAllRenamed, "x2", "y2", "q2", "cut short after all of them were written; the record keeps them", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.done));
        for (const auto& f : fs::directory_iterator(d)) fs::remove_all(f.path());
        testsupport::WriteWholeFile(d / "rec.xab", "x1");
        testsupport::WriteWholeFile(d / "rec.yab", "y1");
        for (const char* name : {"tmp_x.__x", "tmp_y.__y", "tmp_q.__q"})
            testsupport::WriteWholeFile(d / name, std::string(name).substr(4, 1) + "2");
        fs::create_hard_link(d / "rec.xab", d / "rec.xab.old");
        fs::create_hard_link(d / "rec.yab", d / "rec.yab.old");
        if (c.done == kHalfSetFile) testsupport::WriteWholeFile(d / "rec.xab.set.tmp", "X 1\nY 1\nQ ");
        if (c.done >= kNoneRenamed) testsupport::WriteWholeFile(d / "rec.xab.set", "X 1\nY 1\nQ 0\nend\n");
        if (c.done >= kXRenamed) fs::rename(d / "tmp_x.__x", d / "rec.xab");
        if (c.done >= kXYRenamed) fs::rename(d / "tmp_y.__y", d / "rec.yab");
        if (c.done >= kAllRenamed) fs::rename(d / "tmp_q.__q", d / "rec.qab");
        const std::string said = RestoreWorkingFileSet(x.c_str());
        if (*c.says) {
            EXPECT_NE(said.find(c.says), std::string::npos) << said;
            EXPECT_EQ(said.rfind("The last write-back of the working files \"" + x + "\", \"", 0), 0u) << said;
        } else {
            EXPECT_EQ(said, "");
        }
        EXPECT_EQ(testsupport::ReadWholeFile(d / "rec.xab"), c.x);
        EXPECT_EQ(testsupport::ReadWholeFile(d / "rec.yab"), c.y);
        EXPECT_EQ(fs::exists(d / "rec.qab") ? testsupport::ReadWholeFile(d / "rec.qab") : "-", std::string(c.q));
        // No set file and none of its second names stays (without a set file the second
        // names of Y and Q may be an analysis run's: the load's removal of its leftovers
        // decides on them, as it decides on the folder's temporary files).
        EXPECT_EQ(testsupport::FilesEndingIn(d, ".old") + testsupport::FilesEndingIn(d, ".set") +
                      testsupport::FilesEndingIn(d, ".tmp"),
                  std::string(c.left));
        // Settled once: the next open finds nothing to say.
        EXPECT_EQ(RestoreWorkingFileSet(x.c_str()), "");
    }
}

// Files of several pieces: the load leaves their pieces to be read as they are needed. The
// thread that reads the pieces left is held back, so that the reads and writes below find
// their pieces unread; the first test lets it run at its end.
class LongMemoryFilesTest : public MemoryFilesTest {
protected:
    void SetUp() override {
        MemoryFilesTest::SetUp();
        HoldMemoryFillThread(true);
        SetMemoryFileSizes(16u << 20, 8u << 20, kQ);
        AllocMemoryFiles();
        ASSERT_EQ(MemFiles.available, 1);
    }
    void TearDown() override {
        MemoryFilesTest::TearDown();
        HoldMemoryFillThread(false);
    }
    // A file's bytes that differ from piece to piece and from file to file.
    static std::string Pattern(std::size_t length, unsigned seed) {
        std::string s(length, '\0');
        for (std::size_t i = 0; i < length; ++i)
            s[i] = static_cast<char>(((i + seed) * 2654435761u) >> 13);
        return s;
    }
    static std::string Read(FileHandle h, long at, std::size_t bytes) {
        std::string out(bytes, '\0');
        if (xFileSeek(h, at, 0) != 0) return "";
        out.resize(xFileRead(out.data(), 1, bytes, h));
        return out;
    }
};

TEST_F(LongMemoryFilesTest, PiecesReadLaterHoldTheFileAsItWasLoaded) {
    const std::string x = Pattern(5 * kMemFilePiece + 5, 1), y = Pattern(2 * kMemFilePiece + 77, 2);
    const std::string path = MakeRecord(x, y);
    ASSERT_EQ(LoadMemoryFiles(path.c_str()), 1);
    EXPECT_EQ(MemFiles.file[kMemX].dataEnd - MemFiles.file[kMemX].start, static_cast<long>(x.size()));
    // Other files take the record's names at once: the buffers keep what was loaded.
    testsupport::WriteWholeFile(dir.path() / "other", std::string(x.size(), 'E'));
    fs::rename(dir.path() / "other", dir.path() / "rec.xab");
    testsupport::WriteWholeFile(dir.path() / "other", "short");
    fs::rename(dir.path() / "other", dir.path() / "rec.yab");
    FileHandle hx = xFileOpen(path.c_str(), "rb");
    FileHandle hy = xFileOpen((dir.path() / "rec.yab").string().c_str(), "rb");
    ASSERT_TRUE(IsMemoryFileHandle(hx) && IsMemoryFileHandle(hy));
    // Across each boundary, from the last piece back, then a read over three pieces.
    for (long at = static_cast<long>(x.size()) - 3; at > 40; at -= static_cast<long>(kMemFilePiece))
        EXPECT_EQ(Read(hx, at - 40, 43), x.substr(static_cast<std::size_t>(at - 40), 43)) << at;
    EXPECT_EQ(Read(hy, 100, y.size()), y.substr(100));
    EXPECT_EQ(Read(hx, static_cast<long>(kMemFilePiece) - 1, 2 * kMemFilePiece + 2), x.substr(kMemFilePiece - 1, 2 * kMemFilePiece + 2));
    EXPECT_EQ(Read(hx, 0, x.size()), x);
    xFileClose(hx);
    xFileClose(hy);
    EXPECT_TRUE(MemoryFillDone());
    // With the thread: it reads every piece left, and a record loaded while it reads another
    // record's pieces gets its own file in the buffers.
    HoldMemoryFillThread(false);
    testsupport::WriteWholeFile(dir.path() / "rec.xab", x);
    testsupport::WriteWholeFile(dir.path() / "rec.yab", y);
    ASSERT_EQ(ReloadMemoryFiles(), 1);
    const std::string x2 = Pattern(3 * kMemFilePiece, 3);
    testsupport::WriteWholeFile(dir.path() / "two.xcd", x2);
    ASSERT_EQ(LoadMemoryFiles((dir.path() / "two.xcd").string().c_str()), 1);
    WaitForMemoryFill();
    ASSERT_TRUE(MemoryFillDone());
    EXPECT_TRUE(std::memcmp(MemFiles.file[kMemX].start, x2.data(), x2.size()) == 0);
    ASSERT_EQ(ReloadMemoryFiles(), 1);
    WaitForMemoryFill();
    ASSERT_TRUE(MemoryFillDone());
    EXPECT_TRUE(std::memcmp(MemFiles.file[kMemX].start, x2.data(), x2.size()) == 0);
    EXPECT_TRUE(Boxes().empty());
}

// Writes land in pieces not read yet and a shortened file is written past its new end: no
// piece read afterwards goes over them, and the write-back puts every byte on the disk.
TEST_F(LongMemoryFilesTest, WritesIntoUnreadPiecesAreKeptAndWrittenBack) {
    // Pieces 4 and 5 of X get no write: the write-back reads them.
    const std::string x = Pattern(6 * kMemFilePiece + 9, 4), y = Pattern(3 * kMemFilePiece, 5);
    const std::string path = MakeRecord(x, y);
    ASSERT_EQ(LoadMemoryFiles(path.c_str()), 1);
    FileHandle hx = xFileOpen(path.c_str(), "r+b");
    std::string want = x;
    for (std::size_t at : {3 * kMemFilePiece - 3, kMemFilePiece - 3, 6 * kMemFilePiece + 5}) {
        ASSERT_EQ(xFileSeek(hx, static_cast<long>(at), 0), 0);
        ASSERT_EQ(f_FileWrite("ABCDEFGH", 1, 8, hx), 8u);
        want.replace(at, 8, "ABCDEFGH");
    }
    xFileClose(hx);
    // Y: cut to one and a half pieces, then written one piece past its new end.
    const std::string yPath = (dir.path() / "rec.yab").string();
    const std::size_t cut = kMemFilePiece + kMemFilePiece / 2;
    ASSERT_EQ(ShortenMemoryFile(yPath.c_str(), cut), 1);
    FileHandle hy = xFileOpen(yPath.c_str(), "r+b");
    ASSERT_EQ(xFileSeek(hy, static_cast<long>(cut + kMemFilePiece), 0), 0);
    ASSERT_EQ(f_FileWrite("end", 1, 3, hy), 3u);
    xFileClose(hy);
    const std::string wantY = y.substr(0, cut) + std::string(kMemFilePiece, '\0') + "end";
    ASSERT_EQ(FlushMemoryFiles(), 1);
    EXPECT_TRUE(std::memcmp(MemFiles.file[kMemX].start, want.data(), want.size()) == 0);
    EXPECT_EQ(testsupport::ReadWholeFile(path), want);
    EXPECT_EQ(testsupport::ReadWholeFile(yPath), wantY);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(LongMemoryFilesTest, AFileMadeAnewKeepsNothingOfItsUnreadPieces) {
    const std::string x = Pattern(3 * kMemFilePiece, 7), y = Pattern(3 * kMemFilePiece + 1, 8);
    const std::string path = MakeRecord(x, y);
    ASSERT_EQ(LoadMemoryFiles(path.c_str()), 1);
    FileHandle hy = xFileOpen((dir.path() / "rec.yab").string().c_str(), "r+b");
    ASSERT_EQ(EmptyMemoryFile(hy), 1);
    ASSERT_EQ(f_FileWrite("new", 1, 3, hy), 3u);
    ASSERT_EQ(xFileSeek(hy, static_cast<long>(2 * kMemFilePiece), 0), 0);
    ASSERT_EQ(f_FileWrite("far", 1, 3, hy), 3u);
    xFileClose(hy);
    ASSERT_EQ(FlushMemoryFiles(), 1);
    EXPECT_EQ(testsupport::ReadWholeFile(dir.path() / "rec.yab"), "new" + std::string(2 * kMemFilePiece - 3, '\0') + "far");
    EXPECT_EQ(testsupport::ReadWholeFile(path), x);
}

}  // namespace
