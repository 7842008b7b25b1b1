// The controls: static text, edit (text limit, read-only, password, multi-line), button
// (push, default push, check box, radio button, group box), list box and combo box (entries
// with item data, selection, search), and the owner-drawn items that ask their parent to draw
// them. A control's kind comes from its class name and style, so one made by CreateWindow is
// the same control as one built from a dialog template.
//   SetUpControl, ControlProc
#include <algorithm>
#include <cstring>
#include <optional>
#include <strings.h>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/painting_hook.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"

namespace plat::detail {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

LRESULT CopyEntry(const std::vector<ListEntry>& entries, WPARAM index, LPARAM buffer) {
    if (index >= entries.size()) return LB_ERR;
    const std::string& text = entries[index].text;
    if (buffer) std::memcpy(reinterpret_cast<char*>(buffer), text.c_str(), text.size() + 1);
    return static_cast<LRESULT>(text.size());
}

// The first entry after `start` (-1: from the top, wrapping round) whose text begins with
// `prefix` (or equals it, `exact`), ignoring case.
LRESULT FindEntry(const std::vector<ListEntry>& entries, WPARAM start, const char* text, bool exact) {
    if (!text || entries.empty()) return LB_ERR;
    const size_t count = entries.size();
    const auto from = static_cast<std::intptr_t>(start);
    const size_t first = from < 0 || static_cast<size_t>(from) >= count ? 0 : static_cast<size_t>(from) + 1;
    const size_t length = std::strlen(text);
    for (size_t n = 0; n < count; ++n) {
        const size_t i = (first + n) % count;
        const std::string& e = entries[i].text;
        const bool hit = exact ? strcasecmp(e.c_str(), text) == 0
                               : e.size() >= length && strncasecmp(e.c_str(), text, length) == 0;
        if (hit) return static_cast<LRESULT>(i);
    }
    return LB_ERR;
}

void Select(Window* w, std::intptr_t index) {
    const bool combo = w->control == ControlKind::kComboBox;
    if (index < 0 || static_cast<size_t>(index) >= w->entries.size()) {
        w->curSel = -1;
        if (combo) w->title.clear();
        return;
    }
    w->curSel = static_cast<int>(index);
    if (combo) w->title = w->entries[static_cast<size_t>(index)].text;
}

bool IsListMessage(UINT message) {
    return (message >= CB_LIMITTEXT && message <= CB_FINDSTRINGEXACT) ||
           (message >= LB_ADDSTRING && message <= LB_FINDSTRINGEXACT);
}

// List and combo box messages share one body: list box number or combo box number. A list
// message this layer does not carry answers LB_ERR (CB_ERR), never a silent success.
LRESULT ListMessage(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& entries = w->entries;
    const bool combo = w->control == ControlKind::kComboBox;
    const char* text = reinterpret_cast<const char*>(lParam);
    switch (message) {
    case LB_ADDSTRING:
    case CB_ADDSTRING:
        entries.push_back({text ? text : "", 0});
        return static_cast<LRESULT>(entries.size() - 1);
    case LB_INSERTSTRING:
    case CB_INSERTSTRING: {
        auto index = static_cast<std::intptr_t>(wParam);
        if (index < 0 || static_cast<size_t>(index) > entries.size()) index = static_cast<std::intptr_t>(entries.size());
        entries.insert(entries.begin() + index, ListEntry{text ? text : "", 0});
        if (w->curSel >= index) ++w->curSel;
        return index;
    }
    case LB_DELETESTRING:
    case CB_DELETESTRING: {
        if (wParam >= entries.size()) return LB_ERR;
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(wParam));
        if (w->curSel == static_cast<int>(wParam)) Select(w, -1);
        else if (w->curSel > static_cast<int>(wParam)) --w->curSel;
        return static_cast<LRESULT>(entries.size());
    }
    case LB_RESETCONTENT:
    case CB_RESETCONTENT:
        entries.clear();
        Select(w, -1);
        w->topIndex = 0;
        return 0;
    case LB_SETCURSEL:
    case CB_SETCURSEL: {
        const auto index = static_cast<std::intptr_t>(wParam);
        Select(w, index);
        if (w->curSel < 0) return index == -1 ? 0 : LB_ERR;
        return index;
    }
    case LB_GETCURSEL:
    case CB_GETCURSEL:
        return w->curSel;
    case LB_GETTEXT:
    case CB_GETLBTEXT:
        return CopyEntry(entries, wParam, lParam);
    case LB_GETTEXTLEN:
    case CB_GETLBTEXTLEN:
        return wParam < entries.size() ? static_cast<LRESULT>(entries[wParam].text.size()) : LB_ERR;
    case LB_GETCOUNT:
    case CB_GETCOUNT:
        return static_cast<LRESULT>(entries.size());
    case LB_GETITEMDATA:
    case CB_GETITEMDATA:
        return wParam < entries.size() ? entries[wParam].data : LB_ERR;
    case LB_SETITEMDATA:
    case CB_SETITEMDATA:
        if (wParam >= entries.size()) return LB_ERR;
        entries[wParam].data = lParam;
        return 0;
    case LB_FINDSTRING:
    case CB_FINDSTRING:
        return FindEntry(entries, wParam, text, false);
    case LB_FINDSTRINGEXACT:
    case CB_FINDSTRINGEXACT:
        return FindEntry(entries, wParam, text, true);
    case LB_SELECTSTRING:
    case CB_SELECTSTRING: {
        const LRESULT found = FindEntry(entries, wParam, text, false);
        if (found != LB_ERR) Select(w, found);
        return found;
    }
    case LB_SETHORIZONTALEXTENT:
        if (combo) break;
        w->horizontalExtent = static_cast<int>(wParam);
        return 0;
    case LB_GETHORIZONTALEXTENT:
        if (combo) break;
        return w->horizontalExtent;
    case LB_GETTOPINDEX:
        if (combo) break;
        return w->topIndex;
    case LB_SETTOPINDEX:
        if (combo || wParam >= std::max<size_t>(entries.size(), 1)) break;
        w->topIndex = static_cast<int>(wParam);
        return 0;
    case CB_LIMITTEXT:
        if (!combo) break;
        w->textLimit = static_cast<int>(wParam);
        return 1;
    case CB_GETDROPPEDSTATE:
        if (!combo) break;
        return w->dropList ? 1 : 0;
    default:
        break;
    }
    return LB_ERR;
}

