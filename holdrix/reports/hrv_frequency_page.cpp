// The HRV frequency-domain page (page kind 9): averaged RR power spectra of the whole
// recording, the awake and the asleep period, 25 hourly spectra, the heart rate and the
// spectromap.
//   AwakeAsleepBounds / HourCellWindow / DrawHrvFrequencyPage
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "holdrix/base/lang_strings.h"
#include "holdrix/base/page_primitives.h"
#include "holdrix/reports/report_page_parts.h"
#include "holdrix/reports/report_pages.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/trend_painters.h"
#include "holdrix/review/view_readers.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"

namespace {

constexpr std::size_t kWorkBuffer = 768010;
constexpr int kStrHrvFrequency = 168;
constexpr int kWholeRecordingEnd = 11257500;
constexpr int kSpectrumScale = 5000;
constexpr int kCells = 25;

enum StringId { kStr24Hours = 180, kStrAwake = 181, kStrAsleep = 182 };

struct SPECTRUM {
    int boxLeft, boxRight, plotLeft, plotRight;
    int viewType;
    int titleId;
    int titleX, valueX;
};
const SPECTRUM kSpectra[] = {
    {14, 72, 24, 70, 19, kStr24Hours, 54, 56},
    {74, 133, 84, 131, 20, kStrAwake, 114, 116},
    {135, 194, 145, 192, 21, kStrAsleep, 175, 177},
};

// Axes, the window's average (into the shared averaged spectrum) and its curve in the plot
// (page units); the four band powers. False when no minute of the window holds a spectrum.
bool Spectrum(plat::HDC dc, BorrowedPane& pane, int viewType, int l, int t, int r, int b, const std::uint16_t* spectra,
              int start, int end, int power[4]) {
    SetPaperGeometry(1);
    pane->viewType = viewType;
    SelectPoolFont(dc, kFontPrnHead2);
    DrawSpectrumAxes(nullptr, dc, l, t, r, b, kSpectrumScale);
    const bool averaged = AverageSpectra(RecordDoc, spectra, &start, &end, power, AveragedSpectrum) > 0;
    DrawSpectrumCurve(dc, l, t, r, b);
    return averaged;
}

void Text(plat::HDC dc, int font, double x, double y, const std::string& text, unsigned align = kLeftTop) {
    SelectPoolFont(dc, font);
    const int ux = static_cast<int>(x * 100 + (x >= 0 ? 0.5 : -0.5)), uy = static_cast<int>(y * 100 + 0.5);
    DrawBoxTextFUnits(dc, ux, uy, ux, uy, align, "%s", text.c_str());
}

const char* const kBands[] = {"Pow:", "VLF:", "LF:", "HF:"};

// A band's line: its value, or "-" when the window holds no spectrum.
std::string BandText(int k, bool averaged, const int power[4]) {
    return kBands[k] + (averaged ? std::to_string(power[k]) : std::string("-"));
}

// The width of a text in the selected font, in mm.
double WidthMm(plat::HDC dc, const char* text) {
    plat::SIZE size{};
    plat::GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size);
    return size.cx / 100.0;
}

// "Hz" on the frequency labels' line, in the middle of the gap between the last two labels
// ("0.4" and "0.5", centred on their ticks; the last on the plot's right edge), so that it
// runs into neither: in the axis font where it fits with room to spare, else in the small
// print font. Where neither fits (the hourly cells), it stands before the "0" under the
// value labels, ending a millimetre and a fifth left of the axis (clear of the "0" label).
void HzLabel(plat::HDC dc, double plotLeft, double plotRight, double y) {
    SelectPoolFont(dc, kFontPrnHead2);
    const double from = plotRight - (plotRight - plotLeft) / 5 + WidthMm(dc, "0.4") / 2;
    const double to = plotRight - WidthMm(dc, "0.5") / 2;
    const double zeroLeft = plotLeft - WidthMm(dc, "0") / 2;
    for (int font : {kFontPrnHead2, kFontPrnEe}) {
        SelectPoolFont(dc, font);
        if (WidthMm(dc, "Hz") + 1.0 <= to - from) {
            Text(dc, font, (from + to) / 2, y, "Hz", plat::TA_CENTER | plat::TA_TOP);
            return;
        }
    }
    Text(dc, kFontPrnHead2, std::min(zeroLeft - 0.5, plotLeft - 1.2), y, "Hz", plat::TA_RIGHT | plat::TA_TOP);
}

// A window's title at its place, or, where it would run into the plot's right edge, ending
// half a millimetre inside it.
void SpectrumTitle(plat::HDC dc, const SPECTRUM& s) {
    SelectPoolFont(dc, kFontPrnHead1);
    const char* title = LoadLangString(s.titleId);
    if (!title || !*title) return;
    const double x = std::min<double>(s.titleX, s.plotRight - 0.5 - WidthMm(dc, title));
    Text(dc, kFontPrnHead1, x, 31, title);
}

}  // namespace

void AwakeAsleepBounds(int startHour, int startMinute, int* a6, int* a22) {
    const int s = startHour * 60 + startMinute;
    *a6 = kTicksPerMinute * ((s < 360 ? 360 : 1800) - s);
    *a22 = kTicksPerMinute * ((s < 1320 ? 1320 : 2760) - s);
}

