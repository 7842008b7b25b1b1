// The pane record's life and the toolbar of each pane kind.
//   ConstructDrawPane, DestroyDrawPane, RelayoutDrawPane, BuildPaneToolbar,
//   DeleteGdiObject, GridCacheFits, DrawCachedGrid
#include "holdrix/review/draw_pane.h"

#include "holdrix/base/frame_state.h"
#include "holdrix/resources/pane_button_pictures.h"
#include "holdrix/review/doc_panes.h"
#include "platform/gdi/objects.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace {

constexpr std::uint32_t kPaneStyle = plat::WS_CHILD | plat::WS_CLIPCHILDREN;

// Buttons are chained: each below the previous one at the column's x, or beside it.
class ButtonChain {
public:
    ButtonChain(TOOLBAR_TYPE* toolbar, plat::LPARAM value) : toolbar_(toolbar), value_(value) {}
    // Starts a column at (x, y).
    ButtonChain& At(int x, int y) {
        columnX_ = x;
        nextY_ = y;
        return *this;
    }
    ButtonChain& Gap(int pixels) {
        nextY_ += pixels;
        return *this;
    }
    // Below the previous button (at the column's x, or at x when given).
    ButtonChain& Below(int id, int kind, int state, int x = -1) { return Add(id, kind, state, x < 0 ? columnX_ : x, nextY_, true); }
    // To the right of the previous button, at its top; gap pixels between them.
    ButtonChain& Beside(int id, int kind, int state, int gap = 0) { return Add(id, kind, state, lastRight_ + gap, lastTop_, false); }
    int lastRight() const { return lastRight_; }
    int lastBottom() const { return lastBottom_; }

private:
    ButtonChain& Add(int id, int kind, int state, int x, int y, bool moveDown) {
        int ids[9];
        if (!PaneButtonBitmapIds(id, ids)) return *this;
        plat::POINT next{};
        if (AddToolbarButtonSets(toolbar_, nullptr, id, value_, kind, state, ids, x, y, &next)) {
            lastTop_ = y;
            lastRight_ = next.x;
            lastBottom_ = next.y;
            if (moveDown || next.y > nextY_) nextY_ = next.y;
        }
        return *this;
    }
    TOOLBAR_TYPE* toolbar_;
    plat::LPARAM value_;
    int columnX_ = 0, nextY_ = 0, lastTop_ = 0, lastRight_ = 0, lastBottom_ = 0;
};

// Kinds 0..15 and 21: the navigation column and, in the record-file form, the class column
// from the right edge of 4020. Returns the chain for what kind 21 adds below 2377.
// The select button 4049 closes the navigation column below 4020: the strip panes are the
// ones a mode selects and the ones the beat edits and the menu's print and zoom act on.
void StripButtons(ButtonChain& c, bool classColumn, bool stepping) {
    c.At(6, 4).Below(4110, 3, 3).Below(4109, 3, 3).Below(4014, 3, 3, 4).Beside(4013, 3, 3).Below(4015, 4, 3)
        .Below(4020, 4, 3);
    int secondColumn = c.lastRight();
    c.Below(4049, 3, 3);
    int nextY = 4;
    if (classColumn) {
        c.At(secondColumn, 4);
        for (int id : {2370, 2372, 2371, 2373, 2374, 2375, 2377}) c.Below(id, 3, 2);
        nextY = c.lastBottom();
        if (stepping) {
            c.At(secondColumn, nextY).Below(2348, 3, 3).Below(2349, 3, 3).Below(2350, 4, 4);
        }
        c.Below(2434, 3, 2);
    } else if (stepping) {
        c.At(secondColumn, nextY).Below(2348, 3, 3).Below(2349, 3, 3).Below(2350, 4, 4);
    }
}

