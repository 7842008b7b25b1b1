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

// Keeps the registered classes and the table of windows that the other window calls work on. A
// handle is a counter value that keys the table, and parents and children name each other by
// handle, so a window is looked up again after the lock was released. The lock is let go before a
// procedure or the backend is called, since either may come back and change the table. Moving,
// showing or hiding a window merges areas into update rectangles, which UpdateWindow or the
// message loop has painted. Cursor and beep state is kept apart, in atomics and under a mutex of
// its own.
struct ClassEntry {
    WNDCLASS cls;
    // The entry's own copy of the name, as the caller's lpszClassName need not outlive
    // RegisterClass.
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
// Only counts up, so a destroyed window's handle stays unknown and a higher handle means a newer
// window; WindowFromPoint relies on that order.
std::uintptr_t g_nextHandle = 0;
std::uint16_t g_nextAtom = 0xC000;
// One focus for all threads, unlike the mouse capture, which each ThreadUi keeps for itself.
HWND g_focus = nullptr;
HWND g_foreground = nullptr;
int g_screenWidth = 1280;
int g_screenHeight = 1024;

}  // namespace

// Recursive, so a function that holds it can call another that takes it again.
std::recursive_mutex& UiMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

UiSignal& UiCondition() {
    static UiSignal condition;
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

std::vector<HWND> AllWindows() {
    std::vector<HWND> out;
    for (auto& [handle, window] : Windows()) out.push_back(handle);
    return out;
}

void RegisterBuiltinClasses() {
    // Read and set under UiMutex by the callers here. It is never cleared, so a built-in class
    // removed by UnregisterClass is not entered again.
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

namespace {

// Areas that do not meet give an inverted result: spans 0 to 10 and 20 to 30 yield left 20 and
// right 10. Callers must therefore test it with Empty before use.
RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
RECT Offset(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
// The client area spans the whole window rectangle, moved to start at 0,0; no room is taken off
// for a frame or menu.
RECT ClientOf(const Window* w) { return RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top}; }

// Clips r to the client area and merges it into the pending update. An area wholly outside changes
// nothing and wakes no loop.
void AddUpdate(Window* w, RECT r, bool erase) {
    r = Intersect(r, ClientOf(w));
    if (Empty(r)) return;
    // One bounding box is kept, not a list: {0,0,10,10} joined with {20,20,30,30} becomes
    // {0,0,30,30}, so the gap between them is painted as well.
    if (w->needsPaint && !Empty(w->update))
        w->update = RECT{std::min(w->update.left, r.left), std::min(w->update.top, r.top),
                         std::max(w->update.right, r.right), std::max(w->update.bottom, r.bottom)};
    else
        w->update = r;
    w->needsPaint = true;
    // An erase request sticks until the update is validated or taken, even if later invalidations
    // ask for none.
    w->updateErase = w->updateErase || erase;
    ++w->paintSerial;
    // Wakes waiting loops, so that a thread with no messages still notices the new painting work.
    UiCondition().notify_all();
}

}  // namespace

// The walk ends at a window without a parent; one hidden ancestor is enough to make the result
// false.
bool ShownChain(Window* w) {
    for (; w; w = FindWin(w->parent))
        if (!w->visible) return false;
    return true;
}

// r is in w's client coordinates. Only w's own visible flag is tested, so a window under a hidden
// ancestor can be marked; UpdateWindow checks the whole chain before it paints.
void InvalidateTree(Window* w, RECT r, bool erase) {
    if (!w || !w->visible) return;
    AddUpdate(w, r, erase);
    if (w->style & WS_CLIPCHILDREN) return;
    for (HWND child : w->children) {
        Window* c = FindWin(child);
        if (!c || !c->visible) continue;
        RECT overlap = Intersect(r, c->rect);
        // The parent's painting covers the child: it draws itself again, background first.
        if (!Empty(overlap)) InvalidateTree(c, Offset(overlap, -c->rect.left, -c->rect.top), true);
    }
}

// Marks what lies over w, because painting w would otherwise leave its pixels on top of later
// siblings. The walk goes up level by level, since a later sibling of an ancestor can cover w too.
void InvalidateAbove(Window* w, RECT r) {
    for (Window* cur = w; cur && cur->parent; cur = FindWin(cur->parent)) {
        Window* parent = FindWin(cur->parent);
        if (!parent) return;
        // Moves r into the parent's coordinates and clips it there: {0,0,50,30} in a child at
        // 10,20 becomes {10,20,60,50}. Once nothing is left, no higher level can be affected.
        r = Intersect(Offset(r, cur->rect.left, cur->rect.top), ClientOf(parent));
        if (Empty(r)) return;
        // Children are held bottom to top, so only those after cur in the list can cover it.
        bool later = false;
        for (HWND sibling : parent->children) {
            if (sibling == cur->handle) {
                later = true;
                continue;
            }
            Window* s = FindWin(sibling);
            if (!later || !s || !s->visible) continue;
            RECT overlap = Intersect(r, s->rect);
            if (!Empty(overlap)) InvalidateTree(s, Offset(overlap, -s->rect.left, -s->rect.top), true);
        }
    }
}

// Unlike InvalidateTree it goes down into the children even under WS_CLIPCHILDREN, because the
// window that left may have covered any of them.
void ExposeArea(Window* parent, RECT r) {
    if (!parent || !parent->visible) return;
    AddUpdate(parent, r, true);
    for (HWND child : parent->children) {
        Window* c = FindWin(child);
        // A child being destroyed is about to leave the table, so it gets no new update.
        if (!c || !c->visible || c->destroying) continue;
        RECT overlap = Intersect(r, c->rect);
        if (!Empty(overlap)) ExposeArea(c, Offset(overlap, -c->rect.left, -c->rect.top));
    }
    InvalidateAbove(parent, r);
}

// Only takes the window out of the shared records: no message is sent, and children are not
// touched, so DestroyWindow deals with them first.
void ForgetWindowEverywhere(HWND hwnd) {
    // Under the lock: drop its posted messages and timers, release its senders.
    auto& windows = Windows();
    auto it = windows.find(hwnd);
    if (it == windows.end()) return;
    Window* w = it->second.get();
    ThreadUi& ui = ThreadOf(w->thread);
    std::erase_if(ui.posted, [&](const QueuedMessage& q) { return q.msg.hwnd == hwnd; });
    std::erase_if(ui.timers, [&](const TimerEntry& t) { return t.hwnd == hwnd; });
    // Each waiting call is marked done with result 0 before it leaves the queue. The sender shares
    // the record, so it can still read the outcome after the queue has dropped it.
    for (auto& call : ui.sent)
        if (call->hwnd == hwnd) {
            call->result = 0;
            call->done = true;
        }
    std::erase_if(ui.sent, [&](const std::shared_ptr<SentCall>& c) { return c->hwnd == hwnd; });
    if (ui.capture == hwnd) ui.capture = nullptr;
    if (Window* parent = FindWin(w->parent)) std::erase(parent->children, hwnd);
    if (g_focus == hwnd) g_focus = nullptr;
    if (g_foreground == hwnd) g_foreground = nullptr;
    // Frees the Window, so w is dangling from here on; everything that reads it comes before.
    windows.erase(it);
    // Lets senders waiting on the calls marked done above look again.
    UiCondition().notify_all();
}

}  // namespace detail

using namespace detail;

std::uint16_t RegisterClass(const WNDCLASS& cls) {
    if (!cls.lpszClassName || !cls.lpfnWndProc || cls.cbWndExtra < 0) return 0;
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    // The built-in names go in first, so a program cannot register one of them as its own while it
    // is present.
    RegisterBuiltinClasses();
    auto& classes = detail::Classes();
    if (classes.count(cls.lpszClassName)) return 0;
    classes[cls.lpszClassName] = {cls, cls.lpszClassName};
    // Counts before returning, so the first atom is 0xC001; 0 is left to mean failure.
    return ++g_nextAtom;
}

// Existing windows live on, since CreateWindow copied the class name and procedure into each of
// them.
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
        // The stored pointer came from whoever registered the class; this one belongs to the entry
        // and holds until the class is unregistered.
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
        // The class settings are copied, so later changes to the class table do not reach this
        // window.
        window->className = it->second.name;
        window->proc = it->second.cls.lpfnWndProc;
        window->title = title ? title : "";
        window->style = style;
        if (x == CW_USEDEFAULT) x = 0;
        if (y == CW_USEDEFAULT) y = 0;
        if (width == CW_USEDEFAULT) width = g_screenWidth;
        if (height == CW_USEDEFAULT) height = g_screenHeight;
        // The record keeps edges, not a size: x 10, y 20, width 100 and height 50 give
        // {10,20,110,70}.
        window->rect = {x, y, x + width, y + height};
        window->parent = parent;
        // The one parameter has two meanings: for a WS_CHILD window the handle value is its
        // number, otherwise it is a menu.
        if (style & WS_CHILD)
            window->id = static_cast<int>(reinterpret_cast<std::uintptr_t>(menuOrId));
        else
            window->menu = menuOrId;
        window->visible = (style & WS_VISIBLE) != 0;
        window->enabled = (style & WS_DISABLED) == 0;
        window->extra.assign(static_cast<size_t>(it->second.cls.cbWndExtra), 0);
        window->thread = std::this_thread::get_id();
        // Added at the end of the list, which puts the new window above its siblings.
        if (Window* p = FindWin(parent)) p->children.push_back(handle);
        Window* w = window.get();
        // The window enters the table before SetUpControl and the invalidation, which walk parents
        // and children through FindWin.
        detail::Windows()[handle] = std::move(window);
        SetUpControl(w);
        if (w->visible) {
            InvalidateTree(w, ClientOf(w), true);
            InvalidateAbove(w, ClientOf(w));
        }
    }
    // The lock is free from here on, and the handlers below may destroy the window, so only the
    // handle is used and no Window pointer.
    CurrentUiBackend().WindowCreated(handle);
    // A procedure refuses the window by returning -1; it then still gets WM_DESTROY through
    // DestroyWindow.
    if (CallProc(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(createParam)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    RECT client;
    // Fails when WM_CREATE already destroyed the window, and then no WM_SIZE goes out.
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
        // Set before WM_DESTROY is delivered, so a handler that calls DestroyWindow on the same
        // window gets false instead of a second round. It also keeps the children from exposing a
        // parent that is going away.
        w->destroying = true;
    }
    CallProc(hwnd, WM_DESTROY, 0, 0);
    {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        // Read after WM_DESTROY, so children the handler added or removed are accounted for. It
        // must be a copy, as each child takes itself out of this list when it goes.
        if (Window* w = FindWin(hwnd)) children = w->children;
    }
    for (HWND child : children) DestroyWindow(child);
    CurrentUiBackend().WindowDestroyed(hwnd);
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    if (Window* w = FindWin(hwnd); w && w->visible) {
        // The area and the parent are read first because ForgetWindowEverywhere frees w.
        RECT area = w->rect;
        Window* parent = FindWin(w->parent);
        ForgetWindowEverywhere(hwnd);
        // Runs after the window has left the parent's list, so the exposed area reaches only what
        // remains there.
        if (parent && !parent->destroying) ExposeArea(parent, area);
        return true;
    }
    ForgetWindowEverywhere(hwnd);
    return true;
}

