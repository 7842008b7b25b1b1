// hx-screen's run: the program's frame brought up headless in a scratch copy of the runtime
// tree, an analysed recording opened by Open Data, a screen mode entered by its command, the
// steps run and the main window saved.
//   SCREEN_REQUEST / RunScreen / ParseStep
#pragma once

#include <string>
#include <vector>

struct SCREEN_STEP {
    enum Kind { kCommand, kMouse } kind = kCommand;
    int id = 0;        // command id, or the pane of a mouse step
    int pane = -1;     // command: the pane whose window is lParam (-1: 0)
    int high = 0;      // command: the high word of wParam (a two-state button's new state)
    int message = 0;   // mouse: WM_LBUTTONDOWN ...
    int x = 0, y = 0;  // mouse: client point; negative counts from the right or bottom edge
};

struct SCREEN_REQUEST {
    int width = 1280, height = 1024;
    bool layout = false;
    bool toolbar = false;  // --toolbar: the main toolbar's buttons
    int callsPane = -1;
    std::string callsFile;
    std::string textsFile;  // --texts: every text of one more paint of the whole window
    std::vector<SCREEN_STEP> steps;
    bool save = false;
    std::string program;  // --prg: a program chosen in the program list when mode 29 opens
    std::string answers;  // --answers: an automation script that answers the steps' dialogs
    std::string recording;
    int mode = 0;
    std::string out;
};

// "command:ID[:PANE[:HIGH]]" or "mouse:PANE:BUTTON:X:Y" (BUTTON ldown, lup, rdown, rup).
bool ParseStep(const std::string& text, SCREEN_STEP* step);
// The exit code: 0 done, 1 failed (said on stderr).
int RunScreen(const SCREEN_REQUEST& request, const std::string& runtimeTree);
