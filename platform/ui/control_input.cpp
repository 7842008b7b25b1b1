// The operator's keys and clicks in the controls, the same whether a display or a script
// gives them.
//   ControlInput, GetEditCaret, DropListCombo, IsComboDropped, DroppedLists
// Edit: a caret (after the text it was given, or where it was clicked) and a selection
// (Left, Right, Home, End, Shift to select, Backspace, Delete, typed text replacing the
// selection), the text limit in characters, read-only
// refusing; each change tells the dialog EN_CHANGE. List box: the arrows, Home, End, Page Up
// and Down and typed letters choose a row (LBN_SELCHANGE). Combo box: a click or F4 (Alt+Down)
// drops its list in a pop-up window of its own, above every other window; a row clicked there or
// chosen with the arrows and Enter becomes the selection (CBN_SELCHANGE); Esc or a click
// elsewhere closes it; closed, the arrows and typed letters choose too. An editable combo
// takes typed text (CBN_EDITCHANGE). Buttons click on Space. Texts are UTF-8: WM_CHAR brings
// one byte at a time and a character is taken when its last byte came.
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/painting_hook.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"

namespace plat {
namespace detail {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;
constexpr int kDropRows = 8;        // rows a dropped list shows at most
constexpr std::uint32_t kTypeAheadMs = 1000;  // letters typed within this search on together

RECT ClientOf(const Window* w) { return RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top}; }
void Repaint(Window* w) { InvalidateTree(w, ClientOf(w), true); }

void Notify(HWND parent, int id, UINT code, HWND hwnd) {
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(code)),
                reinterpret_cast<LPARAM>(hwnd));
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t Characters(const std::string& s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return !IsContinuation(c); }));
}

int PreviousBoundary(const std::string& s, int at) {
    if (at <= 0) return 0;
    --at;
    while (at > 0 && IsContinuation(s[static_cast<size_t>(at)])) --at;
    return at;
}

int NextBoundary(const std::string& s, int at) {
    const int n = static_cast<int>(s.size());
    if (at >= n) return n;
    ++at;
    while (at < n && IsContinuation(s[static_cast<size_t>(at)])) ++at;
    return at;
}

int ExpectedLength(unsigned char lead) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// ---- Edit ----

// Replaces the selection with `text`; false (nothing changed) when read-only or over the limit.
bool EditReplace(Window* w, const std::string& text) {
    if (w->readOnly) return false;
    const int from = std::min(w->caret, w->anchor);
    const int to = std::max(w->caret, w->anchor);
    std::string next = w->title.substr(0, static_cast<size_t>(from)) + text + w->title.substr(static_cast<size_t>(to));
    if (w->textLimit > 0 && Characters(next) > static_cast<size_t>(w->textLimit) && !text.empty()) return false;
    w->title = std::move(next);
    w->caret = w->anchor = from + static_cast<int>(text.size());
    return true;
}

void ClampCaret(Window* w) {
    const int n = static_cast<int>(w->title.size());
    w->caret = std::clamp(w->caret, 0, n);
    w->anchor = std::clamp(w->anchor, 0, n);
}

bool EditKeyDown(HWND hwnd, WPARAM key) {
    bool changed = false;
    bool moved = false;
    HWND parent = nullptr;
    int id = 0;
    {
        Lock lock(UiMutex());
        Window* w = FindWin(hwnd);
        if (!w) return false;
        ClampCaret(w);
        const bool shift = (CurrentThreadUi().keyState & kKeyShift) != 0;
        const int before = w->caret;
        const int n = static_cast<int>(w->title.size());
        switch (key) {
        case VK_LEFT:
            if (!shift && w->caret != w->anchor) w->caret = std::min(w->caret, w->anchor);
            else w->caret = PreviousBoundary(w->title, w->caret);
            break;
        case VK_RIGHT:
            if (!shift && w->caret != w->anchor) w->caret = std::max(w->caret, w->anchor);
            else w->caret = NextBoundary(w->title, w->caret);
            break;
        case VK_HOME: w->caret = 0; break;
        case VK_END: w->caret = n; break;
        case VK_DELETE:
            if (w->readOnly) return MessageBeep(0), true;
            if (w->caret == w->anchor) w->anchor = NextBoundary(w->title, w->caret);
            changed = w->caret != w->anchor && EditReplace(w, "");
            break;
        default: return false;
        }
        if (key != VK_DELETE && !shift) w->anchor = w->caret;
        moved = w->caret != before || changed;
        if (moved) Repaint(w);
        parent = w->parent;
        id = w->id;
    }
    if (changed) Notify(parent, id, EN_CHANGE, hwnd);
    return true;
}

