// The painters' shared drawing helpers.
//   SettingsColour, ChartPrinting, UsePen, UseBrush, UseFont, Line, Dot, Label, DrawTextCell,
//   ClientSize, DrawInsetFrame, DrawChartFrame, StartHour, StartMinute, StartSecond, RecordingMinutes
#include "holdrix/review/chart_draw.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "holdrix/frame/gdi_pool.h"
#include "holdrix/frame/settings.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/window.h"

plat::COLORREF SettingsColour(int k) { return SettingsColor(9 + k); }

bool ChartPrinting(plat::HWND window) { return window == nullptr; }

void UsePen(plat::HDC dc, plat::COLORREF colour) {
    plat::HPEN pen = GetPenByColor(colour);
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
    plat::SetTextAlign(dc, 0);
}

void DrawTextCell(plat::HDC dc, int x1, int y1, int x2, int y2, unsigned align, const char* format, ...) {
    if (!format) return;
    char text[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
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

void RecordingMinutes(const RECORD_DOC_TYPE* doc, int* first, int* count) {
    *first = StartMinute(doc);
    const int minutes = doc ? static_cast<int>(doc->recordingLength / 60) : 0;
    // A 25-hour recording that starts late in its first hour would pass the row's end.
    *count = std::clamp(minutes, 0, kTrendMinutes - *first);
}

bool DocumentPrinting() { return RecordDoc && RecordDoc->previewState != 0; }

void DrawPaneBorder(plat::HWND window, plat::HDC dc) { DrawInsetFrame(window, dc, 2, 2, 2, 2, SettingsColour(0)); }
