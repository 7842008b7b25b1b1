// LayoutPanes: the geometry of each screen mode, one small function per mode.
//   LayoutPanes
#include <algorithm>
#include <functional>

#include "holdrix/review/diagnosis_panes.h"
#include "holdrix/review/doc_panes.h"
#include "holdrix/review/hrt_charts.h"
#include "holdrix/review/pane_toolbar_states.h"
#include "holdrix/review/qt_plots.h"
#include "holdrix/review/review_services.h"
#include "holdrix/review/screen_modes.h"
#include "holdrix/review/view_readers.h"

namespace {

// Places the document's panes in the client area for the current screen mode. For a mode with a
// layout function, LayoutPanes hides all panes, then lets that function place and show the ones it
// uses; a closing pass sets up the toolbars from the final rectangles. Many mode functions start a
// pane at the edge returned for the one before, so their calls must keep their order. Heights are
// fractions of the area, often 64ths, and a pane that ends at the area's own edge takes up the
// rounding remainder.
struct AREA {
    int L, T, R, B;
    int W() const { return R - L; }
    int H() const { return B - T; }
};

class Layout {
public:
    // Counting stops at the first null slot, so panes beyond a gap count as absent: with slots 0
    // to 4 filled and 5 null, count_ is 5 and Pane(7) is null whatever slot 7 holds. It is counted
    // once, so a pane created later needs a new Layout.
    Layout(RECORD_DOC_TYPE* doc, AREA a) : doc_(doc), a_(a) {
        while (count_ < kDocPaneCount && doc->panes[count_]) ++count_;
    }
    bool AllExist() const { return count_ == kDocPaneCount; }
    // Only the upper end is checked; i must not be negative.
    DRAW_WIN_TYPE* Pane(int i) const { return i < count_ ? doc_->panes[i] : nullptr; }

    // Every pane hidden with its toolbar and given the whole area (all three rectangles).
    void HideAllWhole() {
        // Panes the mode does not place keep this state, hidden and as large as the area, so
        // nothing of the previous mode's layout remains.
        for (int i = 0; i < count_; ++i) {
            ShowPane(Pane(i), 0, 0);
            SetAll(Pane(i), a_.L, a_.T, a_.R, a_.B);
        }
    }
    // The pane at (l, t, r, b) in all three rectangles, shown; tb: with its toolbar.
    plat::RECT Put(int i, int l, int t, int r, int b, bool tb) {
        DRAW_WIN_TYPE* p = Pane(i);
        // A missing pane still yields its rectangle, so panes chained to it land where they would
        // have been.
        if (!p) return Normal(l, t, r, b);
        SetAll(p, l, t, r, b);
        ShowPane(p, 1, tb ? 1 : 0);
        return p->rect;
    }
    // Split modes: rectAlt and rectFull keep the whole area, only rect is narrowed.
    plat::RECT PutRect(int i, int l, int t, int r, int b, bool tb) {
        DRAW_WIN_TYPE* p = Pane(i);
        if (!p) return Normal(l, t, r, b);
        p->rectFull = p->rectAlt = Normal(a_.L, a_.T, a_.R, a_.B);
        p->rect = Normal(l, t, r, b);
        ShowPane(p, 1, tb ? 1 : 0);
        return p->rect;
    }
    void Hide(int i) { ShowPane(Pane(i), 0, 0); }
    void Finish() {
        // Hidden panes are included. This reads the final rect, so it has to run after all
        // placing.
        for (int i = 0; i < count_; ++i) {
            DRAW_WIN_TYPE* p = Pane(i);
            SetPanelToolbar(p, p->rect.left, p->rect.top, p->rect.right, p->rect.bottom, doc_->screenMode);
        }
    }
    // A client area too small for the layout gives empty rectangles, never negative sizes.
    static plat::RECT Normal(int l, int t, int r, int b) { return plat::RECT{l, t, std::max(l, r), std::max(t, b)}; }

