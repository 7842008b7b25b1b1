// Window classes, the window table and tree, window properties, cursors and beeps.
#include "platform/ui/window.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>

#include "platform/ui/backend.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui_state.h"

namespace plat {
namespace detail {
namespace {

struct ClassEntry {
    WNDCLASS cls;
    std::string name;
};

std::map<std::string, ClassEntry>& Classes() {
    static std::map<std::string, ClassEntry> classes;
    return classes;
}
std::map<HWND, std::unique_ptr<Window>>& Windows() {
    static std::map<HWND, std::unique_ptr<Window>> windows;
    return windows;
}
std::uintptr_t g_nextHandle = 0;
std::uint16_t g_nextAtom = 0xC000;
HWND g_focus = nullptr;
HWND g_foreground = nullptr;
int g_screenWidth = 1280;
int g_screenHeight = 1024;

}  // namespace

std::recursive_mutex& UiMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

std::condition_variable_any& UiCondition() {
    static std::condition_variable_any condition;
    return condition;
}

Window* FindWin(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto& windows = Windows();
    auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : it->second.get();
}

std::vector<HWND> WindowsOfThread(std::thread::id id) {
    std::vector<HWND> out;
    for (auto& [handle, window] : Windows())
        if (window->thread == id) out.push_back(handle);
    return out;
}

void RegisterBuiltinClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    const char* controls[] = {"Static", "Edit", "Button", "ListBox", "ComboBox"};
    for (const char* name : controls) {
        WNDCLASS cls;
        cls.lpfnWndProc = ControlProc;
        cls.lpszClassName = name;
        Classes()[name] = {cls, name};
    }
    WNDCLASS dialog;
    dialog.lpfnWndProc = DialogWindowProc;
    dialog.lpszClassName = "#32770";
    Classes()["#32770"] = {dialog, "#32770"};
}

void ForgetWindowEverywhere(HWND hwnd) {
    // Under the lock: drop its posted messages and timers, release its senders.
    auto& windows = Windows();
    auto it = windows.find(hwnd);
    if (it == windows.end()) return;
    Window* w = it->second.get();
    ThreadUi& ui = ThreadOf(w->thread);
    std::erase_if(ui.posted, [&](const QueuedMessage& q) { return q.msg.hwnd == hwnd; });
    std::erase_if(ui.timers, [&](const TimerEntry& t) { return t.hwnd == hwnd; });
    for (auto& call : ui.sent)
        if (call->hwnd == hwnd) {
            call->result = 0;
            call->done = true;
        }
    std::erase_if(ui.sent, [&](const std::shared_ptr<SentCall>& c) { return c->hwnd == hwnd; });
    if (Window* parent = FindWin(w->parent)) std::erase(parent->children, hwnd);
    if (g_focus == hwnd) g_focus = nullptr;
    if (g_foreground == hwnd) g_foreground = nullptr;
    windows.erase(it);
    UiCondition().notify_all();
}

}  // namespace detail

using namespace detail;

std::uint16_t RegisterClass(const WNDCLASS& cls) {
    if (!cls.lpszClassName || !cls.lpfnWndProc || cls.cbWndExtra < 0) return 0;
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    RegisterBuiltinClasses();
    auto& classes = detail::Classes();
    if (classes.count(cls.lpszClassName)) return 0;
    classes[cls.lpszClassName] = {cls, cls.lpszClassName};
    return ++g_nextAtom;
}

bool UnregisterClass(const char* className) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    return className && detail::Classes().erase(className) > 0;
}

bool GetClassInfo(const char* className, WNDCLASS* out) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    RegisterBuiltinClasses();
    auto it = detail::Classes().find(className ? className : "");
    if (it == detail::Classes().end()) return false;
    if (out) {
        *out = it->second.cls;
        out->lpszClassName = it->second.name.c_str();
    }
    return true;
}

