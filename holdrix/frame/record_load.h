// Opening a record as the current document, and the main window's record title.
//   RecordLoading    1 while LoadEcgRecord runs
//   LoadEcgRecord    converts an older record, first-open processing, the working files,
//                    the document, the toolbar and menus; 1 when the record was opened
//   SetMainTitle     patient and date in status item 3 and the window title
//   InstallFrameHooks   fills in FrameHooks (frame_hooks.h) with the frame's calls, and has the
//                    patients and the script fill in the hooks of the floors below them
//                    (InstallPatientHooks, InstallScriptHooks); done when the frame is part of
//                    the program and again by WinMain
#pragma once

#include "platform/ui/ui_types.h"

extern int RecordLoading;

int LoadEcgRecord(plat::HWND window);
void SetMainTitle();
void InstallFrameHooks();
