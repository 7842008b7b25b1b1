// The QRS-mix screen's panes and their pointer actions (screen mode 37).
//   PaintMixGrid, PaintMixScale, PaintMixImage1, PaintMixImage2, DensityColour,
//   ClickMixGrid, PressMixImage1/2, ReleaseMixImage1/2, ResetMixPreview, the page steps,
//   MixImageValue, DrawClassPaneFrame (views 71-73: geometry, frame, then these painters)
#include "holdrix/review/mix_pages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "holdrix/base/frame_state.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/toolbar.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/chart_draw.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/qrs_mix.h"
#include "holdrix/review/wait_cursor.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace {

// Paints the class grid, the colour scale and the two density images, and turns pointer actions
// into a trial split of one class. The parts talk through the shared page state: painting stores
// the cell rectangles, clicks are tested against them and leave a pending flag, and the next paint
// turns that flag into a highlight or a selection. A left click on a class copies it to preview K
// and opens range mode; a press and release in an image, or marks set on single beats, then divide
// its beats between K and S. The grid therefore has to be painted before a click can hit anything,
// and again after it.
constexpr int kClassCellWidth = 100;
constexpr int kBeatCellWidth = 50;
constexpr int kRelabelButtons[] = {2370, 2372, 2373, 2374, 2375, 2377};
constexpr int kMergeButton = 2432, kSplitButton = 2433, kForward = 4013, kBackward = 4014;

QRSMIX_STATE& S() { return MixState(); }
MIX_PAGE_STATE& Page() { return MixState().page; }
const MixKindList& CurrentList() { return S().lists[S().currentList]; }

// All four edges are excluded, so a click on a cell's border line hits nothing.
bool Inside(const plat::RECT& r, plat::POINT p) { return p.x > r.left && p.x < r.right && p.y > r.top && p.y < r.bottom; }

// The pair of a class cell of the page shown, or {-1, -1}.
MIX_PAIR CellPair(int cell) {
    // Relies on classesPerPage from the last grid paint: page 2 with 10 classes a page and cell 3
    // gives entry 23. Cells past the end of the array yield the empty pair, which ClassOf turns
    // into null.
    const int at = Page().classPage * Page().classesPerPage + cell;
    return at >= 0 && at < kMixClasses ? CurrentList()[at] : MIX_PAIR{};
}
const MixClassRecord* ClassOf(int cls) {
    return S().mix && cls >= 0 && cls < kMixClasses ? &S().mix->classes[cls] : nullptr;
}
int PairsInList() {
    int n = 0;
    for (const MIX_PAIR& p : CurrentList()) {
        // The list is filled from the front; the first class of -1 ends it.
        if (p.cls == -1) break;
        ++n;
    }
    return n;
}

// Wipes the raw bytes, so the record must stay plain data with no owning members.
void Clear(MixClassRecord* r) { std::memset(static_cast<void*>(r), 0, sizeof *r); }
// Puts the whole class of the clicked cell into preview K, so p.cell must be set first. A cell
// without shapes leaves K zeroed rather than holding the previous class.
void CopyCellClass() {
    if (!S().previewK) return;
    if (const MixClassRecord* c = MixClassShapes(CellPair(Page().cell).cls)) *S().previewK = *c;
    else Clear(S().previewK.get());
}
void ClearMarks() {
    for (QRSMIX_ITEM& item : S().items) item.mark = 0;
    Page().marksMode = 0;
}

// The n-th item (from 0) of a class in item order, -1 when it has fewer.
long NthItemOfClass(int cls, long n) {
    // The && lets n count down on items of this class alone: with n = 2 two matches pass and the
    // index of the third is returned.
    for (std::size_t i = 0; i < S().items.size(); ++i)
        if (static_cast<std::int32_t>(S().items[i].classIndex) == cls && n-- == 0) return static_cast<long>(i);
    return -1;
}

TOOLBAR_TYPE* PaneToolbar(int pane) {
    return RecordDoc && RecordDoc->panes[pane] ? RecordDoc->panes[pane]->toolbar : nullptr;
}
void SetButtons(TOOLBAR_TYPE* toolbar, std::initializer_list<int> ids, bool enabled) {
    // A pane that is not open has no toolbar; callers pass the null on without testing it.
    if (!toolbar) return;
    for (int id : ids) SetButtonState(toolbar, id, enabled ? kButtonUp : kButtonDisabled);
}
void Redraw(TOOLBAR_TYPE* toolbar) {
    if (toolbar) ShowToolbar(toolbar, true);
}