bool IsWindow(HWND hwnd) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    return FindWin(hwnd) != nullptr;
}

// Returns whether the window was visible before, not whether the call worked; an unknown handle
// also gives false.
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
            // What lay beneath is painted again. A window without a parent passes null, for which
            // ExposeArea does nothing.
            if (before) ExposeArea(FindWin(w->parent), w->rect);
        } else {
            w->visible = true;
            // Only the change to maximized sets the size and sends WM_SIZE; asking again for a
            // maximized window just shows it.
            if (command == SW_SHOWMAXIMIZED && !w->maximized) {
                w->maximized = true;
                w->rect = {0, 0, g_screenWidth, g_screenHeight};
                sendSize = true;
            }
            if (!before || sendSize) {
                InvalidateTree(w, ClientOf(w), true);
                InvalidateAbove(w, ClientOf(w));
            }
        }
        UiCondition().notify_all();
    }
    CurrentUiBackend().WindowChanged(hwnd);
    // Sent after the lock is released, since it runs the window's procedure. The low half carries
    // the width and the high half the height.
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

// WM_SIZE is sent even if only the position changed. Without repaint nothing is invalidated, and
// the caller has to see to the painting.
bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint) {
    {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        Window* w = FindWin(hwnd);
        if (!w) return false;
        const RECT old = w->rect;
        w->rect = {x, y, x + width, y + height};
        // Clearing this lets a later SW_SHOWMAXIMIZED fill the screen again.
        w->maximized = false;
        if (repaint && w->visible) {
            // The parent repaints the place the window left; the window and whatever lies over it
            // are then marked at the new place.
            if (Window* parent = FindWin(w->parent)) ExposeArea(parent, old);
            InvalidateTree(w, ClientOf(w), true);
            InvalidateAbove(w, ClientOf(w));
        }
    }
    CurrentUiBackend().WindowChanged(hwnd);
    SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)));
    return true;
}

