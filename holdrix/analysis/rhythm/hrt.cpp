// The turbulence computed flag; no turbulence record exists before the view is built.
//   HrtComputed, ResetHrt2, FreeHrt2, HandleHrtPaneMouse
#include "holdrix/analysis/rhythm/hrt.h"

int HrtComputed = 0;

void ResetHrt2() { HrtComputed = 0; }
void FreeHrt2() { HrtComputed = 0; }
void HandleHrtPaneMouse(plat::HWND, plat::UINT, plat::WPARAM, plat::LPARAM) {}
