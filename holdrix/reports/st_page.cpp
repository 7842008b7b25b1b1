// The ST analysis page of one lead (page kinds 5, 6, 7): the lead measured afresh from the
// result file, its averaged template, the ischaemic time and episode table, and the ST,
// slope, normalised ST and heart-rate panels.
//   StPageRange / DrawStPage
#include <cstdint>
#include <cstdlib>
#include <new>

#include "holdrix/analysis/rhythm/st_trend.h"
#include "holdrix/base/page_primitives.h"
#include "holdrix/recordings/ecg_samples.h"
#include "holdrix/reports/report_page_parts.h"
#include "holdrix/reports/report_pages.h"
#include "holdrix/review/table_panes.h"
#include "holdrix/review/trend_painters.h"
#include "platform/gdi/dc.h"
#include "platform/ui/window.h"

namespace {

constexpr int kStrStCh1 = 224;
constexpr int kSlopeRange = 400;

enum StringId {
    kStrDeviation = 227, kStrIschTime, kStrNumberOf, kStrEpisodes, kStrOneMinute, kStrTwoToFour, kStrFivePlus,
    kStrTotals,
};

// The template box's caption (its top) and the band above it the complex is drawn in.
constexpr int kCaptionTop = 6200, kTemplateTop = 2800, kTemplateBottom = kCaptionTop - 100;

const int kHeadBaselines[] = {3353, 3573};
const int kRowBaselines[] = {4273, 4773, 5273, 5973};

void Cell(plat::HDC dc, int x, int y, const char* text) {
    DrawBoxTextFUnits(dc, x * 100, y, x * 100, y, kRightBaseline, "%s", text);
}

void EpisodeTable(plat::HDC dc, const ST_TREND_TYPE* st, bool measured) {
    DrawFrameRect(dc, 75, 27, 194, 67);
    SelectPoolFont(dc, kFontPrnHead1);
    // The heads leave what lies under them: a second head line's background would cut the
    // foot off the line above it.
    const int mode = plat::SetBkMode(dc, plat::TRANSPARENT);
    DrawStringIdAt(dc, 9000, kHeadBaselines[0], kRightBaseline, kStrDeviation);
    Cell(dc, 90, kHeadBaselines[1], "[uV]");
    plat::SetBkMode(dc, mode);
    const char* classes[] = {"100-199", "200-299", "300+"};
    for (int r = 0; r < 3; ++r) Cell(dc, 90, kRowBaselines[r], classes[r]);
    DrawStringIdAt(dc, 9000, kRowBaselines[3], kRightBaseline, kStrTotals);
    const struct { int x, head1, head2; } kColumns[] = {
        {108, kStrIschTime, 0},           {126, kStrNumberOf, kStrEpisodes}, {144, kStrOneMinute, kStrEpisodes},
        {162, kStrTwoToFour, kStrEpisodes}, {180, kStrFivePlus, kStrEpisodes},
    };
    for (int c = 0; c < 5; ++c) {
        const int x = kColumns[c].x;
        const int cellMode = plat::SetBkMode(dc, plat::TRANSPARENT);
        DrawStringIdAt(dc, x * 100, kHeadBaselines[0], kRightBaseline, kColumns[c].head1);
        if (kColumns[c].head2)
            DrawStringIdAt(dc, x * 100, kHeadBaselines[1], kRightBaseline, kColumns[c].head2);
        else
            Cell(dc, x, kHeadBaselines[1], "[min]");
        plat::SetBkMode(dc, cellMode);
        // Words 76 + 4c .. 79 + 4c: the three classes, then the total.
        for (int r = 0; r < 4; ++r) {
            if (measured)
                DrawBoxTextFUnits(dc, x * 100, kRowBaselines[r], x * 100, kRowBaselines[r], kRightBaseline, "%d",
                                  st->episodeCounters[4 * c + r]);
            else
                Cell(dc, x, kRowBaselines[r], "-");
        }
    }
}

struct ST_PANEL {
    TREND_PANEL panel;
    bool rangeR;     // the range R, else the slope's 400 or (heart rate) unchanged
    bool slope;
};
const ST_PANEL kPanels[] = {
    {{69, 126, 30, 71, 190, 123, 45, false}, true, false},
    {{128, 154, 30, 130, 190, 151, 46, false}, false, true},
    {{156, 213, 30, 158, 190, 210, 47, false}, true, false},
    {{215, 258, 30, 217, 190, 255, 6, false}, false, false},
};

void PanelCaptions(plat::HDC dc, int index, const TREND_PANEL& p) {
    const double top = p.plotTop;
    switch (index) {
        case 0:
            DrawCaption(dc, kFontPrnHead1, 16, top, "ST");
            DrawCaption(dc, kFontPrnEe, 16, top + 2.8, "[uV]");
            break;
        case 1:
            DrawCaption(dc, kFontPrnHead1, 16, top, "Asc.");
            DrawCaption(dc, kFontPrnHead1, 16, p.plotBottom - 2, "Desc.");
            DrawCaption(dc, kFontPrnEe, 16, (p.plotTop + p.plotBottom) / 2.0 - 1, "[mV/s]");
            break;
        case 2:
            DrawCaption(dc, kFontPrnHead1, 16, top, "ST");
            DrawCaption(dc, kFontPrnHead1, 16, top + 2.8, "norm.");
            DrawCaption(dc, kFontPrnEe, 16, top + 5.6, "[uV]");
            break;
        default:
            DrawCaption(dc, kFontPrnHead1, 16, top, "HR");
            DrawCaption(dc, kFontPrnEe, 16, top + 2.8, "[BPM]");
            break;
    }
}

}  // namespace

