// What the program's dialogs share.
//   DIALOG_TAIL / DialogTail   the common tail of a dialog procedure: WM_CLOSE posts the
//                              dialog's close command, WM_DRAWITEM goes to the dialog's item
//                              painter, the dialog and static colour requests answer with
//                              the dialog's settings colour, typing and mouse moves mark user
//                              activity and the focus request 9001 beeps and moves the focus
//   DialogColorAnswer     the answer to the dialog and static colour requests: the pool brush
//                         of a settings colour, which also becomes the text background
//   HandleDialogActivity  typing and mouse moves mark user activity; the focus request 9001
//                         beeps and gives the focus to the window in wParam
//   DIALOG_PAINTING / DialogPainting   the drawing half of the above: the colour answer and
//                         the progress bars' item painters (progress_bars.h). The program's
//                         drawing ground fills it in wherever it is linked in (dialog_painting.cpp,
//                         with the GDI pool); a tool that draws nothing leaves it empty, and
//                         its dialogs, never painted, are asked for no colour and no item
// A procedure handles its own messages and ends with `return DialogTail(...)`.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_types.h"

using DIALOG_DRAW_ITEM = void (*)(plat::HWND dialog, int controlId, const plat::DRAWITEMSTRUCT* item);

struct DIALOG_PAINTING {
    // The pool brush of a settings colour, which also becomes the DC's text background.
    plat::INT_PTR (*colorAnswer)(plat::HDC dc, int colorId) = nullptr;
    DIALOG_DRAW_ITEM percentBar = nullptr;  // DrawPercentBar
    DIALOG_DRAW_ITEM copyBar = nullptr;     // DrawCopyBar
};

inline constinit DIALOG_PAINTING DialogPainting{};

struct DIALOG_TAIL {
    int colorId = -1;                   // settings colour of the dialog and its statics; -1: none
    int closeCommand = plat::IDCANCEL;  // the command WM_CLOSE posts to the dialog
    DIALOG_DRAW_ITEM drawItem = nullptr;
};

plat::INT_PTR DialogTail(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                         const DIALOG_TAIL& tail);
// 0 for any message other than the two colour requests, and without the drawing ground.
plat::INT_PTR DialogColorAnswer(plat::UINT message, plat::WPARAM wParam, int colorId);
// True when the message was one of those it handles.
bool HandleDialogActivity(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
