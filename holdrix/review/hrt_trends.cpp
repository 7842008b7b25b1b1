// The turbulence trend charts over the recording's hours, on screen and on the report page:
//   view 89   onset of VES and SVES per window (stored onset + 1000 over 0 .. 2000)
//   view 90   slope of VES and SVES, and the first window's mark above the 0 .. 3000 range
//   view 91   LF and HF power of the 30-minute spectra (0 .. 1200)
//   view 92   the per-minute spectra as a colour map (256 bins, 0 .. 0.5 Hz)
//   view 93   VES and SVES counts per window and the minimum count (0 .. 40)
//   (page)    the heart-rate trend of the turbulence page
// A row value of 60000 (a count of 0) lifts the pen: the next value begins a new piece.
//   DrawTurbulenceOnsetTrend, DrawTurbulenceSlopeTrend, DrawSpectralPowerTrend,
//   DrawSpectromap (window, dc), DrawPrematureCountTrend, DrawHrtRateTrend
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "holdrix/analysis/rhythm/hrt.h"
#include "holdrix/analysis/rhythm/hrv_spectra.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/chart_draw.h"
#include "holdrix/review/hrt_chart_frame.h"
#include "holdrix/review/hrt_charts.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/report_painters.h"
#include "holdrix/review/trend_painters.h"
#include "platform/gdi/gdi.h"

namespace {

// The value axis of a chart: the range, the grid step, the label step and how a label reads.
struct VALUE_AXIS {
    int range, grid, labelStep;
    std::string (*label)(int v);
    int solidAt = -1;  // a solid line across at this value
};

std::string Format(const char* format, double v) {
    char text[32];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

int AxisY(const HRT_CHART& c, long v, int range) { return c.bottom - static_cast<int>(v * c.Height() / range); }

void DrawHrtTrendAxes(plat::HDC dc, const HRT_CHART& c, const VALUE_AXIS& axis) {
    DrawHrtHourAxis(dc, c, c.bottom);
    UsePen(dc, SettingsColour(5));
    Line(dc, c.left, c.top, c.left, c.bottom);
    const int dots = c.paper ? 100 : 4, tick = c.paper ? 100 : 3;
    const int half = c.paper ? PanelGeom.textHeight / 2 : 6;
    for (int v = 0; v <= axis.range; v += axis.grid) {
        const int y = AxisY(c, v, axis.range);
        for (int x = c.left + dots; x < c.right; x += dots) Dot(dc, x, y, SettingsColour(5));
        Line(dc, c.left - tick, y, c.left, y);
    }
    // On screen the labels follow the captions (Captions), which they must not run into.
    if (c.paper) {
        plat::SetBkMode(dc, plat::TRANSPARENT);
        plat::SetTextColor(dc, SettingsColour(6));
        for (int v = 0; v <= axis.range; v += axis.labelStep)
            Label(dc, c.left - 2 * tick, AxisY(c, v, axis.range) - half, plat::TA_RIGHT | plat::TA_TOP,
                  axis.label(v).c_str());
    }
    if (axis.solidAt >= 0) {
        const int y = AxisY(c, axis.solidAt, axis.range);
        Line(dc, c.left, y, c.right, y);
    }
}

// One curve of a row over the recording's minutes; `lifts` says where the pen is lifted.
template <typename LIFTS>
void PlotRow(plat::HDC dc, const HRT_CHART& c, const std::int32_t* row, int offset, int range, int colour,
             LIFTS lifts) {
    int first = 0, count = 0;
    HrtRecordMinutes(&first, &count);
    UsePen(dc, SettingsColour(colour));
    bool down = false;
    for (int r = first; r < first + count; ++r) {
        if (lifts(row[r])) {
            down = false;
            continue;
        }
        const int x = HrtMinuteX(c, r), y = AxisY(c, static_cast<long>(row[r]) + offset, range);
        if (down) plat::LineTo(dc, x, y);
        else plat::MoveToEx(dc, x, y, nullptr);
        down = true;
    }
}

bool NoValue(std::int32_t v) { return v == kHrtNoValue; }
bool NoCount(std::int32_t v) { return v == 0; }

const HRT2_TYPE* Record() { return HrtComputed ? HrtRecord : nullptr; }

// Captions: on screen the two title lines, then the series names and any further lines;
// on paper all of them one under the other at x = 15 mm.
struct CAPTION {
    std::string text;
    int colour;
};

void Captions(plat::HDC dc, const HRT_CHART& c, const std::vector<CAPTION>& lines,
              const VALUE_AXIS* axis = nullptr) {
    if (c.paper) {
        UseFont(dc, HrtPaperLayout.captionFont);
        int y = c.bandTop * 100;
        for (const CAPTION& line : lines) {
            HrtText(dc, 1500, y, line.colour, line.text.c_str());
            y += 400;
        }
        return;
    }
    UseFont(dc, 2);
    static const int kScreenY[] = {18, 30, 48, 60, 72, 84};
    std::vector<plat::RECT> taken;
    for (std::size_t i = 0; i < lines.size() && i < std::size(kScreenY); ++i) {
        HrtText(dc, 5, kScreenY[i], lines[i].colour, lines[i].text.c_str());
        plat::SIZE size{};
        plat::GetTextExtentPoint32(dc, lines[i].text.c_str(), static_cast<int>(lines[i].text.size()), &size);
        taken.push_back(plat::RECT{5, kScreenY[i], 5 + size.cx, kScreenY[i] + size.cy});
    }
    if (!axis) return;
    // The value labels, each where it neither runs into a caption nor into the label before it.
    const int tick = 3, half = 6;
    plat::SetBkMode(dc, plat::TRANSPARENT);
    plat::SetTextColor(dc, SettingsColour(6));
    for (int v = 0; v <= axis->range; v += axis->labelStep) {
        const std::string text = axis->label(v);
        plat::SIZE size{};
        plat::GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
        const int right = c.left - 2 * tick, top = AxisY(c, v, axis->range) - half;
        const plat::RECT box{right - size.cx - 2, top + 2, right, top + size.cy - 2};
        const bool clear = std::none_of(taken.begin(), taken.end(), [&](const plat::RECT& t) {
            return box.left < t.right && t.left < box.right && box.top < t.bottom && t.top < box.bottom;
        });
        if (!clear) continue;
        Label(dc, right, top, plat::TA_RIGHT | plat::TA_TOP, text.c_str());
        taken.push_back(box);
    }
}

std::string WindowHours(const char* format) {
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<double>(HrtWindowLength) / 450000.0);
    return text;
}

std::string MinCount(const char* format) {
    char text[32];
    std::snprintf(text, sizeof text, format, HrtMinCount);
    return text;
}

void PlotSpectromap(plat::HDC dc, const HRT_CHART& c, const HRT2_TYPE& r) {
    if (!r.spectraComputed || r.spectra.size() < static_cast<std::size_t>(kHrtRows) * kSpectrumBins) return;
    int thresholds[10];
    for (int i = 0; i < 10; ++i) thresholds[i] = (i + 1) * (HrtSpectralScale / 20);
    int first = 0, count = 0;
    HrtRecordMinutes(&first, &count);
    auto y = [&](int b) { return c.bottom - b * c.Height() / kSpectrumBins; };
    int shown = -1;
    for (int m = first; m < first + count; ++m) {
        const int x = HrtMinuteX(c, m);
        const std::uint16_t* row = &r.spectra[static_cast<std::size_t>(m) * kSpectrumBins];
        int runStart = 0, level = SpectrumLevel(thresholds, row[0]);
        auto run = [&](int to) {
            if (level != shown) {
                UsePen(dc, SpectromapLevelColour(level));
                shown = level;
            }
            Line(dc, x, y(runStart), x, y(to));
        };
        for (int b = 1; b < kSpectrumBins; ++b) {
            const int l = SpectrumLevel(thresholds, row[b]);
            if (l == level) continue;
            run(b);
            runStart = b;
            level = l;
        }
        run(kSpectrumBins - 1);
    }
}

}  // namespace

