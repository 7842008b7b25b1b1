// The paint dispatch: the toolbar setters of each (mode, view type), every view type reaching
// its painter, views without one painting nothing, and the pane toolbar's paint and mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "holdrix/base/lang_strings.h"
#include "holdrix/review/paint_dispatch.h"
#include "platform/gdi/metafile.h"
#include "platform/ui/automation.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "review_fixture.h"

namespace reviewtest {
namespace {

using P = PANE_PRESET;
using PaintDispatchTest = ReviewTest;

// PaneToolbarSetters is compared as a whole vector, so the order of the setters counts as much as
// their presence, and one setter too many fails too. An empty list means the pair leaves the
// toolbar alone, as for mode 10 view 43.
TEST_F(PaintDispatchTest, EachModeAndViewSelectsItsSetters) {
    const struct {
        int mode, view;
        std::vector<P> setters;
    } rows[] = {
        {10, 6, {kHideClassButtons, kHideNavigationButtons}},
        {10, 47, {kHideClassButtons, kHideNavigationButtons}},
        {10, 45, {kPresetClassButtonsNBS, kHideNavigationButtons}},
        {10, 44, {kHideClassButtons, kPresetMovePrintButtons}},
        {10, 43, {}},
        {11, 28, {kHideClassButtons}},
        {11, 53, {kHideClassButtons, kHideNavigationButtons}},
        {21, 1, {kPresetClassButtonsNB}},
        {21, 27, {kPresetClassButtonsNB, kHideNavigationButtons}},
        {21, 2, {}},
        {22, 28, {kHideClassButtons}},
        {22, 31, {kHideClassButtons, kHideNavigationButtons}},
        {22, 113, {kHideClassButtons, kHideNavigationButtons}},
        {23, 1, {kHideClassButtons, kPresetMovePrintButtons}},
        {23, 52, {kHideClassButtons, kPresetMoveButtons}},
        {23, 48, {kHideClassButtons}},
        {23, 9, {kHideClassButtons, kHideNavigationButtons}},
        {24, 88, {kHideClassButtons, kPresetMoveButtons}},
        {24, 93, {kHideClassButtons, kHideNavigationButtons}},
        {25, 94, {kHideClassButtons, kHideNavigationButtons}},
        {26, 1, {}},
        {26, 28, {}},
        {28, 84, {kHideClassButtons, kHideNavigationButtons}},
        {28, 82, {kHideClassButtons, kPresetMovePrintButtons}},
        {28, 85, {}},
        {29, 108, {kHideClassButtons, kPresetFindButtons}},
        {29, 110, {kHideClassButtons, kPresetMoveButtons}},
        {29, 111, {kHideClassButtons, kPresetFindMoveButtons}},
        {29, 112, {kHideClassButtons, kHideNavigationButtons}},
        {34, 1, {kResetClassButtons}},
        {34, 30, {kHideClassButtons, kHideNavigationButtons, kResetClassButtons}},
        {34, 59, {kHideNavigationButtons}},
        {34, 61, {kHideClassButtons, kPresetMoveButtons}},
        {37, 74, {kHideClassButtons, kHideNavigationButtons, kResetClassButtons}},
        {37, 77, {kHideClassButtons, kPresetMoveButtons}},
        {6, 1, {kResetClassButtons}},
        {6, 58, {}},
        {31, 28, {kResetClassButtons}},
        {9, 5, {}},
        {36, 1, {kResetClassButtons}},
    };
    // The loop goes on after a failed row, so the message has to name the mode and view it belongs
    // to.
    for (const auto& r : rows)
        EXPECT_EQ(PaneToolbarSetters(r.mode, r.view), r.setters) << "mode " << r.mode << " view " << r.view;
}

// The painter names of the view types; views not named paint nothing.
const struct {
    // PainterOf takes the first row that holds a view, so a view type may stand in one row only; a
    // second entry would have no effect.
    std::vector<int> views;
    // Compared as text with the name in the painter's own table entry, so renaming a painter there
    // means changing it here. The paint test below also picks out "PaintEmptyPane" and
    // "DrawTurbulencePane" by this text.
    const char* name;
} kPainters[] = {
    {{1}, "PaintStripPane"},
    {{2}, "DrawHourlyTable"},
    {{3}, "PaintStStripPane"},
    {{4}, "PaintExtremeStripPane"},
    {{5, 6, 10, 11, 12}, "PaintTrendPane"},
    {{13, 14, 15, 83, 84}, "PaintQtTrendPane"},
    {{16}, "PaintEmptyPane"},
    {{18}, "PaintLogTrendPane"},
    {{19, 20, 21}, "PaintSpectrumPane"},
    {{23}, "PaintSpectrumRangePane"},
    {{24}, "PaintSpectromapPane"},
    {{25}, "PaintRrStripPane"},
    {{26}, "PaintEventOverview"},
    {{27}, "PaintEventHrPane"},
    {{28}, "PaintFullDisclosure"},
    {{30}, "DrawClassGrid"},
    {{31, 32}, "PaintArtefactPane"},
    {{33}, "DrawHrvTimeTable"},
    {{34}, "PaintHrvTrendPane"},
    {{35}, "PaintPnn50Pane"},
    {{36}, "PaintRmssdPane"},
    {{37, 38}, "PaintRrHistogramPane"},
    {{39, 40}, "PaintLorenzPane"},
    {{41}, "DrawStEpisodeTable"},
    {{42}, "DrawStTrendPane"},
    {{43}, "DrawJStPane"},
    {{44, 82}, "PaintEventStrip"},
    {{45}, "DrawStTrendPaneB"},
    {{46}, "DrawStTrendPaneC"},
    {{47}, "DrawStTrendPaneD"},
    {{48, 49, 50, 51, 100, 101}, "DrawTurbulencePane"},
    {{52, 87, 88, 104, 105}, "PaintHrtNavigator"},
    {{53}, "PaintHourTrendPane"},
    {{64}, "DrawDiagEmblem"},
    {{65}, "DrawDiagFormFrame"},
    {{66}, "DrawDiagText"},
    {{67}, "DrawDoctorField"},
    {{68}, "DrawOkFace"},
    {{69}, "DrawCancelFace"},
    {{71, 72, 73}, "DrawClassPaneFrame"},
    {{74}, "PaintMixGrid"},
    {{78, 79, 80, 81}, "DrawQtPaneFrame"},
    {{89}, "DrawTurbulenceOnsetTrend"},
    {{90}, "DrawTurbulenceSlopeTrend"},
    {{91}, "DrawSpectralPowerTrend"},
    {{92}, "DrawSpectromap"},
    {{93}, "DrawPrematureCountTrend"},
    {{94}, "DrawHrtdMap"},
    {{95}, "DrawSlopeLfChart"},
    {{106, 107, 108, 109, 110, 111, 112}, "DrawScriptPaneFrame"},
};

std::string PainterOf(int view) {
    for (const auto& p : kPainters)
        for (int v : p.views)
            if (v == view) return p.name;
    // The empty string stands for "no painter", the same value the test below makes of a null
    // FindViewPainter result. View 17, for example, is in no row and ends here.
    return "";
}

TEST_F(PaintDispatchTest, EveryViewTypeReachesItsPainterAndTheOthersPaintNothing) {
    MakeDocument();
    SetViewMode(RecordDoc, 6);
    LayoutPanes(0, 29, 1280, 1000);
    // One pane serves for every view: only its viewType changes in the loop, while window and
    // layout stay as they are.
    DRAW_WIN_TYPE* pane = Pane(0);
    // Views 94 and 95 find no "hrt.__d" here: the box that says so once is answered.
    ASSERT_TRUE(plat::SetAutomationScript("timeout 3000\ndialog 277\nclick 1\n", nullptr));
    // The range runs past both ends of the table, whose views go from 1 to 112, so -1, 0, 113 and
    // 114 check that the lookup finds nothing there. Gaps such as 7, 17 and 29 are covered on the
    // way.
    for (int view = -1; view <= 114; ++view) {
        const PANE_PAINTER* painter = FindViewPainter(view);
        const std::string want = PainterOf(view);
        EXPECT_EQ(painter ? std::string(painter->name) : std::string(), want) << "view " << view;
        pane->viewType = view;
        // Each view gets a metafile of its own, so the listing holds this view's calls alone and
        // an empty listing really means that nothing was drawn.
        plat::HDC dc = plat::CreateMetaFile(nullptr);
        // 0 is neither 1200 nor within 400 to 1400, so the checks below pass only if this paint
        // wrote the span. Without it, the 1200 left by the view before could hide a missing reset.
        RecordDoc->stValueSpan = 0;
        PaintDrawPanel(pane, pane->hwnd, dc);
        const std::vector<std::string> calls = plat::MetaFileListing(dc);
        plat::DeleteMetaFile(plat::CloseMetaFile(dc));
        // Every pane paint resets the ST value span, painter or not; the ST trend panes then
        // choose their own between 400 and 1400.
        const bool stTrend = view == 10 || view == 11 || view == 12 || (view >= 45 && view <= 47) || view == 42;
        // The split goes by view, not by painter: 5 and 6 share PaintTrendPane with 10 to 12 but
        // must keep the 1200 of the reset.
        if (stTrend) {
            EXPECT_GE(RecordDoc->stValueSpan, 400) << view;
            EXPECT_LE(RecordDoc->stValueSpan, 1400) << view;
        } else {
            EXPECT_EQ(RecordDoc->stValueSpan, 1200) << view;
        }
        // The tachogram panes draw only in the turbulence screen.
        const bool tachogram = want == "DrawTurbulencePane";
        // A view can have a painter and still record no calls: view 16's is the empty one, and
        // view 48's finds mode 6 here instead of its own screen.
        if (want.empty() || want == "PaintEmptyPane" || tachogram)
            EXPECT_TRUE(calls.empty()) << "view " << view << " drew " << calls.size();
        else
            EXPECT_FALSE(calls.empty()) << "view " << view;
    }
    // The script must be used up by now, which shows that the box did come up during the loop.
    // Clearing it afterwards keeps it from acting on a later test.
    EXPECT_TRUE(plat::AutomationFinished());
    plat::ClearAutomationScript();
}

TEST_F(PaintDispatchTest, AViewWithoutAPainterStillSetsItsToolbar) {
    MakeDocument();
    SetViewMode(RecordDoc, 22);
    LayoutPanes(0, 29, 1280, 1000);
    DRAW_WIN_TYPE* pane = Pane(1);
    // View 113 has no row in kPainters, yet mode 22 gives it two setters, so only the toolbar may
    // change.
    pane->viewType = 113;
    plat::HDC dc = plat::CreateMetaFile(nullptr);
    PaintDrawPanel(pane, pane->hwnd, dc);
    EXPECT_TRUE(plat::MetaFileListing(dc).empty());
    plat::DeleteMetaFile(plat::CloseMetaFile(dc));
    // One button from each group: 2370 belongs to the class buttons, 4110 to the navigation
    // buttons, which ShowNavigationButtons brings back below.
    EXPECT_EQ(GetButtonState(pane->toolbar, 2370), kButtonHidden);
    EXPECT_EQ(GetButtonState(pane->toolbar, 4110), kButtonHidden);
    // Mode 26: no setter for any view.
    RecordDoc->screenMode = 26;
    // Raises 4110 again so that a hiding setter run by mistake would show. After the paint 4110
    // must still be up and 2370 still hidden from the first paint.
    ShowNavigationButtons(pane->hwnd);
    pane->viewType = 1;
    PaintDrawPanel(pane, pane->hwnd, nullptr);
    EXPECT_EQ(GetButtonState(pane->toolbar, 4110), kButtonUp);
    EXPECT_EQ(GetButtonState(pane->toolbar, 2370), kButtonHidden);
}

TEST_F(PaintDispatchTest, TheBeatPagePaneGreysTheStepButtonsOfPaneSix) {
    MakeDocument();
    SetViewMode(RecordDoc, 37);
    LayoutPanes(0, 29, 1280, 1000);
    // The rest of the test depends on mode 37 giving pane 6 this view, so it stops here if the
    // layout differs.
    ASSERT_EQ(Pane(6)->viewType, 77);
    // Starting from "up" proves that the paint call itself disables 4013. The null device context
    // in that call shows that the toolbar is set even when nothing can be drawn.
    SetButtonState(Pane(6)->toolbar, 4013, kButtonUp);
    PaintDrawPanel(Pane(6), Pane(6)->hwnd, nullptr);
    EXPECT_EQ(GetButtonState(Pane(6)->toolbar, 4013), kButtonDisabled);
    EXPECT_EQ(GetButtonState(Pane(6)->toolbar, 4014), kButtonDisabled);
    // The class grid (view 74) hands on the beat it picked: none yet.
    PickedBeatPosition = 5;
    // 5 is only a mark that differs from the -1 of "none picked": it survives this call and is
    // overwritten by the one with a metafile.
    PaintDrawPanel(Pane(0), Pane(0)->hwnd, nullptr);
    EXPECT_EQ(PickedBeatPosition, 5);  // no painting without a device context
    plat::HDC dc = plat::CreateMetaFile(nullptr);
    PaintDrawPanel(Pane(0), Pane(0)->hwnd, dc);
    plat::DeleteMetaFile(plat::CloseMetaFile(dc));
    EXPECT_EQ(PickedBeatPosition, -1);
}

TEST_F(PaintDispatchTest, PanesPaintThroughTheirWindowsAndToolbarsThroughTheirs) {
    MakeDocument();
    SetViewMode(RecordDoc, 21);
    // The test calls no painter for these panes itself, so the button states checked below come
    // from the windows' own paints.
    LayoutPanes(0, 29, 1280, 1000);
    Drain();
    // Pane 3 (a strip in mode 21) got the N/B preset when it was painted.
    EXPECT_EQ(GetButtonState(Pane(3)->toolbar, 2371), kButtonHidden);
    // Disabled here but hidden for 2371: the preset treats the two buttons differently, which
    // tells it from a setter that hides the whole class group.
    EXPECT_EQ(GetButtonState(Pane(3)->toolbar, 2370), kButtonDisabled);
    EXPECT_EQ(FindPaneToolbar(Pane(3)->toolbar->window), Pane(3)->toolbar);
    // The lookup goes by the toolbar's own window; the window of the pane it belongs to finds
    // nothing.
    EXPECT_EQ(FindPaneToolbar(Pane(3)->hwnd), nullptr);
    // The main window is no pane, so the call returns 0, and the null device context is not a
    // problem on this path.
    EXPECT_EQ(PaintPane(main_, nullptr), 0);
    // A click on the pane's 4015 (a two-state button) posts its command with the pane's window.
    const TOOLBAR_BUTTON* print = Button(Pane(3)->toolbar, 4015);
    // The button's place in the toolbar window is its rectangle moved by its offset; 5 pixels
    // further in lands on the button and not on its border.
    const int x = print->rect.left + print->offset.x + 5, y = print->rect.top + print->offset.y + 5;
    PaneToolbarMouse(Pane(3)->toolbar->window, x, y, plat::WM_LBUTTONDOWN);
    PaneToolbarMouse(Pane(3)->toolbar->window, x, y, plat::WM_LBUTTONUP);
    plat::MSG msg;
    bool posted = false;
    // Other messages may be waiting in the queue too, so it is emptied and searched for the one
    // command.
    while (plat::PeekMessage(&msg, main_, 0, 0, plat::PM_REMOVE))
        if (msg.message == plat::WM_COMMAND && plat::LOWORD(msg.wParam) == 4015) {
            posted = true;
            EXPECT_EQ(plat::HIWORD(msg.wParam), 1);
            EXPECT_EQ(msg.lParam, reinterpret_cast<plat::LPARAM>(Pane(3)->hwnd));
        }
    // The checks inside the loop do not run if no such command arrives, so the flag is what makes
    // a missing one fail.
    EXPECT_TRUE(posted);
    // The button stays down after the mouse is released, which is what makes it a two-state
    // button.
    EXPECT_EQ(GetButtonState(Pane(3)->toolbar, 4015), kButtonDown);
}

}  // namespace
}  // namespace reviewtest
