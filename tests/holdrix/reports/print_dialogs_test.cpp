// The print selection (269), the option-set dialogs (270, 271), the page list (273), the
// D form's printer option (149) and the strip save dialog (240), driven by the automation as
// an operator drives them, on MIT-BIH record 119 converted and analysed (and a 3-channel
// synthetic recording for "Ch 3").
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../frame/frame_ui_fixture.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "holdrix/frame/record_load.h"
#include "holdrix/recordings/print_page_list.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/page_entry_fields.h"
#include "holdrix/reports/print_dialogs.h"
#include "holdrix/reports/print_options.h"
#include "holdrix/resources/resource_ids.h"
#include "holdrix/review/review_services.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/window_paint.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/system_message_box.h"
#include "platform/ui/window.h"
#include "scratch_dir.h"

namespace {

using namespace plat;
namespace fs = std::filesystem;

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";

// The lines of a list or combo box item.
std::vector<std::string> Lines(HWND dialog, int item) {
    std::vector<std::string> lines;
    // Combo boxes and list boxes answer different messages for the same questions, so the window
    // class picks the CB_ or the LB_ pair here and again in the loop.
    const bool combo = GetClassName(GetDlgItem(dialog, item)) == "ComboBox";
    const LRESULT n = SendDlgItemMessage(dialog, item, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        // The control copies its text without being told the buffer's size, so an item must fit in
        // 512 bytes with its terminator.
        char text[512] = {};
        SendDlgItemMessage(dialog, item, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i),
                           reinterpret_cast<LPARAM>(text));
        lines.emplace_back(text);
    }
    return lines;
}

