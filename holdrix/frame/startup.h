// Start-up and shutdown of the program (WinMain) and the program-wide start state.
//   WorkingDirectory     the working directory stored at start-up (up to 250 characters)
//   WinMain              brings the program up, runs its message loop and takes it down;
//                        returns the exit code: the quit message's wParam after a normal run,
//                        -1 when another copy runs, 1 (a failure, so a script sees it) when
//                        the ini file is missing, a window class cannot be registered, the
//                        main window cannot be made or the accelerator table is missing
//   WaitCursor           the preview host's wait cursor (program cursor 167)
#pragma once

#include "platform/ui/ui_types.h"

extern char WorkingDirectory[251];
extern plat::HCURSOR WaitCursor;

int WinMain(void* instance, void* previousInstance, const char* commandLine, int showFlag);
