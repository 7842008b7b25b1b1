// The averaged RR spectra (views 19, 20, 21 and the chosen range, 23) with their band powers,
// and the spectromap (view 24): one column a minute, each spectrum in ten power levels, on
// screen in colours and on paper in hatching.
//   SpectrumScale, AveragedSpectrum, DocumentSpectrumScale, SpectrumLevels, SpectrumLevel, SpectrumPeriod, DrawSpectrumCurve,
//   DrawSpectrumFill, DrawSpectromap, DrawSpectromapPrint, DrawSpectromapLevel, SpectromapLevelColour,
//   PaintSpectrumPane, PaintSpectrumRangePane, PaintSpectromapPane
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "holdrix/base/lang_strings.h"
#include "holdrix/review/chart_draw.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/trend_painters.h"
#include "holdrix/review/view_readers.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/byte_order.h"
#include "platform/ui/window.h"

// Turns the stored RR spectra into pictures: averaged spectra with their band values, and a map of
// the spectra over time. The averaging painters set PanelGeom, call Average to get
// AveragedSpectrum and the band values, then take SpectrumScale from the document and draw a curve
// or a fill. The map bypasses the average: SpectromapRuns cuts each minute's spectrum into runs of
// equal level and hands them to a screen or a print drawer. Scale, average and geometry are shared
// state, so they must be set before a drawing function runs.
std::uint16_t SpectrumScale = 0;
int AveragedSpectrum[kSpectrumBins] = {};

namespace {

constexpr int kBins = kSpectrumBins;
constexpr int kWholeRecording = 11257500;  // 25 hours and a minute of positions

// Level colours 0..9 (red, green, blue); level 10 takes level 9's.
constexpr plat::COLORREF kLevelColours[10] = {
    0xC0C0C0, 0x325A00, 0x963200, 0xFF0000, 0x0000FF, 0x0000FF, 0xFFFFFF, 0x00FFFF, 0x00FF00, 0xFFFFFF,
};

}  // namespace

// The clamp lets level 10, which SpectrumLevel returns above the last threshold, share the colour
// of level 9.
plat::COLORREF SpectromapLevelColour(int level) { return kLevelColours[std::clamp(level, 0, 9)]; }