// The y of histogram value v in a band of height h ending at bottom: the 256 values
// centred on the band.
int ValueRow(int bottom, int h, int v) { return bottom + (256 - h) / 2 - v; }

void Frame(plat::HDC dc, const plat::RECT& r, plat::COLORREF colour) {
    UsePen(dc, colour);
    const plat::POINT corners[] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
    plat::Polyline(dc, corners, 5);
}
void Text(plat::HDC dc, int x, int y, const char* text) { plat::TextOut(dc, x, y, text, static_cast<int>(std::strlen(text))); }

// Indexed by class number less kFirstMarkClass, so the order of the captions must follow the order
// of those classes.
const char* const kMarkCaptions[] = {"N+", "B+", "S+", "X+", "N", "B", "S", "F", "V", "P",
                                     "X",  "{N}", "{B}", "{S}", "{F}", "{V}", "{P}", "{?}", "{X}"};

// A class's two density images (left halves) and mean curves (right halves).
void DrawClassCell(plat::HDC dc, const MIX_CELL& cell, const MixClassRecord& r, int h) {
    const std::size_t items = S().items.size();
    for (int band = 0; band < 2; ++band) {
        const plat::RECT& b = cell.rect[band];
        const auto& hist = band == 0 ? r.hist1 : r.hist2;
        for (int v = 0; v < kMixValues; ++v) {
            const int y = ValueRow(b.bottom, h, v);
            if (y < b.top || y >= b.bottom) continue;
            for (int f = 0; f < kMixWave; ++f)
                if (hist[v][f]) plat::SetPixel(dc, b.left + f, y, DensityColour(hist[v][f], items));
        }
        const int c = h <= 256 ? (256 - h) / 2 : 0;
        const std::uint32_t* mean = band == 0 ? r.mean1 : r.mean2;
        plat::POINT curve[kMixWave];
        for (int f = 0; f < kMixWave; ++f)
            curve[f] = {b.left + 50 + f, b.bottom + c - static_cast<int>(mean[f])};
        UsePen(dc, SettingsColour(1));
        const int saved = plat::SaveDC(dc);
        // The mean curve may leave its band; the clip keeps it off the neighbouring cells, and
        // RestoreDC lifts the clip again.
        plat::IntersectClipRect(dc, b.left, b.top, b.right, b.bottom);
        plat::Polyline(dc, curve, kMixWave);
        plat::RestoreDC(dc, saved);
    }
}

void DrawBeatCell(plat::HDC dc, const plat::RECT& r, const QRSMIX_ITEM& item, int h) {
    const int c = h <= 256 ? (256 - h) / 2 : 0;
    const int saved = plat::SaveDC(dc);
    plat::IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    for (int w = 0; w < 2; ++w) {
        plat::POINT curve[kMixWave];
        // The two waves share one cell, so the first is raised by 20 pixels and the second lowered
        // by 25 to keep them apart.
        for (int f = 0; f < kMixWave; ++f) curve[f] = {r.left + f, r.bottom + c + (w == 0 ? -20 : 25) - item.wave[w][f]};
        UsePen(dc, SettingsColour(w == 0 ? 17 : 18));
        plat::Polyline(dc, curve, kMixWave);
    }
    plat::RestoreDC(dc, saved);
}

// The pointer state a page step clears (the pressed flags stay).
void ClearForPageStep() {
    // With rangeMode off the image painters draw nothing and Split is disabled. The highlight must
    // go because cell numbers mean other classes on the new page.
    MIX_PAGE_STATE& p = Page();
    p.highlightedCell = p.highlightedBeat = -1;
    p.highlighted = p.beatHighlighted = 0;
    p.lastMessage = 0;
    p.classClickPending = p.beatClickPending = 0;
    p.rangeMode = 0;
}

