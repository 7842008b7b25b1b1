// The command dispatcher driven as the operator drives it: commands posted by the automation,
// dialogs answered by it, and the journal and state read afterwards.
#include "holdrix/frame/command_dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "dispatch_fixture.h"
#include "foreign_lock.h"
#include "holdrix/base/memory_files.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/paths.h"
#include "platform/ui/painting_hook.h"
#include "event_items.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/status_line.h"
#include "holdrix/base/toolbar.h"
#include "holdrix/frame/main_toolbar.h"
#include "holdrix/frame/view_enabling.h"
#include "holdrix/recordings/ecg_samples.h"
#include "holdrix/patients/admission_files.h"
#include "holdrix/recordings/ih_tab.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/review/qt_analysis.h"
#include "holdrix/review/view_services.h"
#include "holdrix/analysis/rhythm/view_stages.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/shell_open.h"

namespace dispatchtest {
namespace {

using Lines = std::vector<std::string>;

bool Has(const Lines& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}
long IndexOf(const Lines& lines, const std::string& text) {
    auto it = std::find(lines.begin(), lines.end(), text);
    return it == lines.end() ? -1 : static_cast<long>(it - lines.begin());
}
bool StartsWithAny(const Lines& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

class DispatcherTest : public DispatchTest {};

// While an analysis is set up or runs, only the analysis end, abort, pass and Exit commands
// get through; everything else leaves no trace.
TEST_F(DispatcherTest, AnalysisGateLetsOnlyTheAnalysisCommandsAndExitThrough) {
    OpenRecord();
    plat::TakeAutomationRecord();
    const int refused[] = {4101, 4098, 4091, 4090, 4092, 2423, 2492, 4052, 4042, 4097, 4087, 4086, 2453, 4133};
    for (int mode : {-1, 1, 3}) {
        AnalysisMode = mode;
        for (int id : refused) {
            Command(id);
            EXPECT_TRUE(Journal().empty()) << "command " << id << " in mode " << mode;
        }
    }
    EXPECT_TRUE(plat::TakeAutomationRecord().empty());  // no dialog was opened
    // 9003 passes and does nothing; 9006 ends the run and shows the pending view.
    AnalysisMode = 3;
    Command(9003);
    EXPECT_EQ(AnalysisMode, 3);
    PendingViewCommand = 4102;
    Command(9006);
    EXPECT_EQ(AnalysisMode, 0);
    Lines lines = Journal();
    EXPECT_TRUE(StartsWithAny(lines, "  load ECG record:<"));
    EXPECT_TRUE(Has(lines, "  -> VIEW_HRV_t"));
    EXPECT_EQ(PendingViewCommand, kStartViewCommand);
    // 9007: the abort message, then the pending view.
    AnalysisMode = 1;
    Run("command 9007\ndialog 277\nclick 1\n");
    EXPECT_EQ(AnalysisMode, 0);
    EXPECT_TRUE(Has(Journal(), "  -> VIEW_TREND"));
    // Exit passes the gate too.
    AnalysisMode = 2;
    Command(kCmdExit);
    EXPECT_TRUE(Has(Journal(), "  -> EXIT"));
    EXPECT_FALSE(plat::IsWindow(main_));
}

// 4012 comes from a toolbar button without a function: the status says so, no journal line
// is written, and the toolbar it came from (with its screen's menu) stays the current one and
// is shown again.
TEST_F(DispatcherTest, NotSupportedKeepsTheToolbarItCameFromAndShowsIt) {
    const struct {
        bool record;
        int kind;
        plat::HMENU* menu;
    } cases[] = {
        {false, kStartToolbar, &StartMenu},
        {true, kRecordToolbarX, &MainMenu},
        {true, kClassPageToolbar, &ClassPageMenu},
        {true, kPreviewToolbar, &PreviewMenu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        if (c.record && !RecordDoc) OpenRecord();
        ASSERT_EQ(RecordDoc != nullptr, c.record);
        CurrentToolbarKind = c.kind;
        ShowToolbar(MainToolbar, false);
        SetStatusItem(1, "");
        Command(kCmdNotSupported);
        EXPECT_STREQ(GetStatusItemText(1), "Function not supported !!!");
        EXPECT_EQ(CurrentToolbarKind, c.kind);
        EXPECT_EQ(MainToolbar->shown, 1);
        EXPECT_EQ(plat::GetMenu(main_), *c.menu);
        EXPECT_TRUE(Journal().empty());
    }
}

// The diagnosis screen takes the menus and toolbar as every screen does: a view chosen there
// shows that view and closes the screen, once the operator said what becomes of the text typed
// on it (here: discarded), and so does a record opened there. Only Diagnosis itself does
// nothing while the screen is open: it would load the page again over what was typed. Escape
// typed on the page leaves it as Cancel does.
TEST_F(DispatcherTest, TheMenusWorkOnTheDiagnosisScreenAndEscapeLeavesIt) {
    OpenRecord();
    Command(kCmdHrvT);
    Command(kCmdDiagnosis);
    EXPECT_EQ(DiagnosisOpen, 1);
    EXPECT_EQ(RecordDoc->screenMode, 30);
    EXPECT_EQ(Journal(), (Lines{"  -> VIEW_HRV_t", "  -> DIAGNOSIS"}));
    // Typing reaches the page while it is open; Diagnosis again keeps what was typed.
    plat::SendMessage(main_, plat::WM_CHAR, 'Q', 0);
    EXPECT_EQ(RecordDoc->diagnosis[0][0], 'Q');
    Command(kCmdDiagnosis);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(RecordDoc->diagnosis[0][0], 'Q');
    EXPECT_EQ(DiagnosisOpen, 1);
    // A view from the menu shows that view and closes the page.
    Run("command 4101\ndialog 287\nclick 3\n");
    EXPECT_EQ(Journal(), (Lines{"  -> DIAGNOSIS typed text discarded", "  -> VIEW_TREND"}));
    EXPECT_EQ(DiagnosisOpen, 0);
    EXPECT_NE(RecordDoc->screenMode, 30);
    // 2422 leaves it and shows the last view again.
    Command(kCmdDiagnosis);
    EXPECT_EQ(DiagnosisOpen, 1);
    PendingViewCommand = 4100;
    Command(kCmdLeaveDiagnosis);
    EXPECT_EQ(DiagnosisOpen, 0);
    EXPECT_EQ(PendingViewCommand, kStartViewCommand);
    EXPECT_EQ(Journal(), (Lines{"  -> DIAGNOSIS", "  -> VIEW_TREND"}));
    // Escape typed on the page leaves it as 2422 does; it goes into neither field.
    Command(kCmdHrvT);
    Command(kCmdDiagnosis);
    Journal();
    plat::PostMessage(main_, plat::WM_CHAR, 'Z', 0);
    plat::PostMessage(main_, plat::WM_CHAR, 27, 0);
    Drain();
    EXPECT_EQ(DiagnosisOpen, 0);
    EXPECT_EQ(RecordDoc->screenMode, 14);
    EXPECT_EQ(Journal(), (Lines{"  -> VIEW_HRV_t"}));
    EXPECT_STREQ(RecordDoc->diagnosis[0], "Z");
    // Open Data from the open page opens the record and shows its first view.
    Command(kCmdDiagnosis);
    EXPECT_EQ(DiagnosisOpen, 1);
    OpenRecord();
    EXPECT_EQ(DiagnosisOpen, 0);
    EXPECT_NE(RecordDoc->screenMode, 30);
}

// The Diagnosis page's OK writes what was typed into the record's diagnosis record (ten
// lines of 91 bytes from byte 4, the short line from byte 914, a first word of 1), where the
// report reads it; the page opens again with it. An OK that cannot write keeps the page open
// with the text and says so.
TEST_F(DispatcherTest, TheDiagnosisOkStoresTheTypedTextAndThePageOpensWithIt) {
    OpenRecord();
    const fs::path file = root_ / "data" / "01020304.X01";
    const std::string before = testsupport::ReadWholeFile(file);
    Command(kCmdDiagnosis);
    for (char c : std::string("Sinus rhythm\rno pause")) plat::SendMessage(main_, plat::WM_CHAR, c, 0);
    RecordDoc->diagnosisField = 0;
    RecordDoc->diagnosisColumn = 0;
    for (char c : std::string("Dr Kovacs")) plat::SendMessage(main_, plat::WM_CHAR, c, 0);
    auto clickField = [&](int k) {
        const int* r = RecordDoc->diagnosisFieldRects[k];
        const plat::LPARAM at = plat::MAKELPARAM(static_cast<std::uint16_t>(r[0] - RecordDoc->diagnosisOrigin[0] + 5),
                                                 static_cast<std::uint16_t>(r[1] - RecordDoc->diagnosisOrigin[1] + 5));
        plat::SendMessage(RecordDoc->panes[0]->hwnd, plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, at);
        plat::SendMessage(RecordDoc->panes[0]->hwnd, plat::WM_LBUTTONUP, 0, at);
        Drain();
    };
    clickField(2);  // OK
    EXPECT_EQ(DiagnosisOpen, 0);
    const std::string after = testsupport::ReadWholeFile(file);
    ASSERT_EQ(after.size(), before.size());
    std::string expected(935, '\0');
    expected[0] = 1;
    expected.replace(4, 13, "Sinus rhythm\r");
    expected.replace(4 + 91, 8, "no pause");
    expected.replace(914, 9, "Dr Kovacs");
    EXPECT_TRUE(after.substr(297, 935) == expected);
    EXPECT_TRUE(after.substr(0, 297) == before.substr(0, 297) && after.substr(297 + 935) == before.substr(297 + 935));
    EXPECT_EQ(RecordDoc->diagnosisFlag, 1);
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(RecordDoc->diagnosisRecord), 935) == expected);

    // The page opens with the stored texts, the caret at the start.
    std::memset(RecordDoc->diagnosis, 0, sizeof RecordDoc->diagnosis);
    std::memset(RecordDoc->diagnosisShort, 0, sizeof RecordDoc->diagnosisShort);
    Command(kCmdDiagnosis);
    EXPECT_STREQ(RecordDoc->diagnosis[0], "Sinus rhythm\r");
    EXPECT_STREQ(RecordDoc->diagnosis[1], "no pause");
    EXPECT_EQ(std::string(RecordDoc->diagnosisShort, 9), "Dr Kovacs");

    // The record gone from under the page: the OK says so and the page keeps its text.
    fs::rename(file, file.string() + ".aside");
    ASSERT_TRUE(plat::SetAutomationScript("dialog 277\nclick 1\n", nullptr));
    clickField(2);
    EXPECT_NE(Record().find("The diagnosis could not be written into the recording!"), std::string::npos);
    EXPECT_EQ(DiagnosisOpen, 1);
    EXPECT_STREQ(RecordDoc->diagnosis[1], "no pause");
    fs::rename(file.string() + ".aside", file);
    clickField(3);  // Cancel leaves without writing
    EXPECT_EQ(DiagnosisOpen, 0);
}

// A command that would take the diagnosis form away while it holds text the recording does
// not keep asks first: Cancel stays on the form with the text and the command is not carried
// out, Save writes the text into the recording and the command goes on, Discard puts the
// stored text back on the form and the command goes on. A form with nothing new, Diagnosis
// again and the form's own Cancel ask nothing; Exit asks as well.
TEST_F(DispatcherTest, ACommandThatWouldLeaveTheDiagnosisWithUnsavedTextAsksFirst) {
    OpenRecord();
    const fs::path file = root_ / "data" / "01020304.X01";
    auto stored = [&] { return testsupport::ReadWholeFile(file).substr(297 + 4, 12); };
    const std::string before = stored();
    auto type = [&](const std::string& text) {
        for (char c : text) plat::SendMessage(main_, plat::WM_CHAR, static_cast<unsigned char>(c), 0);
    };
    const std::string question = "message-box 287 Diagnosis | The diagnosis typed on the form is not saved in the "
                                 "recording. Save it before the form is left?";
    Command(kCmdHrvT);
    Command(kCmdDiagnosis);
    type("sinus");
    Journal();
    Record();
    // Cancel: the form stays as it was.
    Run("command 4101\ndialog 287\nclick 2\n");
    EXPECT_NE(Record().find(question), std::string::npos);
    EXPECT_EQ(DiagnosisOpen, 1);
    EXPECT_EQ(RecordDoc->screenMode, 30);
    EXPECT_STREQ(RecordDoc->diagnosis[0], "sinus");
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(stored(), before);
    // Save: written, then the trend screen.
    Run("command 4101\ndialog 287\nclick 1\n");
    EXPECT_EQ(DiagnosisOpen, 0);
    EXPECT_EQ(RecordDoc->screenMode, 9);
    EXPECT_EQ(Journal(), (Lines{"  -> DIAGNOSIS saved before leaving", "  -> VIEW_TREND"}));
    EXPECT_EQ(stored(), std::string("sinus\0\0\0\0\0\0\0", 12));
    EXPECT_EQ(RecordDoc->diagnosisFlag, 1);
    // Discard: the recording keeps what it had, and the form shows it again.
    Command(kCmdDiagnosis);
    type("X");
    EXPECT_STREQ(RecordDoc->diagnosis[0], "Xsinus");
    Record();
    Run("command 4100\ndialog 287\nclick 3\n");
    EXPECT_EQ(RecordDoc->screenMode, 8);
    EXPECT_STREQ(RecordDoc->diagnosis[0], "sinus");
    EXPECT_EQ(stored(), std::string("sinus\0\0\0\0\0\0\0", 12));
    // Nothing new on the form, or the form's own Cancel: no question.
    Journal();
    Record();
    Command(kCmdDiagnosis);
    Command(kCmdTrend);
    type("Z");
    Command(kCmdDiagnosis);
    type("Z");
    Command(kCmdLeaveDiagnosis);
    Drain();
    EXPECT_EQ(Record().find("dialog 287"), std::string::npos);
    EXPECT_EQ(Journal(), (Lines{"  -> DIAGNOSIS", "  -> VIEW_TREND", "  -> DIAGNOSIS", "  -> VIEW_TREND"}));
    // Exit: Cancel keeps the program and the form; Save writes and ends it.
    Command(kCmdDiagnosis);
    type("Y");
    Run("command 4093\ndialog 287\nclick 2\n");
    EXPECT_TRUE(plat::IsWindow(main_));
    EXPECT_EQ(DiagnosisOpen, 1);
    Run("command 4093\ndialog 287\nclick 1\n");
    EXPECT_FALSE(plat::IsWindow(main_));
    EXPECT_EQ(stored(), std::string("Ysinus\0\0\0\0\0\0", 12));
}

// The operator's clicks on the diagnosis form land on the windows under them (its fields and
// buttons lie over the emblem pane): a click in a field puts the caret there and the typing
// goes in at that place; OK writes the texts and leaves, Cancel leaves without writing.
TEST_F(DispatcherTest, ClicksOnTheDiagnosisFormPlaceTheCaretAndItsOkAndCancelLeaveIt) {
    OpenRecord();
    const fs::path file = root_ / "data" / "01020304.X01";
    Command(kCmdHrvT);
    Command(kCmdDiagnosis);
    Journal();
    // A click at a point of the main window's client area, by the automation's hit test (of
    // the shown windows, as on a screen).
    plat::ShowWindow(main_, plat::SW_SHOW);
    auto click = [&](int pane, int dx, int dy) {
        const plat::RECT r = RecordDoc->panes[pane]->rect;
        const std::string at = std::to_string(r.left + dx) + " " + std::to_string(r.top + dy);
        Run("mouse down " + at + "\nmouse up " + at + "\n");
    };
    auto type = [&](const std::string& text) {
        for (char c : text) plat::PostMessage(main_, plat::WM_CHAR, static_cast<unsigned char>(c), 0);
        Drain();
    };
    click(2, 300, 100);  // past the (empty) text: its start
    type("sinus");
    click(3, 100, 9);  // the doctor field
    type("dr q");
    click(2, 2, 9);  // before the text's first letter
    type("X");
    EXPECT_STREQ(RecordDoc->diagnosis[0], "Xsinus");
    EXPECT_EQ(std::string(RecordDoc->diagnosisShort), "dr q");
    EXPECT_EQ(DiagnosisOpen, 1);
    click(4, 50, 12);  // OK
    EXPECT_EQ(DiagnosisOpen, 0);
    EXPECT_EQ(RecordDoc->screenMode, 14);
    EXPECT_EQ(Journal(), (Lines{"  -> VIEW_HRV_t"}));
    const std::string stored = testsupport::ReadWholeFile(file).substr(297, 935);
    EXPECT_EQ(stored.substr(4, 7), std::string("Xsinus\0", 7));
    EXPECT_EQ(stored.substr(914, 5), std::string("dr q\0", 5));
    // Cancel leaves without writing what was typed since.
    Command(kCmdDiagnosis);
    EXPECT_STREQ(RecordDoc->diagnosis[0], "Xsinus");
    type("Z");
    click(5, 50, 12);
    EXPECT_EQ(DiagnosisOpen, 0);
    EXPECT_EQ(RecordDoc->screenMode, 14);
    EXPECT_EQ(testsupport::ReadWholeFile(file).substr(297, 935), stored);
}

// A right click on the heart-rate trend (pane 0 of the trend screen) jumps to the event
// totals at the minute rows of the clicked minute's half hour; Event Totals chosen from the
// totals screen itself starts again at the hourly rows.
TEST_F(DispatcherTest, ARightClickOnTheHeartRateTrendOpensTheTotalsAtItsHalfHour) {
    OpenRecord();
    Command(kCmdTrend);
    ASSERT_EQ(RecordDoc->screenMode, 9);
    DRAW_WIN_TYPE* trend = RecordDoc->panes[0];
    ASSERT_EQ(trend->viewType, 5);
    Journal();
    plat::RECT area{};
    plat::GetClientRect(trend->hwnd, &area);
    // Minute 400 of the axis: its x, as the trend draws it.
    const int x = 100 + 400 * (area.right - 100 - 20) / 1500 + 1;
    const plat::LPARAM at = plat::MAKELPARAM(static_cast<std::uint16_t>(x), 40);
    plat::SendMessage(trend->hwnd, plat::WM_RBUTTONDOWN, plat::MK_RBUTTON, at);
    plat::SendMessage(trend->hwnd, plat::WM_RBUTTONUP, 0, at);
    Drain();
    const int minute = trend->shownEnd / 7500 + RecordDoc->recordingHeader[12];
    EXPECT_GE(minute, 399);
    EXPECT_LE(minute, 401);
    EXPECT_EQ(RecordDoc->screenMode, 5);
    EXPECT_EQ(Journal(), (Lines{"  -> VIEW_TOTAL"}));
    DRAW_WIN_TYPE* table = RecordDoc->panes[0];
    EXPECT_EQ(table->viewType, 2);
    EXPECT_EQ(table->pageKind, 2);
    EXPECT_EQ(RecordDoc->eventTotalsPosition, minute / 30);
    EXPECT_EQ(table->pageIndex, minute / 30);
    Command(kCmdEventTotals);
    EXPECT_EQ(RecordDoc->panes[0]->pageKind, 1);
}

// A trend view chosen while class edits await re-analysis waits for the re-analysis: the
// journal shows the re-analysis first and the view only after its end.
TEST_F(DispatcherTest, ViewCommandWithPendingClassEditsRunsTheReanalysisFirst) {
    OpenRecord();
    MarkClassEdit();
    EXPECT_EQ(Journal(), (Lines{"  ->-> anal_need"}));
    MarkClassEdit();  // a second edit is not journalled again
    Run("command 4101\n");
    Lines lines = Journal();
    long reanal = -1;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("  ->-> reanal_2:<", 0) == 0) reanal = static_cast<long>(i);
    ASSERT_GE(reanal, 0) << ::testing::PrintToString(lines);
    long view = IndexOf(lines, "  -> VIEW_TREND");
    ASSERT_GE(view, 0);
    EXPECT_GT(view, reanal);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "  -> VIEW_TREND"), 1);
    EXPECT_EQ(ClassReanalysisNeeded, 0);
    EXPECT_EQ(PendingViewCommand, kStartViewCommand);
    EXPECT_EQ(AnalysisMode, 0);
    ASSERT_EQ(AnalysisRuns.size(), 1u);
    EXPECT_NE(AnalysisRuns[0].find("#3#"), std::string::npos);  // REANAL_MISC
}