// The result is relative to the parent's client area for a child; ClientToScreen turns client
// points into screen positions.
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

// The area is in client coordinates, and null means the whole client area.
bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(hwnd);
    if (!w) return false;
    const RECT area = rect ? *rect : ClientOf(w);
    InvalidateTree(w, area, erase);
    InvalidateAbove(w, area);
    return true;
}

bool UpdateWindow(HWND hwnd) {
    {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        Window* w = FindWin(hwnd);
        if (!w) return false;
        // Nothing to paint counts as success. Under a hidden ancestor the update stays pending for
        // later.
        if (!w->needsPaint || !ShownChain(w)) return true;
    }
    PaintNow(hwnd);
    return true;
}

// All or nothing: with {10,10,50,50} pending, {0,0,50,50} covers it and clears it, while
// {0,0,40,50} leaves the whole update in place because 40 is less than 50.
bool ValidateRect(HWND hwnd, const RECT* rect) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(hwnd);
    if (!w) return false;
    if (!w->needsPaint) return true;
    if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top && rect->right >= w->update.right &&
                  rect->bottom >= w->update.bottom)) {
        w->needsPaint = false;
        w->updateErase = false;
        w->update = RECT{};
    }
    return true;
}

// Hands over the pending update and validates the window in one step. With nothing pending it
// gives the whole client area, no erase, and returns false.
bool TakeWindowUpdate(HWND hwnd, RECT* rect, bool* erase) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(hwnd);
    if (!w) return false;
    const bool pending = w->needsPaint;
    if (rect) *rect = pending ? w->update : ClientOf(w);
    if (erase) *erase = pending && w->updateErase;
    w->needsPaint = false;
    w->updateErase = false;
    w->update = RECT{};
    return pending;
}

