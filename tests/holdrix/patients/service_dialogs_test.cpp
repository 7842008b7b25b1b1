// The station's parameter dialogs (756, 757, 772), the service information record, the
// service password (777) and the service dialog (285), driven by the automation.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/base/gdi_pool.h"
#include "holdrix/patients/service_dialogs.h"
#include "holdrix/patients/station_params_dialogs.h"
#include "holdrix/recordings/db_params.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/recordings/service_info.h"
#include "holdrix/resources/resource_ids.h"
#include "holdrix/review/review_services.h"
#include "holdrix/review/view_services.h"
#include "patient_ui_fixture.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/surface.h"
#include "recorder_facts_fixture.h"

namespace {

using namespace plat;
namespace fs = std::filesystem;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

class ServiceDialogsTest : public patienttest::PatientUiTest {
protected:
    void TearDown() override {
        FreeServiceInfo();
        FreeDbParams();
        CloseRecordDocument();
        BatterySeriesSource = saved_;
        PatientUiTest::TearDown();
    }
    std::vector<std::string> Messages() {
        std::vector<std::string> out;
        for (const std::string& e : Record())
            if (e.rfind("message-box", 0) == 0) out.push_back(e);
        return out;
    }
    std::uint8_t* (*saved_)() = BatterySeriesSource;
};

const std::string kHoldingRange = "message-box 277 WARNING | The holding-day is out of (3-90 day) range!";
const std::string kDotRange = "message-box 277 WARNING | The dot size is out of (2-10) range!";

}  // namespace

// Holding days: "2", "91", "" and "3x" are refused with the range message, "3" and "90" stored.
TEST_F(ServiceDialogsTest, HoldingDaysTakeOnlyThreeToNinety) {
    const std::string refuse = "click 1\ndialog 277\nclick 1\n";
    EXPECT_EQ(Run(IDD_DB_PARAMS, DbParamsDlgProc,
                  "dialog 772\nset 1046 2\n" + refuse + "set 1046 91\n" + refuse + "set 1046 \n" + refuse +
                      "set 1046 3x\n" + refuse + "set 1046 3\nclick 1\n"),
              1);
    EXPECT_EQ(Messages(), std::vector<std::string>(4, kHoldingRange));
    const std::string file = ReadWholeFile(dir.path() / "ih_codes" / "dbpars.v01");
    ASSERT_EQ(file.size(), kDbParamsSize);
    EXPECT_EQ(file[0], 3);
    EXPECT_EQ(Run(IDD_DB_PARAMS, DbParamsDlgProc, "dialog 772\nset 1046 90\nclick 1\n"), 1);
    EXPECT_EQ(ReadWholeFile(dir.path() / "ih_codes" / "dbpars.v01")[0], 90);
    EXPECT_EQ(GetHoldingDays(), 90);
    // Cancel keeps the file.
    EXPECT_EQ(Run(IDD_DB_PARAMS, DbParamsDlgProc, "dialog 772\nset 1046 5\nclick 2\n"), 0);
    EXPECT_EQ(GetHoldingDays(), 90);
}

