/*
 * Checks the journal on disk byte by byte: the form of its lines, how the file is made, when it is
 * turned over to journal.prv, and that lines of two threads stay whole. The fixture lays out a
 * runtime tree in a scratch folder, works from its release folder and stops the clock, so that the
 * expected text can be written out literally. Each test then calls the journal functions and reads
 * the files back from the params folder.
 */
#include "holdrix/base/journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include "holdrix/base/settings.h"
#include "platform/kernel/clock.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

class Journal : public ::testing::Test {
protected:
    void SetUp() override {
        release = testsupport::InstallRuntimeTree(dir.path());
        // The ini path below is relative to the release folder, so the working folder has to
        // change before the settings are built.
        cwd = std::make_unique<testsupport::WorkingDir>(release);
        settings = std::make_unique<SETTINGS_TYPE>("..\\params\\Corventa.ini");
        Settings = settings.get();
        // The fields are year, month, day of the week, day, hour, minute, second and millisecond:
        // Tuesday (2), 8 December 2026, 09:05:03.
        plat::SetTestClock({2026, 12, 8, 2, 9, 5, 3, 0});
    }
    void TearDown() override {
        plat::UseRealClock();
        // The object belongs to the fixture and is destroyed after TearDown, so the global pointer
        // is cleared first.
        Settings = nullptr;
    }
    fs::path JournalFile(const char* name) const { return dir.path() / "params" / name; }

    // Members are destroyed from the last up: the settings and the working-folder object end
    // before the scratch folder they depend on.
    testsupport::ScratchDir dir;
    fs::path release;
    std::unique_ptr<testsupport::WorkingDir> cwd;
    std::unique_ptr<SETTINGS_TYPE> settings;
};

// The head of a newly made journal: 65 dashes and CR LF, written once before the first line.
const std::string kDashes = std::string(65, '-') + "\r\n";

TEST_F(Journal, LinesAreByteExact) {
    WriteJournal("hello");
    // 61000 ms is one minute and one second, so 09:05:03 becomes 09:06:04 in the second line. That
    // line has no dashes before it, because the file already exists.
    plat::AdvanceTestClock(61000);
    WriteJournalEntry("  -> Trend");
    EXPECT_EQ(ReadWholeFile(JournalFile("journal.txt")),
              kDashes + "/2026.12.08/ <09:05.03>  ---> hello\r\n" + "/2026.12.08/ <09:06.04>  --->   -> Trend\r\n");
}

// A link left where the journal goes (another account's, in a folder open to it) is never
// followed: the file it names neither grows nor is made, and the line is said lost; a journal
// made anew is the user's alone (0600). hx-analyse, which keeps its journal in the current
// folder, makes none through a link there either.
TEST_F(Journal, APlantedLinkIsNotFollowedAndANewJournalIsTheUsersAlone) {
    // The two targets cover both ways a followed link would show: victim.txt exists and would
    // grow, never.txt does not exist and would be created.
    const fs::path victim = dir.path() / "victim.txt", never = dir.path() / "never.txt";
    WriteWholeFile(victim, "private\n");
    fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write);
    // With mask 022 a file made with ordinary rights would come out readable by others, so the
    // 0600 expected below can only come from the mode the journal itself asks for.
    const mode_t mask = umask(022);
    for (const fs::path& target : {victim, never}) {
        SCOPED_TRACE(target.string());
        fs::create_symlink(target, JournalFile("journal.txt"));
        WriteJournal("through a link");
        EXPECT_TRUE(fs::is_symlink(JournalFile("journal.txt")));
        // The link is taken away so that the next round, and the fresh journal after the loop,
        // find the name free.
        fs::remove(JournalFile("journal.txt"));
    }
    EXPECT_EQ(ReadWholeFile(victim), "private\n");
    EXPECT_FALSE(fs::exists(never));
    WriteJournal("made anew");
    EXPECT_EQ(fs::status(JournalFile("journal.txt")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadWholeFile(JournalFile("journal.txt")), kDashes + "/2026.12.08/ <09:05.03>  ---> made anew\r\n");

    const fs::path folder = dir.path() / "run";
    fs::create_directory(folder);
    fs::create_symlink(never, folder / "journal.txt");
    // Starts at -1 so that the expected 1 has to come from the command itself.
    int code = -1;
    testsupport::RunCommand("cd '" + folder.string() + "' && '" + HOLDRIX_BINARY_DIR + "/bin/hx-analyse' none.X00",
                            &code, dir.path() / "err.txt");
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(fs::exists(never));
    // The mask belongs to the whole process and would otherwise reach later tests. The checks
    // above are EXPECTs, which do not return early and skip this line.
    umask(mask);
}