// Looks one level down only, and hidden or disabled children count too, unlike in WindowFromPoint.
// Inside the parent but over no child the answer is the parent itself.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* p = FindWin(parent);
    if (!p) return nullptr;
    const RECT client = ClientOf(p);
    if (point.x < client.left || point.y < client.top || point.x >= client.right || point.y >= client.bottom)
        return nullptr;
    // Backwards, so that of overlapping children the topmost, which is the last in the list, wins.
    for (auto it = p->children.rbegin(); it != p->children.rend(); ++it) {
        Window* c = FindWin(*it);
        if (c && point.x >= c->rect.left && point.x < c->rect.right && point.y >= c->rect.top && point.y < c->rect.bottom)
            return *it;
    }
    return parent;
}

namespace {

// The deepest shown, enabled window under a point given in w's client coordinates.
HWND DeepestAt(Window* w, POINT p) {
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        Window* c = FindWin(*it);
        if (!c || !c->visible || !c->enabled) continue;
        // Right and bottom edges lie outside, so touching neighbours never both match. The point
        // then moves into the child's coordinates: 35,40 over a child at 30,30 becomes 5,10.
        if (p.x >= c->rect.left && p.x < c->rect.right && p.y >= c->rect.top && p.y < c->rect.bottom)
            return DeepestAt(c, POINT{p.x - c->rect.left, p.y - c->rect.top});
    }
    return w->handle;
}

