// The exit code of a command-line tool: an error the libraries said on stderr (a message box
// with an error caption, echoed) makes a run that otherwise ended well a failure, so that no
// tool exits 0 after an error it printed.
//   ToolExitCode
#pragma once

#include "platform/ui/system_message_box.h"

inline int ToolExitCode(int code) { return code == 0 && plat::ErrorBoxesEchoed() > 0 ? 1 : code; }
