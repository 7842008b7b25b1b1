// The painters of the script screen's panes (views 106 to 111), called inside the framed
// wrapper of the review screens, which draws the pane's outer frame. Each paints its title
// bar and content in the pane's client pixels from its top-left corner (the mode's margin
// does not shift them).
//   DrawScriptPane     the pane of its view type (the review screens' hook, script_hooks.h)
//   DrawSysVarPane / DrawSysDefPane / DrawUserVarPane / DrawSysOutPane   the four lists
//   DrawFunctionPane   the instruction being edited (prg_function_pane.cpp)
//   DrawPrgMainPane    by the screen mode: 5 DrawPrgGrid, 6 DrawDisplayPane, 8 DrawRunPane
//   DrawPrgGrid        the program grid (prg_grid_paint.cpp)
//   DrawRunPane        the run pane: its title alone
//   DrawDisplayPane    legend, scatter map, bar displays A and B, trends (prg_display.cpp)
//   DrawPrgPaneTitle   the title bar every script pane begins with
//   PRG_LIST_LINE / PrgListLine   the variable a line of a list pane names
//   kPrgListTop / kPrgListStep / kPrgListX   where the list lines stand
//   PrgColour...       the settings colours the script panes draw with
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

struct DRAW_WIN_TYPE;

constexpr int kPrgListTop = 25;
constexpr int kPrgListStep = 14;
constexpr int kPrgListX = 6;

void DrawScriptPane(DRAW_WIN_TYPE* pane, plat::HDC dc, const plat::RECT& rect);
void DrawSysVarPane(plat::HDC dc, const plat::RECT& rect);
void DrawSysDefPane(plat::HDC dc, const plat::RECT& rect);
void DrawUserVarPane(plat::HDC dc, const plat::RECT& rect);
void DrawSysOutPane(plat::HDC dc, const plat::RECT& rect);
void DrawFunctionPane(plat::HDC dc, const plat::RECT& rect);
void DrawPrgMainPane(DRAW_WIN_TYPE* pane, plat::HDC dc, const plat::RECT& rect);
void DrawPrgGrid(DRAW_WIN_TYPE* pane, plat::HDC dc, const plat::RECT& rect);
void DrawRunPane(plat::HDC dc, const plat::RECT& rect);
void DrawDisplayPane(DRAW_WIN_TYPE* pane, plat::HDC dc, const plat::RECT& rect);
void DrawPrgPaneTitle(plat::HDC dc, const plat::RECT& rect, const char* title);

// The variable on line `line` (from the table's start, or the user pane's n-th variable in
// use) of list pane 0..3: its table kind (10 .. 14) and index; kind 0 when there is none.
struct PRG_LIST_LINE {
    int kind = 0;
    int index = 0;
};
PRG_LIST_LINE PrgListLine(int listPane, int line);
// The number of lines list pane 0..3 has (12, 7, the user variables in use, 10).
int PrgListSize(int listPane);

plat::COLORREF PrgFrameColour();
plat::COLORREF PrgTitleColour();
plat::COLORREF PrgTextColour();
plat::COLORREF PrgBackColour();
plat::COLORREF PrgMarkColour();
