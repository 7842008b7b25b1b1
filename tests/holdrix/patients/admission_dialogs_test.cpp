// The admission dialog in its four modes, the group code and the diary, the PATIENT ADMISSION
// menu and the roads that take an admission into a recording, driven by the automation as an
// operator drives them, on MIT-BIH record 100 converted with hx-wfdb2rec.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/patients/admission_dialog.h"
#include "holdrix/patients/admission_roads.h"
#include "holdrix/recordings/check_list.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/resources/resource_ids.h"
#include "holdrix/review/review_services.h"
#include "patient_ui_fixture.h"
#include "platform/gdi/printer.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/profile.h"

namespace {

using namespace plat;
namespace fs = std::filesystem;
using patienttest::Day;
using patienttest::Entry;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

// Record 100 converted once for the whole suite.
testsupport::ScratchDir* g_converted = nullptr;
std::string g_record100;

bool Contains(const std::vector<std::string>& record, const std::string& entry) {
    return std::find(record.begin(), record.end(), entry) != record.end();
}

std::string Text(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

class AdmissionDialogTest : public patienttest::PatientUiTest {
protected:
    static void SetUpTestSuite() {
        g_converted = new testsupport::ScratchDir;
        if (testsupport::ConvertMitdbRecord("100", g_converted->path())) g_record100 = g_converted->str() + "/100.X00";
    }
    static void TearDownTestSuite() {
        delete g_converted;
        g_converted = nullptr;
        g_record100.clear();
    }
    void SetUp() override {
        PatientUiTest::SetUp();
        table = std::make_unique<IH_TAB>();
        events = std::make_unique<TMP_EVENTS>();
        ClearAdmissionTable(table.get());
        std::memset(events.get(), 0, sizeof(TMP_EVENTS));
        Admission = ADMISSION_WORK{};
        Admission.table = table.get();
        Admission.events = events.get();
        SetTestClock(Day(2026, 12, 12));
        TransferStatus = 0;
        PendingPacemakerValue = kNoPendingPacemaker;
        CurrentRecordPath[0] = 0;
    }
    void TearDown() override {
        Admission = ADMISSION_WORK{};
        CloseRecordDocument();
        CurrentRecordPath[0] = 0;
        DownloadTargetPath[0] = 0;
        PendingPacemakerValue = kNoPendingPacemaker;
        TransferStatus = 0;
        std::memset(DownloadedIdentity, 0, sizeof DownloadedIdentity);
        PatientUiTest::TearDown();
    }
    // A copy of record 100 in the scratch folder with `t` as its admission table.
    std::string Recording(const IH_TAB* t = nullptr) {
        if (g_record100.empty()) return "";
        const fs::path copy = dir.path() / "100.X00";
        fs::copy_file(g_record100, copy, fs::copy_options::overwrite_existing);
        if (t) PutTable(copy.string(), *t);
        return copy.string();
    }
    static void PutTable(const std::string& path, const IH_TAB& t) {
        std::string file = ReadWholeFile(path);
        std::uint8_t bytes[kIhTabSize];
        EncodeIhTab(t, bytes);
        file.replace(kIhTabFileOffset, kIhTabSize, reinterpret_cast<const char*>(bytes), kIhTabSize);
        WriteWholeFile(path, file);
    }
    static IH_TAB TableOf(const std::string& path) {
        const std::string file = ReadWholeFile(path);
        IH_TAB t;
        DecodeIhTab(reinterpret_cast<const std::uint8_t*>(file.data()) + kIhTabFileOffset, &t);
        return t;
    }
    // A check list that requires nothing, so any admission is complete.
    void RequireNothing() {
        IH_ADMISS_CHECK_LIST list = DefaultCheckList();
        std::memset(list.required, 0, sizeof list.required);
        std::uint8_t bytes[kCheckListSize];
        EncodeCheckList(list, bytes);
        WriteWholeFile(dir.path() / "ih_codes" / "chklst.v01", std::string(reinterpret_cast<char*>(bytes), sizeof bytes));
    }
    // An identity with long texts, so the recording's patient block cuts them.
    static void Identify(IH_TAB* t) {
        std::snprintf(t->identity.name, sizeof t->identity.name, "Szabo Ilona Margit Katalin");
        std::snprintf(t->identity.secondId, sizeof t->identity.secondId, "ID-0123456789AB");
        std::snprintf(t->identity.address, sizeof t->identity.address, "Kossuth Lajos utca 112., Hodmezovasarhely");
        std::snprintf(t->identity.phone, sizeof t->identity.phone, "+36-62-555-0123-99");
        std::snprintf(t->identity.birthPlace, sizeof t->identity.birthPlace, "Szeged");
        std::snprintf(t->identity.birthYear, sizeof t->identity.birthYear, "1950");
        std::snprintf(t->identity.birthMonth, sizeof t->identity.birthMonth, "03");
        std::snprintf(t->identity.birthDay, sizeof t->identity.birthDay, "15");
        t->identity.state = 0;
        t->sex = CODE_ITEM{1, "FEMALE"};
        t->height = CODE_ITEM{1, "170"};
        t->weight = CODE_ITEM{1, "65"};
    }

    std::unique_ptr<IH_TAB> table;
    std::unique_ptr<TMP_EVENTS> events;
};

#define NEED_RECORD_100(path)                                                      \
    if ((path).empty()) GTEST_SKIP() << "no MIT-BIH record 100, or it did not convert"

}  // namespace

// Mode 1's refusals come in their order: the empty name or birth first, then the year (1889
// and next year refused, 1890 taken), the month, the day; typed text is stored in
// Windows-1250; an unset Pacemaker type stores "-", which leaves the pacemaker switch off.
TEST_F(AdmissionDialogTest, NewAdmissionRefusalsInTheirOrder) {
    UseLists(-1, {});
    Admission.mode = kAdmitNew;
    const std::string refused = "dialog 277\nclick 1\n";
    const std::string script = "dialog 748\nclick 1\n" + refused +
                               "set 1021 Kovács Anna\nset 1491 Pécs\nset 1492 1889\nset 1493 12\nset 1494 31\nclick 1\n" +
                               refused + "set 1492 2027\nclick 1\n" + refused +
                               "set 1492 1890\nset 1493 13\nclick 1\n" + refused +
                               "set 1493 12\nset 1494 32\nclick 1\n" + refused + "set 1494 0\nclick 1\n" + refused +
                               "set 1494 31\nset 1033 Fő utca 1.\nset 1046 P-00042\nclick 1\n";
    EXPECT_EQ(Run(IDD_ADMISSION, AdmissionDlgProc, script), 1);
    std::vector<std::string> messages;
    for (const std::string& entry : Record())
        if (entry.rfind("message-box", 0) == 0) messages.push_back(entry);
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "message-box 277 Warning | Need to set the name and the birth!",
                            "message-box 277 Warning | The 'year' parameter is out of range!",
                            "message-box 277 Warning | The 'year' parameter is out of range!",
                            "message-box 277 Warning | The 'month' parameter is out of range!",
                            "message-box 277 Warning | The 'day' parameter is out of range!",
                            "message-box 277 Warning | The 'day' parameter is out of range!",
                        }));
    EXPECT_EQ(Text(table->identity.name, 41), "Kov\xE1" "cs Anna");
    EXPECT_EQ(Text(table->identity.birthPlace, 21), "P\xE9" "cs");
    EXPECT_EQ(Text(table->identity.address, 61), "F\xF5 utca 1.");
    EXPECT_EQ(Text(table->identity.birthYear, 5), "1890");
    EXPECT_EQ(table->identity.state, 0);
    EXPECT_EQ(table->patientCodeFlag, 1);
    EXPECT_EQ(Text(table->patientCode, 13), "P-00042");
    EXPECT_EQ(table->researchConsent, 0);  // the consent box starts ticked for a cleared table
    EXPECT_EQ(table->pacemakerType.set, 1);
    EXPECT_EQ(Text(table->pacemakerType.text, 13), "-");
    EXPECT_FALSE(PacemakerSwitchFromTable(*table));
}