namespace {


// The plot area inside the margins; base is its bottom line, from which heights are subtracted
// because y grows downwards.
struct INNER {
    int x0, base, w, h;
};

// With the margins of SpectrumGeometry a pane of 400 by 200 gives x0 = 40, base = 181, w = 340 and
// h = 168. In a small pane w or h can be zero or negative, so callers test them before dividing or
// drawing.
INNER Inner(int left, int top, int right, int bottom) {
    INNER in;
    in.x0 = left + PanelGeom.leftMargin;
    in.base = bottom - PanelGeom.bottomMargin;
    in.w = right - left - PanelGeom.leftMargin - PanelGeom.rightMargin;
    in.h = bottom - top - PanelGeom.topMargin - PanelGeom.bottomMargin;
    return in;
}

// The band values of the averaged spectrum a screen pane shows (valid when a minute of the
// period holds a spectrum); the spectrum itself goes into the shared AveragedSpectrum.
struct AVERAGE {
    // In the order SpectrumTexts prints them: Pow, VLF, LF, HF.
    int sums[4] = {};
    bool valid = false;
};

// The averaged spectrum of the period; start and end come back clamped to the recording.
AVERAGE Average(int& start, int& end) {
    // Without memory or a document the result stays invalid, and the caption then shows dashes
    // instead of numbers.
    AVERAGE a;
    std::unique_ptr<std::uint16_t[]> spectra(new (std::nothrow) std::uint16_t[kSpectrumBlockSize / 2]);
    if (!spectra || !RecordDoc) return a;
    ReadSpectrumBlock(RecordDoc, spectra.get());
    a.valid = AverageSpectra(RecordDoc, spectra.get(), &start, &end, a.sums, AveragedSpectrum) > 0;
    return a;
}

// Carries the band values from a painter to SpectrumTexts. The next spectrum pane painted
// overwrites it, so both steps belong to the same paint.
AVERAGE Shown;

// Overwrites the shared margins, so it has to run before Inner or the axes read them.
void SpectrumGeometry() {
    PanelGeom.leftMargin = 40;
    PanelGeom.bottomMargin = 19;
    PanelGeom.rightMargin = 20;
    PanelGeom.topMargin = 13;
    PanelGeom.textHeight = 14;
    PanelGeom.tickLength = 3;
    PanelGeom.colour1 = SettingsColour(4);
}

// Prints the values in Shown, so Average must have run for this pane first. The four band lines
// stand 14 pixels apart below the top margin.
void SpectrumTexts(plat::HWND window, plat::HDC dc, int right, int bottom, const char* period) {
    DrawPaneBorder(window, dc);
    plat::SetBkColor(dc, SettingsColour(9));
    UseFont(dc, 1);
    plat::SetTextColor(dc, SettingsColour(7));
    Label(dc, 4, 2, plat::TA_LEFT | plat::TA_TOP, "ms2");
    Label(dc, right - PanelGeom.rightMargin + 2, bottom - PanelGeom.bottomMargin - 16, plat::TA_LEFT | plat::TA_TOP,
          "Hz");
    Label(dc, (PanelGeom.leftMargin + right) / 2, 2, plat::TA_CENTER | plat::TA_TOP, period);
    UseFont(dc, 2);
    char text[40];
    // A period without a minute of spectrum has no band values: "-", as the page prints.
    const char* names[] = {"Pow:", "VLF:", "LF:", "HF:"};
    for (int i = 0; i < 4; ++i) {
        if (Shown.valid) std::snprintf(text, sizeof text, "%s%d", names[i], Shown.sums[i]);
        else std::snprintf(text, sizeof text, "%s-", names[i]);
        Label(dc, right - PanelGeom.rightMargin - 90, PanelGeom.topMargin + 4 + 14 * i, plat::TA_LEFT | plat::TA_TOP,
              text);
    }
}

// Minutes from the start s to the next time the clock shows clockMinute. From 08:30 (510) to 06:00
// (360) it is 360 + 1440 - 510 = 1290; a start exactly at that time gives a full day, 1440, not 0.
int NextClock(int s, int clockMinute) { return s < clockMinute ? clockMinute - s : clockMinute + 1440 - s; }

}  // namespace

// Without a document the scale is 0, which the drawing functions take as nothing to draw.
std::uint16_t DocumentSpectrumScale() {
    return RecordDoc ? GetU16(RecordDoc->analysisHeader + 209) : 0;
}

// The ten thresholds divide the lower half of the scale evenly, worked in 1024ths: a scale of 1000
// gives unit 51,200 and thresholds 50, 100, up to 500.
void SpectrumLevels(int scale, int thresholds[10]) {
    const long unit = static_cast<long>(scale) * 5 / 10 * 1024 / 10;
    for (int k = 1; k <= 10; ++k) thresholds[k - 1] = static_cast<int>(k * unit / 1024);
}

// A value equal to a threshold belongs to the level below it. With thresholds of 50 to 500, 100
// gives level 1, 120 gives level 2 and anything above 500 gives level 10.
int SpectrumLevel(const int thresholds[10], int value) {
    for (int k = 1; k <= 10; ++k)
        if (value <= thresholds[k - 1]) return k - 1;
    return 10;
}

// View 20 runs from 06:00 to 22:00 and view 21 from 22:00 to 06:00, each taken at its next
// occurrence after the start. For a recording begun at 08:30, view 20 therefore starts at minute
// 1290 and ends at minute 810: a start later than the end is normal here, and the pair is handed
// on unswapped.
void SpectrumPeriod(int view, int s, int* start, int* end) {
    if (view == 20) {
        *start = NextClock(s, 360) * 7500;
        *end = NextClock(s, 1320) * 7500;
    } else if (view == 21) {
        *start = NextClock(s, 1320) * 7500;
        *end = NextClock(s, 360) * 7500;
    } else {
        *start = -1;
        *end = kWholeRecording;
    }
}