// What a test looks at after WM_INITDIALOG and after each WM_COMMAND of any dialog.
std::function<void(HWND, UINT, WPARAM)> g_after;
// A DLGPROC carries no state, so the procedure under test is handed to Observed through this
// global. Run sets it before the dialog opens, because WM_INITDIALOG already needs it.
DLGPROC g_inner = nullptr;
INT_PTR Observed(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // The real procedure runs first, so g_after sees the controls as the message left them.
    // Dialogs that the tested one opens itself are not created with Observed and do not pass
    // through here.
    const INT_PTR result = g_inner(dialog, message, wParam, lParam);
    if ((message == WM_INITDIALOG || message == WM_COMMAND) && g_after) g_after(dialog, message, wParam);
    return result;
}
// Runs a command line and returns its exit code, or -1 when it did not end by a normal exit.
// Standard output and standard error go to one temporary file, named by process id so that test
// processes running side by side do not overwrite each other's; it is removed whether or not the
// caller wants the text.
int Shell(const std::string& command, std::string* out) {
    const std::string file = (fs::temp_directory_path() / ("print_dialogs_" + std::to_string(getpid()))).string();
    const int status = std::system((command + " >" + file + " 2>&1").c_str());
    if (out) *out = testsupport::ReadWholeFile(file);
    fs::remove(file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the print dialogs on real records by script. The slow part, converting, analysing and
// counting pages, is done once per suite into folder_; each test then copies the records into its
// own dir_, so what it writes there does not reach the next test. Settings, the current record,
// the page list and the print options are globals of the program, which is why SetUp builds them
// in order and TearDown takes them down again.
class PrintDialogsTest : public frametest::FrameUiTest {
protected:
    static void SetUpTestSuite() {
        folder_ = new testsupport::ScratchDir;
        // Record 119 and a synthetic three-channel recording, analysed, with the pages of every
        // set as hx-report counts them for 119 (pages.txt): made once for the build's tools.
        const std::string key = std::string("print-dialogs-") + testsupport::ToolStamp("hx-wfdb2rec") +
                                testsupport::ToolStamp("hx-synthrec") + testsupport::ToolStamp("hx-analyse") +
                                testsupport::ToolStamp("hx-report") + testsupport::SharedDataDir();
        // The key joins a stamp of each of the four tools with the shared data folder, so fixtures
        // made by other tools or from other data go under a different key. The callback fills the
        // folder it is given and returns false as soon as one step fails.
        const bool made = testsupport::FromFixtureCache(key, folder_->path(), [](const fs::path& into) {
            const std::string at = into.string();
            if (!testsupport::AnalyseMitdbRecord("119", into)) return false;
            if (Shell(kBin + "hx-synthrec --minutes 20 --leads 3 " + at + " synth3", nullptr) != 0) return false;
            if (!testsupport::AnalyseRecording(into, "synth3.X00")) return false;
            std::string pages;
            // Set numbers become the tool's letters by counting from 'A', so set 1 is asked for as
            // "B". The counts are written one per line in set order, the order in which they are
            // read back below.
            for (int set = 0; set < kPrintOptionSets; ++set) {
                std::string out;
                const std::string letter(1, static_cast<char>('A' + set));
                if (Shell(kBin + "hx-report --set " + letter + " --list " + at + "/119.X00", &out) != 0) return false;
                const std::size_t found = out.find("pages=");
                if (found == std::string::npos) return false;
                // The 6 skips the length of "pages="; atoi then stops at the first character that
                // is not a digit, so the rest of the output does not matter.
                pages += std::to_string(std::atoi(out.c_str() + found + 6)) + "\n";
            }
            testsupport::WriteWholeFile(into / "pages.txt", pages);
            return true;
        });
        // Leaving here, or at a count that cannot be read, keeps ready_ false, and SetUp then
        // skips each test instead of failing it.
        if (!made) return;
        std::istringstream pages(testsupport::ReadWholeFile(folder_->path() / "pages.txt"));
        for (int set = 0; set < kPrintOptionSets; ++set)
            if (!(pages >> pages_[set])) return;
        ready_ = true;
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
        ready_ = false;
    }

    // The order matters. The runtime tree and the records must be in place before the working
    // directory moves into release_, and the settings, option file and record are then opened by
    // paths relative to it, such as "..\params" and "..\data". The record is loaded last, when
    // settings, language texts and the option file exist.
    void SetUp() override {
        FrameUiTest::SetUp();
        if (!ready_) GTEST_SKIP() << "no MIT-BIH record 119, or it did not convert and analyse";
        SetMessageBoxEcho(false);
        ProgramInstance = GetModuleHandle(nullptr);
        release_ = testsupport::InstallRuntimeTree(dir_.path());
        // Just the three record files of each recording are copied; pages.txt stays behind, as its
        // counts are already in pages_.
        for (const fs::directory_entry& file : fs::directory_iterator(folder_->path()))
            if (file.path().extension() == ".X00" || file.path().extension() == ".Y00" ||
                file.path().extension() == ".Q00")
                fs::copy_file(file.path(), dir_.path() / "data" / file.path().filename());
        cwd_ = std::make_unique<testsupport::WorkingDir>(release_);
        settings_ = std::make_unique<SETTINGS_TYPE>("..\\params\\Corventa.ini");
        Settings = settings_.get();
        AllocMemoryFiles();
        ASSERT_EQ(LoadLanguageLibrary(1), 1);
        CreateGdiPool();
        ASSERT_EQ(CreatePrintOptionFile(), 1);
        ASSERT_TRUE(Load("119.X00"));
        g_after = nullptr;
        Record();  // the working files' copy dialogs of the load
    }
    // googletest calls TearDown after a skipped SetUp too. In that case the program's globals were
    // not built, so their release hangs on ready_, while the base class, whose SetUp did run, is
    // torn down either way.
    void TearDown() override {
        g_after = nullptr;
        if (ready_) {
            CloseRecordDocument();
            PrintListDestroy(PrintPageList);
            PrintPageList = nullptr;
            ClearPrintListEdited();
            PrintOptions = PRINT_OPTION_TYPE{};
            FreeMemoryFiles();
            FreeGdiPool();
            FreeLanguageLibrary();
            // Settings points into settings_, which goes with the fixture object, so the global is
            // cleared before that.
            Settings = nullptr;
            cwd_.reset();
            TakeShownMessageBoxes();
            SetMessageBoxEcho(true);
        }
        FrameUiTest::TearDown();
    }

    // Makes a file of the test's data folder the current record and loads it through the program's
    // own loader. It can be called again within a test; a reload also brings the default print set
    // back as the current one, which the OK test relies on.
    static bool Load(const std::string& name) {
        std::snprintf(CurrentRecordPath, sizeof CurrentRecordPath, "..\\data\\%s", name.c_str());
        ClearPrintListEdited();
        return LoadEcgRecord(nullptr) && RecordDoc;
    }
    // Plays a script against one dialog and returns the dialog's result: 1 after OK (click 1), 0
    // after Cancel (click 2) or the close box. The script has to be set before RunDialog, which
    // returns when the dialog has ended. AutomationFinished then shows that no step was left over,
    // so a dialog that closed too early fails the test even if its result is right.
    INT_PTR Run(int dialogId, DLGPROC procedure, const std::string& script) {
        std::string error;
        EXPECT_TRUE(SetAutomationScript(script, &error)) << error;
        g_inner = procedure;
        const INT_PTR result = RunDialog(ProgramInstance, dialogId, owner_, Observed);
        EXPECT_TRUE(AutomationFinished()) << script;
        return result;
    }
    std::string OptionFile() const { return testsupport::ReadWholeFile(dir_.path() / "params" / "prn_opt.dat"); }
    // The option file is the image of the structure in memory, so comparing these bytes with
    // OptionFile() shows whether the current options were saved.
    static std::string Bytes(const PRINT_OPTION_TYPE& o) {
        return std::string(reinterpret_cast<const char*>(&o), sizeof o);
    }
    // The clock time of the recording's start plus some minutes, "HH:MM".
    static std::string Clock(int minutes) {
        // Byte 13 of the header is the start hour and byte 12 the minute. The hour wraps at
        // midnight: a start at 23:55 plus 10 minutes is 1445, which gives 24 % 24 = 0 and 5, so
        // "00:05".
        const int at = RecordDoc->recordingHeader[13] * 60 + RecordDoc->recordingHeader[12] + minutes;
        char text[8];
        std::snprintf(text, sizeof text, "%02d:%02d", at / 60 % 24, at % 60);
        return text;
    }

    // Shared by the whole suite and held by pointer, so that it is created and deleted at the
    // suite's ends and not at program start and exit. Tests copy from it and do not write to it.
    static testsupport::ScratchDir* folder_;
    static bool ready_;
    // Pages of each set as hx-report counted them for record 119; the selection dialog must arrive
    // at the same numbers.
    static int pages_[kPrintOptionSets];
    testsupport::ScratchDir dir_;
    fs::path release_;
    std::unique_ptr<testsupport::WorkingDir> cwd_;
    std::unique_ptr<SETTINGS_TYPE> settings_;
};
testsupport::ScratchDir* PrintDialogsTest::folder_ = nullptr;
bool PrintDialogsTest::ready_ = false;
int PrintDialogsTest::pages_[kPrintOptionSets] = {};

TEST_F(PrintDialogsTest, SelectionShowsEachSetsPagesAndCancelChangesNothing) {
    std::vector<std::string> counts, radios, buttons, defaults;
    std::string institute, caption;
    g_after = [&](HWND dialog, UINT message, WPARAM) {
        if (message != WM_INITDIALOG) return;
        caption = GetWindowTextString(dialog);
        for (int k = 0; k < kPrintOptionSets; ++k) {
            counts.push_back(GetDlgItemTextString(dialog, IDC_REPORT_PAGES + k));
            // The star marks the checked radio button, so one string compares both the caption and
            // the state.
            radios.push_back(GetDlgItemTextString(dialog, IDC_REPORT_TYPE + k) +
                             (IsDlgButtonChecked(dialog, IDC_REPORT_TYPE + k) ? " *" : ""));
            buttons.push_back(GetDlgItemTextString(dialog, IDC_REPORT_GET_SET + k));
        }
        defaults = Lines(dialog, IDC_DEFAULT_TYPE);
        defaults.push_back(std::to_string(SendDlgItemMessage(dialog, IDC_DEFAULT_TYPE, CB_GETCURSEL, 0, 0)));
        institute = GetDlgItemTextString(dialog, IDC_INSTITUTE);
    };
    // Memory and file must agree before the dialog opens; otherwise finding both unchanged after
    // Cancel would prove little.
    const std::string before = Bytes(PrintOptions), file = OptionFile();
    ASSERT_EQ(before, file);
    // The script changes the type, the default and the institute before it cancels, so each of the
    // three would show up in the bytes if Cancel kept it.
    EXPECT_EQ(Run(IDD_PRINT_SELECTION, PrintSelectionDlgProc,
                  "dialog 269\ncheck 1105 1\nselect 1130 3\nset 1131 Other Ward\nclick 2\n"),
              0);
    // Stops the test here if the dialog was not observed once, since the loop below indexes the
    // vector.
    ASSERT_EQ(counts.size(), 8u);
    for (int k = 0; k < kPrintOptionSets; ++k)
        EXPECT_EQ(counts[k], "The report contain " + std::to_string(pages_[k]) + " pages.") << k;
    EXPECT_GT(pages_[1], pages_[2]);  // 'B' holds every section
    EXPECT_EQ(radios[0], "'A' type report *");
    EXPECT_EQ(radios[7], "'H' type report");
    // The first three sets can be viewed but not edited, hence "Get"; the other five open the box
    // dialog with "Set".
    EXPECT_EQ(buttons, (std::vector<std::string>{"Get", "Get", "Get", "Set", "Set", "Set", "Set", "Set"}));
    EXPECT_EQ(defaults, (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "H", "0"}));
    EXPECT_EQ(institute, "- Empty -");
    EXPECT_EQ(caption, "Print Option");
    EXPECT_EQ(Record(), (std::vector<std::string>{"dialog 269", "end 269 0"}));
    // Cancel: the record and the file as they were; the counting left the current set.
    EXPECT_EQ(Bytes(PrintOptions), before);
    EXPECT_EQ(OptionFile(), file);
}

TEST_F(PrintDialogsTest, OkMakesTheChosenTypeCurrentUntilTheNextRecordLoad) {
    struct Case {
        std::string script;
        int current, fallback;
        std::string institute;  // as stored
    } cases[] = {
        {"dialog 269\ncheck 1103 1\nclick 1\n", 2, 0, "- Empty -"},
        {"dialog 269\ncheck 1103 1\nselect 1130 4\nset 1131 Kardiológia, Szeged\nclick 1\n", 2, 4,
         "Kardiol\xF3gia, Szeged"},
        // 45 characters typed into a field of 40; the default 'E' of the case before is current.
        {"dialog 269\nset 1131 " + std::string(45, 'x') + "\nclick 1\n", 4, 4, std::string(40, 'x')},
    };
    // The cases build on each other, since the option file lasts for the whole test. The second
    // stores 'E' (4) as default, so the reload at the start of the third makes 4 current, and its
    // script, which touches neither type nor default, must leave both at 4.
    for (const Case& c : cases) {
        ASSERT_TRUE(Load("119.X00"));
        Record();
        EXPECT_EQ(Run(IDD_PRINT_SELECTION, PrintSelectionDlgProc, c.script), 1) << c.script;
        EXPECT_EQ(PrintOptions.currentSet, c.current);
        EXPECT_EQ(PrintOptions.defaultSet, c.fallback);
        // The institute is stored with one byte per character: the "ó" typed in the script comes
        // back as the single byte F3. The third case shows the limit, 45 characters typed and 40
        // kept.
        EXPECT_EQ(std::string(PrintOptions.institute), c.institute);
        EXPECT_EQ(OptionFile(), Bytes(PrintOptions)) << "saved";
        // The next record load brings back the default set.
        ASSERT_TRUE(Load("119.X00"));
        EXPECT_EQ(PrintOptions.currentSet, c.fallback);
        EXPECT_EQ(std::string(PrintOptions.institute), c.institute);
        Record();
    }
}

TEST_F(PrintDialogsTest, GetOfBViewsTheDefaultChainAndSetOfEWritesEachBox) {
    // An edited chain of its own: one stretch, not the default's whole recording.
    PRINT_PAGE_ENTRY own;
    own.firstSample = 0;
    own.lastSample = 5 * kSamplesPerMinute;
    own.channel[0] = 1;
    own.gain = 5, own.minutes = 5, own.pages = 1, own.rows = 10, own.speed = 5;
    ASSERT_EQ(PrintListInsert(own, -1), 1);
    // Remembered by address: viewing a fixed set switches the list to its default chain, and
    // closing the view must bring back this very node, not an equal one.
    const PRINT_PAGE_NODE* edited = PrintPageList->current;
    // 271 is opened by 269 itself: the owner's probe looks at it while it is the innermost.
    std::vector<std::string> seen;
    // Run observes 269 alone, so 271 is watched from a timer on the owner window. It fires
    // repeatedly; the template id picks the right dialog and the check on seen keeps the first
    // look. The "wait 200" in the script gives it time to fire while 271 is open.
    StartProbe([&](HWND dialog) {
        if (!dialog || ModalDialogTemplateId(dialog) != IDD_PRINT_OPTION_VIEW || !seen.empty()) return;
        seen.push_back(std::to_string(ModalDialogTemplateId(dialog)) + " " + GetWindowTextString(dialog) + " | " +
                       (PrintPageList->current == PrintPageList->defaults ? "default" : "other"));
        for (const std::string& line : Lines(dialog, IDC_PAGE_LINES)) seen.push_back(line);
        seen.push_back(GetDlgItemTextString(dialog, IDC_PAGES_TOTAL));
    });
    EXPECT_EQ(Run(IDD_PRINT_SELECTION, PrintSelectionDlgProc,
                  "dialog 269\nclick 1112\ndialog 271\nwait 200\nclick 2\nclick 2\n"),
              0);
    // The probe refers to locals of this test, and the dialogs that follow do not need it, so the
    // timer ends here.
    KillTimer(owner_, 1);
    const std::string end = FormatClockTime(DefaultPrintEntry(RecordDoc->recordingLength).lastSample,
                                            {RecordDoc->recordingHeader[13], RecordDoc->recordingHeader[12]});
    ASSERT_EQ(seen.size(), 3u) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen[0], "271 Print Option 'B' | default");
    // The record lasts about half an hour, so at 60 minutes a page the default entry comes to a
    // single page.
    EXPECT_EQ(seen[1], Clock(0) + " - " + end + "    1 pages,   ch1 channel,  1 mm/mV,  60 minute/page ");
    EXPECT_EQ(seen[2], "1");
    // Back on the edited chain.
    EXPECT_EQ(PrintPageList->current, edited);
    EXPECT_EQ(Record(), (std::vector<std::string>{"dialog 269", "dialog 271", "end 271 0", "end 269 0"}));

    // "Set" of 'E' opens 270; its OK writes every box back to its byte, the file too.
    struct Box {
        // Pairs a check box's control id with the byte it sets in the 35-byte option set. The
        // order is not regular (1016 goes to byte 3, 1003 to byte 13), so each pair is tested on
        // its own.
        int item, byte;
    } boxes[] = {
        {1000, 0},  {1014, 1},  {1015, 2},  {1016, 3},  {1017, 4},  {1018, 5},  {1019, 6},  {1001, 7},
        {1020, 8},  {1003, 13}, {1004, 14}, {1005, 15}, {1006, 16}, {1007, 17}, {1008, 18}, {1009, 19},
        {1010, 20}, {1011, 21}, {1012, 22}, {1013, 23}, {1030, 24}, {1031, 25}, {1029, 26}, {1032, 27},
        {1033, 28}, {1034, 29}, {1035, 30}, {1036, 31}, {1038, 32}, {1024, 33},
    };
    for (const Box& box : boxes) {
        // Starting from zeros makes a box that writes into the wrong byte visible, as the loop
        // below checks all 35 bytes and not just the expected one.
        std::memset(PrintOptions.sets[4].bytes, 0, kPrintOptionSetSize);
        PrintOptions.sets[4].bytes[9] = 7;   // reserved bytes are carried along
        PrintOptions.sets[4].bytes[34] = 9;
        // Buttons run from 1111 for 'A', so 1115 belongs to 'E'. OK is pressed in 270 and Cancel
        // in 269, which shows that the inner dialog saves by itself and that the outer Cancel does
        // not take it back.
        const std::string script = "dialog 269\nclick 1115\ndialog 270\ncheck " + std::to_string(box.item) +
                                   " 1\nclick 1\nclick 2\n";
        EXPECT_EQ(Run(IDD_PRINT_SELECTION, PrintSelectionDlgProc, script), 0);
        for (int b = 0; b < kPrintOptionSetSize; ++b) {
            const int expected = b == box.byte ? 1 : b == 9 ? 7 : b == 34 ? 9 : 0;
            EXPECT_EQ(PrintOptions.sets[4].bytes[b], expected) << "box " << box.item << " byte " << b;
        }
        // In the file the sets begin at offset 82 with 35 bytes each, so 'E' starts at 82 + 35 * 4
        // = 222, and box 1014, byte 1, is found at 223.
        EXPECT_EQ(static_cast<unsigned char>(OptionFile()[82 + 35 * 4 + box.byte]), 1) << box.item;
        EXPECT_EQ(Record(), (std::vector<std::string>{"dialog 269", "dialog 270", "end 270 1", "end 269 0"}));
    }
    (void)seen;
    // The kinds' boxes carry the kinds' names, 1024 "USER".
    std::string user, title;
    g_after = [&](HWND dialog, UINT message, WPARAM) {
        if (message != WM_INITDIALOG) return;
        user = GetDlgItemTextString(dialog, 1024);
        title = GetWindowTextString(dialog);
    };
    // Opened directly, 270 has no button of 269 to tell it which set to edit, so the index is
    // given here; 7 is 'H'.
    OptionSetIndex = 7;
    EXPECT_EQ(Run(IDD_PRINT_OPTION_SET, PrintOptionSetDlgProc, "dialog 270\nclick 2\n"), 0);
    EXPECT_EQ(user, "USER");
    EXPECT_EQ(title, "Print Option 'H'");
}

