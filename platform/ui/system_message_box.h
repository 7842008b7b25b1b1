// The plain system message box: used where the program's own message box cannot run
// (start-up, the file layer, the copy helpers). It writes "caption: text" to stderr, adds
// the box to a capture that tests read and to the automation record ("message-box 0 ...").
// Headless (or while an automation script drives the program) the answer is OK unless a test
// queued another; at a display with an operator it is a modal dialog with the text and OK
// (the common dialog kSystemMessageBoxId), answered there.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/messages.h"

namespace plat {

struct ShownMessageBox {
    std::string caption;
    std::string text;
};

// Shows the box and returns the answer (IDOK, or a queued answer).
int SystemMessageBox(const std::string& text, const std::string& caption);

// Boxes shown since the last call, oldest first; the capture is emptied.
std::vector<ShownMessageBox> TakeShownMessageBoxes();
// Queues the answer of the next box (tests).
void QueueMessageBoxAnswer(int answer);
// Silences the stderr copy (tests that show boxes on purpose).
void SetMessageBoxEcho(bool echo);
// Boxes with an error caption ("ERROR", "Error!", "FATAL ERROR !", "FILE I/O", "HIBA!") whose
// copy went to stderr since the process started: a command-line tool that said such an error
// did not succeed, whatever its own work returned.
int ErrorBoxesEchoed();

}  // namespace plat