// Draws a vertical line for each bin that is not zero; a value equal to SpectrumScale would fill
// the height. Steps are kept in 1024ths of a pixel: with a height of 168 and a scale of 1000,
// ystep is 172 and a value of 500 rises 83 pixels. Values above the scale are not cut off.
void DrawSpectrumCurve(plat::HDC dc, int left, int top, int right, int bottom) {
    const int scale = SpectrumScale;
    const INNER in = Inner(left, top, right, bottom);
    if (!dc || scale <= 0 || in.w <= 0 || in.h <= 0) return;
    const long xstep = static_cast<long>(in.w) * 1024 / kBins;
    const long ystep = static_cast<long>(in.h) * 1024 / scale;
    UsePen(dc, SettingsColour(DocumentPrinting() ? 77 : 33));
    for (int k = 0; k < kBins; ++k) {
        const int v = AveragedSpectrum[k];
        if (v == 0) continue;
        const int x = in.x0 + static_cast<int>(k * xstep / 1024);
        Line(dc, x, in.base, x, in.base - static_cast<int>(v * ystep / 1024));
    }
}

void DrawSpectrumFill(plat::HDC dc, int left, int top, int right, int bottom) {
    const int scale = SpectrumScale;
    const INNER in = Inner(left, top, right, bottom);
    if (!dc || scale <= 0 || in.w <= 0 || in.h <= 0) return;
    const long xstep = static_cast<long>(in.w) * 1024 / kBins;
    const long ystep = static_cast<long>(in.h) * 1024 / scale;
    const long unit = (static_cast<long>(scale) * 5 / 10) * ystep / 10;
    int lines[11];
    for (int k = 1; k <= 10; ++k) lines[k] = in.base - static_cast<int>(k * unit / 1024);
    auto height = [&](int k) { return static_cast<long>(AveragedSpectrum[std::clamp(k, 0, kBins - 1)]) * ystep / 1024; };
    for (int k = 0; k + 1 < kBins; ++k) {
        const int xa = in.x0 + static_cast<int>(k * xstep / 1024);
        const int xb = in.x0 + static_cast<int>((k + 1) * xstep / 1024);
        // At least one column is drawn for a bin, even when two neighbouring bins fall on the same
        // pixel; span is kept at 1 or more for the division in that case.
        for (int x = xa; x < std::max(xb, xa + 1); ++x) {
            const long span = std::max(xb - xa, 1);
            // The height between two bins is interpolated linearly, so wide panes show a slope and
            // not steps.
            const int curve = in.base - static_cast<int>(height(k) + (height(k + 1) - height(k)) * (x - xa) / span);
            int first = 1;
            while (first <= 10 && lines[first] > curve) ++first;
            if (first > 10) continue;  // above line 10: nothing
            UsePen(dc, SpectromapLevelColour(first - 1));
            Line(dc, x, curve, x, lines[first]);
            for (int j = first; j < 10; ++j) {
                UsePen(dc, SpectromapLevelColour(j));
                Line(dc, x, lines[j], x, lines[j + 1]);
            }
        }
    }
}

