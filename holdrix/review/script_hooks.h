// What the review screens ask of the script screen above them: the contents of its panes
// (views 106 to 111) inside the framed wrapper, and the close of its program when its screen
// mode (29) is left. The script fills the table in when the program starts
// (InstallScriptHooks, script/prg_program.h, from the frame's start-up); without it the panes
// show their frame alone and leaving the mode closes nothing.
//   SCRIPT_HOOKS / ScriptHooks   the table the script fills in
//   DrawScriptPaneContents       a script pane's title and content in its client rectangle
//   CloseScriptProgram           the loaded program closed (asking to save it when changed)
#pragma once

#include "holdrix/review/draw_pane.h"
#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

struct SCRIPT_HOOKS {
    void (*drawPane)(DRAW_WIN_TYPE* pane, plat::HDC dc, const plat::RECT& rect) = nullptr;
    int (*closeProgram)() = nullptr;
};

inline constinit SCRIPT_HOOKS ScriptHooks{};

inline void DrawScriptPaneContents(DRAW_WIN_TYPE* pane, plat::HDC dc, const plat::RECT& rect) {
    if (ScriptHooks.drawPane) ScriptHooks.drawPane(pane, dc, rect);
}
inline void CloseScriptProgram() {
    if (ScriptHooks.closeProgram) ScriptHooks.closeProgram();
}
