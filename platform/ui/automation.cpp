// The automation script: parsing, the step engine the loops call when idle, and the record.
#include "platform/ui/automation.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "platform/kernel/clock.h"
#include "platform/ui/backend.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/painting_hook.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;

// The run's exit code when the script is abandoned: a step (or a dialog after the last step)
// that waited past the time-out, and a script that cannot go on otherwise.
constexpr int kTimedOutExit = 1;
constexpr int kCannotGoOnExit = 3;

struct Step {
    int line = 0;
    std::string verb;
    int a = 0;
    int b = 0;
    int c = 0;
    std::string text;
};

struct Engine {
    std::vector<Step> steps;
    size_t next = 0;
    bool installed = false;
    bool failed = false;
    int exitCode = 0;                 // of the abandonment
    std::string error;                // why it was abandoned
    Clock::time_point failedAt;
    Clock::time_point stepSince;      // when the current step became current
    int timeoutMs = 10000;
    bool stepStarted = false;
    std::chrono::steady_clock::time_point stepStart;
    std::uint32_t waitStartTick = 0;
    std::set<HWND> answered;
    std::vector<HWND> targets;
    HWND mainWindow = nullptr;
    int buttons = 0;  // mouse buttons held by the script's mouse steps
    // "closing" steps passed whose dialog has not ended yet: template id and file.
    std::vector<std::pair<int, std::string>> closing;
    // Once every step ran: the dialogs no step answered that were found innermost on their
    // thread, and since when.
    std::map<HWND, Clock::time_point> unanswered;
};

std::mutex g_mutex;  // engine and record; never held while a window procedure runs
Engine g_engine;
std::vector<AutomationEntry> g_record;

bool ParseInt(const std::string& word, int* out) {
    if (word.empty()) return false;
    size_t used = 0;
    try {
        *out = std::stoi(word, &used, 10);
    } catch (...) {
        return false;
    }
    return used == word.size();
}

bool ParseModifiers(const std::string& word, int* out) {
    *out = 0;
    if (word == "-") return true;
    std::stringstream parts(word);
    std::string part;
    while (std::getline(parts, part, '+')) {
        if (part == "ctrl") *out |= detail::kKeyControl;
        else if (part == "alt") *out |= detail::kKeyAlt;
        else if (part == "shift") *out |= detail::kKeyShift;
        else return false;
    }
    return true;
}

// The message of a mouse step's action.
bool MouseMessage(const std::string& word, int* message) {
    static const std::pair<const char*, UINT> kActions[] = {
        {"down", WM_LBUTTONDOWN}, {"up", WM_LBUTTONUP},   {"dblclk", WM_LBUTTONDBLCLK},
        {"rdown", WM_RBUTTONDOWN}, {"rup", WM_RBUTTONUP}, {"move", WM_MOUSEMOVE},
    };
    for (const auto& [name, msg] : kActions)
        if (word == name) {
            *message = static_cast<int>(msg);
            return true;
        }
    return false;
}

