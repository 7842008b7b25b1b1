// "Read Data": the outside reader started with its command line, and the conversion of what
// it leaves only once it has ended, even when the operator closes the dialog before.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dispatch_fixture.h"
#include "holdrix/recordings/read_flow_dialogs.h"
#include "platform/kernel/module.h"
#include "platform/ui/system_message_box.h"

namespace {

namespace fs = std::filesystem;
using namespace dispatchtest;

class ReadDataTest : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        reader = fs::path(plat::ProgramFolder()) / "qmrv.exe";
        fs::remove(reader);
        fs::remove(fs::path(plat::ProgramFolder()) / "parent_bmp.dat");
    }
    void TearDown() override {
        fs::remove(reader);
        fs::remove(fs::path(plat::ProgramFolder()) / "parent_bmp.dat");
        DispatchTest::TearDown();
    }
    // A stand-in reader: it notes its arguments, works a while, then leaves a file to convert.
    void InstallReader(const std::string& body) {
        testsupport::WriteWholeFile(reader, "#!/bin/sh\necho \"$@\" > reader.args\n" + body);
        fs::permissions(reader, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    }
    fs::path reader;
};

TEST_F(ReadDataTest, TheConversionWaitsForTheReaderToEnd) {
    InstallReader("sleep 1\nprintf 'too short' > ../params/late.sd91\n");
    ASSERT_TRUE(plat::SetAutomationScript("timeout 10000\ndialog 783\nclick 1\n", nullptr));
    plat::TakeShownMessageBoxes();
    EXPECT_EQ(RunOutsideReaderRoad(main_), 1);
    // The reader's place: item 1672's client rectangle moved by 80 and 135, its size; a 1 for
    // the snapshot of the main window it was given.
    const std::string args = testsupport::ReadWholeFile(release_ / "reader.args");
    EXPECT_EQ(args.rfind("0 1 80 135 ", 0), 0u) << args;
    EXPECT_EQ(args.back() == '\n' ? args[args.size() - 2] : args.back(), '1') << args;
    EXPECT_TRUE(fs::exists(fs::path(plat::ProgramFolder()) / "parent_bmp.dat"));
    // The file the reader left at its end was taken to the conversion (and kept, being damaged).
    bool converted = false;
    for (const auto& box : plat::TakeShownMessageBoxes()) converted = converted || box.text.find("late.sd91") != std::string::npos;
    EXPECT_TRUE(converted) << Record();
    EXPECT_TRUE(fs::exists(root_ / "params" / "late.sd91"));
}

TEST_F(ReadDataTest, AReaderThatEndsClosesTheDialog) {
    InstallReader("exit 0\n");
    ASSERT_TRUE(plat::SetAutomationScript("timeout 10000\n", nullptr));
    EXPECT_EQ(RunOutsideReaderRoad(main_), 0);
    EXPECT_NE(Record().find("end 783 0"), std::string::npos);
}

TEST_F(ReadDataTest, AReaderThatCannotStartIsSaid) {
    ASSERT_TRUE(plat::SetAutomationScript("timeout 10000\ndialog 783\ndialog 277\nclick 1\nclick 2\n", nullptr));
    EXPECT_EQ(RunOutsideReaderRoad(main_), 0);
    EXPECT_NE(Record().find("message-box 277 Error | >> createprocess failed: <2> "), std::string::npos) << Record();
}

}  // namespace