TEST_F(DispatcherTest, ReanalysisChoosesItsKindByTheMarks) {
    OpenRecord();
    const struct {
        int* mark;
        const char* request;
    } cases[] = {
        {&FullAnalysisNeeded[0], "#1#"}, {&EventReanalysisNeeded, "#4#"}, {&QrsMixSwitchChanged, "#3#"},
        {&ArtefactSettingsChanged, "#3#"}, {nullptr, "#3#"},
    };
    for (const auto& c : cases) {
        AnalysisRuns.clear();
        if (c.mark) *c.mark = 1;
        Command(kCmdReanalysis);
        ASSERT_EQ(AnalysisRuns.size(), 1u) << c.request;
        EXPECT_NE(AnalysisRuns[0].find(c.request), std::string::npos) << AnalysisRuns[0];
        if (c.mark) { EXPECT_EQ(*c.mark, 0); }
    }
    AnalysisRuns.clear();
    Command(kCmdReanalQrs);
    ASSERT_EQ(AnalysisRuns.size(), 1u);
    EXPECT_NE(AnalysisRuns[0].find("#2#"), std::string::npos);
    Journal();
}

TEST_F(DispatcherTest, ExitWithPendingEditsReanalysesAndExitsAtTheEnd) {
    OpenRecord();
    ClassReanalysisNeeded = 1;
    // A second Exit while the re-analysis waits is ignored.
    plat::PostMessage(main_, plat::WM_COMMAND, kCmdExit, 0);
    plat::PostMessage(main_, plat::WM_COMMAND, kCmdExit, 0);
    Drain();
    Lines lines = Journal();
    long start = IndexOf(lines, "  -> EXIT_anal_start");
    long end = IndexOf(lines, "  -> EXIT_anal_end");
    long exit = IndexOf(lines, "  -> EXIT");
    ASSERT_GE(start, 0) << ::testing::PrintToString(lines);
    EXPECT_GT(end, start);
    EXPECT_GT(exit, end);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "  -> EXIT"), 1);
    EXPECT_FALSE(plat::IsWindow(main_));
}