bool EditChar(HWND hwnd, WPARAM code) {
    const auto byte = static_cast<unsigned char>(code & 0xFF);
    bool changed = false;
    bool refused = false;
    HWND parent = nullptr;
    int id = 0;
    {
        Lock lock(UiMutex());
        Window* w = FindWin(hwnd);
        if (!w) return false;
        ClampCaret(w);
        std::string text;
        if (byte == 8) {
            if (w->readOnly) {
                refused = true;
            } else {
                if (w->caret == w->anchor) w->anchor = PreviousBoundary(w->title, w->caret);
                changed = w->caret != w->anchor && EditReplace(w, "");
            }
        } else if (byte < 0x20 || byte == 0x7F) {
            return true;  // Tab, Enter, Esc belong to the dialog; other control characters do nothing
        } else if (byte >= 0x80) {
            // One byte of a character that is typed in several.
            if (byte >= 0xC0) {
                w->partialChar.assign(1, static_cast<char>(byte));
            } else if (!w->partialChar.empty()) {
                w->partialChar += static_cast<char>(byte);
            }
            if (!w->partialChar.empty() &&
                static_cast<int>(w->partialChar.size()) == ExpectedLength(static_cast<unsigned char>(w->partialChar[0]))) {
                text.swap(w->partialChar);
            }
        } else {
            w->partialChar.clear();
            text.assign(1, static_cast<char>(byte));
        }
        if (!text.empty()) {
            changed = EditReplace(w, text);
            refused = !changed;
        }
        if (changed) Repaint(w);
        parent = w->parent;
        id = w->id;
    }
    if (refused) MessageBeep(0);
    if (changed) Notify(parent, id, EN_CHANGE, hwnd);
    return true;
}

// The caret at a point: the nearest character boundary of the left-aligned text.
void EditClick(HWND hwnd, int x) {
    int (*measure)(const std::string&) = UiPainting().textWidth;
    std::string shown;
    bool password = false;
    {
        Lock lock(UiMutex());
        Window* w = FindWin(hwnd);
        if (!w) return;
        shown = w->title;
        password = (w->style & ES_PASSWORD) != 0;
    }
    int caret = static_cast<int>(shown.size());
    if (measure) {
        const int textX = x - 3;  // the painter's left margin
        int best = 0;
        int bestDistance = std::abs(textX);
        for (int at = NextBoundary(shown, 0); at <= static_cast<int>(shown.size()) && at > 0;
             at = at == static_cast<int>(shown.size()) ? at + 1 : NextBoundary(shown, at)) {
            const std::string prefix = password ? std::string(Characters(shown.substr(0, static_cast<size_t>(at))), '*')
                                                : shown.substr(0, static_cast<size_t>(at));
            const int distance = std::abs(measure(prefix) - textX);
            if (distance < bestDistance) {
                best = at;
                bestDistance = distance;
            }
        }
        caret = best;
    }
    Lock lock(UiMutex());
    if (Window* w = FindWin(hwnd)) {
        w->caret = w->anchor = caret;
        ClampCaret(w);
        Repaint(w);
    }
}

// ---- List and combo ----

// Keeps the selected row in sight.
void ShowSelection(Window* w) {
    const int rows = std::max(1, (w->rect.bottom - w->rect.top - 4) / ListRowHeight());
    if (w->curSel < 0) return;
    if (w->curSel < w->topIndex) w->topIndex = w->curSel;
    if (w->curSel >= w->topIndex + rows) w->topIndex = w->curSel - rows + 1;
}

// The row a key moves to from `current`, -1 when the key moves nothing.
int RowForKey(WPARAM key, int current, int count, int page) {
    if (count <= 0) return -1;
    switch (key) {
    case VK_UP: return std::max(0, current - 1);
    case VK_DOWN: return current < 0 ? 0 : std::min(count - 1, current + 1);
    case VK_HOME: return 0;
    case VK_END: return count - 1;
    case VK_PRIOR: return std::max(0, current - page);
    case VK_NEXT: return std::min(count - 1, std::max(current, 0) + page);
    default: return -1;
    }
}

