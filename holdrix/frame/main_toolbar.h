// The main toolbar across the top of the main window: one toolbar object whose buttons are
// the same on every screen; only their states differ (Screen kinds name which record,
// class-page or preview screen it currently serves).
//   MainToolbar / CurrentToolbar   the one toolbar object (null before the main window)
//   CurrentToolbarKind             kStartToolbar, kRecordToolbarX/D, kClassPageToolbar,
//                                  kPreviewToolbar: the screen the toolbar (and menu) serves
//   MainButtonStates               the saved state of each button in layout order: the main
//                                  window's command state table
//   MAIN_BUTTON_LAYOUT / MainToolbarLayout   the layout table for a wide or narrow screen
//   MainToolbarPositions           where its buttons go in a given width (rows as needed)
//   CreateMainToolbar / BuildMainToolbar / SaveMainButtonStates / DestroyMainToolbar
//   MainToolbarHeight
#pragma once

#include <vector>

#include "holdrix/base/toolbar.h"
#include "holdrix/frame/main_window.h"
#include "platform/ui/ui_types.h"

enum ToolbarKind { kStartToolbar = 0, kRecordToolbarX, kRecordToolbarD, kClassPageToolbar, kPreviewToolbar };

extern TOOLBAR_TYPE* MainToolbar;
extern TOOLBAR_TYPE* CurrentToolbar;
extern int CurrentToolbarKind;
inline std::uint8_t (&MainButtonStates)[kCommandStateCount] = CommandState;

struct MAIN_BUTTON_LAYOUT {
    int id;
    int caption;     // string id, 0 for none
    int picture;     // toolbar picture, -1 for the spacer
    int fixedState;  // 0: the saved state
    int value;       // 1 opens and 2 closes a framed group
};

std::vector<MAIN_BUTTON_LAYOUT> MainToolbarLayout(bool wide);
// The top-left corner of each button of a layout in a toolbar `width` pixels wide: one row
// while it fits, else framed groups wrapped onto further rows.
std::vector<plat::POINT> MainToolbarPositions(const std::vector<MAIN_BUTTON_LAYOUT>& layout, int width);

int CreateMainToolbar(plat::HWND main);
void BuildMainToolbar(plat::HWND main);
void SaveMainButtonStates();
void DestroyMainToolbar();
int MainToolbarHeight();