// Exit with pending edits re-analyses first, and the record opens anew at its end: the
// screen the operator was on (full disclosure) comes back before Exit goes on, so the
// question about working files the disk would not take stands over it (it stood over the
// event screen with empty strips, the screen a record opens on).
TEST_F(DispatcherTest, ExitAfterTheReanalysisAsksOverTheScreenTheOperatorWasOn) {
    plat::SetPhysicalMemoryOverride(512ull << 20);
    SetMemoryFileSizes(32u << 20, 32u << 20, 32u << 20);
    AllocMemoryFiles();
    OpenRecord();
    ASSERT_EQ(MemFiles.ramMode, 1);
    Command(kCmdFullDisclosure);
    ASSERT_EQ(RecordDoc->screenMode, 31);
    ClassReanalysisNeeded = 1;
    // A folder where the write-back's temporary file must go: the working files cannot be saved.
    MemFiles.file[kMemX].modified = 1;
    fs::create_directory(root_ / "data" / "tmp_x.__x");
    // The screen under the question, read as the script's snapshot of the main window is taken.
    static int modeUnderQuestion;
    modeUnderQuestion = -1;
    const plat::UI_PAINTING painting = plat::UiPainting();
    plat::UI_PAINTING reader = painting;
    reader.saveWindowPng = [](plat::HWND, const std::string&) {
        modeUnderQuestion = RecordDoc ? RecordDoc->screenMode : -1;
        return true;
    };
    plat::SetUiPainting(reader);
    plat::PostMessage(main_, plat::WM_CLOSE, 0, 0);
    Run("dialog 262\nsnapshot main question.png\nclick 2\n");
    plat::SetUiPainting(painting);
    const std::string record = Record();
    EXPECT_NE(record.find("Quit and lose the changes?"), std::string::npos) << record;
    Lines lines = Journal();
    EXPECT_GE(IndexOf(lines, "  -> EXIT_anal_end"), 0) << ::testing::PrintToString(lines);
    EXPECT_EQ(modeUnderQuestion, 31);
    EXPECT_EQ(RecordDoc->screenMode, 31);
    EXPECT_TRUE(plat::IsWindow(main_));
    MemFiles.file[kMemX].modified = 0;
    fs::remove(root_ / "data" / "tmp_x.__x");
    CloseRecordDocument();
    FreeMemoryFiles();
    plat::SetPhysicalMemoryOverride(0);
}

// The re-analysis an Exit or a Save waits on, refused: another run (an hx-analyse) holds the
// recording. The working files are in memory with edits the disk does not have yet.
class RefusedReanalysisTest : public DispatcherTest {
protected:
    void SetUp() override {
        DispatcherTest::SetUp();
        plat::SetPhysicalMemoryOverride(512ull << 20);
        SetMemoryFileSizes(32u << 20, 32u << 20, 32u << 20);
        AllocMemoryFiles();
    }
    void TearDown() override {
        MemFiles.file[kMemX].modified = 0;
        CloseRecordDocument();
        FreeMemoryFiles();
        plat::SetPhysicalMemoryOverride(0);
        DispatcherTest::TearDown();
    }
    // Opens the record (on the screen of `view` when given) with an edit of the kind `mark`
    // stands for, not yet re-analysed.
    void OpenWithEdit(int* mark, int view = 0) {
        OpenRecord();
        ASSERT_EQ(MemFiles.ramMode, 1);
        if (view) Command(view);
        *mark = 1;
        MemFiles.file[kMemX].modified = 1;
        AnalysisRuns.clear();
    }
    std::string Recording() const { return (root_ / "data" / "01020304.X01").string(); }
    // The marks the next session reads: the re-analysis of `word` is asked for there.
    bool MarkedForLater(const char* word) const {
        const std::string text = testsupport::ReadWholeFile(plat::NativePath(PendingReanalysisName(CurrentRecordPath)));
        return text.find(std::string(word) + " 1\n") != std::string::npos;
    }
};