TEST_F(PrintDialogsTest, PageListButtons) {
    const std::string t0 = Clock(0), t1 = Clock(1), t2 = Clock(2), t3 = Clock(3), t4 = Clock(4), t10 = Clock(10),
                      t11 = Clock(11), t20 = Clock(20), t22 = Clock(22);
    // What an operator would see after a step: the list, the total and the entry fields. The -1
    // defaults equal the controls' own answer for "nothing selected".
    struct State {
        std::vector<std::string> lines;
        std::string total, start, end, pages;
        int selected = -1, preset = -1;
        bool ch3Shown = true;
    };
    std::vector<State> states;
    g_after = [&](HWND dialog, UINT, WPARAM) {
        State s;
        s.lines = Lines(dialog, IDC_PAGE_LINES);
        s.total = GetDlgItemTextString(dialog, IDC_PAGES_TOTAL);
        s.start = GetDlgItemTextString(dialog, IDC_PAGE_START);
        s.end = GetDlgItemTextString(dialog, IDC_PAGE_END);
        s.pages = GetDlgItemTextString(dialog, IDC_PAGE_COUNT);
        s.selected = static_cast<int>(SendDlgItemMessage(dialog, IDC_PAGE_LINES, LB_GETCURSEL, 0, 0));
        s.preset = static_cast<int>(SendDlgItemMessage(dialog, IDC_PAGE_VIEW, CB_GETCURSEL, 0, 0));
        s.ch3Shown = IsWindowVisible(GetDlgItem(dialog, IDC_PAGE_CH1 + 2));
        states.push_back(s);
    };
    // Builds a list line as the dialog writes it, for entries with the first two channels on, down
    // to the blank at the end.
    auto line = [](const std::string& a, const std::string& b, int pages, int gain, int minutes) {
        return a + " - " + b + "    " + std::to_string(pages) + " pages,   ch1 ch2 channel,  " + std::to_string(gain) +
               " mm/mV,  " + std::to_string(minutes) + " minute/page ";
    };
    const std::string script =
        "dialog 273\n"
        // Add 11 minutes in 5-minute pages: 3 pages.
        "set 1087 " + t0 + "\nset 1088 " + t11 + "\nselect 1095 2\nclick 1066\n"
        "set 1087 " + t20 + "\nset 1088 " + t22 + "\nclick 1066\n"
        // Insert before the selected second line.
        "set 1087 " + t1 + "\nset 1088 " + t2 + "\nselect 1086 1\nclick 1067\n"
        // Update the first line.
        "set 1087 " + t3 + "\nset 1088 " + t4 + "\nselect 1086 0\nclick 1068\n"
        // Delete the third, get the second.
        "select 1086 2\nclick 1069\nselect 1086 1\nclick 1078\n"
        // Insert and update with nothing selected: nothing changes.
        "set 1087 " + t10 + "\nset 1088 " + t11 + "\nselect 1095 2\nclick 1067\nclick 1068\n"
        // Past the recording's end: "out of range", and the fields of the last shown entry.
        "set 1087 " + t0 + "\nset 1088 " + Clock(200) + "\nclick 1066\ndialog 277\nclick 1\n"
        // Typing a line's start selects it.
        "set 1087 " + t1 + "\n"
        "click 1083\nclick 1\n";
    // The dialog takes its first start time from this position; zero makes it the recording's
    // start, t0.
    RecordDoc->fullDisclosureMark = 0;
    EXPECT_EQ(Run(IDD_FULL_DISCLOSURE_PAGES, FullDisclosurePagesDlgProc, script), 1);
    // One state comes from WM_INITDIALOG and one from each set, select or click sent to 273, so an
    // index below is the step's position in the script: the first Add is the fourth step, the
    // Insert the eleventh. The steps for 277 do not count, as that box is not observed. Adding a
    // step to the script moves the later indices.
    ASSERT_EQ(states.size(), 31u);
    // The start entry: the full-disclosure position, one page, preset 6, Ch 3 hidden on 2 channels.
    EXPECT_EQ(states[0].start, t0);
    EXPECT_EQ(states[0].end, t0);
    EXPECT_EQ(states[0].pages, "1");
    EXPECT_EQ(states[0].preset, 6);
    EXPECT_EQ(states[0].total, "0");
    EXPECT_FALSE(states[0].ch3Shown);
    const State& added = states[4];
    EXPECT_EQ(added.lines, (std::vector<std::string>{line(t0, t11, 3, 3, 5)}));
    EXPECT_EQ(added.total, "3");
    EXPECT_EQ(states[7].lines.size(), 2u);
    // A stretch shorter than one page is extended to the page's end: 20 to 22 minutes becomes 20
    // to 25. The 11-minute entry above takes three pages and keeps its own end.
    EXPECT_EQ(states[7].lines[1], line(t20, Clock(25), 1, 3, 5));
    const State& inserted = states[11];
    EXPECT_EQ(inserted.lines, (std::vector<std::string>{line(t0, t11, 3, 3, 5), line(t1, Clock(6), 1, 3, 5),
                                                        line(t20, Clock(25), 1, 3, 5)}));
    EXPECT_EQ(inserted.total, "5");
    const State& updated = states[15];
    // Update replaces the first entry where it stands: its three pages become one, and the total
    // falls from 5 to 3. The list follows the operator's order, not the clock, so minute 3 now
    // stands before minute 1.
    EXPECT_EQ(updated.lines[0], line(t3, Clock(8), 1, 3, 5));
    EXPECT_EQ(updated.total, "3");
    const State& deleted = states[17];
    EXPECT_EQ(deleted.lines, (std::vector<std::string>{line(t3, Clock(8), 1, 3, 5), line(t1, Clock(6), 1, 3, 5)}));
    const State& got = states[19];
    EXPECT_EQ(got.start, t1);
    EXPECT_EQ(got.end, Clock(6));
    EXPECT_EQ(got.pages, "1");
    // Get puts the preset back to 6, so the script picks preset 2 again before the next Insert.
    EXPECT_EQ(got.preset, 6);
    EXPECT_EQ(states[23].lines, deleted.lines);  // Insert with nothing selected
    EXPECT_EQ(states[23].end, Clock(15));        // the fields were read (and the end rewritten)
    EXPECT_EQ(states[24].lines, deleted.lines);  // Update with nothing selected
    const State& refused = states[27];
    EXPECT_EQ(refused.lines, deleted.lines);
    // The refused times are gone from the fields, which show again the entry last fetched with
    // Get, minutes 1 to 6.
    EXPECT_EQ(refused.start, t1);
    EXPECT_EQ(refused.end, Clock(6));
    EXPECT_EQ(states[28].selected, 1);  // the typed start is line 1's
    EXPECT_TRUE(states[29].lines.empty());
    EXPECT_EQ(states[29].total, "0");
    const std::vector<std::string> record = Record();
    EXPECT_EQ(record, (std::vector<std::string>{"dialog 273", "dialog 277", "message-box 277 Warning | out of range",
                                                "end 277 1", "end 273 1"}));
}