// The row typed letters lead to: the next entry beginning with them.
int TypeAhead(Window* w, unsigned char c) {
    const std::uint32_t now = GetTickCount();
    if (now - w->typedTick > kTypeAheadMs) w->typed.clear();
    w->typedTick = now;
    w->typed += static_cast<char>(c);
    const size_t count = w->entries.size();
    // A new search starts after the selected entry; letters added to it may stay on it.
    const int start = w->typed.size() == 1 ? w->curSel + 1 : std::max(w->curSel, 0);
    for (size_t n = 0; n < count; ++n) {
        const size_t i = (static_cast<size_t>(std::max(start, 0)) + n) % count;
        const std::string& e = w->entries[i].text;
        if (e.size() >= w->typed.size() && strncasecmp(e.c_str(), w->typed.c_str(), w->typed.size()) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void CloseDrop(HWND combo) {
    HWND list = nullptr;
    {
        Lock lock(UiMutex());
        Window* c = FindWin(combo);
        if (!c || !c->dropList) return;
        list = c->dropList;
        c->dropList = nullptr;
        Repaint(c);
    }
    if (GetCapture() == list) ReleaseCapture();
    DestroyWindow(list);
}

// The dropped list is a pop-up of its own above every other window, placed under the box
// (above it where the screen ends below), so no parent clips it; it keeps the mouse until
// it closes.
void OpenDrop(HWND combo) {
    RECT at{};
    std::vector<ListEntry> entries;
    int sel = -1;
    bool ownerDraw = false;
    {
        Lock lock(UiMutex());
        Window* c = FindWin(combo);
        if (!c || c->dropList || !c->enabled || !FindWin(c->parent)) return;
        entries = c->entries;
        sel = c->curSel;
        ownerDraw = c->ownerDraw;
        POINT origin{0, 0};
        ClientToScreen(c->parent, &origin);
        const int rows = std::clamp(static_cast<int>(entries.size()), 1, kDropRows);
        const int height = rows * ListRowHeight() + 4;
        int screenWidth = 0, screenHeight = 0;
        GetScreenSize(&screenWidth, &screenHeight);
        const RECT box{c->rect.left + origin.x, c->rect.top + origin.y, c->rect.right + origin.x,
                       c->rect.bottom + origin.y};
        int top = box.bottom;
        if (top + height > screenHeight && box.top - height >= 0) top = box.top - height;
        at = RECT{box.left, top, box.right, top + height};
    }
    const std::uint32_t style = WS_POPUP | WS_BORDER | (ownerDraw ? LBS_OWNERDRAWFIXED : 0);
    HWND list = CreateWindow("ListBox", "", style, at.left, at.top, at.right - at.left, at.bottom - at.top, nullptr,
                             nullptr, nullptr, nullptr);
    if (!list) return;
    {
        Lock lock(UiMutex());
        Window* l = FindWin(list);
        Window* c = FindWin(combo);
        if (!l || !c) return;
        l->owner = combo;
        l->entries = std::move(entries);
        l->curSel = sel;
        ShowSelection(l);
        c->dropList = list;
        Repaint(l);
    }
    // Shown once it knows its combo box: a display places it as a drop-down of it.
    ShowWindow(list, SW_SHOW);
    SetCapture(list);
}

// The dropped list's row becomes the combo's selection.
void CommitDrop(HWND combo, int row) {
    HWND parent = nullptr;
    int id = 0;
    {
        Lock lock(UiMutex());
        Window* c = FindWin(combo);
        if (!c) return;
        parent = c->parent;
        id = c->id;
    }
    CloseDrop(combo);
    if (row < 0) return;
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    Notify(parent, id, CBN_SELCHANGE, combo);
}

// A selection chosen by key or letters in a list or a closed combo.
void ChooseRow(HWND hwnd, ControlKind kind, int row) {
    HWND parent = nullptr;
    int id = 0;
    {
        Lock lock(UiMutex());
        Window* w = FindWin(hwnd);
        if (!w || row < 0 || row == w->curSel) return;
        parent = w->parent;
        id = w->id;
    }
    const bool list = kind == ControlKind::kListBox;
    SendMessage(hwnd, list ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    {
        Lock lock(UiMutex());
        if (Window* w = FindWin(hwnd)) ShowSelection(w);
    }
    Notify(parent, id, list ? LBN_SELCHANGE : CBN_SELCHANGE, hwnd);
}

// Keys and clicks of a dropped list (its owner is the combo box).
bool DropListInput(HWND list, HWND combo, UINT message, LPARAM lParam) {
    const int x = static_cast<std::int16_t>(LOWORD(static_cast<WPARAM>(lParam)));
    const int y = static_cast<std::int16_t>(HIWORD(static_cast<WPARAM>(lParam)));
    int row = -1;
    bool inside = false;
    {
        Lock lock(UiMutex());
        Window* l = FindWin(list);
        if (!l) return true;
        const int height = l->rect.bottom - l->rect.top;
        inside = x >= 0 && y >= 0 && x < l->rect.right - l->rect.left && y < height;
        const int r = l->topIndex + (y - 2) / ListRowHeight();
        // The frame above and below the rows is no row.
        if (inside && y >= 2 && y < height - 2 && r < static_cast<int>(l->entries.size())) row = r;
        if (message == WM_MOUSEMOVE) {
            if (row >= 0 && row != l->curSel) {
                l->curSel = row;
                Repaint(l);
            }
            return true;
        }
    }
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        if (inside)
            CommitDrop(combo, row);
        else
            CloseDrop(combo);  // a click elsewhere closes the list and is spent on it
        // Its release too: the list is gone by then, and the window under the pointer must
        // not take the release of a click that was the list's.
        SpendNextLeftRelease();
    }
    return true;
}

bool ComboKeyDown(HWND combo, WPARAM key) {
    HWND list = nullptr;
    bool alt = false;
    {
        Lock lock(UiMutex());
        Window* c = FindWin(combo);
        if (!c) return false;
        list = c->dropList;
        alt = (CurrentThreadUi().keyState & kKeyAlt) != 0;
    }
    if (key == VK_F4 || (alt && (key == VK_DOWN || key == VK_UP))) {
        if (list)
            CommitDrop(combo, static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0)));
        else
            OpenDrop(combo);
        return true;
    }
    if (list) {
        if (key == VK_RETURN) {
            CommitDrop(combo, static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0)));
            return true;
        }
        if (key == VK_ESCAPE) {
            CloseDrop(combo);
            return true;
        }
        Lock lock(UiMutex());
        Window* l = FindWin(list);
        if (!l) return true;
        const int row = RowForKey(key, l->curSel, static_cast<int>(l->entries.size()), kDropRows - 1);
        if (row >= 0) {
            l->curSel = row;
            ShowSelection(l);
            Repaint(l);
        }
        return true;
    }
    int row = -1;
    {
        Lock lock(UiMutex());
        Window* c = FindWin(combo);
        if (!c) return false;
        row = RowForKey(key, c->curSel, static_cast<int>(c->entries.size()), kDropRows - 1);
    }
    if (row < 0) return false;
    ChooseRow(combo, ControlKind::kComboBox, row);
    return true;
}