// The refusal is said and Exit goes on as it does when the working files cannot go back:
// it asks "Quit and lose the changes?". No keeps the edits and their re-analysis pending
// (for this session and the next), and the next Exit tries the re-analysis again and asks
// again; Yes quits. Before, the Exit kept waiting for a re-analysis that never ran: a class
// edit ran into the refusal at every later Exit, and after an event edit Exit did nothing.
TEST_F(RefusedReanalysisTest, ExitSaysTheRefusalAndAsksWhetherToQuit) {
    const struct {
        const char* name;
        int* mark;
        const char* word;
    } cases[] = {{"class edit", &ClassReanalysisNeeded, "class"}, {"event edit", &EventReanalysisNeeded, "event"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWithEdit(c.mark);
        testsupport::FOREIGN_LOCK other(testsupport::StandingLock(Recording(), "recording"));
        ASSERT_TRUE(other.held());
        for (int attempt = 0; attempt < 2; ++attempt) {
            plat::PostMessage(main_, plat::WM_CLOSE, 0, 0);
            Run("dialog 277\nclick 1\ndialog 262\nclick 2\n");
            const std::string record = Record();
            EXPECT_NE(record.find("is being analysed by another run; it was not changed."), std::string::npos)
                << record;
            EXPECT_NE(record.find("Quit and lose the changes?"), std::string::npos) << record;
            const Lines lines = Journal();
            EXPECT_TRUE(Has(lines, "  ->-> anal <FAILED>")) << ::testing::PrintToString(lines);
            EXPECT_TRUE(Has(lines, "  -> EXIT")) << ::testing::PrintToString(lines);
            ASSERT_TRUE(plat::IsWindow(main_));
            EXPECT_EQ(*c.mark, 1);
            EXPECT_TRUE(MarkedForLater(c.word));
            EXPECT_EQ(ExitAfterAnalysis, 0);
            EXPECT_EQ(MemFiles.file[kMemX].modified, 1);
            EXPECT_TRUE(AnalysisRuns.empty());
        }
        *c.mark = 0;
        MemFiles.file[kMemX].modified = 0;
        fs::remove(plat::NativePath(PendingReanalysisName(CurrentRecordPath)));
        CloseRecordDocument();
    }
    // Yes quits.
    OpenWithEdit(&EventReanalysisNeeded);
    testsupport::FOREIGN_LOCK other(testsupport::StandingLock(Recording(), "recording"));
    ASSERT_TRUE(other.held());
    plat::PostMessage(main_, plat::WM_CLOSE, 0, 0);
    Run("dialog 277\nclick 1\ndialog 262\nclick 1\n");
    EXPECT_NE(Record().find("Quit and lose the changes?"), std::string::npos);
    EXPECT_FALSE(plat::IsWindow(main_));
}

// Save goes on as Save: the refusal is said, the edits stay pending, and a later Save runs
// the re-analysis once the other run has let the recording go. Before, every later Save
// did nothing.
TEST_F(RefusedReanalysisTest, SaveSaysTheRefusalAndGoesOnWithTheEditsPending) {
    OpenWithEdit(&EventReanalysisNeeded);
    {
        testsupport::FOREIGN_LOCK other(testsupport::StandingLock(Recording(), "recording"));
        ASSERT_TRUE(other.held());
        plat::PostMessage(main_, plat::WM_COMMAND, kCmdSave, 0);
        Run("dialog 277\nclick 1\n");
        EXPECT_NE(Record().find("is being analysed by another run; it was not changed."), std::string::npos);
        const Lines lines = Journal();
        EXPECT_LT(IndexOf(lines, "  ->-> anal <FAILED>"), IndexOf(lines, "  -> SAVE")) << ::testing::PrintToString(lines);
        EXPECT_EQ(SaveAfterAnalysis, 0);
        EXPECT_EQ(EventReanalysisNeeded, 1);
        EXPECT_TRUE(MarkedForLater("event"));
        EXPECT_TRUE(AnalysisRuns.empty());
    }
    Command(kCmdSave);
    const Lines lines = Journal();
    long end = IndexOf(lines, "  -> SAVE_anal_end");
    ASSERT_GE(end, 0) << ::testing::PrintToString(lines);
    EXPECT_GT(IndexOf(lines, "  -> SAVE"), end);
    ASSERT_EQ(AnalysisRuns.size(), 1u);
    EXPECT_NE(AnalysisRuns[0].find("#4#"), std::string::npos);  // REANAL_EVENT
    EXPECT_EQ(EventReanalysisNeeded, 0);
    EXPECT_EQ(MemFiles.file[kMemX].modified, 0);
}

// After a refused Exit or Save the screen it kept for the re-analysis's end is forgotten: the
// operator was on HRV time, answered No to the Exit's question (or saved), went to full
// disclosure, and the later Save's re-analysis brings back full disclosure. Before, its end
// brought back the HRV screen of that Exit or Save.
TEST_F(RefusedReanalysisTest, ARefusedExitOrSaveLeavesNoScreenForALaterRun) {
    const struct {
        const char* name;
        plat::UINT message;
        plat::WPARAM wParam;
        const char* script;
    } cases[] = {{"Exit, then No", plat::WM_CLOSE, 0, "dialog 277\nclick 1\ndialog 262\nclick 2\n"},
                 {"Save", plat::WM_COMMAND, kCmdSave, "dialog 277\nclick 1\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWithEdit(&ClassReanalysisNeeded, kCmdHrvT);
        ASSERT_EQ(RecordDoc->screenMode, 14);
        {
            testsupport::FOREIGN_LOCK other(testsupport::StandingLock(Recording(), "recording"));
            ASSERT_TRUE(other.held());
            plat::PostMessage(main_, c.message, c.wParam, 0);
            Run(c.script);
            ASSERT_TRUE(plat::IsWindow(main_));
            EXPECT_EQ(PendingViewCommand, kStartViewCommand);
        }
        Command(kCmdFullDisclosure);
        ASSERT_EQ(RecordDoc->screenMode, 31);
        Journal();
        Command(kCmdSave);
        const Lines lines = Journal();
        ASSERT_GE(IndexOf(lines, "  -> SAVE_anal_end"), 0) << ::testing::PrintToString(lines);
        EXPECT_FALSE(Has(lines, "  -> VIEW_HRV_t")) << ::testing::PrintToString(lines);
        EXPECT_EQ(RecordDoc->screenMode, 31);
        EXPECT_EQ(ClassReanalysisNeeded, 0);
        MemFiles.file[kMemX].modified = 0;
        CloseRecordDocument();
    }
}

// A full analysis asked for (by its mark, by a QRS-mix file that must be made anew, or by
// "analyse the whole record") while another run holds the recording is refused before it
// writes anything: the recording on disk stays as it was, byte for byte, and the mark stays.
// Before, the refused start had already cleared the recording's analysed mark or written the
// beat list into it under the other run. Once the recording is free the run starts and
// readies the recording as before.
TEST_F(DispatcherTest, ARefusedFullAnalysisLeavesTheRecordingAsItWas) {
    const struct {
        const char* name;
        int* mark;
        const char* script;
    } cases[] = {
        {"full analysis mark", &FullAnalysisNeeded[0], "command 4086\ndialog 277\nclick 1\n"},
        {"QRS-mix file to make anew", &MixFileNeeded, "command 4086\ndialog 277\nclick 1\n"},
        {"analyse the whole record", nullptr, "command 4087\ndialog 262\nclick 1\ndialog 277\nclick 1\n"},
    };
    const fs::path recording = root_ / "data" / "01020304.X01";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenRecord();
        ASSERT_EQ(MemFiles.ramMode, 0);
        // An analysed mark for the run to clear.
        {
            std::string bytes = testsupport::ReadWholeFile(recording);
            ASSERT_GT(bytes.size(), 1236u);
            bytes.replace(1232, 4, "\x01\x02\x03\x04", 4);
            testsupport::WriteWholeFile(recording, bytes);
        }
        const std::string before = testsupport::ReadWholeFile(recording);
        if (c.mark) *c.mark = 1;
        AnalysisRuns.clear();
        {
            testsupport::FOREIGN_LOCK other(testsupport::StandingLock(recording.string(), "recording"));
            ASSERT_TRUE(other.held());
            Run(c.script);
            EXPECT_NE(Record().find("is being analysed by another run; it was not changed."), std::string::npos);
            EXPECT_TRUE(Has(Journal(), "  ->-> anal <FAILED>"));
            EXPECT_TRUE(AnalysisRuns.empty());
            EXPECT_TRUE(testsupport::ReadWholeFile(recording) == before) << "the recording was written under the other run";
            if (c.mark) { EXPECT_EQ(*c.mark, 1); }
        }
        Run(c.script == cases[2].script ? "command 4087\ndialog 262\nclick 1\n" : "command 4086\n");
        ASSERT_EQ(AnalysisRuns.size(), 1u);
        EXPECT_NE(AnalysisRuns[0].find("#1#"), std::string::npos) << AnalysisRuns[0];
        const Lines lines = Journal();
        if (c.mark == &MixFileNeeded) {
            const auto carried = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
                return l.rfind("  ->-> QRS-mix file made anew by a full analysis of <", 0) == 0;
            });
            ASSERT_NE(carried, lines.end()) << ::testing::PrintToString(lines);
            EXPECT_NE(carried->find("the beat list as it stands is carried over"), std::string::npos) << *carried;
        } else {
            const std::string after = testsupport::ReadWholeFile(recording);
            ASSERT_GT(after.size(), 1236u);
            EXPECT_EQ(after.substr(1232, 4), std::string(4, '\0'));
        }
        if (c.mark) { EXPECT_EQ(*c.mark, 0); }
        CloseRecordDocument();
    }
}

TEST_F(DispatcherTest, SaveWithPendingEditsSavesAfterTheReanalysis) {
    OpenRecord();
    EventReanalysisNeeded = 1;
    Command(kCmdSave);
    Lines lines = Journal();
    long start = IndexOf(lines, "  -> SAVE_anal_start");
    long end = IndexOf(lines, "  -> SAVE_anal_end");
    long save = IndexOf(lines, "  -> SAVE");
    ASSERT_GE(start, 0) << ::testing::PrintToString(lines);
    EXPECT_GT(end, start);
    EXPECT_GT(save, end);
    EXPECT_EQ(SaveAfterAnalysis, 0);
}

// The S-fib and ST trend views with pending edits note their road and still go on.
TEST_F(DispatcherTest, SFibAndStTrendWithPendingEditsNoteTheirReanalysis) {
    OpenRecord();
    ClassReanalysisNeeded = 1;
    Command(kCmdSFib);
    Lines lines = Journal();
    EXPECT_LT(IndexOf(lines, "  -> FIBR_anal"), IndexOf(lines, "  -> FIBR"));
    EXPECT_TRUE(StartsWithAny(lines, "  ->-> reanal_2:<"));
    ClassReanalysisNeeded = 1;
    Command(kCmdStTrend);
    lines = Journal();
    EXPECT_LT(IndexOf(lines, "  -> ST_TR_anal"), IndexOf(lines, "  -> ST_TR"));
    EXPECT_EQ(RecordDoc->screenMode, 10);  // 2380 switched to the ST trend screen
}