void DrawTurbulenceOnsetTrend(plat::HWND window, plat::HDC dc) {
    if (!dc) return;
    const HRT_CHART c = BeginHrtChart(window, dc, 25, 27, 12, 13);
    const VALUE_AXIS axis{2000, 125, 500, [](int v) { return Format("%1.0f", (v - 1000) * 0.01); }, 1000};
    DrawHrtTrendAxes(dc, c, axis);
    if (const HRT2_TYPE* r = Record()) {
        PlotRow(dc, c, r->vesOnset, 1000, 2000, 31, NoValue);
        PlotRow(dc, c, r->svesOnset, 1000, 2000, 32, NoValue);
    }
    if (c.paper)
        Captions(dc, c, {{"onset [%]", 7}, {"VPB", 31}, {"SVES", 32}, {WindowHours("w: %2.1f [h]"), 7},
                         {MinCount("n: %d [#]"), 7}});
    else
        Captions(dc, c, {{"onset", 7}, {"[%]", 7}, {"VPB", 31}, {"SVES", 32}}, &axis);
    EndHrtChart(c);
}

void DrawTurbulenceSlopeTrend(plat::HWND window, plat::HDC dc) {
    if (!dc) return;
    const HRT_CHART c = BeginHrtChart(window, dc, 40, 42, 12, 13);
    const VALUE_AXIS axis{3000, 125, 500, [](int v) { return Format("%1.0f", v * 0.01); }};
    DrawHrtTrendAxes(dc, c, axis);
    if (const HRT2_TYPE* r = Record()) {
        PlotRow(dc, c, r->windowMark, 0, 3000, 5, NoValue);
        PlotRow(dc, c, r->vesSlope, 0, 3000, 31, NoValue);
        PlotRow(dc, c, r->svesSlope, 0, 3000, 32, NoValue);
    }
    if (c.paper)
        Captions(dc, c, {{"slope", 7}, {"[ms/RR]", 7}, {"VPB", 31}, {"SVES", 32}, {WindowHours("w: %2.1f [h]"), 7},
                         {MinCount("n: %d [#]"), 7}});
    else
        Captions(dc, c, {{"slope", 7}, {"[ms/RR]", 7}, {"VPB", 31}, {"SVES", 32}, {WindowHours("%2.1f [h]"), 7},
                         {MinCount("%d [#]"), 7}}, &axis);
    EndHrtChart(c);
}

