// The main toolbar's layout on wide and narrow screens, the button states of each screen and
// their survival across a resize, the menus of each screen, the event-kind texts and the
// analysis check of an opened record.
#include "holdrix/frame/view_enabling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dispatch_fixture.h"
#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/frame/main_toolbar.h"
#include "holdrix/reports/report_services.h"
#include "platform/ui/menu.h"

namespace dispatchtest {
namespace {

class ToolbarEnablingTest : public DispatchTest {
protected:
    int State(int id) { return GetButtonState(MainToolbar, id); }
    // The ids of the layout with the separators left out.
    static std::vector<int> Ids(bool wide) {
        std::vector<int> ids;
        for (const MAIN_BUTTON_LAYOUT& b : MainToolbarLayout(wide))
            if (b.id != kCmdSeparator) ids.push_back(b.id);
        return ids;
    }
    static long Pos(const std::vector<int>& ids, int id) {
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == id) return static_cast<long>(i);
        return -1;
    }
};

TEST_F(ToolbarEnablingTest, NarrowScreensLeaveOutThePreviewSectionsAndMoveTheSpecialAnalyses) {
    std::vector<int> wide = Ids(true), narrow = Ids(false);
    for (int id : {4035, 4036, 4037, 4135, 4038, 4130, 4137, 2390, 4131, 4132}) {
        EXPECT_GE(Pos(wide, id), 0) << id;
        EXPECT_EQ(Pos(narrow, id), -1) << id;
    }
    for (int id : {2442, 2443, 2435, 2455}) {
        EXPECT_LT(Pos(narrow, id), Pos(narrow, kCmdMinimise)) << id;
        EXPECT_GT(Pos(wide, id), Pos(wide, kCmdArtefact)) << id;
    }
    EXPECT_EQ(wide.size(), narrow.size() + 10);
    // Separators come in pairs that close one framed group and open the next.
    int closing = 0, opening = 0;
    for (const MAIN_BUTTON_LAYOUT& b : MainToolbarLayout(true)) {
        if (b.value == 2) ++closing;
        if (b.value == 1) ++opening;
    }
    EXPECT_EQ(closing, opening);
}

TEST_F(ToolbarEnablingTest, EveryButtonFitsTheWidthThereIsAndGroupsStayWhole) {
    struct Case {
        bool wide;
        int width;
        int rows;  // the rows the layout needs at that width
    };
    const Case cases[] = {{true, 4000, 1}, {true, 1280, 2}, {true, 1024, 3}, {false, 1024, 2},
                          {false, 800, 3}, {false, 640, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.wide ? " wide" : " narrow"));
        const std::vector<MAIN_BUTTON_LAYOUT> layout = MainToolbarLayout(c.wide);
        const std::vector<plat::POINT> at = MainToolbarPositions(layout, c.width);
        ASSERT_EQ(at.size(), layout.size());
        std::vector<int> tops;
        int groupTop = -1;
        for (std::size_t i = 0; i < at.size(); ++i) {
            // A spacer is 6 pixels wide, the event-kind combo 120, a button 24.
            const int w = (layout[i].picture == -1 ? 6 : layout[i].picture == -2 ? 120 : 24) + 2;
            EXPECT_GE(at[i].x, 0) << i;
            EXPECT_LE(at[i].x + w, c.width) << i;
            if (i > 0 && at[i].y == at[i - 1].y) { EXPECT_GT(at[i].x, at[i - 1].x) << i; }
            if (i > 0) { EXPECT_GE(at[i].y, at[i - 1].y) << i; }
            if (std::find(tops.begin(), tops.end(), at[i].y) == tops.end()) tops.push_back(at[i].y);
            // A framed group, from its opening spacer to its closing one, lies in one row.
            if (layout[i].value == 1) groupTop = at[i].y;
            if (groupTop >= 0) { EXPECT_EQ(at[i].y, groupTop) << i; }
            if (layout[i].value == 2) groupTop = -1;
        }
        EXPECT_EQ(static_cast<int>(tops.size()), c.rows);
    }
}