TEST_F(PrintDialogsTest, ThirdChannelShownOnAThreeChannelRecording) {
    ASSERT_TRUE(Load("synth3.X00"));
    ASSERT_EQ(RecordDoc->channels, 3);
    bool shown = false;
    // Used for both dialogs below, since the Ch 3 box has the same control id in 273 and 270.
    g_after = [&](HWND dialog, UINT message, WPARAM) {
        if (message == WM_INITDIALOG) shown = IsWindowVisible(GetDlgItem(dialog, IDC_PAGE_CH1 + 2));
    };
    EXPECT_EQ(Run(IDD_FULL_DISCLOSURE_PAGES, FullDisclosurePagesDlgProc, "dialog 273\nclose\n"), 0);
    EXPECT_TRUE(shown);
    OptionSetIndex = 3;
    // Reset so that the value left by the first dialog cannot pass for the second one's.
    shown = false;
    EXPECT_EQ(Run(IDD_PRINT_OPTION_SET, PrintOptionSetDlgProc, "dialog 270\nclick 2\n"), 0);
    EXPECT_TRUE(shown);
}

TEST_F(PrintDialogsTest, DFormPrinterOptionClosesByItsButtonsAndCloseBox) {
    EXPECT_EQ(Run(IDD_PRINT_OPTION_D, EmptyDlgProc, "dialog 149\nclick 1\n"), 1);
    EXPECT_EQ(Run(IDD_PRINT_OPTION_D, EmptyDlgProc, "dialog 149\nclick 2\n"), 0);
    EXPECT_EQ(Run(IDD_PRINT_OPTION_D, EmptyDlgProc, "dialog 149\nclose\n"), 0);
}

