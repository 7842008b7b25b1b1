// The keys a dialog takes before its items do.
//   DialogKey
// Tab and Shift+Tab move the focus through the shown, enabled WS_TABSTOP items in order
// (round; an edit reached so has its text selected); Enter clicks the focused push button, else the default push button, else the OK
// button (with no OK button the dialog gets WM_COMMAND IDOK, as the automation's "click 1");
// Esc clicks Cancel likewise. A combo box with its list dropped keeps Enter and Esc.
// Alt + a letter goes to the item whose text marks that letter ("&x"): a button is clicked,
// a label or group box hands the focus to the next item that takes it.
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/mnemonic.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"

namespace plat::detail {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

bool Inside(HWND window, HWND dialog) {
    for (HWND w = window; w; w = GetParent(w))
        if (w == dialog) return true;
    return false;
}

// The dialog's item that holds (or contains) the focus.
HWND FocusedItem(HWND dialog) {
    HWND focus = GetFocus();
    while (focus && GetParent(focus) && GetParent(focus) != dialog) focus = GetParent(focus);
    return focus && GetParent(focus) == dialog ? focus : nullptr;
}

void MoveFocus(HWND dialog, bool back) {
    std::vector<HWND> stops;
    {
        Lock lock(UiMutex());
        Window* d = FindWin(dialog);
        if (!d) return;
        for (HWND child : d->children)
            if (Window* c = FindWin(child); c && c->visible && c->enabled && (c->style & WS_TABSTOP)) stops.push_back(child);
    }
    if (stops.empty()) return;
    const HWND current = FocusedItem(dialog);
    size_t at = stops.size();
    for (size_t i = 0; i < stops.size(); ++i)
        if (stops[i] == current) at = i;
    size_t next;
    if (at == stops.size())
        next = back ? stops.size() - 1 : 0;
    else
        next = back ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
    SetFocus(stops[next]);
    // An edit reached by the Tab key has its whole text selected, to be typed over.
    if (GetClassName(stops[next]) == "Edit") SendMessage(stops[next], EM_SETSEL, 0, static_cast<LPARAM>(-1));
}

// Clicks `item` when it is enabled; with no such item the dialog hears the command itself.
void Press(HWND dialog, HWND item, int id) {
    if (!item) {
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<std::uint16_t>(id), BN_CLICKED), 0);
        return;
    }
    if (!IsWindowEnabled(item)) {
        MessageBeep(0);
        return;
    }
    SendMessage(item, BM_CLICK, 0, 0);
}

// Alt + `key`: the first shown, enabled item whose text marks the key.
bool MnemonicKeyDown(HWND dialog, int key) {
    struct Item {
        HWND hwnd;
        ControlKind kind;
        bool stop;
        std::string title;
    };
    std::vector<Item> items;
    {
        Lock lock(UiMutex());
        Window* d = FindWin(dialog);
        if (!d) return false;
        for (HWND child : d->children)
            if (Window* c = FindWin(child); c && c->visible && c->enabled)
                items.push_back({child, c->control, (c->style & WS_TABSTOP) != 0, c->title});
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const ControlKind kind = items[i].kind;
        const bool labels = kind == ControlKind::kStatic || kind == ControlKind::kGroupBox;
        const bool clicks = kind == ControlKind::kButton || kind == ControlKind::kCheckBox || kind == ControlKind::kRadio;
        if ((!labels && !clicks) || MnemonicKey(items[i].title) != key) continue;
        if (clicks) {
            SetFocus(items[i].hwnd);
            Press(dialog, items[i].hwnd, GetDlgCtrlID(items[i].hwnd));
            return true;
        }
        for (size_t j = i + 1; j < items.size(); ++j) {
            if (!items[j].stop) continue;
            SetFocus(items[j].hwnd);
            if (items[j].kind == ControlKind::kEdit) SendMessage(items[j].hwnd, EM_SETSEL, 0, static_cast<LPARAM>(-1));
            return true;
        }
        return false;
    }
    return false;
}

}  // namespace

bool DialogKey(HWND dialog, const MSG& msg) {
    if (msg.message == WM_SYSKEYDOWN && Inside(msg.hwnd, dialog)) {
        const int key = static_cast<int>(msg.wParam);
        if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return MnemonicKeyDown(dialog, key);
        return false;
    }
    if (msg.message != WM_KEYDOWN || !Inside(msg.hwnd, dialog)) return false;
    const HWND focused = FocusedItem(dialog);
    ControlKind focusedKind = ControlKind::kNone;
    bool shift = false;
    {
        Lock lock(UiMutex());
        if (Window* f = FindWin(focused)) focusedKind = f->control;
        shift = (CurrentThreadUi().keyState & kKeyShift) != 0;
    }
    switch (msg.wParam) {
    case VK_TAB:
        MoveFocus(dialog, shift);
        return true;
    case VK_RETURN: {
        if (focusedKind == ControlKind::kComboBox && IsComboDropped(focused)) return false;
        HWND target = focusedKind == ControlKind::kButton ? focused : nullptr;
        int id = IDOK;
        if (!target) {
            Lock lock(UiMutex());
            if (Window* d = FindWin(dialog))
                for (HWND child : d->children)
                    if (Window* c = FindWin(child);
                        c && c->control == ControlKind::kButton && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                        target = child;
                        break;
                    }
        }
        if (!target) target = GetDlgItem(dialog, IDOK);
        if (target) id = GetDlgCtrlID(target);
        Press(dialog, target, id);
        return true;
    }
    case VK_ESCAPE:
        if (focusedKind == ControlKind::kComboBox && IsComboDropped(focused)) return false;
        Press(dialog, GetDlgItem(dialog, IDCANCEL), IDCANCEL);
        return true;
    default:
        return false;
    }
}

}  // namespace plat::detail
