// The script editor's state, as start-up, shutdown and the review panes reach it.
//   PrgName / PrgLoaded / PrgChanged
//   InitPrgEditor / ClosePrgProgram / HandlePrgMouse
#pragma once

#include "platform/ui/ui_types.h"

extern char PrgName[64];
extern int PrgLoaded;
extern int PrgChanged;

void InitPrgEditor();
void ClosePrgProgram();
void HandlePrgMouse(plat::HWND pane, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