// Cardiac disease chosen from its button replaces Findings; Continuously fills Before and
// During only while both are empty, and shows their buttons, hidden until then.
TEST_F(AdmissionDialogTest, CardiacDiseaseReplacesFindingsAndContinuouslyFillsTheMedicines) {
    UseLists(kListCardiacDisease, {Entry("I20", "angina"), Entry("I21", "infarction"), Entry("I25", "chronic")});
    FreeCodeLists();
    CODE_LISTS lists;
    ASSERT_TRUE(ParseCodeLists(ReadWholeFile(dir.path() / "ih_codes" / "codes.v01"), &lists, nullptr));
    lists.list[kListAtc] = {Entry("C07AB02", "metoprolol"), Entry("C01AA05", "digoxin")};
    WriteWholeFile(dir.path() / "ih_codes" / "codes.v01", EncodeCodeLists(lists));
    ASSERT_EQ(LoadCodeLists(), 1);
    for (int i = 0; i < 3; ++i) table->findings[i] = CODE_ITEM{1, "Q1"};
    Admission.mode = kAdmitNew;
    std::vector<std::pair<bool, bool>> shown;  // the Before and During buttons after each step
    std::vector<std::vector<std::string>> findings;
    patienttest::g_after = [&](HWND dialog, UINT, WPARAM) {
        shown.emplace_back(IsWindowVisible(GetDlgItem(dialog, 1315)), IsWindowVisible(GetDlgItem(dialog, 1350)));
        findings.push_back(patienttest::ListLines(dialog, 1347));
    };
    EXPECT_EQ(Run(IDD_ADMISSION, AdmissionDlgProc,
                  "dialog 748\nclick 1300\ndialog 746\nselect 1388 0\nclick 1395\nselect 1388 1\nclick 1395\nclick 1\n"
                  "click 1311\ndialog 746\nselect 1388 1\nclick 1395\nclick 1\nclick 2\n"),
              0);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], std::make_pair(false, false));
    EXPECT_EQ(shown[1], std::make_pair(false, false));
    EXPECT_EQ(shown[2], std::make_pair(true, true));
    EXPECT_EQ(findings[1], (std::vector<std::string>{"I20", "I21"}));
    EXPECT_EQ(Text(table->findings[0].text, 13), "I20");
    EXPECT_EQ(Text(table->findings[1].text, 13), "I21");
    EXPECT_EQ(table->findings[2].set, 0);
    for (const CODE_ITEM* run : {table->medicineBefore, table->medicineDuring}) {
        EXPECT_EQ(run[0].set, 1);
        EXPECT_EQ(Text(run[0].text, 13), "C01AA05");
        EXPECT_EQ(run[1].set, 0);
    }

    // With a code in Before, Continuously leaves Before and During as they are; the second
    // command of Cardiac disease (1406, posted as its combo box sends it) does not touch Findings.
    ClearAdmissionTable(table.get());
    table->medicineBefore[0] = CODE_ITEM{1, "N02BE01"};
    table->findings[0] = CODE_ITEM{1, "Q1"};
    shown.clear();
    patienttest::g_after = [&](HWND dialog, UINT message, WPARAM wParam) {
        shown.emplace_back(IsWindowVisible(GetDlgItem(dialog, 1315)), IsWindowVisible(GetDlgItem(dialog, 1350)));
        if (message == WM_COMMAND && LOWORD(wParam) == 1311) PostMessage(dialog, WM_COMMAND, 1406, 0);
    };
    EXPECT_EQ(Run(IDD_ADMISSION, AdmissionDlgProc,
                  "dialog 748\nclick 1311\ndialog 746\nselect 1388 0\nclick 1395\nclick 1\n"
                  "dialog 746\nselect 1388 2\nclick 1395\nclick 1\nclick 2\n"),
              0);
    EXPECT_EQ(shown[0], std::make_pair(true, true));
    EXPECT_EQ(Text(table->medicineBefore[0].text, 13), "N02BE01");
    EXPECT_EQ(table->medicineBefore[1].set, 0);
    EXPECT_EQ(table->medicineDuring[0].set, 0);
    EXPECT_EQ(Text(table->cardiacDisease[0].text, 13), "I25");
    EXPECT_EQ(Text(table->findings[0].text, 13), "Q1");
}

