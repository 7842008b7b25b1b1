// The mass-storage road on the simulated recorder of drive E: the vendor test, the verify
// sequences of the control calls, and write streams between the access notices.
#include "zeliolib/include/zeliolib.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "tools/zelmass/mass_recorder.h"
#include "zel_drives.h"

namespace fs = std::filesystem;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

namespace {

// Runs the public calls against a simulated recorder and judges them by the requests left in its
// log. NewRequests hands out what was logged since it was last asked, so each check covers the
// calls just made, while State interprets the whole log from its beginning and yields totals for
// the test. A test therefore has to collect, or deliberately drop, the requests of one step before
// it checks the next. File contents are checked separately, in the folder that stands for the
// drive's file system.
class MassStorage : public ZelDrives {
protected:
    // The requests since the last call.
    std::vector<std::string> NewRequests() {
        std::vector<std::string> all = Requests();
        std::vector<std::string> fresh(all.begin() + static_cast<long>(seen_), all.end());
        seen_ = all.size();
        return fresh;
    }
    SIM_MASS_STATE State() const { return SimMassInterpret(Requests()); }

private:
    // Number of log entries already handed out. It is used as an offset into the full list, so the
    // log must not be cut short within a test.
    std::size_t seen_ = 0;
};

// The notices that open and close an access. They must come in pairs, which State counts as
// open_accesses.
const std::vector<std::string> kBegin = {"verify 1 25"};
const std::vector<std::string> kEnd = {"verify 2 25"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

}  // namespace

TEST_F(MassStorage, OnlyTheExactVendorTextPasses) {
    struct Case {
        std::string vendor;
        int found;
    };
    // The match is exact in case, length and padding: seven letters and one space pass, while a
    // missing, doubled or leading space does not.
    const Case cases[] = {{"Stenvik ", 1},  {"Stenvik", 0}, {"stenvik ", 0}, {"Stenvik  ", 0},
                          {" Stenvik", 0}, {"Stenvic ", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("vendor \"" + c.vendor + "\"");
        SetVendor(c.vendor);
        char letters[32];
        EXPECT_EQ(zelGetConnectedMassStorageZELs(letters), c.found);
        EXPECT_STREQ(letters, c.found ? "e" : "");
        // Only a recorder's drive gets the access notices around a write stream.
        std::size_t before = Requests().size();
        // The open and close must succeed for a refused vendor too; what differs is whether the
        // log grows.
        ZelStream* s = zelfopen("E:\\PROBE.DAT", "wb");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(zelfclose(s), 0);
        EXPECT_EQ(Requests().size() > before, c.found == 1);
    }
}

TEST_F(MassStorage, FormatSendsTheNameAsParameterBytesThenTheFormatCommand) {
    EXPECT_EQ(zelformat("E:\\ZEL01"), 0);
    // 7 with 25 starts a parameter, each 27 carries one byte of it, and 4 with 25 gives the
    // command. The bytes 90 69 76 48 49 are "ZEL01" in ASCII without the drive prefix, and 0 ends
    // the name.
    const std::vector<std::string> expected = {"verify 7 25",  "verify 90 27", "verify 69 27", "verify 76 27",
                                               "verify 48 27", "verify 49 27", "verify 0 27",  "verify 4 25"};
    EXPECT_EQ(NewRequests(), expected);
    SIM_MASS_STATE state = State();
    EXPECT_EQ(state.formats, 1);
    EXPECT_EQ(state.format_name, "ZEL01");
    EXPECT_TRUE(state.problems.empty());

    // The drive alone: an empty name.
    EXPECT_EQ(zelformat("E:"), 0);
    EXPECT_EQ(NewRequests(), (std::vector<std::string>{"verify 7 25", "verify 0 27", "verify 4 25"}));
}

TEST_F(MassStorage, ClockSetSendsTheTimeMostSignificantByteFirst) {
    // Four different bytes make any swap visible: 0x01020304 goes out as 1, 2, 3, 4. Unlike a
    // name, the value has a fixed length and no closing 0.
    EXPECT_EQ(zelsetrtc("E:", 0x01020304u), 0);
    const std::vector<std::string> expected = {"verify 7 25", "verify 1 27", "verify 2 27",
                                               "verify 3 27", "verify 4 27", "verify 6 25"};
    EXPECT_EQ(NewRequests(), expected);
    // Each byte here is above 127, so a sign-extended byte would spoil the value that State puts
    // together again.
    EXPECT_EQ(zelsetrtc("E:", 0xA1B2C3D4u), 0);
    SIM_MASS_STATE state = State();
    EXPECT_TRUE(state.clock_set);
    EXPECT_EQ(state.clock, 0xA1B2C3D4u);
    EXPECT_TRUE(state.problems.empty());
}

TEST_F(MassStorage, ResetSyncAndDeviceReportSendTheirRequests) {
    EXPECT_EQ(zelreset("E:", 0), 0);
    EXPECT_EQ(NewRequests(), std::vector<std::string>{"verify 3 25"});
    EXPECT_EQ(zelsync("E:"), 0);
    EXPECT_EQ(NewRequests(), (std::vector<std::string>{"lock", "dismount", "unlock"}));
    EXPECT_EQ(zelGenerateDeviceReport("E:\\R.TXT"), 0);
    // The name travels as for a format, 82 46 84 88 84 being "R.TXT". The report command 5 is then
    // sent while the volume is locked and dismounted, before the unlock.
    const std::vector<std::string> report = {"verify 7 25", "verify 82 27", "verify 46 27", "verify 84 27",
                                             "verify 88 27", "verify 84 27", "verify 0 27", "lock",
                                             "dismount",    "verify 5 25",  "unlock"};
    EXPECT_EQ(NewRequests(), report);
    SIM_MASS_STATE state = State();
    EXPECT_EQ(state.resets, 1);
    // One from zelsync and one from the lock and dismount within the report.
    EXPECT_EQ(state.syncs, 2);
    EXPECT_EQ(state.reports, std::vector<std::string>{"R.TXT"});
    EXPECT_TRUE(state.problems.empty());
}

TEST_F(MassStorage, RequestsThatCannotBeSentAreNotReportedAsDone) {
    // The vendor says recorder, but its requests can't reach it (the log is a folder now).
    fs::remove(mass_device / "verify.log");
    fs::create_directory(mass_device / "verify.log");
    // Each of these calls returns 0 when it succeeds, so 1 shows that the failed request reached
    // the caller.
    EXPECT_EQ(zelformat("E:"), 1);
    EXPECT_EQ(zelsetrtc("E:", 1), 1);
    EXPECT_EQ(zelreset("E:", 0), 1);
    EXPECT_EQ(zelGenerateDeviceReport("E:\\R.TXT"), 1);
    // A device that is gone fails the vendor test: the drive is no recorder any more.
    fs::remove_all(mass_device);
    EXPECT_EQ(zelGetConnectedMassStorageZELs(nullptr), 0);
}

TEST_F(MassStorage, AWriteStreamWritesTheRealFileBetweenAccessNoticesAroundEachCall) {
    ZelStream* s = zelfopen("E:\\REC.DAT", "wb");
    ASSERT_NE(s, nullptr);
    // Opening also locks and dismounts the volume once, inside the access; the later calls on the
    // stream send the bare pair.
    EXPECT_EQ(NewRequests(), Join({kBegin, {"lock", "dismount", "unlock"}, kEnd}));

    std::string data(10000, '\0');
    // The pattern has no short repeat, so misplaced blocks show: i = 20 gives 260, stored as 4.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 13);
    EXPECT_EQ(zelfwrite(data.data(), 100, 100, s), 100u);
    // One pair for the whole call, although it passes 100 items of 100 bytes.
    EXPECT_EQ(NewRequests(), Join({kBegin, kEnd}));
    EXPECT_EQ(zelftell(s), 10000);
    EXPECT_EQ(NewRequests(), Join({kBegin, kEnd}));
    EXPECT_EQ(zelfseek(s, 100, ZEL_SEEK_SET), 0);
    EXPECT_EQ(NewRequests(), Join({kBegin, kEnd}));
    EXPECT_EQ(zelfwrite("ABC", 1, 3, s), 3u);
    // Two bytes before the end of 10000 is offset 9998, so the next write replaces the last two
    // bytes and the file does not grow.
    EXPECT_EQ(zelfseek(s, -2, ZEL_SEEK_END), 0);
    EXPECT_EQ(zelfwrite("yz", 2, 1, s), 1u);
    EXPECT_EQ(NewRequests(), Join({kBegin, kEnd, kBegin, kEnd, kBegin, kEnd}));
    // Opened for writing: nothing to read, and no request for trying.
    char byte;
    EXPECT_EQ(zelfread(&byte, 1, 1, s), 0u);
    EXPECT_EQ(zelferror(s), 0);
    EXPECT_EQ(zelfflush(s), 0);
    EXPECT_EQ(NewRequests(), Join({kBegin, kEnd}));
    EXPECT_EQ(zelfclose(s), 0);
    // Closing sends two pairs, even directly after a flush.
    EXPECT_EQ(NewRequests(), Join({kBegin, kEnd, kBegin, kEnd}));

    std::string expected = data;
    // Replays the two overwrites on the copy in memory: three bytes at 100, two at 9998.
    expected.replace(100, 3, "ABC");
    expected.replace(9998, 2, "yz");
    EXPECT_EQ(ReadWholeFile(mass_fs / "REC.DAT"), expected);
    SIM_MASS_STATE state = State();
    EXPECT_EQ(state.open_accesses, 0);
    EXPECT_TRUE(state.problems.empty());

    // Reading takes the plain road: the file as it is, no request.
    ZelStream* r = zelfopen("E:\\REC.DAT", "rb");
    ASSERT_NE(r, nullptr);
    std::string back(expected.size(), '\0');
    EXPECT_EQ(zelfread(back.data(), 1, back.size(), r), back.size());
    EXPECT_EQ(back, expected);
    zelfclose(r);
    EXPECT_TRUE(NewRequests().empty());
}

TEST_F(MassStorage, AWriteStreamThatCannotCreateItsFileFailsAfterItsNotices) {
    EXPECT_EQ(zelfopen("E:\\NO\\SUCH\\FOLDER.DAT", "wb"), nullptr);
    // The notices precede the attempt to create the file, so they appear even though it fails, and
    // the closing notice must still follow to leave no access open.
    EXPECT_EQ(NewRequests(), Join({kBegin, {"lock", "dismount", "unlock"}, kEnd}));
}

TEST_F(MassStorage, AttribAndRemoveWorkOnTheDriveBetweenTheirNotices) {
    WriteWholeFile(mass_fs / "A.DAT", "abcdef");
    // zelattrib returns 1 for success and 0 for failure, while zelremove returns 0 for success.
    EXPECT_EQ(zelattrib("E:\\A.DAT", ZEL_ATTRIB_READONLY | ZEL_ATTRIB_ARCHIVE), 1);
    // The read-only attribute shows up as a missing owner write permission; the call below without
    // it must give the permission back.
    EXPECT_EQ(fs::status(mass_fs / "A.DAT").permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(NewRequests(), Join({kBegin, {"lock", "dismount", "unlock"}, kEnd}));
    EXPECT_EQ(zelattrib("E:\\A.DAT", ZEL_ATTRIB_ARCHIVE), 1);
    EXPECT_NE(fs::status(mass_fs / "A.DAT").permissions() & fs::perms::owner_write, fs::perms::none);
    // Drops the second zelattrib's requests so that the check below sees those of zelremove alone.
    NewRequests();

    EXPECT_EQ(zelremove("E:\\A.DAT"), 0);
    EXPECT_FALSE(fs::exists(mass_fs / "A.DAT"));
    EXPECT_EQ(NewRequests(), Join({kBegin, {"lock", "dismount", "unlock"}, kEnd}));
    // The file is gone by now, so both calls must report failure, each in its own way.
    EXPECT_NE(zelremove("E:\\A.DAT"), 0);
    EXPECT_EQ(zelattrib("E:\\A.DAT", ZEL_ATTRIB_ARCHIVE), 0);
}
