// The pane mouse through the window layer: button messages posted to the pane windows of
// a document with its panes laid out, handled by the pane window procedure. The caliper
// and the insertion cursor of a strip, the range markers, the click-mark lookup, and the
// jumps that post their view commands.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "holdrix/base/settings.h"
#include "holdrix/review/chart_draw.h"
#include "holdrix/review/diagnosis_panes.h"
#include "holdrix/review/pane_mouse.h"
#include "holdrix/review/rr_strip.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/window_paint.h"
#include "platform/ui/automation.h"
#include "review_fixture.h"

namespace reviewtest {
namespace {

class PaneMouseTest : public ReviewTest {
protected:
    // A record-form document in a mode, its panes laid out over the 1280 x 972 area and
    // painted, with the screen metrics of a 340-mm wide screen of 1280 pixels.
    RECORD_DOC_TYPE* Screen(int mode) {
        RECORD_DOC_TYPE* doc = MakeDocument(true);
        doc->screenWidth = 1280;
        doc->paneWidth = 340;
        doc->sampleRate = 125.0;
        doc->recordingLength = 24 * 3600;
        SetViewMode(doc, mode);
        LayoutPanes(0, 30, 1280, 1002);
        Drain();
        PostedCommands.clear();
        return doc;
    }
    void Mouse(int pane, plat::UINT message, int x, int y) {
        const plat::WPARAM keys = message == plat::WM_LBUTTONDOWN ? plat::MK_LBUTTON
                                  : message == plat::WM_RBUTTONDOWN ? plat::MK_RBUTTON
                                                                    : 0;
        plat::PostMessage(Pane(pane)->hwnd, message, keys,
                          plat::MAKELPARAM(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)));
        Drain();
    }
    void Click(int pane, int x, int y) {
        Mouse(pane, plat::WM_LBUTTONDOWN, x, y);
        Mouse(pane, plat::WM_LBUTTONUP, x, y);
    }
    plat::COLORREF Pixel(int pane, int x, int y) {
        plat::HDC dc = plat::GetDC(Pane(pane)->hwnd);
        const plat::COLORREF c = plat::GetPixel(dc, x, y);
        plat::ReleaseDC(Pane(pane)->hwnd, dc);
        return c;
    }
    int Height(int pane) { return ClientSize(Pane(pane)->hwnd).bottom; }
    int Width(int pane) { return ClientSize(Pane(pane)->hwnd).right; }
    // Pixels of a colour in a box of the pane.
    int Count(int pane, plat::RECT box, plat::COLORREF colour) {
        int n = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) n += Pixel(pane, x, y) == colour;
        return n;
    }
};

TEST_F(PaneMouseTest, AStillClickOnAStripShowsNoIntervalAndSetsTheInsertionCursorADragMeasures) {
    RECORD_DOC_TYPE* doc = Screen(6);
    DRAW_WIN_TYPE* p = Pane(0);
    p->windowFirst = 10000;
    const LINE_EXTENT e = StripLineExtent(Height(0));
    const plat::RECT label{4, 20, 80, 36};
    const int dark = Count(0, label, SettingsColour(6));
    Click(0, 300, 100);
    EXPECT_EQ(p->caliperMs, 0);
    EXPECT_GT(Count(0, label, SettingsColour(6)), dark) << "no \"0 msec\"";
    EXPECT_EQ(p->markB, 1);
    EXPECT_EQ(p->markC, 0);
    EXPECT_EQ(GetButtonState(p->toolbar, 2434), kButtonUp);
    // 1280 px x 25 mm/s / 340 mm / 125 per second: 0.7529 pixels a sample.
    EXPECT_EQ(p->rangeStart, 10000 + static_cast<int>(300 * 1024L / (1280 * 25.0 / 340 / 125 * 1024)));
    EXPECT_EQ(StripSampleAt(doc, p, 300), p->rangeStart);
    for (int y = e.top; y < e.bottom; y += 7) EXPECT_EQ(Pixel(0, 300, y), SettingsColour(29)) << y;
    const plat::COLORREF under = p->line1Saved[20];

    // A drag from 200 to 306 measures 106 pixels; the insertion cursor goes.
    Mouse(0, plat::WM_LBUTTONDOWN, 200, 100);
    EXPECT_EQ(p->markB, 0);
    EXPECT_EQ(GetButtonState(p->toolbar, 2434), kButtonDisabled);
    EXPECT_EQ(Pixel(0, 300, e.top + 20), under) << "the earlier line is taken away";
    Mouse(0, plat::WM_LBUTTONUP, 306, 100);
    EXPECT_EQ(p->caliperMs, static_cast<int>(106 * 1024L / (1280 * 25.0 / 340 / 125 * 128.0)));
    EXPECT_EQ(p->caliperMs, 1126);
    EXPECT_EQ(p->markB, 0);
    EXPECT_EQ(GetButtonState(p->toolbar, 2434), kButtonDisabled);
    EXPECT_EQ(Pixel(0, 200, e.top + 3), SettingsColour(29));
    EXPECT_EQ(Pixel(0, 306, e.top + 3), SettingsColour(29));
    EXPECT_TRUE(PostedCommands.empty());
}

