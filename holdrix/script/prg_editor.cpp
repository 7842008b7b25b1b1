// The script program's name and flags: "prg001", nothing loaded, nothing changed.
//   PrgName, PrgLoaded, PrgChanged, InitPrgEditor, ClosePrgProgram, HandlePrgMouse
#include "holdrix/script/prg_editor.h"

#include <cstring>

char PrgName[64] = {};
int PrgLoaded = 0;
int PrgChanged = 0;

void InitPrgEditor() {
    std::strcpy(PrgName, "prg001");
    PrgLoaded = 0;
    PrgChanged = 0;
}

void ClosePrgProgram() {
    PrgLoaded = 0;
    PrgChanged = 0;
}

void HandlePrgMouse(plat::HWND, plat::UINT, plat::WPARAM, plat::LPARAM) {}