void KindButtons(ButtonChain& c, int kind, bool classColumn) {
    switch (kind) {
    case 16:
        c.At(4, 10).Below(2348, 3, 3).Gap(4).Below(2349, 3, 3).Gap(4).Below(2350, 4, 3);
        return;
    case 17:
        c.At(75, 3).Below(2383, 3, 3).Beside(2384, 3, 3);
        c.Beside(2385, 3, 3, 10).Beside(2386, 3, 3).Beside(2387, 3, 3, 10).Beside(2388, 3, 3);
        return;
    case 18:
        c.At(6, 10).Below(2380, 4, 3).Gap(10).Below(2381, 4, 3).Gap(10).Below(2382, 4, 3);
        return;
    case 19:
    case 25:
    case 26:
    case 27:
    case 28:
        c.At(4, 6).Below(2391, 3, 3).Gap(2).Below(2392, 3, 3).Gap(2).Below(2393, 3, 3);
        return;
    case 20:
        c.At(4, 4).Below(4110, 3, 3).Below(4109, 3, 3).Gap(10).Below(2348, 3, 3).Below(2349, 3, 3).Below(2350, 4, 4)
            .Gap(10);
        for (int id = 2400; id <= 2420; ++id) c.Below(id, 3, 3);
        return;
    case 21:
        StripButtons(c, classColumn, true);
        return;
    case 22:
        c.At(4, 4).Below(4014, 3, 3).Beside(4013, 3, 3);
        c.At(6, 32).Below(2433, 3, 3).Gap(4).Below(2432, 3, 3);
        return;
    case 23:
        c.At(6, 10).Below(2436, 4, 3).Gap(4).Below(2437, 4, 3).Gap(4).Below(2438, 4, 3).Gap(15).Below(2439, 3, 3)
            .Gap(4).Below(2440, 3, 3).Gap(4).Below(2441, 3, 3);
        return;
    case 24:
        c.At(4, 2).Below(2445, 4, 3).Below(2446, 4, 3).Gap(6).Below(2447, 3, 3).Below(2448, 3, 3).Gap(6)
            .Below(2449, 3, 3).Below(2450, 3, 3).Gap(8).Below(2451, 3, 3);
        return;
    case 29: {
        c.At(7, 6).Below(2485, 3, 3).Beside(2486, 3, 3, 2).Gap(8);
        c.At(5, c.lastBottom() + 8);
        for (int id : {2456, 2457, 2458}) c.Below(id, 3, 3).Gap(2);
        c.Below(2487, 4, 3).Gap(2).Below(2488, 3, 2).Gap(16);
        const int pairs1[][2] = {{2459, 2460}, {2461, 2462}, {2463, 2464}, {2465, 2466}, {2468, 2469}};
        for (const auto& p : pairs1) c.Below(p[0], 3, 2, 7).Beside(p[1], 3, 2, 2);
        c.Gap(8).Below(2470, 3, 2, 7);
        const int pairs2[][2] = {{2471, 2472}, {2473, 2474}, {2475, 2476}, {2481, 2482},
                                 {2479, 2480}, {2483, 2484}, {2477, 2478}};
        for (const auto& p : pairs2) c.Below(p[0], 3, 2, 7).Beside(p[1], 3, 2, 2);
        return;
    }
    default:
        if (kind >= 0 && kind <= 15) StripButtons(c, classColumn, false);
        return;
    }
}

}  // namespace

TOOLBAR_TYPE* BuildPaneToolbar(plat::HINSTANCE instance, plat::HWND owner, int paneKind, bool classColumn) {
    InstallPaneButtonPictures();
    // The toolbar stands beside the pane in the main window; its buttons post the pane's window.
    TOOLBAR_TYPE* toolbar = CreateToolbar(instance, owner ? plat::GetParent(owner) : nullptr);
    if (!toolbar) return nullptr;
    ButtonChain chain(toolbar, reinterpret_cast<plat::LPARAM>(owner));
    KindButtons(chain, paneKind, classColumn);
    return toolbar;
}

DRAW_WIN_TYPE* ConstructDrawPane(DRAW_WIN_TYPE* pane, plat::HINSTANCE instance, plat::HWND parent, int viewType,
                                 int subIndex, int paneKind) {
    *pane = DRAW_WIN_TYPE{};
    pane->hwnd = parent ? plat::CreateWindow(kDrawClassName, "", kPaneStyle, 0, 0, 0, 0, parent, nullptr, instance,
                                             nullptr)
                        : nullptr;
    pane->instance = instance;
    pane->gain[0] = pane->gain[1] = 10.0;
    pane->subIndex = subIndex;
    pane->viewType = viewType;
    pane->gridStyle = 2;
    pane->paneKind = pane->paneKind2 = paneKind;
    pane->gainSteps[0] = pane->gainSteps[1] = 10;
    pane->speed = 25.0;
    pane->channelCount = 2;
    pane->shownPos = 0;
    RelayoutDrawPane(pane, instance, parent, viewType, subIndex, paneKind);
    return pane;
}

void DestroyDrawPane(DRAW_WIN_TYPE* pane) {
    if (!pane || !pane->toolbar) return;
    DestroyToolbar(pane->toolbar);
    pane->toolbar = nullptr;
}

void RelayoutDrawPane(DRAW_WIN_TYPE* pane, plat::HINSTANCE instance, plat::HWND, int, int, int paneKind) {
    DestroyDrawPane(pane);
    pane->toolbar = pane->hwnd ? BuildPaneToolbar(instance, pane->hwnd, paneKind, PaneClassColumn()) : nullptr;
}

int DeleteGdiObject(GRID_CACHE* cache) {
    if (!cache || !cache->object) return 0;
    const bool deleted = plat::DeleteObject(cache->object);
    cache->object = nullptr;
    return deleted ? 1 : 0;
}

int GridCacheFits(const GRID_CACHE* cache, int left, int top, int right, int bottom) {
    return right - left <= cache->rect.right - cache->rect.left && bottom - top <= cache->rect.bottom - cache->rect.top
               ? 1
               : 0;
}

int DrawCachedGrid(plat::HDC, int, int, int, int) { return 1; }