// The check-list boxes go both ways; 756 saves them with the default e-mail address, keeps
// them across the list editor it opens, and an empty address clears its flag.
TEST_F(ServiceDialogsTest, CheckListBoxesRoundTripAndTheEmailFlag) {
    IH_ADMISS_CHECK_LIST list = DefaultCheckList();
    CheckListTarget = &list;
    std::vector<int> shown;
    patienttest::g_after = [&](HWND dialog, UINT message, WPARAM) {
        if (message != WM_INITDIALOG) return;
        for (int s = 0; s < kCheckSwitchCount; ++s)
            if (GetDlgItem(dialog, kCheckListBox + s)) shown.push_back(IsDlgButtonChecked(dialog, kCheckListBox + s));
    };
    EXPECT_EQ(Run(IDD_CHECK_LIST, CheckListDlgProc, "dialog 757\ncheck 1800 0\ncheck 1804 1\ncheck 1849 0\nclick 1\n"), 1);
    EXPECT_EQ(shown.size(), 21u);
    IH_ADMISS_CHECK_LIST expected = DefaultCheckList();
    expected.required[kCheckSex] = 0;
    expected.required[kCheckFindings] = 1;
    expected.required[kCheckDiary] = 0;
    EXPECT_EQ(std::memcmp(&list, &expected, sizeof list), 0);
    EXPECT_EQ(Run(IDD_CHECK_LIST, CheckListDlgProc, "dialog 757\ncheck 1848 1\nclick 2\n"), 0);
    EXPECT_EQ(std::memcmp(&list, &expected, sizeof list), 0);
    CheckListTarget = nullptr;

    patienttest::g_after = nullptr;
    UseLists(-1, {});
    FreeCodeLists();
    ASSERT_TRUE(SetAutomationScript("dialog 756\nset 1046 kardio@korhaz.hu\nclick 1757\ndialog 757\ncheck 1800 0\n"
                                    "click 1\nclick 1751\ndialog 755\nclick 2\nclick 1\n",
                                    nullptr));
    EXPECT_EQ(RunAdmissionParamsDialog(owner_), 1);
    ASSERT_EQ(LoadCheckList(), 1);
    EXPECT_EQ(AdmissCheckList->required[kCheckSex], 0);
    EXPECT_EQ(AdmissCheckList->required[kCheckWeight], 1);
    EXPECT_EQ(AdmissCheckList->emailFlag, 1);
    EXPECT_STREQ(AdmissCheckList->email, "kardio@korhaz.hu");
    FreeCheckList();
    ASSERT_TRUE(SetAutomationScript("dialog 756\nset 1046 \nclick 1\n", nullptr));
    EXPECT_EQ(RunAdmissionParamsDialog(owner_), 1);
    ASSERT_EQ(LoadCheckList(), 1);
    EXPECT_EQ(AdmissCheckList->emailFlag, 0);
    EXPECT_EQ(AdmissCheckList->email[0], 0);
    FreeCheckList();
}

// A missing "srvinf.v01" is made with the default record.
TEST_F(ServiceDialogsTest, ServiceInfoDefaultBytes) {
    ASSERT_EQ(LoadServiceInfo(), 1);
    FreeServiceInfo();
    std::string expected(kServiceInfoSize, '\0');
    expected[0] = 1;
    expected[271] = 2;
    EXPECT_TRUE(ReadWholeFile(dir.path() / "ih_codes" / "srvinf.v01") == expected);
    // A short file is not used and stays as it is.
    WriteWholeFile(dir.path() / "ih_codes" / "srvinf.v01", std::string(100, '\1'));
    EXPECT_EQ(LoadServiceInfo(), -1);
    EXPECT_EQ(ServiceInfo, nullptr);
    EXPECT_EQ(ReadWholeFile(dir.path() / "ih_codes" / "srvinf.v01"), std::string(100, '\1'));
}

// The password is the station's code: [ArchiveDB] Station of archive.ini beside the ini file.
TEST_F(ServiceDialogsTest, ServicePasswordIsTheStationsCode) {
    EXPECT_EQ(StationServiceCode(), ServiceCode(1));
    WriteWholeFile(dir.path() / "archive.ini", "[ArchiveDB]\nStation=7\n");
    const long code = StationServiceCode();
    EXPECT_EQ(code, ServiceCode(7));
    EXPECT_NE(ServiceCode(7), ServiceCode(1));
    for (long station : {1L, 7L, 9999L}) {
        EXPECT_GE(ServiceCode(station), 1000000);
        EXPECT_LE(ServiceCode(station), 9999999);
    }
    EXPECT_EQ(Run(IDD_SERVICE_PASSWORD, ServicePasswordDlgProc, "dialog 777\nset 1046 " + std::to_string(code) + "\nclick 1\n"),
              1);
    EXPECT_EQ(Run(IDD_SERVICE_PASSWORD, ServicePasswordDlgProc,
                  "dialog 777\nset 1046 " + std::to_string(ServiceCode(1)) + "\nclick 1\n"),
              0);
    EXPECT_EQ(Run(IDD_SERVICE_PASSWORD, ServicePasswordDlgProc, "dialog 777\nset 1046 " + std::to_string(code) + "\nclick 2\n"),
              0);
}