// The group code: OK stores the text and its flag, an empty text clears the flag, Cancel
// keeps the table.
TEST_F(AdmissionDialogTest, GroupCodeStoresItsTextAndFlag) {
    EXPECT_EQ(Run(IDD_GROUP_CODE, GroupCodeDlgProc, "dialog 758\nset 1046 GRP-Ö1\nclick 1\n"), 1);
    EXPECT_EQ(table->groupId.set, 1);
    EXPECT_EQ(Text(table->groupId.text, 13), "GRP-\xD6" "1");
    EXPECT_EQ(Run(IDD_GROUP_CODE, GroupCodeDlgProc, "dialog 758\nset 1046 OTHER\nclick 2\n"), 0);
    EXPECT_EQ(Text(table->groupId.text, 13), "GRP-\xD6" "1");
    EXPECT_EQ(Run(IDD_GROUP_CODE, GroupCodeDlgProc, "dialog 758\nset 1046 \nclick 1\n"), 1);
    EXPECT_EQ(table->groupId.set, 0);
}

// The diary: a left release marks the minute under the click, a right release clears it, a
// click within 10 pixels of a strip's end beeps; "All events checked" checks all eleven
// events; OK copies them into the table. In the read-only view clicks change nothing.
TEST_F(AdmissionDialogTest, DiaryClicksSetAndClearMinutes) {
    UseLists(-1, {});
    CreateGdiPool();
    FillTmpEvents(events.get(), *table, GetCodeList(kListDuring));
    Admission.mode = kAdmitOpenRecord;
    const fs::path folder = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(folder);
    const std::string png = (folder / "diary_dialog.png").string();
    fs::remove(png);
    const int beeps = BeepCount();
    // A click p pixels right of the strip's left edge plus 10 is minute p x 1500 / (width - 20).
    int width = 0;
    auto click = [&](HWND dialog, UINT message, int event, int p) {
        const std::int32_t* r = Admission.events->stripRects[event];
        width = r[2] - r[0];
        const int x = r[0] + 10 + p;
        PostMessage(dialog, message, 0, MAKELPARAM(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(r[1] + 10)));
    };
    patienttest::g_after = [&](HWND dialog, UINT message, WPARAM) {
        if (message != WM_INITDIALOG) return;
        click(dialog, WM_LBUTTONUP, 0, 0);      // Medicine (1): minute 0, 07:00
        click(dialog, WM_LBUTTONUP, 3, 303);    // Cigarette: 303 x 1500 / 446 = 1019, 23:59
        click(dialog, WM_LBUTTONUP, 3, 100);    // and minute 336, cleared again
        click(dialog, WM_RBUTTONUP, 3, 100);
        click(dialog, WM_LBUTTONUP, 10, 445);   // Faint: minute 1496, 07:56
        for (int p = 180; p < 195; ++p) click(dialog, WM_LBUTTONUP, 6, p);  // Chest pain: 15 minutes
        click(dialog, WM_LBUTTONUP, 5, -5);     // inside the strip's 10-pixel margin: a beep
        click(dialog, WM_LBUTTONUP, 5, 446);
    };
    EXPECT_EQ(Run(IDD_DIARY, DiaryDlgProc, "dialog 753\ncheck 1424 1\nsnapshot " + png + "\nclick 1\n"), 1);
    ASSERT_EQ(width, 466);
    EXPECT_EQ(BeepCount(), beeps + 2);
    EXPECT_EQ(ListDiaryTimes(table->diary[0]), (std::vector<std::string>{"07:00"}));
    EXPECT_EQ(ListDiaryTimes(table->diary[10]), (std::vector<std::string>{"23:59"}));
    EXPECT_EQ(ListDiaryTimes(table->diary[17]), (std::vector<std::string>{"07:56"}));
    EXPECT_EQ(ListDiaryTimes(table->diary[13]).size(), 15u);
    EXPECT_TRUE(ListDiaryTimes(table->diary[12]).empty());
    for (int slot : kEventSlots) EXPECT_EQ(table->diary[slot].checked, 1) << "slot " << slot;
    for (int slot = 3; slot <= 9; ++slot) EXPECT_EQ(table->diary[slot].checked, 0);
    EXPECT_TRUE(fs::exists(png));

    // The read-only view ignores the clicks.
    ClearAdmissionTable(table.get());
    FillTmpEvents(events.get(), *table, GetCodeList(kListDuring));
    Admission.mode = kAdmitView;
    EXPECT_EQ(Run(IDD_DIARY, DiaryDlgProc, "dialog 753\nclick 1\n"), 1);
    EXPECT_TRUE(ListDiaryTimes(table->diary[0]).empty());
    EXPECT_FALSE(IhTabDiaryMinuteSet(table->diary[0], 0));
    FreeGdiPool();
}

