// The plain system message box, its capture and its queued answers.
#include "platform/ui/system_message_box.h"

#include "platform/kernel/paths.h"
#include "platform/ui/automation.h"
#include "platform/ui/backend.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_fit.h"
#include "platform/ui/end_signals.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

#include <cctype>
#include <cstdio>
#include <deque>
#include <mutex>

namespace plat {
namespace {
// Shows a plain message and returns an answer, by one of three routes. Every box is first recorded
// for automation and added to the capture, and echoed to stderr unless silenced. A queued answer
// is then used up if there is one; otherwise the box answers IDOK by itself, or opens a modal
// dialog when an operator is at a display. The mutex guards the capture, the answers and the echo
// state, and is released before the dialog runs, since it is not recursive and a box shown
// meanwhile needs it.
std::mutex g_mutex;
std::vector<ShownMessageBox> g_shown;
std::deque<int> g_answers;
bool g_echo = true;
int g_errorsEchoed = 0;

// Ignores case and matches anywhere in the caption: "Error!" becomes "ERROR!" and counts.
bool IsErrorCaption(const std::string& caption) {
    std::string upper;
    // The cast matters because toupper is undefined for negative char values, which UTF-8 bytes
    // can give.
    for (char c : caption) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper.find("ERROR") != std::string::npos || upper.find("HIBA") != std::string::npos ||
           upper.find("FILE I/O") != std::string::npos;
}
}  // namespace

namespace {

// Holds pointers only; the strings live in SystemMessageBox, which stays in DialogBoxParam until
// the dialog has ended.
struct BoxTexts {
    const std::string* text;
    const std::string* caption;
};

INT_PTR BoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* texts = reinterpret_cast<const BoxTexts*>(lParam);
        SetWindowText(dialog, texts->caption->c_str());
        SetDlgItemText(dialog, kSystemMessageText, texts->text->c_str());
        FitDialogToItemText(dialog, kSystemMessageText);
        return 1;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        // Cancel ends the box with IDOK too, as OK is the only answer it offers.
        EndDialog(dialog, IDOK);
        return 1;
    }
    return 0;
}

}  // namespace

int SystemMessageBox(const std::string& text, const std::string& caption) {
    RecordMessageBox(0, caption, text);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_echo) {
            std::fprintf(stderr, "[%s] %s\n", caption.c_str(), NativePathsInText(text).c_str());
            // Counted only when echoed, so a silenced error box leaves the count alone.
            if (IsErrorCaption(caption)) ++g_errorsEchoed;
        }
        g_shown.push_back({caption, text});
        if (!g_answers.empty()) {
            int answer = g_answers.front();
            g_answers.pop_front();
            return answer;
        }
    }
    // An operator at a display reads it and answers; a scripted run goes on as headless, and
    // so does a run the system asked to end (said on stderr above; nobody may be there).
    if (!CurrentUiBackend().Interactive() || AutomationActive() || AutomationFinished() || EndSignal() != 0)
        return IDOK;
    // The table must be in place before DialogBoxParam looks up the template in that module.
    SetCommonDialogResources(CommonDialogTable());
    BoxTexts texts{&text, &caption};
    DialogBoxParam(GetModuleHandle(kCommonDialogModule), kSystemMessageBoxId, GetForegroundWindow(), BoxProc,
                   reinterpret_cast<LPARAM>(&texts));
    return IDOK;
}

int ErrorBoxesEchoed() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_errorsEchoed;
}

std::vector<ShownMessageBox> TakeShownMessageBoxes() {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<ShownMessageBox> out;
    out.swap(g_shown);
    return out;
}

void QueueMessageBoxAnswer(int answer) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_answers.push_back(answer);
}

void SetMessageBoxEcho(bool echo) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_echo = echo;
}

}  // namespace plat
