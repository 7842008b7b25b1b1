// The program's six window classes.
//   RegisterWindowClass      registers one; on failure "Registration Class: %s" under
//                            "FATAL ERROR !" (plain system box) and 0, else 1
//   RegisterProgramClasses   all six, main class first; 0 at the first failure
// The class names (kMainClassName, kDrawClassName, ...) are in frame_state.h.
#pragma once

#include "holdrix/base/frame_state.h"
#include "platform/ui/window.h"

int RegisterWindowClass(const plat::WNDCLASS& cls);
int RegisterProgramClasses(plat::HINSTANCE instance);