TEST_F(PaneMouseTest, RangeMarkersMarkARangeAndAnyButtonDownOnlyClearsIt) {
    RECORD_DOC_TYPE* doc = Screen(6);
    DRAW_WIN_TYPE* p = Pane(1);
    p->windowFirst = 5000;
    // A right drag that ends on its own sample marks nothing.
    Mouse(1, plat::WM_RBUTTONDOWN, 400, 80);
    EXPECT_EQ(p->line1Shown, 1);
    Mouse(1, plat::WM_RBUTTONUP, 400, 80);
    EXPECT_EQ(p->line1Shown + p->line2Shown + p->markA, 0);
    // Right to left: the range is marked, its ends in the order drawn.
    Mouse(1, plat::WM_RBUTTONDOWN, 600, 80);
    Mouse(1, plat::WM_RBUTTONUP, 420, 80);
    EXPECT_EQ(p->markA, 1);
    EXPECT_EQ(p->rangeStart, StripSampleAt(doc, p, 600));
    EXPECT_EQ(p->rangeEnd, StripSampleAt(doc, p, 420));
    EXPECT_EQ(GetButtonState(p->toolbar, 2374), kButtonUp);  // the relabel buttons offered
    EXPECT_EQ(Pixel(1, 600, 100), SettingsColour(16));
    // A left button down on another pane clears the range and does nothing else.
    Mouse(0, plat::WM_LBUTTONDOWN, 100, 80);
    EXPECT_EQ(p->markA, 0);
    EXPECT_EQ(p->line1Shown + p->line2Shown, 0);
    EXPECT_EQ(Pane(0)->line1Shown, 0) << "no caliper from the clearing click";
    Mouse(0, plat::WM_LBUTTONUP, 100, 80);
}

TEST_F(PaneMouseTest, TheClickMarkUnderAPoint) {
    CLICK_REGION* t = CLICK_REGION_TAB;
    t[0].x = -1;
    EXPECT_EQ(HitTestRegion({50, 40}), 0);
    // Two rows of marks: y 50 at x 10, 30, 60; y 90 at x 10, 40.
    const CLICK_REGION marks[] = {{10, 50, 100}, {30, 50, 200}, {60, 50, 300}, {10, 90, 400}, {40, 90, 500}, {-1, 0, 0}};
    std::copy(std::begin(marks), std::end(marks), t);
    const struct {
        int x, y, value;
    } cases[] = {
        {5, 40, 100},   // left of the first mark
        {70, 40, 300},  // right of the row's last mark: that mark
        {45, 40, 300},  // midway between 30 and 60: the right one
        {35, 40, 200},  // nearer 30
        {18, 40, 100},  // nearer 10
        {20, 40, 200},  // midway between 10 and 30: the right one
        {25, 80, 500},  // second row, nearer 40
        {90, 80, 500},  // right of the last mark of all
        {5, 120, 500},  // below every row: the last mark
    };
    for (const auto& c : cases) EXPECT_EQ(HitTestRegion({c.x, c.y}), c.value) << c.x << "," << c.y;
    t[0].x = -1;
}

TEST_F(PaneMouseTest, ATimeBarClickAtTheAxisStartGivesPositionZero) {
    RECORD_DOC_TYPE* doc = Screen(31);
    doc->recordingHeader[12] = 7;  // the recording begins at minute 7 of its hour
    DRAW_WIN_TYPE* page = Pane(21);
    page->shownPos = 99999;
    Click(21, 40, Height(21) - 10);
    EXPECT_EQ(page->shownPos, 0);
    EXPECT_EQ(page->firstShow, 1);
    EXPECT_EQ(page->shownEnd, 7500);
    EXPECT_EQ(PostedCommands, (std::vector<int>{4108}));
    // Minute 107 of the axis: 100 minutes and one before into the recording.
    PostedCommands.clear();
    const int x = 40 + 107 * (Width(21) - 60) / 1500 + 1;
    Click(21, x, Height(21) - 10);
    EXPECT_EQ(page->shownPos, (107 - 7 - 1) * 7500);
}