int StPageRange(double gain, double scale, std::int32_t deviation) {
    if (scale == 0) return 400;
    const long long f = static_cast<long long>(gain * -48828.125 / scale);
    const long long e = std::llabs(static_cast<long long>(deviation));
    const long long k = ((-2 * e * f) / 200) / 100;
    long long r = 200 + 200 * k;
    if (r < 400) r = 400;
    if (r > 1400) r = 1400;
    return static_cast<int>(r);
}

int DrawStPage(PRINT_PAGE_TYPE* page, plat::HWND, plat::HDC dc, int lead) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    DrawBodyHeader(page, dc);
    DrawFrameRect(dc, 14, 19, 194, 25);
    SelectPoolFont(dc, kFontPrnDim);
    const plat::HCURSOR cursor = plat::SetCursor(plat::LoadCursor(nullptr, plat::IDC_WAIT));
    ST_TREND_TYPE* st = new (std::nothrow) ST_TREND_TYPE{};
    if (!st) {
        plat::SetCursor(cursor);
        return 0;
    }
    // The page's record stands in for any the ST screen holds while the page is drawn.
    ST_TREND_TYPE* screens = doc ? doc->stTrend : nullptr;
    if (doc) doc->stTrend = st;
    DrawBoxStringId(dc, 14, 21, 194, 25, kCentreBaseline, kStrStCh1 + (lead - 1));
    bool measured = false;
    if (doc && OpenDocFile(doc) && doc->file && MeasureSt(st, lead, doc->file, 1, doc->path)) {
        st->computed = 1;
        if (BuildStMinuteRows(st, doc->recordingHeader)) {
            measured = true;
            CountStEpisodes(st, doc->recordingHeader, RecordedSamples(doc->path));
        }
    }
    plat::SetCursor(cursor);

    BorrowedPane pane;
    DrawFrameRect(dc, 14, 27, 73, 67);
    // The complex keeps a millimetre inside the box's top and above its caption.
    DrawStTemplate(nullptr, dc, 1400, kTemplateTop, 7300, kTemplateBottom);
    SelectPoolFont(dc, kFontPrnHead1);
    if (measured)
        DrawBoxTextFUnits(dc, 2600, kCaptionTop, 2600, kCaptionTop, kLeftTop, "J <-> ST : %d msec", st->templatePos2 + 80);
    else
        DrawBoxTextFUnits(dc, 2600, kCaptionTop, 2600, kCaptionTop, kLeftTop, "%s", "J <-> ST : - msec");
    EpisodeTable(dc, st, measured);

    const int range = measured && doc ? StPageRange(doc->calibration, doc->amplitudeScale, st->stExtreme) : 400;
    // Texts on paper leave what lies under them: an hour label's background would cut the
    // frame below it.
    const int mode = plat::SetBkMode(dc, plat::TRANSPARENT);
    for (int i = 0; i < 4; ++i) {
        const ST_PANEL& p = kPanels[i];
        if (doc && p.rangeR) doc->stValueSpan = range;
        if (doc && p.slope) doc->stValueSpan = kSlopeRange;
        DrawTrendPanel(dc, pane, p.panel);
        PanelCaptions(dc, i, p.panel);
    }
    plat::SetBkMode(dc, mode);

    if (doc) doc->stTrend = screens;
    delete st;
    return 1;
}