HWND CreateWindow(const char* className, const char* title, std::uint32_t style, int x, int y, int width,
                  int height, HWND parent, HMENU menuOrId, HINSTANCE, void* createParam) {
    HWND handle = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        RegisterBuiltinClasses();
        auto it = detail::Classes().find(className ? className : "");
        if (it == detail::Classes().end()) return nullptr;
        if (parent && !FindWin(parent)) return nullptr;
        auto window = std::make_unique<Window>();
        handle = reinterpret_cast<HWND>(++g_nextHandle);
        window->handle = handle;
        window->className = it->second.name;
        window->proc = it->second.cls.lpfnWndProc;
        window->title = title ? title : "";
        window->style = style;
        if (x == CW_USEDEFAULT) x = 0;
        if (y == CW_USEDEFAULT) y = 0;
        if (width == CW_USEDEFAULT) width = g_screenWidth;
        if (height == CW_USEDEFAULT) height = g_screenHeight;
        window->rect = {x, y, x + width, y + height};
        window->parent = parent;
        if (style & WS_CHILD)
            window->id = static_cast<int>(reinterpret_cast<std::uintptr_t>(menuOrId));
        else
            window->menu = menuOrId;
        window->visible = (style & WS_VISIBLE) != 0;
        window->enabled = (style & WS_DISABLED) == 0;
        window->needsPaint = window->visible;
        window->extra.assign(static_cast<size_t>(it->second.cls.cbWndExtra), 0);
        window->thread = std::this_thread::get_id();
        if (Window* p = FindWin(parent)) p->children.push_back(handle);
        detail::Windows()[handle] = std::move(window);
    }
    CurrentUiBackend().WindowCreated(handle);
    if (CallProc(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(createParam)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    RECT client;
    if (GetClientRect(handle, &client))
        CallProc(handle, WM_SIZE, 0, MAKELPARAM(static_cast<std::uint16_t>(client.right),
                                                static_cast<std::uint16_t>(client.bottom)));
    return IsWindow(handle) ? handle : nullptr;
}

bool DestroyWindow(HWND hwnd) {
    std::vector<HWND> children;
    {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        Window* w = FindWin(hwnd);
        // Only the window's own thread may destroy it (its procedure runs there).
        if (!w || w->destroying || w->thread != std::this_thread::get_id()) return false;
        w->destroying = true;
    }
    CallProc(hwnd, WM_DESTROY, 0, 0);
    {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        if (Window* w = FindWin(hwnd)) children = w->children;
    }
    for (HWND child : children) DestroyWindow(child);
    CurrentUiBackend().WindowDestroyed(hwnd);
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    ForgetWindowEverywhere(hwnd);
    return true;
}

bool IsWindow(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    return FindWin(hwnd) != nullptr;
}

bool ShowWindow(HWND hwnd, int command) {
    bool before = false;
    bool sendSize = false;
    {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        Window* w = FindWin(hwnd);
        if (!w) return false;
        before = w->visible;
        if (command == SW_HIDE) {
            w->visible = false;
        } else {
            w->visible = true;
            w->needsPaint = true;
            if (command == SW_SHOWMAXIMIZED && !w->maximized) {
                w->maximized = true;
                w->rect = {0, 0, g_screenWidth, g_screenHeight};
                sendSize = true;
            }
        }
        UiCondition().notify_all();
    }
    CurrentUiBackend().WindowChanged(hwnd);
    if (sendSize)
        SendMessage(hwnd, WM_SIZE, 2, MAKELPARAM(static_cast<std::uint16_t>(g_screenWidth),
                                                 static_cast<std::uint16_t>(g_screenHeight)));
    return before;
}

bool IsWindowVisible(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(hwnd);
    return w && w->visible;
}

bool IsZoomed(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(hwnd);
    return w && w->maximized;
}

bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint) {
    {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        Window* w = FindWin(hwnd);
        if (!w) return false;
        w->rect = {x, y, x + width, y + height};
        w->maximized = false;
        if (repaint) w->needsPaint = true;
    }
    CurrentUiBackend().WindowChanged(hwnd);
    SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)));
    return true;
}

bool GetWindowRect(HWND hwnd, RECT* rect) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(hwnd);
    if (!w || !rect) return false;
    *rect = w->rect;
    return true;
}

bool GetClientRect(HWND hwnd, RECT* rect) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(hwnd);
    if (!w || !rect) return false;
    *rect = {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return true;
}

bool InvalidateRect(HWND hwnd, const RECT*, bool) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(hwnd);
    if (!w) return false;
    w->needsPaint = true;
    UiCondition().notify_all();
    return true;
}

bool UpdateWindow(HWND hwnd) {
    {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        Window* w = FindWin(hwnd);
        if (!w) return false;
        if (!w->needsPaint || !w->visible) return true;
        w->needsPaint = false;
    }
    SendMessage(hwnd, WM_PAINT, 0, 0);
    return true;
}