// Every command with a journal word writes it, with a record open.
TEST_F(DispatcherTest, EachCommandWritesItsJournalLine) {
    OpenRecord();
    const struct {
        int id;
        const char* word;
    } cases[] = {
        {4098, "  -> VIEW_TOTAL"}, {4099, "  -> VIEW_EVENT"}, {4100, "  -> VIEW_EXTR"}, {4101, "  -> VIEW_TREND"},
        {4102, "  -> VIEW_HRV_t"}, {4104, "  -> BAR_SVES"},   {4105, "  -> BAR_VES"},   {4106, "  -> BAR_LONG"},
        {4107, "  -> BAR_ST"},     {4108, "  -> VIEW_FULLDIS"}, {4121, "  -> VIEW_QT_TREND"},
        {4126, "  -> VIEW_HRV_f"}, {4127, "  -> FIBR"},       {4128, "  -> ARTEF"},     {4136, "  -> PM_TR"},
        {4134, "  -> ST_TR"},      {4035, "  -> P_SUMM"},     {4036, "  -> P_TREND"},   {4037, "  -> P_EXTR"},
        {4038, "  -> P_HRVT"},     {4130, "  -> P_HRVF"},     {4131, "  -> P_EVENT"},   {4132, "  -> P_FD"},
        {4135, "  -> P_ST"},       {4137, "  -> P_PM"},       {2390, "  -> P_TURB"},    {2398, "  -> PP_FINDPREV"},
        {2399, "  -> PP_FINDNEXT"}, {4096, "  -> REPORT_PRINT"}, {4097, "  -> PREVIEW"}, {4043, "  -> REPORT_CLOSE"},
        {4064, "  -> QRXMIX_CLOSE"}, {2431, "  -> QRSMIX"},   {2435, "  -> QTA"},       {2442, "  -> HRT2"},
        {2452, "  -> INFOHEA"},    {2453, "  -> ADMISSION"},  {2492, "  -> SAVE"},      {2455, "  -> CS_START/OPEN"},
        {2394, "  -> MIN_SIZE"},   {2395, "  -> MAX_SIZE"},   {2396, "  -> ICON_SIZE"},
    };
    for (const auto& c : cases) {
        // Print asks "Print all (%d) the pages ?" first: declined here. The info header and
        // the admission menu are dialogs: the operator cancels them, as the new program the
        // script screen offers.
        if (c.id == 4096) {
            ASSERT_TRUE(plat::SetAutomationScript("timeout 3000\ndialog 262\nclick 2\n", nullptr));
        }
        // The record has no QRS-mix list: "QRSMIX-file need!" is answered.
        if (c.id == kCmdQrsMix)
            Run("command 2431\ndialog 277\nclick 1\n");
        else if (c.id == kCmdInfoHeader)
            Run("command 2452\ndialog 742\nclick 2\n");
        else if (c.id == kCmdAdmission)
            Run("command 2453\ndialog 750\nclick 2\n");
        else if (c.id == kCmdScript)  // no program in "cs": "Open a new program!" declined
            Run("command 2455\ndialog 262\nclick 2\n");
        else
            Command(c.id);
        Lines lines = Journal();
        ASSERT_FALSE(lines.empty()) << c.id;
        EXPECT_EQ(lines.front(), c.word) << c.id;
    }
    // Views without a word of their own and the relabel commands.
    Command(kCmdAllTrends);
    EXPECT_EQ(RecordDoc->screenMode, 13);
    const char* relabel[] = {"  -> TO_N", "  -> TO_S", "  -> TO_B", "  -> TO_F", "  -> TO_V", "  -> TO_P"};
    for (int i = 0; i < 6; ++i) {
        Command(2370 + i);
        Lines lines = Journal();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), relabel[i]);
    }
    Command(2377);
    EXPECT_EQ(Journal().front(), "  -> TO_A");
}

TEST_F(DispatcherTest, ViewCommandsSwitchTheScreenModeByTheRecordForm) {
    OpenRecord("01020304.D01");
    EXPECT_EQ(RecordDoc->storageForm, 'D');
    Command(kCmdExtreme);
    EXPECT_EQ(RecordDoc->screenMode, 7);
    Command(kCmdHrvT);
    EXPECT_EQ(RecordDoc->screenMode, 16);
    EXPECT_EQ(LastViewCommand, kCmdHrvT);
    EXPECT_STREQ(GetStatusItemText(1), "View HRV Time");
    // The X-form-only commands are refused for a D-form record.
    Journal();
    for (int id : {4087, 4086, 2431, 4060, 4108, 4114}) Command(id);
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(AnalysisRuns.empty());
}

// Find Next on the full-disclosure screen (its page's own button, or the menu while the page
// has the focus) pages on through a 30-minute recording from 08:00, a page of ten minutes a
// step of nine, to the page that ends with the recording's last minute, and no further; Find
// Previous comes back. (The step used to be undone by the reset of the panes that follows a
// find: the page never got past its second.)
TEST_F(DispatcherTest, FindNextOnTheFullDisclosurePagePagesOnToTheRecordingsLastMinute) {
    SYNTHETIC_OPTIONS options;
    options.minutes = 30;
    options.startHour = 8;
    options.startMinute = 0;
    std::vector<SYNTHETIC_BEAT> beats;
    std::string error;
    const fs::path data = root_ / "data";
    ASSERT_TRUE(WriteSyntheticRecording(options, data.string(), "01020304", &beats, &error)) << error;
    std::string bytes = testsupport::ReadWholeFile(data / "01020304.X00");
    fs::remove(data / "01020304.X00");
    ASSERT_GT(bytes.size(), 138u);
    bytes[0] = 'Q';  // opened before, its admission check done, a patient's name
    bytes[132 + 6] = 1;
    bytes[24] = 0;
    bytes.replace(25, 13, std::string("Test Patient") + '\0');
    testsupport::WriteWholeFile(data / "01020304.X01", bytes);
    WriteTrendAnalysis(data / "01020304.Y01");
    FreeBlockIndex();  // the signal reader keeps the index of the recording of this name read last
    Run("command 4091\ndialog 744\nclick 1\n");
    ASSERT_NE(RecordDoc, nullptr) << Record();
    RecordDoc->recordingLength = 30 * 60 - 6;  // the beats end some seconds before the signal
    plat::ShowWindow(main_, plat::SW_SHOW);  // the page is laid out by its paint
    Command(kCmdFullDisclosure);
    ASSERT_EQ(RecordDoc->screenMode, 31);
    DRAW_WIN_TYPE* page = RecordDoc->panes[21];
    ASSERT_TRUE(page && page->viewType == 28 && page->toolbar);
    plat::UpdateWindow(page->hwnd);
    ASSERT_EQ(page->trendStep, 75000);
    const plat::LPARAM own = reinterpret_cast<plat::LPARAM>(page->hwnd);
    RecordDoc->focusedPane = 2;  // the strip under the page has the focus
    std::vector<int> shown = {page->shownPos};
    for (int k = 0; k < 5; ++k) {
        Command(kCmdFindNext, own);
        plat::UpdateWindow(page->hwnd);
        shown.push_back(page->shownPos);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 67500, 135000, 202500, 202500, 202500}));
    // The last page: 08:27 to 08:29, the last row as far as the signal goes.
    EXPECT_EQ(page->page.rowsDrawn, 3);
    EXPECT_STREQ(page->toolbar->captions[2].text, "08:29.00");
    EXPECT_EQ(GetButtonState(page->toolbar, kCmdFindNext), kButtonDisabled);
    Command(kCmdFindPrevious, own);
    EXPECT_EQ(page->shownPos, 135000);
    RecordDoc->focusedPane = 21;
    Command(kCmdFindNext);
    EXPECT_EQ(page->shownPos, 202500);
    Command(kCmdFindPrevious);
    Command(kCmdFindPrevious);
    EXPECT_EQ(page->shownPos, 67500);
}

// An event of a kind at a position, appended to the open record's event index and counted.
void AddEvent(int kind, std::uint32_t position) {
    testsupport::AppendEventItem(RecordDoc, kind, position);
    ++RecordDoc->eventCounts[kind];
}

// On the event screens "next event" gives the next events, whichever pane has the focus: Find
// Next and Previous from the menu with the focus on a strip of mode 6 page through the VES
// three at a time, and on the VES bar screen (mode 18) the event bar's own Move buttons and the
// menu's Find step the strip from event to event. (The strip took them as "next QRS
// environment": nothing moved.)
TEST_F(DispatcherTest, FindNextOnTheEventScreensStepsTheEvents) {
    OpenRecord();
    // Seven VES (kind 7) among others, within the recording's minute: indices 1, 2, 4, 5, 6, 8, 10.
    const int kinds[] = {1, 7, 7, 1, 7, 7, 7, 18, 7, 1, 7};
    for (int i = 0; i < 11; ++i) AddEvent(kinds[i], 500u * static_cast<std::uint32_t>(i + 1));
    RecordDoc->shownEventKind = 7;
    plat::ShowWindow(main_, plat::SW_SHOW);
    Command(kCmdEvent);
    ASSERT_EQ(RecordDoc->screenMode, 6);
    auto shown = [](std::initializer_list<int> panes) {
        std::vector<int> v;
        for (int i : panes) v.push_back(RecordDoc->panes[i] ? RecordDoc->panes[i]->eventShown : -100);
        return v;
    };
    EXPECT_EQ(shown({0, 1, 2}), (std::vector<int>{1, 2, 4}));
    for (int focus : {0, 2}) {
        SCOPED_TRACE("focus on pane " + std::to_string(focus));
        ASSERT_EQ(RecordDoc->panes[focus]->viewType, 1);
        RecordDoc->focusedPane = focus;
        Command(kCmdFindNext);
        EXPECT_EQ(shown({0, 1, 2}), (std::vector<int>{5, 6, 8}));
        Command(kCmdFindPrevious);
        EXPECT_EQ(shown({0, 1, 2}), (std::vector<int>{1, 2, 4}));
    }

    Command(kCmdBarSves + 1);  // the VES bar screen
    ASSERT_EQ(RecordDoc->screenMode, 18);
    DRAW_WIN_TYPE* bar = RecordDoc->panes[0];
    DRAW_WIN_TYPE* strip = RecordDoc->panes[2];
    ASSERT_TRUE(bar && bar->viewType == 26 && strip && strip->viewType == 1);
    const plat::LPARAM own = reinterpret_cast<plat::LPARAM>(bar->hwnd);
    RecordDoc->focusedPane = 2;
    EXPECT_EQ(strip->eventShown, 1);
    Command(kCmdMoveForward, own);
    EXPECT_EQ(strip->eventShown, 2);
    Command(kCmdMoveForward, own);
    EXPECT_EQ(strip->eventShown, 4);
    Command(kCmdMoveBackward, own);
    EXPECT_EQ(strip->eventShown, 2);
    RecordDoc->focusedPane = 2;
    Command(kCmdFindNext);
    EXPECT_EQ(strip->eventShown, 4);
}

