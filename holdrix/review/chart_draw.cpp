// The painters' shared drawing helpers.
//   SettingsColour, ChartPrinting, UsePen, UseBrush, UseFont, Line, Dot, Label, DrawTextCell,
//   ClientSize, DrawInsetFrame, DrawChartFrame, StartHour, StartMinute, StartSecond, RecordingMinutes,
//   FillPixels, DrawLogColourBar, BeginWrappedPane
#include "holdrix/review/chart_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/settings.h"
#include "holdrix/review/panel_geometry.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/window.h"

// Draws the small shapes, texts and frames the painters are built from, and reads a recording's
// start and length. Pens, brushes, fonts and text colours stay selected in the caller's dc after a
// helper returns, so a later Line takes whatever colour was set last. The previous object is not
// kept and no helper deletes anything. Frames take their size from ClientSize, which gives an
// all-zero rectangle for a null window, the value ChartPrinting takes as a report page.
plat::COLORREF SettingsColour(int k) { return SettingsColor(9 + k); }

bool ChartPrinting(plat::HWND window) { return window == nullptr; }

void UsePen(plat::HDC dc, plat::COLORREF colour) {
    plat::HPEN pen = GetPenByColor(colour);
    // A colour the pool cannot supply falls back to the stock black pen, so later lines do not
    // take the colour of an earlier call.
    plat::SelectObject(dc, pen ? pen : plat::GetStockObject(plat::BLACK_PEN));
}

void UseBrush(plat::HDC dc, plat::COLORREF colour) {
    plat::HBRUSH brush = GetBrushByColor(colour);
    plat::SelectObject(dc, brush ? brush : plat::GetStockObject(plat::BLACK_BRUSH));
}

void UseFont(plat::HDC dc, int fontId) {
    if (plat::HFONT font = GetFontById(fontId)) plat::SelectObject(dc, font);
}

void Line(plat::HDC dc, int x1, int y1, int x2, int y2) {
    plat::MoveToEx(dc, x1, y1, nullptr);
    plat::LineTo(dc, x2, y2);
}

void Dot(plat::HDC dc, int x, int y, plat::COLORREF colour) { plat::SetPixel(dc, x, y, colour); }

void Label(plat::HDC dc, int x, int y, unsigned align, const char* text) {
    plat::SetTextAlign(dc, align);
    plat::TextOut(dc, x, y, text, static_cast<int>(std::strlen(text)));
    // Alignment 0 is left and top, which painters that pass TextOut a corner point rely on.
    plat::SetTextAlign(dc, 0);
}