// The service dialog: Port 888 selects "LPT1:  (0x378)"; a path is stored with a backslash and
// its flag, an empty one clears it; dot size "1", "11", "3x" refused, "10" and "2" stored;
// "USB" writes 1 into the ini; Cancel keeps the port and the paths.
TEST_F(ServiceDialogsTest, ServiceDialogPortsPathsAndDotSize) {
    settings->Port = 888;
    int selected = -2;
    std::string line;
    patienttest::g_after = [&](HWND dialog, UINT message, WPARAM) {
        if (message != WM_INITDIALOG) return;
        selected = static_cast<int>(SendDlgItemMessage(dialog, IDC_PORT_LIST, CB_GETCURSEL, 0, 0));
        line = patienttest::ListLines(dialog, IDC_PORT_LIST).at(static_cast<std::size_t>(selected));
    };
    const std::string refuse = "click 1\ndialog 277\nclick 1\n";
    EXPECT_EQ(Run(IDD_SERVICE, ServiceDlgProc,
                  "dialog 285\nset 1060 C:\\data\nset 1061 D:\\vtx\\\nset 1063 1\n" + refuse + "set 1063 11\n" + refuse +
                      "set 1063 3x\n" + refuse + "set 1063 10\nselect 1034 33\nclick 1\n"),
              1);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(line, "LPT1:  (0x378)");
    EXPECT_EQ(Messages(), std::vector<std::string>(3, kDotRange));
    std::string file = ReadWholeFile(dir.path() / "ih_codes" / "srvinf.v01");
    ASSERT_EQ(file.size(), kServiceInfoSize);
    EXPECT_EQ(file[2], 1);
    EXPECT_EQ(std::string(file.data() + 3), "C:\\data\\");
    EXPECT_EQ(file[85], 1);
    EXPECT_EQ(std::string(file.data() + 86), "D:\\vtx\\");
    EXPECT_EQ(file[188], 0);
    EXPECT_EQ(file[271], 10);
    EXPECT_EQ(settings->Port, 1);
    EXPECT_NE(ReadWholeFile(dir.path() / "absent.ini").find("Port=0x1"), std::string::npos);

    // The paths are shown again; clearing one clears its flag; dot size 2.
    std::string shownPath;
    patienttest::g_after = [&](HWND dialog, UINT message, WPARAM) {
        if (message == WM_INITDIALOG) shownPath = GetDlgItemTextString(dialog, IDC_IMPORT_PATH);
    };
    EXPECT_EQ(Run(IDD_SERVICE, ServiceDlgProc, "dialog 285\nset 1060 \nset 1063 2\nclick 1\n"), 1);
    EXPECT_EQ(shownPath, "C:\\data\\");
    file = ReadWholeFile(dir.path() / "ih_codes" / "srvinf.v01");
    EXPECT_EQ(file[2], 0);
    EXPECT_EQ(file[3], 0);
    EXPECT_EQ(file[85], 1);
    EXPECT_EQ(file[271], 2);

    // Cancel: the file and the port stay.
    const std::string kept = file;
    const std::string ini = ReadWholeFile(dir.path() / "absent.ini");
    EXPECT_EQ(Run(IDD_SERVICE, ServiceDlgProc, "dialog 285\nset 1061 E:\\other\nselect 1034 5\nclick 2\n"), 0);
    EXPECT_EQ(ReadWholeFile(dir.path() / "ih_codes" / "srvinf.v01"), kept);
    EXPECT_EQ(ReadWholeFile(dir.path() / "absent.ini"), ini);
    EXPECT_EQ(settings->Port, 1);
}

