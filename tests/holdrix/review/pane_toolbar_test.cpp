// Pane toolbars: the buttons of each pane kind, their states and offsets by (mode, view type),
// the strip widths and placement, the event-kind labels and the step-button bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "holdrix/review/pane_toolbar_states.h"
#include "holdrix/review/panel_geometry.h"
#include "review_fixture.h"

namespace reviewtest {
namespace {

// Checks which buttons a pane's toolbar holds, where they stand and in what state, as mode, view
// type, document form and position change. MakeDocument builds the panes with their bars;
// SetViewMode and SetPanelToolbar then hide, grey and shift buttons that already exist, and
// UpdateStepButtons and the preset calls change states alone. A button's place on screen is its
// fixed rect plus its offset, so the tests read the two separately. Range and Join put together
// the expected id lists, whose order counts.
std::vector<int> Range(int first, int last) {
    std::vector<int> out;
    for (int id = first; id <= last; ++id) out.push_back(id);
    return out;
}
// The first list is taken by value and extended, so the shared lists kNav and kClasses stay as
// they are when they are passed in.
std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The navigation column of the strip panes, closed by the select button.
const std::vector<int> kNav = {4110, 4109, 4014, 4013, 4015, 4020, 4049};
// The order is that of the column from top to bottom, not of the numbers: 2372 stands above 2371.
const std::vector<int> kClasses = {2370, 2372, 2371, 2373, 2374, 2375, 2377};

// The kind doubles as the index of the pane that is looked up, and the ids are compared in
// sequence, so a row fails on a changed order as well as on a missing button.
struct KIND_ROW {
    int kind;
    bool xForm;
    std::vector<int> ids;
};

using PaneToolbarTest = ReviewTest;

TEST_F(PaneToolbarTest, EachPaneKindHasItsButtonsInOrder) {
    // Written out because the order jumps about and 2467 is not among the ids, so Range could not
    // produce it.
    const std::vector<int> script = {2485, 2486, 2456, 2457, 2458, 2487, 2488, 2459, 2460, 2461, 2462, 2463, 2464,
                                     2465, 2466, 2468, 2469, 2470, 2471, 2472, 2473, 2474, 2475, 2476, 2481, 2482,
                                     2479, 2480, 2483, 2484, 2477, 2478};
    const KIND_ROW rows[] = {
        {0, true, Join(Join(kNav, kClasses), {2434})},
        {15, true, Join(Join(kNav, kClasses), {2434})},
        {0, false, kNav},  // the single-file form: no class column, no 2434
        {16, true, {2348, 2349, 2350}},
        {17, true, Range(2383, 2388)},
        {18, true, {2380, 2381, 2382}},
        {19, true, {2391, 2392, 2393}},
        {25, true, {2391, 2392, 2393}},
        {28, true, {2391, 2392, 2393}},
        {20, true, Join({4110, 4109, 2348, 2349, 2350}, Range(2400, 2420))},
        {21, true, Join(Join(Join(kNav, kClasses), {2348, 2349, 2350}), {2434})},
        {21, false, Join(kNav, {2348, 2349, 2350})},
        {22, true, {4014, 4013, 2433, 2432}},
        {23, true, Range(2436, 2441)},
        {24, true, Range(2445, 2451)},
        {29, true, script},
    };
    for (bool xForm : {true, false}) {
        MakeDocument(xForm);
        for (const KIND_ROW& row : rows) {
            // The form decides the buttons for kinds up to 15 and for 21, so those rows run under
            // their own form. The other rows are checked under both forms, whatever their xForm
            // says.
            if (row.xForm != xForm && (row.kind <= 15 || row.kind == 21)) continue;
            EXPECT_EQ(ButtonIds(Pane(row.kind)->toolbar), row.ids) << "kind " << row.kind << " x " << xForm;
        }
    }
}

TEST_F(PaneToolbarTest, StripPaneButtonsStartInTheirPlacesAndStates) {
    MakeDocument();
    // The places below are the fixed rects of the bar. Shifts made for a mode or view are kept in
    // the button's offset and do not show up in these numbers.
    const TOOLBAR_TYPE* t = Pane(3)->toolbar;
    struct {
        int id, left, top, state, kind;
    } const places[] = {
        // The panes' first refresh found no event: their step buttons are greyed.
        {4110, 6, 4, 3, 3},   {4109, 6, 18, 3, 3},  {4014, 4, 32, 2, 3},   {4013, 16, 32, 2, 3},
        // The step arrows' row is 24 high: the table moves print and zoom up by 24 where it
        // hides them.
        {4015, 6, 56, 3, 4},  {4020, 6, 70, 3, 4},  {4049, 6, 84, 3, 3},   {2370, 29, 4, 2, 3},   {2372, 29, 18, 2, 3},
        {2377, 29, 88, 2, 3}, {2434, 29, 102, 2, 3},
    };
    for (const auto& p : places) {
        const TOOLBAR_BUTTON* b = Button(t, p.id);
        ASSERT_NE(b, nullptr) << p.id;
        EXPECT_EQ(b->rect.left, p.left) << p.id;
        EXPECT_EQ(b->rect.top, p.top) << p.id;
        EXPECT_EQ(b->state, p.state) << p.id;
        EXPECT_EQ(b->kind, p.kind) << p.id;
        // Each button listed here carries the window handle of the pane its bar belongs to, which
        // ties the button to that pane among many bars with the same ids.
        EXPECT_EQ(b->value, reinterpret_cast<plat::LPARAM>(Pane(3)->hwnd)) << p.id;
    }
    // The event-kind column: a button every 19 pixels beside its label.
    EXPECT_EQ(Button(Pane(20)->toolbar, 2401)->rect.top - Button(Pane(20)->toolbar, 2400)->rect.top, 19);
    EXPECT_EQ(Button(Pane(20)->toolbar, 2350)->state, kButtonDown);
}

TEST_F(PaneToolbarTest, APaneStartsAtTheDefaultScales) {
    MakeDocument();
    const DRAW_WIN_TYPE* p = Pane(7);
    EXPECT_EQ(p->speed, 25.0);
    EXPECT_EQ(p->gain[0], 10.0);
    EXPECT_EQ(p->gain[1], 10.0);
    EXPECT_EQ(p->doubled, 0);
    EXPECT_EQ(p->gridStyle, 2);
    // Pane 7 is built as kind 7, and both kind fields start with that number.
    EXPECT_EQ(p->paneKind, 7);
    EXPECT_EQ(p->paneKind2, 7);
    EXPECT_EQ(p->eventShown, -1);  // the first refresh found no event of the kind
    EXPECT_EQ(p->channelCount, 2);
    EXPECT_EQ(plat::GetClassName(p->hwnd), "DrawClass");
}

// One case of the placement table. The id lists are samples: a button left out of them is not
// checked, so an empty list does not say that nothing is hidden or greyed. The offsets are
// measured from the button's fixed rect.
struct STATE_ROW {
    int mode;
    int pane;
    int view;
    int width;                 // kTopBand / kNotPlaced as in the header
    std::vector<int> hidden;
    std::vector<int> greyed;
    std::vector<std::vector<int>> offsets;  // {id, dx, dy}
};

TEST_F(PaneToolbarTest, SetPanelToolbarSetsStatesOffsetsAndWidthByModeAndView) {
    // In mode 6 with view 1 the two find buttons at tops 4 and 18 are hidden, so 4014 moves up 28,
    // from 32 to 4, into the space they leave. The class column moves below the navigation
    // buttons: 2370 goes from 29, 4 to 6, 76, and a single column fits the width of 32. Where 2371
    // is hidden, as in mode 34 with view 59, the buttons below it close the gap with a further 14
    // upwards.
    const STATE_ROW rows[] = {
        {5, 20, 58, 30, Join(Range(2400, 2420), {2348, 2349, 2350}), {}, {}},
        {6, 0, 1, 32, {4110, 4109}, {2434},
         {{4014, 0, -28}, {4020, 0, -28}, {4049, 0, -28}, {2370, -23, 72}, {2434, -23, 72}}},
        {17, 2, 1, 32, {4110, 4109}, {2434}, {{4013, 0, -28}, {2377, -23, 72}}},
        {17, 0, 26, 32, {4110, 4109, 4015, 4020, 4049, 2370, 2377}, {}, {{4014, 0, -28}, {4015, 0, 0}}},
        {17, 1, 27, 32, {4110, 4109, 4014, 4013, 4015, 4020, 2374}, {}, {}},
        {8, 15, 1, 54, {4110, 4109}, {2434}, {{4015, 0, -28}, {2370, 0, 0}}},
        {8, 3, 4, 0, {2434}, {}, {}},
        {10, 4, 42, 44, {2434}, {}, {{2370, -23, 0}, {2371, -23, 0}}},
        {10, 5, 44, 44, {4110, 4109}, {}, {{4014, 0, -28}}},
        {10, 3, 6, 44, {2434}, {}, {}},
        {11, 0, 28, 78, {4014, 4013}, {}, {{4015, 0, -24}, {4020, 0, -24}, {4049, 0, -24}}},
        {11, 2, 1, 78, {4110, 4109}, {}, {{4013, 0, -28}}},
        {21, 3, 1, 78, {4110, 4109}, {}, {{4013, 0, -28}, {2370, -23, 72}, {2371, 0, 0}}},
        {21, 0, 28, 78, {4014, 4013}, {}, {{4020, 0, -24}, {2372, -23, 76}}},
        {22, 1, 27, 0, {2434}, {}, {}},
        {24, 6, 1, 40, {4110, 4109}, {}, {{4013, 0, -28}}},
        {28, 4, 82, 40, {4110, 4109}, {}, {{4020, 0, -28}}},
        {28, 0, 78, 0, {2434}, {}, {}},
        {31, 2, 1, 78, {4110, 4109}, {2434}, {{4013, 0, -28}, {2375, -23, 72}}},
        {31, 21, 28, 78, {4014, 4013}, {}, {{4015, 0, -24}, {2377, -23, 76}, {2350, -23, 86}}},
        {34, 2, 1, 64, {}, {2434}, {}},
        {34, 1, 59, 32, {2371}, {2370, 2372, 2373, 2377}, {{2370, -23, 0}, {2373, -23, -14}}},
        {34, 3, 60, 32, {2434}, {}, {{4014, 0, -28}}},
        {37, 5, 1, 64, {4110, 4109}, {2434}, {{4014, 0, -24}, {2370, 4, 4}, {2434, 4, 4}}},
        {37, 4, 75, 32, {2371}, {2370, 2377}, {{2372, -23, 0}, {2375, -23, -14}}},
        {37, 22, 76, 32, {}, {4014, 4013, 2433, 2432}, {}},
        {37, 6, 77, 32, {}, {4014, 4013}, {{4013, 0, -28}}},
        {29, 29, 112, 60, {}, {}, {}},
        {29, 4, 110, 30, {}, {}, {{4014, 0, -28}}},
        {14, 0, 6, 0, {2434}, {}, {}},        // generic rule: 0 for other views
        {7, 0, 3, 50, {2434}, {}, {}},        // generic rule: the left margin for view 3
        {13, 16, 16, 40, {}, {}, {}},         // generic rule: 40 for view 16
        {10, 17, 43, kTopBand, {}, {}, {}},
    };
    MakeDocument();
    for (const STATE_ROW& row : rows) {
        SCOPED_TRACE("mode " + std::to_string(row.mode) + " view " + std::to_string(row.view));
        // The mode is switched before the view type is written, so that nothing the switch does to
        // the pane can replace the view the row asks for.
        SetViewMode(RecordDoc, row.mode);
        DRAW_WIN_TYPE* p = Pane(row.pane);
        p->viewType = row.view;
        SetPanelToolbar(p, 100, 50, 700, 450, 0);
        for (int id : row.hidden) EXPECT_EQ(GetButtonState(p->toolbar, id), kButtonHidden) << id;
        for (int id : row.greyed) EXPECT_EQ(GetButtonState(p->toolbar, id), kButtonDisabled) << id;
        // Several rows use the same pane in turn, and the offsets expected are not sums: pane 2
        // has 4013 at -28 in modes 17, 11 and 31 alike. Each call therefore has to set the offset
        // afresh instead of adding to the earlier one.
        for (const auto& o : row.offsets) {
            const TOOLBAR_BUTTON* b = Button(p->toolbar, o[0]);
            ASSERT_NE(b, nullptr) << o[0];
            EXPECT_EQ(b->offset.x, o[1]) << o[0];
            EXPECT_EQ(b->offset.y, o[2]) << o[0];
        }
        // The left margin is passed in because the generic rule returns it for view 3, as in the
        // row for mode 7, which expects 50.
        EXPECT_EQ(PanelToolbarWidth(row.mode, row.view, ScreenLeftMargin), row.width);
        // On a strip (views 1 and 28, whose buttons the table places alone) no shown button
        // covers another.
        std::vector<plat::RECT> shown;
        // Hidden buttons are passed over, since the shifted ones take their places on purpose.
        // Each shown button is compared with the shown ones before it, at rect plus offset.
        for (const TOOLBAR_BUTTON* b = p->toolbar->buttons; b; b = b->next) {
            if (b->state == kButtonHidden || (row.view != 1 && row.view != 28)) continue;
            const plat::RECT r{b->rect.left + b->offset.x, b->rect.top + b->offset.y, b->rect.right + b->offset.x,
                               b->rect.bottom + b->offset.y};
            // The comparisons are strict, so two buttons that merely share an edge, one ending at
            // 18 and the next starting at 18, do not count as covering.
            for (const plat::RECT& o : shown)
                EXPECT_FALSE(r.left < o.right && o.left < r.right && r.top < o.bottom && o.top < r.bottom)
                    << b->commandId << " at " << r.left << "," << r.top << " covers " << o.left << "," << o.top;
            shown.push_back(r);
        }
        const plat::RECT tb = WindowRect(p->toolbar->window);
        const plat::RECT pw = WindowRect(p->hwnd);
        // The pane keeps the whole area it was given, bar included; its window gets what the bar
        // leaves. With a width of 54 the bar runs from 100 to 154 and the window from 154 to 700.
        EXPECT_TRUE(SameRect(p->rect, 100, 50, 700, 450));
        if (row.width == kTopBand) {
            // A top band lies above the window instead of beside it. It ends at 67 while the
            // window begins at 64, so the two share three pixels.
            EXPECT_TRUE(SameRect(tb, 100, 50, 698, 67));
            EXPECT_TRUE(SameRect(pw, 100, 64, 700, 450));
        } else {
            // The height is 450 - 2 - 50 + 3 = 401, which puts the bar's bottom at 451, one pixel
            // below the pane's. A width of 0 gives an empty bar, and the window takes the full
            // area.
            EXPECT_TRUE(SameRect(tb, 100, 50, 100 + row.width, 451));  // height bottom - 2 - top + 3
            EXPECT_TRUE(SameRect(pw, 100 + row.width, 50, 700, 450));
        }
    }
}

TEST_F(PaneToolbarTest, ModeTwentySixMovesNothing) {
    MakeDocument();
    SetViewMode(RecordDoc, 6);
    SetPanelToolbar(Pane(0), 10, 20, 300, 200, 0);
    const plat::RECT before = WindowRect(Pane(0)->hwnd), toolbarBefore = WindowRect(Pane(0)->toolbar->window);
    // The mode is written straight into the document, not through SetViewMode, so that the calls
    // in the loop are all that could move the windows. They ask for a quite different area, so a
    // move would show.
    RecordDoc->screenMode = 26;
    for (int view : {1, 25, 58}) {
        Pane(0)->viewType = view;
        SetPanelToolbar(Pane(0), 400, 400, 900, 900, 0);
        const plat::RECT after = WindowRect(Pane(0)->hwnd), toolbarAfter = WindowRect(Pane(0)->toolbar->window);
        EXPECT_TRUE(SameRect(after, before.left, before.top, before.right, before.bottom));
        EXPECT_TRUE(SameRect(toolbarAfter, toolbarBefore.left, toolbarBefore.top, toolbarBefore.right,
                             toolbarBefore.bottom));
    }
}

TEST_F(PaneToolbarTest, ModeSixLabelsTheEventKindsFromTheirCounts) {
    MakeDocument();
    // Counts and shown kind are set before the mode switch and the layout, because the labels and
    // button states are made from them. The button of kind k is 2400 + k: kind 7 is shown, so 2407
    // is down, while kind 0 has no events and is greyed.
    RecordDoc->eventCounts[1] = 12;
    RecordDoc->eventCounts[7] = 345;
    RecordDoc->eventCounts[20] = 2;
    RecordDoc->shownEventKind = 7;
    SetViewMode(RecordDoc, 6);
    LayoutPanes(0, 29, 1280, 1000);
    const TOOLBAR_TYPE* t = Pane(20)->toolbar;
    ASSERT_NE(t->captions, nullptr);
    EXPECT_EQ(GetButtonState(Pane(20)->toolbar, 2400), kButtonDisabled);
    EXPECT_EQ(GetButtonState(Pane(20)->toolbar, 2401), kButtonUp);
    EXPECT_EQ(GetButtonState(Pane(20)->toolbar, 2407), kButtonDown);
    EXPECT_EQ(GetButtonState(Pane(20)->toolbar, 2420), kButtonUp);
    EXPECT_STREQ(t->captions[0].text, " ");
    // A count is set right-aligned in six characters, four spaces before 12 and three before 345;
    // a count of 0 gives a single blank.
    EXPECT_STREQ(t->captions[1].text, "    12");
    EXPECT_STREQ(t->captions[7].text, "   345");
    EXPECT_EQ(t->captions[7].x, 60);
    // The labels follow the buttons' spacing of 19 pixels from 126 down, so the one for kind 7 is
    // at 259.
    EXPECT_EQ(t->captions[7].y, 126 + 19 * 7);
    EXPECT_EQ(t->captions[7].fontId, 2);
    // Kinds 0 to 20 take 21 entries, and the entry after them ends the list with an x of 0.
    EXPECT_EQ(t->captions[21].x, 0);  // the end mark
    // The label list goes with the next mode switch.
    SetViewMode(RecordDoc, 9);
    // The list does not outlive the mode, so a pointer to it must not be kept across SetViewMode.
    EXPECT_EQ(Pane(20)->toolbar->captions, nullptr);
}

TEST_F(PaneToolbarTest, UpdateStepButtonsGreysTheEndsOfTheRecording) {
    MakeDocument();
    RecordDoc->recordingLength = 3600;  // 450,000 samples
    SetViewMode(RecordDoc, 6);
    DRAW_WIN_TYPE* p = Pane(0);
    // The position is given as an argument, in samples. In mode 6 the forward button goes grey at
    // 875, seven seconds, and in mode 24 at 2500, twenty seconds, the same limits at which
    // ScrollPaneByButton refuses to step.
    struct {
        int mode, view, position, back, forward;
    } const rows[] = {
        {6, 1, 0, kButtonDisabled, kButtonUp},     {6, 1, 125, kButtonUp, kButtonUp},
        {6, 1, 874, kButtonUp, kButtonUp},         {6, 1, 875, kButtonUp, kButtonDisabled},
        {24, 1, 875, kButtonUp, kButtonUp},        {24, 1, 2500, kButtonUp, kButtonDisabled},
        {26, 3, 2499, kButtonUp, kButtonUp},
    };
    for (const auto& r : rows) {
        RecordDoc->screenMode = r.mode;
        p->viewType = r.view;
        EXPECT_EQ(UpdateStepButtons(p, r.position), 1);
        EXPECT_EQ(GetButtonState(p->toolbar, 4014), r.back) << r.mode << " " << r.position;
        EXPECT_EQ(GetButtonState(p->toolbar, 4013), r.forward) << r.mode << " " << r.position;
    }
    // The trend cursor of pane 4 bounds views 44 and 82: 0 and the last whole minute.
    p->viewType = 44;
    // The view is set on pane 0, yet the cursor is read from pane 4. The position passed is 0 both
    // times and the back button still changes, so the cursor decides here. The far end is 60 x
    // 7500 = 450,000, the whole hour.
    Pane(4)->trendCursor = 0;
    UpdateStepButtons(p, 0);
    EXPECT_EQ(GetButtonState(p->toolbar, 4014), kButtonDisabled);
    Pane(4)->trendCursor = 60 * 7500;
    UpdateStepButtons(p, 0);
    EXPECT_EQ(GetButtonState(p->toolbar, 4014), kButtonUp);
    EXPECT_EQ(GetButtonState(p->toolbar, 4013), kButtonDisabled);
    // Full disclosure: find buttons by the page the pane shows.
    p->viewType = 28;
    // The page is one minute and 1000 samples long. A page step leaves out the minute, so from
    // 449,000 it would land exactly on 450,000, the recording's end, and 4109 is greyed there.
    // 4110 is the way back and is greyed at 0.
    p->trendStep = 7500 + 1000;
    UpdateStepButtons(p, 0);
    EXPECT_EQ(GetButtonState(p->toolbar, 4110), kButtonDisabled);
    EXPECT_EQ(GetButtonState(p->toolbar, 4109), kButtonUp);
    UpdateStepButtons(p, 450000 - 1000);
    EXPECT_EQ(GetButtonState(p->toolbar, 4110), kButtonUp);
    EXPECT_EQ(GetButtonState(p->toolbar, 4109), kButtonDisabled);
}

TEST_F(PaneToolbarTest, PresetsAndScaleAndPrintButton) {
    MakeDocument();
    SetViewMode(RecordDoc, 6);
    plat::HWND w = Pane(1)->hwnd;
    // The preset calls take the pane's window and act on that pane's bar. They run one after
    // another on the same bar, so each check reads a button its own call is meant to set.
    EXPECT_EQ(PresetClassButtonsNBS(w), 1);
    EXPECT_EQ(GetButtonState(Pane(1)->toolbar, 2371), kButtonDisabled);
    EXPECT_EQ(GetButtonState(Pane(1)->toolbar, 2373), kButtonHidden);
    EXPECT_EQ(Button(Pane(1)->toolbar, 2372)->imageSet, 2);
    EXPECT_EQ(PresetMovePrintButtons(w), 1);
    EXPECT_EQ(GetButtonState(Pane(1)->toolbar, 4049), kButtonHidden);
    EXPECT_EQ(GetButtonState(Pane(1)->toolbar, 4015), kButtonUp);
    EXPECT_EQ(PresetFindButtons(w), 1);
    EXPECT_EQ(GetButtonState(Pane(1)->toolbar, 4013), kButtonHidden);
    EXPECT_EQ(HideClassButtons(nullptr), 0);
    // SetStripClassButtons: below analysis level 5 only N, B, V and A; 2434 left alone.
    ResetClassButtons(w);
    // Put up by hand so that its state afterwards shows whether the call touched it: below level 5
    // it is still up, and at level 13 the same call greys it.
    SetButtonState(Pane(1)->toolbar, 2434, kButtonUp);
    RecordDoc->analysisHeader[258] = 4;
    EXPECT_EQ(SetStripClassButtons(w), 1);
    for (int id : {2370, 2372, 2374, 2377}) EXPECT_EQ(GetButtonState(Pane(1)->toolbar, id), kButtonUp) << id;
    for (int id : {2371, 2373, 2375}) EXPECT_EQ(GetButtonState(Pane(1)->toolbar, id), kButtonDisabled) << id;
    EXPECT_EQ(GetButtonState(Pane(1)->toolbar, 2434), kButtonUp);
    RecordDoc->analysisHeader[258] = 13;
    SetStripClassButtons(w);
    for (int id : {2371, 2373, 2375}) EXPECT_EQ(GetButtonState(Pane(1)->toolbar, id), kButtonUp) << id;
    EXPECT_EQ(GetButtonState(Pane(1)->toolbar, 2434), kButtonDisabled);
    // Mode 21 enables N and B only.
    ResetClassButtons(w);
    RecordDoc->screenMode = 21;
    // The level is still 13, at which 2374 was up. That it is greyed now shows that the mode
    // narrows the choice whatever the level.
    SetStripClassButtons(w);
    EXPECT_EQ(GetButtonState(Pane(1)->toolbar, 2370), kButtonUp);
    EXPECT_EQ(GetButtonState(Pane(1)->toolbar, 2374), kButtonDisabled);
    // The doubled scale and back, whatever the values were.
    Pane(1)->speed = 7;
    // The scales are set to fixed values, not multiplied: twice the 7 just written would be 14,
    // but the speed becomes 50. In the same way a gain of 3 goes back to 10.
    ApplyPaneScale(Pane(1), 1);
    EXPECT_EQ(Pane(1)->speed, 50.0);
    EXPECT_EQ(Pane(1)->gain[1], 20.0);
    EXPECT_EQ(Pane(1)->doubled, 1);
    Pane(1)->gain[0] = 3;
    ApplyPaneScale(Pane(1), 0);
    EXPECT_EQ(Pane(1)->speed, 25.0);
    EXPECT_EQ(Pane(1)->gain[0], 10.0);
    EXPECT_EQ(Pane(1)->doubled, 0);
    // The second argument is the state wanted, 1 for down and 0 for up, so repeating a call does
    // not toggle 4015.
    EXPECT_EQ(SetPrintButtonDown(Pane(1), 1), 1);
    EXPECT_EQ(GetButtonState(Pane(1)->toolbar, 4015), kButtonDown);
    SetPrintButtonDown(Pane(1), 0);
    EXPECT_EQ(GetButtonState(Pane(1)->toolbar, 4015), kButtonUp);
}

TEST_F(PaneToolbarTest, ARecordLoadThatTookTheToolbarsGetsThemBack) {
    MakeDocument();
    for (DRAW_WIN_TYPE* p : RecordDoc->panes) {
        DestroyToolbar(p->toolbar);
        // The pointer has to be cleared once the bar is destroyed. It would otherwise still point
        // at the old bar, and the pane would not look like one that needs a new bar.
        p->toolbar = nullptr;
    }
    CreateDocPanes(RecordDoc, ProgramInstance, main_);
    for (int i = 0; i < kDocPaneCount; ++i) EXPECT_NE(Pane(i)->toolbar, nullptr) << i;
    // The relayout request builds them again for the record's form.
    RecordDoc->form = kDocFormD;
    RecordDoc->storageForm = 'D';
    RecordDoc->rebuildPanes = 1;
    // The bars exist again by now, so it is the request flag that asks for new ones. Form and
    // storage form are set before the call because the buttons depend on them: pane 0 comes back
    // with the navigation column alone, without the class column and 2434. The call also clears
    // the flag, so one request gives one rebuild.
    CreateDocPanes(RecordDoc, ProgramInstance, main_);
    EXPECT_EQ(ButtonIds(Pane(0)->toolbar), kNav);
    EXPECT_EQ(RecordDoc->rebuildPanes, 0);
}

}  // namespace
}  // namespace reviewtest
