// The status line's painting: the frame of each item, its text or percentage bar, and the
// line's window procedure.
//   PaintStatusLine, StatusLineWndProc (inside: PaintItem)
#include "holdrix/base/status_line.h"

#include <cstdio>
#include <cstring>

#include "holdrix/base/frame_state.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/settings.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/window_paint.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace {

// Settings colour ids of the status line.
constexpr int kBackgroundColor = 72;
// Besides the letters, this colour draws the line along the top of the window and the right and
// top sides of the item frames.
constexpr int kTextColor = 73;
constexpr int kShadowColor = 74;
constexpr int kBarColor = 63;
constexpr int kBarTextColor = 71;

// Expects the font, text colour and background colour that PaintStatusLine has already put into
// the DC. It restores the pen, brush, text colour, mode and alignment it changes, so the next item
// starts from the same state.
void PaintItem(plat::HDC dc, const STATUS_ITEM* item) {
    const plat::RECT& r = item->rect;
    // A frame one pixel inside the item: left and bottom in the shadow colour, right and
    // top in the text colour.
    plat::HPEN shadow = GetPenByColor(SettingsColor(kShadowColor));
    plat::HPEN light = GetPenByColor(SettingsColor(kTextColor));
    // The one SelectObject whose result is kept: it returns the pen from before this item, which
    // the last line puts back after the frame and bar pens have been used.
    plat::HGDIOBJ oldPen = plat::SelectObject(dc, shadow != nullptr ? shadow : plat::GetStockObject(plat::BLACK_PEN));
    plat::MoveToEx(dc, r.left + 1, r.top + 1, nullptr);
    plat::LineTo(dc, r.left + 1, r.bottom - 1);
    plat::LineTo(dc, r.right - 1, r.bottom - 1);
    // Without this pen the shadow pen stays selected and the frame gets a single colour. LineTo
    // leaves out its end point, so the corner at right - 1, bottom - 1 takes the second colour.
    if (light != nullptr) plat::SelectObject(dc, light);
    plat::LineTo(dc, r.right - 1, r.top + 1);
    plat::LineTo(dc, r.left + 1, r.top + 1);
    if (IsStatusTextKind(item->kind)) {
        // Kind 1 prefers its heap text and falls back to the inline buffer when there is none.
        // Kinds 3 and 4 read the inline buffer.
        const char* text = item->kind == kStatusText && item->heapText != nullptr ? item->heapText : item->text;
        // Keeps long text off the frame, which runs one pixel outside this rectangle.
        const plat::RECT clip{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
        plat::ExtTextOut(dc, r.left + 2, r.top + 2, plat::ETO_CLIPPED, &clip, text, static_cast<int>(std::strlen(text)));
    } else if (item->kind == kStatusBar) {
        const plat::RECT inner{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
        const int width = inner.right - inner.left;
        // Integer division rounds down. For an item from 100 to 202 the inside is 102 to 200, 98
        // wide, so 50 percent gives 102 + 49 = 151. At 1 percent the result is 102, no bar is
        // drawn, and the number "1%" still appears.
        const int filled = inner.left + width * item->percent / 100;
        plat::HBRUSH barBrush = GetBrushByColor(SettingsColor(kBarColor));
        plat::HBRUSH restBrush = GetBrushByColor(SettingsColor(kBackgroundColor));
        plat::HPEN barPen = GetPenByColor(SettingsColor(kBarColor));
        plat::HPEN restPen = GetPenByColor(SettingsColor(kBackgroundColor));
        // Read without selecting anything, because either rectangle below may be skipped and the
        // brush must be restored in both cases.
        plat::HGDIOBJ oldBrush = plat::GetCurrentObject(dc, plat::OBJ_BRUSH);
        if (filled > inner.left && barBrush != nullptr && barPen != nullptr) {
            plat::SelectObject(dc, barBrush);
            plat::SelectObject(dc, barPen);
            // Rectangle outlines with the pen and fills with the brush, hence the pair in one
            // colour. It leaves out its right edge, so the second rectangle can start at the same
            // x without overlap.
            plat::Rectangle(dc, inner.left, inner.top, filled, inner.bottom);
        }
        if (filled < inner.right && restBrush != nullptr && restPen != nullptr) {
            plat::SelectObject(dc, restBrush);
            plat::SelectObject(dc, restPen);
            plat::Rectangle(dc, filled, inner.top, inner.right, inner.bottom);
        }
        plat::SelectObject(dc, oldBrush);
        if (item->percent != 0) {
            char number[16];
            std::snprintf(number, sizeof number, "%d%%", item->percent);
            const plat::COLORREF oldColor = plat::SetTextColor(dc, SettingsColor(kBarTextColor));
            const int oldMode = plat::SetBkMode(dc, plat::TRANSPARENT);
            // With TA_CENTER the x passed to TextOut is the middle of the text. The height is
            // centred by hand: an inside from 4 to 18 and text 12 high give (22 - 12) / 2 = 5.
            const unsigned oldAlign = plat::SetTextAlign(dc, plat::TA_CENTER | plat::TA_TOP);
            plat::SIZE extent;
            plat::GetTextExtentPoint32(dc, number, static_cast<int>(std::strlen(number)), &extent);
            plat::TextOut(dc, (inner.left + inner.right) / 2, (inner.top + inner.bottom - extent.cy) / 2, number,
                          static_cast<int>(std::strlen(number)));
            plat::SetTextAlign(dc, oldAlign);
            plat::SetBkMode(dc, oldMode);
            plat::SetTextColor(dc, oldColor);
        }
    }
    plat::SelectObject(dc, oldPen);
}
}  // namespace

// Draws the background and top line first, then the items over them. The filling and setting of
// colours and font happen once here and serve the whole list.
void PaintStatusLine(plat::HDC dc) {
    if (StatusLine == nullptr || dc == nullptr) return;
    plat::RECT client{};
    plat::GetClientRect(StatusLine->window, &client);
    plat::HBRUSH background = GetBrushByColor(SettingsColor(kBackgroundColor));
    if (background != nullptr) plat::FillRect(dc, &client, background);
    // In the default opaque mode this colour fills the cells behind the item texts, so they blend
    // with the background just painted.
    const plat::COLORREF oldBk = plat::SetBkColor(dc, SettingsColor(kBackgroundColor));
    const plat::COLORREF oldText = plat::SetTextColor(dc, SettingsColor(kTextColor));
    plat::HFONT font = GetFontById(1);
    // Null here means no font was selected, and the restore at the end is skipped.
    plat::HGDIOBJ oldFont = font != nullptr ? plat::SelectObject(dc, font) : nullptr;
    plat::HPEN line = GetPenByColor(SettingsColor(kTextColor));
    plat::HGDIOBJ oldPen = plat::SelectObject(dc, line != nullptr ? line : plat::GetStockObject(plat::BLACK_PEN));
    plat::MoveToEx(dc, client.left, client.top, nullptr);
    plat::LineTo(dc, client.right, client.top);
    plat::SelectObject(dc, oldPen);
    for (const STATUS_ITEM* item = StatusLine->items; item != nullptr; item = item->next) {
        if (item->style == 2) PaintItem(dc, item);
    }
    if (oldFont != nullptr) plat::SelectObject(dc, oldFont);
    plat::SetTextColor(dc, oldText);
    plat::SetBkColor(dc, oldBk);
}

plat::LRESULT StatusLineWndProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    switch (message) {
        case plat::WM_CREATE: return 0;
        case plat::WM_PAINT: {
            plat::PAINTSTRUCT ps;
            plat::HDC dc = plat::BeginPaint(window, &ps);
            // Messages can arrive while the window is still being created, before the record
            // points to it. The comparison leaves such a paint to BeginPaint and EndPaint alone,
            // which still validate the window.
            if (StatusLine != nullptr && StatusLine->window == window) PaintStatusLine(dc);
            plat::EndPaint(window, &ps);
            return 0;
        }
        case plat::WM_MOUSEMOVE: MarkUserActivity(window, lParam); break;
        // A worker thread's text for an item (wParam its id): sent, so that the item is
        // changed and repainted on the thread that paints the line.
        case plat::WM_SETTEXT:
            // Returned directly, so DefWindowProc does not also store the string as the window's
            // caption. The pointer type picks the text overload, so the id of a bar gives 0.
            // SendMessage blocks the sender, which keeps its string alive during the call.
            return SetStatusItem(static_cast<int>(wParam), reinterpret_cast<const char*>(lParam));
        default: break;
    }
    return plat::DefWindowProc(window, message, wParam, lParam);
}
