// The program's six window classes.
//   RegisterWindowClass      registers one; on failure "Registration Class: %s" under
//                            "FATAL ERROR !" (plain system box) and 0, else 1
//   RegisterProgramClasses   all six, main class first; 0 at the first failure
//   kMainClassName           " Corventa " (blank, the product word, blank): class and title
#pragma once

#include "platform/ui/window.h"

constexpr const char* kMainClassName = " Corventa ";
constexpr const char* kDrawClassName = "DrawClass";
constexpr const char* kPrintClassName = "PrintClass";
constexpr const char* kToolbarClassName = "ToolbarClass";

int RegisterWindowClass(const plat::WNDCLASS& cls);
int RegisterProgramClasses(plat::HINSTANCE instance);