bool ParseScript(const std::string& script, std::vector<Step>* steps, std::string* error) {
    std::stringstream in(script);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        size_t start = raw.find_first_not_of(" \t");
        if (start == std::string::npos || raw[start] == '#') continue;
        std::string line = raw.substr(start);
        Step step;
        step.line = lineNumber;
        std::stringstream words(line);
        std::string first, second;
        words >> step.verb >> first;
        auto rest = [&](size_t skipWords) {
            size_t pos = 0;
            for (size_t i = 0; i < skipWords; ++i) {
                pos = line.find_first_not_of(" \t", pos);
                pos = line.find_first_of(" \t", pos);
                if (pos == std::string::npos) return std::string();
            }
            return pos + 1 <= line.size() ? line.substr(pos + 1) : std::string();
        };
        bool ok = true;
        const std::string& v = step.verb;
        if (v == "dialog" || v == "ended" || v == "click" || v == "command" || v == "wait" || v == "timeout") {
            ok = ParseInt(first, &step.a) && !(words >> second);
        } else if (v == "set") {
            ok = ParseInt(first, &step.a);
            step.text = rest(2);
        } else if (v == "check" || v == "select") {
            ok = ParseInt(first, &step.a) && (words >> second) && ParseInt(second, &step.b);
        } else if (v == "close") {
            ok = first.empty();
        } else if (v == "key") {
            ok = ParseModifiers(first, &step.b) && (words >> second) && ParseInt(second, &step.a);
        } else if (v == "char") {
            step.text = rest(1);
        } else if (v == "mouse") {
            std::string third;
            ok = MouseMessage(first, &step.b) && (words >> second) && ParseInt(second, &step.a) && (words >> third) &&
                 ParseInt(third, &step.c) && !(words >> second);
        } else if (v == "snapshot") {
            // "snapshot main <file>": the main window even while a dialog is the target.
            step.b = first == "main" ? 1 : 0;
            step.text = rest(step.b ? 2 : 1);
            ok = !step.text.empty();
        } else if (v == "until") {
            ok = ParseInt(first, &step.a);
            step.text = rest(2);
        } else if (v == "shows") {
            // "shows <item> <rrggbb>": the colour kept as COLORREF in b.
            unsigned long rgb = 0;
            char* end = nullptr;
            ok = ParseInt(first, &step.a) && (words >> second) && second.size() == 6;
            if (ok) rgb = std::strtoul(second.c_str(), &end, 16);
            ok = ok && end && *end == 0 && !(words >> second);
            step.b = static_cast<int>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));  // 0x00BBGGRR
        } else if (v == "closing") {
            ok = ParseInt(first, &step.a);
            step.text = rest(2);
            ok = ok && !step.text.empty();
        } else {
            ok = false;
        }
        if (!ok) {
            if (error) *error = "line " + std::to_string(lineNumber) + ": cannot read \"" + line + "\"";
            return false;
        }
        steps->push_back(step);
    }
    return true;
}

std::string Describe(const Step& s) { return "line " + std::to_string(s.line) + " (" + s.verb + ")"; }

// Under g_mutex.
void AdvanceLocked() {
    ++g_engine.next;
    g_engine.stepStarted = false;
    g_engine.stepSince = Clock::now();
    // The next step may be another thread's (a worker's box that came up before this step
    // was taken): every waiting loop looks again rather than sleeping out its time-out.
    std::lock_guard<std::recursive_mutex> ui(detail::UiMutex());
    detail::UiCondition().notify_all();
}

// The innermost answered dialog that is still open (under g_mutex).
HWND TargetLocked() {
    while (!g_engine.targets.empty() && !IsWindow(g_engine.targets.back())) g_engine.targets.pop_back();
    return g_engine.targets.empty() ? nullptr : g_engine.targets.back();
}

// `postHere`: without a main window the quit goes to this thread (not from the watchdog).
void Abandon(const std::string& why, int code = kCannotGoOnExit, bool postHere = true) {
    HWND main;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_engine.failed) return;
        g_engine.failed = true;
        g_engine.exitCode = code;
        g_engine.error = why;
        g_engine.failedAt = Clock::now();
        g_record.push_back({"error", 0, 0, "", why});
        main = g_engine.mainWindow;
    }
    // Every modal dialog of the process ends, whatever thread runs it: a worker's box that
    // nothing will answer now would hold the thread that waits for that worker for good.
    std::vector<HWND> dialogs;
    {
        std::lock_guard<std::recursive_mutex> lock(detail::UiMutex());
        for (HWND hwnd : detail::AllWindows()) {
            detail::Window* w = detail::FindWin(hwnd);
            if (w && w->dlgProc) dialogs.push_back(hwnd);
        }
    }
    for (HWND d : dialogs) EndDialog(d, IDCANCEL);
    if (main)
        detail::PostQuitToThreadOf(main, code);
    else if (postHere)
        PostQuitMessage(code);
}

