// The record lists: the collation, the lists built over fixture folders, and the record
// browser (744) driven by the automation.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/patients/archive_dialogs.h"
#include "holdrix/patients/archive_transfer.h"
#include "holdrix/patients/sql_literal.h"
#include "holdrix/recordings/record_collation.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/recordings/record_list.h"
#include "holdrix/resources/resource_ids.h"
#include "patient_ui_fixture.h"
#include "png_image.h"
#include "record_list_fixture.h"

namespace {

using namespace plat;
namespace fs = std::filesystem;
using patienttest::ListLines;
using recordtest::RecordingSpec;
using recordtest::WriteListRecording;

std::string W(const char* utf8) { return Utf8ToAnsi(utf8); }
int Cmp(const char* a, const char* b) { return CompareCollated(W(a).c_str(), W(b).c_str()); }

// The orders the Hungarian reader expects, pair by pair (a before b), and the equal pairs.
TEST(RecordCollation, OrdersAsHungarianReadersExpect) {
    const std::vector<std::pair<const char*, const char*>> before = {
        {"Abel", "Ábel"}, {"Ábel", "Acél"}, {"Ábel", "Abfa"}, {"Abel", "Acél"}, {"Ot", "Öt"}, {"Öt", "Őt"}, {"Ot", "Őt"},
        {"Ót", "Öt"},     {"ab", "abc"},    {"z", "zz"},      {"z", "Šandor"}, {"zz", "Šandor"},
        {"Ut", "Út"},     {"Út", "Üt"},     {"Üt", "Űt"},     {"e", "é"},      {"i", "í"},
        {"", "a"},        {"Kiss", "Kovács"}, {"Őt", "p"},    {"Zoe", "Žofia"}, {"z", "Čaba"},
    };
    for (const auto& [a, b] : before) {
        EXPECT_LT(Cmp(a, b), 0) << a << " < " << b;
        EXPECT_GT(Cmp(b, a), 0) << b << " > " << a;
    }
    for (const auto& [a, b] : std::vector<std::pair<const char*, const char*>>{
             {"ABEL", "abel"}, {"ÁBEL", "ábel"}, {"Őt", "őT"}, {"", ""}, {"Űr", "űR"}}) {
        EXPECT_EQ(Cmp(a, b), 0) << a << " = " << b;
    }
    // The weights: upper case folded, accents one to three steps behind the base letter.
    EXPECT_EQ(CollationWeight('A'), 'a' * 64);
    EXPECT_EQ(CollationWeight(0xE1), 'a' * 64 + 1);
    EXPECT_EQ(CollationWeight(0xD5), 'o' * 64 + 3);
    EXPECT_EQ(CollationWeight(0xDB), 'u' * 64 + 3);
    EXPECT_EQ(CollationWeight(0x8A), 0x8A * 64);  // Š
    EXPECT_EQ(CollationWeight(0), 0);
    EXPECT_TRUE(CollatedPrefix(W("Ábel").c_str(), W("áB").c_str()));
    EXPECT_FALSE(CollatedPrefix(W("Abel").c_str(), W("Á").c_str()));
    EXPECT_FALSE(CollatedPrefix("Ab", "Abc"));
}

class RecordListTest : public patienttest::PatientUiTest {
protected:
    void SetUp() override {
        PatientUiTest::SetUp();
        settings->Mode = 2;
        folder_ = dir.path() / "data";
        fs::create_directories(folder_);
        std::snprintf(settings->DataPath, sizeof settings->DataPath, "%s/", folder_.string().c_str());
        savedListMode_ = RecordListMode;
        savedImportMode_ = ImportFolderMode;
        RecordListMode = 1;
        ImportFolderMode = 0;
        CurrentRecordPath[0] = 0;
    }
    void TearDown() override {
        FreeRecordList(&list_);
        RecordListMode = savedListMode_;
        ImportFolderMode = savedImportMode_;
        PatientUiTest::TearDown();
    }
    std::string Folder() const { return folder_.string() + "/"; }
    // The list of the data folder with its combos filled in the browser's dialog.
    struct SHOWN {
        std::vector<std::string> names, ids, dates;
        std::string name, id, date, file, phone, weight;
        int full = -1, analysis = -1;
    };
    SHOWN Show(const std::string& steps = "") {
        SHOWN shown;
        patienttest::g_after = [&](HWND dialog, UINT, WPARAM) {
            shown.names = ListLines(dialog, IDC_HD_NAMES);
            shown.ids = ListLines(dialog, IDC_HD_IDS);
            shown.dates = ListLines(dialog, IDC_HD_DATES);
            shown.name = GetDlgItemTextString(dialog, IDC_BROWSE_NAME);
            shown.id = GetDlgItemTextString(dialog, IDC_BROWSE_ID);
            shown.date = GetDlgItemTextString(dialog, IDC_BROWSE_DATE);
            shown.file = GetDlgItemTextString(dialog, IDC_BROWSE_FILE);
            shown.phone = GetDlgItemTextString(dialog, IDC_BROWSE_PHONE);
            shown.weight = GetDlgItemTextString(dialog, IDC_BROWSE_WEIGHT);
            shown.full = IsDlgButtonChecked(dialog, IDC_BROWSE_FULL);
            shown.analysis = IsDlgButtonChecked(dialog, IDC_BROWSE_ANALYSIS);
        };
        Run(IDD_RECORD_BROWSER, RecordBrowserDlgProc, "dialog 744\n" + steps + "click 2\n");
        patienttest::g_after = nullptr;
        return shown;
    }
    std::vector<std::string> Messages() {
        std::vector<std::string> out;
        for (const std::string& e : Record())
            if (e.rfind("message-box", 0) == 0) out.push_back(e);
        return out;
    }

