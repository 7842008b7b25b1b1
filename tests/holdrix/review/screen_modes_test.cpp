// Screen modes: view types, margins, selected pane and extras of each mode, and the panes'
// rectangles that LayoutPanes gives at two client sizes.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/screen_modes.h"
#include "review_fixture.h"

namespace reviewtest {
namespace {

// One expected screen mode. The map is sparse: a pane that isn't listed must have view 0, so a
// view left over from the mode before counts as a failure.
struct MODE_ROW {
    int mode;
    std::map<int, int> views;  // pane -> view; every other pane 0
    int margin;
    int selected;
};

// The views are those of a document with two channels; with a third, modes 9 and 12 also fill pane
// 3, which ExtrasOfTheModes checks. The order matters a little, since each row is entered from the
// state that the row above left behind. The test of the too small area runs through the same
// modes.
const MODE_ROW kModes[] = {
    {5, {{0, 2}, {20, 58}}, 100, 0},
    {6, {{0, 1}, {1, 1}, {2, 1}, {20, 58}}, 100, 0},
    {7, {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}, 50, 0},
    {8, {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 4}, {9, 4}, {10, 4}, {11, 4}, {12, 4},
         {13, 4}, {15, 1}}, 100, 0},
    {9, {{0, 5}, {1, 10}, {2, 11}}, 100, 0},
    {10, {{0, 45}, {1, 46}, {2, 47}, {3, 6}, {4, 42}, {5, 44}, {17, 43}, {18, 41}}, 70, 0},
    {11, {{0, 28}, {1, 53}, {2, 1}}, 100, 0},
    {12, {{0, 5}, {1, 13}, {2, 14}}, 100, 0},
    {13, {{0, 5}, {1, 10}, {2, 11}, {3, 13}, {4, 14}, {5, 18}, {6, 24}, {16, 16}}, 100, 0},
    {14, {{0, 6}, {1, 34}, {2, 18}, {3, 35}, {4, 36}, {5, 33}, {6, 37}, {7, 38}, {8, 39}, {9, 40}, {10, 25}}, 78, 0},
    {15, {{0, 24}, {1, 6}, {2, 23}, {3, 19}, {4, 20}, {5, 21}}, 100, 0},
    {16, {{0, 18}, {1, 25}}, 100, 0},
    {17, {{0, 26}, {1, 27}, {2, 1}}, 100, 2},
    {20, {{0, 26}, {1, 27}, {2, 1}}, 100, 2},
    {21, {{0, 28}, {1, 25}, {2, 27}, {3, 1}}, 100, 0},
    {22, {{0, 28}, {1, 27}, {2, 31}, {3, 32}}, 100, 0},
    {24, {{0, 50}, {1, 51}, {2, 25}, {3, 87}, {4, 88}, {5, 27}, {6, 1}, {7, 89}, {8, 90}, {9, 91}, {10, 92},
          {11, 93}, {24, 86}}, 55, 0},
    {25, {{0, 94}, {1, 95}}, 55, 0},
    {28, {{0, 78}, {1, 80}, {2, 79}, {3, 81}, {4, 82}, {5, 83}, {6, 84}, {7, 27}, {23, 85}}, 70, 0},
    {29, {{0, 106}, {1, 107}, {2, 108}, {3, 109}, {4, 110}, {5, 111}, {29, 112}}, 40, 0},
    {30, {{0, 64}, {1, 65}, {2, 66}, {3, 67}, {4, 68}, {5, 69}}, 100, 0},
    {31, {{21, 28}, {2, 1}}, 100, 2},
    {34, {{0, 30}, {1, 59}, {2, 1}, {3, 60}, {4, 61}}, 100, 0},
    {37, {{0, 74}, {1, 71}, {2, 72}, {3, 73}, {4, 75}, {5, 1}, {6, 77}, {22, 76}}, 100, 0},
};

using ScreenModeTest = ReviewTest;

// One document goes through the whole table, so each step tests the change from one mode to the
// next and not just a fresh start.
TEST_F(ScreenModeTest, EachModeGivesItsViewTypesMarginAndSelectedPane) {
    MakeDocument();
    for (const MODE_ROW& row : kModes) {
        SCOPED_TRACE("mode " + std::to_string(row.mode));
        // Marks and offsets of the mode before are cleared.
        Pane(2)->markA = Pane(2)->markB = Pane(2)->markC = 1;
        // Moves the button away from 0 so that the offset check further down can tell a real reset
        // from a value that was never touched.
        SetButtonOffset(Pane(2)->toolbar, 4013, 5, 5);
        EXPECT_EQ(SetViewMode(RecordDoc, row.mode), 1);
        EXPECT_EQ(RecordDoc->screenMode, row.mode);
        EXPECT_EQ(ScreenLeftMargin, row.margin);
        EXPECT_EQ(RecordDoc->selectedPane, row.selected);
        for (int i = 0; i < kDocPaneCount; ++i) {
            // A pane missing from the map is expected to have view 0. In mode 5, for example,
            // panes 0 and 20 must show views 2 and 58 and the other 28 panes view 0.
            auto it = row.views.find(i);
            EXPECT_EQ(Pane(i)->viewType, it == row.views.end() ? 0 : it->second) << "pane " << i;
        }
        EXPECT_EQ(Pane(2)->markA + Pane(2)->markB + Pane(2)->markC, 0);
        EXPECT_EQ(Button(Pane(2)->toolbar, 4013)->offset.x, 0);
        // Navigation buttons up, class buttons greyed in their first image set.
        EXPECT_EQ(GetButtonState(Pane(0)->toolbar, 4110), kButtonUp);
        EXPECT_EQ(GetButtonState(Pane(0)->toolbar, 2374), kButtonDisabled);
        EXPECT_EQ(Button(Pane(0)->toolbar, 2371)->imageSet, 0);
    }
}

// Needs three channels: with two, pane 3 has view 0 in modes 9 and 12, as kModes expects.
TEST_F(ScreenModeTest, ExtrasOfTheModes) {
    MakeDocument(true, 3);
    // Modes 9 and 12 show a fourth trend with a third channel.
    SetViewMode(RecordDoc, 9);
    EXPECT_EQ(Pane(3)->viewType, 12);
    SetViewMode(RecordDoc, 12);
    EXPECT_EQ(Pane(3)->viewType, 15);
    // Mode 10 from another mode sets firstShow on panes 0 and 4; from mode 10 it does not.
    SetViewMode(RecordDoc, 10);
    EXPECT_EQ(Pane(0)->firstShow, 1);
    EXPECT_EQ(Pane(4)->firstShow, 1);
    // Cleared by hand, because the flags are still 1 from the first entry and would hide whether
    // entering mode 10 again sets them.
    Pane(0)->firstShow = Pane(4)->firstShow = 0;
    SetViewMode(RecordDoc, 10);
    EXPECT_EQ(Pane(0)->firstShow, 0);
    EXPECT_EQ(Pane(4)->firstShow, 0);
    // The mode that was left was itself 10, so the previous and the current mode are equal here.
    EXPECT_EQ(RecordDoc->previousScreenMode, 10);
    SetViewMode(RecordDoc, 15);
    EXPECT_EQ(Pane(2)->firstShow, 1);
    for (int mode : {11, 21, 22, 31}) {
        // The picks are checked on the pane that carries view 28, which is pane 21 in mode 31 and
        // pane 0 in modes 11, 21 and 22.
        const int pane = mode == 31 ? 21 : 0;
        Pane(pane)->pickA = Pane(pane)->pickB = 7;
        SetViewMode(RecordDoc, mode);
        EXPECT_EQ(Pane(pane)->pickA + Pane(pane)->pickB, 0) << mode;
    }
}

// Mode 36 is a request that never becomes the screen mode: after it screenMode is still 37 and
// pane 0 still has view 74, yet the open list has been closed.
TEST_F(ScreenModeTest, ThePrintPreviewWritesTheMixBackAndKeepsTheMode) {
    MakeDocument();
    QrsMixOpen = 1;  // a list without items: leaving writes nothing and closes it
    SetViewMode(RecordDoc, 37);
    ASSERT_EQ(QrsMixOpen, 1);
    SetViewMode(RecordDoc, 36);
    EXPECT_EQ(QrsMixOpen, 0);  // written back and closed
    EXPECT_EQ(RecordDoc->screenMode, 37);
    EXPECT_EQ(Pane(0)->viewType, 74);  // the panes keep their views
    // Coming back, the mode's command opens the list again: entering 37 from 37 keeps it.
    QrsMixOpen = 1;
    SetViewMode(RecordDoc, 37);
    EXPECT_EQ(QrsMixOpen, 1);
    // Leaving for an ordinary mode closes the list too, so both ways out of 37 are covered.
    SetViewMode(RecordDoc, 6);
    EXPECT_EQ(QrsMixOpen, 0);
}

// Rectangles by (mode, pane) at two client areas below a toolbar.
struct LAYOUT_ROW {
    int mode;
    int pane;
    // Values are left, top, right and bottom edges, not sizes. Mode 6 splits the height of 971
    // into 323, 324 and 324, giving the edges 352, 676 and 1000, so the last pane ends exactly at
    // the bottom of the area.
    plat::RECT big;    // area (0, 29, 1280, 1000)
    // The top differs from that of the big area as well (31, not 29), so a layout that took a
    // fixed top would fail.
    plat::RECT small;  // area (0, 31, 800, 600)
};

// A selection of panes, not the full set for each mode. Some parts keep their size in both areas,
// such as the 30 pixel strip of pane 20 in mode 5. The form of mode 30 is centred and not scaled:
// pane 1 is 860 wide both times, from 210 to 1070 around 640 and from -30 to 830 around 400, so it
// may reach past the left edge.
const LAYOUT_ROW kLayouts[] = {
    {5, 0, {30, 29, 1280, 1000}, {30, 31, 800, 600}},
    {5, 20, {0, 29, 30, 1000}, {0, 31, 30, 600}},
    {6, 0, {100, 29, 1280, 352}, {100, 31, 800, 220}},
    {6, 1, {100, 352, 1280, 676}, {100, 220, 800, 410}},
    {6, 2, {100, 676, 1280, 1000}, {100, 410, 800, 600}},
    {6, 20, {0, 29, 100, 1000}, {0, 31, 100, 600}},
    {7, 0, {0, 29, 640, 352}, {0, 31, 400, 220}},
    {7, 3, {640, 352, 1280, 677}, {400, 220, 800, 411}},
    {7, 5, {640, 677, 1280, 1000}, {400, 411, 800, 600}},
    {8, 0, {0, 29, 640, 133}, {0, 31, 400, 92}},
    {8, 13, {640, 653, 1280, 757}, {400, 397, 800, 458}},
    {8, 15, {0, 757, 1280, 1000}, {0, 458, 800, 600}},
    {9, 0, {0, 29, 1280, 514}, {0, 31, 800, 315}},
    {9, 1, {0, 514, 1280, 758}, {0, 315, 800, 458}},
    {9, 2, {0, 758, 1280, 1000}, {0, 458, 800, 600}},
    {10, 0, {0, 393, 1280, 590}, {0, 244, 800, 359}},
    {10, 3, {0, 863, 1280, 1000}, {0, 519, 800, 600}},
    {10, 4, {600, 29, 960, 241}, {375, 31, 600, 155}},
    {10, 5, {0, 241, 1280, 393}, {0, 155, 800, 244}},
    {10, 17, {960, 29, 1280, 241}, {600, 31, 800, 155}},
    {10, 18, {0, 29, 600, 241}, {0, 31, 375, 155}},
    {11, 1, {0, 453, 1280, 742}, {0, 279, 800, 448}},
    {13, 0, {0, 29, 640, 293}, {0, 31, 400, 181}},
    {13, 3, {0, 645, 640, 821}, {0, 381, 400, 481}},
    {13, 6, {640, 821, 1280, 1000}, {400, 481, 800, 600}},
    {13, 16, {640, 29, 1280, 645}, {400, 31, 800, 381}},
    {14, 4, {0, 740, 640, 876}, {0, 447, 400, 527}},
    {14, 5, {640, 29, 1280, 544}, {400, 31, 800, 333}},
    {14, 8, {640, 710, 960, 876}, {400, 430, 600, 527}},
    {14, 10, {0, 876, 1280, 1000}, {0, 527, 800, 600}},
    {15, 0, {0, 332, 1280, 726}, {0, 208, 800, 439}},
    {15, 2, {0, 29, 320, 332}, {0, 31, 200, 208}},
    {15, 4, {640, 29, 960, 332}, {400, 31, 600, 208}},
    {16, 0, {0, 29, 1280, 484}, {0, 31, 800, 284}},
    {16, 1, {0, 484, 1280, 1000}, {0, 284, 800, 600}},
    {17, 0, {0, 29, 1280, 393}, {0, 31, 800, 244}},
    {19, 1, {0, 393, 1280, 677}, {0, 244, 800, 411}},
    {20, 2, {0, 677, 1280, 1000}, {0, 411, 800, 600}},
    {21, 0, {0, 29, 1280, 453}, {0, 31, 800, 279}},
    {21, 3, {0, 742, 1280, 1000}, {0, 448, 800, 600}},
    {22, 0, {0, 29, 1280, 484}, {0, 31, 800, 297}},
    {22, 2, {0, 666, 1280, 833}, {0, 404, 800, 502}},
    {24, 24, {0, 29, 40, 271}, {0, 31, 40, 173}},
    {24, 1, {350, 29, 660, 271}, {230, 31, 420, 173}},
    {24, 5, {0, 575, 660, 742}, {0, 351, 420, 448}},
    {24, 9, {660, 332, 1280, 468}, {420, 208, 800, 288}},
    {24, 6, {0, 742, 1280, 1000}, {0, 448, 800, 600}},
    // At 600 the reference band grows to the 244 pixels its colour scale and chart need whole.
    {25, 1, {120, 29, 506, 332}, {120, 31, 346, 275}},
    // At 600 the top band grows to the 239 pixels a QT scatter needs whole; the rows below
    // share the rest in their proportions.
    {28, 2, {506, 29, 894, 332}, {346, 31, 574, 270}},
    {28, 6, {0, 635, 1280, 848}, {0, 419, 800, 525}},
    {29, 3, {60, 757, 260, 1000}, {60, 457, 260, 600}},
    {29, 29, {0, 29, 60, 1000}, {0, 31, 60, 600}},
    {29, 4, {260, 878, 1280, 1000}, {260, 528, 800, 600}},
    {30, 1, {210, 340, 1070, 688}, {-30, 141, 830, 489}},
    {30, 2, {330, 405, 1050, 585}, {90, 206, 810, 386}},
    {30, 5, {480, 643, 580, 668}, {240, 444, 340, 469}},
    {31, 21, {0, 29, 1280, 726}, {0, 31, 800, 426}},
    {31, 2, {0, 726, 1280, 1000}, {0, 426, 800, 600}},
    {34, 0, {64, 29, 1280, 725}, {64, 31, 800, 439}},
    {34, 2, {0, 725, 1280, 1000}, {0, 439, 800, 600}},
    {34, 4, {32, 493, 64, 725}, {32, 303, 64, 439}},
    {37, 2, {144, 29, 344, 377}, {144, 31, 344, 235}},
    {37, 3, {144, 377, 344, 725}, {144, 235, 344, 439}},
    {37, 22, {32, 29, 64, 493}, {32, 31, 64, 303}},
};

TEST_F(ScreenModeTest, LayoutPanesGivesEachModesRectanglesAtTwoSizes) {
    MakeDocument();
    for (const LAYOUT_ROW& row : kLayouts) {
        // The mode has to be set before the layout, since LayoutPanes isn't told the mode and
        // takes it from the document.
        SetViewMode(RecordDoc, row.mode);
        // The small layout follows the big one on the same panes, so rectangles left from the
        // first call must not affect the second.
        for (int size = 0; size < 2; ++size) {
            const plat::RECT want = size == 0 ? row.big : row.small;
            ASSERT_EQ(size == 0 ? LayoutPanes(0, 29, 1280, 1000) : LayoutPanes(0, 31, 800, 600), 1);
            const plat::RECT got = Pane(row.pane)->rect;
            EXPECT_TRUE(SameRect(got, want.left, want.top, want.right, want.bottom))
                << "mode " << row.mode << " pane " << row.pane << " size " << size << ": got " << got.left << ","
                << got.top << "," << got.right << "," << got.bottom;
            EXPECT_TRUE(plat::IsWindowVisible(Pane(row.pane)->hwnd)) << "mode " << row.mode << " pane " << row.pane;
        }
    }
}

// The grid takes three quarters of the height, 480 of 640, in seven rows of 480 / 7 = 68 whole
// pixels. They end at 7 * 68 = 476, and the 4 pixels lost in the division go to the strip, which
// is 164 high and not 160.
TEST_F(ScreenModeTest, ModeEightRowsAtHeight640AndItsGridIndexes) {
    MakeDocument();
    SetViewMode(RecordDoc, 8);
    // Set after SetViewMode on purpose: the zeros checked at the end can then only come from
    // LayoutPanes.
    RecordDoc->selectedGridPane = 9;
    Pane(5)->shownPos = 4000;
    LayoutPanes(0, 0, 1000, 640);
    for (int k = 0; k < 7; ++k) {
        // Row k holds pane 2k on the left and 2k + 1 on the right; for k = 3 these are panes 6 and
        // 7, from 204 to 272.
        EXPECT_TRUE(SameRect(Pane(2 * k)->rect, 0, 68 * k, 500, 68 * (k + 1))) << k;
        EXPECT_TRUE(SameRect(Pane(2 * k + 1)->rect, 500, 68 * k, 1000, 68 * (k + 1))) << k;
        EXPECT_EQ(Pane(2 * k + 1)->gridIndex, 2 * k + 1);
        // The grid panes are shown without their toolbars.
        EXPECT_FALSE(plat::IsWindowVisible(Pane(2 * k)->toolbar->window));
    }
    EXPECT_TRUE(SameRect(Pane(15)->rect, 0, 476, 1000, 640));  // a strip of 164
    EXPECT_EQ(Pane(5)->shownPos, 0);
    EXPECT_EQ(RecordDoc->selectedGridPane, 0);
    EXPECT_TRUE(plat::IsWindowVisible(Pane(15)->toolbar->window));
    // Pane 14 lies between the grid and the strip by number but has no view in mode 8, so it must
    // stay hidden.
    EXPECT_FALSE(plat::IsWindowVisible(Pane(14)->hwnd));
}

TEST_F(ScreenModeTest, SplitModesKeepTheWholeAreaInTheOtherRectangles) {
    MakeDocument();
    // Mode 31 splits at 3 * (H / 4) from the client origin: the strip below is taller by T.
    SetViewMode(RecordDoc, 31);
    // The area is 400 high, so the split is at 3 * (400 / 4) = 300. Counted from the area's top it
    // would be 340; as it is, the upper pane gets 260 pixels and the lower one 140.
    LayoutPanes(0, 40, 1000, 440);
    EXPECT_TRUE(SameRect(Pane(21)->rect, 0, 40, 1000, 300));
    EXPECT_TRUE(SameRect(Pane(2)->rect, 0, 300, 1000, 440));
    EXPECT_TRUE(SameRect(Pane(2)->rectAlt, 0, 300, 1000, 440));
    // The full rectangle starts above the split, so it overlaps the upper pane; rect and rectAlt
    // don't.
    EXPECT_TRUE(SameRect(Pane(2)->rectFull, 0, 200, 1000, 440));
    EXPECT_TRUE(SameRect(Pane(21)->rectFull, 0, 40, 1000, 440));
    EXPECT_FALSE(plat::IsWindowVisible(Pane(0)->hwnd));
    // Mode 21: rect narrowed, the other two the whole area.
    SetViewMode(RecordDoc, 21);
    LayoutPanes(0, 40, 1000, 680);
    EXPECT_TRUE(SameRect(Pane(1)->rectAlt, 0, 40, 1000, 680));
    EXPECT_TRUE(SameRect(Pane(1)->rectFull, 0, 40, 1000, 680));
    EXPECT_TRUE(SameRect(Pane(1)->rect, 0, 320, 1000, 410));
    // Elsewhere all three are equal.
    SetViewMode(RecordDoc, 11);
    // The same pane had the whole area as its rectFull in mode 21, so this also shows that a
    // layout writes the field anew and leaves no old value.
    LayoutPanes(0, 40, 1000, 680);
    EXPECT_TRUE(SameRect(Pane(1)->rectFull, Pane(1)->rect.left, Pane(1)->rect.top, Pane(1)->rect.right,
                         Pane(1)->rect.bottom));
}

// The height of 971 is shared as 388, 195, 194 and 194. With two channels the first trend reaches
// down to 514 instead of 417, as in kLayouts.
TEST_F(ScreenModeTest, ModeNineLaysOutFourTrendsWithAThirdChannel) {
    MakeDocument(true, 3);
    SetViewMode(RecordDoc, 9);
    LayoutPanes(0, 29, 1280, 1000);
    EXPECT_TRUE(SameRect(Pane(0)->rect, 0, 29, 1280, 417));
    EXPECT_TRUE(SameRect(Pane(1)->rect, 0, 417, 1280, 612));
    EXPECT_TRUE(SameRect(Pane(2)->rect, 0, 612, 1280, 806));
    EXPECT_TRUE(SameRect(Pane(3)->rect, 0, 806, 1280, 1000));
    EXPECT_TRUE(plat::IsWindowVisible(Pane(3)->hwnd));
}

TEST_F(ScreenModeTest, ModeThirtyKeepsTheFormFields) {
    MakeDocument();
    SetViewMode(RecordDoc, 30);
    // A selection made after the mode was entered; the layout itself must drop it to -1.
    RecordDoc->diagnosisSelection[0] = 3;
    LayoutPanes(0, 29, 1280, 1000);
    EXPECT_EQ(RecordDoc->diagnosisSelection[0], -1);
    EXPECT_EQ(RecordDoc->diagnosisOrigin[1], 29);
    // The same numbers as pane 5 of mode 30 in kLayouts: the field's rectangle is stored as four
    // edges and matches the pane placed over it.
    const int* field = RecordDoc->diagnosisFieldRects[3];
    EXPECT_EQ(field[0], 480);
    EXPECT_EQ(field[1], 643);
    EXPECT_EQ(field[2], 580);
    EXPECT_EQ(field[3], 668);
}

TEST_F(ScreenModeTest, ATooSmallAreaGivesEmptyRectanglesNeverNegativeSizes) {
    MakeDocument();
    for (const MODE_ROW& row : kModes) {
        SetViewMode(RecordDoc, row.mode);
        // An area 30 wide and 5 high is narrower than every margin in kModes. With a margin of 100
        // a plain subtraction would give a width of 30 - 100 = -70.
        LayoutPanes(0, 20, 30, 25);
        for (int i = 0; i < kDocPaneCount; ++i) {
            const plat::RECT r = Pane(i)->rect;
            EXPECT_GE(r.right, r.left) << "mode " << row.mode << " pane " << i;
            EXPECT_GE(r.bottom, r.top) << "mode " << row.mode << " pane " << i;
            // The window's own rectangle is checked besides the stored one, since the two are kept
            // separately and either could come out reversed.
            const plat::RECT w = WindowRect(Pane(i)->hwnd);
            EXPECT_GE(w.right, w.left) << "mode " << row.mode << " pane " << i;
            EXPECT_GE(w.bottom, w.top) << "mode " << row.mode << " pane " << i;
        }
    }
}

TEST_F(ScreenModeTest, WithoutADocumentLayoutChangesNothing) {
    // Has to stand before MakeDocument: it relies on no document being open, and the result 0
    // tells this case from the 1 of a layout that was done.
    EXPECT_EQ(LayoutPanes(0, 0, 100, 100), 0);
    MakeDocument();
    // Each pane has two windows to hide, its own and its toolbar's, so the loop looks at both.
    HideAllPanes(RecordDoc);
    for (int i = 0; i < kDocPaneCount; ++i) {
        EXPECT_FALSE(plat::IsWindowVisible(Pane(i)->hwnd));
        EXPECT_FALSE(plat::IsWindowVisible(Pane(i)->toolbar->window));
    }
}

}  // namespace
}  // namespace reviewtest
