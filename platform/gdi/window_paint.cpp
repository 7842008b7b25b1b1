// Window images and the DCs that draw on them.
//   BeginPaint / EndPaint / GetDC / ReleaseDC / WindowSurface / SaveWindowPng /
//   WindowShowsColor / ForgetWindowSurfaces
#include "platform/gdi/window_paint.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/dialog_paint.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/surface_copy.h"
#include "platform/ui/backend.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "platform/ui/painting_hook.h"
#include "platform/ui/window.h"

namespace plat {
namespace {

// The drawing layer paints the window layer's dialogs and controls and saves its snapshots.
const bool g_paintingInstalled = [] {
    // Runs while this namespace's variables are initialised, so the window layer gets its painting
    // functions without the program calling anything.
    UI_PAINTING painting;
    painting.paintControl = PaintControl;
    painting.saveWindowPng = SaveWindowPng;
    painting.textWidth = DialogTextWidth;
    painting.textHeight = DialogTextHeight;
    painting.wrappedTextHeight = DialogTextWrappedHeight;
    painting.windowShowsColor = WindowShowsColor;
    SetUiPainting(painting);
    return true;
}();

// A DC of a parent with WS_CLIPCHILDREN leaves its shown children's pixels as they were: what
// lies under them is kept when the DC is made and put back when it is released.
struct KeptPixels {
    RECT area;  // surface coordinates
    // Rows from top to bottom with no padding: the pixel at (x, y) is at (y - area.top) * width +
    // (x - area.left).
    std::vector<std::uint32_t> pixels;
};
std::mutex& KeptMutex() {
    static std::mutex m;
    return m;
}
// An entry lasts from KeepChildPixels to PutBackChildPixels for the same DC. The map is allocated
// and not deleted, so it can still be used while static objects are being destroyed.
std::map<HDC, std::vector<KeptPixels>>& Kept() {
    static auto* m = new std::map<HDC, std::vector<KeptPixels>>;
    return *m;
}

// Needs dc->area already set, as each child's rectangle is cut to it. Child rectangles are
// relative to the parent's client corner, so the origin moves them onto the surface: with origin
// (100, 40), a child at (10, 20)-(60, 50) is kept as (110, 60)-(160, 90), 1500 pixels.
void KeepChildPixels(HDC dc, HWND hwnd, int originX, int originY) {
    if (!(static_cast<std::uint32_t>(GetWindowLongPtr(hwnd, GWL_STYLE)) & WS_CLIPCHILDREN)) return;
    std::vector<KeptPixels> kept;
    gdi::Raster* raster = dc->raster;
    for (HWND child : ChildWindows(hwnd)) {
        if (!IsWindowVisible(child)) continue;
        RECT r{};
        GetWindowRect(child, &r);
        RECT a{std::max(r.left + originX, static_cast<int>(dc->area.left)), std::max(r.top + originY, static_cast<int>(dc->area.top)),
               std::min(r.right + originX, static_cast<int>(dc->area.right)),
               std::min(r.bottom + originY, static_cast<int>(dc->area.bottom))};
        // The raster's own bounds are applied as well, since the rows below are read through raw
        // pointers.
        a.left = std::max(a.left, 0);
        a.top = std::max(a.top, 0);
        a.right = std::min(a.right, raster->width);
        a.bottom = std::min(a.bottom, raster->height);
        if (a.right <= a.left || a.bottom <= a.top) continue;
        gdi::RasterBeginPixels(raster);
        KeptPixels k{a, {}};
        k.pixels.reserve(static_cast<size_t>(a.right - a.left) * static_cast<size_t>(a.bottom - a.top));
        for (int y = a.top; y < a.bottom; ++y) {
            const std::uint32_t* row = gdi::RasterRow(raster, y);
            k.pixels.insert(k.pixels.end(), row + a.left, row + a.right);
        }
        kept.push_back(std::move(k));
    }
    if (kept.empty()) return;
    // Only the map needs the lock; the pixels were copied before it is taken.
    std::lock_guard<std::mutex> lock(KeptMutex());
    Kept()[dc] = std::move(kept);
}

// Must run while the DC still exists, as it writes through dc->raster. A DC with nothing kept has
// no entry and returns early. The entry is erased, so a later DC at the same address can't inherit
// these pixels.
void PutBackChildPixels(HDC dc) {
    std::vector<KeptPixels> kept;
    {
        std::lock_guard<std::mutex> lock(KeptMutex());
        auto it = Kept().find(dc);
        if (it == Kept().end()) return;
        kept = std::move(it->second);
        Kept().erase(it);
    }
    gdi::Raster* raster = dc->raster;
    gdi::RasterBeginPixels(raster);
    for (const KeptPixels& k : kept) {
        const int width = k.area.right - k.area.left;
        for (int y = k.area.top; y < k.area.bottom; ++y)
            std::copy_n(k.pixels.data() + static_cast<size_t>(y - k.area.top) * static_cast<size_t>(width), width,
                        gdi::RasterRow(raster, y) + k.area.left);
    }
}

// Guards both Surfaces and ScreenSurface. It is not recursive: a function holding it must not call
// SurfaceOf or WindowSurface.
std::mutex& SurfaceMutex() {
    static std::mutex m;
    return m;
}
// One image for each top-level window; child windows draw on a part of it. The map owns the
// surfaces.
std::map<HWND, HSURFACE>& Surfaces() {
    static auto* m = new std::map<HWND, HSURFACE>;
    return *m;
}
// The screen's own image, for GetDC(null).
HSURFACE& ScreenSurface() {
    static HSURFACE s = nullptr;
    return s;
}

HWND TopLevel(HWND hwnd) {
    HWND top = hwnd;
    for (HWND p = GetParent(top); p != nullptr; p = GetParent(top)) top = p;
    return top;
}

// The caller holds SurfaceMutex. This sweep on each lookup is what frees the images of windows
// that have been destroyed.
void DropDeadSurfaces() {
    auto& all = Surfaces();
    for (auto it = all.begin(); it != all.end();) {
        if (!IsWindow(it->first)) {
            DestroyImageSurface(it->second);
            it = all.erase(it);
        } else {
            ++it;
        }
    }
}

SIZE WindowSize(HWND hwnd) {
    RECT r;
    if (!GetClientRect(hwnd, &r)) return SIZE{};
    return SIZE{std::max(0, r.right), std::max(0, r.bottom)};
}

// Expects a top-level window. The image follows the client size on every call: grown from 200x100
// to 300x100, it keeps its 200 columns and gets 100 white ones on the right. The map keeps
// ownership, so callers must not destroy the result.
HSURFACE SurfaceOf(HWND top) {
    std::lock_guard<std::mutex> lock(SurfaceMutex());
    DropDeadSurfaces();
    const SIZE size = WindowSize(top);
    auto it = Surfaces().find(top);
    if (it == Surfaces().end()) {
        HSURFACE s = CreateImageSurface(size.cx, size.cy, RGB(255, 255, 255));
        Surfaces()[top] = s;
        return s;
    }
    ResizeImageSurface(it->second, size.cx, size.cy, RGB(255, 255, 255));
    return it->second;
}

gdi::DeviceCaps WindowCaps() {
    gdi::DeviceCaps caps = gdi::DisplayCaps();
    int w = 0;
    int h = 0;
    GetScreenSize(&w, &h);
    // Without a known screen size the display's default capabilities stay.
    if (w > 0 && h > 0) {
        caps.widthPx = w;
        caps.heightPx = h;
        // Millimetres at 96 pixels an inch, rounded: 1920 pixels give 508 mm, 1080 give 285.75 and
        // so 286.
        caps.widthMm = static_cast<int>(w * 25.4 / 96 + 0.5);
        caps.heightMm = static_cast<int>(h * 25.4 / 96 + 0.5);
    }
    return caps;
}

// A DC on the window's part of its top-level image.
HDC WindowDC(HWND hwnd) {
    if (hwnd == nullptr) {
        int w = 0;
        int h = 0;
        GetScreenSize(&w, &h);
        std::lock_guard<std::mutex> lock(SurfaceMutex());
        // Made on first use, at least one pixel each way, and kept until ForgetWindowSurfaces.
        if (ScreenSurface() == nullptr) ScreenSurface() = CreateImageSurface(std::max(w, 1), std::max(h, 1), RGB(255, 255, 255));
        HDC dc = CreateSurfaceDC(ScreenSurface(), 0, 0, RECT{0, 0, w, h});
        dc->caps = WindowCaps();
        return dc;
    }
    if (!IsWindow(hwnd)) return nullptr;
    const HWND top = TopLevel(hwnd);
    HSURFACE surface = SurfaceOf(top);
    // Walk up to the top-level window: the origin adds up, the area narrows to every client.
    const SIZE own = WindowSize(hwnd);
    int x = 0;
    int y = 0;
    RECT area{0, 0, own.cx, own.cy};
    bool visible = IsWindowVisible(hwnd);
    // Example: a button at (180, 10)-(260, 40) in a 200x100 panel that stands at (20, 30) in its
    // top-level window. The first step gives area (180, 10)-(260, 40), cut to the panel at right
    // 200; the second moves it to (200, 40)-(220, 70), with the origin at (200, 40).
    for (HWND w = hwnd; w != top; w = GetParent(w)) {
        RECT r;
        GetWindowRect(w, &r);
        x += r.left;
        y += r.top;
        area.left += r.left;
        area.right += r.left;
        area.top += r.top;
        area.bottom += r.top;
        const HWND parent = GetParent(w);
        const SIZE ps = WindowSize(parent);
        area.left = std::max(area.left, 0);
        area.top = std::max(area.top, 0);
        area.right = std::min(area.right, static_cast<int>(ps.cx));
        area.bottom = std::min(area.bottom, static_cast<int>(ps.cy));
        visible = visible && IsWindowVisible(parent);
    }
    // A hidden window, or one wholly outside an ancestor, still gets a DC, but with an empty area.
    if (!visible || area.right < area.left || area.bottom < area.top) area = RECT{0, 0, 0, 0};
    HDC dc = CreateSurfaceDC(surface, x, y, area);
    dc->caps = WindowCaps();
    // The top-level window, not hwnd: ReleaseWindowDC reports the change for the image that was
    // drawn on.
    dc->window = top;
    if (visible) KeepChildPixels(dc, hwnd, x, y);
    return dc;
}

// The display hears which part of the window's image changed (an empty area: none).
bool ReleaseWindowDC(HDC dc) {
    if (dc == nullptr) return false;
    // The order matters: the children's pixels go back while the DC is alive, the window and area
    // are read before the release ends it, and the display is told last, when the image is
    // complete.
    PutBackChildPixels(dc);
    const HWND top = dc->kind == gdi::DcKind::kSurface ? dc->window : nullptr;
    const RECT changed = dc->area;
    const bool released = ReleaseSurfaceDC(dc);
    if (released && top != nullptr && changed.right > changed.left && changed.bottom > changed.top)
        CurrentUiBackend().ImageChanged(top, changed);
    return released;
}

}  // namespace

// Takes the pending update first, then narrows an ordinary window DC to it. The update rectangle
// is in client coordinates, so the DC's origin is added: an update at (5, 5) with origin (200, 40)
// starts at (205, 45).
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    RECT update{};
    bool eraseAsked = false;
    if (!IsWindow(hwnd)) return nullptr;
    TakeWindowUpdate(hwnd, &update, &eraseAsked);
    HDC dc = WindowDC(hwnd);
    if (dc == nullptr) return nullptr;
    // The DC draws only on the update area (the device origin is the client's corner).
    dc->area = RECT{std::max(dc->area.left, update.left + dc->originX), std::max(dc->area.top, update.top + dc->originY),
                    std::min(dc->area.right, update.right + dc->originX),
                    std::min(dc->area.bottom, update.bottom + dc->originY)};
    // An update that misses the visible part would leave an inverted rectangle; it becomes an
    // empty one.
    if (dc->area.right < dc->area.left || dc->area.bottom < dc->area.top) dc->area = RECT{0, 0, 0, 0};
    WNDCLASS cls;
    const bool hasBackground = GetClassInfo(GetClassName(hwnd).c_str(), &cls) && cls.background != kNoClassBrush;
    if (eraseAsked && hasBackground) {
        HBRUSH brush = CreateSolidBrush(cls.background);
        // The rectangle stays in client coordinates here, as the DC adds its origin itself.
        FillRect(dc, &update, brush);
        DeleteObject(brush);
    }
    if (paint != nullptr) {
        paint->hdc = dc;
        paint->fErase = eraseAsked && !hasBackground;  // the painter must erase it itself
        paint->rcPaint = update;
    }
    return dc;
}