    fs::path folder_;
    RECORD_LIST_TYPE list_;
    int savedListMode_ = 0, savedImportMode_ = 0;
};

// Hidden and nameless recordings are dropped; the other files of the folder are not taken.
TEST_F(RecordListTest, HideMarkAndEmptyNameDropTheEntry) {
    WriteListRecording(folder_ / "01020304.X01", RecordingSpec{"Kiss Anna", "111"});
    RecordingSpec hidden{"Nagy Béla", "222"};
    hidden.hideMark = 0xFF;
    WriteListRecording(folder_ / "01020305.X01", hidden);
    WriteListRecording(folder_ / "01020306.X01", RecordingSpec{"", "333"});
    WriteListRecording(folder_ / "01020307.Y01", RecordingSpec{"Tóth Éva", "444"});
    WriteListRecording(folder_ / "01020308.X1", RecordingSpec{"Szabó Ede", "555"});
    fs::create_directories(folder_ / "01020309.X01");
    BuildRecordList(&list_, Folder().c_str());
    ASSERT_EQ(list_.count, 1u);
    EXPECT_STREQ(list_.entries[0].fileName, "01020304.X01");
    EXPECT_EQ(list_.entries[0].path, Folder() + "01020304.X01");
    EXPECT_EQ(EntryTextUtf8(list_.entries[0], kPatientName, kPatientNameSize), "Kiss Anna");
    EXPECT_EQ(EntryText(list_.entries[0], kPatientId, kPatientIdSize), "111");
}

// The date text: the header's date from format 24 on (but 32), else the name's year code with
// its first four places as month and day; the hour and minute from the header either way.
TEST_F(RecordListTest, DateTextByFormatNumber) {
    const struct {
        const char* file;
        int format;
        const char* date;
    } cases[] = {
        {"12250915.X0A", 23, "2008/12/25 14:05.00"},  // below 24: 'A' is 2008
        {"11240915.X08", 0, "1998/11/24 14:05.00"},
        {"10230915.X0C", 32, "2010/10/23 14:05.00"},  // 32: 'C' is 2010
        {"09220915.X0Q", 5, "2000/09/22 14:05.00"},   // a code of neither table
        {"01020304.X01", 24, "2026/12/07 14:05.00"},
        {"01020305.X01", 33, "2026/12/07 14:05.00"},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        RecordingSpec spec{"Kiss Anna", "1"};
        spec.format = static_cast<std::uint8_t>(c.format);
        spec.year = 2026, spec.month = 12, spec.day = 7, spec.hour = 14, spec.minute = 5;
        WriteListRecording(folder_ / c.file, spec);
        BuildRecordList(&list_, Folder().c_str());
        ASSERT_EQ(list_.count, 1u) << c.file;
        EXPECT_STREQ(list_.entries[0].dateText, c.date) << c.file;
        EXPECT_EQ(list_.entries[0].dateValid, 1);
    }
}

// The analysed flag follows the 'Y' file; a database copy is marked once at +14, in place,
// and nothing else of the file changes; an older layout is never marked.
TEST_F(RecordListTest, AnalysedFlagAndTheDatabaseCopyMark) {
    RecordingSpec copy{"Kiss Anna", "1"};
    copy.dbCopy = 1;
    WriteListRecording(folder_ / "01020304.X01", copy);
    WriteListRecording(folder_ / "01020304.Y01", RecordingSpec{"", ""});
    RecordingSpec old = copy;
    old.name = "Nagy Béla";
    old.layoutWord = 1;
    WriteListRecording(folder_ / "01020305.x01", old);
    WriteListRecording(folder_ / "01020305.y01", RecordingSpec{"", ""});
    const std::string before = testsupport::ReadWholeFile(folder_ / "01020304.X01");
    const std::string oldBefore = testsupport::ReadWholeFile(folder_ / "01020305.x01");
    ASSERT_EQ(before[132 + 14], 0);

    BuildRecordList(&list_, Folder().c_str());
    ASSERT_EQ(list_.count, 2u);
    for (std::uint32_t i = 0; i < list_.count; ++i) EXPECT_EQ(list_.entries[i].analysed, 1) << i;
    std::string after = testsupport::ReadWholeFile(folder_ / "01020304.X01");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[132 + 14], 1);
    after[132 + 14] = 0;
    EXPECT_TRUE(after == before);
    EXPECT_TRUE(testsupport::ReadWholeFile(folder_ / "01020305.x01") == oldBefore);