// A filled admission dialog drawn for a person to look at.
TEST_F(AdmissionDialogTest, FilledAdmissionDialogPng) {
    UseLists(-1, {});
    CreateGdiPool();
    Identify(table.get());
    table->race = CODE_ITEM{1, "1"};
    table->cardiacDisease[0] = CODE_ITEM{1, "I21.0"};
    table->cardiacDisease[1] = CODE_ITEM{1, "I25.1"};
    table->medicineContinuous[0] = CODE_ITEM{1, "C07AB02"};
    table->patientCodeFlag = 1;
    std::snprintf(table->patientCode, sizeof table->patientCode, "P-00042");
    Admission.mode = kAdmitNew;
    const fs::path folder = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(folder);
    const std::string png = (folder / "admission_dialog.png").string();
    fs::remove(png);
    std::string name;
    patienttest::g_after = [&](HWND dialog, UINT message, WPARAM) {
        if (message == WM_INITDIALOG) name = GetDlgItemTextString(dialog, IDC_ID_NAME);
    };
    EXPECT_EQ(Run(IDD_ADMISSION, AdmissionDlgProc, "dialog 748\nsnapshot " + png + "\nclick 2\n"), 0);
    EXPECT_EQ(name, "Szabo Ilona Margit Katalin");
    EXPECT_TRUE(fs::exists(png));
    FreeGdiPool();
}

