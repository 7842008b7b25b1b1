// The status line: its items and their layout from the right (status_line_paint.cpp paints
// them). Setting an item needs no drawing, so the analysis run reports its phases here in
// every program, and the line is painted only where the drawing ground is linked in.
//   StatusLine, CreateStatusLine, AddStatusItem, SetStatusItem, MoveStatusLine,
//   DestroyStatusLine, CreateFrameChildren, GetStatusItemText, GetStatusItemPercent
#include "holdrix/base/status_line.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/ui/window.h"

STATUS_LINE_TYPE* StatusLine = nullptr;

namespace {

constexpr std::uint32_t kStatusLineStyle = 0x52000000u;  // visible child, clips its siblings

// Returns the first match in list order, so an item added later under the same id would never be
// reached.
STATUS_ITEM* FindItem(int id) {
    if (StatusLine == nullptr) return nullptr;
    for (STATUS_ITEM* item = StatusLine->items; item != nullptr; item = item->next) {
        if (item->id == id) return item;
    }
    return nullptr;
}

// The last argument leaves the background unerased, so the painter has to cover the item's whole
// rectangle.
void InvalidateItem(const STATUS_ITEM* item) {
    if (StatusLine != nullptr && StatusLine->window != nullptr) {
        plat::InvalidateRect(StatusLine->window, &item->rect, false);
    }
}

}  // namespace

int CreateStatusLine(plat::HINSTANCE instance, plat::HWND owner) {
    // Only one line exists at a time; an earlier one is released together with its items.
    DestroyStatusLine();
    plat::RECT client{};
    plat::GetClientRect(owner, &client);
    auto* line = new (std::nothrow) STATUS_LINE_TYPE;
    if (line == nullptr) return 0;
    line->instance = instance;
    line->rect = plat::RECT{client.left, client.bottom - kStatusLineHeight, client.right, client.bottom};
    // Set before the window is created, so that DestroyStatusLine can release the line if the
    // creation fails.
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

// Rectangles are relative to the status line, not to the owner window. New items go to the end of
// the list, and MoveStatusLine reads that order as right to left, so the rightmost item must be
// added first.
int AddStatusItem(int id, int kind, int style, int left, int top, int right, int bottom) {
    if (StatusLine == nullptr) return 0;
    auto* item = new (std::nothrow) STATUS_ITEM;
    if (item == nullptr) return 0;
    item->id = static_cast<std::int16_t>(id);
    item->kind = static_cast<std::int16_t>(kind);
    item->style = static_cast<std::int16_t>(style);
    item->rect = plat::RECT{left, top, right, bottom};
    // Walking the link fields instead of the items lets an empty list be handled like any other.
    STATUS_ITEM** tail = &StatusLine->items;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = item;
    return 1;
}

int SetStatusItem(int id, const char* text) {
    STATUS_ITEM* item = FindItem(id);
    if (item == nullptr || !IsStatusTextKind(item->kind)) return 0;
    if (text == nullptr) text = "";
    const size_t length = std::strlen(text);
    if (item->kind == kStatusText) {
        // The old text goes before the new one is copied, so the caller must not pass a pointer
        // that GetStatusItemText returned for this same item.
        delete[] item->heapText;
        item->heapText = nullptr;
        item->text[0] = '\0';
        if (length + 1 <= kStatusTextSize) {
            std::memcpy(item->text, text, length + 1);
        } else {
            // If this allocation fails the item shows an empty text, since the inline buffer was
            // cleared above, and the call still returns 1.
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
    // Only the low 16 bits count, so 150 is capped to 100, and -1 becomes 65535 and is capped to
    // 100 as well.
    const int percent = value & 0xFFFF;
    item->percent = percent > 100 ? 100 : percent;
    InvalidateItem(item);
    return 1;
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
    // Cleared before the window is destroyed, so a message handled during the destruction finds no
    // line rather than a half-released one.
    StatusLine = nullptr;
    for (STATUS_ITEM* item = line->items; item != nullptr;) {
        // The link must be read before the item that holds it is deleted.
        STATUS_ITEM* next = item->next;
        delete[] item->heapText;
        delete item;
        item = next;
    }
    if (line->window != nullptr) plat::DestroyWindow(line->window);
    delete line;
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

// The pointer belongs to the item and is good only until its text is set again or the line is
// destroyed.
const char* GetStatusItemText(int id) {
    const STATUS_ITEM* item = FindItem(id);
    if (item == nullptr || !IsStatusTextKind(item->kind)) return nullptr;
    return item->kind == kStatusText && item->heapText != nullptr ? item->heapText : item->text;
}

// A result of -1 means no such bar, which keeps it apart from a bar at 0.
int GetStatusItemPercent(int id) {
    const STATUS_ITEM* item = FindItem(id);
    return item != nullptr && item->kind == kStatusBar ? item->percent : -1;
}