// Performs an item step on the target dialog (this thread owns it).
void PerformItemStep(const Step& s, HWND target) {
    auto fail = [&](const std::string& why) { Abandon(Describe(s) + ": " + why); };
    if (s.verb == "close") {
        SendMessage(target, WM_CLOSE, 0, 0);
        return;
    }
    HWND item = GetDlgItem(target, s.a);
    auto id = static_cast<std::uint16_t>(s.a);
    if (s.verb == "click") {
        if (!item) {
            // Enter and Escape reach OK and Cancel even without such a button.
            if (s.a == IDOK || s.a == IDCANCEL)
                SendMessage(target, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
            else
                fail("no item " + std::to_string(s.a));
            return;
        }
        SendMessage(item, BM_CLICK, 0, 0);
        return;
    }
    if (!item) return fail("no item " + std::to_string(s.a));
    detail::ControlKind kind;
    bool readOnly;
    int limit;
    {
        std::lock_guard<std::recursive_mutex> lock(detail::UiMutex());
        detail::Window* w = detail::FindWin(item);
        if (!w) return fail("item gone");
        kind = w->control;
        readOnly = w->readOnly;
        limit = w->textLimit;
    }
    if (s.verb == "set") {
        if (kind == detail::ControlKind::kEdit) {
            if (readOnly) return fail("item " + std::to_string(s.a) + " is read-only");
            std::string text = s.text;
            if (limit > 0 && text.size() > static_cast<size_t>(limit)) {
                size_t n = static_cast<size_t>(limit);
                while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
                text.resize(n);
            }
            SetWindowText(item, text.c_str());
            SendMessage(target, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(item));
        } else if (kind == detail::ControlKind::kStatic) {
            SetWindowText(item, s.text.c_str());
        } else {
            fail("item " + std::to_string(s.a) + " takes no text");
        }
    } else if (s.verb == "check") {
        if (kind != detail::ControlKind::kCheckBox && kind != detail::ControlKind::kRadio)
            return fail("item " + std::to_string(s.a) + " is no check box");
        SendMessage(item, BM_SETCHECK, s.b ? BST_CHECKED : BST_UNCHECKED, 0);
        SendMessage(target, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(item));
    } else if (s.verb == "select") {
        UINT setMsg = kind == detail::ControlKind::kListBox ? LB_SETCURSEL : CB_SETCURSEL;
        if (kind != detail::ControlKind::kListBox && kind != detail::ControlKind::kComboBox)
            return fail("item " + std::to_string(s.a) + " is no list");
        if (SendMessage(item, setMsg, static_cast<WPARAM>(s.b), 0) != s.b)
            return fail("item " + std::to_string(s.a) + " has no entry " + std::to_string(s.b));
        UINT note = kind == detail::ControlKind::kListBox ? LBN_SELCHANGE : CBN_SELCHANGE;
        SendMessage(target, WM_COMMAND, MAKEWPARAM(id, static_cast<std::uint16_t>(note)), reinterpret_cast<LPARAM>(item));
    }
}

// Under g_mutex, once every step ran. Without an operator at a display, a dialog that opens
// after the script's end is answered by nothing but the program itself (a progress dialog
// that closes when its work is done): one still open after the script's timeout is the
// template id returned (0: none), and the run ends as an abandoned script does.
int UnansweredAfterTheEndLocked() {
    Engine& e = g_engine;
    std::erase_if(e.unanswered, [](const auto& seen) { return !IsWindow(seen.first); });
    HWND top = CurrentModalDialog();
    if (!top || e.answered.count(top) || CurrentUiBackend().Interactive()) return 0;
    const auto seen = e.unanswered.emplace(top, Clock::now()).first;
    if (Clock::now() - seen->second <= std::chrono::milliseconds(e.timeoutMs)) return 0;
    const int id = ModalDialogTemplateId(top);
    return id ? id : -1;
}

bool IsItemStep(const std::string& verb) {
    return verb == "set" || verb == "check" || verb == "select" || verb == "click" || verb == "close";
}

}  // namespace