// Mode 3 on record 100: the incomplete road asks and stores completion 0 with the header's
// patient block and the table; the block cuts each text to its width.
TEST_F(AdmissionDialogTest, OpenRecordingIncompleteRoadStoresHeaderAndTable) {
    IH_TAB start;
    ClearAdmissionTable(&start);
    Identify(&start);
    const std::string path = Recording(&start);
    NEED_RECORD_100(path);
    UseLists(-1, {});
    FreeCodeLists();
    const std::string before = ReadWholeFile(path);
    std::snprintf(CurrentRecordPath, sizeof CurrentRecordPath, "%s", path.c_str());
    ASSERT_TRUE(SetAutomationScript("dialog 742\nclick 1\ndialog 277\nclick 1\ndialog 262\nclick 2\nclick 1\n"
                                    "dialog 277\nclick 1\ndialog 262\nclick 1\n",
                                    nullptr));
    EXPECT_EQ(InfoHeaderDialog(owner_), 1);
    const std::vector<std::string> record = Record();
    EXPECT_TRUE(Contains(record, "message-box 277 Warning | Patient data is incomplete yet!"));
    EXPECT_TRUE(Contains(record, "message-box 262 Choice | Do you like to save the data without analysis?"));
    EXPECT_EQ(record.back(), "end 742 1");
    const std::string after = ReadWholeFile(path);
    ASSERT_EQ(after.size(), before.size());
    const IH_TAB stored = TableOf(path);
    EXPECT_EQ(stored.completionState, 0u);
    EXPECT_EQ(Text(stored.identity.name, 41), "Szabo Ilona Margit Katalin");
    // Header bytes 24..125: the patient block.
    const auto* h = reinterpret_cast<const std::uint8_t*>(after.data());
    EXPECT_EQ(h[24], 0);
    EXPECT_EQ(std::string(after.data() + 25, 21), std::string("Szabo Ilona Margit K") + '\0');
    EXPECT_EQ(std::string(after.data() + 46, 13), std::string("ID-012345678") + '\0');
    EXPECT_EQ(std::string(after.data() + 59, 30), std::string("Kossuth Lajos utca 112., Hodm") + '\0');
    EXPECT_EQ(h[89], 0);
    EXPECT_EQ(std::string(after.data() + 90, 17), std::string("+36-62-555-0123-") + '\0');
    EXPECT_EQ(std::string(after.data() + 107, 4), std::string("76\0\0", 4));
    EXPECT_EQ(std::string(after.data() + 111, 7), std::string("FEMALE") + '\0');
    EXPECT_EQ(std::string(after.data() + 118, 4), std::string("170\0", 4));
    EXPECT_EQ(std::string(after.data() + 122, 4), std::string("65\0\0", 4));
    // Nothing else changed: the bytes outside the header block and the table are the same.
    std::string a = after, b = before;
    for (std::string* s : {&a, &b}) {
        s->replace(24, 102, 102, '\0');
        s->replace(kIhTabFileOffset, kIhTabSize, kIhTabSize, '\0');
    }
    EXPECT_TRUE(a == b);
}

