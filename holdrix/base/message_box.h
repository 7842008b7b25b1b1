// The program's message box and the wrapper every modal dialog runs through.
//   ShowMessageBox      caption and text in dialog 277 (kind 0, OK) or 262 (kind 1 plain,
//                       any other kind warning; OK and Cancel); 1 for OK, 2 for Cancel or close
//   AskSaveOrDiscard    caption and text in dialog 287 (Save, Discard, Cancel): 1 for Save,
//                       kAnswerDiscard for Discard, 2 for Cancel or close
//   RunDialog           a modal dialog by template id, counted in OpenDialogCount
//   OpenDialogCount     modal dialogs open through RunDialog now (0: none)
//   PlainMessageProc / WarningMessageProc   the two message procedures
//   kPlainMessageColorId / kWarningMessageColorId   their settings colour ids (dialog and
//                       static backgrounds; the drawing layer paints with them)
//   kFocusRequestMessage  9001: beep and give the focus to the window in wParam (dialog_common.h)
// The caption and text are kept per thread while a box opens, so boxes that two threads
// show at the same moment each carry their own texts.
#pragma once

#include <atomic>

#include "platform/ui/ui_types.h"

constexpr plat::UINT kFocusRequestMessage = 9001;
constexpr int kPlainMessageColorId = 79;
constexpr int kWarningMessageColorId = 40;

extern std::atomic<int> OpenDialogCount;

constexpr int kAnswerDiscard = 3;

int ShowMessageBox(plat::HWND owner, const char* text, const char* caption, int kind);
int AskSaveOrDiscard(plat::HWND owner, const char* text, const char* caption);
plat::INT_PTR RunDialog(plat::HINSTANCE module, int templateId, plat::HWND owner, plat::DLGPROC procedure);

plat::INT_PTR PlainMessageProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
plat::INT_PTR WarningMessageProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
