// The dialog item kinds: static text, edit (text limit, read-only), button, check box,
// radio button, list box (selection, horizontal extent), combo box (fill, select), and the
// owner-drawn items that ask their dialog to draw them.
#include <cstring>

#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"

namespace plat::detail {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

LRESULT CopyEntry(const std::vector<std::string>& entries, WPARAM index, LPARAM buffer) {
    if (index >= entries.size()) return LB_ERR;
    if (buffer) std::memcpy(reinterpret_cast<char*>(buffer), entries[index].c_str(), entries[index].size() + 1);
    return static_cast<LRESULT>(entries[index].size());
}

// List and combo box messages share one body: list box number or combo box number.
LRESULT ListMessage(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& entries = w->entries;
    const bool combo = w->control == ControlKind::kComboBox;
    const char* text = reinterpret_cast<const char*>(lParam);
    switch (message) {
    case LB_ADDSTRING:
    case CB_ADDSTRING:
        entries.emplace_back(text ? text : "");
        return static_cast<LRESULT>(entries.size() - 1);
    case LB_INSERTSTRING:
    case CB_INSERTSTRING: {
        auto index = static_cast<std::intptr_t>(wParam);
        if (index < 0 || static_cast<size_t>(index) > entries.size()) index = static_cast<std::intptr_t>(entries.size());
        entries.insert(entries.begin() + index, text ? text : "");
        if (w->curSel >= index) ++w->curSel;
        return index;
    }
    case LB_DELETESTRING:
    case CB_DELETESTRING: {
        if (wParam >= entries.size()) return LB_ERR;
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(wParam));
        if (w->curSel == static_cast<int>(wParam)) w->curSel = -1;
        else if (w->curSel > static_cast<int>(wParam)) --w->curSel;
        return static_cast<LRESULT>(entries.size());
    }
    case LB_RESETCONTENT:
    case CB_RESETCONTENT:
        entries.clear();
        w->curSel = -1;
        if (combo) w->title.clear();
        return 0;
    case LB_SETCURSEL:
    case CB_SETCURSEL: {
        auto index = static_cast<std::intptr_t>(wParam);
        if (index < 0 || static_cast<size_t>(index) >= entries.size()) {
            w->curSel = -1;
            if (combo) w->title.clear();
            return index == -1 ? 0 : LB_ERR;
        }
        w->curSel = static_cast<int>(index);
        if (combo) w->title = entries[static_cast<size_t>(index)];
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
        return wParam < entries.size() ? static_cast<LRESULT>(entries[wParam].size()) : LB_ERR;
    case LB_GETCOUNT:
    case CB_GETCOUNT:
        return static_cast<LRESULT>(entries.size());
    case LB_SETHORIZONTALEXTENT:
        w->horizontalExtent = static_cast<int>(wParam);
        return 0;
    case LB_GETHORIZONTALEXTENT:
        return w->horizontalExtent;
    default:
        return 0;
    }
}

bool IsListMessage(UINT message) {
    return (message >= CB_ADDSTRING && message <= CB_SETCURSEL) ||
           (message >= LB_ADDSTRING && message <= LB_SETHORIZONTALEXTENT);
}

}  // namespace

LRESULT ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND parent = nullptr;
    int id = 0;
    {
        Lock lock(UiMutex());
        Window* w = FindWin(hwnd);
        if (!w) return 0;
        parent = w->parent;
        id = w->id;
        bool list = w->control == ControlKind::kListBox || w->control == ControlKind::kComboBox;
        if (list && IsListMessage(message)) return ListMessage(w, message, wParam, lParam);
        switch (message) {
        case BM_GETCHECK:
            return w->check;
        case BM_SETCHECK:
            w->check = static_cast<int>(wParam);
            if (w->control == ControlKind::kRadio && wParam == BST_CHECKED && w->group != 0) {
                if (Window* p = FindWin(parent))
                    for (HWND sibling : p->children)
                        if (Window* s = FindWin(sibling);
                            s && sibling != hwnd && s->control == ControlKind::kRadio && s->group == w->group)
                            s->check = 0;
            }
            return 0;
        case EM_LIMITTEXT:
            w->textLimit = static_cast<int>(wParam);
            return 0;
        case EM_SETREADONLY:
            w->readOnly = wParam != 0;
            return 1;
        default:
            break;
        }
        if (message == BM_CLICK && !w->enabled) return 0;
    }
    switch (message) {
    case BM_CLICK: {
        ControlKind kind;
        int check;
        {
            Lock lock(UiMutex());
            Window* w = FindWin(hwnd);
            kind = w->control;
            check = w->check;
        }
        if (kind == ControlKind::kCheckBox) SendMessage(hwnd, BM_SETCHECK, check ? BST_UNCHECKED : BST_CHECKED, 0);
        if (kind == ControlKind::kRadio) SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<std::uint16_t>(id), BN_CLICKED),
                    reinterpret_cast<LPARAM>(hwnd));
        return 0;
    }
    case WM_PAINT: {
        DRAWITEMSTRUCT item;
        bool ownerDraw = false;
        {
            Lock lock(UiMutex());
            Window* w = FindWin(hwnd);
            w->needsPaint = false;
            ownerDraw = w->ownerDraw;
            item.CtlType = w->control == ControlKind::kStatic ? ODT_STATIC : ODT_BUTTON;
            item.CtlID = static_cast<UINT>(id);
            item.hwndItem = hwnd;
            item.rcItem = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
        }
        if (ownerDraw) SendMessage(parent, WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&item));
        return 0;
    }
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace plat::detail