TEST_F(PrintDialogsTest, StripSaveShowsItsCombosAndTheStrip) {
    // The rightmost trace column drawn in the preview (-1: none).
    auto traceEnd = [](HWND dialog) {
        HWND preview = GetDlgItem(dialog, IDC_STRIP_PREVIEW);
        RECT r;
        GetClientRect(preview, &r);
        HDC dc = GetDC(preview);
        // The preview is read back pixel by pixel and matched against the exact trace colour, so
        // pixels of any other colour do not count. Columns run from left to right, which leaves
        // the rightmost match in last.
        const COLORREF trace = SettingsColor(kFirstColorId + 17);
        int last = -1;
        for (int x = 0; x < r.right; ++x)
            for (int y = 0; y < r.bottom; ++y)
                if (GetPixel(dc, x, y) == trace) last = x;
        ReleaseDC(preview, dc);
        return last;
    };
    std::vector<std::string> captions, codes;
    // Starts at -2 to tell "the preview was not looked at" from traceEnd's -1, "looked at, but no
    // trace found".
    int drawnTo = -2;
    int width = 0;
    g_after = [&](HWND dialog, UINT message, WPARAM wParam) {
        if (message == WM_INITDIALOG) {
            captions = Lines(dialog, IDC_STRIP_OLD_CAPTIONS);
            codes = Lines(dialog, IDC_STRIP_OLD_CODES);
            captions.push_back(std::to_string(SendDlgItemMessage(dialog, IDC_STRIP_OLD_CAPTIONS, CB_GETCURSEL, 0, 0)));
            codes.push_back(std::to_string(SendDlgItemMessage(dialog, IDC_STRIP_OLD_CODES, CB_GETCURSEL, 0, 0)));
        } else if (LOWORD(wParam) == 5003) {
            drawnTo = traceEnd(dialog);
            RECT r;
            GetClientRect(GetDlgItem(dialog, IDC_STRIP_PREVIEW), &r);
            width = r.right;
        }
    };
    // Kept in the build tree and not in the scratch folder, so the picture is still there after
    // the test.
    const fs::path out = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(out);
    // At 125 samples a second this is sample 7500, one minute into the recording and far from its
    // end, so there is enough signal to fill the preview.
    RecordDoc->stripSavePosition = 60 * 125;
    EXPECT_EQ(Run(IDD_STRIP_SAVE, StripSaveDlgProc,
                  "dialog 240\nwait 50\nsnapshot " + (out / "strip_save_dialog.png").string() + "\nclick 1\n"),
              1);
    // The last element is the selected index, added by the probe above: both combos open on their
    // first line.
    EXPECT_EQ(captions, (std::vector<std::string>{"supraventricular tachycardia", "fusion beat", "escape rhythm", "0"}));
    EXPECT_EQ(codes, (std::vector<std::string>{"at", "iszb", "nsvt+icd", "vt", "svt", "stdepr", "0"}));
    // The strip fills the preview's width.
    EXPECT_GE(drawnTo, width - 4);
    EXPECT_TRUE(fs::exists(out / "strip_save_dialog.png"));

    // 100 samples before the recording's end: 100 samples of trace (0.2 mm each at 25 mm/s),
    // nothing read or drawn past the end.
    RecordDoc->stripSavePosition = static_cast<int>(RecordDoc->recordingLength * 125) - 100;
    drawnTo = -2;
    EXPECT_EQ(Run(IDD_STRIP_SAVE, StripSaveDlgProc, "dialog 240\nwait 50\nclick 2\n"), 0);
    // Pixels per millimetre of the screen; 4 stands in when the pane width is zero, which would
    // otherwise be a division by zero.
    const double pxPerMm = RecordDoc->paneWidth ? static_cast<double>(RecordDoc->screenWidth) / RecordDoc->paneWidth : 4;
    // The hundredth sample has index 99 and lies 99 * 0.2 = 19.8 mm from the left; at 4 pixels per
    // millimetre that is column 79.
    const int lastX = static_cast<int>(99 * 0.2 * pxPerMm);
    EXPECT_GE(drawnTo, lastX - 2);
    // The tighter of the two limits: a trace going on past the recording's last sample would end
    // further right.
    EXPECT_LE(drawnTo, lastX + 1);
    EXPECT_EQ(Run(IDD_STRIP_SAVE, StripSaveDlgProc, "dialog 240\nclose\n"), 0);
}

