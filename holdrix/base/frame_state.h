// Program-wide state of the main window that the frame's small windows share.
//   MainWindow            the main window (set by its creation, cleared by its destruction);
//                         toolbar commands are posted to it and hover labels drawn on it
//   LastActivityTime / ActivityFlag / LastInputPosition   what MarkUserActivity keeps for
//                         the idle timer: tick of the last input, 1 after input since the
//                         last idle write-back, the packed position last seen
//   MarkUserActivity      every window procedure calls it with the lParam of its mouse and
//                         key messages
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/ui/ui_types.h"

extern plat::HWND MainWindow;
extern std::atomic<std::uint32_t> LastActivityTime;
extern std::atomic<std::int16_t> ActivityFlag;
extern plat::LPARAM LastInputPosition;

void MarkUserActivity(plat::LPARAM position);