// The window argument is ignored; the DC noted by BeginPaint is the one released, so `paint` must
// be the structure filled there.
bool EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (paint == nullptr || paint->hdc == nullptr) return false;
    return ReleaseWindowDC(paint->hdc);
}

HDC GetDC(HWND hwnd) { return WindowDC(hwnd); }

int ReleaseDC(HWND, HDC dc) { return ReleaseWindowDC(dc) ? 1 : 0; }

// A child window gives its whole top-level image, not just its own part. The next lookup may
// resize that image.
HSURFACE WindowSurface(HWND hwnd) {
    if (!IsWindow(hwnd)) return nullptr;
    return SurfaceOf(TopLevel(hwnd));
}

// For a child window, too, the whole top-level image is saved.
bool SaveWindowPng(HWND hwnd, const std::string& path) {
    HSURFACE s = WindowSurface(hwnd);
    if (s == nullptr) return false;
    // A combo box's dropped list is a window of its own over this one: the snapshot shows it
    // where it stands, as the screen would.
    const HWND top = TopLevel(hwnd);
    const std::vector<HWND> lists = DroppedLists(top);
    if (lists.empty()) return SaveSurfacePng(s, path);
    const SIZE size = SurfaceSize(s);
    // The lists are laid over a scratch copy, so the window's own image stays without them.
    HSURFACE shown = CreateImageSurface(size.cx, size.cy, RGB(255, 255, 255));
    CopySurface(shown, s, 0, 0);
    POINT origin{0, 0};
    ClientToScreen(top, &origin);
    for (HWND list : lists) {
        RECT at{};
        GetWindowRect(list, &at);
        // Both positions are on the screen, and their difference is the place in the image: a list
        // at (340, 260) over a client corner at (300, 200) goes to (40, 60). What reaches past the
        // window's image is cut off.
        CopySurface(shown, WindowSurface(list), at.left - origin.x, at.top - origin.y);
    }
    const bool saved = SaveSurfacePng(shown, path);
    DestroyImageSurface(shown);
    return saved;
}

// Looks at the window's visible part, child windows included, and stops at the first exact match.
// The DC is taken only to learn that area, yet releasing it still reports the area to the display
// as changed.
bool WindowShowsColor(HWND hwnd, COLORREF color) {
    HDC dc = GetDC(hwnd);
    if (dc == nullptr) return false;
    // The window's place in its top-level image, as its DC draws there.
    const RECT area = dc->area;
    const HSURFACE surface = WindowSurface(hwnd);
    bool found = false;
    for (int y = area.top; surface != nullptr && y < area.bottom && !found; ++y)
        for (int x = area.left; x < area.right && !found; ++x) found = SurfacePixel(surface, x, y) == color;
    ReleaseDC(hwnd, dc);
    return found;
}

// Handles got from WindowSurface are invalid after this. A window that still exists starts again
// with a white image at its next lookup.
void ForgetWindowSurfaces() {
    std::lock_guard<std::mutex> lock(SurfaceMutex());
    for (auto& [hwnd, s] : Surfaces()) DestroyImageSurface(s);
    Surfaces().clear();
    if (ScreenSurface() != nullptr) {
        DestroyImageSurface(ScreenSurface());
        ScreenSurface() = nullptr;
    }
}

}  // namespace plat