// Adds the offsets up the parent chain: a child at 10,20 in a window at 100,50 starts at 110,70 on
// the screen.
POINT ScreenOrigin(Window* w) {
    POINT origin{0, 0};
    for (; w; w = FindWin(w->parent)) {
        origin.x += w->rect.left;
        origin.y += w->rect.top;
    }
    return origin;
}

}  // namespace

HWND WindowFromPoint(POINT point) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    auto& windows = detail::Windows();
    // The table is ordered by handle, so going backwards tries the newest window first.
    // SetForegroundWindow does not alter this order.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        Window* w = it->second.get();
        // Windows with a parent are skipped here because their rectangles are not in screen
        // coordinates; DeepestAt reaches them from the top.
        if (w->parent || !w->visible || !w->enabled) continue;
        if (point.x >= w->rect.left && point.x < w->rect.right && point.y >= w->rect.top && point.y < w->rect.bottom)
            return DeepestAt(w, POINT{point.x - w->rect.left, point.y - w->rect.top});
    }
    return nullptr;
}

bool ClientToScreen(HWND hwnd, POINT* point) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(hwnd);
    if (!w || !point) return false;
    const POINT origin = ScreenOrigin(w);
    point->x += origin.x;
    point->y += origin.y;
    return true;
}

bool ScreenToClient(HWND hwnd, POINT* point) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(hwnd);
    if (!w || !point) return false;
    const POINT origin = ScreenOrigin(w);
    point->x -= origin.x;
    point->y -= origin.y;
    return true;
}

// Sets the capture of the calling thread only. Null clears it, and an unknown window leaves the
// present capture as it was.
HWND SetCapture(HWND hwnd) {
    HWND previous = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        if (hwnd && !FindWin(hwnd)) return nullptr;
        ThreadUi& ui = CurrentThreadUi();
        previous = ui.capture;
        ui.capture = hwnd;
    }
    // The old holder is told after the lock is released, and only if the capture really moved to
    // another window or was dropped.
    if (previous && previous != hwnd) SendMessage(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return previous;
}

bool ReleaseCapture() {
    HWND previous = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        ThreadUi& ui = CurrentThreadUi();
        previous = ui.capture;
        ui.capture = nullptr;
    }
    if (previous) SendMessage(previous, WM_CAPTURECHANGED, 0, 0);
    return true;
}

HWND GetCapture() {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    return CurrentThreadUi().capture;
}