// ConfirmInfoHeaderForAnalysis: a complete table goes on at once and sets the pacemaker
// switch; a nameless one goes on; any other shows 742, whose Cancel stops the analysis and
// whose complete OK stores completion 1.
TEST_F(AdmissionDialogTest, ConfirmBeforeAnalysis) {
    IH_TAB t;
    ClearAdmissionTable(&t);
    t.completionState = 1;
    t.pacemakerType = CODE_ITEM{1, "VVI"};
    const std::string path = Recording(&t);
    NEED_RECORD_100(path);
    UseLists(-1, {});
    FreeCodeLists();
    std::snprintf(CurrentRecordPath, sizeof CurrentRecordPath, "%s", path.c_str());
    EXPECT_EQ(ConfirmInfoHeaderForAnalysis(owner_), 1);
    EXPECT_EQ(PendingPacemakerValue, 1u);
    ClearAdmissionTable(&t);
    PutTable(path, t);
    EXPECT_EQ(ConfirmInfoHeaderForAnalysis(owner_), 1);
    EXPECT_TRUE(Record().empty());
    Identify(&t);
    PutTable(path, t);
    ASSERT_TRUE(SetAutomationScript("dialog 742\nclick 2\n", nullptr));
    EXPECT_EQ(ConfirmInfoHeaderForAnalysis(owner_), 0);
    EXPECT_EQ(Record(), (std::vector<std::string>{"dialog 742", "end 742 0"}));
    // A missing recording: its numbered message and no analysis.
    std::snprintf(CurrentRecordPath, sizeof CurrentRecordPath, "%s/none.X00", dir.str().c_str());
    ASSERT_TRUE(SetAutomationScript("dialog 277\nclick 1\n", nullptr));
    EXPECT_EQ(ConfirmInfoHeaderForAnalysis(owner_), 0);
    EXPECT_TRUE(Contains(Record(), "message-box 277 Warning | Can't open the DATA(15) file!"));
    // Complete: OK stores completion 1 with the patient block, and the analysis goes on.
    RequireNothing();
    std::snprintf(CurrentRecordPath, sizeof CurrentRecordPath, "%s", path.c_str());
    PendingPacemakerValue = kNoPendingPacemaker;
    ASSERT_TRUE(SetAutomationScript("dialog 742\nclick 1\n", nullptr));
    EXPECT_EQ(ConfirmInfoHeaderForAnalysis(owner_), 1);
    EXPECT_EQ(TableOf(path).completionState, 1u);
    EXPECT_EQ(PendingPacemakerValue, 0u);  // "-": no pacemaker
    EXPECT_EQ(ReadWholeFile(path).substr(25, 5), "Szabo");
}

// Mode 4 (a recording read back from the archive): the multi-valued fields open the read-only
// VIEW LIST, Findings stays editable and OK writes it back.
TEST_F(AdmissionDialogTest, ViewModeOpensViewListButFindingsIsWrittenBack) {
    IH_TAB t;
    ClearAdmissionTable(&t);
    Identify(&t);
    t.cardiacDisease[0] = CODE_ITEM{1, "I20"};
    const std::string path = Recording(&t);
    NEED_RECORD_100(path);
    UseLists(kListFindings, {Entry("F01", "sinus rhythm"), Entry("F02", "VES")});
    FreeCodeLists();
    {
        std::string file = ReadWholeFile(path);
        file[132 + 8] = 1;  // read back from the archive database
        WriteWholeFile(path, file);
    }
    std::snprintf(CurrentRecordPath, sizeof CurrentRecordPath, "%s", path.c_str());
    ASSERT_TRUE(SetAutomationScript("dialog 749\nclick 1300\ndialog 754\nclick 1\nclick 1414\ndialog 746\n"
                                    "select 1388 1\nclick 1395\nclick 1\nclick 1262\nclick 1\n",
                                    nullptr));
    EXPECT_EQ(InfoHeaderDialog(owner_), 1);
    EXPECT_TRUE(AutomationFinished());
    EXPECT_EQ(Record(), (std::vector<std::string>{"dialog 749", "dialog 754", "end 754 1", "dialog 746", "end 746 1",
                                                  "end 749 1"}));
    const IH_TAB stored = TableOf(path);
    EXPECT_EQ(Text(stored.findings[0].text, 13), "F02");
    EXPECT_EQ(Text(stored.cardiacDisease[0].text, 13), "I20");
}

