// The end the system asks of the program: SIGTERM (a logout, a service stop, `timeout`),
// SIGHUP (its terminal or session gone) and SIGINT (Ctrl+C) end it the way a lost display
// does, not as a kill: every open dialog ends as Cancel and the main window is closed, so the
// program takes its own way out (working files written back, the journal's lines).
//   WatchEndSignals        takes the three signals for the main window `main`: a handler only
//                          notes the signal and writes a byte into a pipe (all it may do); a
//                          watcher thread reading the pipe does the rest
//   HoldEndSignals         from here on a signal is only noted (the program is on its way out:
//                          the dialogs of its write-back must run to their end)
//   StopWatchingEndSignals the signals' earlier action again, the watcher ended, the signal forgotten
//   EndSignal              the first signal taken while watched (0: none); a later one changes nothing
//   EndSignalName          "SIGTERM", "SIGHUP", "SIGINT"
#pragma once

#include "platform/ui/ui_types.h"

namespace plat {

bool WatchEndSignals(HWND main);
void HoldEndSignals();
void StopWatchingEndSignals();
int EndSignal();
const char* EndSignalName(int signal);

}  // namespace plat
