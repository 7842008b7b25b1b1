// The command dispatcher: every menu item, accelerator, toolbar button and internal request
// reaches DispatchCommand as a command id.
//   DispatchCommand     (main window, wParam, lParam): gates, the common pre-step, the
//                       re-analysis guard, pane buttons, the command's own handling, post-steps;
//                       returns 0 (Import -1 when its record file cannot be opened)
//   COMMAND_CONTEXT     what a command's handling gets and gives back
//   HandleMenuCommand / HandleRecordRoad / HandleInternalCommand   step 5 by id range
//                       (menu_commands.cpp, record_roads.cpp, internal_commands.cpp); each
//                       returns kNoEntry when the id is not its own
//   COMMAND_ENTRY       a line of a handler table: the ids it takes, its gates, its handler
//   RunCommandTable     runs a command through a handler table (kNoEntry when no line takes it)
//   MenuCommandTable / InternalCommandTable   the two tables, for the checks on them
//   SaveStTrendEdits    writes pending ST trend edits back (and frees the ST record when asked)
//   RunViewCommand      the common road of the view commands (status, journal, mode, buttons)
//   IsPlainViewCommand  a view command that only shows its screen (menu_commands.cpp)
//   ExitTransferWaitMs  how long Exit waits for a broken-off database transfer to stop
#pragma once

#include <span>

#include "holdrix/base/command_ids.h"
#include "holdrix/base/dispatch_state.h"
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

// The gates a handler table checks before the handler, in this order.
enum CommandGate : unsigned {
    kNoGate = 0,
    kNeedsRecord = 1,        // without an open record the command ends early
    kNeedsThirdChannel = 2,  // an open record of fewer than three channels ends it normally
};

using CommandHandler = int (*)(COMMAND_CONTEXT& c);

// The ids first..last go to `handle` once `gates` let them through.
struct COMMAND_ENTRY {
    int first;
    int last;
    unsigned gates;
    CommandHandler handle;
};

// Every line of a table takes at least one id, and no id reaches two lines.
constexpr bool CommandEntriesDisjoint(std::span<const COMMAND_ENTRY> table) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].first > table[i].last) return false;
        for (std::size_t j = i + 1; j < table.size(); ++j)
            if (table[i].first <= table[j].last && table[j].first <= table[i].last) return false;
    }
    return true;
}

// The handler of ids that are taken and need nothing more.
inline int NothingToDo(COMMAND_CONTEXT&) { return kEndsNormally; }

// A handler that only calls `Step` and ends normally.
template <auto Step>
int OnlyCall(COMMAND_CONTEXT&) {
    (void)Step();
    return kEndsNormally;
}

const COMMAND_ENTRY* FindCommandEntry(std::span<const COMMAND_ENTRY> table, int id);
int RunCommandTable(std::span<const COMMAND_ENTRY> table, COMMAND_CONTEXT& c);
std::span<const COMMAND_ENTRY> MenuCommandTable();
std::span<const COMMAND_ENTRY> InternalCommandTable();

extern unsigned ExitTransferWaitMs;

plat::LRESULT DispatchCommand(plat::HWND window, plat::WPARAM wParam, plat::LPARAM lParam);

int HandleMenuCommand(COMMAND_CONTEXT& c);
int HandleRecordRoad(COMMAND_CONTEXT& c);
int HandleInternalCommand(COMMAND_CONTEXT& c);

void SaveStTrendEdits(bool freeRecord);
// statusText may be null; journal may be null. Ends early (kEndsEarly) when no record is open.
int RunViewCommand(int id, const char* statusText, const char* journal, int modeX, int modeD);
bool IsPlainViewCommand(int id);
