// DrawBodyHeader, DrawTitleBox, SelectPoolFont, RecordStartHour, RecordStartMinute,
// PointOfTime, RecordText, ReportPane, BorrowedPane, SetPaperGeometry, DrawTrendPanel,
// DrawCaption
#include "holdrix/reports/report_page_parts.h"

#include <cstdio>

#include "holdrix/base/ansi_text.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/page_primitives.h"
#include "holdrix/reports/page_header.h"
#include "holdrix/review/draw_pane.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/rr_strip.h"
#include "holdrix/review/trend_painters.h"
#include "platform/gdi/dc.h"

// Supplies the drawing pieces that report page bodies share, from headers and captions to whole
// trend panels. A page creates a BorrowedPane, which remembers a review pane's settings, lends it
// to DrawTrendPanel, and has the settings put back when the object is destroyed. The axes and
// curves also depend on the global PanelGeom, so DrawTrendPanel calls SetPaperGeometry before
// drawing them. Frames are given in millimetres, but axes, curves and caption text in hundredths
// of one.
void DrawBodyHeader(PRINT_PAGE_TYPE* page, plat::HDC dc) {
    DrawPageHeader(dc, page->printTime, page->page, page->pageCount);
}

void DrawTitleBox(plat::HDC dc, int top, int stringId) {
    DrawFrameRect(dc, 14, top, 194, top + 6);
    SelectPoolFont(dc, kFontPrnDim);
    DrawBoxStringId(dc, 14, top + 2, 194, top + 6, kCentreBaseline, stringId);
}

// When the pool has no such font, the DC keeps the one selected before, so text is still drawn.
void SelectPoolFont(plat::HDC dc, int id) {
    if (plat::HFONT font = GetFontById(id)) plat::SelectObject(dc, font);
}

int RecordStartHour(const RECORD_DOC_TYPE* doc) {
    if (!doc) return 0;
    return IsDForm(doc) ? doc->dHeader[7] : doc->recordingHeader[13];
}

int RecordStartMinute(const RECORD_DOC_TYPE* doc) {
    if (!doc) return 0;
    return IsDForm(doc) ? doc->dHeader[6] : doc->recordingHeader[12];
}

// A start of 23:50 and a position of 150,000 (20 minutes) make 1,450 minutes, shown as "@00:10".
// Part minutes are dropped, and a position before the clock's midnight is held at "@00:00".
std::string PointOfTime(const RECORD_DOC_TYPE* doc, std::int64_t position) {
    const std::int64_t start =
        (static_cast<std::int64_t>(RecordStartHour(doc)) * 60 + RecordStartMinute(doc)) * kTicksPerMinute;
    std::int64_t minutes = (position + start) / kTicksPerMinute;
    if (minutes < 0) minutes = 0;
    char text[32];
    std::snprintf(text, sizeof text, "@%02d:%02d", static_cast<int>((minutes / 60) % 24), static_cast<int>(minutes % 60));
    return text;
}

std::string RecordText(const std::uint8_t* field, std::size_t length) {
    std::string raw;
    // The length is tested before the byte, so a field filled to its end without a zero is not
    // read past it.
    for (std::size_t i = 0; i < length && field[i] != 0; ++i) raw.push_back(static_cast<char>(field[i]));
    return AnsiToUtf8(raw);
}

DRAW_WIN_TYPE* ReportPane() {
    if (RecordDoc && RecordDoc->panes[0]) return RecordDoc->panes[0];
    static DRAW_WIN_TYPE own;
    return &own;
}

// pane_ is declared first in the class and so is set first; the other initialisers read through
// it. Keeping the pointer means the destructor restores the same pane even if ReportPane would by
// then return another.
BorrowedPane::BorrowedPane()
    : pane_(ReportPane()),
      viewType_(pane_->viewType),
      speed_(pane_->speed),
      gain_{pane_->gain[0], pane_->gain[1]},
      item_(pane_->eventShown),
      stripState_(pane_->stripState),
      stripStart_(pane_->stripStart) {}

BorrowedPane::~BorrowedPane() {
    pane_->viewType = viewType_;
    pane_->speed = speed_;
    pane_->gain[0] = gain_[0];
    pane_->gain[1] = gain_[1];
    pane_->eventShown = item_;
    pane_->stripState = stripState_;
    pane_->stripStart = stripStart_;
}

void SetPaperGeometry(int lineMode) {
    PanelGeom.leftMargin = PanelGeom.topMargin = PanelGeom.rightMargin = PanelGeom.bottomMargin = 0;
    PanelGeom.colour1 = ReportColor(75);
    PanelGeom.colour2 = ReportColor(76);
    PanelGeom.textHeight = 200;
    PanelGeom.tickLength = 100;
    PanelGeom.lineMode = lineMode;
}

void DrawTrendPanel(plat::HDC dc, BorrowedPane& pane, const TREND_PANEL& p) {
    DrawFrameRect(dc, 14, p.outerTop, 194, p.outerBottom);
    DrawFrameRect(dc, p.plotLeft, p.plotTop, p.plotRight, p.plotBottom);
    SetPaperGeometry(1);
    // Set before the axes and the series, which both receive this pane; it stays set until the
    // BorrowedPane ends.
    pane->viewType = p.viewType;
    // An ST panel's axis takes the recording's own span, whatever pane was painted last.
    if (RecordDoc && (p.viewType == 10 || p.viewType == 11 || p.viewType == 12))
        RecordDoc->stValueSpan = StTrendSpan(RecordDoc);
    SelectPoolFont(dc, kFontPrnHead2);
    const int l = p.plotLeft * 100, t = p.plotTop * 100, r = p.plotRight * 100, b = p.plotBottom * 100;
    if (p.logAxes)
        DrawLogHourAxes(false, dc, l, t, r, b);
    else
        DrawHourAxis(pane.get(), nullptr, dc, l, t, r, b);
    PlotTrend(pane.get(), nullptr, dc, l, t, r, b);
}

void DrawCaption(plat::HDC dc, int font, double x, double y, const char* text) {
    SelectPoolFont(dc, font);
    // Adding 0.5 rounds to the nearest unit: 4.35 * 100 falls just under 435 in a double and would
    // otherwise be cut to 434.
    const int ux = static_cast<int>(x * 100 + 0.5), uy = static_cast<int>(y * 100 + 0.5);
    DrawBoxTextFUnits(dc, ux, uy, ux, uy, kLeftTop, "%s", text);
}

// Unlike DrawCaption it selects no font, so the caller must have the wanted one in the DC.
void DrawStringIdAt(plat::HDC dc, int x, int y, unsigned flags, int stringId) {
    const char* text = LoadLangString(stringId);
    if (text && *text) DrawBoxTextFUnits(dc, x, y, x, y, flags, "%s", text);
}

// The state is saved before the clip is narrowed, so the destructor can undo it. RestoreDC with -1
// takes the latest saved state, so nested clips must end in reverse order; fonts selected
// meanwhile are undone too.
BoxClip::BoxClip(plat::HDC dc, int x1, int y1, int x2, int y2) : dc_(dc) {
    plat::SaveDC(dc_);
    plat::IntersectClipRect(dc_, x1, y1, x2, y2);
}

BoxClip::~BoxClip() { plat::RestoreDC(dc_, -1); }
