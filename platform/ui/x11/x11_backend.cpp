// The X11 backend: the connection, the X window of each shown top-level window, presenting
// the kept images, the menu bar strip, cursors, and installing and removing the backend.
//   InstallX11Backend / RemoveX11Backend / X11BackendInstalled / X11DisplayLost
//   X / FindTop / FindTopByXid / PresentLocked / CopyToWindowLocked / ShowCursorLocked
#include "platform/ui/x11/x11_backend.h"

#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/gdi/surface.h"
#include "platform/gdi/window_paint.h"
#include "platform/ui/backend.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"
#include "platform/ui/x11/x11_internal.h"

namespace plat {
namespace x11 {

// Mirrors shown top-level windows as X windows and copies their kept images onto them. Calls from
// the window layer arrive through X11Backend; Sync compares the layer's window with its XTop
// record and sends requests for the differences. Pixels go to a pixmap on the server first and
// from there to the window. The single XState holds the connection, both window maps, cursors and
// menu state under one mutex, which functions ending in Locked expect to be held already.
// Installing starts the reader thread, and both removal and this destructor stop and join it.
XState::~XState() {
    stop = true;
    if (wakeFds[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = write(wakeFds[1], &byte, 1);
    }
    // Destroying a std::thread that is still joinable ends the process through std::terminate, so
    // the reader has to finish before the members go.
    if (reader.joinable()) reader.join();
}

XState& X() {
    static XState state;
    return state;
}

// The result points into the map entry, so use it only under the X lock: WindowDestroyed and
// RemoveX11Backend erase entries. Child windows have no entry and give null.
XTop* FindTop(HWND hwnd) {
    auto it = X().tops.find(hwnd);
    return it == X().tops.end() ? nullptr : &it->second;
}

// Goes from X id to window handle to record, so an id that DestroyXWindowLocked has already
// dropped gives null.
XTop* FindTopByXid(::Window xid) {
    auto it = X().byXid.find(xid);
    return it == X().byXid.end() ? nullptr : FindTop(it->second);
}

// Source and target coordinates are the same because the pixmap has the size of the whole X
// window, menu bar strip included.
void CopyToWindowLocked(XTop& top, int x, int y, int width, int height) {
    if (!top.xid || !top.backing || width <= 0 || height <= 0) return;
    XCopyArea(X().dpy, top.backing, top.xid, X().gc, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
              x, y);
}

// Wraps the caller's pixels in an XImage on the stack without copying or owning them. Xlib reads
// them during XPutImage, so `bits` need only stay valid until this returns. The caller has to clip
// the rectangle beforehand.
void PutImageLocked(Drawable target, const std::uint32_t* bits, int stride, int imageWidth, int imageHeight, int srcX,
                    int srcY, int dstX, int dstY, int width, int height) {
    // The kept image's words are the display's 24-bit true-colour pixels as they stand.
    XImage image{};
    image.width = imageWidth;
    image.height = imageHeight;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(const_cast<std::uint32_t*>(bits));
    // A word 0x00RRGGBB lies in memory as B, G, R, 0. Xlib compares this order with the server's
    // and swaps where they differ.
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = X().depth;
    // The stride is in bytes, not pixels.
    image.bytes_per_line = stride;
    image.bits_per_pixel = 32;
    image.red_mask = 0xFF0000;
    image.green_mask = 0x00FF00;
    image.blue_mask = 0x0000FF;
    // Checks that the fields agree and fills in the image's access functions, which Xlib may need
    // while sending.
    if (!XInitImage(&image)) return;
    XPutImage(X().dpy, target, X().gc, &image, srcX, srcY, dstX, dstY, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
}

// `area` is in image coordinates, which begin below the menu bar. It is clipped to the image and
// to the window without its bar, then shifted down by the bar. With a bar of 20, a 300x220 window
// and a 300x200 image, the area (10,190)-(50,260) is cut to bottom 200 and lands as 40x10 pixels
// at (10,210).
void PresentLocked(XTop& top, const std::uint32_t* bits, int stride, int imageWidth, int imageHeight, RECT area) {
    if (!top.backing || !bits) return;
    area.left = std::max<int>(area.left, 0);
    area.top = std::max<int>(area.top, 0);
    area.right = std::min({static_cast<int>(area.right), imageWidth, top.width});
    area.bottom = std::min({static_cast<int>(area.bottom), imageHeight, top.height - top.bar});
    if (area.right <= area.left || area.bottom <= area.top) return;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    PutImageLocked(top.backing, bits, stride, imageWidth, imageHeight, area.left, area.top, area.left,
                   area.top + top.bar, width, height);
    CopyToWindowLocked(top, area.left, area.top + top.bar, width, height);
    // Requests collect in Xlib's buffer; without the flush the picture could stay unseen until
    // some later call sends them.
    XFlush(X().dpy);
    WakeReaderLocked();
}

void WakeReaderLocked() {
    // Events another thread's request read off the connection wait in Xlib's queue, where
    // the reader's poll does not see them.
    if (XQLength(X().dpy) > 0 && X().wakeFds[1] >= 0) {
        // The pipe is non-blocking, so a write to a full pipe fails at once instead of stalling
        // under the lock. That loss does no harm, as unread bytes are already there to wake the
        // reader.
        const char byte = 1;
        [[maybe_unused]] ssize_t n = write(X().wakeFds[1], &byte, 1);
    }
}

// The index must match the order of the `shapes` array in InstallX11Backend: IDC_SIZEWE gives 4,
// which is XC_sb_h_double_arrow. Any other shape, 0 included, shows the arrow.
void ShowCursorLocked(XTop& top) {
    if (!top.xid) return;
    int index = 0;
    switch (X().cursorShape) {
    case IDC_WAIT: index = 1; break;
    case IDC_CROSS: index = 2; break;
    case IDC_SIZEALL: index = 3; break;
    case IDC_SIZEWE: index = 4; break;
    case IDC_SIZENS: index = 5; break;
    default: index = 0; break;
    }
    XDefineCursor(X().dpy, top.xid, X().cursors[index]);
}

namespace {

// What the window layer says of a top-level window (asked without the X lock).
struct LayerView {
    // Stays false for an unknown window or one being destroyed; the other fields then keep their
    // defaults and Sync does nothing.
    bool exists = false;
    bool topLevel = false;
    bool visible = false;
    RECT rect;
    std::string title;
    HMENU menu = nullptr;
    bool dialog = false;
    HWND owner = nullptr;
    HWND ownerTop = nullptr;  // a dropped list: the top-level window of its combo box
};

// Copies what Sync needs while holding the UI mutex, so that no pointer into the window layer is
// used after it is released.
LayerView AskLayer(HWND hwnd) {
    LayerView v;
    std::lock_guard<std::recursive_mutex> lock(detail::UiMutex());
    detail::Window* w = detail::FindWin(hwnd);
    if (!w || w->destroying) return v;
    v.exists = true;
    v.topLevel = w->parent == nullptr;
    v.visible = w->visible;
    v.rect = w->rect;
    v.title = w->title;
    v.menu = w->menu;
    // The standard Win32 class name for dialogs.
    v.dialog = w->className == "#32770";
    v.owner = w->owner;
    // An owned pop-up that is not a dialog counts as a dropped list. The walk climbs from its
    // owner to the top: for a combo box in a panel in a frame, ownerTop becomes the frame. If a
    // window on the way is gone, ownerTop stays null and the pop-up is made as an ordinary window.
    if (!v.dialog && (w->style & WS_POPUP) && w->owner) {
        detail::Window* t = detail::FindWin(w->owner);
        while (t && t->parent) t = detail::FindWin(t->parent);
        if (t) v.ownerTop = t->handle;
    }
    return v;
}

// Zeroing the id makes a second call harmless and makes the copy and present functions skip this
// window.
void FreeBackingLocked(XTop& top) {
    if (top.backing) XFreePixmap(X().dpy, top.backing);
    top.backing = 0;
}

// Replaces the pixmap with a white one of the current size. The old picture is lost, so the caller
// must draw the menu bar and image again. Needs a valid xid.
void MakeBackingLocked(XTop& top) {
    FreeBackingLocked(top);
    // X refuses a drawable with zero width or height, hence the minimum of 1.
    top.backing = XCreatePixmap(X().dpy, top.xid, static_cast<unsigned>(std::max(top.width, 1)),
                                static_cast<unsigned>(std::max(top.height, 1)), static_cast<unsigned>(X().depth));
    XSetForeground(X().dpy, X().gc, WhitePixel(X().dpy, X().screen));
    // A new pixmap has undefined contents, which would show wherever the image does not reach.
    XFillRectangle(X().dpy, top.backing, X().gc, 0, 0, static_cast<unsigned>(std::max(top.width, 1)),
                   static_cast<unsigned>(std::max(top.height, 1)));
}

// Sets the title twice: as UTF-8 in _NET_WM_NAME for window managers that know it, and in the
// older WM_NAME for the others. The property length is in bytes, without the closing zero.
void SetTitleLocked(XTop& top) {
    const auto* text = reinterpret_cast<const unsigned char*>(top.title.c_str());
    XChangeProperty(X().dpy, top.xid, X().netWmName, X().utf8String, 8, PropModeReplace, text,
                    static_cast<int>(top.title.size()));
    XStoreName(X().dpy, top.xid, top.title.c_str());
}

// A dropped list stands over its combo box with no window manager's frame, above the rest.
void CreateDropDownLocked(XTop& top) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.save_under = True;
    // With no background the server paints nothing on exposure, so there is no flash before the
    // pixmap is copied in.
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    // Unlike an ordinary window, the list selects no key, focus or structure events.
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    top.xid = XCreateWindow(X().dpy, X().root, top.x, top.y, static_cast<unsigned>(std::max(top.width, 1)),
                            static_cast<unsigned>(std::max(top.height, 1)), 0, X().depth, InputOutput, X().visual,
                            CWOverrideRedirect | CWSaveUnder | CWBackPixmap | CWBorderPixel | CWEventMask, &attributes);
    X().byXid[top.xid] = top.hwnd;
    MakeBackingLocked(top);
    ShowCursorLocked(top);
}

// Makes the X window but leaves it unmapped. Hints, type and title are set here so that the window
// manager finds them when Sync maps the window.
void CreateXWindowLocked(XTop& top) {
    if (top.dropDown) {
        CreateDropDownLocked(top);
        return;
    }
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    // On a resize the server keeps the old pixels at the top left instead of discarding them.
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | StructureNotifyMask | FocusChangeMask;
    top.xid = XCreateWindow(X().dpy, X().root, top.x, top.y, static_cast<unsigned>(std::max(top.width, 1)),
                            static_cast<unsigned>(std::max(top.height, 1)), 0, X().depth, InputOutput, X().visual,
                            CWBackPixmap | CWBorderPixel | CWBitGravity | CWEventMask, &attributes);
    X().byXid[top.xid] = top.hwnd;
    // With this protocol the window manager sends a message when the user closes the window,
    // rather than cutting the connection.
    XSetWMProtocols(X().dpy, top.xid, &X().wmDelete, 1);
    XSizeHints* hints = XAllocSizeHints();
    // The US flags mark position and size as the user's choice, which window managers normally
    // honour instead of placing the window themselves.
    hints->flags = USPosition | PPosition | USSize | PSize;
    hints->x = top.x;
    hints->y = top.y;
    hints->width = top.width;
    hints->height = top.height;
    if (top.dialog) {
        // A dialog keeps the size its template gives it.
        hints->flags |= PMinSize | PMaxSize;
        hints->min_width = hints->max_width = top.width;
        hints->min_height = hints->max_height = top.height;
    }
    XSetWMNormalHints(X().dpy, top.xid, hints);
    XFree(hints);
    XClassHint classHint;
    // XClassHint takes non-const pointers, hence a local array. Xlib uses the text only during the
    // call.
    char name[] = "holdrix";
    classHint.res_name = name;
    classHint.res_class = name;
    XSetClassHint(X().dpy, top.xid, &classHint);
    if (top.dialog) {
        XChangeProperty(X().dpy, top.xid, X().netWmWindowType, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&X().netWmTypeDialog), 1);
        // An owner without an X window of its own cannot be named, so the dialog then gets no
        // transient hint.
        if (XTop* owner = FindTop(top.owner); owner && owner->xid) XSetTransientForHint(X().dpy, top.xid, owner->xid);
    }
    SetTitleLocked(top);
    MakeBackingLocked(top);
    ShowCursorLocked(top);
}

// Leaves the record in the map, so RemoveX11Backend can call this while iterating over it. Erasing
// the entry is up to the caller.
void DestroyXWindowLocked(XTop& top) {
    if (!top.xid) return;
    // Menu state that refers to this window must not outlive it.
    if (X().menu.top == top.hwnd) X().menu = MenuState{};
    if (top.dropDown && top.mapped) XUngrabPointer(X().dpy, CurrentTime);
    FreeBackingLocked(top);
    // Has to come before xid is zeroed, since the id is the key.
    X().byXid.erase(top.xid);
    XDestroyWindow(X().dpy, top.xid);
    top.xid = 0;
    top.mapped = false;
}

// The whole image of the window onto its X window (asks the drawing layer first).
void PresentWhole(HWND hwnd) {
    HSURFACE surface = WindowSurface(hwnd);
    if (!surface) return;
    const SIZE size = SurfaceSize(surface);
    int stride = 0;
    const std::uint32_t* bits = SurfaceBits(surface, &stride);
    std::lock_guard<std::mutex> lock(X().lock);
    if (X().lost) return;
    // The record is looked up again because the lock was free after Sync and the window may have
    // gone meanwhile.
    if (XTop* top = FindTop(hwnd)) PresentLocked(*top, bits, stride, size.cx, size.cy, RECT{0, 0, size.cx, size.cy});
}

// Brings the X window in line with the layer's window: made when first shown, sized,
// retitled, given or relieved of its menu bar, mapped or withdrawn.
void Sync(HWND hwnd) {
    if (X().lost) return;
    const LayerView v = AskLayer(hwnd);
    if (!v.exists || !v.topLevel) return;
    bool presentWhole = false;
    {
        std::lock_guard<std::mutex> lock(X().lock);
        // The connection may have broken between the first test and taking the lock.
        if (X().lost) return;
        XTop* top = FindTop(hwnd);
        // A window that has not yet been shown gets no X window.
        if (!top && !v.visible) return;
        if (!top) {
            XTop fresh;
            fresh.hwnd = hwnd;
            top = &(X().tops[hwnd] = fresh);
        }
        const int width = std::max<int>(v.rect.right - v.rect.left, 1);
        // Dialogs get no bar even with a menu. The bar is added to the layer's height: a 300x200
        // window with a bar of 20 becomes a 300x220 X window.
        const int bar = (!v.dialog && v.menu) ? kMenuBarHeight : 0;
        const int height = std::max<int>(v.rect.bottom - v.rect.top, 1) + bar;
        top->dialog = v.dialog;
        top->owner = v.owner;
        if (!top->xid) {
            top->width = width;
            top->height = height;
            top->bar = bar;
            // Where the window layer keeps it: a dialog is centred there over its owner. The
            // layer's screen has no menu bars, so a dropped list goes down by its window's bar.
            top->x = v.rect.left;
            top->y = v.rect.top;
            top->dropDown = v.ownerTop != nullptr;
            // A list the layer puts at y 150 under a window with a bar of 20 opens at y 170.
            if (XTop* under = FindTop(v.ownerTop)) top->y += under->bar;
            top->title = v.title;
            top->menu = v.menu;
            CreateXWindowLocked(*top);
            presentWhole = true;
        } else {
            // Position is used only when the X window is made; here a move without a change of
            // size sends nothing.
            if (width != top->width || height != top->height || bar != top->bar) {
                top->width = width;
                top->height = height;
                top->bar = bar;
                XResizeWindow(X().dpy, top->xid, static_cast<unsigned>(width), static_cast<unsigned>(height));
                MakeBackingLocked(*top);
                // The new pixmap is blank, so the bar and the whole image must follow.
                presentWhole = true;
            }
            if (v.title != top->title) {
                top->title = v.title;
                SetTitleLocked(*top);
            }
            if (v.menu != top->menu) {
                top->menu = v.menu;
                // Swapping one menu for another leaves the bar height alone, so the redraw has to
                // be asked for here.
                presentWhole = true;
            }
        }
        if (v.visible && !top->mapped) {
            top->mapped = true;
            // Mapping comes before the grab, because the server refuses a grab on a window that is
            // not viewable. A list is override-redirect, so it is mapped without waiting for the
            // window manager.
            XMapRaised(X().dpy, top->xid);
            // The list takes the pointer until it closes: a click outside every window of the
            // program reaches it too, and closes it.
            if (top->dropDown)
                XGrabPointer(X().dpy, top->xid, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                             GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
            presentWhole = true;
        } else if (!v.visible && top->mapped) {
            top->mapped = false;
            if (top->dropDown) XUngrabPointer(X().dpy, CurrentTime);
            // Focus then returns to the owner, but only if that is mapped, as X rejects focus on a
            // window that is not viewable. A list owned by a child combo box finds no record for
            // it and leaves the focus alone.
            XUnmapWindow(X().dpy, top->xid);
            if (XTop* owner = FindTop(top->owner); owner && owner->mapped)
                XSetInputFocus(X().dpy, owner->xid, RevertToParent, CurrentTime);
        }
        if (presentWhole && top->bar) DrawMenuBarLocked(*top);
        XFlush(X().dpy);
    }
    // Runs after the lock is released: PresentWhole takes the same non-recursive mutex and would
    // deadlock inside the block.
    if (presentWhole) PresentWhole(hwnd);
}

class X11Backend : public UiBackend {
public:
    void WindowCreated(HWND hwnd) override { Sync(hwnd); }
    void WindowChanged(HWND hwnd) override { Sync(hwnd); }
    void WindowDestroyed(HWND hwnd) override {
        if (X().lost) return;
        std::lock_guard<std::mutex> lock(X().lock);
        XTop* top = FindTop(hwnd);
        if (!top) return;
        // Owner and mapped state are copied now because `top` dangles once the entry is erased.
        const HWND owner = top->owner;
        const bool wasMapped = top->mapped;
        DestroyXWindowLocked(*top);
        X().tops.erase(hwnd);
        if (wasMapped)
            if (XTop* o = FindTop(owner); o && o->mapped) XSetInputFocus(X().dpy, o->xid, RevertToParent, CurrentTime);
        XFlush(X().dpy);
    }
    void ImageChanged(HWND hwnd, const RECT& area) override {
        if (X().lost) return;
        {
            // A quick test under a short lock avoids fetching the surface for windows without an X
            // window. The lock is dropped while the drawing layer is asked, so the record is
            // looked up afresh below.
            std::lock_guard<std::mutex> lock(X().lock);
            XTop* top = FindTop(hwnd);
            if (!top || !top->xid) return;
        }
        // The drawing thread owns the image while it draws; it is read here on that thread.
        HSURFACE surface = WindowSurface(hwnd);
        if (!surface) return;
        const SIZE size = SurfaceSize(surface);
        int stride = 0;
        const std::uint32_t* bits = SurfaceBits(surface, &stride);
        std::lock_guard<std::mutex> lock(X().lock);
        if (X().lost) return;
        if (XTop* top = FindTop(hwnd)) PresentLocked(*top, bits, stride, size.cx, size.cy, area);
    }
    void MenuChanged(HMENU menu) override {
        std::lock_guard<std::mutex> lock(X().lock);
        if (X().lost) return;
        RedrawMenuLocked(menu);
        XFlush(X().dpy);
    }
    void CursorChanged(HCURSOR cursor) override {
        const int shape = CursorShape(cursor);
        std::lock_guard<std::mutex> lock(X().lock);
        if (X().lost) return;
        // One shape serves the whole program. It is kept so that windows made later start with it
        // in ShowCursorLocked.
        X().cursorShape = shape;
        for (auto& [hwnd, top] : X().tops) ShowCursorLocked(top);
        XFlush(X().dpy);
    }
    bool Interactive() const override { return !X().lost; }
    bool DisplayLost() const override { return X().lost; }
};

// Set only once the backend has been handed over, so the clean-up after a failed install does not
// reset the window layer's backend.
bool g_installed = false;

// Xlib ends the process when its connection breaks unless this handler returns: the reader
// sees `lost` and ends the program in order instead.
void OnConnectionLost(Display*, void*) { X().lost = true; }
int OnIoError(Display*) {
    X().lost = true;
    return 0;
}
// A request that failed (a window gone meanwhile) is no reason to end the program.
int OnError(Display*, XErrorEvent*) { return 0; }

}  // namespace
}  // namespace x11

using namespace x11;

// Returns true at once when already installed, whatever display is named. On failure it writes the
// reason to `error`, if given, and leaves no backend in place.
bool InstallX11Backend(const char* displayName, std::string* error) {
    if (g_installed) return true;
    // XInitThreads has to come before other Xlib calls; the static runs it once and keeps the
    // answer for later attempts.
    static const bool threads = XInitThreads() != 0;
    if (!threads) {
        if (error) *error = "Xlib cannot serve several threads";
        return false;
    }
    // A non-empty argument wins over the environment variable.
    const char* name = displayName && *displayName ? displayName : std::getenv("DISPLAY");
    if (!name || !*name) {
        if (error) *error = "no display (DISPLAY is not set)";
        return false;
    }
    Display* dpy = XOpenDisplay(name);
    if (!dpy) {
        if (error) *error = std::string("cannot open display ") + name;
        return false;
    }
    XState& x = X();
    {
        std::lock_guard<std::mutex> lock(x.lock);
        x.dpy = dpy;
        x.lost = false;
        x.stop = false;
        x.screen = DefaultScreen(dpy);
        x.root = RootWindow(dpy, x.screen);
        x.visual = DefaultVisual(dpy, x.screen);
        x.depth = DefaultDepth(dpy, x.screen);
        x.screenWidth = DisplayWidth(dpy, x.screen);
        x.screenHeight = DisplayHeight(dpy, x.screen);
        x.gc = XCreateGC(dpy, x.root, 0, nullptr);
        x.wmProtocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
        x.wmDelete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
        x.netWmName = XInternAtom(dpy, "_NET_WM_NAME", False);
        x.utf8String = XInternAtom(dpy, "UTF8_STRING", False);
        x.netWmWindowType = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False);
        x.netWmTypeDialog = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        const unsigned shapes[6] = {XC_left_ptr, XC_watch, XC_crosshair, XC_fleur, XC_sb_h_double_arrow,
                                    XC_sb_v_double_arrow};
        for (int i = 0; i < 6; ++i) x.cursors[i] = XCreateFontCursor(dpy, shapes[i]);
        // The program may have chosen a cursor before the backend was there.
        x.cursorShape = CursorShape(GetCursor());
        XSetIOErrorHandler(OnIoError);
        // After the I/O error handler returns, Xlib calls this exit handler, whose default ends
        // the process. It is set for this connection, while the other two handlers apply to the
        // whole process.
        XSetIOErrorExitHandler(dpy, OnConnectionLost, nullptr);
        XSetErrorHandler(OnError);
        // Without a pipe both ends are -1, which the writers and the clean-up test for.
        if (pipe2(x.wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) x.wakeFds[0] = x.wakeFds[1] = -1;
    }
    // PutImageLocked sends the kept words unconverted, so any other pixel layout would show wrong
    // colours.
    if ((x.depth != 24 && x.depth != 32) || x.visual->red_mask != 0xFF0000 || x.visual->green_mask != 0xFF00 ||
        x.visual->blue_mask != 0xFF) {
        if (error) *error = "the display is not 24-bit true colour (depth " + std::to_string(x.depth) + ")";
        // The block above has released the mutex, which RemoveX11Backend takes itself.
        RemoveX11Backend();
        return false;
    }
    // A maximised window with a menu bar fills the screen.
    SetScreenSize(x.screenWidth, x.screenHeight - kMenuBarHeight);
    // Started only after the state is filled in and the display accepted.
    x.reader = std::thread(ReaderLoop);
    SetUiBackend(std::make_unique<X11Backend>());
    g_installed = true;
    return true;
}

// Undoes the install in an order that matters: the backend first, so the window layer stops
// calling in, then the reader, then the X resources. It also cleans up a half-finished install,
// and a second call finds nothing left to free.
void RemoveX11Backend() {
    XState& x = X();
    if (g_installed) SetUiBackend(nullptr);
    g_installed = false;
    // Set before the wake byte, so the reader finds it when it wakes.
    x.stop = true;
    if (x.wakeFds[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = write(x.wakeFds[1], &byte, 1);
    }
    // Joined before the lock is taken, so a reader waiting for that lock can still finish.
    if (x.reader.joinable()) x.reader.join();
    std::lock_guard<std::mutex> lock(x.lock);
    // A connection that broke is left as it is: Xlib would wait on it for ever.
    if (x.dpy && !x.lost) {
        for (auto& [hwnd, top] : x.tops) DestroyXWindowLocked(top);
        for (Cursor c : x.cursors)
            if (c) XFreeCursor(x.dpy, c);
        XFreeGC(x.dpy, x.gc);
        XCloseDisplay(x.dpy);
    }
    // The records go even when the connection broke; their X ids mean nothing without it.
    x.tops.clear();
    x.byXid.clear();
    x.menu = MenuState{};
    x.dpy = nullptr;
    // Closed only after the join, so the reader cannot be left polling a descriptor that is gone
    // or reused.
    for (int& fd : x.wakeFds) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

bool X11BackendInstalled() { return g_installed; }
bool X11DisplayLost() { return X().lost; }

// Gives the recorded screen rectangle, menu bar included. A window at (100,50), 300 wide and 220
// high with a bar of 20, gives (100,50)-(400,270), and its client area begins at y 70. Either
// output may be null; when the window is not mapped the result is false and both stay untouched.
bool X11WindowPlace(HWND hwnd, RECT* onScreen, int* menuBar) {
    std::lock_guard<std::mutex> lock(X().lock);
    XTop* top = FindTop(hwnd);
    if (!top || !top->mapped) return false;
    if (onScreen) *onScreen = RECT{top->x, top->y, top->x + top->width, top->y + top->height};
    if (menuBar) *menuBar = top->bar;
    return true;
}

}  // namespace plat