bool ListKeyDown(HWND hwnd, WPARAM key) {
    int row = -1;
    {
        Lock lock(UiMutex());
        Window* w = FindWin(hwnd);
        if (!w) return false;
        const int page = std::max(1, (w->rect.bottom - w->rect.top - 4) / ListRowHeight() - 1);
        row = RowForKey(key, w->curSel, static_cast<int>(w->entries.size()), page);
    }
    if (row < 0) return false;
    ChooseRow(hwnd, ControlKind::kListBox, row);
    return true;
}

bool ListChar(HWND hwnd, ControlKind kind, WPARAM code) {
    const auto c = static_cast<unsigned char>(code & 0xFF);
    if (c < 0x20) return true;
    HWND list = nullptr;
    bool editable = false;
    int row = -1;
    HWND parent = nullptr;
    int id = 0;
    {
        Lock lock(UiMutex());
        Window* w = FindWin(hwnd);
        if (!w) return false;
        list = w->dropList;
        editable = kind == ControlKind::kComboBox && (w->style & 3) == CBS_DROPDOWN;
        parent = w->parent;
        id = w->id;
        if (editable) {
            // An editable combo takes the text at its end, a whole character at a time: the
            // bytes of one typed in several wait until its last came, and a character past
            // the limit is refused whole (its other bytes never land alone).
            std::string typed;
            if (c >= 0xC0) {
                w->partialChar.assign(1, static_cast<char>(c));
            } else if (c >= 0x80) {
                if (!w->partialChar.empty()) w->partialChar += static_cast<char>(c);
            } else {
                w->partialChar.clear();
                typed.assign(1, static_cast<char>(c));
            }
            if (!w->partialChar.empty() &&
                static_cast<int>(w->partialChar.size()) == ExpectedLength(static_cast<unsigned char>(w->partialChar[0])))
                typed.swap(w->partialChar);
            if (typed.empty()) return true;
            if (w->textLimit > 0 && Characters(w->title) >= static_cast<size_t>(w->textLimit)) return MessageBeep(0), true;
            w->title += typed;
            Repaint(w);
        } else {
            row = TypeAhead(w, c);
        }
    }
    if (editable) {
        Notify(parent, id, CBN_EDITCHANGE, hwnd);
        return true;
    }
    if (row < 0) return true;
    if (list) {
        Lock lock(UiMutex());
        if (Window* l = FindWin(list)) {
            l->curSel = row;
            ShowSelection(l);
            Repaint(l);
        }
        return true;
    }
    ChooseRow(hwnd, kind, row);
    return true;
}

}  // namespace