    // Listed again: the mark stays and nothing more is written.
    const auto stamp = fs::last_write_time(folder_ / "01020304.X01");
    BuildRecordList(&list_, Folder().c_str());
    EXPECT_EQ(testsupport::ReadWholeFile(folder_ / "01020304.X01")[132 + 14], 1);
    EXPECT_EQ(fs::last_write_time(folder_ / "01020304.X01"), stamp);

    // Without its 'Y' file a recording is not analysed.
    fs::remove(folder_ / "01020304.Y01");
    BuildRecordList(&list_, Folder().c_str());
    for (std::uint32_t i = 0; i < list_.count; ++i)
        EXPECT_EQ(list_.entries[i].analysed, std::string(list_.entries[i].fileName) == "01020305.x01" ? 1 : 0);
}

// A recording shorter than its header is listed with what could be read, not "Full".
TEST_F(RecordListTest, ShortRecordingIsListedWithoutTheFullTick) {
    WriteListRecording(folder_ / "01020304.X01", RecordingSpec{"Kiss Anna", "1"});
    std::string bytes = testsupport::ReadWholeFile(folder_ / "01020304.X01");
    testsupport::WriteWholeFile(folder_ / "01020304.X01", bytes.substr(0, 70));
    BuildRecordList(&list_, Folder().c_str());
    ASSERT_EQ(list_.count, 1u);
    EXPECT_EQ(list_.entries[0].dateValid, 0);
    EXPECT_EQ(EntryTextUtf8(list_.entries[0], kPatientName, kPatientNameSize), "Kiss Anna");
}

// The ini's Mode below 2 lists nothing; the file import's family takes the "*.f??" files
// with their 'A' companions.
TEST_F(RecordListTest, ModeGateAndTheFileFamily) {
    WriteListRecording(folder_ / "01020304.X01", RecordingSpec{"Kiss Anna", "1"});
    WriteListRecording(folder_ / "0102.f01", RecordingSpec{"Nagy Béla", "2"});
    WriteListRecording(folder_ / "0102.a01", RecordingSpec{"", ""});
    settings->Mode = 1;
    BuildRecordList(&list_, Folder().c_str());
    EXPECT_EQ(list_.count, 0u);
    settings->Mode = 2;
    RecordListMode = 0;
    BuildRecordList(&list_, Folder().c_str());
    ASSERT_EQ(list_.count, 1u);
    EXPECT_STREQ(list_.entries[0].fileName, "0102.f01");
    EXPECT_EQ(list_.entries[0].analysed, 1);
    // No folder, or an empty one: nothing.
    BuildRecordList(&list_, "");
    EXPECT_EQ(list_.count, 0u);
    BuildRecordList(&list_, (dir.str() + "/absent/").c_str());
    EXPECT_EQ(list_.count, 0u);
}