TEST_F(PaneMouseTest, EachJumpPostsItsCommand) {
    struct JUMP {
        int mode, pane;
        plat::UINT message;
        int command;
    };
    const JUMP jumps[] = {
        {9, 0, plat::WM_LBUTTONUP, 4108},   // a trend: full disclosure at its minute
        {9, 1, plat::WM_LBUTTONUP, 4108},
        {21, 2, plat::WM_LBUTTONUP, 4127},  // S-fib screen
        {22, 1, plat::WM_LBUTTONUP, 4128},  // artefact screen
        {9, 0, plat::WM_RBUTTONUP, 2346},   // the event totals
        {14, 1, plat::WM_LBUTTONUP, 0},     // the HRV trend: its RR bars follow, nothing posted
    };
    for (const JUMP& j : jumps) {
        SCOPED_TRACE(::testing::Message() << "mode " << j.mode << " pane " << j.pane);
        RECORD_DOC_TYPE* doc = Screen(j.mode);
        ASSERT_TRUE(Pane(j.pane)->hwnd);
        Mouse(j.pane, j.message, 400, 40);
        EXPECT_EQ(PostedCommands, j.command ? std::vector<int>{j.command} : std::vector<int>{});
        if (j.message == plat::WM_LBUTTONUP) {
            EXPECT_GT(Pane(0)->shownPos, 0);
            EXPECT_EQ(Pane(0)->firstShow, 1);
        }
        (void)doc;
    }
    // The RR bars of mode 21 jump to the S-fib screen at the bar's minute; a click beside
    // every bar is left alone.
    RECORD_DOC_TYPE* doc = Screen(21);
    doc->beatWindow = {{48, 0, 2, static_cast<std::uint16_t>(80000 & 0xFFFF), static_cast<std::uint16_t>(80000 >> 16)}};
    doc->beatWindowCount = 1;
    Click(1, 49, 30);
    EXPECT_TRUE(PostedCommands.empty());
    Click(1, 50, 30);
    EXPECT_EQ(PostedCommands, (std::vector<int>{4127}));
    EXPECT_EQ(Pane(0)->shownPos, 75000 - 7500);
    // The turbulence lines give pane 1 its range and post 2347.
    Screen(15);
    PostedCommands.clear();
    Mouse(0, plat::WM_LBUTTONDOWN, 300, 50);
    Mouse(0, plat::WM_LBUTTONUP, 500, 50);
    EXPECT_EQ(PostedCommands, (std::vector<int>{2347}));
    EXPECT_LT(Pane(1)->rangeStart, Pane(1)->rangeEnd);
    // The diagnosis form: OK and Cancel post 2422; a click in the text places the caret.
    doc = Screen(30);
    std::strcpy(doc->diagnosis[0], "abc\r");
    std::strcpy(doc->diagnosis[1], "\r");
    std::strcpy(doc->diagnosis[2], "ijklmnopq");
    const int* text = doc->diagnosisFieldRects[0];
    const int* ok = doc->diagnosisFieldRects[2];
    Click(0, text[0] - doc->diagnosisOrigin[0] + 8 * 5 + 6, text[1] - doc->diagnosisOrigin[1] + 18 * 2 + 3);
    EXPECT_EQ(doc->diagnosisField, 1);
    EXPECT_EQ(doc->diagnosisLine, 2);
    EXPECT_EQ(doc->diagnosisColumn, 6);  // remainder 6 of the 8-pixel cell rounds up
    EXPECT_TRUE(PostedCommands.empty());
    // This document has no recording to keep the text in: OK says so and the page stays
    // (the dispatcher's tests store it into a real one); Cancel leaves.
    ASSERT_TRUE(plat::SetAutomationScript("dialog 277\nclick 1\n", nullptr));
    Click(0, ok[0] - doc->diagnosisOrigin[0] + 5, ok[1] - doc->diagnosisOrigin[1] + 5);
    EXPECT_TRUE(plat::AutomationFinished());
    EXPECT_EQ(doc->diagnosisFlag, 0);
    EXPECT_TRUE(PostedCommands.empty());
    const int* cancel = doc->diagnosisFieldRects[3];
    Click(0, cancel[0] - doc->diagnosisOrigin[0] + 5, cancel[1] - doc->diagnosisOrigin[1] + 5);
    EXPECT_EQ(PostedCommands, (std::vector<int>{2422}));
}