// Preview K (the beats that stay) and S (those split off) of the current class, by test.
template <typename Test>
void SplitPreview(int cls, Test splitOff) {
    // Both preview records must exist here, as they are written without a test. They are rebuilt
    // from zero on each call, so repeated splits never add up.
    Clear(S().previewK.get());
    Clear(S().previewS.get());
    for (const QRSMIX_ITEM& item : S().items) {
        if (static_cast<std::int32_t>(item.classIndex) != cls) continue;
        MixClassRecord* r = splitOff(item) ? S().previewS.get() : S().previewK.get();
        // The first beat to reach a record gives it its class code; this has to precede
        // AddItemToMixRecord, after which beats is expected to be no longer 0.
        if (r->beats == 0) {
            r->code = item.classCode;
            r->selected = 0;
        }
        AddItemToMixRecord(r, item);
    }
    // The records are finished after the last item, once for each, also when one of them got no
    // beats.
    FinishMixRecord(S().previewK.get());
    FinishMixRecord(S().previewS.get());
}

int Press(DRAW_WIN_TYPE* pane, plat::POINT point, int* pressed, int* column, int* value) {
    MIX_PAGE_STATE& p = Page();
    // A range can be drawn only on an undivided class: once a preview exists, it must be reset
    // before the next press.
    if (!p.rangeMode || p.preview || !pane || !pane->hwnd) return 0;
    const plat::RECT r = ClientSize(pane->hwnd);
    // The left half shows K, the beats that can be split; the right half is for S. Each wave
    // column is painted two pixels wide, hence the halved x for the column. A press above or below
    // the value range counts as 255, which leaves the upper limit practically open.
    if (point.x >= r.right / 2) return 0;
    const int v = MixImageValue(r.bottom, point.y);
    *pressed = 1;
    *column = point.x / 2;
    *value = v < 1 || v > 254 ? 255 : v;
    plat::MessageBeep(0);
    return 1;
}

int Release(DRAW_WIN_TYPE* pane, plat::POINT point, int channel) {
    MIX_PAGE_STATE& p = Page();
    WAIT_CURSOR_SCOPE wait;
    // Marks and ranges are two ways to fill the same previews, so a release drops the marks first,
    // even if it then turns out to complete no range.
    if (p.marksMode) {
        ClearMarks();
        p.lastMessage = 0;
    }
    int& pressed = channel == 1 ? p.pressed1 : p.pressed2;
    if (!p.rangeMode || p.preview || !pressed || !pane || !pane->hwnd || !S().previewK) return 0;
    // The flag is used up before the end point is tested, so a release outside the image cancels
    // the drag and needs a new press.
    pressed = 0;
    const plat::RECT r = ClientSize(pane->hwnd);
    const int v = MixImageValue(r.bottom, point.y);
    if (point.x >= r.right / 2 || v < 1 || v >= 255) return 0;
    p.currentClass = CellPair(p.cell).cls;
    p.rangeChannel = channel;
    p.endColumn = point.x / 2;
    p.endValue = v;
    // Press and release on one point would make both limits equal and split off every beat. The
    // upper limit becomes 255 instead, so beats at or below the point go.
    const bool same = p.startColumn == p.endColumn && p.startValue == p.endValue;
    const int hi = same ? 255 : std::max(p.startValue, p.endValue);
    const int lo = std::min(p.startValue, p.endValue);
    // Each limit keeps the column it was drawn at, so the drag direction does not matter. From
    // column 10, value 180 to column 30, value 90: ch = 10, hi = 180, cl = 30, lo = 90.
    const int ch = p.startValue >= p.endValue ? p.startColumn : p.endColumn;
    const int cl = p.startValue >= p.endValue ? p.endColumn : p.startColumn;
    const int w = channel - 1;
    // A beat leaves when it fails either limit; in the example above, a wave of 90 or less at
    // column 30 or of 180 or more at column 10. Beats passing between the two points stay in K.
    SplitPreview(p.currentClass, [&](const QRSMIX_ITEM& item) { return item.wave[w][cl] <= lo || item.wave[w][ch] >= hi; });
    // If no beat was split off, the preview stays closed and another range can be drawn at once.
    if (S().previewS->beats > 0) p.preview = 1;
    return 1;
}