TEST_F(ToolbarEnablingTest, TheBuiltToolbarHoldsTheLayoutWithCaptionsAndFixedStates) {
    ASSERT_NE(MainToolbar, nullptr);
    int count = 0;
    for (TOOLBAR_BUTTON* b = MainToolbar->buttons; b; b = b->next) ++count;
    EXPECT_EQ(count, static_cast<int>(MainToolbarLayout(WideScreen != 0).size()));
    for (TOOLBAR_BUTTON* b = MainToolbar->buttons; b; b = b->next)
        if (b->commandId == kCmdOpenData) { EXPECT_STREQ(b->label, "Open recording"); }
    // Before any screen only the window buttons, Exit, the technical parameters and help react.
    for (int id : {kCmdMinimise, kCmdRestoreSize, kCmdMaximise, kCmdExit, kCmdPortAddress, kCmdHelpContent})
        EXPECT_EQ(State(id), kButtonUp) << id;
    for (int id : {kCmdTrend, kCmdOpenData, kCmdClassNormal, kCmdPrint}) EXPECT_EQ(State(id), kButtonDisabled) << id;
    EXPECT_GT(MainToolbarHeight(), 0);
    // Every button within the main window's width, and the toolbar tall enough for its rows.
    plat::RECT client;
    plat::GetClientRect(main_, &client);
    for (TOOLBAR_BUTTON* b = MainToolbar->buttons; b; b = b->next) {
        EXPECT_LE(b->rect.right, client.right) << b->commandId;
        EXPECT_LE(b->rect.bottom, MainToolbarHeight()) << b->commandId;
    }
}

TEST_F(ToolbarEnablingTest, EachScreenSetsItsButtons) {
    OpenRecord();
    // A record screen: the command buttons up, the class kinds and report paging disabled.
    EXPECT_EQ(State(kCmdTrend), kButtonDown);
    EXPECT_EQ(CurrentViewButton, kCmdTrend);
    for (int id : {kCmdOpenData, kCmdHrvT, kCmdPrintPreview, kCmdAnalysisTotal}) EXPECT_EQ(State(id), kButtonUp) << id;
    for (int id : {kCmdClassNormal, kCmdClassSves, kCmdClassPageClose, kCmdPreviewPrev, kCmdReportClose})
        EXPECT_EQ(State(id), kButtonDisabled) << id;
    if (WideScreen) { EXPECT_EQ(State(kCmdReportSummary), kButtonDisabled); }
    EXPECT_EQ(plat::GetMenu(main_), MainMenu);
    // The preview: only printing, paging, the sections with pages and Close.
    // The preview counts the report as it opens: a report without the summary page.
    PRINT_OPTION_SET& set = PrintOptions.sets[PrintOptions.currentSet];
    const std::uint8_t summary = set.bytes[kOptSummary];
    set.bytes[kOptSummary] = 0;
    RenderReportPage(nullptr, nullptr, -1);  // the sections as the last count left them
    Command(kCmdPrintPreview);
    EXPECT_EQ(State(kCmdPrintPreview), kButtonDown);
    for (int id : {kCmdPrint, kCmdPreviewPrev, kCmdPreviewNext, kCmdReportClose}) EXPECT_EQ(State(id), kButtonUp) << id;
    for (int id : {kCmdOpenData, kCmdTrend, kCmdExit}) EXPECT_EQ(State(id), kButtonDisabled) << id;
    if (WideScreen) {
        EXPECT_EQ(State(kCmdReportTrend), kButtonUp);
        EXPECT_EQ(State(kCmdReportSummary), kButtonDisabled);
    }
    EXPECT_EQ(plat::GetMenu(main_), PreviewMenu);
    EXPECT_EQ(plat::GetMenuState(PreviewMenu, kCmdReportTrend, 0) & plat::MF_GRAYED, 0);
    EXPECT_NE(plat::GetMenuState(PreviewMenu, kCmdReportSummary, 0) & plat::MF_GRAYED, 0);
    set.bytes[kOptSummary] = summary;
    // The class page: the class kinds; SVES only with the QRS-mix classification.
    Command(kCmdQrsClassification);
    EXPECT_EQ(State(kCmdClassNormal), kButtonDown);
    for (int id : {kCmdClassVes, kCmdClassArtefact, kCmdClassBlock, kCmdClassPageClose})
        EXPECT_EQ(State(id), kButtonUp) << id;
    EXPECT_EQ(State(kCmdClassSves), kButtonDisabled);
    EXPECT_EQ(State(kCmdTrend), kButtonDisabled);
    EXPECT_EQ(plat::GetMenu(main_), ClassPageMenu);
    QrsMixInUse = 1;
    Command(kCmdClassVes);
    EXPECT_EQ(State(kCmdClassSves), kButtonUp);
    EXPECT_EQ(State(kCmdClassVes), kButtonDown);
    EXPECT_STREQ(GetStatusItemText(1), "View Class VES");
}