// The download roads on a synthetic recording identity: an exact five-field match is taken
// without a list; none offers dialog 752; OK stamps the first use; "Data transfer is in
// progress!" while the download runs; Cancel takes nothing.
TEST_F(AdmissionDialogTest, DownloadRoadsFindTheAdmission) {
    const std::string path = Recording();
    NEED_RECORD_100(path);
    UseLists(-1, {});
    FreeCodeLists();
    RequireNothing();
    Store("Alpha Anna", "1950", "a", 1, "Pecs");
    const std::string beta = Store("Beta Bela", "1960", "b", 2, "Gyor");
    SetTestClock(Day(2026, 12, 12));
    std::snprintf(DownloadTargetPath, sizeof DownloadTargetPath, "%s", path.c_str());
    PATIENT_IDENTITY id{};
    std::snprintf(id.name, sizeof id.name, "Beta Bela");
    std::snprintf(id.birthPlace, sizeof id.birthPlace, "Gyor");
    std::snprintf(id.birthYear, sizeof id.birthYear, "1960");
    std::snprintf(id.birthMonth, sizeof id.birthMonth, "01");
    std::snprintf(id.birthDay, sizeof id.birthDay, "09");
    std::memcpy(DownloadedIdentity, &id, sizeof id);
    TransferStatus = 1;
    ASSERT_TRUE(SetAutomationScript("dialog 776\nclick 1\ndialog 277\nwait 50\nclick 1\nclick 1\n", nullptr));
    // The download ends while the operator reads the message.
    StartProbe([](HWND dialog) {
        if (dialog && ModalDialogTemplateId(dialog) == IDD_MESSAGE_ONE) TransferStatus = 2;
    });
    EXPECT_EQ(AdmitDownloadedRecord(owner_), 1);
    std::vector<std::string> record = Record();
    EXPECT_TRUE(Contains(record, "message-box 277 Warning | Data transfer is in progress!"));
    EXPECT_FALSE(Contains(record, "dialog 752"));
    EXPECT_EQ(ReadDialogUp, 1);
    ADMISS_FILE_HEAD head;
    auto stored = std::make_unique<IH_TAB>();
    ASSERT_EQ(ReadAdmissionFile(beta, &head, stored.get()), 1);
    EXPECT_EQ(head.firstUseYear, 126u);
    EXPECT_EQ(head.firstUseDay, 345u);  // 12 December 2026
    EXPECT_EQ(stored->completionState, 1u);
    EXPECT_EQ(Text(TableOf(path).identity.name, 41), "Beta Bela");
    EXPECT_EQ(TableOf(path).completionState, 1u);

    // One field differs: the list is offered; Cancel there takes nothing.
    CloseRecordDocument();
    TransferStatus = 2;
    id.birthDay[1] = '8';
    std::memcpy(DownloadedIdentity, &id, sizeof id);
    ASSERT_TRUE(SetAutomationScript("dialog 752\nclick 2\n", nullptr));
    EXPECT_EQ(AdmitDownloadedRecord(owner_), -1);
    EXPECT_EQ(Record(), (std::vector<std::string>{"dialog 752", "end 752 0"}));
    // The list road; Cancel in 776 leaves the admission file as it was.
    const std::string alpha = ReadWholeFile(dir.path() / "adm" / "2612011000.S00");
    ASSERT_TRUE(SetAutomationScript("dialog 752\nselect 1387 1\nclick 1\ndialog 776\nclick 2\n", nullptr));
    EXPECT_EQ(AdmitRecordFromList(owner_), -1);
    EXPECT_EQ(Record(), (std::vector<std::string>{"dialog 752", "end 752 1", "dialog 776", "end 776 0"}));
    EXPECT_EQ(ReadWholeFile(dir.path() / "adm" / "2612011000.S00"), alpha);
    // The sibling monitor's road offers no list.
    std::string stream(132 + 389, '\0');
    std::memcpy(stream.data() + 132 + 12, &id, sizeof id);
    WriteWholeFile(dir.path() / "stream.vtx", stream);
    std::snprintf(ImportFilePath, sizeof ImportFilePath, "%s/stream.vtx", dir.str().c_str());
    ASSERT_TRUE(SetAutomationScript("dialog 277\nclick 1\n", nullptr));
    EXPECT_EQ(AdmitVtx4Record(owner_), -1);
    EXPECT_EQ(Record(), (std::vector<std::string>{"dialog 277",
                                                  "message-box 277 ERROR | vtx4 patient can't find in the admission!",
                                                  "end 277 1"}));
}