// Returns whether the window was disabled before the call, so a caller can restore the earlier
// state; success is not reported.
bool EnableWindow(HWND hwnd, bool enable) {
    bool wasDisabled = false;
    bool mine = true;
    {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        Window* w = FindWin(hwnd);
        if (!w) return false;
        wasDisabled = !w->enabled;
        // No change means no repaint, no backend call and no WM_ENABLE.
        if (w->enabled == enable) return wasDisabled;
        w->enabled = enable;
        if (!enable && g_focus == hwnd) g_focus = nullptr;
        if (w->control != ControlKind::kNone) InvalidateTree(w, ClientOf(w), true);
        mine = w->thread == std::this_thread::get_id();
    }
    CurrentUiBackend().WindowChanged(hwnd);
    // The window's own thread hears of it at once; another thread's window (the owner of a
    // worker's dialog) hears of it when its thread next takes messages.
    if (mine)
        SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    else
        PostMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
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
        // Focusing the focused window again sends neither WM_KILLFOCUS nor WM_SETFOCUS.
        if (previous == hwnd) return previous;
        g_focus = hwnd;
    }
    // A focus taken from another thread's window is told there without waiting for it.
    auto tell = [](HWND target, UINT message, HWND other) {
        bool mine;
        {
            // The lookup happens at the time of telling, because the WM_KILLFOCUS handler may
            // already have destroyed the window that is to get WM_SETFOCUS.
            std::lock_guard<std::recursive_mutex> lock(UiMutex());
            Window* w = FindWin(target);
            if (!w) return;
            mine = w->thread == std::this_thread::get_id();
        }
        if (mine)
            SendMessage(target, message, reinterpret_cast<WPARAM>(other), 0);
        else
            PostMessage(target, message, reinterpret_cast<WPARAM>(other), 0);
    };
    if (previous) tell(previous, WM_KILLFOCUS, hwnd);
    if (hwnd) tell(hwnd, WM_SETFOCUS, previous);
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

// Goes through WM_SETTEXT, so the window's procedure decides what its text is; null is sent as an
// empty text.
bool SetWindowText(HWND hwnd, const char* text) {
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

int GetWindowText(HWND hwnd, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Cleared first, so the caller has a valid string even if no handler writes to the buffer.
    buffer[0] = 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

std::string GetWindowTextString(HWND hwnd) {
    int length = static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
    // One byte more than the text for the closing zero: "abc" asks for 4 bytes, gets 3 back and is
    // cut to 3. Resizing to what was copied also covers a text that shrank between the two
    // messages.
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

std::vector<HWND> ChildWindows(HWND parent) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(parent);
    return w ? w->children : std::vector<HWND>{};
}

// Searches direct children only. If several share a number, the one created first is returned.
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
    {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        Window* w = FindWin(hwnd);
        if (!w) return false;
        w->menu = menu;
    }
    CurrentUiBackend().WindowChanged(hwnd);  // a display shows the new menu bar
    return true;
}

// The named offsets are tested first; any other offset is a byte position in the extra memory the
// class asked for with cbWndExtra.
LPARAM GetWindowLongPtr(HWND hwnd, int offset) {
    std::lock_guard<std::recursive_mutex> lock(UiMutex());
    Window* w = FindWin(hwnd);
    if (!w) return 0;
    if (offset == GWLP_USERDATA) return w->userData;
    if (offset == GWLP_ID) return w->id;
    if (offset == GWLP_WNDPROC) return reinterpret_cast<LPARAM>(w->proc);
    if (offset == GWL_STYLE) return static_cast<LPARAM>(w->style);
    // The value must fit whole: with 16 extra bytes and an 8-byte LPARAM, offset 8 is the last one
    // accepted. Negative offsets are refused first, since -4 turned into size_t plus 8 would wrap
    // round to 4 and pass.
    if (offset < 0 || static_cast<size_t>(offset) + sizeof(LPARAM) > w->extra.size()) return 0;
    LPARAM value;
    // Copied bytewise because the offset need not be aligned for an LPARAM.
    std::memcpy(&value, w->extra.data() + offset, sizeof value);
    return value;
}

// Returns the previous value, or 0 for an unknown window or an offset that does not fit, in which
// case nothing is stored.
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
    } else if (offset == GWL_STYLE) {
        previous = static_cast<LPARAM>(w->style);
        w->style = static_cast<std::uint32_t>(value);
        // A control's kind and flags derive from its style, so they are worked out again.
        SetUpControl(w);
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
            // The title lies outside the client area: nothing of the client is repainted.
            w->title = lParam ? reinterpret_cast<const char*>(lParam) : "";
        }
        CurrentUiBackend().WindowChanged(hwnd);
        return 1;
    }
    case WM_GETTEXT: {
        std::lock_guard<std::recursive_mutex> lock(UiMutex());
        Window* w = FindWin(hwnd);
        char* buffer = reinterpret_cast<char*>(lParam);
        // A size of 0 has to be refused here, because subtracting 1 from it below would wrap to a
        // huge count.
        if (!w || !buffer || wParam == 0) return 0;
        // The size includes the closing zero: "Hello" with size 4 copies 3 bytes and returns 3.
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
    // Closing means destroying by default; a procedure that wants to ask first has to handle
    // WM_CLOSE itself.
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    // Draws nothing, but marks the window valid so that it no longer waits for painting.
    case WM_PAINT:
        ValidateRect(hwnd, nullptr);
        return 0;
    default:
        return 0;
    }
}