void DrawSpectralPowerTrend(plat::HWND window, plat::HDC dc) {
    if (!dc) return;
    const HRT_CHART c = BeginHrtChart(window, dc, 35, 37, 12, 13);
    const VALUE_AXIS axis{1200, 100, 400, [](int v) { return Format("%1.0f", v); }};
    DrawHrtTrendAxes(dc, c, axis);
    const int lf = c.paper ? 18 : 11, hf = c.paper ? 11 : 32;
    if (const HRT2_TYPE* r = Record()) {
        PlotRow(dc, c, r->hf, 0, 1200, hf, NoValue);
        PlotRow(dc, c, r->lf, 0, 1200, lf, NoValue);
    }
    if (c.paper) {
        UseFont(dc, HrtPaperLayout.captionFont);
        const int top = c.bandTop * 100;
        HrtText(dc, 1500, top, 7, "power");
        HrtText(dc, 1500, top + 400, 7, "[ms2]");
        HrtText(dc, 1500, top + 800, lf, "LF");
        HrtText(dc, 1500, top + 1200, hf, "HF");
        HrtText(dc, 1500, top + 2000, 7, "w: 0.5 [h]");
    } else {
        Captions(dc, c, {{"pow.", 7}, {"[ms2]", 7}, {"LF", lf}, {"HF", hf}}, &axis);
    }
    EndHrtChart(c);
}

void DrawSpectromap(plat::HWND window, plat::HDC dc) {
    if (!dc) return;
    const HRT_CHART c = BeginHrtChart(window, dc, 35, 37, 12, 13);
    const VALUE_AXIS axis{500, 25, 100, [](int v) { return Format("%1.1f", v * 0.001); }};
    DrawHrtTrendAxes(dc, c, axis);
    if (const HRT2_TYPE* r = Record()) PlotSpectromap(dc, c, *r);
    if (c.paper)
        Captions(dc, c, {{"spectro-", 7}, {"map", 7}, {"[Hz]", 7}});
    else
        Captions(dc, c, {{"spectro-", 7}, {"map", 7}, {"[Hz]", 7}}, &axis);
    EndHrtChart(c);
}

void DrawPrematureCountTrend(plat::HWND window, plat::HDC dc) {
    if (!dc) return;
    const HRT_CHART c = BeginHrtChart(window, dc, 25, 27, 12, 13);
    const VALUE_AXIS axis{40, 5, 20, [](int v) { return Format("%1.0f", v); }};
    DrawHrtTrendAxes(dc, c, axis);
    if (const HRT2_TYPE* r = Record()) {
        PlotRow(dc, c, r->minCountRow, 0, 40, 5, NoCount);
        PlotRow(dc, c, r->vesCountRow, 0, 40, 31, NoCount);
        PlotRow(dc, c, r->svesCountRow, 0, 40, 32, NoCount);
    }
    if (c.paper)
        Captions(dc, c, {{"# [num/W]", 7}, {"VPB", 31}, {"SVES", 32}, {WindowHours("w: %2.1f [h]"), 7},
                         {MinCount("n: %d [#]"), 7}});
    else
        Captions(dc, c, {{"#", 7}, {"[num/W]", 7}, {"VPB", 31}, {"SVES", 32}}, &axis);
    EndHrtChart(c);
}

void DrawHrtRateTrend(plat::HWND window, plat::HDC dc) {
    if (!dc || !ChartPrinting(window)) return;
    const HRT_CHART c = BeginHrtChart(window, dc, 36, 38, 5, 5);
    // The heart-rate series of view 6, through the first pane (a document without panes
    // gets the band and its captions only).
    if (DRAW_WIN_TYPE* pane = RecordDoc ? RecordDoc->panes[0] : nullptr) {
        pane->viewType = 6;
        PanelGeom.colour1 = SettingsColour(52);
        PanelGeom.colour2 = SettingsColour(51);
        PanelGeom.colour3 = SettingsColour(50);
        DrawHourAxis(pane, nullptr, dc, c.left, c.top, c.right, c.bottom);
        PlotTrend(pane, nullptr, dc, c.left, c.top, c.right, c.bottom);
    }
    UseFont(dc, HrtPaperLayout.captionFont);
    HrtText(dc, 1600, c.bandTop * 100, 7, "HR");
    HrtText(dc, 1600, c.bandTop * 100 + 280, 7, "[BPM]");
    EndHrtChart(c);
}
