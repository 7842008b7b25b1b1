// The status line: its items, their painting and their layout from the right.
//   StatusLine, CreateStatusLine, AddStatusItem, SetStatusItem, PaintStatusLine,
//   MoveStatusLine, DestroyStatusLine, StatusLineWndProc, CreateFrameChildren,
//   GetStatusItemText, GetStatusItemPercent
#include "holdrix/base/status_line.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "holdrix/base/frame_state.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/settings.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/window_paint.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

STATUS_LINE_TYPE* StatusLine = nullptr;

namespace {

constexpr std::uint32_t kStatusLineStyle = 0x52000000u;  // visible child, clips its siblings

// Settings colour ids of the status line.
constexpr int kBackgroundColor = 72;
constexpr int kTextColor = 73;
constexpr int kShadowColor = 74;
constexpr int kBarColor = 63;
constexpr int kBarTextColor = 71;

STATUS_ITEM* FindItem(int id) {
    if (StatusLine == nullptr) return nullptr;
    for (STATUS_ITEM* item = StatusLine->items; item != nullptr; item = item->next) {
        if (item->id == id) return item;
    }
    return nullptr;
}

void InvalidateItem(const STATUS_ITEM* item) {
    if (StatusLine != nullptr && StatusLine->window != nullptr) {
        plat::InvalidateRect(StatusLine->window, &item->rect, false);
    }
}

bool IsTextKind(int kind) { return kind == kStatusText || kind == kStatusText3 || kind == kStatusText4; }

void PaintItem(plat::HDC dc, const STATUS_ITEM* item) {
    const plat::RECT& r = item->rect;
    // A frame one pixel inside the item: left and bottom in the shadow colour, right and
    // top in the text colour.
    plat::HPEN shadow = GetPenByColor(SettingsColor(kShadowColor));
    plat::HPEN light = GetPenByColor(SettingsColor(kTextColor));
    plat::HGDIOBJ oldPen = plat::SelectObject(dc, shadow != nullptr ? shadow : plat::GetStockObject(plat::BLACK_PEN));
    plat::MoveToEx(dc, r.left + 1, r.top + 1, nullptr);
    plat::LineTo(dc, r.left + 1, r.bottom - 1);
    plat::LineTo(dc, r.right - 1, r.bottom - 1);
    if (light != nullptr) plat::SelectObject(dc, light);
    plat::LineTo(dc, r.right - 1, r.top + 1);
    plat::LineTo(dc, r.left + 1, r.top + 1);
    if (IsTextKind(item->kind)) {
        const char* text = item->kind == kStatusText && item->heapText != nullptr ? item->heapText : item->text;
        const plat::RECT clip{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
        plat::ExtTextOut(dc, r.left + 2, r.top + 2, plat::ETO_CLIPPED, &clip, text, static_cast<int>(std::strlen(text)));
    } else if (item->kind == kStatusBar) {
        const plat::RECT inner{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
        const int width = inner.right - inner.left;
        const int filled = inner.left + width * item->percent / 100;
        plat::HBRUSH barBrush = GetBrushByColor(SettingsColor(kBarColor));
        plat::HBRUSH restBrush = GetBrushByColor(SettingsColor(kBackgroundColor));
        plat::HPEN barPen = GetPenByColor(SettingsColor(kBarColor));
        plat::HPEN restPen = GetPenByColor(SettingsColor(kBackgroundColor));
        plat::HGDIOBJ oldBrush = plat::GetCurrentObject(dc, plat::OBJ_BRUSH);
        if (filled > inner.left && barBrush != nullptr && barPen != nullptr) {
            plat::SelectObject(dc, barBrush);
            plat::SelectObject(dc, barPen);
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

int CreateStatusLine(plat::HINSTANCE instance, plat::HWND owner) {
    DestroyStatusLine();
    plat::RECT client{};
    plat::GetClientRect(owner, &client);
    auto* line = new (std::nothrow) STATUS_LINE_TYPE;
    if (line == nullptr) return 0;
    line->instance = instance;
    line->rect = plat::RECT{client.left, client.bottom - kStatusLineHeight, client.right, client.bottom};
    StatusLine = line;
    line->window = plat::CreateWindow(kStatusLineClass, "", kStatusLineStyle, line->rect.left, line->rect.top,
                                      line->rect.right - line->rect.left, kStatusLineHeight, owner, nullptr,
                                      instance, nullptr);
    if (line->window == nullptr) {
        DestroyStatusLine();
        return 0;
    }
    return 1;
}

int AddStatusItem(int id, int kind, int style, int left, int top, int right, int bottom) {
    if (StatusLine == nullptr) return 0;
    auto* item = new (std::nothrow) STATUS_ITEM;
    if (item == nullptr) return 0;
    item->id = static_cast<std::int16_t>(id);
    item->kind = static_cast<std::int16_t>(kind);
    item->style = static_cast<std::int16_t>(style);
    item->rect = plat::RECT{left, top, right, bottom};
    STATUS_ITEM** tail = &StatusLine->items;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = item;
    return 1;
}

int SetStatusItem(int id, const char* text) {
    STATUS_ITEM* item = FindItem(id);
    if (item == nullptr || !IsTextKind(item->kind)) return 0;
    if (text == nullptr) text = "";
    const size_t length = std::strlen(text);
    if (item->kind == kStatusText) {
        delete[] item->heapText;
        item->heapText = nullptr;
        item->text[0] = '\0';
        if (length + 1 <= kStatusTextSize) {
            std::memcpy(item->text, text, length + 1);
        } else {
            item->heapText = new (std::nothrow) char[length + 1];
            if (item->heapText != nullptr) std::memcpy(item->heapText, text, length + 1);
        }
    } else {
        // Kinds 3 and 4 hold their text inline only: a longer text is cut, never overrun.
        std::snprintf(item->text, sizeof item->text, "%s", text);
    }
    InvalidateItem(item);
    return 1;
}

int SetStatusItem(int id, int value) {
    STATUS_ITEM* item = FindItem(id);
    if (item == nullptr || item->kind != kStatusBar) return 0;
    const int percent = value & 0xFFFF;
    item->percent = percent > 100 ? 100 : percent;
    InvalidateItem(item);
    return 1;
}

void PaintStatusLine(plat::HDC dc) {
    if (StatusLine == nullptr || dc == nullptr) return;
    plat::RECT client{};
    plat::GetClientRect(StatusLine->window, &client);
    plat::HBRUSH background = GetBrushByColor(SettingsColor(kBackgroundColor));
    if (background != nullptr) plat::FillRect(dc, &client, background);
    const plat::COLORREF oldBk = plat::SetBkColor(dc, SettingsColor(kBackgroundColor));
    const plat::COLORREF oldText = plat::SetTextColor(dc, SettingsColor(kTextColor));
    plat::HFONT font = GetFontById(1);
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

void MoveStatusLine(int left, int top, int right, int bottom) {
    if (StatusLine == nullptr) return;
    StatusLine->rect = plat::RECT{left, top, right, bottom};
    // From the right: each item keeps its width and ends where the one before began; the
    // last one keeps its left edge and stretches.
    int edge = right - left;
    for (STATUS_ITEM* item = StatusLine->items; item != nullptr; item = item->next) {
        if (item->next == nullptr) {
            item->rect.right = edge;
        } else {
            const int width = item->rect.right - item->rect.left;
            item->rect.right = edge;
            item->rect.left = edge - width;
            edge = item->rect.left;
        }
    }
    plat::MoveWindow(StatusLine->window, left, top, right - left, bottom - top, true);
}

void DestroyStatusLine() {
    if (StatusLine == nullptr) return;
    STATUS_LINE_TYPE* line = StatusLine;
    StatusLine = nullptr;
    for (STATUS_ITEM* item = line->items; item != nullptr;) {
        STATUS_ITEM* next = item->next;
        delete[] item->heapText;
        delete item;
        item = next;
    }
    if (line->window != nullptr) plat::DestroyWindow(line->window);
    delete line;
}

plat::LRESULT StatusLineWndProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    switch (message) {
        case plat::WM_CREATE: return 0;
        case plat::WM_PAINT: {
            plat::PAINTSTRUCT ps;
            plat::HDC dc = plat::BeginPaint(window, &ps);
            if (StatusLine != nullptr && StatusLine->window == window) PaintStatusLine(dc);
            plat::EndPaint(window, &ps);
            return 0;
        }
        case plat::WM_MOUSEMOVE: MarkUserActivity(window, lParam); break;
        // A worker thread's text for an item (wParam its id): sent, so that the item is
        // changed and repainted on the thread that paints the line.
        case plat::WM_SETTEXT:
            return SetStatusItem(static_cast<int>(wParam), reinterpret_cast<const char*>(lParam));
        default: break;
    }
    return plat::DefWindowProc(window, message, wParam, lParam);
}

int CreateFrameChildren(plat::HWND window) {
    if (CreateStatusLine(nullptr, window) == 0) return 0;
    plat::RECT r = StatusLine->rect;
    const int height = r.bottom - r.top;
    struct Item {
        int id, kind, width;
    };
    const Item items[] = {{6, kStatusText4, 100}, {2, kStatusBar, 120}, {5, kStatusBar, 100},
                          {4, kStatusText3, 180}, {1, kStatusText, 250}, {3, kStatusText3, 0}};
    int edge = r.right - r.left;
    for (const Item& item : items) {
        const int left = item.width > 0 ? edge - item.width : 0;
        if (AddStatusItem(item.id, item.kind, 2, left, 0, edge, height) == 0) return 0;
        edge = left;
    }
    return 1;
}

const char* GetStatusItemText(int id) {
    const STATUS_ITEM* item = FindItem(id);
    if (item == nullptr || !IsTextKind(item->kind)) return nullptr;
    return item->kind == kStatusText && item->heapText != nullptr ? item->heapText : item->text;
}

int GetStatusItemPercent(int id) {
    const STATUS_ITEM* item = FindItem(id);
    return item != nullptr && item->kind == kStatusBar ? item->percent : -1;
}