void PaintImage(DRAW_WIN_TYPE* pane, plat::HDC dc, const plat::RECT& rect, int channel) {
    MIX_PAGE_STATE& p = Page();
    // Split stands on the class grid's toolbar beside Merge.
    TOOLBAR_TYPE* toolbar = pane && GetButtonState(pane->toolbar, kSplitButton) ? pane->toolbar : PaneToolbar(22);
    if (!p.rangeMode || !S().previewK || !S().previewS) {
        // Both images come through here, but the first alone sets Split, so the button is updated
        // once for the pair.
        if (channel == 1) {
            SetButtons(toolbar, {kSplitButton}, false);
            Redraw(toolbar);
        }
        return;
    }
    // A repaint between press and release ends the drag: Release finds its flag at 0.
    p.pressed1 = p.pressed2 = 0;
    // Colours are scaled by all items, not by the beats of K or S, so the same count has the same
    // colour in the grid and in both images.
    const std::size_t items = S().items.size();
    const int h = rect.bottom - rect.top;
    auto draw = [&](const MixClassRecord& r, int x0) {
        const auto& hist = channel == 1 ? r.hist1 : r.hist2;
        for (int v = 0; v < kMixValues; ++v) {
            const int y = ValueRow(rect.bottom, h, v);
            if (y < rect.top || y >= rect.bottom) continue;
            for (int f = 0; f < kMixWave; ++f) {
                if (!hist[v][f]) continue;
                const plat::COLORREF colour = DensityColour(hist[v][f], items);
                plat::SetPixel(dc, rect.left + x0 + 2 * f, y, colour);
                plat::SetPixel(dc, rect.left + x0 + 2 * f + 1, y, colour);
            }
        }
    };
    draw(*S().previewK, 0);
    // S is drawn for a range preview as well as for marked beats, and Split is enabled in just
    // these cases.
    const bool split = p.preview || p.marksMode;
    if (split) draw(*S().previewS, 100);
    if (channel == 1) {
        SetButtons(toolbar, {kSplitButton}, split);
        Redraw(toolbar);
    }
}

}  // namespace

// Logarithmic, so that sparse bins stay visible beside dense ones: with 1000 items L is 300, and a
// count of 10 gives 100 * 256 / 300 = 85. A count equal to items gives 256 and is clamped to 255.
// The count must be above 0, since it goes through a logarithm; the callers leave out empty bins.
plat::COLORREF DensityColour(std::uint32_t count, std::size_t items) {
    const int L = items > 0 ? static_cast<int>(100 * std::log10(static_cast<double>(items))) : 0;
    // A list of one item has no scale: its one colour is the densest.
    if (L <= 0) return S().palette[255];
    const double v = std::min(100 * std::log10(static_cast<double>(count)), static_cast<double>(L));
    const int index = std::clamp(static_cast<int>(v * 256 / L), 0, 255);
    return S().palette[index];
}

// Maps a pointer row to a wave value, with the 256 values centred on the pane: height 200 and y
// 100 give 28 - 100 + 199 = 127. In a pane higher than 256 the result can be negative or above
// 255, so callers check the range.
int MixImageValue(int height, int y) {
    return height >= 257 ? height - (height - 256) / 2 - y - 1 : (256 - height) / 2 - y + height - 1;
}