// After a re-analysis the status line names the patient and the day again, and the event-kind
// box names the kind the event screens show, for the re-analysis asked for and for the one a
// print starts after an edit. (The title was cleared and not set again while the run's
// analysis mode was still set; the box fell back to its first kind, "Patient marker".)
TEST_F(DispatcherTest, AfterAReanalysisTheTitleAndTheEventKindStay) {
    OpenRecord();
    const std::string title = GetStatusItemText(3);
    ASSERT_NE(title.find("Test Patient"), std::string::npos) << title;
    for (int i = 0; i < 3; ++i) AddEvent(7, 1000u * static_cast<std::uint32_t>(i + 1));
    Command(kCmdBarSves + 1);  // the VES bar screen
    ASSERT_EQ(RecordDoc->shownEventKind, 7);
    ASSERT_EQ(GetToolbarComboSel(MainToolbar, kCmdEventKindCombo), 7);
    const struct {
        const char* name;
        std::string script;
    } cases[] = {
        {"Re-analysis", "command " + std::to_string(kCmdReanalysis) + "\n"},
        // Print after an event edit: the re-analysis first, then the print's dialog (cancelled).
        {"Print", "command " + std::to_string(kCmdPrint) + "\ndialog 262\nclick 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysisRuns.clear();
        EventReanalysisNeeded = 1;
        Run(c.script);
        ASSERT_EQ(AnalysisRuns.size(), 1u);
        EXPECT_EQ(AnalysisMode, 0);
        EXPECT_EQ(std::string(GetStatusItemText(3)), title);
        EXPECT_EQ(plat::GetWindowTextString(main_), title);
        EXPECT_EQ(RecordDoc->shownEventKind, 7);
        EXPECT_EQ(GetToolbarComboSel(MainToolbar, kCmdEventKindCombo), 7);
        TOOLBAR_BUTTON* box = nullptr;
        for (TOOLBAR_BUTTON* b = MainToolbar->buttons; b; b = b->next)
            if (b->commandId == kCmdEventKindCombo) box = b;
        ASSERT_TRUE(box && box->combo);
        EXPECT_EQ(plat::SendMessage(box->combo, plat::CB_GETCURSEL, 0, 0), 7);
    }
}

// The QT screen's lead buttons sit on its toolbar pane (pane 23): entering the screen shows
// lead 1 with its button down and, on a recording of two leads, lead 3's greyed; choosing a
// lead puts its button down and the others up, and lead 3 stays greyed and unchosen.
TEST_F(DispatcherTest, TheQtScreensLeadButtonsFollowTheLeadChosen) {
    OpenRecord();
    RecordDoc->channels = 2;
    Command(kCmdQtAnalysis);
    ASSERT_EQ(RecordDoc->screenMode, 28);
    TOOLBAR_TYPE* bar = RecordDoc->panes[23] ? RecordDoc->panes[23]->toolbar : nullptr;
    ASSERT_NE(bar, nullptr);
    auto states = [bar] {
        return std::vector<int>{GetButtonState(bar, 2436), GetButtonState(bar, 2437), GetButtonState(bar, 2438)};
    };
    EXPECT_EQ(states(), (std::vector<int>{kButtonDown, kButtonUp, kButtonDisabled}));
    EXPECT_EQ(GetQtPlot(), 1);
    Command(2437);
    EXPECT_EQ(states(), (std::vector<int>{kButtonUp, kButtonDown, kButtonDisabled}));
    EXPECT_EQ(GetQtPlot(), 2);
    Command(2438);
    EXPECT_EQ(states(), (std::vector<int>{kButtonUp, kButtonDown, kButtonDisabled}));
    EXPECT_EQ(GetQtPlot(), 2);
}

TEST_F(DispatcherTest, OpenDataShowsTheTrendsAtOnceForAnAnalysedRecord) {
    WriteRecording(root_ / "data" / "01020304.X01");
    WriteAnalysis(root_ / "data" / "01020304.Y01", true);
    Run("command 4091\ndialog 744\nclick 1\n");
    Lines lines = Journal();
    EXPECT_EQ(IndexOf(lines, "  -> OPENDATA"), 0) << ::testing::PrintToString(lines);
    EXPECT_TRUE(StartsWithAny(lines, "  load ECG record:<"));
    EXPECT_EQ(lines.back(), "  -> VIEW_TREND");
    EXPECT_TRUE(AnalysisRuns.empty());
    EXPECT_EQ(RecordDoc->screenMode, 9);
    EXPECT_EQ(RecordListMode, 1);
    EXPECT_EQ(ImportFolderMode, 0);
}

// The record toolbar's event-kind combo (button 1) lists the record's 21 kinds; the operator
// picks one there and presses Event Classification, which opens dialog 163 on a D-form record
// for any kind but 0 and keeps the chosen kind after the dialog.
TEST_F(DispatcherTest, EventClassificationWorksOnTheKindChosenInTheToolbarCombo) {
    const struct {
        const char* record;
        int kind;
        const char* answer;  // the dialog's answer; null: no dialog may open
    } cases[] = {
        {"01020304.D01", 7, "click 1\n"},
        {"01020304.D01", 20, "click 2\n"},
        {"01020304.D01", 0, nullptr},
        {"01020304.X01", 7, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.record) + " kind " + std::to_string(c.kind));
        // Only this case's record in the data folder, so that the browser takes it.
        for (const auto& f : fs::directory_iterator(root_ / "data"))
            if (f.path().filename().string().rfind("01020304.", 0) == 0) fs::remove(f.path());
        OpenRecord(c.record);
        Command(kCmdEvent);
        TOOLBAR_BUTTON* comboButton = nullptr;
        TOOLBAR_BUTTON* classify = nullptr;
        for (TOOLBAR_BUTTON* b = MainToolbar->buttons; b; b = b->next) {
            if (b->commandId == kCmdEventKindCombo) comboButton = b;
            if (b->commandId == kCmdEventClassification) classify = b;
        }
        ASSERT_NE(comboButton, nullptr);
        ASSERT_NE(classify, nullptr);
        plat::HWND combo = comboButton->combo;
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(plat::SendMessage(combo, plat::CB_GETCOUNT, 0, 0), 21);
        EXPECT_EQ(classify->state, c.record[9] == 'D' ? kButtonUp : kButtonDisabled);
        // The operator's choice: the combo changes and tells its toolbar.
        plat::SendMessage(combo, plat::CB_SETCURSEL, static_cast<plat::WPARAM>(c.kind), 0);
        plat::SendMessage(MainToolbar->window, plat::WM_COMMAND,
                          plat::MAKEWPARAM(kCmdEventKindCombo, plat::CBN_SELCHANGE), reinterpret_cast<plat::LPARAM>(combo));
        EXPECT_EQ(GetToolbarComboSel(MainToolbar, kCmdEventKindCombo), c.kind);
        plat::TakeAutomationRecord();
        if (c.answer) {
            // Pressed with the mouse on the toolbar's button; the dialog answers the posted command.
            const int x = classify->rect.left + 4, y = classify->rect.top + 4;
            plat::SendMessage(MainToolbar->window, plat::WM_LBUTTONDOWN, 1, plat::MAKELPARAM(x, y));
            plat::SendMessage(MainToolbar->window, plat::WM_LBUTTONUP, 0, plat::MAKELPARAM(x, y));
            Run(std::string("dialog 163\n") + c.answer);
            EXPECT_NE(Record().find("163"), std::string::npos);
            // After OK the texts were rebuilt; either way the chosen kind stays selected.
            EXPECT_EQ(plat::SendMessage(combo, plat::CB_GETCOUNT, 0, 0), 21);
            EXPECT_EQ(GetToolbarComboSel(MainToolbar, kCmdEventKindCombo), c.kind);
        } else {
            Command(kCmdEventClassification);
            const std::string record = Record();
            EXPECT_EQ(record.find("163"), std::string::npos) << record;
        }
    }
}

// A record opened for the first time gets its admission checked against the shipped check
// list before its open date is stamped; the check is recorded in the file and not repeated.
TEST_F(DispatcherTest, OpenDataChecksTheAdmissionOfANewRecordOnce) {
    // A sound minute of signal (a recording the analysis would refuse is not stamped), not
    // opened yet and without an open date.
    const fs::path file = root_ / "data" / "01020304.X01";
    WriteRecording(file);
    std::string bytes = testsupport::ReadWholeFile(file);
    bytes[132 + 6] = 0;
    bytes.replace(132 + 9, 4, std::string(4, '\0'));
    IH_TAB table;
    ClearAdmissionTable(&table);
    table.completionState = 1;  // confirmed once, but Sex and the rest are empty
    std::snprintf(table.identity.birthDay, sizeof table.identity.birthDay, "%s", "9");
    EncodeIhTab(table, reinterpret_cast<std::uint8_t*>(bytes.data()) + kIhTabFileOffset);
    testsupport::WriteWholeFile(file, bytes);
    WriteAnalysis(root_ / "data" / "01020304.Y01", true);
    Run("command 4091\ndialog 744\nclick 1\n");
    ASSERT_NE(RecordDoc, nullptr) << Record();
    EXPECT_TRUE(plat::TakeShownMessageBoxes().empty());

    std::string after = testsupport::ReadWholeFile(file);
    ASSERT_EQ(after.size(), bytes.size());
    EXPECT_EQ(after[132 + 6], 1);
    IH_TAB now;
    DecodeIhTab(reinterpret_cast<const std::uint8_t*>(after.data()) + kIhTabFileOffset, &now);
    EXPECT_EQ(now.completionState, 0u);
    EXPECT_STREQ(now.identity.birthDay, "09");
    EXPECT_NE(after.substr(132 + 9, 4), std::string(4, '\0'));  // the open date followed

    // Marked, the record is not checked again: a table made incomplete since stays confirmed.
    now.completionState = 1;
    EncodeIhTab(now, reinterpret_cast<std::uint8_t*>(after.data()) + kIhTabFileOffset);
    testsupport::WriteWholeFile(file, after);
    CloseRecordDocument();
    Run("command 4091\ndialog 744\nclick 1\n");
    ASSERT_NE(RecordDoc, nullptr) << Record();
    DecodeIhTab(reinterpret_cast<const std::uint8_t*>(testsupport::ReadWholeFile(file).data()) + kIhTabFileOffset, &now);
    EXPECT_EQ(now.completionState, 1u);
}