// Every name is listed in collated order, "zz" and Š after "z" among them; two recordings of
// one patient give one name and, when chosen, its two dates in order.
TEST_F(RecordListTest, CombosInCollatedOrderWithEveryEntry) {
    const struct {
        const char* file;
        const char* name;
        const char* id;
        int day;
    } files[] = {
        {"01020301.X01", "zz", "9", 1},        {"01020302.X01", "Šandor", "8", 2},   {"01020303.X01", "Ábel", "7", 3},
        {"01020304.X01", "Acél", "6", 4},      {"01020305.X01", "abel", "5", 5},     {"01020306.X01", "z", "4", 6},
        {"01020307.X01", "Őt", "3", 7},        {"01020308.X01", "Öt", "2", 8},       {"01020309.X01", "zzzzzzzzz", "10", 9},
        {"01020310.X01", "Abel", "5", 2},      {"01020311.X01", "ABEL", "11", 1},
    };
    for (const auto& f : files) {
        RecordingSpec spec{f.name, f.id};
        spec.day = f.day;
        WriteListRecording(folder_ / f.file, spec);
    }
    SHOWN shown = Show();
    EXPECT_EQ(shown.names, (std::vector<std::string>{"abel", "Ábel", "Acél", "Öt", "Őt", "z", "zz", "zzzzzzzzz", "Šandor"}));
    EXPECT_EQ(shown.ids, (std::vector<std::string>{"10", "11", "2", "3", "4", "5", "6", "7", "8", "9"}));
    // The first name is chosen when the browser opens: its three recordings' dates in order.
    EXPECT_EQ(shown.dates, (std::vector<std::string>{"2026/12/01 10:30.00", "2026/12/02 10:30.00", "2026/12/05 10:30.00"}));
    EXPECT_EQ(shown.name, "abel");  // the first of the equal names in list order
    EXPECT_EQ(shown.date, "2026/12/05 10:30.00");

    // The date combo chooses among them; the ID combo follows.
    shown = Show("select 1018 0\n");
    EXPECT_EQ(shown.name, "ABEL");
    EXPECT_EQ(shown.id, "11");
    // The ID combo chooses the entry; the name and date combos follow.
    shown = Show("select 1017 2\n");
    EXPECT_EQ(shown.name, "Öt");
    EXPECT_EQ(shown.dates, (std::vector<std::string>{"2026/12/08 10:30.00"}));
}

// Chosen from the name combo: the entry's texts and ticks; details left empty when the
// recording marks them as not given; "&Load" leaves the path, Cancel gives 0.
TEST_F(RecordListTest, BrowserShowsTheChosenRecordAndLoadsIt) {
    RecordingSpec a{"Kiss Anna", "111"};
    a.phone = "06-1-234";
    a.weight = "62";
    WriteListRecording(folder_ / "01020304.X01", a);
    WriteListRecording(folder_ / "01020304.Y01", RecordingSpec{"", ""});
    RecordingSpec b{"Bíró Béla", "222"};
    b.phone = "06-30-999";
    b.blankDetails = 1;
    WriteListRecording(folder_ / "01020305.X01", b);
    testsupport::WriteWholeFile(folder_ / "01020305.X01",
                                testsupport::ReadWholeFile(folder_ / "01020305.X01").substr(0, 100));
    SHOWN shown = Show();
    EXPECT_EQ(shown.name, "Bíró Béla");
    EXPECT_EQ(shown.phone, "");
    EXPECT_EQ(shown.full, 0);  // its header was cut short
    EXPECT_EQ(shown.analysis, 0);
    shown = Show("select 1016 1\n");
    EXPECT_EQ(shown.name, "Kiss Anna");
    EXPECT_EQ(shown.id, "111");
    EXPECT_EQ(shown.file, "01020304.X01");
    EXPECT_EQ(shown.phone, "06-1-234");
    EXPECT_EQ(shown.weight, "62");
    EXPECT_EQ(shown.full, 1);
    EXPECT_EQ(shown.analysis, 1);

    EXPECT_EQ(Run(IDD_RECORD_BROWSER, RecordBrowserDlgProc, "dialog 744\nselect 1016 1\nclick 1\n"), 1);
    EXPECT_EQ(std::string(CurrentRecordPath), Folder() + "01020304.X01");
    CurrentRecordPath[0] = 0;
    EXPECT_EQ(Run(IDD_RECORD_BROWSER, RecordBrowserDlgProc, "dialog 744\nselect 1016 1\nclick 2\n"), 0);
    EXPECT_EQ(CurrentRecordPath[0], 0);
}

// The preview graphs of a recording look the same when it is chosen again after another one:
// picking a name redraws them with the fonts and pens they were first drawn with.
TEST_F(RecordListTest, PreviewLooksTheSameWhenItsRecordIsChosenAgain) {
    WriteListRecording(folder_ / "01020304.X01", RecordingSpec{"Kiss Anna", "111"});
    RecordingSpec b{"Nagy Béla", "222"};
    b.hour = 22;
    WriteListRecording(folder_ / "01020305.X01", b);
    const fs::path out = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(out);
    const fs::path first = out / "record-browser-first.png", again = out / "record-browser-again.png",
                   other = out / "record-browser-other.png";
    for (const fs::path& f : {first, again, other}) fs::remove(f);
    // The pens, brushes and fonts of the settings, as the main window makes them.
    CreateGdiPool();
    Show("wait 200\nsnapshot " + first.string() + "\nselect 1016 1\nwait 200\nsnapshot " + other.string() +
         "\nselect 1016 0\nwait 200\nsnapshot " + again.string() + "\n");
    FreeGdiPool();
    const testsupport::PngImage a(first), b2(again), o(other);
    ASSERT_TRUE(a.ok() && b2.ok() && o.ok());
    ASSERT_EQ(a.width(), b2.width());
    ASSERT_EQ(a.height(), b2.height());
    // The other recording starts at another hour: its hour labels differ, so the snapshots
    // can tell a redraw from none.
    int otherDiffers = 0, differs = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (a.at(x, y) != o.at(x, y)) ++otherDiffers;
            if (a.at(x, y) != b2.at(x, y) && differs++ == 0) firstX = x, firstY = y;
        }
    EXPECT_GT(otherDiffers, 0);
    EXPECT_EQ(differs, 0) << "first at " << firstX << "," << firstY;
}

