// The battery voltage chart of the service dialog (item 1217): 0 to 4.00 V over the 25 hours
// of the recording from its start hour, a byte b of the battery series standing for
// b x 350 / 255 hundredths of a volt. The series is the block map of the analysis (the status
// byte of each minute's first block), a place per minute of the timeline that begins at the
// start hour: the recording's first minute stands at its start minute.
//   BatterySeriesSource, DrawBatteryGraph
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/settings.h"
#include "holdrix/patients/service_dialogs.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/view_services.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"

namespace {

constexpr int kBatteryTrendKind = 27;
constexpr int kBackColorId = 29;
constexpr int kTextColorId = 14;
constexpr int kCurveColorId = 50;
constexpr int kFullScale = 400;  // hundredths of a volt
constexpr int kMinutes = 1500;   // places of the series
constexpr int kSmallFont = 1;    // the pool's font of the settings' display text

std::uint8_t* OpenRecordingBattery() { return RecordDoc ? ReadTrendSeries(RecordDoc, kBatteryTrendKind) : nullptr; }

void Text(plat::HDC dc, int x, int y, const char* text) { plat::TextOut(dc, x, y, text, static_cast<int>(std::strlen(text))); }

void Line(plat::HDC dc, int x0, int y0, int x1, int y1) {
    plat::MoveToEx(dc, x0, y0, nullptr);
    plat::LineTo(dc, x1, y1);
}

}  // namespace

std::uint8_t* (*BatterySeriesSource)() = OpenRecordingBattery;

void DrawBatteryGraph(plat::HWND, int controlId, const plat::DRAWITEMSTRUCT* item) {
    using namespace plat;
    auto dc = static_cast<HDC>(item ? item->hDC : nullptr);
    if (controlId != kBatteryChartItem || !dc) return;
    const RECT r = item->rcItem;
    if (HBRUSH back = GetBrushByColor(SettingsColor(kBackColorId))) FillRect(dc, &r, back);
    if (!RecordDoc) return;
    const int left = r.left, top = r.top, right = r.right, bottom = r.bottom;
    HGDIOBJ oldPen = SelectObject(dc, GetPenByColor(SettingsColor(kTextColorId)));
    if (HFONT font = GetFontById(kSmallFont)) SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, SettingsColor(kTextColorId));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    Text(dc, left + 4, top + 2, "[Volt]");
    const int x0 = left + 34, y0 = bottom - 20, yTop = top + 25, xEnd = right - 10;
    Line(dc, x0, yTop, x0, y0);
    Line(dc, x0, y0, xEnd, y0);
    // The time axis: 25 steps from the recording's start hour.
    const int startHour = RecordDoc->recordingHeader[13] % 24;
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    for (int step = 1; step <= 24; ++step) {
        const int x = x0 + step * (xEnd - x0) / 25;
        Line(dc, x, bottom - 22, x, bottom - 17);
        char hour[8];
        std::snprintf(hour, sizeof hour, "%d", (startHour + step) % 24);
        Text(dc, x, bottom - 16, hour);
    }
    Text(dc, xEnd, bottom - 16, "[h]");
    // The value axis: a dotted line every 0.25 V, dense at every 0.50 V, labelled there.
    SetTextAlign(dc, TA_RIGHT | TA_TOP);
    const COLORREF gridColor = SettingsColor(kTextColorId);
    for (int v = 25; v <= kFullScale; v += 25) {
        const int y = y0 - v * (y0 - yTop) / kFullScale;
        const int dots = v % 50 == 0 ? 101 : 25;
        for (int d = 0; d < dots; ++d) SetPixel(dc, x0 + d * (xEnd - x0) / (dots - 1), y, gridColor);
        if (v % 50 == 0) {
            char label[16];
            std::snprintf(label, sizeof label, "%1.2f", v * 0.01);
            Text(dc, x0 - 2, y - 6, label);
        }
    }
    // The curve over the recording's minutes, a part minute counted whole.
    std::unique_ptr<std::uint8_t[]> series(BatterySeriesSource ? BatterySeriesSource() : nullptr);
    const int first = RecordDoc->recordingHeader[12] % 60;
    const int last = static_cast<int>(std::min<std::uint32_t>(first + (RecordDoc->recordingLength + 59) / 60, kMinutes));
    if (series && last - first > 1) {
        std::vector<POINT> points;
        const double step = (right - left - 44) / static_cast<double>(kMinutes);
        for (int m = first; m < last; ++m) {
            const int value = series[m] * 350 / 255;
            points.push_back(POINT{x0 + static_cast<int>(m * step), y0 - value * (y0 - yTop) / kFullScale});
        }
        SelectObject(dc, GetPenByColor(SettingsColor(kCurveColorId)));
        Polyline(dc, points.data(), static_cast<int>(points.size()));
    }
    SelectObject(dc, oldPen);
}