// The PATIENT ADMISSION menu: a new admission is stored as a file named by its creation time
// and listed in the index; "Print the admission page" prints one page, then "Printing done.".
TEST_F(AdmissionDialogTest, MenuStoresANewAdmissionAndPrintsTheForm) {
    UseLists(-1, {});
    FreeCodeLists();
    // The default printer writes its jobs into the print folder.
    const fs::path printFolder = dir.path() / "print";
    WriteWholeFile(dir.path() / "win.ini", "[windows]\ndevice=Holdrix PDF,pdf," + printFolder.string() + "\n");
    SetSystemProfile((dir.path() / "win.ini").string());
    ASSERT_TRUE(SetAutomationScript("dialog 750\nclick 1704\ndialog 277\nclick 1\nclick 2\n", nullptr));
    EXPECT_EQ(PatientAdmissionMenu(owner_), 0);
    EXPECT_EQ(Record(), (std::vector<std::string>{"dialog 750", "dialog 277", "message-box 277 PRINT | Printing done.",
                                                  "end 277 1", "end 750 0"}));
    int pdfs = 0;
    for (const auto& f : fs::directory_iterator(printFolder)) pdfs += f.path().extension() == ".pdf";
    EXPECT_EQ(pdfs, 1);
    SetSystemProfile("");
    SetPrintOutputFolder("");

    ASSERT_TRUE(SetAutomationScript("dialog 750\nclick 1701\ndialog 748\nset 1021 Nagy Ödön\nset 1491 Eger\n"
                                    "set 1492 1944\nset 1493 2\nset 1494 29\nclick 1\n",
                                    nullptr));
    EXPECT_EQ(PatientAdmissionMenu(owner_), 1);
    EXPECT_EQ(Record(), (std::vector<std::string>{"dialog 750", "dialog 748", "end 748 1", "end 750 1"}));
    ADMISS_FILE_HEAD head;
    auto stored = std::make_unique<IH_TAB>();
    ASSERT_EQ(ReadAdmissionFile((dir.path() / "adm" / "2612121000.S00").string(), &head, stored.get()), 1);
    EXPECT_EQ(Text(stored->identity.name, 41), "Nagy \xD6" "d\xF6n");
    EXPECT_EQ(head.firstUseYear, kNeverUsed);
    std::vector<ADMISS_SORT_TYPE> entries;
    ASSERT_EQ(ReadAdmissionIndex(&entries), 1);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(Text(entries[0].identity.name, 41), "Nagy \xD6" "d\xF6n");
    EXPECT_TRUE(testsupport::FilesEndingIn(dir.path() / "adm", ".tmp").empty());
}

// A name the stored code page can't hold is refused with words that name its characters; the
// dialog stays open with nothing stored, and the name typed again in Latin letters is kept.
TEST_F(AdmissionDialogTest, ANameOutsideTheStoredCodePageIsRefusedAndTheDialogStays) {
    UseLists(-1, {});
    FreeCodeLists();
    ASSERT_TRUE(SetAutomationScript("dialog 750\nclick 1701\ndialog 748\nset 1021 日本語\nset 1491 Eger\n"
                                    "set 1492 1944\nset 1493 2\nset 1494 29\nclick 1\ndialog 277\nclick 1\n"
                                    "set 1021 Nihon Taro\nclick 1\n",
                                    nullptr));
    EXPECT_EQ(PatientAdmissionMenu(owner_), 1);
    const std::vector<std::string> record = Record();
    ASSERT_EQ(record.size(), 7u);
    EXPECT_EQ(record[3].rfind("message-box 277 Warning | The name \"日本語\" holds characters that can't be stored "
                              "(日 本 語)",
                              0),
              0u)
        << record[3];
    EXPECT_EQ(record[5], "end 748 1");
    ADMISS_FILE_HEAD head;
    auto stored = std::make_unique<IH_TAB>();
    ASSERT_EQ(ReadAdmissionFile((dir.path() / "adm" / "2612121000.S00").string(), &head, stored.get()), 1);
    EXPECT_EQ(Text(stored->identity.name, 41), "Nihon Taro");
    EXPECT_FALSE(fs::exists(dir.path() / "adm" / "2612121000.S01"));
}