// An empty folder: empty combos, and Load asks for a selection.
TEST_F(RecordListTest, EmptyFolderGivesEmptyCombosAndLoadAsksForASelection) {
    SHOWN shown = Show();
    EXPECT_TRUE(shown.names.empty());
    EXPECT_TRUE(shown.ids.empty());
    EXPECT_TRUE(shown.dates.empty());
    EXPECT_EQ(Run(IDD_RECORD_BROWSER, RecordBrowserDlgProc, "dialog 744\nclick 1\ndialog 277\nclick 1\nclick 2\n"), 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"message-box 277 Warning | Need to select the record of patient!"}));
    EXPECT_EQ(CurrentRecordPath[0], 0);
}

// Type-ahead picks the first name in collated order that begins with the typed text.
TEST_F(RecordListTest, TypeAheadPicksTheFirstNameInOrder) {
    for (const auto& [file, name] : std::vector<std::pair<const char*, const char*>>{
             {"01020301.X01", "Kovács"}, {"01020302.X01", "kiss"}, {"01020303.X01", "Kiss Béla"}, {"01020304.X01", "Ábel"}}) {
        WriteListRecording(folder_ / file, RecordingSpec{name, "1"});
    }
    std::vector<std::pair<std::string, std::string>> picked;
    patienttest::g_after = [&](HWND dialog, UINT message, WPARAM) {
        if (message != WM_INITDIALOG) return;
        HWND combo = GetDlgItem(dialog, IDC_HD_NAMES);
        for (const char* typed : {"KI", "ko", "á", "x", ""}) {
            const int index = TypeAheadInCombo(const_cast<RECORD_LIST_TYPE*>(BrowserRecordList()), combo, typed);
            const LRESULT place = SendMessage(combo, CB_GETCURSEL, 0, 0);
            std::string shown = index < 0 ? "-" : ListLines(dialog, IDC_HD_NAMES)[static_cast<std::size_t>(place)];
            picked.emplace_back(typed, shown);
        }
        // Typed into the combo itself: the dialog follows with the record.
        SetWindowText(combo, "kov");
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_HD_NAMES, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(combo));
        picked.emplace_back("kov", GetDlgItemTextString(dialog, IDC_BROWSE_NAME));
    };
    Run(IDD_RECORD_BROWSER, RecordBrowserDlgProc, "dialog 744\nclick 2\n");
    EXPECT_EQ(picked, (std::vector<std::pair<std::string, std::string>>{
                          {"KI", "kiss"}, {"ko", "Kovács"}, {"á", "Ábel"}, {"x", "-"}, {"", "Ábel"}, {"kov", "Kovács"}}));
}

}  // namespace