void HourCellWindow(int startMinute, int cell, int* start, int* end) {
    *start = 0;
    *end = (60 - startMinute) * kTicksPerMinute;
    for (int n = 1; n <= cell; ++n) {
        *start = *end + kTicksPerMinute;
        *end += 60 * kTicksPerMinute;
    }
}

int DrawHrvFrequencyPage(PRINT_PAGE_TYPE* page, plat::HWND, plat::HDC dc) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    std::unique_ptr<std::uint16_t[]> spectra(new (std::nothrow) std::uint16_t[kWorkBuffer / 2]);
    if (!spectra) return 0;
    ReadSpectrumBlock(doc, spectra.get());
    // The curves and the spectromap map their values against the recording's own scale,
    // whatever spectrum screen (if any) was shown last.
    SpectrumScale = DocumentSpectrumScale();
    DrawBodyHeader(page, dc);
    DrawTitleBox(dc, 19, kStrHrvFrequency);
    BorrowedPane pane;
    // Texts on paper leave what lies under them: the unit's background would cut into the
    // value label above it.
    plat::SetBkMode(dc, plat::TRANSPARENT);

    const int startHour = RecordStartHour(doc), startMinute = RecordStartMinute(doc);
    int a6 = 0, a22 = 0;
    AwakeAsleepBounds(startHour, startMinute, &a6, &a22);
    const int windows[3][2] = {{-1, kWholeRecordingEnd}, {a6, a22}, {a22, a6}};
    for (int i = 0; i < 3; ++i) {
        const SPECTRUM& s = kSpectra[i];
        DrawFrameRect(dc, s.boxLeft, 27, s.boxRight, 65);
        int power[4] = {};
        const bool averaged = Spectrum(dc, pane, s.viewType, s.plotLeft * 100, 2900, s.plotRight * 100, 6200,
                                       spectra.get(), windows[i][0], windows[i][1], power);
        SpectrumTitle(dc, s);
        for (int k = 0; k < 4; ++k) Text(dc, kFontPrnHead1, s.valueX, 34 + 2.5 * k, BandText(k, averaged, power));
        Text(dc, kFontPrnHead2, s.boxLeft + 3, 30, "ms2");
        HzLabel(dc, s.plotLeft, s.plotRight, 62.8);
    }

    // The hourly grid: cell n covers the n-th clock hour from the start. The hour and the four
    // values stand one under the other, a line apart: at least 1.5 mm, and no less than the
    // font's line, so that no text (nor its background) lies on the one above.
    DrawFrameRect(dc, 14, 67, 194, 197);
    SelectPoolFont(dc, kFontPrnHead2);
    plat::SIZE cell{};
    plat::GetTextExtentPoint32(dc, "0", 1, &cell);
    const double step = std::max(1.5, cell.cy / 100.0);
    for (int n = 0; n < kCells; ++n) {
        const int x = 14 + 36 * (n % 5), y = 67 + 26 * (n / 5);
        const int pl = x + 5, pt = y + 2, pr = x + 36 - 2, pb = y + 26 - 3;
        int from = 0, to = 0;
        HourCellWindow(startMinute, n, &from, &to);
        int power[4] = {};
        const bool averaged = Spectrum(dc, pane, 22, pl * 100, pt * 100, pr * 100, pb * 100, spectra.get(), from, to, power);
        SelectPoolFont(dc, kFontPrnHead2);
        const int hour = (startHour + n) % 24;
        DrawBoxTextFUnits(dc, (pl + 16) * 100, pt * 100 + 150, (pl + 16) * 100, pt * 100 + 150, kLeftTop, "%dh-%dh",
                          hour, (hour + 1) % 24);
        for (int k = 0; k < 4; ++k)
            Text(dc, kFontPrnHead2, pl + 18, pt + 1.5 + step * (k + 1), BandText(k, averaged, power));
        // The unit over the plot's top, right of the value axis: the 5 mm left of the axis
        // hold the value labels and their ticks, and no room for it beside them.
        Text(dc, kFontPrnHead2, pl + 0.8, pt - 2.26, "ms2");
        HzLabel(dc, pl, pr, pb + 0.8);
    }

    static const TREND_PANEL kHeartRate = {199, 223, 30, 201, 190, 220, 6, false};
    DrawTrendPanel(dc, pane, kHeartRate);
    DrawCaption(dc, kFontPrnHead1, 16, 201, "HR");
    DrawCaption(dc, kFontPrnEe, 16, 201 + 2.8, "[BPM]");

    DrawFrameRect(dc, 14, 225, 194, 259);
    DrawFrameRect(dc, 30, 227, 190, 256);
    SetPaperGeometry(1);
    pane->viewType = 24;
    SelectPoolFont(dc, kFontPrnHead2);
    DrawHourAxis(pane.get(), nullptr, dc, 3000, 22700, 19000, 25600);
    DrawSpectromapPrint(dc, 3000, 22700, 19000, 25600);
    // The caption at its place, or, where it would come within a millimetre of the value axis
    // (30 mm), ending a millimetre before it.
    SelectPoolFont(dc, kFontPrnHead1);
    DrawCaption(dc, kFontPrnHead1, std::min(16.0, 30 - 1 - WidthMm(dc, "spectromap")), 228, "spectromap");
    DrawCaption(dc, kFontPrnEe, 16, 228 + 3.8, "[Hz]");
    return 1;
}
