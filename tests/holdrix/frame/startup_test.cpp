#include "holdrix/frame/startup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/kernel/clock.h"
#include "platform/ui/system_message_box.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

TEST(Startup, MissingIniEndsBeforeTheJournal) {
    testsupport::ScratchDir dir;
    fs::create_directories(dir.path() / "RELEASE");
    testsupport::WorkingDir cwd(dir.path() / "RELEASE");
    plat::SetMessageBoxEcho(false);
    plat::TakeShownMessageBoxes();
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 0), 0);
    auto shown = plat::TakeShownMessageBoxes();
    plat::SetMessageBoxEcho(true);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "ERROR");
    EXPECT_EQ(shown[0].text, "Corventa.ini file can't loaded !");
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(dir.path()), {}), 1);  // only RELEASE
}

TEST(Startup, NormalisesTheIniAndJournalsStartAndStop) {
    testsupport::ScratchDir dir;
    fs::path release = testsupport::InstallRuntimeTree(dir.path());
    testsupport::WriteWholeFile(dir.path() / "params" / "Corventa.ini", "[Main]\r\nCorventaPath=..\\\r\n");
    testsupport::WorkingDir cwd(release);
    plat::SetTestClock({2026, 12, 8, 2, 9, 5, 3, 0});
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 0), 0);
    plat::UseRealClock();
    std::string ini = testsupport::ReadWholeFile(dir.path() / "params" / "Corventa.ini");
    EXPECT_NE(ini.find("DispMMY=210"), std::string::npos);
    EXPECT_NE(ini.find("Font_disp_cc=\"Arial\",12,400"), std::string::npos);
    std::string journal = testsupport::ReadWholeFile(dir.path() / "params" / "journal.txt");
    EXPECT_EQ(journal, std::string(65, '-') + "\r\n" + "/2026.12.08/ <09:05.03>  --->     | | | | | W8 start (4.57)  <" +
                           fs::canonical(release).string() + "> | | |   \r\n" +
                           "/2026.12.08/ <09:05.03>  ---> | | | | | | | W8 stop  | | | | | | | |\r\n");
}