TEST_F(PrintDialogsTest, StripSaveKeepsItsFourFieldsOnlyOnOk) {
    // The fields are a global that outlives the dialog, so they are emptied first; otherwise text
    // kept by an earlier run could hide what Cancel does.
    StripSaveFields = STRIP_SAVE_FIELDS{};
    const std::string typed = "dialog 240\nset 1140 pitvarfibrilláció\nset 1142 af\nset 1145 éjjel, alvás közben\n"
                              "set 1146 2026.12.13\n";
    // The same typing is cancelled first and confirmed afterwards, so the closing button is the
    // one difference between the two runs.
    EXPECT_EQ(Run(IDD_STRIP_SAVE, StripSaveDlgProc, typed + "click 2\n"), 0);
    EXPECT_EQ(StripSaveFields.caption, "");
    EXPECT_EQ(Run(IDD_STRIP_SAVE, StripSaveDlgProc, typed + "click 1\n"), 1);
    // Unlike the institute in the option record, these fields keep accented text just as it was
    // typed in the script.
    EXPECT_EQ(StripSaveFields.caption, "pitvarfibrilláció");
    EXPECT_EQ(StripSaveFields.code, "af");
    EXPECT_EQ(StripSaveFields.comment, "éjjel, alvás közben");
    EXPECT_EQ(StripSaveFields.date, "2026.12.13");
}

}  // namespace
