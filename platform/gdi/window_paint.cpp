// Window images and the DCs that draw on them.
//   BeginPaint / EndPaint / GetDC / ReleaseDC / WindowSurface / SaveWindowPng /
//   ForgetWindowSurfaces
#include "platform/gdi/window_paint.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/objects.h"
#include "platform/ui/window.h"

namespace plat {
namespace {

std::mutex& SurfaceMutex() {
    static std::mutex m;
    return m;
}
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
    if (w > 0 && h > 0) {
        caps.widthPx = w;
        caps.heightPx = h;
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
    if (!visible || area.right < area.left || area.bottom < area.top) area = RECT{0, 0, 0, 0};
    HDC dc = CreateSurfaceDC(surface, x, y, area);
    dc->caps = WindowCaps();
    return dc;
}

}  // namespace

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    HDC dc = WindowDC(hwnd);
    if (dc == nullptr) return nullptr;
    RECT client{};
    GetClientRect(hwnd, &client);
    WNDCLASS cls;
    const bool erase = GetClassInfo(GetClassName(hwnd).c_str(), &cls) && cls.background != kNoClassBrush;
    if (erase) {
        HBRUSH brush = CreateSolidBrush(cls.background);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
    }
    if (paint != nullptr) {
        paint->hdc = dc;
        paint->fErase = erase;
        paint->rcPaint = client;
    }
    return dc;
}

bool EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (paint == nullptr || paint->hdc == nullptr) return false;
    return ReleaseSurfaceDC(paint->hdc);
}

HDC GetDC(HWND hwnd) { return WindowDC(hwnd); }

int ReleaseDC(HWND, HDC dc) { return ReleaseSurfaceDC(dc) ? 1 : 0; }

HSURFACE WindowSurface(HWND hwnd) {
    if (!IsWindow(hwnd)) return nullptr;
    return SurfaceOf(TopLevel(hwnd));
}

bool SaveWindowPng(HWND hwnd, const std::string& path) {
    HSURFACE s = WindowSurface(hwnd);
    return s != nullptr && SaveSurfacePng(s, path);
}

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