// Besides drawing, this stores the layout for ClickMixGrid and carries out the pending click. It
// returns the position of the highlighted beat, or -1 when none is shown.
int PaintMixGrid(bool erase, plat::HWND window, plat::HDC dc) {
    if (!dc) return -1;
    MIX_PAGE_STATE& p = Page();
    const plat::RECT client = ClientSize(window);
    const int W = client.right, H = client.bottom;
    if (erase) {
        plat::SetBkColor(dc, SettingsColour(9));
        plat::ExtTextOut(dc, 0, 0, plat::ETO_OPAQUE, &client, "", 0);
    }
    if (!S().mix) return -1;
    plat::SetTextColor(dc, SettingsColour(6));
    plat::SetBkMode(dc, plat::TRANSPARENT);
    UseFont(dc, 2);
    // At most 30 cells of either kind a page.
    const int n = std::min(W / kClassCellWidth, kMixCellsPerPage);
    const int m = std::min(W / kBeatCellWidth, kMixCellsPerPage);
    // Must be stored before the first CellPair call below, which uses it to find the page's
    // entries.
    p.classesPerPage = n;
    p.beatsPerPage = m;
    // The spare width is shared among n + 1 gaps: W = 1024 gives 10 cells and gaps of 24 / 11 = 2.
    // The + 1 also avoids a division by zero in a window narrower than a cell.
    p.classGap = (W - kClassCellWidth * n) / (n + 1);
    p.beatGap = (W - kBeatCellWidth * m) / (m + 1);
    // Three bands with 2-pixel gaps: H = 608 gives h = 200 and bands at 2 to 202, 204 to 404 and
    // 406 to 606.
    const int h = (H - 8) / 3;
    // Cells of the last layout are withdrawn first, so a place left empty by this paint cannot be
    // clicked.
    for (MIX_CELL& c : p.classCells) c.valid = 0;
    for (MIX_CELL& c : p.beatCells) c.valid = 0;
    bool fixedTried = false;
    char text[32];
    // The page's classes get their histograms in one pass over the items.
    int onPage[kMixCellsPerPage];
    for (int i = 0; i < n; ++i) onPage[i] = CellPair(i).cls;
    // Has to run before the loop, as DrawClassCell reads the histograms it builds.
    if (h > 0) BuildMixClassShapes(onPage, n);
    for (int i = 0; i < n && h > 0; ++i) {
        const MIX_PAIR pair = CellPair(i);
        const MixClassRecord* r = ClassOf(pair.cls);
        if (!r) continue;
        const int x = (p.classGap + kClassCellWidth) * i + p.classGap;
        MIX_CELL& cell = p.classCells[i];
        cell.valid = 1;
        cell.rect[0] = {x, 2, x + kClassCellWidth, h + 2};
        cell.rect[1] = {x, h + 4, x + kClassCellWidth, 2 * h + 4};
        DrawClassCell(dc, cell, *r, h);
        if (p.classClickPending && p.cell == i) {
            // Cleared at once, or each further repaint would toggle the selection again.
            p.classClickPending = 0;
            if (p.lastMessage == plat::WM_LBUTTONUP) {
                p.highlightedCell = i;
                p.highlighted = 1;
            } else if (p.lastMessage == plat::WM_RBUTTONUP) {
                // The warning waits until the painting is finished; here the attempt is just
                // noted.
                if (r->fixed == 1) fixedTried = true;
                else S().mix->classes[pair.cls].selected ^= 1;
            }
        }
        const plat::RECT whole{x, 2, x + kClassCellWidth, 2 * h + 4};
        Frame(dc, whole, SettingsColour(p.highlighted && p.highlightedCell == i ? 37 : 10));
        // r points into the same class array, so a selection toggled a few lines above already
        // shows in this paint.
        if (r->selected) Frame(dc, {whole.left + 1, whole.top + 1, whole.right - 1, whole.bottom - 1}, SettingsColour(1));
        int captionX = x + 3;
        if (r->fixed == 1) {
            for (int k = 0; k < 5; ++k) {
                plat::SetPixel(dc, x + 3 + k, 6, SettingsColour(29));
                plat::SetPixel(dc, x + 3 + k, 7, SettingsColour(31));
            }
            captionX += 9;
        }
        if (pair.cls >= kFirstMarkClass) std::snprintf(text, sizeof text, "%s", kMarkCaptions[pair.cls - kFirstMarkClass]);
        else std::snprintf(text, sizeof text, "%d", pair.cls);
        Text(dc, captionX, 3, text);
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(r->beats));
        Text(dc, x + 3, 2 * h + 4 - 14, text);
    }
    const int pairs = PairsInList();
    int selected = 0;
    // Counts over the whole list, not just this page, so classes chosen on different pages can be
    // merged.
    for (int k = 0; k < pairs; ++k)
        if (const MixClassRecord* r = ClassOf(CurrentList()[k].cls); r && r->selected) ++selected;
    TOOLBAR_TYPE* classBar = PaneToolbar(22);
    TOOLBAR_TYPE* relabelBar = PaneToolbar(4);
    // With 25 pairs and 10 a page, Forward is on for pages 0 and 1 and off for page 2, since 30 is
    // not below 25.
    SetButtons(classBar, {kForward}, (p.classPage + 1) * n < pairs);
    SetButtons(classBar, {kBackward}, p.classPage > 0);
    for (int id : kRelabelButtons) SetButtons(relabelBar, {id}, selected >= 1);
    SetButtons(classBar, {kMergeButton}, selected >= 2);
    Redraw(classBar);
    Redraw(relabelBar);

    // The beats of the highlighted class.
    int picked = -1;
    TOOLBAR_TYPE* beatBar = PaneToolbar(6);
    const bool shown = p.highlighted && p.highlightedCell >= 0 && p.highlightedCell < n &&
                       p.classCells[p.highlightedCell].valid;
    // While a class is highlighted, p.cell and highlightedCell are the same cell, because the
    // click handling above sets one from the other.
    const MixClassRecord* r = shown ? ClassOf(CellPair(p.cell).cls) : nullptr;
    if (!r) {
        SetButtons(beatBar, {kForward, kBackward}, false);
        Redraw(beatBar);
    } else {
        const int cls = CellPair(p.cell).cls;
        const long count = static_cast<long>(r->beats);
        const long first = static_cast<long>(p.beatPage) * m;
        SetButtons(beatBar, {kForward}, static_cast<long>(p.beatPage + 1) * m < count);
        SetButtons(beatBar, {kBackward}, p.beatPage > 0);
        Redraw(beatBar);
        if (first < count) {
            long ordinal = 0;
            int k = 0;
            for (std::size_t i = 0; i < S().items.size() && k < m; ++i) {
                const QRSMIX_ITEM& item = S().items[i];
                if (static_cast<std::int32_t>(item.classIndex) != cls) continue;
                // Skips the beats of earlier pages while still numbering them. With 20 beats a
                // page, page 1 starts at the beat captioned "21.".
                if (ordinal++ < first) continue;
                const int x = (p.beatGap + kBeatCellWidth) * k + p.beatGap;
                MIX_CELL& cell = p.beatCells[k];
                cell.valid = 1;
                cell.rect[0] = {x, 2 * h + 6, x + kBeatCellWidth, 3 * h + 6};
                DrawBeatCell(dc, cell.rect[0], item, h);
                // Left clicks alone are completed here; a right click has already changed its mark
                // in ClickMixGrid.
                if (p.beatClickPending && p.beatCell == k && p.lastMessage == plat::WM_LBUTTONUP) {
                    p.beatClickPending = 0;
                    p.highlightedBeat = k;
                    p.beatHighlighted = 1;
                }
                const plat::RECT& b = cell.rect[0];
                if (item.mark) Frame(dc, {b.left + 1, b.top + 1, b.right - 1, b.bottom - 1}, SettingsColour(1));
                const bool lit = p.beatHighlighted && p.highlightedBeat == k;
                Frame(dc, b, SettingsColour(lit ? 37 : 10));
                if (lit) picked = static_cast<int>(item.position);
                std::snprintf(text, sizeof text, "%ld.", ordinal);
                Text(dc, x + 2, 2 * h + 7, text);
                ++k;
            }
        }
    }
    if (fixedTried) ShowMessageBox(MainWindow, "The selection of the manual changed class is impossible!", "Warning!", 0);
    return picked;
}