TEST_F(DispatcherTest, OpenDataAnalysesARecordWithoutResultsAndThenShowsTheTrends) {
    WriteRecording(root_ / "data" / "01020304.X01");
    Run("command 4091\ndialog 744\nclick 1\n");
    Lines lines = Journal();
    long anal = -1;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("  ->-> anal:<", 0) == 0) anal = static_cast<long>(i);
    ASSERT_GE(anal, 0) << ::testing::PrintToString(lines);
    EXPECT_GT(IndexOf(lines, "  -> VIEW_TREND"), anal);
    ASSERT_EQ(AnalysisRuns.size(), 1u);
    EXPECT_NE(AnalysisRuns[0].find("#1#"), std::string::npos);
}

TEST_F(DispatcherTest, CancelledRoadsWriteNothingForTheRoad) {
    WriteRecording(root_ / "data" / "01020304.X01");
    Run("command 4091\ndialog 744\nclick 2\n"
        "command 4090\ndialog 1536\nclick 2\n"
        "command 4092\ndialog 741\nclick 2\n"
        "command 2423\ndialog 358\nclick 2\n");
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(RecordDoc, nullptr);
    EXPECT_EQ(RecordIntakeActive, 0);
}

// Browse: the file dialog chooses the folder, the browser the record; the folder starts the
// next file dialog.
TEST_F(DispatcherTest, BrowseOpensTheRecordChosenInTheFileDialogsFolder) {
    fs::create_directories(root_ / "rec");
    WriteRecording(root_ / "rec" / "long-record-name.X01");
    WriteAnalysis(root_ / "rec" / "long-record-name.Y01", true);
    // The name is longer than eight and three: the folder is still cut at its separator.
    const std::string folder = (root_ / "rec").string() + "/";
    Run("command 4090\ndialog 1536\nset 1152 " + folder + "long-record-name.X01\nclick 1\ndialog 744\nclick 1\n");
    Lines lines = Journal();
    EXPECT_EQ(IndexOf(lines, "  -> BROWSE"), 0) << Record();
    EXPECT_EQ(lines.back(), "  -> VIEW_TREND");
    EXPECT_EQ(ImportFolder, folder);
    EXPECT_EQ(ImportFolderMode, 1);
    EXPECT_EQ(OpenFileFolder, folder);
    ASSERT_NE(RecordDoc, nullptr);
    EXPECT_EQ(std::string(RecordDoc->path), folder + "long-record-name.X01");
}

TEST_F(DispatcherTest, FileDialogStartsInTheImportFolderOnlyInImportFolderMode) {
    fs::create_directories(root_ / "rec");
    std::strcpy(ImportFolder, "..\\rec\\");
    for (int mode : {1, 0}) {
        ImportFolderMode = mode;
        Run("command 4090\ndialog 1536\nclick 2\n");
        EXPECT_STREQ(OpenFileFolder, mode ? "..\\rec\\" : Settings->DataPath);
    }
}

// Each row of the recorder-type list takes its own road. No recorder is attached: the
// CVR links say so before any download; the EZ-USB roads and the RK450 card end as failed
// and their dialogs then accept only Cancel; no road opens a recording.
TEST_F(DispatcherTest, ReadRecorderFollowsTheChosenRecorderType) {
    const struct {
        int row;
        const char* road;
        std::string answers;  // after the recorder type was chosen
        Lines journal;        // the lines after the road's own
    } cases[] = {
        {0, "read CVR-5", "dialog 277\nclick 1\n", {}},
        {1, "read CVR-4", "dialog 277\nclick 1\n", {}},
        {2, "read Brevel", "dialog 278\nuntil 1037 Transfer Error !\nclick 2\n", {"Open USB-Brevel device"}},
        {3, "read RK-450", "dialog 268\ndialog 277\nclick 1\nuntil 1037 Transfer Break !\nclick 1033\nclick 3\nclick 2\n",
         {"Start Read-RK450", "End Read-RK450"}},  // the shipped tree names no card path
        {4, "read OKA-I", "dialog 268\nuntil 1037 Transfer Error !\nclick 2\n", {}},
        // The Tamsel road asks for the selected patient in the admission list first: cancelled.
        {5, "read Tamsel", "dialog 751\nclick 2\n", {}},
    };
    for (const auto& c : cases) {
        Run("timeout 10000\ncommand 4092\ndialog 741\nselect 1000 " + std::to_string(c.row) + "\nclick 1\n" + c.answers);
        Lines expected{"  -> READREC", c.road};
        expected.insert(expected.end(), c.journal.begin(), c.journal.end());
        EXPECT_EQ(Journal(), expected) << c.row;
        EXPECT_EQ(RecordIntakeActive, 0);
        EXPECT_TRUE(AnalysisRuns.empty());  // no road produced a record
        EXPECT_EQ(RecordDoc, nullptr);
        EXPECT_EQ(DownloadWorker.load(), nullptr);
    }
    EXPECT_EQ(RecorderTypeCode, 66);
    // Cancel in the recorder-type list reads nothing.
    Run("command 4092\ndialog 741\nclick 2\n");
    EXPECT_TRUE(Journal().empty());
}

