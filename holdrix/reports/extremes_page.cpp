// The extremes page (page kind 3) and the printed ECG strips: thirteen extreme strips two a
// row under their section titles, and the one event strip of each call of the event pages.
//   StripItemScales / DrawExtremesPage / DrawExtremeItem / DrawEventStripItem
#include <cstdint>

#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/page_primitives.h"
#include "holdrix/base/settings.h"
#include "holdrix/reports/report_page_parts.h"
#include "holdrix/reports/report_pages.h"
#include "holdrix/review/draw_pane.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/strip_headers.h"
#include "holdrix/review/strip_painter.h"
#include "platform/gdi/dc.h"

namespace {

constexpr int kStrExtremes = 23;
constexpr int kGridStep = 25600;
constexpr int kPrnHead1Setting = 96;
constexpr int kPaperTick = 100;
constexpr int kColorInk = 77;
// The traces keep this far below the strip's header (page units): clipped at the header's
// foot, an R peak still touched its letters on a printer's dots.
constexpr int kHeaderGap = 50;

// The channels a printed strip shows: 3 with a third channel, else 2.
int StripChannels(const RECORD_DOC_TYPE* doc) { return doc && doc->channelCount == 3 ? 3 : 2; }

const char* SectionTitle(int item) {
    switch (item) {
        case 0: return "HR (minimum, maximum)";
        case 2: return "VES run";
        case 4: return "SVES run";
        case 6: return "ST (minimum, maximum)";
        case 12: return "RR maximum";
        default: return nullptr;
    }
}

// The pane's strip fields, the geometry for paper and the scales; false when the document's
// calibration gives no vertical scale (the strip keeps its frame only). The strip painter
// adds the left margin to every trace x and the second margin (the one it calls bottom) to
// every trace y, so both carry the box's corner on the page; the row height is the distance
// between the channels' base lines, a band of the box for each channel and one to spare.
// On paper the ticks are 1 mm.
bool PrepareStrip(BorrowedPane& pane, const STRIP_ITEM_SCALES& s, int x1, int y1, int y2) {
    pane->speed = s.speed;
    pane->gain[0] = pane->gain[1] = s.gain;
    if (s.v == 0) return false;
    PanelGeom.leftMargin = x1;
    PanelGeom.bottomMargin = y1;
    PanelGeom.colour1 = ReportColor(75);
    PanelGeom.colour2 = ReportColor(76);
    const FONT_SETTING* font = SettingsFont(kPrnHead1Setting);
    PanelGeom.textHeight = font ? font->height : 0;
    PanelGeom.tickLength = kPaperTick;
    PanelGeom.rowHeight = (y2 - y1) / (StripChannels(RecordDoc) + 1);
    PanelGeom.lineMode = 1;
    return true;
}

// The strip painters leave the grid's pen selected; the page's frames that follow are drawn
// with the selected pen, so a strip gives the page its ink back.
void InkPen(plat::HDC dc) {
    if (plat::HPEN pen = GetPenByColor(ReportColor(kColorInk))) plat::SelectObject(dc, pen);
}

}  // namespace

STRIP_ITEM_SCALES StripItemScales(const RECORD_DOC_TYPE* doc, bool extreme, int height) {
    STRIP_ITEM_SCALES s;
    const bool dForm = doc && IsDForm(doc);
    s.speed = extreme || dForm ? 12.5 : 25.0;
    s.gain = extreme || dForm ? 5.0 : 10.0;
    if (!doc || doc->sampleRate <= 0 || doc->amplitudeRange == 0 || doc->amplitudeScale == 0) return s;
    const double units = doc->amplitudeRange;
    s.h = static_cast<int>(s.speed * 100 / doc->sampleRate * 1024);
    s.v = static_cast<int>(s.gain * doc->calibration * 1000 / units / doc->amplitudeScale * 102400);
    if (s.v != 0) s.base = static_cast<int>(units / 2 - (static_cast<double>(height / 2) * 1024) / s.v);
    return s;
}

int DrawExtremesPage(PRINT_PAGE_TYPE* page, plat::HWND, plat::HDC dc, int requestedPage) {
    if (page->page != requestedPage) return 1;
    DrawBodyHeader(page, dc);
    DrawTitleBox(dc, 20, kStrExtremes);
    int y = 29, column = 0;
    for (int k = 0; k < kExtremeCount; ++k) {
        if (const char* title = SectionTitle(k)) {
            DrawFrameRect(dc, 14, y, 194, y + 6);
            SelectPoolFont(dc, kFontPrnDim);
            DrawBoxText(dc, 14, y + 2, 194, y + 6, kCentreBaseline, title);
            y += 8;
        }
        const int x1 = column == 0 ? 14 : 105, x2 = column == 0 ? 103 : 194;
        DrawFrameRect(dc, x1, y, x2, y + 25);
        DrawExtremeItem(dc, x1 * 100, y * 100, x2 * 100, (y + 25) * 100, k);
        if (column == 0) {
            column = 1;
        } else {
            column = 0;
            y += 27;
        }
    }
    return 1;
}

void DrawExtremeItem(plat::HDC dc, int x1, int y1, int x2, int y2, int item) {
    BorrowedPane pane;
    pane->eventShown = item;
    if (RecordDoc) RecordDoc->extremeIndex = item;
    const STRIP_ITEM_SCALES s = StripItemScales(RecordDoc, true, y2 - y1);
    if (!PrepareStrip(pane, s, x1, y1, y2)) return;
    // The strip keeps below its header (one line, or two where the speed line goes under a
    // long extreme text); the painter keeps the traces above the beat marks.
    SelectPoolFont(dc, kFontPrnHead1);
    const int headerBottom = ExtremeHeaderBottom(pane.get(), dc, x1, y1, x2);
    {
        BoxClip clip(dc, x1, y1, x2, y2);
        {
            BoxClip belowHeader(dc, x1, headerBottom + kHeaderGap, x2, y2);
            SelectPoolFont(dc, kFontPrnDd);
            DrawExtremeStrip(pane.get(), nullptr, dc, x1, y1, x2, y2, s.h, s.v, s.base);
        }
        SelectPoolFont(dc, kFontPrnHead1);
        DrawExtremeHeader(pane.get(), nullptr, dc, x1, y1, x2, y2, 1);
        DrawStripGrid(pane.get(), nullptr, dc, x1, y1, x2, y2, kGridStep, kGridStep);
    }
    InkPen(dc);
}

void DrawEventStripItem(plat::HDC dc, int x1, int y1, int x2, int y2, int eventIndex) {
    BorrowedPane pane;
    pane->eventShown = eventIndex;
    const STRIP_ITEM_SCALES s = StripItemScales(RecordDoc, false, y2 - y1);
    if (!PrepareStrip(pane, s, x1, y1, y2)) return;
    {
        BoxClip clip(dc, x1, y1, x2, y2);
        SelectPoolFont(dc, kFontPrnHead1);
        DrawEcgStrip(pane.get(), nullptr, dc, x1, y1, x2, y2, s.h, s.v, s.base);
        DrawStripHeader(pane.get(), nullptr, dc, x1, y1, x2, y2);
        DrawStripGrid(pane.get(), nullptr, dc, x1, y1, x2, y2, kGridStep, kGridStep);
    }
    InkPen(dc);
}