bool ControlInput(HWND hwnd, ControlKind kind, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND dropOwner = nullptr;
    {
        Lock lock(UiMutex());
        Window* w = FindWin(hwnd);
        if (!w) return false;
        if (kind == ControlKind::kListBox && w->owner) dropOwner = w->owner;
    }
    if (dropOwner) {
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_MOUSEMOVE)
            return DropListInput(hwnd, dropOwner, message, lParam);
        if (message == WM_LBUTTONUP) return true;
        return false;
    }
    switch (message) {
    case WM_DESTROY:
        // The dropped list is no child of the box's parent: it goes with the box.
        if (kind == ControlKind::kComboBox) CloseDrop(hwnd);
        return false;
    case WM_SETFOCUS:
        if (kind == ControlKind::kEdit) {
            Lock lock(UiMutex());
            if (Window* w = FindWin(hwnd)) Repaint(w);  // the caret shows
        }
        return kind == ControlKind::kEdit;
    case WM_KILLFOCUS:
        if (kind == ControlKind::kComboBox) CloseDrop(hwnd);
        if (kind == ControlKind::kEdit) {
            Lock lock(UiMutex());
            if (Window* w = FindWin(hwnd)) Repaint(w);
        }
        return kind == ControlKind::kEdit || kind == ControlKind::kComboBox;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        switch (kind) {
        case ControlKind::kEdit: return EditKeyDown(hwnd, wParam);
        case ControlKind::kListBox: return ListKeyDown(hwnd, wParam);
        case ControlKind::kComboBox: return ComboKeyDown(hwnd, wParam);
        case ControlKind::kButton:
        case ControlKind::kCheckBox:
        case ControlKind::kRadio:
            if (wParam != VK_SPACE) return false;
            SendMessage(hwnd, BM_CLICK, 0, 0);
            return true;
        default: return false;
        }
    case WM_CHAR:
        if (kind == ControlKind::kEdit) return EditChar(hwnd, wParam);
        if (kind == ControlKind::kListBox || kind == ControlKind::kComboBox) return ListChar(hwnd, kind, wParam);
        return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (kind == ControlKind::kEdit) {
            if (GetFocus() != hwnd) SetFocus(hwnd);
            EditClick(hwnd, static_cast<std::int16_t>(LOWORD(static_cast<WPARAM>(lParam))));
            return true;
        }
        if (kind == ControlKind::kComboBox) {
            if (GetFocus() != hwnd) SetFocus(hwnd);
            bool dropped;
            {
                Lock lock(UiMutex());
                Window* w = FindWin(hwnd);
                dropped = w && w->dropList;
            }
            if (dropped)
                CloseDrop(hwnd);
            else
                OpenDrop(hwnd);
            return true;
        }
        // A click also gives lists and buttons the focus; they go on to handle it.
        if ((kind == ControlKind::kListBox || kind == ControlKind::kButton || kind == ControlKind::kCheckBox ||
             kind == ControlKind::kRadio) &&
            GetFocus() != hwnd)
            SetFocus(hwnd);
        return false;
    case CB_SHOWDROPDOWN:
        if (kind != ControlKind::kComboBox) return false;
        if (wParam)
            OpenDrop(hwnd);
        else
            CloseDrop(hwnd);
        return true;
    default: return false;
    }
}