bool EnableWindow(HWND hwnd, bool enable) {
    bool wasDisabled = false;
    {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        Window* w = FindWin(hwnd);
        if (!w) return false;
        wasDisabled = !w->enabled;
        if (w->enabled == enable) return wasDisabled;
        w->enabled = enable;
        if (!enable && g_focus == hwnd) g_focus = nullptr;
    }
    CurrentUiBackend().WindowChanged(hwnd);
    SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

bool IsWindowEnabled(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(hwnd);
    return w && w->enabled;
}

HWND SetFocus(HWND hwnd) {
    HWND previous;
    {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        if (hwnd && !FindWin(hwnd)) return nullptr;
        previous = g_focus;
        if (previous == hwnd) return previous;
        g_focus = hwnd;
    }
    if (previous) SendMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus() {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    return g_focus;
}

bool SetForegroundWindow(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    if (!FindWin(hwnd)) return false;
    g_foreground = hwnd;
    return true;
}

HWND GetForegroundWindow() {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    return g_foreground;
}

bool SetWindowText(HWND hwnd, const char* text) {
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

int GetWindowText(HWND hwnd, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

std::string GetWindowTextString(HWND hwnd) {
    int length = static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
    std::string text(static_cast<size_t>(length) + 1, '\0');
    int got = GetWindowText(hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(got));
    return text;
}

HWND GetParent(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(hwnd);
    return w ? w->parent : nullptr;
}

HWND GetDlgItem(HWND parent, int id) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(parent);
    if (!w) return nullptr;
    for (HWND child : w->children)
        if (Window* c = FindWin(child); c && c->id == id) return child;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(hwnd);
    return w ? w->id : 0;
}

std::string GetClassName(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(hwnd);
    return w ? w->className : std::string();
}

HMENU GetMenu(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(hwnd);
    return w ? w->menu : nullptr;
}

bool SetMenu(HWND hwnd, HMENU menu) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(hwnd);
    if (!w) return false;
    w->menu = menu;
    return true;
}

LPARAM GetWindowLongPtr(HWND hwnd, int offset) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(hwnd);
    if (!w) return 0;
    if (offset == GWLP_USERDATA) return w->userData;
    if (offset == GWLP_ID) return w->id;
    if (offset == GWLP_WNDPROC) return reinterpret_cast<LPARAM>(w->proc);
    if (offset < 0 || static_cast<size_t>(offset) + sizeof(LPARAM) > w->extra.size()) return 0;
    LPARAM value;
    std::memcpy(&value, w->extra.data() + offset, sizeof value);
    return value;
}

LPARAM SetWindowLongPtr(HWND hwnd, int offset, LPARAM value) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(hwnd);
    if (!w) return 0;
    LPARAM previous = 0;
    if (offset == GWLP_USERDATA) {
        previous = w->userData;
        w->userData = value;
    } else if (offset == GWLP_ID) {
        previous = w->id;
        w->id = static_cast<int>(value);
    } else if (offset == GWLP_WNDPROC) {
        previous = reinterpret_cast<LPARAM>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
    } else if (offset >= 0 && static_cast<size_t>(offset) + sizeof(LPARAM) <= w->extra.size()) {
        std::memcpy(&previous, w->extra.data() + offset, sizeof previous);
        std::memcpy(w->extra.data() + offset, &value, sizeof value);
    }
    return previous;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETTEXT: {
        {
            std::lock_guard<std::recursive_mutex> lock(UiMutex());
            Window* w = FindWin(hwnd);
            if (!w) return 0;
            w->title = lParam ? reinterpret_cast<const char*>(lParam) : "";
            w->needsPaint = w->visible;
        }
        CurrentUiBackend().WindowChanged(hwnd);
        return 1;
    }
    case WM_GETTEXT: {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        Window* w = FindWin(hwnd);
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!w || !buffer || wParam == 0) return 0;
        size_t n = std::min(w->title.size(), static_cast<size_t>(wParam) - 1);
        std::memcpy(buffer, w->title.data(), n);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        Window* w = FindWin(hwnd);
        return w ? static_cast<LRESULT>(w->title.size()) : 0;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT: {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        if (Window* w = FindWin(hwnd)) w->needsPaint = false;
        return 0;
    }
    default:
        return 0;
    }
}

LRESULT CallWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallProc(hwnd, message, wParam, lParam);
}

void SetScreenSize(int width, int height) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    g_screenWidth = width;
    g_screenHeight = height;
}

void GetScreenSize(int* width, int* height) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    if (width) *width = g_screenWidth;
    if (height) *height = g_screenHeight;
}

namespace {
std::atomic<std::uintptr_t> g_cursor{0};
std::atomic<int> g_beeps{0};
// A cursor handle carries its id plus one, so that id 0 is not a null handle.
HCURSOR CursorHandle(int id) { return reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(id) + 1); }
}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, int id) {
    if (!instance) return (id == IDC_ARROW || id == IDC_WAIT) ? CursorHandle(id) : nullptr;
    return HasCursorResource(instance, id) ? CursorHandle(id) : nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    return reinterpret_cast<HCURSOR>(g_cursor.exchange(reinterpret_cast<std::uintptr_t>(cursor)));
}

HCURSOR GetCursor() { return reinterpret_cast<HCURSOR>(g_cursor.load()); }

int CursorId(HCURSOR cursor) {
    return cursor ? static_cast<int>(reinterpret_cast<std::uintptr_t>(cursor) - 1) : 0;
}

bool MessageBeep(UINT) {
    ++g_beeps;
    return true;
}

int BeepCount() { return g_beeps.load(); }

}  // namespace plat