// Edit messages; false when the message is no edit message.
bool EditMessage(Window* w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case EM_LIMITTEXT:
        w->textLimit = static_cast<int>(wParam);
        *result = 0;
        return true;
    case EM_GETLIMITTEXT:
        *result = w->textLimit > 0 ? w->textLimit : 30000;
        return true;
    case EM_SETREADONLY:
        w->readOnly = wParam != 0;
        *result = 1;
        return true;
    case EM_SETPASSWORDCHAR:
        w->style = wParam ? (w->style | ES_PASSWORD) : (w->style & ~ES_PASSWORD);
        *result = 1;
        return true;
    case EM_GETPASSWORDCHAR:
        *result = (w->style & ES_PASSWORD) ? '*' : 0;
        return true;
    case EM_GETLINECOUNT:
        *result = (w->style & ES_MULTILINE) ? 1 + std::count(w->title.begin(), w->title.end(), '\n') : 1;
        return true;
    case EM_GETSEL:
    case EM_SETSEL:
    case EM_REPLACESEL:
        return EditSelectionMessage(w, message, wParam, lParam, result);
    default:
        return false;
    }
}

// The list messages that change what the box shows (a painter asking questions must not
// make it paint again).
bool ChangesList(UINT message) {
    switch (message) {
    case LB_ADDSTRING: case CB_ADDSTRING: case LB_INSERTSTRING: case CB_INSERTSTRING:
    case LB_DELETESTRING: case CB_DELETESTRING: case LB_RESETCONTENT: case CB_RESETCONTENT:
    case LB_SETCURSEL: case CB_SETCURSEL: case LB_SELECTSTRING: case CB_SELECTSTRING:
    case LB_SETTOPINDEX:
        return true;
    default:
        return false;
    }
}

void Notify(HWND parent, int id, UINT code, HWND hwnd) {
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(code)),
                reinterpret_cast<LPARAM>(hwnd));
}

}  // namespace

void SetUpControl(Window* w) {
    const std::string& name = w->className;
    const std::uint32_t style = w->style;
    ControlKind kind = ControlKind::kNone;
    bool ownerDraw = false;
    if (name == "Static") {
        kind = ControlKind::kStatic;
        ownerDraw = (style & SS_TYPEMASK) == SS_OWNERDRAW;
    } else if (name == "Edit") {
        kind = ControlKind::kEdit;
        w->readOnly = w->readOnly || (style & ES_READONLY) != 0;
    } else if (name == "Button") {
        switch (style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX: kind = ControlKind::kCheckBox; break;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: kind = ControlKind::kRadio; break;
        case BS_GROUPBOX: kind = ControlKind::kGroupBox; break;
        case BS_OWNERDRAW: kind = ControlKind::kButton; ownerDraw = true; break;
        default: kind = ControlKind::kButton; break;
        }
    } else if (name == "ListBox") {
        kind = ControlKind::kListBox;
        ownerDraw = (style & LBS_OWNERDRAWFIXED) != 0;
    } else if (name == "ComboBox") {
        kind = ControlKind::kComboBox;
        ownerDraw = (style & CBS_OWNERDRAWFIXED) != 0;
    }
    w->control = kind;
    w->ownerDraw = ownerDraw;
}