bool SetAutomationScript(const std::string& script, std::string* error) {
    std::vector<Step> steps;
    if (!ParseScript(script, &steps, error)) return false;
    std::lock_guard<std::mutex> lock(g_mutex);
    HWND main = g_engine.mainWindow;
    g_engine = Engine{};
    g_engine.mainWindow = main;
    g_engine.steps = std::move(steps);
    g_engine.installed = true;
    g_engine.stepSince = Clock::now();
    return true;
}

bool ReadAutomationScriptFile(const std::string& path, std::string* script, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::error_code status;
    if (!std::filesystem::exists(path, status)) return fail("cannot open it: it does not exist");
    if (std::filesystem::is_directory(path, status)) return fail("cannot open it: it is a folder, not a file");
    if (!std::filesystem::is_regular_file(path, status)) return fail("cannot open it: it is not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open it");
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) return fail("cannot read it");
    std::vector<Step> steps;
    if (!ParseScript(text.str(), &steps, error)) return false;
    // A script of no step drives nothing: a headless run under it would never end.
    if (steps.empty()) return fail("it holds no step (it is empty, or only comments): nothing would drive the run");
    *script = text.str();
    return true;
}

bool LoadAutomationScriptFile(const std::string& path, std::string* error) {
    std::string script;
    return ReadAutomationScriptFile(path, &script, error) && SetAutomationScript(script, error);
}

void ClearAutomationScript() {
    std::lock_guard<std::mutex> lock(g_mutex);
    HWND main = g_engine.mainWindow;
    g_engine = Engine{};
    g_engine.mainWindow = main;
}

bool AutomationActive() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_engine.installed && !g_engine.failed && g_engine.next < g_engine.steps.size();
}

bool AutomationFinished() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_engine.installed && !g_engine.failed && g_engine.next >= g_engine.steps.size();
}

bool AutomationFailed() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_engine.failed;
}

int AutomationExitCode() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_engine.failed ? g_engine.exitCode : 0;
}

std::string AutomationError() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_engine.failed ? g_engine.error : std::string();
}

void SetAutomationMainWindow(HWND hwnd) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_engine.mainWindow = hwnd;
}

std::vector<AutomationEntry> TakeAutomationRecord() {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<AutomationEntry> out;
    out.swap(g_record);
    return out;
}

std::string FormatAutomationEntry(const AutomationEntry& e) {
    if (e.kind == "dialog" || e.kind == "command") return e.kind + " " + std::to_string(e.id);
    if (e.kind == "end") return "end " + std::to_string(e.id) + " " + std::to_string(e.result);
    if (e.kind == "message-box") return "message-box " + std::to_string(e.id) + " " + e.caption + " | " + e.text;
    if (e.kind == "snapshot") return "snapshot " + e.text;
    return e.kind + " " + e.text;
}

void RecordAutomationEntry(const AutomationEntry& entry) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_record.push_back(entry);
}

void RecordMessageBox(int dialogId, const std::string& caption, const std::string& text) {
    RecordAutomationEntry({"message-box", dialogId, 0, caption, text});
}

namespace {

// The steps of RunAutomationStep.

// A run that has failed, or whose script has run out: a dialog that nothing can answer is
// cancelled or ends the run. Empty while the script still has steps to take.
std::optional<bool> StepAfterTheScript() {
    HWND unanswerable = nullptr;
    std::string why;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        Engine& e = g_engine;
        if (!e.installed) return false;
        if (e.failed) {
            // The run is ending: headless, a dialog that opens now has nothing but the program
            // to end it (a progress dialog ends itself); one still open after the time-out is
            // cancelled, so that no thread waits on it for good.
            std::erase_if(e.unanswered, [](const auto& seen) { return !IsWindow(seen.first); });
            HWND top = CurrentModalDialog();
            if (!top || CurrentUiBackend().Interactive()) return false;
            const auto seen = e.unanswered.emplace(top, Clock::now()).first;
            if (Clock::now() - seen->second <= std::chrono::milliseconds(e.timeoutMs)) return false;
            unanswerable = top;
        } else if (e.next >= e.steps.size()) {
            const int late = UnansweredAfterTheEndLocked();
            if (!late) return false;
            why = "dialog " + std::to_string(late) + " opened after the script had ended and nothing answered it";
        } else {
            return std::nullopt;
        }
    }
    if (unanswerable) {
        EndDialog(unanswerable, IDCANCEL);
        return true;
    }
    Abandon(why, kTimedOutExit);
    return true;
}

