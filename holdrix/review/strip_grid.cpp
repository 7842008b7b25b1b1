// The strip's millimetre grid and the frames of the strip and chart panes.
//   DrawStripGrid, DrawPaneFrame, DrawPanelFrame, DrawPanelFrameAlt, DrawPanelFrameFlat
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/settings.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/strip_painter.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/window.h"

namespace {

// Draws the strip's grid, as lines or dots, and the rectangular frames of the panes into the
// caller's DC. DrawStripGrid picks the form from the pane's gridStyle and hands its rectangle to
// GridLines or GridDots, whose steps are pixels times 256. The frame functions take just the width
// and height from their rectangle and draw from the DC's origin. Pens and brushes come from the
// pool by colour, and a selected pen stays in the DC afterwards.
plat::COLORREF Colour(int k) { return SettingsColor(9 + k); }
// Without a pen from the pool the DC keeps its current one, so the lines still appear, in the
// earlier colour.
void UsePen(plat::HDC dc, plat::COLORREF c) {
    if (plat::HPEN pen = GetPenByColor(c)) plat::SelectObject(dc, pen);
}
void Line(plat::HDC dc, int x1, int y1, int x2, int y2) {
    plat::MoveToEx(dc, x1, y1, nullptr);
    plat::LineTo(dc, x2, y2);
}

// Lines at centre ± k x step (k = 0, 1, ...) while the distance is below half; first the
// minor lines (k mod 5 != 0) in colour 72, then the major ones in colour 73.
void GridLines(plat::HDC dc, int left, int top, int right, int bottom, int hstep, int vstep) {
    const int w = right - left, h = bottom - top;
    const int cx = (left + right) / 2, cy = (top + bottom) / 2;
    // Two passes, so that the major lines lie over the minor ones where they cross.
    for (int major = 0; major < 2; ++major) {
        UsePen(dc, Colour(major ? 73 : 72));
        for (int k = 0;; ++k) {
            // Shifting after the multiplication keeps rounding from adding up: vstep 1000 gives 0,
            // 3, 7, 11, 15, 19.
            const int d = (k * vstep) >> 8;
            if (d >= h / 2) break;
            if ((k % 5 == 0) != (major == 1)) continue;
            Line(dc, left + 1, cy - d, right - 1, cy - d);
            // The centre line, k = 0, has no mirror image and is drawn once.
            if (k) Line(dc, left + 1, cy + d, right - 1, cy + d);
        }
        for (int k = 0;; ++k) {
            const int d = (k * hstep) >> 8;
            if (d >= w / 2) break;
            if ((k % 5 == 0) != (major == 1)) continue;
            Line(dc, cx - d, top + 1, cx - d, bottom - 1);
            if (k) Line(dc, cx + d, top + 1, cx + d, bottom - 1);
        }
    }
}

// FillRect leaves out the right and bottom edges, so size 3 covers x - 3 to x + 2, six pixels;
// size 0 draws nothing.
void Dot(plat::HDC dc, int x, int y, int size) {
    if (size == 1) {
        plat::SetPixelV(dc, x, y, PanelGeom.colour1);
        return;
    }
    const plat::RECT r{x - size, y - size, x + size, y + size};
    if (plat::HBRUSH brush = GetBrushByColor(PanelGeom.colour1)) plat::FillRect(dc, &r, brush);
}

// Columns count from the left edge, rows from the centre outwards; both ends are included, unlike
// in GridLines.
void GridDots(plat::HDC dc, int left, int top, int right, int bottom, int hstep, int vstep, int size) {
    const int cy = (top + bottom) / 2, half = (bottom - top) / 2;
    for (int c = 0;; ++c) {
        const int x = left + ((c * hstep) >> 8);
        if (x > right) break;
        for (int r = 0;; ++r) {
            const int d = (r * vstep) >> 8;
            if (d > half) break;
            // Even columns meet even rows, and every tenth column or row is filled: c = 2, r = 3
            // is skipped, c = 10, r = 3 drawn.
            if (!((c % 2 == 0 && r % 2 == 0) || c % 10 == 0 || r % 10 == 0)) continue;
            Dot(dc, x, cy - d, size);
            if (r) Dot(dc, x, cy + d, size);
        }
    }
}

}  // namespace

void DrawStripGrid(DRAW_WIN_TYPE* pane, plat::HWND, plat::HDC dc, int left, int top, int right, int bottom, int hstep,
                   int vstep) {
    // With a step of 0 the distance in GridLines would stay 0 and its loop would not end.
    if (hstep < 1 || vstep < 1) return;
    const int form = pane ? pane->gridStyle : 2;
    if (form == 2) {
        GridLines(dc, left, top, right, bottom, hstep, vstep);
        return;
    }
    if (form != 3 && form != 4) return;
    int size = 1;
    const RECORD_DOC_TYPE* doc = RecordDoc;
    // The printed dot size depends on the document's first pane, not on the pane being drawn.
    if (doc && doc->panes[0] && doc->panes[0]->gridStyle == 3 && doc->printDotSize != 1) size = doc->printDotSize;
    // At half steps, the tenth rows and columns of dots fall about where GridLines has its fifth
    // lines.
    if (form == 3)
        GridDots(dc, left, top, right, bottom, hstep / 2, vstep / 2, size);
    else
        GridDots(dc, left, top, right, bottom, hstep, vstep, size);
}

void DrawPaneFrame(DRAW_WIN_TYPE* pane, plat::HDC dc, int left, int top, int right, int bottom) {
    const int w = right - left, h = bottom - top;
    UsePen(dc, Colour(2));
    plat::MoveToEx(dc, 0, h - 1, nullptr);
    plat::LineTo(dc, 0, 0);
    plat::LineTo(dc, w - 1, 0);
    plat::LineTo(dc, w - 1, h - 1);
    plat::LineTo(dc, 0, h - 1);
    // The toolbar is only marked for repainting here, without erasing its background.
    if (pane && pane->toolbar && pane->toolbar->window) plat::InvalidateRect(pane->toolbar->window, nullptr, false);
}

void DrawPanelFrame(plat::HDC dc, int left, int top, int right, int bottom) {
    const int w = right - left, h = bottom - top;
    UsePen(dc, Colour(0));
    plat::MoveToEx(dc, 2, h - 1, nullptr);
    plat::LineTo(dc, 2, 1);
    plat::LineTo(dc, w - 2, 1);
    plat::LineTo(dc, w - 2, h - 1);
    plat::LineTo(dc, 2, h - 1);
}

void DrawPanelFrameAlt(plat::HDC dc, int left, int top, int right, int bottom) {
    DrawPanelFrame(dc, left, top, right, bottom);
}

void DrawPanelFrameFlat(plat::HDC dc, int left, int top, int right, int bottom) {
    const int w = right - left, h = bottom - top;
    UsePen(dc, Colour(0));
    plat::MoveToEx(dc, 0, h - 1, nullptr);
    plat::LineTo(dc, 0, 1);
    plat::LineTo(dc, w, 1);
    plat::LineTo(dc, w, h - 1);
    plat::LineTo(dc, 0, h - 1);
}