TEST_F(ToolbarEnablingTest, AnIdOfNoGroupStillPressesItsButtonAndSavesTheStates) {
    OpenRecord();
    SetViewButtons(kCmdAdmission);
    EXPECT_EQ(State(kCmdAdmission), kButtonDown);
    EXPECT_EQ(State(kCmdTrend), kButtonDown);  // the other states stay
    EXPECT_EQ(CurrentViewButton, kCmdAdmission);
    std::vector<MAIN_BUTTON_LAYOUT> layout = MainToolbarLayout(WideScreen != 0);
    for (std::size_t i = 0; i < layout.size(); ++i)
        if (layout[i].id == kCmdAdmission) { EXPECT_EQ(MainButtonStates[i], kButtonDown); }
}

TEST_F(ToolbarEnablingTest, AResizeKeepsThePressedViewAndTheDisabledButtons) {
    OpenRecord();
    Command(kCmdHrvF);
    ASSERT_EQ(State(kCmdHrvF), kButtonDown);
    TOOLBAR_TYPE* before = MainToolbar;
    plat::MoveWindow(main_, 10, 0, 900, 700, false);
    Drain();
    EXPECT_NE(MainToolbar, nullptr);
    (void)before;
    EXPECT_EQ(State(kCmdHrvF), kButtonDown);
    EXPECT_EQ(State(kCmdClassNormal), kButtonDisabled);
    EXPECT_EQ(State(kCmdTrend), kButtonUp);
}

TEST_F(ToolbarEnablingTest, MenusFollowTheRecordAndItsForm) {
    EXPECT_EQ(plat::GetMenu(main_), StartMenu);  // no record: the start-up menu
    OpenRecord("01020304.D01");
    EXPECT_EQ(plat::GetMenu(main_), MainMenu);
    EXPECT_EQ(plat::GetMenuState(MainMenu, kCmdTrend, 0) & plat::MF_GRAYED, 0);
    EXPECT_NE(plat::GetMenuState(MainMenu, kCmdAnalysisTotal, 0) & plat::MF_GRAYED, 0);
    EXPECT_NE(plat::GetMenuState(MainMenu, kCmdQrsClassification, 0) & plat::MF_GRAYED, 0);
}

TEST_F(ToolbarEnablingTest, EventKindTextsCarryTheirCounts) {
    OpenRecord("01020304.D01");
    RecordDoc->eventCounts[1] = 12;
    BuildEventKindTexts();
    EXPECT_STREQ(EventKindTexts[0], "Patient marker");
    EXPECT_STREQ(EventKindTexts[1], "SVES    (12)");
    EXPECT_STREQ(EventKindTexts[20], "USER");
    RecordDoc->storageForm = 'X';
    BuildEventKindTexts();
    EXPECT_STREQ(EventKindTexts[20], "ARTEF  ");
}