    RECORD_DOC_TYPE* doc() const { return doc_; }
    const AREA& area() const { return a_; }

private:
    static void SetAll(DRAW_WIN_TYPE* p, int l, int t, int r, int b) {
        p->rect = Normal(l, t, r, b);
        p->rectAlt = p->rect;
        p->rectFull = p->rectAlt;
    }
    RECORD_DOC_TYPE* doc_;
    AREA a_;
    int count_ = 0;
};

// T + k·u with u a real grid unit: T plus the truncated product.
int At(int origin, double k, double u) { return origin + static_cast<int>(k * u); }

void Mode5(Layout& x, const AREA& a) {
    x.Put(0, a.L + 30, a.T, a.R, a.B, true);
    x.Put(20, a.L, a.T, a.L + 30, a.B, true);
}

void Mode6(Layout& x, const AREA& a) {
    // Row ends are measured from T, not from the row above, so truncation does not add up: H = 700
    // ends the rows at 233, 466 and 700.
    const double g = a.H() / 33.0;
    x.Put(0, a.L + 100, a.T, a.R, At(a.T, 11, g), true);
    x.Put(1, a.L + 100, At(a.T, 11, g), a.R, At(a.T, 22, g), true);
    x.Put(2, a.L + 100, At(a.T, 22, g), a.R, a.B, true);
    x.Put(20, a.L, a.T, a.L + 100, a.B, true);
}

void Mode7(Layout& x, const AREA& a) {
    // The second value of each pair is the row's bottom. The first is measured from the top and
    // the second from the bottom, so the middle row takes the remainder: H = 100 gives rows of 33,
    // 34 and 33.
    const int rows[3][2] = {{a.T, a.T + a.H() / 3}, {0, a.B - a.H() / 3}, {0, a.B}};
    // Taken from the right edge, so an odd width gives the left column the extra pixel: W = 101
    // splits into 51 and 50.
    const int middle = a.R - a.W() / 2;
    int top = a.T;
    for (int row = 0; row < 3; ++row) {
        const plat::RECT left = x.Put(2 * row, a.L, top, middle, rows[row][1], true);
        x.Put(2 * row + 1, middle, top, a.R, rows[row][1], true);
        top = left.bottom;
    }
}

void Mode8(Layout& x, const AREA& a) {
    // A quarter of the height is set aside for pane 15 and the rest is cut into seven rows. H =
    // 800 leaves 600, so r = 85; the rows end at 595 and pane 15 gets 205.
    const int r = (a.H() - a.H() * 8 / 32) / 7;
    for (int k = 0; k < 7; ++k) {
        for (int side = 0; side < 2; ++side) {
            const int i = 2 * k + side;
            x.Put(i, side ? a.L + a.W() / 2 : a.L, a.T + k * r, side ? a.R : a.L + a.W() / 2, a.T + (k + 1) * r,
                  false);
            // The cell number is what the strip painter copies into extremeIndex in mode 8, so
            // pane i shows extreme i.
            if (DRAW_WIN_TYPE* p = x.Pane(i)) {
                p->gridIndex = i;
                p->shownPos = 0;
            }
        }
    }
    x.Put(15, a.L, a.T + 7 * r, a.R, a.B, true);
    // The selection goes back to the first cell each time this mode is laid out.
    x.doc()->selectedGridPane = 0;
}

void Mode9or12(Layout& x, const AREA& a) {
    // Three panes share the height as 1/2, 1/4 and 1/4; with a third channel four panes take 2/5,
    // 1/5, 1/5 and 1/5. H = 500 then gives 200, 100, 100 and 100.
    if (!DocHasThirdChannel(x.doc())) {
        const plat::RECT p0 = x.Put(0, a.L, a.T, a.R, a.T + a.H() / 2, false);
        const plat::RECT p1 = x.Put(1, a.L, p0.bottom, a.R, a.B - a.H() / 4, false);
        x.Put(2, a.L, p1.bottom, a.R, a.B, false);
        x.Hide(3);
    } else {
        const plat::RECT p0 = x.Put(0, a.L, a.T, a.R, a.T + 2 * (a.H() / 5), false);
        const plat::RECT p1 = x.Put(1, a.L, p0.bottom, a.R, a.B - 2 * (a.H() / 5), false);
        const plat::RECT p2 = x.Put(2, a.L, p1.bottom, a.R, a.B - a.H() / 5, false);
        x.Put(3, a.L, p2.bottom, a.R, a.B, false);
    }
}

void Mode10(Layout& x, const AREA& a) {
    // Both directions use a 64-unit grid. The top row, 14 units high, holds panes 18, 4 and 17
    // from left to right: W = 640 makes them 300, 180 and 160 wide.
    const double u = a.H() / 64.0, v = a.W() / 64.0;
    const plat::RECT p0 = x.Put(0, a.L, At(a.T, 24, u), a.R, At(a.T, 37, u), true);
    const plat::RECT p1 = x.Put(1, a.L, p0.bottom, a.R, At(a.T, 44, u), true);
    const plat::RECT p2 = x.Put(2, a.L, p1.bottom, a.R, At(a.T, 55, u), true);
    x.Put(3, a.L, p2.bottom, a.R, a.B, true);
    x.Put(4, At(a.L, 30, v), a.T, a.R - static_cast<int>(16 * v), At(a.T, 14, u), true);
    x.Put(5, a.L, At(a.T, 14, u), a.R, At(a.T, 24, u), true);
    x.Put(17, a.R - static_cast<int>(16 * v), a.T, a.R, At(a.T, 14, u), true);
    x.Put(18, a.L, a.T, At(a.L, 30, v), At(a.T, 14, u), true);
}

void Mode11(Layout& x, const AREA& a) {
    const double u = a.H() / 64.0;
    const plat::RECT p0 = x.Put(0, a.L, a.T, a.R, At(a.T, 28, u), true);
    const plat::RECT p1 = x.Put(1, a.L, p0.bottom, a.R, At(a.T, 47, u), true);
    x.Put(2, a.L, p1.bottom, a.R, a.B, true);
}

void Mode13(Layout& x, const AREA& a) {
    // The left column takes 6, 4, 4 and 4 units, and pane 4 gets what is left: H = 450 gives e =
    // 20, heights of 120, 80, 80 and 80, and 90 for pane 4.
    const int e = a.H() / 22;
    const int middle = a.R - a.W() / 2;
    const plat::RECT p0 = x.Put(0, a.L, a.T, middle, a.T + 6 * e, true);
    const plat::RECT p1 = x.Put(1, a.L, p0.bottom, middle, p0.bottom + 4 * e, true);
    const plat::RECT p2 = x.Put(2, a.L, p1.bottom, middle, p1.bottom + 4 * e, true);
    const plat::RECT p3 = x.Put(3, a.L, p2.bottom, middle, p2.bottom + 4 * e, true);
    const plat::RECT p4 = x.Put(4, a.L, p3.bottom, middle, a.B, true);
    // The right column borrows its edges from the left one: pane 16 runs beside panes 0 to 2, pane
    // 5 beside 3 and pane 6 beside 4.
    x.Put(16, p0.right, a.T, a.R, p3.top, true);
    x.Put(5, p0.right, p3.top, a.R, p3.bottom, true);
    x.Put(6, p0.right, p4.top, a.R, p4.bottom, true);
}

void Mode14(Layout& x, const AREA& a) {
    const double u = a.H() / 64.0;
    const int middle = a.R - a.W() / 2;
    plat::RECT prev = x.Put(0, a.L, a.T, middle, At(a.T, 12, u), true);
    // These are heights added to the previous bottom, not positions. With the first 12 they make
    // 56 units, the same as 34 + 11 + 11 on the right, so a changed height needs its match in the
    // other column. H = 640 ends both at 560 and leaves 80 for pane 10.
    const int heights[] = {11, 15, 9, 9};
    for (int i = 1; i <= 4; ++i) prev = x.Put(i, a.L, prev.bottom, middle, At(prev.bottom, heights[i - 1], u), true);
    const plat::RECT p5 = x.Put(5, prev.right, a.T, a.R, At(a.T, 34, u), true);
    const int quarter = a.R - a.W() / 4;
    const plat::RECT p6 = x.Put(6, p5.left, p5.bottom, quarter, At(p5.bottom, 11, u), true);
    const plat::RECT p7 = x.Put(7, p6.right, p6.top, a.R, p6.bottom, true);
    const plat::RECT p8 = x.Put(8, p6.left, p7.bottom, quarter, At(p7.bottom, 11, u), true);
    const plat::RECT p9 = x.Put(9, p8.right, p8.top, a.R, p8.bottom, true);
    x.Put(10, a.L, p9.bottom, a.R, a.B, true);
}

void Mode15(Layout& x, const AREA& a) {
    const double u = a.H() / 64.0;
    const int bottom = At(a.T, 20, u);
    // The quarters are measured from both sides, so the middle panes take the remainder: W = 803
    // gives widths of 200, 202, 201 and 200.
    const int rights[] = {a.L + a.W() / 4, a.R - a.W() / 2, a.R - a.W() / 4, a.R};
    int left = a.L;
    for (int k = 0; k < 4; ++k) left = x.Put(2 + k, left, a.T, rights[k], bottom, true).right;
    const plat::RECT p0 = x.Put(0, a.L, bottom, a.R, At(a.T, 46, u), true);
    x.Put(1, a.L, p0.bottom, a.R, a.B, true);
}

void Mode16(Layout& x, const AREA& a) {
    const int split = 2 * (a.H() / 4);  // client coordinates: the layout top is not added
    x.PutRect(0, a.L, a.T, a.R, split, false);
    x.PutRect(1, a.L, split, a.R, a.B, false);
}

void Mode17to20(Layout& x, const AREA& a) {
    // The first pane gets about 3/8 of the height and the last one third: H = 240 puts the edges
    // at 90 and 160, so the heights are 90, 70 and 80.
    const plat::RECT p0 = x.Put(0, a.L, a.T, a.R, a.T + a.H() / 2 - a.H() / 8, true);
    const plat::RECT p1 = x.Put(1, a.L, p0.bottom, a.R, a.B - a.H() / 3, true);
    x.Put(2, a.L, p1.bottom, a.R, a.B, true);
}

void Mode21(Layout& x, const AREA& a) {
    const double u = a.H() / 64.0;
    // PutRect narrows rect alone, so each of these panes still has the whole area in rectAlt and
    // rectFull.
    const plat::RECT p0 = x.PutRect(0, a.L, a.T, a.R, At(a.T, 28, u), true);
    const plat::RECT p1 = x.PutRect(1, a.L, p0.bottom, a.R, At(a.T, 37, u), true);
    const plat::RECT p2 = x.PutRect(2, a.L, p1.bottom, a.R, At(a.T, 47, u), true);
    x.PutRect(3, a.L, p2.bottom, a.R, a.B, true);
}

void Mode22(Layout& x, const AREA& a) {
    const double u = a.H() / 64.0;
    const plat::RECT p0 = x.PutRect(0, a.L, a.T, a.R, At(a.T, 30, u), true);
    const plat::RECT p1 = x.PutRect(1, a.L, p0.bottom, a.R, At(a.T, 42, u), false);
    const plat::RECT p2 = x.PutRect(2, a.L, p1.bottom, a.R, At(a.T, 53, u), false);
    x.PutRect(3, a.L, p2.bottom, a.R, a.B, false);
}

void Mode24(Layout& x, const AREA& a) {
    const double u = a.H() / 64.0;
    // The right column is half of the width left after a 40-pixel strip. W = 1040 gives h = 500,
    // so pane 0 covers 40 to 290, pane 1 covers 290 to 540 and the right column starts at 540.
    const int h = (a.W() - 40) / 2;
    const int band = At(a.T, 16, u);
    x.Put(24, a.L, a.T, a.L + 40, band, true);
    const plat::RECT p0 = x.Put(0, a.L + 40, a.T, a.L + 40 + (a.W() - 40) / 4, band, true);
    x.Put(1, p0.right, a.T, a.R - h, band, true);
    int top = band;
    // Each pair is a pane and its bottom in 64ths; its top is the bottom of the pane before. Both
    // lists must end at 47, where pane 6 begins across the full width.
    const int leftBottoms[][2] = {{2, 28}, {3, 32}, {4, 36}, {5, 47}};
    for (const auto& lb : leftBottoms) top = x.Put(lb[0], a.L, top, a.R - h, At(a.T, lb[1], u), true).bottom;
    top = a.T;
    const int rightBottoms[][2] = {{7, 8}, {8, 20}, {9, 29}, {10, 39}, {11, 47}};
    for (const auto& rb : rightBottoms) top = x.Put(rb[0], a.R - h, top, a.R, At(a.T, rb[1], u), true).bottom;
    x.Put(6, a.L, At(a.T, 47, u), a.R, a.B, true);
}

void Mode25(Layout& x, const AREA& a) {
    const double u = a.H() / 64.0;
    // On a short screen 20/64 of the height is less than the reference charts need whole: the
    // band then takes what they need, at most half the height.
    const int band = std::max(At(a.T, 20, u), std::min(a.T + HrtdScreenHeight(), At(a.T, 32, u)));
    x.Put(0, a.L + 40, a.T, a.L + 120, band, true);
    x.Put(1, a.L + 120, a.T, a.L + 120 + (a.W() - 120) / 3, band, true);
}

void Mode28(Layout& x, const AREA& a) {
    const double u = a.H() / 64.0;
    const int t = (a.W() - 120) / 3;
    // On a short screen 20/64 of the height is less than a scatter needs whole (its plot has a
    // pixel per QT column): the band then takes what the scatter needs, at most half the
    // height, and the rows below share the rest in their own proportions.
    const int partBand = At(a.T, 20, u);
    const int band = std::max(partBand, std::min(a.T + QtScatterHeight(), At(a.T, 32, u)));
    auto rowEnd = [&](int k) {
        // The row's end as if the band had its normal height. It is returned unchanged when the
        // band was not enlarged.
        const int y = At(a.T, k, u);
        if (band == partBand) return y;
        // Moves a row end from the span partBand..B into the shorter span band..B. With T = 0, H =
        // 640 and a band of 260 instead of 200, unit 30 goes from 300 to 260 + 100 * 380 / 440 =
        // 346. The wide type keeps the product from overflowing, and the divisor of at least 1
        // covers an area with no height.
        return band + static_cast<int>(static_cast<long long>(y - partBand) * (a.B - band) / std::max(a.B - partBand, 1));
    };
    x.Put(23, a.L, a.T, a.L + 40, band, true);
    x.Put(0, a.L + 40, a.T, a.L + 120, band, true);
    const plat::RECT p1 = x.Put(1, a.L + 120, a.T, a.L + 120 + t, band, true);
    x.Put(2, p1.right, a.T, a.R - t, band, true);
    x.Put(3, a.R - t, a.T, a.R, band, true);
    int top = band;
    const int bottoms[][2] = {{4, 30}, {5, 40}, {6, 54}};
    for (const auto& b : bottoms) top = x.Put(b[0], a.L, top, a.R, rowEnd(b[1]), true).bottom;
    x.Put(7, a.L, top, a.R, a.B, true);
}

void Mode29(Layout& x, const AREA& a) {
    const double u = a.H() / 64.0;
    x.Put(0, a.L + 60, a.T, a.L + 260, At(a.T, 16, u), true);
    x.Put(1, a.L + 60, At(a.T, 16, u), a.L + 260, At(a.T, 32, u), true);
    x.Put(2, a.L + 60, At(a.T, 32, u), a.L + 260, At(a.T, 48, u), true);
    x.Put(3, a.L + 60, At(a.T, 48, u), a.L + 260, a.B, true);
    x.Put(29, a.L, a.T, a.L + 60, a.B, true);
    // The columns to the left have fixed widths, 60 and 200 pixels, so an area narrower than 260
    // leaves panes 5 and 4 with zero width.
    x.Put(5, a.L + 260, a.T, a.R, At(a.T, 56, u), true);
    x.Put(4, a.L + 260, At(a.T, 56, u), a.R, a.B, true);
}

void Mode30(Layout& x, const AREA& a) {
    RECORD_DOC_TYPE* doc = x.doc();
    // The record is read again and the selections are cleared on every layout of this mode, so a
    // selection does not outlast one.
    ReadDiagnosisRecord(doc->diagnosisRecord);
    for (int& s : doc->diagnosisSelection) s = -1;
    doc->diagnosisOrigin[0] = a.L;
    doc->diagnosisOrigin[1] = a.T;
    // Centres a form of fixed size, 860 by 348: an area of 1000 by 600 puts it at L + 70, T + 126.
    // In a smaller area the offsets turn negative and the form runs over the edges evenly.
    const int x0 = a.L + (a.W() - 860) / 2, y0 = a.T + (a.H() - 348) / 2;
    x.Put(0, a.L, a.T, a.R, a.B, true);
    x.Put(1, x0, y0, x0 + 860, y0 + 348, true);
    const int fx = x0 + kDiagnosisFieldsLeft;
    // Offsets are taken from the form's corner, so the fields move with it. Row k belongs to pane
    // 2 + k, placed over pane 1.
    const int fields[4][4] = {{fx, y0 + 65, x0 + 840, y0 + 245},
                              {fx, y0 + 265, fx + 160, y0 + 283},
                              {x0 + 120, y0 + 303, x0 + 220, y0 + 328},
                              {x0 + 270, y0 + 303, x0 + 370, y0 + 328}};
    for (int k = 0; k < 4; ++k) {
        const plat::RECT r = x.Put(2 + k, fields[k][0], fields[k][1], fields[k][2], fields[k][3], true);
        // Stored from what Put returned, so the record of the field matches the pane's rectangle.
        doc->diagnosisFieldRects[k][0] = r.left;
        doc->diagnosisFieldRects[k][1] = r.top;
        doc->diagnosisFieldRects[k][2] = r.right;
        doc->diagnosisFieldRects[k][3] = r.bottom;
    }
}

void Mode31(Layout& x, const AREA& a) {
    const int q = a.H() / 4;  // client coordinates: the layout top is not added
    x.PutRect(21, a.L, a.T, a.R, 3 * q, true);
    x.PutRect(2, a.L, 3 * q, a.R, a.B, true);
    if (DRAW_WIN_TYPE* p = x.Pane(2)) {
        // Must follow PutRect, which has just set both to the whole area. With T = 0 and H = 800,
        // pane 2 has 600 to 800 in rect and rectAlt, and the lower half, 400 to 800, in rectFull.
        p->rectAlt = Layout::Normal(a.L, 3 * q, a.R, a.B);
        p->rectFull = Layout::Normal(a.L, 2 * q, a.R, a.B);
    }
}

void Mode34(Layout& x, const AREA& a) {
    // The upper part takes 33 of 46 units and pane 2 the other 13. Two 32-pixel columns stand at
    // the left: pane 1 at full height, then pane 3 above pane 4.
    const double g = a.H() / 46.0;
    x.Put(0, a.L + 64, a.T, a.R, At(a.T, 33, g), false);
    x.Put(1, a.L, a.T, a.L + 32, At(a.T, 33, g), true);
    x.Put(2, a.L, At(a.T, 33, g), a.R, a.B, true);
    x.Put(3, a.L + 32, a.T, a.L + 64, At(a.T, 22, g), true);
    x.Put(4, a.L + 32, At(a.T, 22, g), a.L + 64, At(a.T, 33, g), true);
}

void Mode37(Layout& x, const AREA& a) {
    // H = 460 gives g = 10: panes 2 and 3 meet at 165 and the upper part ends at 330. The pane
    // numbers are relied on by PaintDrawPanel, which invalidates pane 5 after a pick in view 74
    // and sets buttons on pane 6's toolbar for view 77.
    const double g = a.H() / 46.0;
    x.Put(0, a.L + 344, a.T, a.R, At(a.T, 33, g), false);
    x.Put(1, a.L + 64, a.T, a.L + 144, At(a.T, 33, g), true);
    x.Put(2, a.L + 144, a.T, a.L + 344, At(a.T, 16.5, g), true);
    x.Put(3, a.L + 144, At(a.T, 16.5, g), a.L + 344, At(a.T, 33, g), true);
    x.Put(4, a.L, a.T, a.L + 32, At(a.T, 33, g), true);
    x.Put(5, a.L, At(a.T, 33, g), a.R, a.B, true);
    x.Put(22, a.L + 32, a.T, a.L + 64, At(a.T, 22, g), true);
    x.Put(6, a.L + 32, At(a.T, 22, g), a.L + 64, At(a.T, 33, g), true);
}

using LAYOUT_FUNCTION = void (*)(Layout&, const AREA&);

// A new mode needs a case here; without one its panes are neither hidden nor moved.
LAYOUT_FUNCTION LayoutOf(int mode) {
    switch (mode) {
    case 5: return Mode5;
    case 6: return Mode6;
    case 7: return Mode7;
    case 8: return Mode8;
    case 9: case 12: return Mode9or12;
    case 10: return Mode10;
    case 11: return Mode11;
    case 13: return Mode13;
    case 14: return Mode14;
    case 15: return Mode15;
    case 16: return Mode16;
    case 17: case 18: case 19: case 20: return Mode17to20;
    case 21: return Mode21;
    case 22: return Mode22;
    case 24: return Mode24;
    case 25: return Mode25;
    case 28: return Mode28;
    case 29: return Mode29;
    case 30: return Mode30;
    case 31: return Mode31;
    case 34: return Mode34;
    case 37: return Mode37;
    default: return nullptr;  // 36 and the unused numbers: only the closing pass
    }
}

}  // namespace

// Returns 0 only when no document is open; 1 does not mean that panes were placed.
int LayoutPanes(int left, int top, int right, int bottom) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc) return 0;
    const AREA area{left, top, right, bottom};
    Layout layout(doc, area);
    const int mode = doc->screenMode;
    // Modes 9, 12, 16 and 31 place nothing unless all 30 panes exist.
    const bool needsAll = mode == 9 || mode == 12 || mode == 16 || mode == 31;
    // When this fails, hiding is skipped along with placing, so the panes keep their earlier
    // rectangles and visibility.
    if (LAYOUT_FUNCTION f = LayoutOf(mode); f && (!needsAll || layout.AllExist())) {
        // Has to come first, since the mode function shows the panes it places and a later hide
        // would undo that.
        layout.HideAllWhole();
        f(layout, area);
    }
    // Runs for every mode, because the toolbars depend on the screen mode as well as on the
    // rectangles.
    layout.Finish();
    return 1;
}