// The open recording's recorder: stop mode 0 shows "BREAK !", with the battery chart drawn for
// a person to look at.
TEST_F(ServiceDialogsTest, RecorderLinesAndTheBatteryChart) {
    EXPECT_STREQ(StopModeText(1), "Battery");
    EXPECT_STREQ(StopModeText(2), "24 hour");
    EXPECT_STREQ(StopModeText(3), "User");
    EXPECT_STREQ(StopModeText(4), "Memory");
    EXPECT_STREQ(StopModeText(5), "BREAK !");
    CreateGdiPool();
    RecordDoc = new RECORD_DOC_TYPE{};
    RecordDoc->recordingLength = 23 * 3600 + 1800;
    RecordDoc->recordingHeader[13] = 9;
    RecordDoc->recorderSoftware = 0x21;
    RecordDoc->recorderHardwareId = 6015;
    RecordDoc->measurementNumber = 0x8000 | 123;
    RecordDoc->stopMode = 0;
    BatterySeriesSource = [] {
        auto* series = new std::uint8_t[1500]();
        for (int m = 0; m < 1500; ++m) series[m] = static_cast<std::uint8_t>(230 - m * 60 / 1500 - (m > 1300 ? 40 : 0));
        return series;
    };
    std::vector<std::string> lines;
    patienttest::g_after = [&](HWND dialog, UINT message, WPARAM) {
        if (message != WM_INITDIALOG) return;
        for (int item : {IDC_SW_VERSION, IDC_HW_ID, IDC_MEAS_NUM, IDC_STOP_MODE}) lines.push_back(GetDlgItemTextString(dialog, item));
    };
    const fs::path folder = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(folder);
    const std::string png = (folder / "service_dialog.png").string();
    fs::remove(png);
    EXPECT_EQ(Run(IDD_SERVICE, ServiceDlgProc, "dialog 285\nsnapshot " + png + "\nclick 2\n"), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"0x21", "6015", "123", "BREAK !"}));
    EXPECT_TRUE(fs::exists(png));
    FreeGdiPool();
}

namespace {

// Record 119 analysed once for the suite; each case works on its own copy.
class ServiceRecordTest : public ServiceDialogsTest {
protected:
    static void SetUpTestSuite() {
        analysed_ = new testsupport::ScratchDir;
        ready_ = testsupport::AnalyseMitdbRecord("119", analysed_->path());
    }
    static void TearDownTestSuite() {
        delete analysed_;
        analysed_ = nullptr;
    }
    void SetUp() override {
        ServiceDialogsTest::SetUp();
        if (!ready_) GTEST_SKIP() << "no MIT-BIH record 119, or it did not convert and analyse";
        recording_ = patienttest::CopyAnalysedRecord(analysed_->path(), dir.path());
    }
    // The record loaded as the program's document is.
    void Load() {
        if (!RecordDoc) {
            RecordDoc = new RECORD_DOC_TYPE{};
            ConstructRecordDoc(RecordDoc, SCREEN_METRICS{1280, 1024, 320, 240});
        }
        ASSERT_EQ(LoadRecordDoc(RecordDoc, recording_.c_str()), 1);
    }
    std::vector<std::string> RecorderLines() {
        std::vector<std::string> lines;
        patienttest::g_after = [&](HWND dialog, UINT message, WPARAM) {
            if (message != WM_INITDIALOG) return;
            for (int item : {IDC_SW_VERSION, IDC_HW_ID, IDC_MEAS_NUM, IDC_STOP_MODE})
                lines.push_back(GetDlgItemTextString(dialog, item));
        };
        EXPECT_EQ(Run(IDD_SERVICE, ServiceDlgProc, "dialog 285\nclick 2\n"), 0);
        patienttest::g_after = nullptr;
        return lines;
    }

    std::string recording_;
    static inline testsupport::ScratchDir* analysed_ = nullptr;
    static inline bool ready_ = false;
};

}  // namespace

// The recorder lines are the open recording's own: its record state as the stop mode, its
// recorder and record numbers, the software byte of its summary head; an anonymised archive
// copy says "from DB". Loading another record replaces every line.
TEST_F(ServiceRecordTest, RecorderLinesAreTheOpenRecordingsOwn) {
    EXPECT_EQ(RecorderLines(), std::vector<std::string>(4, "-"));  // no record open
    const struct {
        patienttest::RECORDER_FACTS facts;
        std::vector<std::string> lines;
    } cases[] = {
        {{2, 6015, 0x8000 | 123, 0x21}, {"0x21", "6015", "123", "24 hour"}},
        {{1, 16, 32767, 0x03}, {"0x 3", "16", "32767", "Battery"}},
        {{3, 9999, 0xFFFF, 0xA5}, {"0xa5", "9999", "32767", "User"}},
        {{4, 1, 0, 0x10}, {"0x10", "1", "0", "Memory"}},
        {{0xFF, 0x80C1, 7, 0}, {"0x 0", "from DB", "7", "BREAK !"}},
        {{0, 6016, 1, 0}, {"0x 0", "6016", "1", "BREAK !"}},
    };
    for (const auto& c : cases) {
        patienttest::SetRecorderFacts(recording_, c.facts);
        Load();
        EXPECT_EQ(RecorderLines(), c.lines) << c.lines[1];
    }
    // A record of the older single-file form knows nothing of its recorder.
    std::string d(4096, '\0');
    d[0] = 1;  // header version 1, no marks
    WriteWholeFile(dir.path() / "old.D00", d);
    ASSERT_EQ(LoadRecordDoc(RecordDoc, (dir.path() / "old.D00").c_str()), 1);
    EXPECT_EQ(RecorderLines(), std::vector<std::string>(4, "-"));
}

