// The script panes' painters in their least form: the framed pane stays as the wrapper drew it.
//   DrawSysVarPane, DrawSysDefPane, DrawUserVarPane, DrawSysOutPane, DrawFunctionPane, DrawPrgMainPane
#include "holdrix/script/prg_panes.h"

void DrawSysVarPane(plat::HWND, plat::HDC, int, int, int) {}
void DrawSysDefPane(plat::HWND, plat::HDC, int, int, int) {}
void DrawUserVarPane(plat::HWND, plat::HDC, int, int, int) {}
void DrawSysOutPane(plat::HWND, plat::HDC, int, int, int) {}
void DrawFunctionPane(plat::HWND, plat::HDC, int, int, int) {}
void DrawPrgMainPane(plat::HWND, plat::HDC, const plat::RECT&) {}
