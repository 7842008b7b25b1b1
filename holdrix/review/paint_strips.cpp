// The ECG strip panes. Views: 1 (strip with letters, grid and header; the extreme header
// in mode 8), 3 (ST strip of a single-file record), 4 (extreme strip at 10 mm/s and
// 3 mm/mV), 44 and 82 (event strip, one channel).
//   PaintStripPane, PaintStStripPane, PaintExtremeStripPane, DrawEventStripPane
#include "holdrix/review/paint_strips.h"

#include "holdrix/base/frame_state.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/settings.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/doc_panes.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/strip_headers.h"
#include "holdrix/review/strip_painter.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/window.h"

namespace {

// Paints the ECG strip panes by filling the shared PanelGeom and then calling the grid, strip and
// header painters. Each pane painter takes the pane's rectangle, gets its scales from the height,
// speed and gain, and sets geometry, colours and font ahead of the call they are meant for, so the
// order of the steps matters. The frame comes last, over everything else. All of them return 0,
// drawn or not, and do nothing without a document or a pane.
plat::COLORREF Colour(int k) { return SettingsColor(9 + k); }
void UseFont(plat::HDC dc, int id) {
    if (plat::HFONT font = GetFontById(id)) plat::SelectObject(dc, font);
}

// The pane's rectangle: its window's client area, or (window 0) the size of its place.
plat::RECT PaneRect(const DRAW_WIN_TYPE* pane, plat::HWND window) {
    // Without a window the place is moved to the origin: a pane at 100..500 by 50..250 gives (0,
    // 0, 400, 200). With neither window nor pane the rectangle stays all zero.
    plat::RECT r{};
    if (window)
        plat::GetClientRect(window, &r);
    else if (pane)
        r = plat::RECT{0, 0, pane->rect.right - pane->rect.left, pane->rect.bottom - pane->rect.top};
    return r;
}

void StripGeometry(const RECORD_DOC_TYPE* doc, int height, int rowHeight) {
    PanelGeom.textHeight = 14;
    PanelGeom.tickLength = 3;
    PanelGeom.leftMargin = PanelGeom.bottomMargin = 0;
    // A negative rowHeight asks for an even split: 3 channels in 400 pixels give 400 / 4 = 100
    // each. The added row also keeps the divisor above zero for a record with no channels.
    PanelGeom.rowHeight = rowHeight >= 0 ? rowHeight : height / (static_cast<int>(doc->channelCount) + 1);
    // Grid, traces and header share colour1. In the painters with a grid this value serves it, so
    // Grid has to run before the trace colours replace it.
    PanelGeom.colour1 = Colour(5);
}

void TraceColours() {
    PanelGeom.colour1 = Colour(17);
    PanelGeom.colour2 = Colour(18);
    PanelGeom.colour3 = Colour(19);
}

void Grid(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, const RECORD_DOC_TYPE* doc, const plat::RECT& r) {
    // Both sizes are divisors below. If either is zero only the grid is left out, and the caller
    // still draws the rest.
    if (!doc->paneWidth || !doc->paneHeight) return;
    // The ratios are passed in 256ths: a screenWidth twice the paneWidth gives 512.
    DrawStripGrid(pane, window, dc, r.left, r.top, r.right, r.bottom,
                  static_cast<int>(doc->screenWidth * 256 / doc->paneWidth),
                  static_cast<int>(doc->screenHeight * 256 / doc->paneHeight));
}

// The wait cursor while a strip is read and drawn.
class WaitWhilePainting {
public:
    // The destructor puts the old cursor back on every way out of the painter. With no WaitCursor
    // loaded neither end touches the cursor.
    WaitWhilePainting() : old_(WaitCursor ? plat::SetCursor(WaitCursor) : nullptr) {}
    ~WaitWhilePainting() {
        if (WaitCursor) plat::SetCursor(old_);
    }

private:
    plat::HCURSOR old_;
};

}  // namespace

int PaintStripPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc || !pane) return 0;
    WaitWhilePainting wait;
    const plat::RECT r = PaneRect(pane, window);
    // The flags are cleared on the pane that owns the window, which need not be the pane passed
    // in; with window 0 they are left alone.
    if (DRAW_WIN_TYPE* own = window ? FindPaneByWindow(window) : nullptr) own->line1Shown = own->line2Shown = 0;
    const STRIP_SCALES s = ScreenStripScales(doc, pane->speed, pane->gain[0], r.bottom - r.top);
    StripGeometry(doc, r.bottom - r.top, -1);
    Grid(pane, window, dc, doc, r);
    TraceColours();
    UseFont(dc, 1);
    // The mode-8 strip shows the extreme its pane was given.
    const bool extreme = doc->screenMode == 8;
    // The index is lent to the document for the strip and the header, and must be back at 0 only
    // after both have run.
    if (extreme) doc->extremeIndex = pane->gridIndex;
    // Scales that are not positive skip the trace only; header and frame are still drawn.
    if (s.hs > 0 && s.vs > 0) DrawEcgStrip(pane, window, dc, r.left, r.top, r.right, r.bottom, s.hs, s.vs, s.base);
    PanelGeom.colour1 = Colour(6);
    UseFont(dc, 1);
    if (extreme)
        DrawExtremeHeader(pane, window, dc, r.left, r.top, r.right, r.bottom, 1);
    else
        DrawStripHeader(pane, window, dc, r.left, r.top, r.right, r.bottom);
    if (extreme) doc->extremeIndex = 0;
    DrawPaneFrame(pane, dc, r.left, r.top, r.right, r.bottom);
    return 0;
}

int PaintStStripPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc || !pane) return 0;
    const plat::RECT r = PaneRect(pane, window);
    const STRIP_SCALES s = ScreenStripScales(doc, pane->speed, pane->gain[0], r.bottom - r.top);
    // Rows are a fixed 24 pixels here, whatever the channel count.
    StripGeometry(doc, r.bottom - r.top, 24);
    Grid(pane, window, dc, doc, r);
    // Only two colours are set; colour3 keeps the value the previous painter left.
    PanelGeom.colour1 = Colour(17);
    PanelGeom.colour2 = Colour(18);
    if (s.hs > 0 && s.vs > 0) DrawStStrip(pane, window, dc, r.left, r.top, r.right, r.bottom, s.hs, s.vs, s.base);
    UseFont(dc, 1);
    DrawStExtremeHeader(pane, window, dc, r.left, r.top, r.right, r.bottom);
    DrawPaneFrame(pane, dc, r.left, r.top, r.right, r.bottom);
    return 0;
}

int PaintExtremeStripPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc || !pane) return 0;
    WaitWhilePainting wait;
    const plat::RECT r = PaneRect(pane, window);
    // There is no return between here and the reset at the end, so the index cannot stay set; an
    // early exit added below would have to clear it.
    doc->extremeIndex = pane->gridIndex;
    const STRIP_SCALES s = ScreenStripScales(doc, 10.0, 3.0, r.bottom - r.top);
    StripGeometry(doc, r.bottom - r.top, -1);
    PanelGeom.colour1 = Colour(6);
    UseFont(dc, 2);
    // The header comes before the strip here, so the trace colours must be set after it, as it is
    // drawn with Colour(6) in colour1.
    DrawExtremeHeader(pane, window, dc, r.left, r.top, r.right, r.bottom, 0);
    TraceColours();
    UseFont(dc, 1);
    if (s.hs > 0 && s.vs > 0) DrawExtremeStrip(pane, window, dc, r.left, r.top, r.right, r.bottom, s.hs, s.vs, s.base);
    DrawPaneFrame(pane, dc, r.left, r.top, r.right, r.bottom);
    doc->extremeIndex = 0;
    return 0;
}

int DrawEventStripPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc || !pane) return 0;
    const plat::RECT r = PaneRect(pane, window);
    // Cleared on the pane passed in, so this also happens when window is 0.
    pane->line1Shown = pane->line2Shown = 0;
    const STRIP_SCALES s = ScreenStripScales(doc, pane->speed, pane->gain[0], r.bottom - r.top);
    StripGeometry(doc, r.bottom - r.top, -1);
    Grid(pane, window, dc, doc, r);
    TraceColours();
    UseFont(dc, 1);
    if (s.hs > 0 && s.vs > 0) DrawEventStrip(pane, window, dc, r.left, r.top, r.right, r.bottom, s.hs, s.vs, s.base);
    PanelGeom.colour1 = Colour(6);
    UseFont(dc, 1);
    DrawStripHeader(pane, window, dc, r.left, r.top, r.right, r.bottom);
    DrawPaneFrame(pane, dc, r.left, r.top, r.right, r.bottom);
    return 0;
}
