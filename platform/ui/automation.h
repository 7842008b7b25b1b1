// Headless automation: a script answers the modal dialogs and drives the program, and a
// record keeps what was shown. The same script form drives a test of one dialog and a whole
// headless program run.
//
// Script format: one step per line; blank lines and lines starting with '#' are ignored;
// numbers are decimal; <text> is the rest of the line (may be empty).
//   dialog <id>          wait until a modal dialog built from template <id> is the innermost
//                        dialog of its thread and not yet answered; it becomes the target of
//                        the item steps that follow (until it ends; then the previous target)
//   ended <id>           wait until every dialog of template <id> that a "dialog" step
//                        answered has ended (the work behind it is done)
//   set <item> <text>    type <text> into an edit item of the target (its text limit applies;
//                        a read-only edit refuses), or set a static item's text
//   check <item> <0|1>   set a check box or radio button and notify the dialog as a click does
//   select <item> <n>    select entry n (from 0) of a list or combo box and notify the change
//   click <item>         press a button: the dialog gets WM_COMMAND <item> (BN_CLICKED)
//   close                close the target dialog (WM_CLOSE)
//   command <id>         post WM_COMMAND <id> to the main window
//   key <mods> <vk>      press a key in the main window: <mods> "-" or words joined by '+'
//                        (ctrl, alt, shift); <vk> a virtual-key number (F1 = 112)
//   char <text>          type characters (WM_CHAR) into the main window
//   mouse <act> <x> <y>  a mouse action at a point of the main window's client area: <act> is
//                        down, up, dblclk (left button), rdown, rup (right button) or move; the
//                        window under the point gets it in its own client coordinates (or the
//                        window holding the capture), with the buttons held as the script left them
//   snapshot <file>      save the image of the target dialog (the main window when there is
//                        none) as PNG, once its pending paints are done (needs the drawing layer);
//                        "snapshot main <file>" saves the main window's even under a dialog
//   closing <id> <file>  save the image of the next dialog of template <id> as it is when it
//                        ends (its pending paints done), for a dialog that the program ends by
//                        itself before a "snapshot" step could catch it; the script goes on at once
//   until <item> <text>  wait until item <item> of the target (a child of the main window when
//                        there is no target) shows a text that contains <text>
//   shows <item> <rrggbb>  wait until item <item> (found as by "until") shows a pixel of the
//                        colour <rrggbb> (hex) in its window's image, as painted: an owner-drawn
//                        bar that has begun to fill (needs the drawing layer)
//   wait <ms>            let <ms> of clock time pass while the loops run (under the test clock
//                        the script advances it in steps of at most 10 ms)
//   timeout <ms>         the longest real time any later step may wait for its moment
//                        (default 10000); a step that waits longer abandons the script
// An item step waits while another modal dialog is open above its target (the operator could
// not reach the target either). Once every step ran, a dialog that no step answered and that
// is still open after the timeout abandons the script as well, unless an operator sits at a
// display (headless, only the program itself could end it, as a progress dialog ends).
// Abandoning records an "error" entry naming the step, ends every modal dialog of the
// process (a worker's box too) with IDCANCEL and posts WM_QUIT to the main window's thread,
// with 1 when a step (or a dialog after the last step) waited past the time-out and 3 when the
// script cannot go on otherwise, so a run never hangs. Headless, a dialog that opens after
// that and is still open after the timeout ends with IDCANCEL: nothing is left to answer it.
// The watchdog (started by a
// program run) holds the time-outs where no loop asks for the next step: it abandons a step
// that has waited twice its time-out, and calls its `stuck` handler when the run is still
// there twice the time-out after the abandonment.
//
// The record (one per process, kept whether or not a script runs), in order: "dialog <id>"
// when a dialog opens, "end <id> <result>" when it ends, "message-box <dialog id> <caption> |
// <text>" for each message box as its items show it (dialog id 0 for the plain system box),
// "command <id>" for each command the script posted, "snapshot <file>" for each image saved,
// "error <text>" when it was abandoned.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ui_types.h"

namespace plat {

struct AutomationEntry {
    std::string kind;  // "dialog", "end", "message-box", "command", "error"
    int id = 0;
    INT_PTR result = 0;
    std::string caption;
    std::string text;
};

// Parses and installs a script (replacing any other); false with `error` set when a line
// cannot be read (nothing is installed then).
bool SetAutomationScript(const std::string& script, std::string* error);
// The script of a file, parsed to check it: false with `error` set for a missing file, a
// folder, a file that can't be read, a line that can't be read or a script of no step.
bool ReadAutomationScriptFile(const std::string& path, std::string* script, std::string* error);
// The file's script installed (ReadAutomationScriptFile's refusals, nothing installed then).
bool LoadAutomationScriptFile(const std::string& path, std::string* error);
// Removes the script (steps not run are dropped); the record stays.
void ClearAutomationScript();
bool AutomationActive();    // a script is installed and has steps left
bool AutomationFinished();  // a script was installed and every step ran
bool AutomationFailed();    // the script was abandoned
// The abandonment's exit code (1 a time-out, 3 otherwise; 0 while not abandoned) and its
// "error" text, which names the step.
int AutomationExitCode();
std::string AutomationError();
// The watchdog thread (one a process); `stuck` gets the error text, on the watchdog's thread.
void StartAutomationWatchdog(void (*stuck)(const std::string& why));
void StopAutomationWatchdog();
// The window that "command", "key" and "char" steps address.
void SetAutomationMainWindow(HWND hwnd);

// Record access: entries since the last take, oldest first (the record is emptied).
std::vector<AutomationEntry> TakeAutomationRecord();
std::string FormatAutomationEntry(const AutomationEntry& entry);
// Adds an entry (the message boxes report themselves through this).
void RecordAutomationEntry(const AutomationEntry& entry);
void RecordMessageBox(int dialogId, const std::string& caption, const std::string& text);

// Called by the loops when this thread has nothing else to do; runs at most one step.
// Returns true when it did something (the caller looks at its queue again at once).
bool RunAutomationStep();
// How long a loop that found nothing to do may block before the script needs it again: until
// a "wait" step's time has passed or a waiting step's time-out (or an unanswered dialog's)
// comes; -1 when only something happening (a message, a send, a window change) can move it.
int AutomationWaitMs();

}  // namespace plat