// The step being taken, the windows it acts on and, when it is given up, why.
struct STEP_TURN {
    Step step;
    HWND target = nullptr;
    HWND main = nullptr;
    bool abandon = false;
    std::string why = "waited in vain";
    int code = kTimedOutExit;  // unless the script and the program went apart
};

bool OwnedByThisThread(HWND window) {
    std::lock_guard<std::recursive_mutex> ui(detail::UiMutex());
    detail::Window* w = detail::FindWin(window);
    return w && w->thread == std::this_thread::get_id();
}

// "wait": the tick count moves on, by itself or, on the test clock, by at most 10 ms a step.
bool WaitStepLocked(Engine& e, const Step& step) {
    std::uint32_t elapsed = GetTickCount() - e.waitStartTick;
    if (elapsed >= static_cast<std::uint32_t>(step.a)) {
        AdvanceLocked();
        return true;
    }
    if (!IsTestClock()) return false;
    AdvanceTestClock(std::min<std::uint32_t>(10, static_cast<std::uint32_t>(step.a) - elapsed));
    return true;
}

// A step on a dialog's item is due once the dialog is this thread's top modal dialog (and a
// clicked item is enabled). False while it is not yet due; `late` stays set when it is given up.
bool ItemStepDueLocked(STEP_TURN& t, bool& late) {
    t.target = TargetLocked();
    if (!t.target) {
        late = true;  // the script and the program went apart
        t.why = "no dialog to act on";
        t.code = kCannotGoOnExit;
        return true;
    }
    bool reachable = OwnedByThisThread(t.target) && CurrentModalDialog() == t.target;
    if (reachable && t.step.verb == "click") {
        HWND item = GetDlgItem(t.target, t.step.a);
        reachable = !item || IsWindowEnabled(item);
    }
    if (reachable) {
        AdvanceLocked();
        late = false;
    } else if (!late) {
        return false;
    }
    return true;
}

// "snapshot", "until" and "shows" are done on the thread that owns the window, after its
// pending paints (the loop paints before it runs a step). False while not yet due; `late`
// stays set when the step is given up.
bool WindowStepDueLocked(STEP_TURN& t, bool& late) {
    const Step& step = t.step;
    t.target = TargetLocked();
    HWND window = t.target && !(step.verb == "snapshot" && step.b) ? t.target : t.main;
    bool mine = false;
    std::string shown;
    HWND item = nullptr;
    {
        std::lock_guard<std::recursive_mutex> ui(detail::UiMutex());
        detail::Window* w = detail::FindWin(window);
        mine = w && w->thread == std::this_thread::get_id();
        if (w && step.verb != "snapshot")
            for (HWND child : w->children)
                if (detail::Window* c = detail::FindWin(child); c && c->id == step.a) {
                    item = child;
                    shown = c->title;
                    break;
                }
    }
    bool (*showsColor)(HWND, std::uint32_t) = UiPainting().windowShowsColor;
    const bool reached = step.verb == "snapshot" ||
                         (step.verb == "until" && item && shown.find(step.text) != std::string::npos) ||
                         (step.verb == "shows" && item && mine && showsColor &&
                          showsColor(item, static_cast<std::uint32_t>(step.b)));
    if (!window) {
        late = true;
        t.why = "no window";
        t.code = kCannotGoOnExit;
    } else if (mine && reached) {
        AdvanceLocked();
        t.target = window;
        late = false;
    } else if (!late) {
        return false;
    } else if (step.verb == "until") {
        t.why = item ? "item " + std::to_string(step.a) + " shows \"" + shown + "\"" : "no item " + std::to_string(step.a);
    } else if (step.verb == "shows") {
        t.why = !item ? "no item " + std::to_string(step.a) : !showsColor ? "no drawing layer" : "the colour is not shown";
    }
    return true;
}