// The move to "journal.prv" refused (a folder of that name stands there, which no rename
// replaces): the journal is kept whole, goes on, and says why.
TEST_F(Journal, AJournalThatCannotBecomeThePreviousOneIsKept) {
    // One byte over the 4000000 that are still left alone, so RotateJournal does try the move.
    const std::string full(4000001, 'c');
    WriteWholeFile(JournalFile("journal.txt"), full);
    fs::create_directory(JournalFile("journal.prv"));
    WriteWholeFile(JournalFile("journal.prv") / "kept", "x");
    RotateJournal();
    WriteJournal("start");
    const std::string now = ReadWholeFile(JournalFile("journal.txt"));
    ASSERT_GT(now.size(), full.size());
    // The old content must still be the unchanged beginning of the file; what follows it is the
    // refusal with its reason, and the new line.
    EXPECT_EQ(now.substr(0, full.size()), full);
    const std::string added = now.substr(full.size());
    EXPECT_NE(added.find("  ->-> journal not turned over: "), std::string::npos) << added;
    EXPECT_NE(added.find("journal.prv"), std::string::npos) << added;
    EXPECT_NE(added.find("---> start\r\n"), std::string::npos) << added;
    EXPECT_TRUE(fs::is_directory(JournalFile("journal.prv")));
}

// The limit from both sides: 4000000 bytes stay in place, 4000001 are moved.
TEST_F(Journal, RotatesFromExactly4000001Bytes) {
    WriteWholeFile(JournalFile("journal.txt"), std::string(4000000, 'a'));
    RotateJournal();
    EXPECT_EQ(fs::file_size(JournalFile("journal.txt")), 4000000u);
    EXPECT_FALSE(fs::exists(JournalFile("journal.prv")));

    WriteWholeFile(JournalFile("journal.txt"), std::string(4000001, 'b'));
    WriteWholeFile(JournalFile("journal.prv"), "older");
    RotateJournal();
    EXPECT_FALSE(fs::exists(JournalFile("journal.txt")));
    // The exact size shows that the earlier journal.prv was replaced: appending to "older" would
    // give 4000006 bytes.
    EXPECT_EQ(fs::file_size(JournalFile("journal.prv")), 4000001u);
    WriteJournal("start");
    EXPECT_EQ(ReadWholeFile(JournalFile("journal.txt")), kDashes + "/2026.12.08/ <09:05.03>  ---> start\r\n");
}

// The clock stands still, so all 2000 lines share one prefix and any mixing of two writers shows
// up as a line that does not match.
TEST_F(Journal, TwoThreadsWriteWholeLines) {
    auto writer = [](char tag) {
        std::string text(40, tag);
        for (int i = 0; i < 1000; ++i) WriteJournal(text.c_str());
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    std::istringstream in(ReadWholeFile(JournalFile("journal.txt")));
    std::string line;
    std::getline(in, line);
    // getline drops only the LF, so the CR is still at the end of the line. If both threads had
    // written the dashes, the second row of them would fail the prefix check in the loop.
    EXPECT_EQ(line + "\n", kDashes.substr(0, 65) + "\r\n");
    int counts[2] = {0, 0};
    while (std::getline(in, line)) {
        const std::string prefix = "/2026.12.08/ <09:05.03>  ---> ";
        ASSERT_EQ(line.rfind(prefix, 0), 0u);
        std::string text = line.substr(prefix.size());
        // Besides finding torn lines, this keeps the index below at 0 or 1.
        ASSERT_TRUE(text == std::string(40, 'a') + "\r" || text == std::string(40, 'b') + "\r") << text;
        ++counts[text[0] - 'a'];
    }
    EXPECT_EQ(counts[0], 1000);
    EXPECT_EQ(counts[1], 1000);
}