double MixScalePixelsPerDecade(const plat::RECT& rect) {
    // The top label's baseline must lie below rect.top + 10, with the label's height above it.
    const int room = (rect.bottom - 10) - (rect.top + 10 + kMixScaleLabelHeight);
    // 200000 spans about 5.3 decades, so a room of 424 pixels gives about 80 a decade. A large
    // pane is held at 100, and one with no room gives 0 rather than a negative scale.
    return std::clamp(room / std::log10(static_cast<double>(kMixScaleTopCount)), 0.0, 100.0);
}

void PaintMixScale(plat::HDC dc, const plat::RECT& rect) {
    const int W = rect.right - rect.left;
    Frame(dc, {rect.left + 1, rect.top + 1, rect.right - 2, rect.bottom - 2}, SettingsColour(0));
    const std::size_t items = S().items.size();
    const int base = rect.bottom - 10;
    // 100 pixels a decade where the scale's top label (200000) fits in the pane; a lower pane
    // (1024 x 768) gets fewer, so that every label stays inside it.
    const double perDecade = MixScalePixelsPerDecade(rect);
    // Height of the bar, from a count of 1 at base to the number of items. Row j takes palette
    // entry j * 256 / L, the same proportion as in DensityColour: for 1000 items at 100 pixels a
    // decade, row 100 stands for a count of 10 and gets entry 85.
    const int L = items > 0 ? static_cast<int>(perDecade * std::log10(static_cast<double>(items))) : 0;
    const int x0 = rect.left + W / 2;
    // The palette's colours have no pooled pens: the bar is set pixel by pixel.
    for (int j = 0; j < L && base - j > rect.top; ++j)
        for (int x = x0 + 7; x <= x0 + 25; ++x) plat::SetPixel(dc, x, base - j, S().palette[std::clamp(j * 256 / L, 0, 255)]);
    plat::SetTextColor(dc, PanelGeom.colour1);
    plat::SetBkColor(dc, SettingsColour(9));
    // Right-aligned text ends at x0 + 2, where the tick starts, so labels of different length line
    // up beside the bar.
    plat::SetTextAlign(dc, plat::TA_RIGHT | plat::TA_BASELINE);
    UseFont(dc, 2);
    static const int kValues[] = {kMixScaleTopCount, 100000, 50000, 20000, 10000, 5000, 2000, 1000, 500,
                                  200,    100,    50,    20,    10,    5,    2,    1};
    char text[16];
    for (int v : kValues) {
        const int y = base - static_cast<int>(perDecade * std::log10(static_cast<double>(v)));
        if (y <= rect.top + 10) continue;
        UsePen(dc, PanelGeom.colour1);
        Line(dc, x0 + 2, y, x0 + 7, y);
        std::snprintf(text, sizeof text, "%d", v);
        Text(dc, x0 + 2, y, text);
    }
    // The other painters place text by its top left corner, so the alignment must not stay changed
    // in this dc.
    plat::SetTextAlign(dc, plat::TA_LEFT | plat::TA_TOP);
}

