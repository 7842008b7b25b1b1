// The menu bar of a main window and its drop-down lists, drawn by the drawing layer like
// everything else and shown in override-redirect X windows.
//   SplitMenuText, DrawMenuBarLocked, DrawMenuLevelLocked, RedrawMenuLocked, MenuActive, MenuBarClick,
//   MenuHandleButton, MenuSpentRelease, MenuHandleMotion, MenuHandleKey, MenuClose
// Greyed items show grey and cannot be chosen, checked items wear a tick, pop-ups an arrow,
// the accelerator text stands right. The mouse opens a title and chooses on release; Alt
// with an underlined letter opens a title, Alt alone takes the bar to the keyboard, the
// arrows, Enter, Esc and the underlined letters move in it. A chosen item is posted to the
// window as WM_COMMAND (id, high word 0), as from the reference platform's menu.
#include <X11/keysym.h>

#include <algorithm>
#include <cctype>

#include "platform/gdi/gdi.h"
#include "platform/gdi/surface.h"
#include "platform/ui/input.h"
#include "platform/ui/messages.h"
#include "platform/ui/mnemonic.h"
#include "platform/ui/window.h"
#include "platform/ui/x11/x11_backend.h"
#include "platform/ui/x11/x11_internal.h"

namespace plat::x11 {
namespace {

// Draws the menu bar and its dropped lists and turns mouse and key events into one posted command.
// What is open lives in X().menu: opening a list pushes a level with its own X window, closing
// pops levels from the deepest up, and a null top means no menu is active. Layout and drawing
// record the edges of titles and rows, and hit testing reads those same edges, so a bar must have
// been drawn before it can be clicked. The event handlers take X().lock themselves and call the
// Locked helpers under it; a chosen id is carried out of the locked block and posted afterwards.
const COLORREF kFace = RGB(212, 208, 200);
const COLORREF kLight = RGB(255, 255, 255);
const COLORREF kShadow = RGB(128, 128, 128);
const COLORREF kDark = RGB(64, 64, 64);
const COLORREF kHot = RGB(10, 36, 106);
const COLORREF kText = RGB(0, 0, 0);
const COLORREF kGrey = RGB(128, 128, 128);
// Used both to lay rows out and to draw their highlight and centre their text, so the edges in
// itemY and the picture agree.
constexpr int kRowHeight = 18;
bool g_releaseSpent = false;  // under X().lock: the left release of a press that closed the menu is due
constexpr int kSeparatorHeight = 8;
// Applied on both sides of a title, so it also widens the area that answers to a click.
constexpr int kBarPadding = 8;
// True while the last key pressed with no menu active was Alt. Another key's press clears it, so
// the release of Alt in a chord does not activate the bar. Read and written under X().lock.
bool g_altAlone = false;

void Fill(HDC dc, RECT r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF color) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    // The old pen goes back first, because a pen still selected into a DC must not be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

int TextWidth(HDC dc, const std::string& text) {
    SIZE size{};
    GetTextExtentPoint32(dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// A menu text at (x, y) with its letter underlined.
void MenuText(HDC dc, const std::string& text, int x, int y, COLORREF color) {
    std::string shown, accelerator;
    int underline = -1;
    SplitMenuText(text, &shown, &underline, &accelerator);
    SetTextColor(dc, color);
    TextOut(dc, x, y, shown.data(), static_cast<int>(shown.size()));
    if (underline >= 0) {
        TEXTMETRIC tm;
        GetTextMetrics(dc, &tm);
        // The underline index is a byte offset. Continuation bytes (10xxxxxx) are skipped so that
        // a letter of several bytes is measured whole: one of two bytes at offset 3 gives end = 5.
        size_t end = static_cast<size_t>(underline) + 1;
        while (end < shown.size() && (static_cast<unsigned char>(shown[end]) & 0xC0) == 0x80) ++end;
        // The line's ends come from measuring the text up to the letter and the text through it,
        // so the underline follows the font's real widths.
        const int x0 = x + TextWidth(dc, shown.substr(0, static_cast<size_t>(underline)));
        const int x1 = x + TextWidth(dc, shown.substr(0, end));
        Line(dc, x0, y + tm.tmAscent + 1, x1, y + tm.tmAscent + 1, color);
    }
}

// A scratch image with a DC in the menu font; the caller draws and then presents it.
struct Canvas {
    HSURFACE surface = nullptr;
    HDC dc = nullptr;
    Canvas(int width, int height) {
        // Sizes are raised to at least 1, so a window of zero width still gets an image and a DC.
        surface = CreateImageSurface(std::max(width, 1), std::max(height, 1), kFace);
        dc = CreateSurfaceDC(surface, 0, 0, RECT{0, 0, std::max(width, 1), std::max(height, 1)});
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
    }
    ~Canvas() {
        // The DC draws on the surface, so it is released before the surface is destroyed.
        ReleaseSurfaceDC(dc);
        DestroyImageSurface(surface);
    }
    // Copies the image onto an X drawable at (x, y).
    void PutOn(Drawable target, int x, int y, int width, int height) {
        // Needs X().lock, since it speaks to X. The copy starts at the image's top-left corner; x
        // and y place it in the target.
        int stride = 0;
        const std::uint32_t* bits = SurfaceBits(surface, &stride);
        const SIZE size = SurfaceSize(surface);
        PutImageLocked(target, bits, stride, size.cx, size.cy, 0, 0, x, y, width, height);
    }
};

// Returns a list of its own on each call, so changed flags are seen at the next draw or key, and
// callers may keep the entries while levels open and close.
std::vector<MENU_ENTRY> BarEntries(const XTop& top) { return GetMenuEntries(top.menu); }

// Pop-ups count as selectable; callers test MF_POPUP apart to decide between opening a list and
// sending a command.
bool Selectable(const MENU_ENTRY& e) { return !(e.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }

// The capital of the underlined letter, or -1, which matches no key. The cast to unsigned char
// matters because toupper is undefined for negative values other than EOF.
int Mnemonic(const std::string& text) {
    std::string shown, accelerator;
    int underline = -1;
    SplitMenuText(text, &shown, &underline, &accelerator);
    return underline >= 0 ? std::toupper(static_cast<unsigned char>(shown[static_cast<size_t>(underline)])) : -1;
}

// Lays out and shows a dropped list of `entries` with its top-left corner at (x, y) on the screen.
void OpenLevelLocked(std::vector<MENU_ENTRY> entries, int x, int y, bool keyboard) {
    MenuLevel level;
    level.entries = std::move(entries);
    {
        // A one-pixel canvas serves only to measure text in the menu font; the real size is not
        // known until the loop ends.
        Canvas measure(1, 1);
        int textWidth = 60;
        int accelWidth = 0;
        for (const MENU_ENTRY& e : level.entries) {
            std::string shown, accelerator;
            int underline = -1;
            SplitMenuText(e.text, &shown, &underline, &accelerator);
            textWidth = std::max(textWidth, TextWidth(measure.dc, shown));
            accelWidth = std::max(accelWidth, TextWidth(measure.dc, accelerator));
        }
        // Frame, left gutter, text, accelerator with its gap, right gutter, frame. With text 80
        // wide and accelerator 40: 2 + 20 + 80 + 64 + 20 + 2 = 188. DrawMenuLevelLocked places its
        // text by the same numbers, so change both together.
        level.width = 2 + 20 + textWidth + (accelWidth ? 24 + accelWidth : 0) + 20 + 2;
    }
    // Rows start below the 2-pixel frame. An item, a separator and an item give itemY 2, 20, 28,
    // 46 and a height of 48; the extra last edge closes the final row.
    int at = 2;
    for (const MENU_ENTRY& e : level.entries) {
        level.itemY.push_back(at);
        at += (e.flags & MF_SEPARATOR) ? kSeparatorHeight : kRowHeight;
    }
    level.itemY.push_back(at);
    level.height = at + 2;
    // Pushes the list back inside the screen: 188 wide at x = 1200 on a 1280 screen moves to 1092.
    // The outer max wins for a list larger than the screen, which then starts at 0.
    level.x = std::max(0, std::min(x, X().screenWidth - level.width));
    level.y = std::max(0, std::min(y, X().screenHeight - level.height));
    // A list opened from the keyboard starts with its first non-separator highlighted, even a
    // greyed one. Opened by mouse, it has no highlight until the pointer moves over it.
    if (keyboard)
        for (size_t i = 0; i < level.entries.size(); ++i)
            if (!(level.entries[i].flags & MF_SEPARATOR)) {
                level.hot = static_cast<int>(i);
                break;
            }
    // Override-redirect keeps the window manager from placing or framing the list. With no
    // background pixmap the server paints nothing before our image arrives. An attribute takes
    // effect only if its bit is in the mask passed to XCreateWindow.
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.save_under = True;
    a.background_pixmap = None;
    a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    level.xid = XCreateWindow(X().dpy, X().root, level.x, level.y, static_cast<unsigned>(level.width),
                              static_cast<unsigned>(level.height), 0, X().depth, InputOutput, X().visual,
                              CWOverrideRedirect | CWSaveUnder | CWBackPixmap | CWEventMask, &a);
    XMapRaised(X().dpy, level.xid);
    // The level is moved into the stack, so drawing must use the stored one. The push may also
    // relocate the other levels: references to a MenuLevel taken earlier are invalid after this
    // function.
    X().menu.levels.push_back(std::move(level));
    DrawMenuLevelLocked(X().menu.levels.back());
}

// Keeps the first `first` levels and destroys the rest, deepest first: 0 closes them all, 1 leaves
// the bar's own list. The caller flushes.
void CloseLevelsFromLocked(size_t first) {
    auto& levels = X().menu.levels;
    while (levels.size() > first) {
        XDestroyWindow(X().dpy, levels.back().xid);
        levels.pop_back();
    }
}

void CloseLocked() {
    // The order matters. The window is remembered before the state is reset, the X windows are
    // destroyed while their ids are still known, and the bar is redrawn last so that it shows no
    // highlight.
    const HWND hwnd = X().menu.top;
    CloseLevelsFromLocked(0);
    X().menu = MenuState{};
    if (XTop* top = FindTop(hwnd)) DrawMenuBarLocked(*top);
    XFlush(X().dpy);
}

// Drops title `index` of the bar down (closing what was open).
void OpenTitleLocked(XTop& top, int index, bool keyboard) {
    CloseLevelsFromLocked(0);
    const std::vector<MENU_ENTRY> bar = BarEntries(top);
    // The state is set before the bar is drawn, because DrawMenuBarLocked takes the highlighted
    // title from it.
    MenuState& m = X().menu;
    m.top = top.hwnd;
    m.keyboard = keyboard;
    m.barHot = index;
    // A title without a pop-up is only highlighted. The check against barItemX keeps a list from
    // opening before the bar has been drawn, when the title has no known left edge.
    if (index >= 0 && static_cast<size_t>(index) < bar.size() && (bar[static_cast<size_t>(index)].flags & MF_POPUP) &&
        static_cast<size_t>(index) + 1 < top.barItemX.size())
        OpenLevelLocked(bar[static_cast<size_t>(index)].children, top.x + top.barItemX[static_cast<size_t>(index)],
                        top.y + top.bar, keyboard);
    DrawMenuBarLocked(top);
    XFlush(X().dpy);
}

// Opens the pop-up entry `index` of level `depth` beside it.
void OpenSubLocked(size_t depth, int index, bool keyboard) {
    // Deeper lists go first, so the new one lands at depth + 1 and the stack remains a single
    // path.
    CloseLevelsFromLocked(depth + 1);
    MenuLevel& level = X().menu.levels[depth];
    const MENU_ENTRY entry = level.entries[static_cast<size_t>(index)];
    // The list overlaps its parent by 4 pixels, and the 2 taken off y cancel its frame, so its
    // first row lines up with the entry. A parent at y = 50 with the entry at 20 puts the window
    // at 68 and its first row at 70.
    OpenLevelLocked(entry.children, level.x + level.width - 4, level.y + level.itemY[static_cast<size_t>(index)] - 2,
                    keyboard);
}

// The command an entry stands for, or opens its list; 0 when nothing is chosen.
int ActivateLocked(size_t depth, int index, bool keyboard) {
    MenuLevel& level = X().menu.levels[depth];
    if (index < 0 || static_cast<size_t>(index) >= level.entries.size()) return 0;
    const MENU_ENTRY& e = level.entries[static_cast<size_t>(index)];
    if (!Selectable(e)) return 0;
    if (e.flags & MF_POPUP) {
        // This may relocate the levels, so `level` must not be used after the call.
        OpenSubLocked(depth, index, keyboard);
        return 0;
    }
    return e.id;
}

// Each row owns its top edge but not its bottom one. With edges 2, 20, 28, 46, y = 20 is row 1,
// and y = 1 or 46 is on the frame and gives -1.
int RowAt(const MenuLevel& level, int y) {
    for (size_t i = 0; i + 1 < level.itemY.size(); ++i)
        if (y >= level.itemY[i] && y < level.itemY[i + 1]) return static_cast<int>(i);
    return -1;
}

// x is relative to the window. Space before the first title or after the last gives -1.
int BarTitleAt(const XTop& top, int x) {
    for (size_t i = 0; i + 1 < top.barItemX.size(); ++i)
        if (x >= top.barItemX[i] && x < top.barItemX[i + 1]) return static_cast<int>(i);
    return -1;
}

// Id 0 means nothing was chosen, so callers may pass their result on without testing it. Callers
// have left the locked block by then.
void Choose(HWND top, int id) {
    if (id != 0) PostInput(top, WM_COMMAND, static_cast<WPARAM>(id), 0, -1);
}

// Moves the highlight of a list by `step`, past separators.
void MoveHot(MenuLevel& level, int step) {
    // Wraps at both ends and tries each entry at most once, so a list of separators alone cannot
    // loop forever. With no highlight, down gives (-1 + 1 + n) % n = 0 and up gives n - 1. Greyed
    // entries are not skipped.
    const int n = static_cast<int>(level.entries.size());
    if (n == 0) return;
    int i = level.hot;
    for (int tries = 0; tries < n; ++tries) {
        i = ((i < 0 ? (step > 0 ? -1 : 0) : i) + step + n) % n;
        if (!(level.entries[static_cast<size_t>(i)].flags & MF_SEPARATOR)) break;
    }
    level.hot = i;
}

}  // namespace

void SplitMenuText(const std::string& text, std::string* shown, int* underline, std::string* accelerator) {
    shown->clear();
    accelerator->clear();
    *underline = -1;
    // "&Open\tCtrl+O" splits at the first tab into the label "&Open" and the accelerator "Ctrl+O".
    // Without a tab the whole text is the label, since substr accepts npos as its length.
    const size_t tab = text.find('\t');
    const std::string label = text.substr(0, tab);
    if (tab != std::string::npos) *accelerator = text.substr(tab + 1);
    *shown = SplitMnemonic(label, underline);
}

void DrawMenuBarLocked(XTop& top) {
    if (!top.bar || !top.backing) return;
    const std::vector<MENU_ENTRY> bar = BarEntries(top);
    Canvas canvas(top.width, top.bar);
    Fill(canvas.dc, RECT{0, 0, top.width, top.bar}, kFace);
    Line(canvas.dc, 0, top.bar - 1, top.width, top.bar - 1, kShadow);
    TEXTMETRIC tm;
    GetTextMetrics(canvas.dc, &tm);
    const bool active = X().menu.top == top.hwnd;
    // The title edges are rebuilt with every draw, so clicks are tested against what was last
    // painted. A first title 30 wide starts at 4 and takes 30 + 16 = 46, so the next starts at 50.
    top.barItemX.clear();
    int x = 4;
    for (size_t i = 0; i < bar.size(); ++i) {
        std::string shown, accelerator;
        int underline = -1;
        SplitMenuText(bar[i].text, &shown, &underline, &accelerator);
        const int width = TextWidth(canvas.dc, shown) + 2 * kBarPadding;
        top.barItemX.push_back(x);
        const bool hot = active && X().menu.barHot == static_cast<int>(i);
        if (hot) Fill(canvas.dc, RECT{x, 1, x + width, top.bar - 2}, kHot);
        const bool grey = (bar[i].flags & (MF_GRAYED | MF_DISABLED)) != 0;
        MenuText(canvas.dc, bar[i].text, x + kBarPadding, (top.bar - tm.tmHeight) / 2, hot ? kLight : grey ? kGrey : kText);
        x += width;
    }
    top.barItemX.push_back(x);
    // The bar goes to the backing pixmap first and is copied to the window from there, which keeps
    // the two the same.
    canvas.PutOn(top.backing, 0, 0, top.width, top.bar);
    CopyToWindowLocked(top, 0, 0, top.width, top.bar);
}

void RedrawMenuLocked(HMENU menu) {
    for (auto& [hwnd, top] : X().tops) {
        if (top.menu != menu || !top.bar) continue;
        DrawMenuBarLocked(top);
        if (X().menu.top != hwnd) continue;
        // The open lists take the items' new states, level by level down the open path.
        std::vector<MENU_ENTRY> above = BarEntries(top);
        // Follows the highlights down: the bar's hot title leads to the first list, and each
        // list's hot row to the next. The loop stops where the path ends or the number of entries
        // has changed, because itemY was laid out for the old number.
        int index = X().menu.barHot;
        for (MenuLevel& level : X().menu.levels) {
            if (index < 0 || static_cast<size_t>(index) >= above.size()) break;
            std::vector<MENU_ENTRY> entries = above[static_cast<size_t>(index)].children;
            if (entries.size() != level.entries.size()) break;
            level.entries = std::move(entries);
            DrawMenuLevelLocked(level);
            index = level.hot;
            above = level.entries;
        }
    }
}

void DrawMenuLevelLocked(MenuLevel& level) {
    Canvas canvas(level.width, level.height);
    HDC dc = canvas.dc;
    Fill(dc, RECT{0, 0, level.width, level.height}, kFace);
    // A raised frame.
    Line(dc, 0, level.height - 1, 0, 0, kLight);
    Line(dc, 0, 0, level.width - 1, 0, kLight);
    Line(dc, level.width - 1, 0, level.width - 1, level.height - 1, kDark);
    Line(dc, level.width - 1, level.height - 1, 0, level.height - 1, kDark);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    for (size_t i = 0; i < level.entries.size(); ++i) {
        const MENU_ENTRY& e = level.entries[i];
        const int y = level.itemY[i];
        if (e.flags & MF_SEPARATOR) {
            // A dark line over a light one, near the middle of the 8-pixel row, gives an etched
            // groove.
            Line(dc, 4, y + 3, level.width - 5, y + 3, kShadow);
            Line(dc, 4, y + 4, level.width - 5, y + 4, kLight);
            continue;
        }
        const bool hot = level.hot == static_cast<int>(i);
        const bool grey = (e.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        if (hot) Fill(dc, RECT{2, y, level.width - 2, y + kRowHeight}, kHot);
        // Grey is tested before the highlight, so a greyed row keeps its grey text when the
        // pointer is on it.
        const COLORREF color = grey ? kGrey : hot ? kLight : kText;
        const int textY = y + (kRowHeight - tm.tmHeight) / 2;
        if (e.flags & MF_CHECKED) {
            // The tick is drawn twice, the second time one pixel lower, to thicken it. It spans x
            // 7 to 14, inside the gutter left of the text at 22.
            for (int k = 0; k < 2; ++k) {
                Line(dc, 7, y + 8 + k, 9, y + 10 + k, color);
                Line(dc, 9, y + 10 + k, 14, y + 5 + k, color);
            }
        }
        MenuText(dc, e.text, 22, textY, color);
        std::string shown, accelerator;
        int underline = -1;
        SplitMenuText(e.text, &shown, &underline, &accelerator);
        if (!accelerator.empty()) {
            SetTextColor(dc, color);
            const int w = TextWidth(dc, accelerator);
            // Aligned on the right, 22 pixels from the edge, which leaves the arrow's gutter free.
            TextOut(dc, level.width - 22 - w, textY, accelerator.data(), static_cast<int>(accelerator.size()));
        }
        if (e.flags & MF_POPUP) {
            const int cx = level.width - 12;
            const int cy = y + kRowHeight / 2;
            // Four upright strokes, each starting a pixel lower and ending a pixel higher than the
            // last, form a triangle pointing right.
            for (int k = 0; k < 4; ++k) Line(dc, cx + k, cy - 3 + k, cx + k, cy + 4 - k, color);
        }
    }
    // A list has no backing pixmap, so when its window is exposed the list has to be drawn again
    // through this function.
    canvas.PutOn(level.xid, 0, 0, level.width, level.height);
    XFlush(X().dpy);
}

bool MenuSpentRelease(bool press) {
    std::lock_guard<std::mutex> lock(X().lock);
    // The mark is used once: whichever button event comes next clears it, and only a release
    // reports true.
    const bool spent = g_releaseSpent && !press;
    g_releaseSpent = false;
    return spent;
}

bool MenuActive() {
    std::lock_guard<std::mutex> lock(X().lock);
    // Stays true with no list dropped, as when Alt alone has handed the bar to the keyboard.
    return X().menu.top != nullptr;
}

void MenuClose() {
    std::lock_guard<std::mutex> lock(X().lock);
    if (X().menu.top) CloseLocked();
}

void MenuBarClick(HWND hwnd, int x) {
    std::lock_guard<std::mutex> lock(X().lock);
    XTop* top = FindTop(hwnd);
    if (!top) return;
    const int index = BarTitleAt(*top, x);
    // A click on the open title or beside the titles closes the menu; another title replaces the
    // open one.
    if (index < 0 || (X().menu.top == hwnd && X().menu.barHot == index)) {
        if (X().menu.top) CloseLocked();
        return;
    }
    OpenTitleLocked(*top, index, false);
}

bool MenuHandleButton(::Window xid, int rootX, int rootY, bool press) {
    // The choice is kept outside the locked block so that it can be posted once the lock is
    // released.
    HWND chosenFor = nullptr;
    int chosen = 0;
    {
        std::lock_guard<std::mutex> lock(X().lock);
        MenuState& m = X().menu;
        if (!m.top) return false;
        XTop* top = FindTop(m.top);
        // The menu's window is gone: the leftover lists are destroyed and the event still counts
        // as the menu's.
        if (!top) {
            CloseLocked();
            return true;
        }
        for (size_t depth = 0; depth < m.levels.size(); ++depth) {
            MenuLevel& level = m.levels[depth];
            // Either the event's window or the pointer's position may match, so an event reported
            // for another window still reaches the list under the pointer.
            if (level.xid != xid && !(rootX >= level.x && rootX < level.x + level.width && rootY >= level.y &&
                                      rootY < level.y + level.height))
                continue;
            const int row = RowAt(level, rootY - level.y);
            // A press opens a pop-up at once, but an ordinary entry waits for the release, so the
            // pointer can still move to another row.
            if (press) {
                if (row >= 0 && (level.entries[static_cast<size_t>(row)].flags & MF_POPUP) &&
                    Selectable(level.entries[static_cast<size_t>(row)]))
                    OpenSubLocked(depth, row, false);
                return true;
            }
            chosen = ActivateLocked(depth, row, false);
            if (chosen) {
                // Copied before CloseLocked, which resets m.top to null.
                chosenFor = m.top;
                CloseLocked();
            }
            break;
        }
        if (!chosenFor) {
            // On the bar of the menu's window: another title, or the same one closes on a press.
            const int barX = rootX - top->x;
            const int barY = rootY - top->y;
            if (barY >= 0 && barY < top->bar) {
                const int index = BarTitleAt(*top, barX);
                // A release on the bar changes nothing, so the release that follows the opening
                // press leaves the list open.
                if (press) {
                    if (index < 0 || index == m.barHot)
                        CloseLocked();
                    else
                        OpenTitleLocked(*top, index, false);
                }
                return true;
            }
            bool inLevel = false;
            for (const MenuLevel& level : m.levels)
                inLevel |= rootX >= level.x && rootX < level.x + level.width && rootY >= level.y &&
                           rootY < level.y + level.height;
            // A press anywhere else closes the menu and is spent on it, its release too: the
            // window under the pointer must not take the release of a click that was the menu's.
            if (press && !inLevel) {
                CloseLocked();
                // Kept outside MenuState, because CloseLocked replaces that whole state.
                g_releaseSpent = true;
            }
            return true;
        }
    }
    Choose(chosenFor, chosen);
    return true;
}

void MenuHandleMotion(::Window, int rootX, int rootY) {
    std::lock_guard<std::mutex> lock(X().lock);
    MenuState& m = X().menu;
    XTop* top = FindTop(m.top);
    if (!top) return;
    // Deepest list first: a sublist is mapped above its parent and overlaps its edge, so it must
    // win there. Parents keep their own highlight, which marks the open path.
    for (size_t depth = m.levels.size(); depth-- > 0;) {
        MenuLevel& level = m.levels[depth];
        if (!(rootX >= level.x && rootX < level.x + level.width && rootY >= level.y && rootY < level.y + level.height))
            continue;
        const int row = RowAt(level, rootY - level.y);
        // Acts only when the row changes; otherwise each small movement would destroy and reopen
        // the sublist. On the frame the row is -1, which clears the highlight and closes deeper
        // lists.
        if (row != level.hot) {
            level.hot = row;
            DrawMenuLevelLocked(level);
            if (row >= 0 && (level.entries[static_cast<size_t>(row)].flags & MF_POPUP) &&
                Selectable(level.entries[static_cast<size_t>(row)]))
                OpenSubLocked(depth, row, false);
            else
                CloseLevelsFromLocked(depth + 1);
            XFlush(X().dpy);
        }
        return;
    }
    // Over another title of the bar while a list is dropped: that title drops down.
    const int barX = rootX - top->x;
    const int barY = rootY - top->y;
    if (barY >= 0 && barY < top->bar && !m.levels.empty()) {
        const int index = BarTitleAt(*top, barX);
        if (index >= 0 && index != m.barHot) OpenTitleLocked(*top, index, false);
    }
}

bool MenuHandleKey(HWND hwnd, unsigned keysym, unsigned state, bool press) {
    HWND chosenFor = nullptr;
    int chosen = 0;
    {
        std::lock_guard<std::mutex> lock(X().lock);
        MenuState& m = X().menu;
        XTop* top = FindTop(hwnd);
        const bool isAlt = keysym == XK_Alt_L || keysym == XK_Alt_R;
        if (!m.top) {
            if (!top || !top->bar || !top->menu) return false;
            if (press) {
                // Recorded at each press while no menu is active, so only an Alt press with no
                // other key press after it counts when Alt is released.
                g_altAlone = isAlt;
                // The limit of 0x100 must precede isalnum, which is undefined for values beyond an
                // unsigned char; function and arrow keysyms are far above it.
                if ((state & Mod1Mask) && !isAlt && keysym < 0x100 && std::isalnum(static_cast<int>(keysym))) {
                    const std::vector<MENU_ENTRY> bar = BarEntries(*top);
                    const int letter = std::toupper(static_cast<int>(keysym));
                    for (size_t i = 0; i < bar.size(); ++i)
                        if (Mnemonic(bar[i].text) == letter && Selectable(bar[i])) {
                            OpenTitleLocked(*top, static_cast<int>(i), true);
                            return true;
                        }
                }
                return false;
            }
            if (isAlt && g_altAlone) {
                // Alt pressed and released alone: the bar takes the keyboard.
                g_altAlone = false;
                m.top = hwnd;
                m.keyboard = true;
                m.barHot = 0;
                DrawMenuBarLocked(*top);
                XFlush(X().dpy);
            }
            // False even when Alt has just activated the bar, so the caller still handles that
            // release itself.
            return false;
        }
        if (m.top != hwnd || !top) return false;
        // Releases are taken as well, so the window does not get the release of a key whose press
        // went to the menu.
        if (!press) return true;
        const std::vector<MENU_ENTRY> bar = BarEntries(*top);
        const int titles = static_cast<int>(bar.size());
        auto otherTitle = [&](int step) {
            if (titles == 0) return;
            const bool dropped = !m.levels.empty();
            // Adding titles before the remainder keeps it from going negative: with 5 titles, left
            // from 0 gives (0 - 1 + 5) % 5 = 4.
            const int index = (m.barHot + step + titles) % titles;
            if (dropped)
                OpenTitleLocked(*top, index, true);
            else {
                m.barHot = index;
                DrawMenuBarLocked(*top);
            }
        };
        if (isAlt || keysym == XK_Escape) {
            // Esc leaves one sublist at a time and closes the whole menu from the first list or
            // the bare bar; Alt closes it from any depth.
            if (keysym == XK_Escape && m.levels.size() > 1)
                CloseLevelsFromLocked(m.levels.size() - 1);
            else
                CloseLocked();
        } else if (keysym == XK_Left) {
            if (m.levels.size() > 1)
                CloseLevelsFromLocked(m.levels.size() - 1);
            else
                otherTitle(-1);
        } else if (keysym == XK_Right) {
            MenuLevel* level = m.levels.empty() ? nullptr : &m.levels.back();
            // Right enters a highlighted pop-up and otherwise goes on to the next title. A greyed
            // pop-up takes the first branch, where ActivateLocked does nothing.
            if (level && level->hot >= 0 && (level->entries[static_cast<size_t>(level->hot)].flags & MF_POPUP))
                ActivateLocked(m.levels.size() - 1, level->hot, true);
            else
                otherTitle(1);
        } else if (keysym == XK_Up || keysym == XK_Down) {
            if (m.levels.empty()) {
                OpenTitleLocked(*top, m.barHot, true);
            } else {
                MoveHot(m.levels.back(), keysym == XK_Down ? 1 : -1);
                DrawMenuLevelLocked(m.levels.back());
            }
        } else if (keysym == XK_Return || keysym == XK_KP_Enter || keysym == XK_space) {
            if (m.levels.empty())
                OpenTitleLocked(*top, m.barHot, true);
            else if ((chosen = ActivateLocked(m.levels.size() - 1, m.levels.back().hot, true)) != 0)
                chosenFor = hwnd;
        } else if (keysym < 0x100 && std::isalnum(static_cast<int>(keysym))) {
            const int letter = std::toupper(static_cast<int>(keysym));
            if (m.levels.empty()) {
                for (int i = 0; i < titles; ++i)
                    if (Mnemonic(bar[static_cast<size_t>(i)].text) == letter) {
                        OpenTitleLocked(*top, i, true);
                        break;
                    }
            } else {
                MenuLevel& level = m.levels.back();
                for (size_t i = 0; i < level.entries.size(); ++i)
                    if (Mnemonic(level.entries[i].text) == letter && Selectable(level.entries[i])) {
                        // The highlight is set before activating, so that if a sublist opens,
                        // RedrawMenuLocked can follow the path through this row.
                        level.hot = static_cast<int>(i);
                        DrawMenuLevelLocked(level);
                        if ((chosen = ActivateLocked(m.levels.size() - 1, static_cast<int>(i), true)) != 0) chosenFor = hwnd;
                        break;
                    }
            }
        }
        // Closed only when a command was chosen; opening a sublist gives 0 and leaves the menu up.
        if (chosenFor) CloseLocked();
        XFlush(X().dpy);
    }
    Choose(chosenFor, chosen);
    return true;
}

}  // namespace plat::x11
