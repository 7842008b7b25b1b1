// The info window: text, measure, move, hide and paint.
//   InfoWindow, SetInfoText, MoveInfoWindow, HideInfoWindow, PaintInfoWindow, InfoWndProc
#include "holdrix/base/info_window.h"

#include <cstring>

#include "holdrix/base/frame_state.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/settings.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/window_paint.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

// Keeps one text and its measured box in a shared record, from which the window is placed and
// painted. Setting the text only stores it and measures it; the new size reaches the window with
// the next move, so the text has to be set before the move. Painting takes the text from the same
// record, and mouse input over the window hides it again.
INFO_WINDOW_TYPE InfoWindow;

namespace {

constexpr int kInfoBrushColor = 31;
constexpr int kInfoPenColor = 16;

}  // namespace

// A null text becomes an empty one. Without a DC both measures stay 0 and the box is 4 by 4.
void SetInfoText(const char* text) {
    InfoWindow.text = text != nullptr ? text : "";
    const std::string& t = InfoWindow.text;
    const size_t cut = t.find_first_of("\r\n");
    plat::HDC dc = plat::GetDC(MainWindow);
    int width = 0;
    int height = 0;
    if (dc != nullptr) {
        plat::HFONT font = GetFontById(1);
        plat::HGDIOBJ old = font != nullptr ? plat::SelectObject(dc, font) : nullptr;
        plat::SIZE extent{};
        const int length = static_cast<int>(cut == std::string::npos ? t.size() : cut);
        plat::GetTextExtentPoint32(dc, t.data(), length, &extent);
        width = extent.cx;
        // The height of one line counts twice when there is a break: a first line of 80 by 16
        // gives a box of 84 by 36, with lines drawn at y 2 and 18.
        height = cut == std::string::npos ? extent.cy : extent.cy * 2;
        if (old != nullptr) plat::SelectObject(dc, old);
        plat::ReleaseDC(MainWindow, dc);
    }
    InfoWindow.width = width + 4;
    InfoWindow.height = height + 4;
}

void MoveInfoWindow(int x, int y) {
    InfoWindow.x = x;
    InfoWindow.y = y;
    if (InfoWindow.window != nullptr) {
        plat::MoveWindow(InfoWindow.window, x, y, InfoWindow.width, InfoWindow.height, true);
    }
}

void HideInfoWindow() {
    if (InfoWindow.window != nullptr) plat::ShowWindow(InfoWindow.window, plat::SW_HIDE);
}

void PaintInfoWindow(plat::HDC dc) {
    if (InfoWindow.text.empty() || dc == nullptr) return;
    plat::RECT client{0, 0, InfoWindow.width, InfoWindow.height};
    // The measured size serves only while there is no window; otherwise the real client area sets
    // the frame.
    if (InfoWindow.window != nullptr) plat::GetClientRect(InfoWindow.window, &client);
    plat::HBRUSH brush = GetBrushByColor(SettingsColor(kInfoBrushColor));
    plat::HPEN pen = GetPenByColor(SettingsColor(kInfoPenColor));
    plat::HGDIOBJ oldBrush = brush != nullptr ? plat::SelectObject(dc, brush) : nullptr;
    plat::HGDIOBJ oldPen = pen != nullptr ? plat::SelectObject(dc, pen) : nullptr;
    plat::Rectangle(dc, client.left, client.top, client.right, client.bottom);
    plat::HFONT font = GetFontById(1);
    plat::HGDIOBJ oldFont = font != nullptr ? plat::SelectObject(dc, font) : nullptr;
    // Text cells are filled with the background colour, so it has to match the brush or the text
    // would stand on differently coloured strips.
    const plat::COLORREF oldBk = plat::SetBkColor(dc, SettingsColor(kInfoBrushColor));
    plat::TEXTMETRIC tm;
    plat::GetTextMetrics(dc, &tm);
    // Line by line, split at line feeds (a carriage return before one is not drawn).
    const std::string& t = InfoWindow.text;
    int y = 2;
    size_t start = 0;
    // With "ab\r\ncd" the first pass draws 2 characters and sets start to 4, the second draws "cd"
    // and sets start to 7, past the size of 6, which ends the loop.
    while (start <= t.size()) {
        size_t end = t.find('\n', start);
        if (end == std::string::npos) end = t.size();
        size_t stop = end;
        if (stop > start && t[stop - 1] == '\r') --stop;
        plat::TextOut(dc, 2, y, t.data() + start, static_cast<int>(stop - start));
        y += tm.tmHeight;
        start = end + 1;
    }
    plat::SetBkColor(dc, oldBk);
    if (oldFont != nullptr) plat::SelectObject(dc, oldFont);
    if (oldPen != nullptr) plat::SelectObject(dc, oldPen);
    if (oldBrush != nullptr) plat::SelectObject(dc, oldBrush);
}

plat::LRESULT InfoWndProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    switch (message) {
        case plat::WM_PAINT: {
            plat::PAINTSTRUCT ps;
            plat::HDC dc = plat::BeginPaint(window, &ps);
            // Only the recorded window is drawn, but BeginPaint and EndPaint run regardless, since
            // they clear the update region that would otherwise bring WM_PAINT again.
            if (window == InfoWindow.window) PaintInfoWindow(dc);
            plat::EndPaint(window, &ps);
            return 0;
        }
        case plat::WM_MOUSEMOVE:
        case plat::WM_LBUTTONDOWN:
        case plat::WM_LBUTTONUP:
            MarkUserActivity(window, lParam);
            HideInfoWindow();
            break;
        default: break;
    }
    return plat::DefWindowProc(window, message, wParam, lParam);
}