void PaintMixImage1(DRAW_WIN_TYPE* pane, plat::HDC dc, const plat::RECT& rect) { PaintImage(pane, dc, rect, 1); }
void PaintMixImage2(DRAW_WIN_TYPE* pane, plat::HDC dc, const plat::RECT& rect) { PaintImage(pane, dc, rect, 2); }

// Returns 33 for a class cell, 44 for a beat cell and 0 for a miss. The hit test uses the
// rectangles of the last paint.
int ClickMixGrid(plat::POINT point, int message) {
    MIX_PAGE_STATE& p = Page();
    p.lastMessage = 0;
    for (int i = 0; i < kMixCellsPerPage; ++i) {
        const MIX_CELL& cell = p.classCells[i];
        if (!cell.valid || !(Inside(cell.rect[0], point) || Inside(cell.rect[1], point))) continue;
        if (p.marksMode) ClearMarks();
        p.lastPoint = point;
        p.lastMessage = message;
        p.classClickPending = 1;
        p.highlightedCell = p.highlightedBeat = -1;
        p.highlighted = p.beatHighlighted = 0;
        p.beatClickPending = 0;
        // Set before CopyCellClass, which reads the class through it.
        p.cell = i;
        // Another button selects the class for merging or relabelling, so range mode ends and the
        // images go blank at the next paint.
        if (message != plat::WM_LBUTTONUP) {
            p.rangeMode = 0;
        } else {
            p.rangeMode = 1;
            CopyCellClass();
            p.preview = 0;
            p.beatPage = 0;
        }
        return 33;
    }
    for (int k = 0; k < kMixCellsPerPage; ++k) {
        const MIX_CELL& cell = p.beatCells[k];
        if (!cell.valid || !Inside(cell.rect[0], point)) continue;
        p.lastPoint = point;
        p.lastMessage = message;
        p.highlightedBeat = -1;
        p.beatHighlighted = 0;
        p.classClickPending = 0;
        p.beatClickPending = 1;
        p.beatCell = k;
        // Toggles the beat's mark and rebuilds K and S from the marks. Class selections are
        // dropped first, and an open range preview is given up, since both kinds of split use the
        // same records.
        if (message == plat::WM_RBUTTONUP && S().mix && S().previewK) {
            if (S().mix)
                for (MixClassRecord& r : S().mix->classes) r.selected = 0;
            if (p.preview) {
                p.rangeMode = 1;
                CopyCellClass();
                p.preview = 0;
            }
            p.currentClass = CellPair(p.cell).cls;
            // The same count as in the grid paint: beat page 2 with 20 a page and k = 3 is item 43
            // from 0, captioned "44.".
            const long item = NthItemOfClass(p.currentClass, static_cast<long>(p.beatPage) * p.beatsPerPage + k);
            if (item >= 0) S().items[static_cast<std::size_t>(item)].mark ^= 1;
            SplitPreview(p.currentClass, [](const QRSMIX_ITEM& it) { return it.mark != 0; });
            // Taking away the last mark of the class empties S and so leaves marks mode.
            p.marksMode = S().previewS->beats > 0;
        }
        return 44;
    }
    return 0;
}