TEST_F(PaneMouseTest, AClickWhoseAxisHasNoWidthChangesNothing) {
    // Panes too narrow for their plot: the minute's divisor would be 0 or negative.
    RECORD_DOC_TYPE* doc = Screen(9);
    plat::MoveWindow(Pane(0)->hwnd, 0, 30, 110, 200, true);
    Pane(0)->shownPos = 1234;
    Mouse(0, plat::WM_LBUTTONUP, 50, 40);
    EXPECT_EQ(Pane(0)->shownPos, 1234);
    EXPECT_TRUE(PostedCommands.empty());
    // A class grid without rows takes no pick.
    doc = Screen(34);
    Pane(0)->gridRows = Pane(0)->grid2Rows = 0;
    Mouse(0, plat::WM_LBUTTONUP, 50, 40);
    EXPECT_EQ(Pane(0)->upperPickMessage + Pane(0)->lowerPickMessage, 0);
    (void)doc;
}

TEST_F(PaneMouseTest, TheDiagnosisCaretAndItsFourFields) {
    RECORD_DOC_TYPE* doc = Screen(30);
    std::strcpy(doc->diagnosis[0], "abc\r");
    std::strcpy(doc->diagnosis[1], "defgh");
    std::strcpy(doc->diagnosisShort, "Dr X");
    // Laid out anew: the caret goes behind the text's last character.
    doc->diagnosisSelection[0] = -1;
    PlaceDiagnosisCaret(doc);
    EXPECT_EQ(doc->diagnosisField, 1);
    EXPECT_EQ(doc->diagnosisLine, 1);
    EXPECT_EQ(doc->diagnosisColumn, 5);
    // A caret past its line's end goes behind the nearest line above with text.
    doc->diagnosisLine = 4;
    doc->diagnosisColumn = 7;
    PlaceDiagnosisCaret(doc);
    EXPECT_EQ(doc->diagnosisLine, 1);
    EXPECT_EQ(doc->diagnosisColumn, 5);
    doc->diagnosisLine = 0;
    doc->diagnosisColumn = 2;
    PlaceDiagnosisCaret(doc);
    EXPECT_EQ(doc->diagnosisColumn, 2) << "inside its line it stays";
    auto click = [&](int field, int dx, int dy) {
        const int* r = doc->diagnosisFieldRects[field];
        Click(0, r[0] - doc->diagnosisOrigin[0] + dx, r[1] - doc->diagnosisOrigin[1] + dy);
    };
    // The doctor field: field 0, line 0, the column rounded as in the text.
    click(1, 8 * 2 + 3, 5);
    EXPECT_EQ(doc->diagnosisField, 0);
    EXPECT_EQ(doc->diagnosisColumn, 2);
    EXPECT_TRUE(PostedCommands.empty());
    // On a field's edge nothing is hit (strictly inside only).
    click(0, 0, 20);
    EXPECT_EQ(doc->diagnosisField, 0);
    // Cancel leaves the form without the OK's flag.
    click(3, 5, 5);
    EXPECT_EQ(doc->diagnosisFlag, 0);
    EXPECT_EQ(PostedCommands, (std::vector<int>{2422}));
}

