// Start-up and shutdown of the program (WinMain); the start state it sets (WorkingDirectory,
// WaitCursor) is in frame_state.h.
//   WinMain              brings the program up, runs its message loop and takes it down;
//                        returns the exit code: the quit message's wParam after a normal run,
//                        -1 when another copy runs, 1 (a failure, so a script sees it) when
//                        the ini file is missing, a window class cannot be registered, the
//                        main window cannot be made or the accelerator table is missing
#pragma once

#include "holdrix/base/frame_state.h"
#include "platform/ui/ui_types.h"

int WinMain(void* instance, void* previousInstance, const char* commandLine, int showFlag);
