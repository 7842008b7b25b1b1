// The command dispatcher: every menu item, accelerator, toolbar button and internal request
// reaches DispatchCommand as a command id.
//   DispatchCommand     (main window, wParam, lParam): gates, the common pre-step, the
//                       re-analysis guard, pane buttons, the command's own handling, post-steps;
//                       returns 0 (Import -1 when its record file cannot be opened)
//   COMMAND_CONTEXT     what a command's handling gets and gives back
//   HandleMenuCommand / HandleRecordRoad / HandleInternalCommand   step 5 by id range
//                       (menu_commands.cpp, record_roads.cpp, internal_commands.cpp); each
//                       returns kNoEntry when the id is not its own
//   SaveStTrendEdits    writes pending ST trend edits back (and frees the ST record when asked)
//   RunViewCommand      the common road of the view commands (status, journal, mode, buttons)
//   ExitTransferWaitMs  how long Exit waits for a broken-off database transfer to stop
#pragma once

#include "holdrix/frame/command_ids.h"
#include "holdrix/frame/dispatch_state.h"
#include "platform/ui/ui_types.h"

struct COMMAND_CONTEXT {
    plat::HWND main = nullptr;
    int id = 0;
    plat::WPARAM wParam = 0;
    plat::LPARAM lParam = 0;
    plat::LRESULT result = 0;
};

// The outcome of a command's own handling.
enum CommandOutcome {
    kNoEntry = 0,   // the id has no entry here
    kEndsNormally,  // the post-steps follow
    kEndsEarly,     // returned early or a dialog was cancelled: no post-steps
};

extern unsigned ExitTransferWaitMs;

plat::LRESULT DispatchCommand(plat::HWND window, plat::WPARAM wParam, plat::LPARAM lParam);

int HandleMenuCommand(COMMAND_CONTEXT& c);
int HandleRecordRoad(COMMAND_CONTEXT& c);
int HandleInternalCommand(COMMAND_CONTEXT& c);

void SaveStTrendEdits(bool freeRecord);
// statusText may be null; journal may be null. Ends early (kEndsEarly) when no record is open.
int RunViewCommand(int id, const char* statusText, const char* journal, int modeX, int modeD);