// The edit messages that speak of the caret and the selection.
bool EditSelectionMessage(Window* w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    ClampCaret(w);
    const int from = std::min(w->caret, w->anchor);
    const int to = std::max(w->caret, w->anchor);
    switch (message) {
    case EM_GETSEL:
        if (wParam) *reinterpret_cast<std::uint32_t*>(wParam) = static_cast<std::uint32_t>(from);
        if (lParam) *reinterpret_cast<std::uint32_t*>(lParam) = static_cast<std::uint32_t>(to);
        *result = static_cast<LRESULT>(MAKELPARAM(static_cast<std::uint16_t>(from), static_cast<std::uint16_t>(to)));
        return true;
    case EM_SETSEL: {
        const int n = static_cast<int>(w->title.size());
        const auto start = static_cast<int>(static_cast<std::intptr_t>(wParam));
        const auto end = static_cast<int>(static_cast<std::intptr_t>(lParam));
        if (start < 0) {
            w->anchor = w->caret;  // -1: no selection, the caret stays
        } else {
            w->anchor = std::min(start, n);
            w->caret = end < 0 ? n : std::min(end, n);
        }
        // Offsets inside a character go to its start.
        while (w->anchor > 0 && w->anchor < n && IsContinuation(w->title[static_cast<size_t>(w->anchor)])) --w->anchor;
        while (w->caret > 0 && w->caret < n && IsContinuation(w->title[static_cast<size_t>(w->caret)])) --w->caret;
        Repaint(w);
        *result = 0;
        return true;
    }
    case EM_REPLACESEL: {
        const char* text = reinterpret_cast<const char*>(lParam);
        const bool readOnly = w->readOnly;
        w->readOnly = false;  // the program may replace what the operator may not
        const bool done = EditReplace(w, text ? text : "");
        w->readOnly = readOnly;
        if (done) Repaint(w);
        *result = 0;
        return true;
    }
    default: return false;
    }
}

}  // namespace detail

using namespace detail;

bool GetEditCaret(HWND edit, int* caret, int* anchor) {
    Lock lock(UiMutex());
    Window* w = FindWin(edit);
    if (!w || w->control != ControlKind::kEdit) return false;
    ClampCaret(w);
    if (caret) *caret = w->caret;
    if (anchor) *anchor = w->anchor;
    return true;
}

HWND DropListCombo(HWND list) {
    Lock lock(UiMutex());
    Window* w = FindWin(list);
    return w && w->control == ControlKind::kListBox ? w->owner : nullptr;
}

bool IsComboDropped(HWND combo) {
    Lock lock(UiMutex());
    Window* w = FindWin(combo);
    return w && w->dropList != nullptr;
}

int ListRowHeight() {
    // A line of the dialogs' font and one pixel; without a drawing layer, that of its 11-pixel font.
    static const int height = [] {
        int (*measure)() = UiPainting().textHeight;
        return (measure ? measure() : 12) + 1;
    }();
    return height;
}

std::vector<HWND> DroppedLists(HWND top) {
    Lock lock(UiMutex());
    std::vector<HWND> out;
    for (HWND hwnd : AllWindows()) {
        Window* combo = FindWin(hwnd);
        if (!combo || combo->control != ControlKind::kComboBox) continue;
        Window* list = FindWin(combo->dropList);
        if (!list || !list->visible) continue;
        Window* t = combo;
        while (t && t->parent) t = FindWin(t->parent);
        if (t && t->handle == top) out.push_back(list->handle);
    }
    return out;
}

}  // namespace plat