// Under the lock: takes the script's current step into `t`. Returns the result of
// RunAutomationStep when the step is settled here (taken without an action of its own, or not
// yet due); empty when its action follows, or the run is given up (t.abandon).
std::optional<bool> SettleStepLocked(Engine& e, STEP_TURN& t) {
    if (e.failed || e.next >= e.steps.size()) return false;
    t.step = e.steps[e.next];
    const Step& step = t.step;
    if (!e.stepStarted) {
        e.stepStarted = true;
        e.stepStart = Clock::now();
        e.waitStartTick = GetTickCount();
    }
    t.main = e.mainWindow;
    if (step.verb == "wait") return WaitStepLocked(e, step);
    bool late = Clock::now() - e.stepStart > std::chrono::milliseconds(e.timeoutMs);
    if (step.verb == "timeout") {
        e.timeoutMs = step.a;
        AdvanceLocked();
        return true;
    }
    if (step.verb == "dialog") {
        HWND top = CurrentModalDialog();
        if (top && !e.answered.count(top) && ModalDialogTemplateId(top) == step.a) {
            e.answered.insert(top);
            e.targets.push_back(top);
            AdvanceLocked();
            return true;
        }
        if (!late) return false;
    } else if (step.verb == "ended") {
        bool open = false;
        for (HWND answered : e.answered) open |= IsWindow(answered) && ModalDialogTemplateId(answered) == step.a;
        if (!open) {
            AdvanceLocked();
            return true;
        }
        if (!late) return false;
        t.why = "dialog " + std::to_string(step.a) + " is still open";
    } else if (IsItemStep(step.verb)) {
        if (!ItemStepDueLocked(t, late)) return false;
    } else if (step.verb == "snapshot" || step.verb == "until" || step.verb == "shows") {
        if (!WindowStepDueLocked(t, late)) return false;
    } else if (step.verb == "closing") {
        e.closing.emplace_back(step.a, step.text);
        AdvanceLocked();
        return true;
    } else {
        AdvanceLocked();  // command, key, char, mouse
        late = false;
    }
    t.abandon = late;
    return std::nullopt;
}

void PerformMouseStep(const Step& step, HWND main) {
    int buttons;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        int& held = g_engine.buttons;
        if (step.b == static_cast<int>(WM_LBUTTONDOWN) || step.b == static_cast<int>(WM_LBUTTONDBLCLK)) held |= kInputLButton;
        if (step.b == static_cast<int>(WM_LBUTTONUP)) held &= ~kInputLButton;
        if (step.b == static_cast<int>(WM_RBUTTONDOWN)) held |= kInputRButton;
        if (step.b == static_cast<int>(WM_RBUTTONUP)) held &= ~kInputRButton;
        buttons = held;
    }
    if (!IsWindow(main)) return Abandon(Describe(step) + ": no main window");
    // Nothing takes a click where every window is disabled (under a modal dialog): as
    // with a real mouse, the action is simply lost.
    PostMouseInput(main, static_cast<UINT>(step.b), step.a, step.c, buttons);
}