namespace {

// The archive manager (263) over a data folder and an archive folder.
class ArchiveManagerTest : public RecordListTest {
protected:
    void SetUp() override {
        RecordListTest::SetUp();
        zip_ = dir.path() / "zip";
        fs::create_directories(zip_);
        std::snprintf(settings->progPaths.path[kPathIni], kIniStringLength, "%s/PARAMS/Corventa.ini", dir.str().c_str());
        std::snprintf(settings->progPaths.path[kPathArchivePath], kIniStringLength, "%s/PARAMS/ac_path.dat",
                      dir.str().c_str());
        char path[kArchivePathSize] = {};
        std::snprintf(path, sizeof path, "%s/", zip_.string().c_str());
        testsupport::WriteWholeFile(dir.path() / "PARAMS" / "ac_path.dat", std::string(path, sizeof path));
        savedCheck_ = ArchiveToDatabase;
    }
    void TearDown() override {
        ArchiveToDatabase = savedCheck_;
        RecordDoc = nullptr;
        RecordListTest::TearDown();
    }
    plat::INT_PTR Manage(const std::string& steps) {
        return Run(IDD_ARCHIVE_MANAGER, ArchiveManagerDlgProc, "dialog 263\n" + steps + "click 1\n");
    }
    std::vector<std::string> JournalLines() {
        std::vector<std::string> out;
        const std::string text = testsupport::ReadWholeFile(dir.path() / "PARAMS" / "journal.txt");
        std::size_t at = 0;
        while ((at = text.find("---> ", at)) != std::string::npos) {
            const std::size_t end = text.find("\r\n", at);
            out.push_back(text.substr(at + 5, end - at - 5));
            at = end;
        }
        return out;
    }
    fs::path zip_;
    int (*savedCheck_)(const char*, int, plat::HWND) = nullptr;
};

const std::string kNeedSelection = "message-box 277 Warning | Need to select the record of patient!";

// Empty folders: every button asks for a selection. With records, each side's buttons work on
// the record its combos show, picked by hand or not: the first one as the manager opens, the
// one picked on the other side taking nothing from it.
TEST_F(ArchiveManagerTest, ButtonsWorkOnTheRecordTheirSideShows) {
    EXPECT_EQ(Manage("click 1050\ndialog 277\nclick 1\nclick 1051\ndialog 277\nclick 1\nclick 1052\ndialog 277\nclick 1\n"
                     "click 1053\ndialog 277\nclick 1\nclick 1055\ndialog 277\nclick 1\n"),
              1);
    EXPECT_EQ(Messages(), std::vector<std::string>(5, kNeedSelection));
    WriteListRecording(folder_ / "01020304.X01", RecordingSpec{"Kiss Anna", "1"});
    WriteListRecording(zip_ / "01020305.X01", RecordingSpec{"Nagy Béla", "2"});
    WriteListRecording(zip_ / "01020306.X01", RecordingSpec{"Abel Eva", "3"});
    // Nothing picked: Import copies the archive record shown (the first by name), Export the
    // data folder's; Erase (ZIP) asks about the archive record shown.
    std::vector<std::string> shown;
    patienttest::g_after = [&](HWND dialog, UINT, WPARAM) {
        if (shown.empty()) shown = {plat::GetDlgItemTextString(dialog, IDC_HD_FILE), plat::GetDlgItemTextString(dialog, IDC_ZIP_FILE)};
    };
    Manage("click 1052\nclick 1051\ndialog 262\nclick 2\n");
    patienttest::g_after = nullptr;
    EXPECT_EQ(shown, (std::vector<std::string>{"01020304.X01", "01020306.X01"}));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"message-box 262 Warning | The record of Abel Eva will be erased!"}));
    EXPECT_TRUE(testsupport::ReadWholeFile(folder_ / "01020306.X01") == testsupport::ReadWholeFile(zip_ / "01020306.X01"));
    EXPECT_FALSE(fs::exists(folder_ / "01020305.X01"));
    // The archive side picked by hand: Erase (HD) still works on the data folder's record shown.
    fs::remove(folder_ / "01020306.X01");
    Manage("select 1019 1\nclick 1050\ndialog 262\nclick 1\n");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"message-box 262 Warning | The record of Kiss Anna will be erased!"}));
    EXPECT_FALSE(fs::exists(folder_ / "01020304.X01"));
    EXPECT_TRUE(fs::exists(zip_ / "01020305.X01") && fs::exists(zip_ / "01020306.X01"));
}

// Erase: refused for the open record; otherwise asked, and the recording goes with its
// 'y', 'q' and 'z' files; journalled; the side is listed again.
TEST_F(ArchiveManagerTest, EraseRefusesTheOpenRecordAndDeletesTheRecordsFiles) {
    WriteListRecording(folder_ / "01020304.X01", RecordingSpec{"Kiss Anna", "1"});
    for (const char* other : {"01020304.Y01", "01020304.Q01", "01020304.Z01"})
        testsupport::WriteWholeFile(folder_ / other, "x");
    testsupport::WriteWholeFile(folder_ / "01020304.T01", "kept");
    static RECORD_DOC_TYPE open;
    std::snprintf(open.path, sizeof open.path, "%s", (Folder() + "01020304.x01").c_str());
    RecordDoc = &open;
    Manage("select 1016 0\nclick 1050\ndialog 277\nclick 1\n");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"message-box 277 Warning | The opened file can't erase!"}));
    EXPECT_TRUE(fs::exists(folder_ / "01020304.X01"));
    RecordDoc = nullptr;
    // Cancelled: nothing goes.
    Manage("select 1016 0\nclick 1050\ndialog 262\nclick 2\n");
    EXPECT_TRUE(fs::exists(folder_ / "01020304.X01"));
    std::vector<std::string> combo;
    patienttest::g_after = [&](HWND dialog, UINT, WPARAM) { combo = ListLines(dialog, IDC_HD_NAMES); };
    Manage("select 1016 0\nclick 1050\ndialog 262\nclick 1\n");
    patienttest::g_after = nullptr;
    EXPECT_TRUE(combo.empty());
    for (const char* gone : {"01020304.X01", "01020304.Y01", "01020304.Q01", "01020304.Z01"})
        EXPECT_FALSE(fs::exists(folder_ / gone)) << gone;
    EXPECT_TRUE(fs::exists(folder_ / "01020304.T01"));
    const std::vector<std::string> journal = JournalLines();
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal.back(), "\t- - - AC HD delete: <" + Folder() + "01020304.X01>");
    EXPECT_EQ(journal[0], "\t- - - AC select HD: <" + Folder() + "01020304.X01>");
}

