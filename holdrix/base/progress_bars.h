// The owner-drawn percentage bars and the progress dialogs' colours. The bars' painters
// (progress_bar_paint.cpp) reach the dialogs through DialogPainting (dialog_common.h).
//   SharedPercent           the program-wide percentage (0-100) that workers write and the
//                           bar of control 1039 shows
//   PercentBarLastWidth     that bar's last drawn width (each dialog with the bar resets it)
//   PercentBarCleared       whether its last draw had to clear a wider bar first
//   DrawPercentBar          control 1039: width x SharedPercent / 100; a shrinking bar is
//                           cleared first (settings colour 79), the bar is settings colour 63
//   DrawCopyBar             control 1230 of dialog 357: width x the copy job's percentage / 100
//   CopyBarLastWidth        the copy bar's last drawn width
//   ProgressDialogColors    the background colour answer of dialogs 357 and 272
//   kBarColorId / kBarBackgroundColorId   the settings colours 63 and 79
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/ui/dialog.h"
#include "platform/ui/ui_types.h"

constexpr int kBarColorId = 63;
constexpr int kBarBackgroundColorId = 79;

extern std::atomic<std::int16_t> SharedPercent;
extern int PercentBarLastWidth;
extern bool PercentBarCleared;  // the last draw cleared the control first
extern int CopyBarLastWidth;

void DrawPercentBar(plat::HWND dialog, int controlId, const plat::DRAWITEMSTRUCT* item);
void DrawCopyBar(plat::HWND dialog, int controlId, const plat::DRAWITEMSTRUCT* item);
// Dialog and static backgrounds of the progress dialogs: settings colour 79 (0 for other messages).
plat::INT_PTR ProgressDialogColors(plat::UINT message, plat::WPARAM wParam);