// The action of a step that is due.
void PerformStep(const STEP_TURN& t) {
    const Step& step = t.step;
    const HWND main = t.main;
    if (IsItemStep(step.verb)) {
        PerformItemStep(step, t.target);
    } else if (step.verb == "command") {
        RecordAutomationEntry({"command", step.a, 0, "", ""});
        if (!PostMessage(main, WM_COMMAND, static_cast<WPARAM>(step.a), 0))
            Abandon(Describe(step) + ": no main window");
    } else if (step.verb == "key") {
        UINT message = (step.b & detail::kKeyAlt) ? WM_SYSKEYDOWN : WM_KEYDOWN;
        UINT up = (step.b & detail::kKeyAlt) ? WM_SYSKEYUP : WM_KEYUP;
        if (!detail::PostWithKeyState(main, message, static_cast<WPARAM>(step.a), 0, step.b))
            return Abandon(Describe(step) + ": no main window");
        detail::PostWithKeyState(main, up, static_cast<WPARAM>(step.a), 0, 0);
    } else if (step.verb == "snapshot") {
        bool (*save)(HWND, const std::string&) = UiPainting().saveWindowPng;
        if (!save || !save(t.target, step.text)) return Abandon(Describe(step) + ": cannot write " + step.text);
        RecordAutomationEntry({"snapshot", 0, 0, "", step.text});
    } else if (step.verb == "mouse") {
        PerformMouseStep(step, main);
    } else if (step.verb == "char") {
        for (unsigned char c : step.text)
            if (!PostMessage(main, WM_CHAR, c, 0)) return Abandon(Describe(step) + ": no main window");
    }
}

}  // namespace

bool RunAutomationStep() {
    if (std::optional<bool> ended = StepAfterTheScript()) return *ended;
    STEP_TURN t;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (std::optional<bool> settled = SettleStepLocked(g_engine, t)) return *settled;
    }
    if (t.abandon) {
        Abandon(Describe(t.step) + ": " + t.why, t.code);
        return true;
    }
    PerformStep(t);
    return true;
}

namespace {

// The watchdog: the time-outs hold even where no loop asks for the next step (a thread that
// waits for a worker, a loop that never runs out of messages). It looks ten times a second.
// A run that ends without stopping it (an early return, exit) stops it here: no thread
// outlives the program.
struct Watchdog {
    std::mutex mutex;
    std::condition_variable wake;
    std::thread thread;
    bool stop = false;
    bool stuckSaid = false;
    void (*stuck)(const std::string& why) = nullptr;
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }
} g_watchdog;

// Where the loops run the steps they abandon a late step themselves, at its time-out; the
// watchdog gives them as long again before it does so itself.
void WatchOnce() {
    std::string abandonWhy;
    std::string stuckWhy;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        Engine& e = g_engine;
        if (!e.installed) return;
        // A "timeout" step touches nothing but the engine: taken here too, so that it counts
        // for the steps after it even where no loop takes it.
        while (!e.failed && e.next < e.steps.size() && e.steps[e.next].verb == "timeout") {
            e.timeoutMs = e.steps[e.next].a;
            AdvanceLocked();
        }
        const auto now = Clock::now();
        const auto timeout = std::chrono::milliseconds(e.timeoutMs);
        if (e.failed) {
            // Abandoned, and still running twice the time-out later (a dialog opened meanwhile
            // had its time-out to be cancelled): nothing ends it but this.
            if (now - e.failedAt > 2 * timeout && !g_watchdog.stuckSaid) {
                g_watchdog.stuckSaid = true;
                stuckWhy = e.error;
            }
        } else if (e.next < e.steps.size()) {
            const Step& s = e.steps[e.next];
            const auto waits = std::chrono::milliseconds(s.verb == "wait" ? s.a : 0);
            if (now - e.stepSince > waits + 2 * timeout) abandonWhy = Describe(s) + ": waited in vain";
        }
    }
    if (!abandonWhy.empty()) Abandon(abandonWhy, kTimedOutExit, false);
    if (!stuckWhy.empty() && g_watchdog.stuck) g_watchdog.stuck(stuckWhy);
}

}  // namespace