// Turns a file into a link to nothing once the record browser (744) has listed it: a timer of
// the UI thread looks for the browser while the modal loop runs.
struct ListedFileGoesAway {
    ListedFileGoesAway(fs::path file, fs::path target) {
        g_self = this;
        this->file = std::move(file);
        this->target = std::move(target);
        plat::WNDCLASS c{};
        c.lpfnWndProc = Proc;
        c.lpszClassName = "ListedFileGoesAway";
        plat::RegisterClass(c);
        window = plat::CreateWindow("ListedFileGoesAway", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        plat::SetTimer(window, 1, 10, nullptr);
    }
    ~ListedFileGoesAway() {
        plat::DestroyWindow(window);
        plat::UnregisterClass("ListedFileGoesAway");
        g_self = nullptr;
    }
    static plat::LRESULT Proc(plat::HWND w, plat::UINT m, plat::WPARAM wp, plat::LPARAM lp) {
        if (m != plat::WM_TIMER || !g_self || g_self->done) return plat::DefWindowProc(w, m, wp, lp);
        plat::HWND dialog = plat::CurrentModalDialog();
        if (dialog && plat::ModalDialogTemplateId(dialog) == 744) {
            fs::remove(g_self->file);
            fs::create_symlink(g_self->target, g_self->file);
            g_self->done = true;
        }
        return 0;
    }
    static inline ListedFileGoesAway* g_self = nullptr;
    fs::path file, target;
    plat::HWND window = nullptr;
    bool done = false;
};

TEST_F(DispatcherTest, ImportOfAFileThatCannotBeOpenedReturnsMinusOne) {
    // The file road: the file dialog, then the browser lists the folder's recorder files.
    fs::create_directories(root_ / "imp");
    testsupport::WriteWholeFile(root_ / "imp" / "0102.f01", std::string(200, 'h'));
    Run("timeout 10000\ncommand 2423\ndialog 358\nselect 1000 1\nclick 1\ndialog 1536\nset 1152 ..\\imp\\0102.f01\n"
        "click 1\ndialog 744\nclick 1\ndialog 278\ndialog 277\nclick 1\nuntil 1037 Transfer Break !\nclick 2\n");
    // 200 bytes of 'h' hold no block that decodes: said in a box and the journal, and no
    // recording is left.
    const std::string noSignal =
        "The Brevel file \"0102.f01\" holds no minute of signal that can be read: it is damaged or no recorder file. "
        "Nothing was imported.";
    EXPECT_NE(Record().find(noSignal), std::string::npos) << Record();
    EXPECT_FALSE(fs::exists(root_ / "data" / "0102.X01"));
    EXPECT_EQ(Journal(), (Lines{"  -> IMPORT", noSignal}));
    EXPECT_EQ(RecorderTypeCode, 44);
    EXPECT_EQ(RecordListMode, 0);
    EXPECT_EQ(RecordIntakeActive, 0);
    EXPECT_TRUE(AnalysisRuns.empty());
    // A listed file that cannot be opened when it is taken (it became a link to nothing while
    // the browser was open): -1 and the intake mark cleared.
    testsupport::WriteWholeFile(root_ / "imp" / "0103.f01", std::string(200, 'i'));
    ListedFileGoesAway gone(root_ / "imp" / "0103.f01", root_ / "imp" / "gone.bin");
    ASSERT_TRUE(plat::SetAutomationScript(
        "timeout 3000\ndialog 358\nselect 1000 1\nclick 1\ndialog 1536\nset 1152 ..\\imp\\0103.f01\nclick 1\ndialog 744\n"
        "wait 200\nselect 1016 1\nclick 1\n",
        nullptr));
    plat::LRESULT result = plat::SendMessage(main_, plat::WM_COMMAND, kCmdImport, 0);
    Drain();
    EXPECT_TRUE(gone.done);
    EXPECT_EQ(result, -1) << Record();
    EXPECT_EQ(RecordIntakeActive, 0);
    EXPECT_TRUE(Journal() == (Lines{"  -> IMPORT"}));  // nothing was read
}

TEST_F(DispatcherTest, HelpOpensTheHelpFileOrSaysItIsAbsent) {
    plat::SetShellViewer("/bin/true");
    Run("command 4052\ndialog 277\nclick 1\n");
    EXPECT_EQ(Journal(), (Lines{"  -> HELP"}));
    EXPECT_NE(Record().find("Warning! | HELP file is absent!"), std::string::npos);
    fs::create_directories(root_ / "HELP");
    testsupport::WriteWholeFile(root_ / "HELP" / "dfu.pdf", "%PDF-1.4\n");
    Run("command 4052\n");
    EXPECT_EQ(Journal(), (Lines{"  -> HELP"}));
    EXPECT_EQ(Record().find("message-box"), std::string::npos);
    plat::SetShellViewer("");
}

TEST_F(DispatcherTest, HelpIsAbsentInHungarianWithLanguageTwo) {
    Settings->Language = 2;
    Run("command 4052\ndialog 277\nclick 1\n");
    EXPECT_NE(Record().find("Figyelem! | HELP fájl hiányzik!"), std::string::npos);
}

// Exit breaks off a running upload only when the operator agrees, waits for it to stop, and
// gives up waiting after its bound instead of hanging the program.
TEST_F(DispatcherTest, ExitWaitsForABrokenOffTransferWithABound) {
    DBTransferBusy = 1;
    Run("command 4093\ndialog 262\nclick 2\n");
    EXPECT_TRUE(plat::IsWindow(main_));
    Journal();
    ExitTransferWaitMs = 300;
    Run("command 4093\ndialog 262\nclick 1\ndialog 277\nclick 1\n");
    EXPECT_TRUE(plat::IsWindow(main_));
    EXPECT_EQ(UploadCancel, 1);
    Lines lines = Journal();
    EXPECT_TRUE(Has(lines, "  -> EXIT refused: the database transfer did not stop"));
    ExitTransferWaitMs = 30000;
    std::thread transfer([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        DBTransferBusy = 0;
        plat::WakeWaiters();  // as the transfer thread's end does
    });
    Run("command 4093\ndialog 262\nclick 1\n");
    transfer.join();
    EXPECT_FALSE(plat::IsWindow(main_));
}

TEST_F(DispatcherTest, AdmissionAndTurbulenceFileSayWhatIsMissing) {
    OpenRecord();
    Run("command 2443\ndialog 277\nclick 1\n");
    EXPECT_NE(Record().find("Error! | HRTD file is needed!"), std::string::npos);
    EXPECT_NE(RecordDoc->screenMode, 25);
    testsupport::WriteWholeFile(root_ / "data" / "hrt.__d", "h");
    Command(2443);
    EXPECT_EQ(RecordDoc->screenMode, 25);
    EXPECT_EQ(LastViewCommand, 2443);
}

TEST_F(DispatcherTest, TurbulenceScreenTakesTheOpeningValuesAndOpensWhenItsRecordIsBuilt) {
    OpenRecord();
    EXPECT_EQ(RecordDoc->hrtWindowLength, kHrtOpeningWindow);
    EXPECT_EQ(RecordDoc->hrtMinCount, kHrtOpeningMinCount);
    Command(2442);
    EXPECT_EQ(RecordDoc->screenMode, 24);
    EXPECT_EQ(HrtComputed, 1);
    ASSERT_NE(HrtRecord, nullptr);
    EXPECT_EQ(HrtRecord->entryCount, 20);
    Command(2447);
    Command(2450);
    EXPECT_EQ(RecordDoc->hrtWindowLength, kHrtOpeningWindow + 225000);
    EXPECT_EQ(RecordDoc->hrtMinCount, kHrtOpeningMinCount - 1);
    // Leaving the screen frees the record; entering again builds it with the document's values.
    Command(kCmdAllTrends);
    EXPECT_EQ(HrtComputed, 0);
    EXPECT_EQ(HrtRecord, nullptr);
    Command(2442);
    EXPECT_EQ(RecordDoc->screenMode, 24);
    EXPECT_EQ(HrtWindowLength, kHrtOpeningWindow + 225000);
    // While the record stands, StartHrt2 returns 0 and the screen is not entered anew.
    Command(kCmdAllTrends);
    ComputeHrt2();
    Command(2442);
    EXPECT_NE(RecordDoc->screenMode, 24);
    FreeHrt2();
    // A record opened again starts from the opening values.
    OpenRecord();
    EXPECT_EQ(RecordDoc->hrtWindowLength, kHrtOpeningWindow);
    EXPECT_EQ(RecordDoc->hrtMinCount, kHrtOpeningMinCount);
}

TEST_F(DispatcherTest, StOffsetsKeepTheirBounds) {
    OpenRecord();
    Command(kCmdStTrend);
    ST_TREND_TYPE* st = RecordDoc->stTrend;
    ASSERT_NE(st, nullptr);
    st->offset = -24;
    ClassReanalysisNeeded = 0;
    Command(2383);
    EXPECT_EQ(st->offset, -24);
    EXPECT_EQ(ClassReanalysisNeeded, 0);
    st->offset = -20;
    Command(2383);
    EXPECT_EQ(st->offset, -24);
    EXPECT_EQ(ClassReanalysisNeeded, 1);
    st->offset = 24;
    Command(2384);
    EXPECT_EQ(st->offset, 24);
    // The two points: first + second must keep 32 <= sum + 64 and sum + 144 <= 240.
    st->point1 = 48;
    st->point2 = 48;
    Command(2386);  // sum 100: 244 > 240, refused
    EXPECT_EQ(st->point1, 48);
    Command(2387);  // sum 91
    EXPECT_EQ(st->point2, 43);
    st->point1 = -16;
    st->point2 = -16;
    Command(2385);  // sum -36: 28 < 32, refused
    EXPECT_EQ(st->point1, -16);
}

TEST_F(DispatcherTest, ClassPageRelabelBecomesTheClassPageCommand) {
    OpenRecord();
    plat::HWND pane = plat::CreateWindow(kDrawClassName, "", plat::WS_CHILD, 0, 0, 10, 10, main_, nullptr,
                                         ProgramInstance, nullptr);
    RecordDoc->panes[3]->hwnd = pane;
    RecordDoc->panes[3]->viewType = 59;
    PaneCalls.clear();
    Command(2374, reinterpret_cast<plat::LPARAM>(pane));  // TO_V
    EXPECT_EQ(Journal(), (Lines{"  -> TO_V"}));
    EXPECT_EQ(PaneCalls["ChangeMarkedClasses"], 1);
    Command(2371, reinterpret_cast<plat::LPARAM>(pane));  // TO_S has no class-page command
    EXPECT_EQ(Journal(), (Lines{"  -> TO_S"}));
    EXPECT_EQ(PaneCalls["ChangeMarkedClasses"], 1);
    EXPECT_EQ(PaneCalls["RelabelBeatsInRange"], 0);
    RecordDoc->panes[3]->hwnd = nullptr;
}

TEST_F(DispatcherTest, AcceleratorsWithoutEntryStillSaveAPendingStTrendEdit) {
    OpenRecord();
    Command(kCmdStTrend);
    ASSERT_NE(RecordDoc->stTrend, nullptr);
    RecordDoc->stTrend->leadChanged = 1;
    RecordDoc->screenMode = 9;
    int writes = StWrites;
    Command(4081);
    EXPECT_EQ(StWrites, writes + 1);
    EXPECT_EQ(RecordDoc->stTrend, nullptr);
    Journal();
    for (int id : {4082, 4112, 4056}) Command(id);
    EXPECT_TRUE(Journal().empty());
}

TEST_F(DispatcherTest, CommandsThatNeedARecordDoNothingWithoutOne) {
    for (int id : {4098, 4099, 4100, 4101, 4102, 4104, 4108, 4121, 4126, 4134, 4136, 4042, 4096, 4097, 2431, 2435,
                   2442, 4013, 4014, 4015, 4020, 4998, 4060, 4085, 4086, 4087, 4114, 4048, 4073}) {
        Command(id);
        EXPECT_EQ(RecordDoc, nullptr) << id;
    }
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(AnalysisRuns.empty());
    EXPECT_EQ(DiagnosisOpen, 0);
}

}  // namespace
}  // namespace dispatchtest

namespace dispatchtest {
namespace {

// Patient > Load Patient ID shows the admission list; the admission chosen there is written,
// its table whole, into the selected-patient file. Cancel leaves the file as it was.
TEST_F(DispatcherTest, LoadPatientIdWritesTheChosenAdmissionAsTheSelectedPatient) {
    std::unique_ptr<IH_TAB> table(new IH_TAB);
    ClearAdmissionTable(table.get());
    std::snprintf(table->identity.name, sizeof table->identity.name, "%s", "Kiss Anna");
    std::snprintf(table->identity.birthYear, sizeof table->identity.birthYear, "%s", "1950");
    std::string admission;
    ADMISS_FILE_HEAD head;
    MakeAdmissionFileName(&admission, &head);
    ASSERT_EQ(WriteAdmissionFile(admission, head, *table), 1);
    ASSERT_EQ(RebuildAdmissionIndex(), 1);
    const fs::path selected = plat::NativePath(Settings->ProgPath(kPathSelectedPatient));
    fs::remove(selected);
    Run("command 4140\ndialog 751\nclick 2\n");
    EXPECT_FALSE(fs::exists(selected));
    Run("command 4140\ndialog 751\nselect 1387 0\nclick 1\n");
    const std::string written = testsupport::ReadWholeFile(selected);
    ASSERT_EQ(written.size(), kIhTabSize);
    EXPECT_TRUE(written == testsupport::ReadWholeFile(plat::NativePath(admission)).substr(kAdmissionHeadSize));
    EXPECT_EQ(Record().find("dialog 286"), std::string::npos);
}

}  // namespace
}  // namespace dispatchtest