// The form's box, fields and buttons are windows of their own over the emblem pane: each
// takes its clicks as the emblem pane takes them at the same place. A field or button is hit
// on any pixel of its window; the caret goes where it is drawn, behind a line's text when
// the click falls past it, so that typing lands there.
TEST_F(PaneMouseTest, TheDiagnosisFormsFieldAndButtonWindowsTakeTheirOwnClicks) {
    RECORD_DOC_TYPE* doc = Screen(30);
    std::strcpy(doc->diagnosis[0], "abc\r");
    std::strcpy(doc->diagnosis[1], "defgh");
    std::strcpy(doc->diagnosisShort, "Dr X");
    const struct {
        int pane, x, y;
        int field, line, column;
    } clicks[] = {
        {2, 8 * 2 + 5, 18 + 3, 1, 1, 3},   // the right half of a cell rounds up
        {2, 8 * 40, 3, 1, 0, 3},           // past the line's text: behind it
        {2, 8 * 3, 18 * 6 + 9, 1, 1, 5},   // on an empty line: behind the last line of text above
        {3, 8 * 12, 5, 0, 0, 4},           // past the doctor's text: behind it
        {2, 0, 0, 1, 0, 0},                // the field's first pixel is the field's
        {3, 8 * 1 + 2, 17, 0, 0, 1},
    };
    for (const auto& k : clicks) {
        SCOPED_TRACE("pane " + std::to_string(k.pane) + " at " + std::to_string(k.x) + ", " + std::to_string(k.y));
        Click(k.pane, k.x, k.y);
        EXPECT_EQ(doc->diagnosisField, k.field);
        EXPECT_EQ(doc->diagnosisLine, k.line);
        EXPECT_EQ(doc->diagnosisColumn, k.column);
        EXPECT_EQ(doc->diagnosisSelection[0], k.field);
    }
    EXPECT_TRUE(PostedCommands.empty());
    // The box (pane 1) takes a click at a field's place as that field: the Cancel's.
    const int* cancel = doc->diagnosisFieldRects[3];
    Click(1, cancel[0] - Pane(1)->rect.left + 5, cancel[1] - Pane(1)->rect.top + 5);
    EXPECT_EQ(PostedCommands, (std::vector<int>{2422}));
    // Cancel on its own window, at its first pixel and its middle.
    PostedCommands.clear();
    Click(5, 0, 0);
    Click(5, 50, 12);
    EXPECT_EQ(PostedCommands, (std::vector<int>{2422, 2422}));
    // OK on its own window: this document has no recording to keep the text in, so OK says so
    // and the page stays.
    PostedCommands.clear();
    ASSERT_TRUE(plat::SetAutomationScript("dialog 277\nclick 1\n", nullptr));
    Click(4, 50, 12);
    EXPECT_TRUE(plat::AutomationFinished());
    EXPECT_TRUE(PostedCommands.empty());
    // Outside the fields the box and the emblem take nothing.
    Click(1, 5, 5);
    Click(0, 5, 5);
    EXPECT_TRUE(PostedCommands.empty());
}

TEST_F(PaneMouseTest, AnEmblemPaneTooSmallForATileDrawsOnlyItsFill) {
    Screen(30);
    auto ellipses = [&](int width, int height) {
        plat::MoveWindow(Pane(0)->hwnd, 0, 30, width, height, true);
        plat::HDC dc = plat::CreateMetaFile(nullptr);
        DrawDiagEmblem(Pane(0), Pane(0)->hwnd, dc);
        int n = 0;
        for (const std::string& call : plat::MetaFileListing(dc)) n += call.rfind("Ellipse", 0) == 0;
        plat::DeleteMetaFile(plat::CloseMetaFile(dc));
        return n;
    };
    EXPECT_EQ(ellipses(1280, 972), 2 * 10 * (1280 / (93 * 2570 / 1000)));
    EXPECT_EQ(ellipses(200, 972), 0) << "narrower than one tile (238 pixels)";
    EXPECT_EQ(ellipses(1280, 49), 0);
}

TEST_F(PaneMouseTest, TheQtTrendsLinesAreSavedWholeHoweverTall) {
    Screen(28);
    plat::MoveWindow(Pane(5)->hwnd, 0, 30, 1280, 600, true);
    Drain();
    const int h = Height(5);
    ASSERT_GT(h - 25, 200) << "a line taller than 200 pixels";
    const plat::COLORREF under = Pixel(5, 300, h - 22);
    Mouse(5, plat::WM_LBUTTONDOWN, 300, 40);
    EXPECT_EQ(Pane(5)->line1Shown, 1);
    EXPECT_EQ(Pixel(5, 300, h - 21), SettingsColour(29));
    EXPECT_EQ(Pixel(5, 300, 5), SettingsColour(29));
    // The next press takes it away to the last pixel.
    Mouse(5, plat::WM_LBUTTONDOWN, 400, 40);
    EXPECT_EQ(Pixel(5, 300, h - 22), under);
    EXPECT_EQ(Pixel(5, 400, h - 21), SettingsColour(29));
}

}  // namespace
}  // namespace reviewtest
