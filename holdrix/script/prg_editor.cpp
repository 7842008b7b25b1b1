// The script editor's state: selection, edit states, program list and scroll positions.
//   PrgSelection, PrgEditState, PrgList, PrgScroll, InitPrgEditor, ResetPrgScroll,
//   ClearPrgMarks, HandlePrgMouse
#include "holdrix/script/prg_editor.h"

#include <cstring>

PRG_SELECTION PrgSelection;
int PrgEditState[2] = {};
std::vector<std::string> PrgList;
PRG_SCROLL PrgScroll;

void InitPrgEditor() {
    std::strcpy(PrgName, "prg001");
    PrgLoaded = 0;
    PrgChanged = 0;
    PrgSelection = PRG_SELECTION{};
    PrgEditState[0] = PrgEditState[1] = 0;
    PrgList.clear();
}

void ResetPrgScroll() { PrgScroll = PRG_SCROLL{}; }

// The grid marks and the command states belong to the editor screen, which is not built:
// only the selection is cleared here.
void ClearPrgMarks() { PrgSelection = PRG_SELECTION{}; }

void HandlePrgMouse(plat::HWND, plat::UINT, plat::WPARAM, plat::LPARAM) {}