// The battery chart of the open recording, drawn as the dialog draws item 1217: the status
// bytes of the recording's minutes (the analysis' block map) at their places of the 25 hours
// from the start hour, the first minute at the start minute, none before or after the
// recording; the whole dialog saved for a person to look at.
TEST_F(ServiceRecordTest, BatteryChartDrawsTheRecordingsMinutes) {
    patienttest::SetStartTime(recording_, 22, 41);
    auto status = [](int m) { return static_cast<std::uint8_t>(240 - 3 * m - (m >= 20 ? 60 : 0)); };
    const int minutes = patienttest::SetMinuteStatus(recording_, status);
    ASSERT_GT(minutes, 20);
    CreateGdiPool();
    Load();
    // The series holds the bytes at the places of the timeline.
    std::unique_ptr<std::uint8_t[]> series(ReadTrendSeries(RecordDoc, 27));
    ASSERT_TRUE(series);
    for (int m = 0; m < minutes; ++m) ASSERT_EQ(series[41 + m], status(m)) << m;
    EXPECT_EQ(series[40], 0);
    EXPECT_EQ(series[41 + minutes], 0);
    const int last = static_cast<int>((RecordDoc->recordingLength + 59) / 60);
    ASSERT_GE(last, minutes - 1);
    ASSERT_LE(last, minutes);

    const int width = 400, height = 150;
    HBITMAP target = CreateBitmapOfSize(width, height, RGB(255, 255, 255));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    DRAWITEMSTRUCT item;
    item.CtlID = kBatteryChartItem;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, width, height};
    DrawBatteryGraph(nullptr, kBatteryChartItem, &item);
    const COLORREF curve = SettingsColor(50);
    ASSERT_NE(curve, SettingsColor(29));
    ASSERT_NE(curve, SettingsColor(14));
    const int x0 = 34, y0 = height - 20, yTop = 25;
    const double step = (width - 44) / 1500.0;
    auto x = [&](int place) { return x0 + static_cast<int>(place * step); };
    auto y = [&](int m) { return y0 - status(m) * 350 / 255 * (y0 - yTop) / 400; };
    // Each minute's point but the last (a line leaves out its end point).
    for (int m = 0; m + 1 < last; ++m) EXPECT_EQ(GetPixel(dc, x(41 + m), y(m)), curve) << "minute " << m;
    auto curveIn = [&](int column) {
        int n = 0;
        for (int r = yTop; r <= y0; ++r) n += GetPixel(dc, column, r) == curve ? 1 : 0;
        return n;
    };
    EXPECT_EQ(curveIn(x(41) - 1), 0) << "nothing before the first minute";
    EXPECT_EQ(curveIn(x(41 + last - 1) + 1), 0) << "nothing after the last minute";
    EXPECT_GT(curveIn(x(41 + 20)), 3) << "the fall at minute 20 is a vertical stroke";
    const fs::path folder = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(folder);
    EXPECT_TRUE(SaveBitmapPng(target, (folder / "battery_chart.png").string()));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(target);

    patienttest::SetRecorderFacts(recording_, {2, 6015, 0x8000 | 123, 0x21});
    Load();
    const std::string png = (folder / "service_dialog_record.png").string();
    fs::remove(png);
    EXPECT_EQ(Run(IDD_SERVICE, ServiceDlgProc, "dialog 285\nsnapshot " + png + "\nclick 2\n"), 0);
    EXPECT_TRUE(fs::exists(png));
    FreeGdiPool();
}