LRESULT CallWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallProc(hwnd, message, wParam, lParam);
}

// Takes effect for default sizes and maximizing from now on; existing windows keep their
// rectangles.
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

namespace {
// Which module each loaded resource cursor came from (its handle carries only its id).
std::mutex g_cursorMutex;
// Keyed by cursor id, with the module of the latest load; CursorShape reads it to ask that module
// for the shape.
std::map<int, HINSTANCE> g_cursorModules;
}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, int id) {
    if (!instance)
        return (id == IDC_ARROW || id == IDC_WAIT || id == IDC_CROSS || id == IDC_SIZEALL || id == IDC_SIZEWE ||
                id == IDC_SIZENS)
                   ? CursorHandle(id)
                   : nullptr;
    // Checked before the cursor mutex is taken; CursorShape likewise releases it before asking the
    // module, so it is not held together with the resource mutex.
    if (!HasCursorResource(instance, id)) return nullptr;
    std::lock_guard<std::mutex> lock(g_cursorMutex);
    g_cursorModules[id] = instance;
    return CursorHandle(id);
}

// Gives a standard cursor id for the handle: standard ones answer with their own id, null gives 0,
// and a resource id with no recorded module shows as the arrow.
int CursorShape(HCURSOR cursor) {
    const int id = cursor ? CursorId(cursor) : 0;
    if (!cursor || id == IDC_ARROW || id == IDC_WAIT || id == IDC_CROSS || id == IDC_SIZEALL || id == IDC_SIZEWE ||
        id == IDC_SIZENS)
        return id;
    HINSTANCE module;
    {
        std::lock_guard<std::mutex> lock(g_cursorMutex);
        auto it = g_cursorModules.find(id);
        if (it == g_cursorModules.end()) return IDC_ARROW;
        module = it->second;
    }
    return CursorResourceShape(module, id);
}

HCURSOR SetCursor(HCURSOR cursor) {
    // The exchange is atomic, so of several threads setting cursors each gets the one it replaced;
    // the backend hears only of real changes.
    auto previous = reinterpret_cast<HCURSOR>(g_cursor.exchange(reinterpret_cast<std::uintptr_t>(cursor)));
    if (previous != cursor) CurrentUiBackend().CursorChanged(cursor);
    return previous;
}

HCURSOR GetCursor() { return reinterpret_cast<HCURSOR>(g_cursor.load()); }

// Undoes CursorHandle by taking the one off again. Null and the handle of id 0 both give 0, so
// callers that must tell them apart test the handle.
int CursorId(HCURSOR cursor) {
    return cursor ? static_cast<int>(reinterpret_cast<std::uintptr_t>(cursor) - 1) : 0;
}

// Makes no sound; it only adds to the count that BeepCount reports.
bool MessageBeep(UINT) {
    ++g_beeps;
    return true;
}

int BeepCount() { return g_beeps.load(); }

}  // namespace plat
