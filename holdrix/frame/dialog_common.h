// What the program's message-style dialogs share.
//   DialogColorAnswer     the answer to the dialog and static colour requests: the pool brush
//                         of a settings colour, which also becomes the text background
//   HandleDialogActivity  typing and mouse moves mark user activity; the focus request 9001
//                         beeps and gives the focus to the window in wParam
#pragma once

#include "platform/ui/ui_types.h"

// 0 for any message other than the two colour requests.
plat::INT_PTR DialogColorAnswer(plat::UINT message, plat::WPARAM wParam, int colorId);
// True when the message was one of those it handles.
bool HandleDialogActivity(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