void StartAutomationWatchdog(void (*stuck)(const std::string& why)) {
    StopAutomationWatchdog();
    std::lock_guard<std::mutex> lock(g_watchdog.mutex);
    g_watchdog.stop = false;
    g_watchdog.stuckSaid = false;
    g_watchdog.stuck = stuck;
    g_watchdog.thread = std::thread([] {
        std::unique_lock<std::mutex> lock(g_watchdog.mutex);
        while (!g_watchdog.stop) {
            g_watchdog.wake.wait_for(lock, std::chrono::milliseconds(100));
            if (g_watchdog.stop) break;
            lock.unlock();
            WatchOnce();
            lock.lock();
        }
    });
}

void StopAutomationWatchdog() {
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(g_watchdog.mutex);
        g_watchdog.stop = true;
        thread.swap(g_watchdog.thread);
    }
    g_watchdog.wake.notify_all();
    if (thread.joinable()) thread.join();
}

int AutomationWaitMs() {
    std::lock_guard<std::mutex> lock(g_mutex);
    const Engine& e = g_engine;
    if (!e.installed) return -1;
    const auto now = Clock::now();
    auto until = [&](Clock::time_point at) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(at - now).count();
        return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30)) + 1;
    };
    // After the script's end, or once it was given up, the loop wakes when a dialog left
    // unanswered reaches its time-out (and is cancelled then).
    if (e.failed || e.next >= e.steps.size()) {
        int wait = -1;
        for (const auto& [dialog, since] : e.unanswered) {
            const int left = until(since + std::chrono::milliseconds(e.timeoutMs));
            if (wait < 0 || left < wait) wait = left;
        }
        return wait;
    }
    if (!e.stepStarted) return 0;
    const Step& step = e.steps[e.next];
    if (step.verb == "wait") {
        if (IsTestClock()) return 0;
        const std::uint32_t elapsed = GetTickCount() - e.waitStartTick;
        return elapsed >= static_cast<std::uint32_t>(step.a) ? 0 : static_cast<int>(step.a - elapsed);
    }
    return until(e.stepStart + std::chrono::milliseconds(e.timeoutMs));
}

namespace detail {

void AutomationDialogOpened(HWND dialog, int templateId) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Engine& e = g_engine;
    if (!e.installed || e.failed || e.next >= e.steps.size()) return;
    const Step& step = e.steps[e.next];
    if (step.verb != "dialog" || step.a != templateId || e.answered.count(dialog)) return;
    e.answered.insert(dialog);
    e.targets.push_back(dialog);
    AdvanceLocked();
}

void AutomationDialogEnding(HWND dialog, int templateId) {
    // A dialog that ends before its loop had a turn for them (a progress dialog whose worker
    // is done at once) still gets the script's steps that look at it: its snapshot, an item's
    // text, an item's colour, taken as it stands at its end, its pending paints painted. A
    // step it does not reach waits on as before.
    for (int turn = 0; turn < 64; ++turn) {
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            const Engine& e = g_engine;
            if (!e.installed || e.failed || e.next >= e.steps.size()) break;
            const std::string& verb = e.steps[e.next].verb;
            if ((verb != "snapshot" && verb != "until" && verb != "shows") || TargetLocked() != dialog) break;
        }
        if (turn == 0) PaintPendingIn(dialog);
        if (!RunAutomationStep()) break;
    }
    std::string file;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto& closing = g_engine.closing;
        auto it = std::find_if(closing.begin(), closing.end(), [&](const auto& c) { return c.first == templateId; });
        if (it == closing.end()) return;
        file = it->second;
        closing.erase(it);
    }
    // The image as the operator saw it last: what the dialog was still to paint, painted.
    PaintPendingIn(dialog);
    bool (*save)(HWND, const std::string&) = UiPainting().saveWindowPng;
    if (!save || !save(dialog, file)) return Abandon("closing " + std::to_string(templateId) + ": cannot write " + file);
    RecordAutomationEntry({"snapshot", 0, 0, "", file});
}

}  // namespace detail
}  // namespace plat