void DrawTextCell(plat::HDC dc, int x1, int y1, int x2, int y2, unsigned align, const char* format, ...) {
    if (!format) return;
    char text[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM, so each mask
    // keeps the whole field for the comparisons below.
    const unsigned horizontal = align & plat::TA_CENTER;
    const unsigned vertical = align & plat::TA_BASELINE;
    const int x = horizontal == plat::TA_CENTER ? (x1 + x2) / 2 : horizontal == plat::TA_RIGHT ? x2 : x1;
    const int y = vertical == plat::TA_BASELINE ? (y1 + y2) / 2 : vertical == plat::TA_BOTTOM ? y2 : y1;
    plat::SetBkColor(dc, SettingsColour(9));
    Label(dc, x, y, align, text);
}

plat::RECT ClientSize(plat::HWND window) {
    plat::RECT client{};
    if (window) plat::GetClientRect(window, &client);
    return client;
}

void DrawInsetFrame(plat::HWND window, plat::HDC dc, int x0, int y0, int right, int bottom, plat::COLORREF colour) {
    const plat::RECT c = ClientSize(window);
    // A null window has zero size and ends here. A 200 by 100 client with insets 2, 1, 2, 1 gets
    // the frame (2, 1) to (198, 99).
    if (c.right - right <= x0 || c.bottom - bottom <= y0) return;
    UsePen(dc, colour);
    plat::MoveToEx(dc, x0, y0, nullptr);
    plat::LineTo(dc, c.right - right, y0);
    plat::LineTo(dc, c.right - right, c.bottom - bottom);
    plat::LineTo(dc, x0, c.bottom - bottom);
    plat::LineTo(dc, x0, y0);
}

void DrawChartFrame(plat::HWND window, plat::HDC dc) { DrawInsetFrame(window, dc, 2, 1, 2, 1, SettingsColour(0)); }

int StartHour(const RECORD_DOC_TYPE* doc) {
    if (!doc) return 0;
    return (IsDForm(doc) ? doc->dHeader[7] : doc->recordingHeader[13]) % 24;
}

int StartMinute(const RECORD_DOC_TYPE* doc) {
    if (!doc) return 0;
    return (IsDForm(doc) ? doc->dHeader[6] : doc->recordingHeader[12]) % 60;
}

int StartSecond(const RECORD_DOC_TYPE* doc) { return doc && IsDForm(doc) ? doc->dHeader[5] % 60 : 0; }

// Both pointers must be valid. A start at minute 50 with 1,500 recorded minutes gives first 50 and
// count 1,450, which ends exactly at the row's end; a null document gives 0 and 0.
void RecordingMinutes(const RECORD_DOC_TYPE* doc, int* first, int* count) {
    *first = StartMinute(doc);
    const int minutes = doc ? static_cast<int>(doc->recordingLength / 60) : 0;
    // A 25-hour recording that starts late in its first hour would pass the row's end.
    *count = std::clamp(minutes, 0, kTrendMinutes - *first);
}

bool DocumentPrinting() { return RecordDoc && RecordDoc->previewState != 0; }

void DrawPaneBorder(plat::HWND window, plat::HDC dc) { DrawInsetFrame(window, dc, 2, 2, 2, 2, SettingsColour(0)); }

void FillPixels(plat::HDC dc, int left, int top, int right, int bottom, plat::COLORREF colour) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) plat::SetPixelV(dc, x, y, colour);
}

void DrawLogColourBar(plat::HDC dc, int x, int bottom, int width, double scale, double decades,
                      const plat::COLORREF ramp[256], int labelTop) {
    // Zero height skips the loop and with it the division by height; the ticks are still drawn. At
    // height 100, row 50 takes ramp colour 128.
    const int height = decades > 0 ? static_cast<int>(scale * decades) : 0;
    for (int y = 0; y < height; ++y)
        FillPixels(dc, x, bottom - y, x + width, bottom - y + 1, ramp[std::clamp(y * 256 / height, 0, 255)]);
    static const int kCounts[] = {200000, 100000, 50000, 20000, 10000, 5000, 2000, 1000, 500,
                                  200,    100,    50,    20,    10,    5,    2,    1};
    UsePen(dc, SettingsColour(5));
    plat::SetBkMode(dc, plat::TRANSPARENT);
    plat::SetTextColor(dc, SettingsColour(6));
    for (int v : kCounts) {
        // With a scale of 40, count 1000 lies 120 pixels above bottom and count 1 on bottom
        // itself.
        const int y = bottom - static_cast<int>(scale * std::log10(static_cast<double>(v)));
        // The counts fall, so those too high come first and the loop must go on to the lower ones.
        if (y < labelTop) continue;
        Line(dc, x + width, y, x + width + 4, y);
        char text[16];
        std::snprintf(text, sizeof text, "%d", v);
        Label(dc, x + width + 6, y - 6, plat::TA_LEFT | plat::TA_TOP, text);
    }
}

plat::RECT BeginWrappedPane(plat::HWND window, plat::HDC dc, int rightInset) {
    const plat::RECT c = ClientSize(window);
    SetChartGeometry(ScreenLeftMargin);
    UseFont(dc, 2);
    PanelGeom.colour1 = SettingsColour(52);
    UsePen(dc, SettingsColour(10));
    // A rightInset of 1 puts the right side on the last pixel column; 0 would put it just outside
    // the client area.
    const int w = c.right, h = c.bottom;
    plat::MoveToEx(dc, 1, h - 1, nullptr);
    plat::LineTo(dc, 1, 1);
    plat::LineTo(dc, w - rightInset, 1);
    plat::LineTo(dc, w - rightInset, h - 1);
    plat::LineTo(dc, 1, h - 1);
    return c;
}