namespace {

// Messages of the operator's input, handled outside the lock by control_input.cpp.
bool IsInputMessage(UINT message) {
    switch (message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_CHAR: case WM_SETFOCUS: case WM_KILLFOCUS:
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_LBUTTONUP: case WM_MOUSEMOVE: case CB_SHOWDROPDOWN:
    case WM_DESTROY:
        return true;
    default:
        return false;
    }
}

}  // namespace

namespace {

RECT ClientOf(const Window* w) { return RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top}; }

// Under the lock: the messages of the state a button keeps (its check, its pushed look, its
// style). Empty for any other message.
std::optional<LRESULT> ButtonStateMessage(Window* w, HWND hwnd, UINT message, WPARAM wParam, bool button) {
    switch (message) {
    case BM_GETCHECK:
        return button ? w->check : 0;
    case BM_SETCHECK:
        if (!button) return 0;
        w->check = static_cast<int>(wParam);
        if (w->control == ControlKind::kRadio && wParam == BST_CHECKED && w->group != 0) {
            if (Window* p = FindWin(w->parent))
                for (HWND sibling : p->children)
                    if (Window* s = FindWin(sibling);
                        s && sibling != hwnd && s->control == ControlKind::kRadio && s->group == w->group) {
                        s->check = 0;
                        InvalidateTree(s, ClientOf(s), true);
                    }
        }
        InvalidateTree(w, ClientOf(w), true);
        return 0;
    case BM_GETSTATE:
        return button ? (w->check | (w->pushed ? static_cast<int>(BST_PUSHED) : 0)) : 0;
    case BM_SETSTATE:
        if (!button) return 0;
        w->pushed = wParam != 0;
        InvalidateTree(w, ClientOf(w), true);
        return 0;
    case BM_SETSTYLE:
        if (!button) return 0;
        w->style = (w->style & ~0xFFFFu) | static_cast<std::uint32_t>(wParam & 0xFFFF);
        SetUpControl(w);
        InvalidateTree(w, ClientOf(w), true);
        return 0;
    default:
        return std::nullopt;
    }
}

// Under the lock: the messages a control answers from its own state (its entries, its text,
// its button state), and a click it does not take. Empty for the ones handled outside the lock.
std::optional<LRESULT> StateMessage(Window* w, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const ControlKind kind = w->control;
    const bool list = kind == ControlKind::kListBox || kind == ControlKind::kComboBox;
    if (list && IsListMessage(message)) {
        const LRESULT result = ListMessage(w, message, wParam, lParam);
        if (ChangesList(message)) InvalidateTree(w, ClientOf(w), true);
        return result;
    }
    if (kind == ControlKind::kEdit || (kind == ControlKind::kComboBox && message == EM_LIMITTEXT)) {
        LRESULT result = 0;
        if (EditMessage(w, message, wParam, lParam, &result)) return result;
    }
    const bool button = kind == ControlKind::kButton || kind == ControlKind::kCheckBox ||
                        kind == ControlKind::kRadio || kind == ControlKind::kGroupBox;
    if (std::optional<LRESULT> answered = ButtonStateMessage(w, hwnd, message, wParam, button)) return answered;
    if (message == BM_CLICK && (!w->enabled || !button)) return 0;
    return std::nullopt;
}

// A click turns a check box over, checks a radio button and tells the parent.
LRESULT ClickButton(HWND hwnd, ControlKind kind, HWND parent, int id) {
    int check;
    {
        Lock lock(UiMutex());
        Window* w = FindWin(hwnd);
        check = w ? w->check : 0;
    }
    if (kind == ControlKind::kCheckBox) SendMessage(hwnd, BM_SETCHECK, check ? BST_UNCHECKED : BST_CHECKED, 0);
    if (kind == ControlKind::kRadio) SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
    Notify(parent, id, BN_CLICKED, hwnd);
    return 0;
}

