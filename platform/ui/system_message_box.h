// The plain system message box: used where the program's own message box cannot run
// (start-up, the file layer, the copy helpers). Headless, it writes "caption: text" to
// stderr and adds the box to a capture that tests read; the answer is OK unless a test
// queued another.
#pragma once

#include <string>
#include <vector>

namespace plat {

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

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

}  // namespace plat