int PressMixImage1(DRAW_WIN_TYPE* pane, plat::POINT point) {
    return Press(pane, point, &Page().pressed1, &Page().startColumn, &Page().startValue);
}
int PressMixImage2(DRAW_WIN_TYPE* pane, plat::POINT point) {
    return Press(pane, point, &Page().pressed2, &Page().startColumn, &Page().startValue);
}
int ReleaseMixImage1(DRAW_WIN_TYPE* pane, plat::POINT point) { return Release(pane, point, 1); }
int ReleaseMixImage2(DRAW_WIN_TYPE* pane, plat::POINT point) { return Release(pane, point, 2); }

// Gives up a range split: K gets the whole class back and a new range can be drawn. The pending
// flag makes the next paint apply the last message to the same cell again. Returns 0 if no range
// preview was open; marks are not touched.
int ResetMixPreview() {
    MIX_PAGE_STATE& p = Page();
    if (!p.preview) return 0;
    p.beatClickPending = 0;
    p.classClickPending = 1;
    p.rangeMode = 1;
    CopyCellClass();
    p.preview = 0;
    return 1;
}

// There is no upper limit here; the grid paint disables Forward on the last page. A step too far
// would show empty cells, as CellPair finds no class there.
void NextMixClassPage() {
    ++Page().classPage;
    ClearForPageStep();
}
void PrevMixClassPage() {
    if (Page().classPage <= 0) return;
    --Page().classPage;
    ClearForPageStep();
}
// The class stays highlighted, unlike in a class page step, because its beats are what is being
// paged.
void NextMixBeatPage() {
    ++Page().beatPage;
    Page().beatClickPending = 0;
    Page().highlightedBeat = -1;
    Page().beatHighlighted = 0;
}
void PrevMixBeatPage() {
    if (Page().beatPage <= 0) return;
    --Page().beatPage;
    Page().beatClickPending = 0;
    Page().highlightedBeat = -1;
    Page().beatHighlighted = 0;
}

int DrawClassPaneFrame(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    if (!pane || !dc) return 0;
    SetChartGeometry(ScreenLeftMargin);
    UseFont(dc, 2);
    // Must precede PaintMixScale, which draws its ticks and labels in this colour.
    PanelGeom.colour1 = SettingsColour(52);
    UsePen(dc, SettingsColour(10));
    const plat::RECT r = ClientSize(window);
    const int w = r.right, h = r.bottom;
    if (pane->viewType == 71) {
        const plat::POINT frame[] = {{2, h - 2}, {2, 2}, {w - 6, 2}, {w - 6, h - 2}, {2, h - 2}};
        plat::Polyline(dc, frame, 5);
        PaintMixScale(dc, r);
        return 0;
    }
    const plat::POINT frame[] = {{0, h - 2}, {0, 2}, {w - 1, 2}, {w - 1, h - 2}, {0, h - 2}};
    plat::Polyline(dc, frame, 5);
    // The middle line parts K from S and matches the limit at half the width that Press and
    // Release use.
    Line(dc, w / 2, h - 2, w / 2, 2);
    if (pane->viewType == 72) PaintMixImage1(pane, dc, r);
    else if (pane->viewType == 73) PaintMixImage2(pane, dc, r);
    return 0;
}

// Fits PaintMixGrid to the pane painter's arguments; the background is erased whenever there is a
// window.
int PaintMixGridPane(DRAW_WIN_TYPE*, plat::HWND window, plat::HDC dc) { return PaintMixGrid(window != nullptr, window, dc); }