LRESULT SetControlText(HWND hwnd, ControlKind kind, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
    if (kind == ControlKind::kEdit) {
        // The caret goes after the new text, nothing selected.
        Lock lock(UiMutex());
        if (Window* w = FindWin(hwnd)) w->caret = w->anchor = static_cast<int>(w->title.size());
    }
    InvalidateRect(hwnd, nullptr, true);  // a control shows its text in its client area
    return result;
}

// A press arms a button (it clicks when released over it); a list takes the row.
LRESULT PressControl(HWND hwnd, ControlKind kind, HWND parent, int id, UINT message, LPARAM lParam) {
    if (kind == ControlKind::kButton || kind == ControlKind::kCheckBox || kind == ControlKind::kRadio) {
        SendMessage(hwnd, BM_SETSTATE, 1, 0);
        SetCapture(hwnd);
        return 0;
    }
    if (kind == ControlKind::kListBox) {
        LRESULT row = 0;
        {
            Lock lock(UiMutex());
            Window* w = FindWin(hwnd);
            if (!w) return 0;
            const int y = static_cast<std::int16_t>(HIWORD(static_cast<WPARAM>(lParam)));
            row = w->topIndex + (y - 2) / ListRowHeight();
            // The frame above and below the rows is no row.
            if (y < 2 || y >= w->rect.bottom - w->rect.top - 2 || row >= static_cast<LRESULT>(w->entries.size()))
                return 0;
        }
        SendMessage(hwnd, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
        Notify(parent, id, message == WM_LBUTTONDBLCLK ? LBN_DBLCLK : LBN_SELCHANGE, hwnd);
    }
    return 0;
}

// An armed button clicks when the press is released over it.
LRESULT ReleaseButton(HWND hwnd, LPARAM lParam) {
    if (GetCapture() != hwnd) return 0;
    ReleaseCapture();
    SendMessage(hwnd, BM_SETSTATE, 0, 0);
    RECT client;
    GetClientRect(hwnd, &client);
    const int x = static_cast<std::int16_t>(LOWORD(static_cast<WPARAM>(lParam)));
    const int y = static_cast<std::int16_t>(HIWORD(static_cast<WPARAM>(lParam)));
    if (x >= 0 && y >= 0 && x < client.right && y < client.bottom) SendMessage(hwnd, BM_CLICK, 0, 0);
    return 0;
}

LRESULT PaintControlMessage(HWND hwnd, HWND parent, int id) {
    if (UiPainting().paintControl) {
        PaintControlWindow(hwnd);
        return 0;
    }
    // No drawing layer: the owner-drawn item still asks its parent, without a DC.
    ValidateRect(hwnd, nullptr);
    DRAWITEMSTRUCT item;
    bool ownerDraw = false;
    {
        Lock lock(UiMutex());
        Window* w = FindWin(hwnd);
        if (!w) return 0;
        ownerDraw = w->ownerDraw;
        item.CtlType = w->control == ControlKind::kStatic ? ODT_STATIC : ODT_BUTTON;
        item.CtlID = static_cast<UINT>(id);
        item.hwndItem = hwnd;
        item.rcItem = ClientOf(w);
    }
    if (ownerDraw) SendMessage(parent, WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&item));
    return 0;
}

}  // namespace

LRESULT ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND parent = nullptr;
    int id = 0;
    ControlKind kind;
    if (IsInputMessage(message)) {
        {
            Lock lock(UiMutex());
            Window* w = FindWin(hwnd);
            if (!w) return 0;
            kind = w->control;
        }
        // Keys, clicks and the drop-down make windows and call procedures: not under the lock.
        if (ControlInput(hwnd, kind, message, wParam, lParam)) return message == CB_SHOWDROPDOWN ? 1 : 0;
    }
    {
        Lock lock(UiMutex());
        Window* w = FindWin(hwnd);
        if (!w) return 0;
        parent = w->parent;
        id = w->id;
        kind = w->control;
        if (std::optional<LRESULT> answered = StateMessage(w, hwnd, message, wParam, lParam)) return *answered;
    }
    switch (message) {
    case BM_CLICK: return ClickButton(hwnd, kind, parent, id);
    case WM_SETTEXT: return SetControlText(hwnd, kind, message, wParam, lParam);
    case WM_ENABLE: return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return PressControl(hwnd, kind, parent, id, message, lParam);
    case WM_LBUTTONUP: return ReleaseButton(hwnd, lParam);
    case WM_PAINT: return PaintControlMessage(hwnd, parent, id);
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace plat::detail