namespace {

// The runs of equal level of each minute's spectrum, handed to `run`.
template <typename RUN>
void SpectromapRuns(int left, int top, int right, int bottom, const std::uint16_t* spectra, RUN run) {
    const INNER in = Inner(left, top, right, bottom);
    const int scale = SpectrumScale;
    if (scale <= 0 || in.w <= 0 || in.h <= 0) return;
    int thresholds[10];
    SpectrumLevels(scale, thresholds);
    // Columns and bins are placed by fixed-point steps, so several minutes can fall on one pixel
    // column, where the later minute is drawn over the earlier.
    const long xstep = static_cast<long>(in.w) * 1024 / kTrendMinutes;
    const long ystep = static_cast<long>(in.h) * 1024 / kBins;
    int first = 0, count = 0;
    RecordingMinutes(RecordDoc, &first, &count);
    auto y = [&](int b) { return in.base - static_cast<int>(b * ystep / 1024); };
    for (int m = first; m < first + count; ++m) {
        const int x = in.x0 + static_cast<int>(m * xstep / 1024);
        const std::uint16_t* row = spectra + static_cast<std::size_t>(m) * kBins;
        int runStart = 0, level = SpectrumLevel(thresholds, row[0]);
        for (int b = 1; b < kBins; ++b) {
            const int l = SpectrumLevel(thresholds, row[b]);
            if (l == level) continue;
            // A run ends at the y where the next one starts, so no gap is left between levels. y0
            // is the lower end on screen, since bins rise upwards.
            run(x, y(runStart), y(b), level);
            runStart = b;
            level = l;
        }
        // The last run has no level change to end it; a spectrum of one level throughout is handed
        // over here in a single call.
        run(x, y(runStart), y(kBins - 1), level);
    }
}

// The caller owns the buffer; it is null when memory ran out, and both map drawers then draw
// nothing.
std::unique_ptr<std::uint16_t[]> ReadSpectra() {
    std::unique_ptr<std::uint16_t[]> spectra(new (std::nothrow) std::uint16_t[kSpectrumBlockSize / 2]);
    if (spectra) ReadSpectrumBlock(RecordDoc, spectra.get());
    return spectra;
}

}  // namespace

void DrawSpectromap(plat::HDC dc, int left, int top, int right, int bottom) {
    if (!dc || !RecordDoc) return;
    std::unique_ptr<std::uint16_t[]> spectra = ReadSpectra();
    if (!spectra) return;
    // SpectromapRuns takes its thresholds from this shared scale, so it is set before the runs are
    // cut.
    SpectrumScale = DocumentSpectrumScale();
    int shown = -1;
    SpectromapRuns(left, top, right, bottom, spectra.get(), [&](int x, int y0, int y1, int level) {
        const int colour = std::min(level, 9);
        // Neighbouring runs often share a colour once level 10 is folded into 9, so the pen
        // changes only when the colour does.
        if (colour != shown) {
            UsePen(dc, SpectromapLevelColour(colour));
            shown = colour;
        }
        Line(dc, x, y0, x, y1);
    });
}

// The stronger the level, the denser the mark: below 2 nothing, 2 and 3 short strokes, 4 to 6
// longer strokes added to the short ones, from 7 on a rectangle 12 pixels wide in the brush the
// caller chose.
void DrawSpectromapLevel(plat::HDC dc, int x, int yFrom, int yTo, int level) {
    if (!dc || level < 2) return;
    // Runs arrive with the lower end first, and the strokes step downwards, so the two ends are
    // put in order.
    const int top = std::min(yFrom, yTo), bottom = std::max(yFrom, yTo);
    auto strokes = [&](int from, int every) {
        for (int y = top; y <= bottom; y += every) Line(dc, x - from, y, x + from, y);
    };
    if (level >= 7) {
        plat::Rectangle(dc, x - 6, top, x + 6, bottom);
        return;
    }
    if (level >= 4) strokes(5, 14);
    strokes(2, 20);
}

// Draws with one pen and one brush, leaving the levels to the hatching. Unlike DrawSpectromap it
// does not set SpectrumScale, so the caller must have done so.
void DrawSpectromapPrint(plat::HDC dc, int left, int top, int right, int bottom) {
    if (!dc || !RecordDoc) return;
    std::unique_ptr<std::uint16_t[]> spectra = ReadSpectra();
    if (!spectra) return;
    UsePen(dc, SettingsColour(77));
    UseBrush(dc, SettingsColour(77));
    SpectromapRuns(left, top, right, bottom, spectra.get(),
                   [&](int x, int y0, int y1, int level) { DrawSpectromapLevel(dc, x, y0, y1, level); });
}

int PaintSpectrumPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!pane || !doc) return 0;
    const plat::RECT c = ClientSize(window);
    SpectrumGeometry();
    UseFont(dc, 2);
    DrawSpectrumAxes(window, dc, c.left, c.top, c.right, c.bottom, 5000);
    int start = 0, end = 0;
    SpectrumPeriod(pane->viewType, StartMinute(doc) + StartHour(doc) * 60, &start, &end);
    // start and end are passed by reference and may change, and SpectrumTexts later prints the
    // band values stored here.
    Shown = Average(start, end);
    SpectrumScale = DocumentSpectrumScale();
    DrawSpectrumCurve(dc, c.left, c.top, c.right, c.bottom);
    const int id = pane->viewType == 20 ? 181 : pane->viewType == 21 ? 182 : 180;
    SpectrumTexts(window, dc, c.right, c.bottom, LoadLangString(id));
    return 0;
}

int PaintSpectrumRangePane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!pane || !doc) return 0;
    const plat::RECT c = ClientSize(window);
    SpectrumGeometry();
    UseFont(dc, 2);
    // Copies, so that the clamping in Average does not alter the range stored in the pane.
    int start = pane->rangeStart, end = pane->rangeEnd;
    Shown = Average(start, end);
    SpectrumScale = DocumentSpectrumScale();
    // The fill goes first and the axes after it, so that the coloured bands do not cover the axis
    // lines.
    DrawSpectrumFill(dc, c.left, c.top, c.right, c.bottom);
    DrawSpectrumAxes(window, dc, c.left, c.top, c.right, c.bottom, 5000);
    // The period averaged: the range as the averaging clamped it to the recording.
    const int day = StartMinute(doc) + StartHour(doc) * 60;
    // Whole minutes since midnight of the start day: with a start at 08:30 (510) and a range
    // starting 1000 minutes in, from is 1510, printed as hour 1, minute 10.
    const int from = day + start / 7500, to = day + end / 7500;
    char period[40];
    std::snprintf(period, sizeof period, "%d:%d - %d:%d", (from / 60) % 24, from % 60, (to / 60) % 24, to % 60);
    SpectrumTexts(window, dc, c.right, c.bottom, period);
    return 0;
}

int PaintSpectromapPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc) {
    if (!pane || !RecordDoc) return 0;
    // Shown while the map is read and drawn; the program's own cursor is put back at the end if it
    // can be loaded.
    plat::SetCursor(plat::LoadCursor(nullptr, plat::IDC_WAIT));
    const plat::RECT c = ClientSize(window);
    SetChartGeometry(ScreenLeftMargin);
    PanelGeom.lineMode = 0;
    UseFont(dc, 1);
    PanelGeom.colour1 = SettingsColour(12);
    PanelGeom.colour2 = SettingsColour(13);
    // The map is drawn before the hour axis and border, so that they lie on top of its columns.
    DrawSpectromap(dc, c.left, c.top, c.right, c.bottom);
    PanelGeom.colour1 = SettingsColour(4);
    UseFont(dc, 2);
    DrawHourAxis(pane, window, dc, c.left, c.top, c.right, c.bottom);
    DrawPaneBorder(window, dc);
    plat::SetBkColor(dc, SettingsColour(9));
    UseFont(dc, 1);
    plat::SetTextColor(dc, SettingsColour(7));
    Label(dc, 11, c.top + 18, plat::TA_LEFT | plat::TA_TOP, "spectromap");
    Label(dc, 11, c.top + 36, plat::TA_LEFT | plat::TA_TOP, "[Hz]");
    if (plat::HCURSOR program = plat::LoadCursor(ProgramInstance, 243)) plat::SetCursor(program);
    return 0;
}