// Import onto an existing file copies nothing (text 222); into a free name it copies the
// recording whole, through a temporary file that does not stay.
TEST_F(ArchiveManagerTest, ImportCopiesOnlyOntoAFreeName) {
    RecordingSpec z{"Nagy Béla", "2"};
    WriteListRecording(zip_ / "01020305.X01", z);
    testsupport::WriteWholeFile(folder_ / "01020305.X01", "mine");
    Manage("select 1019 0\nclick 1052\ndialog 277\nclick 1\n");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"message-box 277 Warning | Target file exist!"}));
    EXPECT_EQ(testsupport::ReadWholeFile(folder_ / "01020305.X01"), "mine");
    EXPECT_EQ(JournalLines().back(), "\t- - - AC ZIP improt break, target exist: <" + Folder() + "01020305.X01>");
    fs::remove(folder_ / "01020305.X01");
    Manage("select 1019 0\nclick 1052\n");
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(testsupport::ReadWholeFile(folder_ / "01020305.X01") == testsupport::ReadWholeFile(zip_ / "01020305.X01"));
    EXPECT_EQ(testsupport::FilesEndingIn(folder_, ".tmp"), "");
    EXPECT_EQ(JournalLines().back(), "\t- - - AC ZIP improt HD<-ZIP: <" + zip_.string() + "/01020305.X01><" + Folder() +
                                         "01020305.X01>");
}

// Import All: after one question every archive recording comes into the data folder whole,
// save a name the data folder holds already; the operator is told the counts. Cancelled, or
// with an empty archive folder, nothing is copied.
TEST_F(ArchiveManagerTest, ImportAllCopiesEveryRecordingOntoAFreeName) {
    Manage("click 1056\ndialog 277\nclick 1\n");
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"message-box 277 Warning | There is no record in the archive folder to import."}));
    WriteListRecording(zip_ / "01020305.X01", RecordingSpec{"Nagy Béla", "2"});
    WriteListRecording(zip_ / "01020306.X01", RecordingSpec{"Kiss Anna", "3"});
    WriteListRecording(zip_ / "01020307.X01", RecordingSpec{"Abel Eva", "4"});
    testsupport::WriteWholeFile(folder_ / "01020306.X01", "mine");
    Manage("click 1056\ndialog 262\nclick 2\n");
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "message-box 262 Warning | All 3 records of the archive folder will be imported into the "
                              "data folder!"}));
    EXPECT_FALSE(fs::exists(folder_ / "01020305.X01"));

    std::vector<std::string> combo;
    patienttest::g_after = [&](HWND dialog, UINT, WPARAM) { combo = ListLines(dialog, IDC_HD_NAMES); };
    Manage("click 1056\ndialog 262\nclick 1\ndialog 277\nclick 1\n");
    patienttest::g_after = nullptr;
    const std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "message-box 277 Warning | 2 of 3 records imported; 1 left out because the data folder "
                           "holds the name already; 0 could not be copied.");
    for (const char* name : {"01020305.X01", "01020307.X01"})
        EXPECT_TRUE(testsupport::ReadWholeFile(folder_ / name) == testsupport::ReadWholeFile(zip_ / name)) << name;
    EXPECT_EQ(testsupport::ReadWholeFile(folder_ / "01020306.X01"), "mine");
    EXPECT_EQ(testsupport::FilesEndingIn(folder_, ".tmp"), "");
    // The HD side lists what came (the file that was there already has no readable name).
    EXPECT_EQ(combo, (std::vector<std::string>{"Abel Eva", "Nagy Béla"}));
    const std::vector<std::string> journal = JournalLines();
    ASSERT_GE(journal.size(), 4u);
    EXPECT_EQ(journal.back(), "\t- - - AC ZIP import all: 2 of 3 records imported; 1 left out because the data folder "
                              "holds the name already; 0 could not be copied.");
    EXPECT_EQ(std::count(journal.begin(), journal.end(),
                         "\t- - - AC ZIP improt break, target exist: <" + Folder() + "01020306.X01>"),
              1);
}

