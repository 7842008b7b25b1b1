// Menus (a tree of items built from a flat template) and accelerator tables.
#include "platform/ui/menu.h"

#include <memory>
#include <mutex>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"

namespace plat {

// Builds menus and accelerator tables from resource templates and answers queries on them by
// command id. LoadMenu turns a flat list of levelled entries into a tree of these items, which the
// item functions search recursively while holding one mutex. GetMenuEntries hands out a separate
// copy, so a display can draw without that lock. Accelerators are independent of the menus: a
// matching key press is sent directly to the window as WM_COMMAND.
struct MenuItem {
    int id = 0;
    std::string text;
    UINT flags = 0;
    std::vector<MenuItem> children;
};

// What an HMENU points to: allocated by LoadMenu and freed by DestroyMenu, after which the handle
// must not be used.
struct MenuTag {
    std::vector<MenuItem> items;
};

struct AccelTag {
    std::vector<RES_ACCEL> entries;
};

namespace {

// Guards the items of all menus. It is not recursive, so the helpers that walk the tree expect
// their caller to hold it and do not lock it themselves.
std::mutex g_mutex;

// Depth first, so the first of several items with the same id wins. Pop-ups and separators never
// match, but a pop-up's children are searched.
MenuItem* FindItem(std::vector<MenuItem>& items, UINT id) {
    for (MenuItem& item : items) {
        if (!(item.flags & (MF_POPUP | MF_SEPARATOR)) && item.id == static_cast<int>(id)) return &item;
        if (MenuItem* found = FindItem(item.children, id)) return found;
    }
    return nullptr;
}

// A pop-up holding two commands and a separator counts as 3: itself and the commands.
int CountItems(const std::vector<MenuItem>& items) {
    int n = 0;
    for (const MenuItem& item : items)
        if (!(item.flags & MF_SEPARATOR)) n += 1 + CountItems(item.children);
    return n;
}

}  // namespace

HMENU LoadMenu(HINSTANCE instance, int id) {
    const RES_MENU* t = FindMenuTemplate(instance, id);
    if (!t) return nullptr;
    auto menu = std::make_unique<MenuTag>();
    // The flat template: each entry goes under the last entry one level up.
    std::vector<std::vector<MenuItem>*> levels{&menu->items};
    for (int i = 0; i < t->itemCount; ++i) {
        const RES_MENU_ITEM& e = t->items[i];
        // An entry may go at most one level below the last pop-up's own. Level 1 right after a
        // plain command at level 0 finds only one open list and fails; the unique_ptr then frees
        // the partial tree.
        if (e.level < 0 || static_cast<size_t>(e.level) >= levels.size()) return nullptr;  // broken template
        // Closes the lists deeper than this entry. It must come before the push_back below, which
        // can move the items of this list and leave pointers to their children dangling. For
        // levels 0 (pop-up), 1, 1, 0 the open lists number 1, 2, 2, 1 here.
        levels.resize(static_cast<size_t>(e.level) + 1);
        std::vector<MenuItem>& into = *levels.back();
        into.push_back({e.id, e.text ? e.text : "", e.flags, {}});
        if (e.flags & MF_POPUP) levels.push_back(&into.back().children);
    }
    return menu.release();
}

bool DestroyMenu(HMENU menu) {
    if (!menu) return false;
    delete menu;
    return true;
}

int EnableMenuItem(HMENU menu, UINT id, UINT flags) {
    if (!menu) return -1;
    int previous = 0;
    {
        // The lock covers only this block, so that MenuChanged runs without it and a backend can
        // call GetMenuEntries from there.
        std::lock_guard<std::mutex> lock(g_mutex);
        MenuItem* item = FindItem(menu->items, id);
        if (!item) return -1;
        previous = static_cast<int>(item->flags & (MF_GRAYED | MF_DISABLED));
        // Only the two enable bits are replaced; the check mark and the item's kind stay. Passing
        // neither bit enables the item.
        item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    }
    // A display showing the menu's bar greys or lights the item there at once.
    if (previous != static_cast<int>(flags & (MF_GRAYED | MF_DISABLED))) CurrentUiBackend().MenuChanged(menu);
    return previous;
}

int CheckMenuItem(HMENU menu, UINT id, UINT flags) {
    if (!menu) return -1;
    std::lock_guard<std::mutex> lock(g_mutex);
    MenuItem* item = FindItem(menu->items, id);
    if (!item) return -1;
    int previous = static_cast<int>(item->flags & MF_CHECKED);
    item->flags = (item->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

// The last argument is ignored: the lookup is by command id alone.
int GetMenuState(HMENU menu, UINT id, UINT) {
    if (!menu) return -1;
    std::lock_guard<std::mutex> lock(g_mutex);
    MenuItem* item = FindItem(menu->items, id);
    // 0 means present, enabled and unchecked, so an absent item must be told apart by -1.
    return item ? static_cast<int>(item->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) : -1;
}

std::string GetMenuItemText(HMENU menu, UINT id) {
    if (!menu) return {};
    std::lock_guard<std::mutex> lock(g_mutex);
    MenuItem* item = FindItem(menu->items, id);
    return item ? item->text : std::string();
}

int GetMenuItemTotal(HMENU menu) {
    if (!menu) return 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    return CountItems(menu->items);
}

namespace {
// Copies texts and children at every depth, so the result stays valid after the menu changes or is
// destroyed.
std::vector<MENU_ENTRY> CopyEntries(const std::vector<MenuItem>& items) {
    std::vector<MENU_ENTRY> out;
    out.reserve(items.size());
    for (const MenuItem& item : items) out.push_back({item.id, item.text, item.flags, CopyEntries(item.children)});
    return out;
}
}  // namespace

std::vector<MENU_ENTRY> GetMenuEntries(HMENU menu) {
    if (!menu) return {};
    std::lock_guard<std::mutex> lock(g_mutex);
    return CopyEntries(menu->items);
}

HACCEL LoadAccelerators(HINSTANCE instance, int id) {
    const RES_ACCEL_TABLE* t = FindAcceleratorTable(instance, id);
    if (!t) return nullptr;
    auto* table = new AccelTag;
    // The table keeps its own copy of the entries, which DestroyAcceleratorTable frees with it.
    table->entries.assign(t->entries, t->entries + t->count);
    return table;
}

bool DestroyAcceleratorTable(HACCEL table) {
    if (!table) return false;
    delete table;
    return true;
}

int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg) {
    if (!table || !msg || !hwnd) return 0;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return 0;
    // GetKeyState returns -32768 for a key that is down, hence the test for a negative value.
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0;
    for (const RES_ACCEL& e : table->entries) {
        if (!(e.flags & FVIRTKEY) || e.key != msg->wParam) continue;
        // Modifiers must agree exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
        if (((e.flags & FSHIFT) != 0) != shift || ((e.flags & FCONTROL) != 0) != control ||
            ((e.flags & FALT) != 0) != alt)
            continue;
        // Sent rather than posted, so the command has been handled by the time 1 is returned. The
        // first matching entry ends the search.
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(e.command, 1), 0);
        return 1;
    }
    return 0;
}

}  // namespace plat
