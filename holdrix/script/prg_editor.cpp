// The script editor's state: marks, edit record, program list and scroll positions.
//   PrgMarks, PrgEdit, PrgList, PrgScroll, InitPrgEditor, ResetPrgScroll
#include "holdrix/script/prg_editor.h"

#include <cstring>

PRG_MARKS PrgMarks;
PRG_EDIT PrgEdit;
std::vector<std::string> PrgList;
PRG_SCROLL PrgScroll;

void InitPrgEditor() {
    std::strcpy(PrgName, "prg001");
    PrgLoaded = 0;
    PrgChanged = 0;
    PrgMarks = PRG_MARKS{};
    PrgEdit = PRG_EDIT{};
    PrgList.clear();
}

void ResetPrgScroll() { PrgScroll = PRG_SCROLL{}; }