// Export: a missing archive folder is said; else the recording is copied into it.
TEST_F(ArchiveManagerTest, ExportNeedsTheArchiveFolder) {
    WriteListRecording(folder_ / "01020304.X01", RecordingSpec{"Kiss Anna", "1"});
    fs::remove_all(zip_);
    Manage("select 1016 0\nclick 1053\ndialog 277\nclick 1\n");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"message-box 277 Warning | Target path not exist!"}));
    fs::create_directories(zip_);
    Manage("select 1016 0\nclick 1053\n");
    EXPECT_TRUE(testsupport::ReadWholeFile(zip_ / "01020304.X01") == testsupport::ReadWholeFile(folder_ / "01020304.X01"));
    EXPECT_FALSE(fs::exists(zip_ / "pro_xyz9.dat"));
}

// Change: dialog 264 writes the folder, a backslash added, as 200 bytes; journalled.
TEST_F(ArchiveManagerTest, ChangeWritesTheArchivePathFile) {
    Manage("click 1054\ndialog 264\nset 1057 /media/zip\nclick 1\n");
    const std::string file = testsupport::ReadWholeFile(dir.path() / "PARAMS" / "ac_path.dat");
    ASSERT_EQ(file.size(), 200u);
    EXPECT_EQ(std::string(file.c_str()), "/media/zip\\");
    EXPECT_EQ(JournalLines().back(), "\t- - - AC ZIP path chg");
    // Cancel keeps it.
    Manage("click 1054\ndialog 264\nset 1057 /elsewhere\nclick 2\n");
    EXPECT_EQ(std::string(testsupport::ReadWholeFile(dir.path() / "PARAMS" / "ac_path.dat").c_str()), "/media/zip\\");
}

// ">> CVR-DB": each result of the archive transfer's check and its text; the open record and
// a running transfer are refused before it is asked.
TEST_F(ArchiveManagerTest, ToDatabaseTellsEachResult) {
    WriteListRecording(folder_ / "01020304.X01", RecordingSpec{"Kiss Anna", "1"});
    static int answer = 0;
    static std::string asked;
    ArchiveToDatabase = [](const char* path, int byTimer, plat::HWND) {
        asked = std::string(path) + "#" + std::to_string(byTimer);
        return answer;
    };
    const struct {
        int result;
        const char* text;
    } cases[] = {{-1, "Transfer Error !"},
                 {0, "Patient data is inclomplet, or not researchable!"},
                 {2, "The previous transfer is in progress!"},
                 {3, "Thir record was loaded from DB!"}};
    const std::string kAsked = "message-box 262 Warning | The record of Kiss Anna will move to the Corventa Database!";
    for (const auto& c : cases) {
        answer = c.result;
        Manage("click 1055\ndialog 262\nclick 1\ndialog 277\nclick 1\n");
        EXPECT_EQ(Messages(), (std::vector<std::string>{kAsked, std::string("message-box 277 Warning | ") + c.text}))
            << c.result;
        EXPECT_EQ(asked, Folder() + "01020304.X01#0");
        EXPECT_EQ(JournalLines().back(), "\t- - - AC ToDB error: <" + Folder() + "01020304.X01>");
    }
    answer = 1;
    asked.clear();
    Manage("click 1055\ndialog 262\nclick 1\n");
    EXPECT_EQ(Messages(), (std::vector<std::string>{kAsked}));
    EXPECT_FALSE(asked.empty());
    asked.clear();
    DBTransferBusy = 1;
    Manage("click 1055\ndialog 277\nclick 1\n");
    DBTransferBusy = 0;
    EXPECT_EQ(Messages(), (std::vector<std::string>{"message-box 277 Warning | Data transfer is in progress!"}));
    EXPECT_TRUE(asked.empty());
}

}  // namespace

namespace {

// Dialog 263 with both sides filled, for a person to look at:
// <build>/test-output/archive-manager.png.
TEST_F(ArchiveManagerTest, BothSidesFilledAsPng) {
    for (const auto& [file, name, id] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"01020304.X01", "Kovács Ödön", "1962-11"}, {"01020305.X01", "Ábel Ágnes", "1975-03"},
             {"01020306.X01", "Kovács Ödön", "1962-11"}}) {
        WriteListRecording(folder_ / file, RecordingSpec{name, id});
    }
    WriteListRecording(zip_ / "11220304.X01", RecordingSpec{"Űr Ernő", "1950-01"});
    WriteListRecording(zip_ / "11220305.X01", RecordingSpec{"Szabó Éva", "1988-07"});
    const fs::path out = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(out);
    fs::remove(out / "archive-manager.png");
    Manage("select 1016 1\nselect 1019 0\nsnapshot " + (out / "archive-manager.png").string() + "\n");
    EXPECT_TRUE(fs::exists(out / "archive-manager.png"));
}

}  // namespace