// The record's own parameters go into parms.dat; a zero first word leaves the defaults.
TEST_F(ToolbarEnablingTest, PrepareAnalysisParamsTakesTheRecordsParameters) {
    WriteRecording(root_ / "data" / "A.X01");
    std::strcpy(CurrentRecordPath, "..\\data\\A.X01");
    EXPECT_EQ(PrepareAnalysisParams(), 1);  // no result file: it needs an analysis
    std::string defaults = testsupport::ReadWholeFile(root_ / "params" / "parms.dat");
    std::uint8_t expected[kAnalParmsSize];
    EncodeAnalParms(DefaultAnalParms(), expected);
    EXPECT_EQ(defaults, std::string(reinterpret_cast<char*>(expected), kAnalParmsSize));
    std::string record = testsupport::ReadWholeFile(root_ / "data" / "A.X01");
    record[161] = 1;
    for (std::size_t i = 0; i < kAnalParmsSize; ++i) record[161 + 4 + i] = static_cast<char>(i + 1);
    testsupport::WriteWholeFile(root_ / "data" / "A.X01", record);
    WriteAnalysis(root_ / "data" / "A.Y01", true);
    EXPECT_EQ(PrepareAnalysisParams(), 0);
    EXPECT_EQ(RecordNeedsAnalysis(), 0);
    EXPECT_EQ(testsupport::ReadWholeFile(root_ / "params" / "parms.dat"), record.substr(165, kAnalParmsSize));
    WriteAnalysis(root_ / "data" / "A.Y01", false);
    EXPECT_EQ(RecordNeedsAnalysis(), 1);
}

}  // namespace
}  // namespace dispatchtest

namespace dispatchtest {
namespace {

// A click on a main-toolbar button reaches the dispatcher as its command.
TEST_F(ToolbarEnablingTest, AClickOnAToolbarButtonRunsItsCommand) {
    OpenRecord();
    TOOLBAR_BUTTON* button = nullptr;
    for (TOOLBAR_BUTTON* b = MainToolbar->buttons; b; b = b->next)
        if (b->commandId == kCmdHrvT) button = b;
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->state, kButtonUp);
    plat::LPARAM at = plat::MAKELPARAM(static_cast<std::uint16_t>(button->rect.left + 3),
                                       static_cast<std::uint16_t>(button->rect.top + 3));
    plat::SendMessage(MainToolbar->window, plat::WM_LBUTTONDOWN, 0, at);
    plat::SendMessage(MainToolbar->window, plat::WM_LBUTTONUP, 0, at);
    Drain();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"  -> VIEW_HRV_t"}));
    EXPECT_EQ(State(kCmdHrvT), kButtonDown);
    EXPECT_EQ(RecordDoc->screenMode, 14);
    // A disabled button posts nothing.
    for (TOOLBAR_BUTTON* b = MainToolbar->buttons; b; b = b->next)
        if (b->commandId == kCmdClassNormal) button = b;
    ASSERT_EQ(button->state, kButtonDisabled);
    at = plat::MAKELPARAM(static_cast<std::uint16_t>(button->rect.left + 3), static_cast<std::uint16_t>(button->rect.top + 3));
    plat::SendMessage(MainToolbar->window, plat::WM_LBUTTONDOWN, 0, at);
    plat::SendMessage(MainToolbar->window, plat::WM_LBUTTONUP, 0, at);
    Drain();
    EXPECT_EQ(RecordDoc->screenMode, 14);
}

// An event kind chosen with 2400-2420 is shown by the Event view once; then the shown kind,
// or the first kind with events when the shown one has none.
TEST_F(ToolbarEnablingTest, TheEventViewTakesTheChosenKindOnce) {
    OpenRecord();
    RecordDoc->eventCounts[7] = 3;
    Command(2405);
    EXPECT_EQ(RecordDoc->shownEventKind, 5);
    EXPECT_EQ(RecordDoc->chosenEventKind, -1);
    EXPECT_EQ(RecordDoc->screenMode, 6);
    Command(kCmdEvent);
    EXPECT_EQ(RecordDoc->shownEventKind, 7);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"  -> VIEW_EVENT", "  -> VIEW_EVENT"}));
}

}  // namespace
}  // namespace dispatchtest
