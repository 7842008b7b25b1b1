// Menus and accelerator tables loaded by resource id.
//   LoadMenu / DestroyMenu / EnableMenuItem / CheckMenuItem / GetMenuState / GetMenuItemText
//   GetMenuEntries   the whole tree as it stands now (a display draws the menu bar from it)
//   LoadAccelerators / DestroyAcceleratorTable / TranslateAccelerator
// Menu items are found by command id anywhere in the menu's tree.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ui_types.h"

namespace plat {

HMENU LoadMenu(HINSTANCE instance, int id);
bool DestroyMenu(HMENU menu);
// Returns the item's previous state (MF_GRAYED / MF_DISABLED bits), -1 when the item is absent.
int EnableMenuItem(HMENU menu, UINT id, UINT flags);
// Returns the previous check state (MF_CHECKED or 0), -1 when the item is absent.
int CheckMenuItem(HMENU menu, UINT id, UINT flags);
// MF_GRAYED / MF_DISABLED / MF_CHECKED bits of the item, -1 when absent.
int GetMenuState(HMENU menu, UINT id, UINT flags);
std::string GetMenuItemText(HMENU menu, UINT id);
// How many items (pop-ups and commands, separators excluded) the menu holds in all.
int GetMenuItemTotal(HMENU menu);

// One item of a menu: a command (id), a pop-up (MF_POPUP, with children) or a separator.
// The text marks the underlined letter with '&' and may carry the accelerator after a tab.
struct MENU_ENTRY {
    int id = 0;
    std::string text;
    UINT flags = 0;
    std::vector<MENU_ENTRY> children;
};
std::vector<MENU_ENTRY> GetMenuEntries(HMENU menu);

HACCEL LoadAccelerators(HINSTANCE instance, int id);
bool DestroyAcceleratorTable(HACCEL table);
// A WM_KEYDOWN / WM_SYSKEYDOWN whose key and modifiers (GetKeyState) match an entry becomes
// WM_COMMAND (id, high word 1) sent to hwnd; returns 1 when it took the message, else 0.
int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg);

}  // namespace plat
