// The service road of the holdrix program run headless with a script, as an engineer takes
// it: an analysed recording opened from the record browser, the service command, its password,
// the service dialog with the recording's recorder lines and battery chart, and from it the
// admission parameters with the check list and the database parameters. Each dialog is saved
// as a PNG under test-output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "holdrix/base/settings.h"
#include "holdrix/patients/service_dialogs.h"
#include "holdrix/recordings/check_list.h"
#include "png_image.h"
#include "program_run.h"
#include "recorder_facts_fixture.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;


TEST(ServiceProgram, TheServiceRoadShowsTheRecorderAndEditsTheStationsParameters) {
    testsupport::ScratchDir analysed;
    if (!testsupport::AnalyseMitdbRecord("119", analysed.path()))
        GTEST_SKIP() << "no MIT-BIH record 119, or it did not convert and analyse";
    testsupport::ScratchDir dir;
    const fs::path release = testsupport::InstallRuntimeTree(dir.path());
    const fs::path data = dir.path() / "data";
    const std::string recording = patienttest::CopyAnalysedRecord(analysed.path(), data);
    patienttest::SetRecorderFacts(recording, {3, 6015, 0x8000 | 57, 0x21});
    patienttest::SetStartTime(recording, 8, 30);
    ASSERT_GT(patienttest::SetMinuteStatus(recording, [](int m) { return static_cast<std::uint8_t>(235 - 2 * m); }), 20);
    const std::string tag = "'" + std::string(HOLDRIX_BINARY_DIR) + "/bin/hx-records' tag '" + recording + "' 119";
    ASSERT_EQ(std::system(tag.c_str()), 0);
    const std::string checkListBefore = testsupport::ReadWholeFile(dir.path() / "ih_codes" / "chklst.v01");
    ASSERT_EQ(checkListBefore.size(), kCheckListSize);
    ASSERT_EQ(checkListBefore[kCheckFindings], 0);

    const std::string code = std::to_string(ServiceCode(1));  // the tree names no station: station 1
    testsupport::WriteWholeFile(release / "service.script",
                                "timeout 120000\n"
                                "command 4091\n"
                                "dialog 744\n"
                                "click 1\n"
                                "closing 357 copy.png\n"
                                "wait 1000\n"
                                "command 4070\n"
                                "dialog 777\n"
                                "set 1046 " + code + "\n"
                                "snapshot password.png\n"
                                "click 1\n"
                                "dialog 285\n"
                                "snapshot service.png\n"
                                "click 1071\n"
                                "dialog 756\n"
                                "set 1046 holter@korhaz.hu\n"
                                "click 1757\n"
                                "dialog 757\n"
                                "check 1804 1\n"
                                "check 1848 1\n"
                                "check 1800 0\n"
                                "snapshot checklist.png\n"
                                "click 1\n"
                                "snapshot admission-params.png\n"
                                "click 1\n"
                                "click 1072\n"
                                "dialog 772\n"
                                "set 1046 91\n"
                                "click 1\n"
                                "dialog 277\n"
                                "click 1\n"
                                "set 1046 30\n"
                                "snapshot db-params.png\n"
                                "click 1\n"
                                "set 1061 V:\\exchange\n"
                                "set 1063 4\n"
                                "click 1\n"
                                "ended 285\n"
                                "command 4093\n");
    ASSERT_EQ(testsupport::RunProgram(release, "--script service.script --record service.record"), 0)
        << testsupport::ReadWholeFile(release / "program.out");
    const std::string record = testsupport::ReadWholeFile(release / "service.record");
    for (const char* line : {"end 777 1", "end 757 1", "end 756 1", "end 772 1", "end 285 1"})
        EXPECT_NE(record.find(line), std::string::npos) << line << "\n" << record;
    EXPECT_NE(record.find("The holding-day is out of (3-90 day) range!"), std::string::npos) << record;

    // The check list: the boxes ticked and cleared, the e-mail address with its flag.
    const std::string list = testsupport::ReadWholeFile(dir.path() / "ih_codes" / "chklst.v01");
    ASSERT_EQ(list.size(), kCheckListSize);
    std::string expected = checkListBefore;
    expected[kCheckSex] = 0;
    expected[kCheckFindings] = 1;
    expected[kCheckGroupId] = 1;
    expected[50] = 1;
    std::memset(expected.data() + 51, 0, 81);
    std::memcpy(expected.data() + 51, "holter@korhaz.hu", 16);
    EXPECT_EQ(list, expected);
    EXPECT_EQ(testsupport::ReadWholeFile(dir.path() / "ih_codes" / "dbpars.v01")[0], 30);
    const std::string info = testsupport::ReadWholeFile(dir.path() / "ih_codes" / "srvinf.v01");
    ASSERT_EQ(info.size(), 688u);
    EXPECT_EQ(info[85], 1);
    EXPECT_EQ(std::string(info.data() + 86), "V:\\exchange\\");
    EXPECT_EQ(info[271], 4);
    const std::string journal = testsupport::ReadWholeFile(dir.path() / "params" / "journal.txt");
    EXPECT_NE(journal.find("  -> SERVICE"), std::string::npos) << journal;

    const fs::path output = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(output);
    for (const char* name : {"password.png", "service.png", "checklist.png", "admission-params.png", "db-params.png"}) {
        ASSERT_TRUE(fs::exists(release / name)) << name;
        fs::copy_file(release / name, output / (std::string("service_program_") + name), fs::copy_options::overwrite_existing);
    }
    // The password under the logo panel: the logo's pupil (its centre at 100, 92 of the
    // picture, shown from 6, 5) and the serial number's line, the station 1.
    testsupport::PngImage password(release / "password.png");
    ASSERT_TRUE(password.ok());
    EXPECT_EQ(password.at(106, 97), 0x1050C8u);
    int serial = 0;
    for (int r = 178; r < 205; ++r)
        for (int c = 45; c < 120; ++c) serial += password.at(c, r) != password.at(5, 200) ? 1 : 0;
    EXPECT_GT(serial, 50);
    // The battery chart (item 1217, 400 x 150 pixels at 230, 8): the curve's colour stands at
    // the recording's minutes only, 08:30 to 08:59 of a time axis that begins at 08:00, and its
    // first point at 235 x 350 / 255 hundredths of a volt.
    SETTINGS_TYPE settings((dir.path() / "params" / "Corventa.ini").c_str());
    Settings = &settings;
    const COLORREF colour = SettingsColor(50);
    Settings = nullptr;
    const std::uint32_t curve = (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
    testsupport::PngImage service(release / "service.png");
    ASSERT_TRUE(service.ok());
    const int x0 = 230 + 34, y0 = 8 + 150 - 20, yTop = 8 + 25;
    auto x = [&](int minute) { return x0 + static_cast<int>(minute * 356 / 1500.0); };
    int inside = 0, outside = 0;
    for (int r = 0; r < service.height(); ++r)
        for (int c = 0; c < service.width(); ++c)
            if (service.at(c, r) == curve) (c >= x(30) && c <= x(59) && r >= yTop && r <= y0 ? inside : outside)++;
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(service.at(x(30), y0 - 235 * 350 / 255 * (y0 - yTop) / 400), curve);
}
