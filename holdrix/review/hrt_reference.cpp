// The slope/LF reference screen (screen mode 25): the reference map of "hrt.__d" (30 slope
// classes of 1 ms/RR by 60 LF classes of 20 ms2, counts of pairs) as coloured blocks with
// each LF column's balancing slope as a dot (view 95), and its colour scale (view 94).
//   HrtdMaxCount, ReadHrtdFile, ResetHrtdMessage, DrawHrtdMap, DrawSlopeLfChart, HrtdScreenHeight
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "holdrix/base/axis_labels.h"
#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "holdrix/review/chart_draw.h"
#include "holdrix/review/hrt_chart_frame.h"
#include "holdrix/review/hrt_charts.h"
#include "holdrix/review/panel_geometry.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/byte_order.h"

std::uint32_t HrtdMaxCount = 0;

namespace {

constexpr int kBlockWidth = 4, kBlockHeight = 6;
constexpr plat::COLORREF kGridGrey = 0xC0C0C0;
constexpr int kTextRow = 12;                     // a line of the charts' font with its gap
constexpr int kTopMargin = 13, kBottomMargin = 19;  // the chart frame's, on the screen
constexpr int kCaptionBottom = 5 + 2 * kTextRow;    // "slope" and "[ms/RR]" under the top margin
constexpr int kSlopeTop = 15 * 10 + 6;           // the top slope label above the LF axis

bool told = false;  // "HRTD file is needed!" was shown since the screen was entered

void BuildHrtdRamp(plat::COLORREF ramp[256]) {
    for (int i = 0; i < 256; ++i) {
        const int blue = static_cast<int>(255 - i * 115 / 255.0);
        const int grey = i <= 212 ? static_cast<int>(200 - i * 240 / 255.0) : 0;
        ramp[i] = static_cast<plat::COLORREF>(grey | grey << 8 | blue << 16);
    }
}

std::string WithSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder;
}

// "hrt.__d" of a folder: the whole 7,200 bytes or nothing.
bool ReadFrom(const std::string& folder, std::uint8_t bytes[kHrtdBytes]) {
    const std::string path = WithSeparator(folder) + "hrt.__d";
    FileHandle f = FileOpen(path.c_str(), "rb");
    if (!f) return false;
    const bool whole = FileRead(bytes, kHrtdBytes, 1, f) == 1;
    FileClose(f);
    return whole;
}

std::uint32_t Largest(const std::uint32_t counts[kHrtdRows][kHrtdColumns]) {
    std::uint32_t most = 0;
    for (int r = 0; r < kHrtdRows; ++r)
        for (int c = 0; c < kHrtdColumns; ++c) most = std::max(most, counts[r][c]);
    return most;
}

// The row whose weighted distances below and above balance best (the first on ties); -1 for
// an empty column.
int BalancingRow(const std::uint32_t counts[kHrtdRows][kHrtdColumns], int column) {
    int best = -1;
    long long bestGap = 0;
    for (int k = 0; k < kHrtdRows; ++k) {
        long long below = 0, above = 0, any = 0;
        for (int row = 0; row < kHrtdRows; ++row) {
            const long long n = counts[row][column];
            any += n;
            if (row < k) below += (k - row) * n;
            if (row > k) above += (row - k) * n;
        }
        if (any == 0) return -1;
        const long long gap = std::llabs(below - above);
        if (best < 0 || gap < bestGap) {
            best = k;
            bestGap = gap;
        }
    }
    return best;
}

}  // namespace

bool ReadHrtdFile(std::uint32_t counts[kHrtdRows][kHrtdColumns]) {
    std::uint8_t bytes[kHrtdBytes];
    // The folder chosen in the record browser when one was chosen, else the data folder.
    const std::string folder = ImportFolderMode ? ImportFolder : Settings ? Settings->DataPath : "";
    const bool read = ReadFrom(folder, bytes);
    if (!read) {
        if (!told) {
            told = true;  // before the box: a paint inside its loop does not ask again
            ShowMessageBox(nullptr, "HRTD file is needed!", "Error!", 0);
        }
        return false;
    }
    told = false;
    for (int r = 0; r < kHrtdRows; ++r)
        for (int c = 0; c < kHrtdColumns; ++c) counts[r][c] = GetU32(bytes + 4 * (r * kHrtdColumns + c));
    return true;
}

void ResetHrtdMessage() { told = false; }

void DrawHrtdMap(plat::HWND window, plat::HDC dc) {
    if (!dc) return;
    plat::COLORREF ramp[256];
    BuildHrtdRamp(ramp);
    const HRT_CHART c = BeginHrtChart(window, dc, 0, 0, 52, 52);
    std::uint32_t counts[kHrtdRows][kHrtdColumns];
    if (!ReadHrtdFile(counts)) return;
    HrtdMaxCount = Largest(counts);
    const double perDecade = c.Height() / std::log10(200000.0);
    UseFont(dc, 2);
    DrawLogColourBar(dc, 8, c.bottom, 19, perDecade, std::log10(10000.0), ramp, c.top);
}

void DrawSlopeLfChart(plat::HWND window, plat::HDC dc) {
    if (!dc) return;
    plat::COLORREF ramp[256];
    BuildHrtdRamp(ramp);
    const HRT_CHART c = BeginHrtChart(window, dc, 0, 0, 52, 52);
    PanelGeom.rightMargin = 20;
    std::uint32_t counts[kHrtdRows][kHrtdColumns];
    const bool read = ReadHrtdFile(counts);
    // The LF caption stands right of the map; on a pane too narrow for it, under the LF
    // labels at the map's right end, the map a text row higher.
    const int mapRight = c.left + kHrtdColumns * kBlockWidth;
    const bool captionRight = c.paper || mapRight + 6 + LabelWidth(dc, "LF[ms2]") <= c.width - 3;
    const int x0 = c.left, y0 = captionRight ? c.bottom : c.bottom - kTextRow;
    // Grid, ticks and captions.
    UsePen(dc, kGridGrey);
    for (int i = 0; i <= 10; ++i) Line(dc, x0, y0 - 15 * i, x0 + kHrtdColumns * kBlockWidth, y0 - 15 * i);
    for (int i = 1; i <= 5; ++i) Line(dc, x0 + 40 * i, y0, x0 + 40 * i, y0 - kHrtdRows * kBlockHeight);
    UsePen(dc, SettingsColour(5));
    Line(dc, x0, y0, x0 + kHrtdColumns * kBlockWidth, y0);
    Line(dc, x0, y0, x0, y0 - kHrtdRows * kBlockHeight);
    plat::SetBkMode(dc, plat::TRANSPARENT);
    plat::SetTextColor(dc, SettingsColour(6));
    char text[16];
    for (int i = 1; i <= 10; ++i) {
        Line(dc, x0 - 3, y0 - 15 * i, x0, y0 - 15 * i);
        std::snprintf(text, sizeof text, "%2.1f", 2.5 * i);
        Label(dc, x0 - 5, y0 - 15 * i - 6, plat::TA_RIGHT | plat::TA_TOP, text);
    }
    for (int i = 1; i <= 5; ++i) {
        Line(dc, x0 + 40 * i, y0, x0 + 40 * i, y0 + 3);
        std::snprintf(text, sizeof text, "%d", 200 * i);
        Label(dc, x0 + 40 * i, y0 + 3, plat::TA_CENTER | plat::TA_TOP, text);
    }
    HrtText(dc, 5, c.top + 5, 7, "slope");
    HrtText(dc, 5, c.top + 17, 7, "[ms/RR]");
    if (captionRight) {
        HrtText(dc, mapRight + 6, y0 - 6, 7, "LF[ms2]");
    } else {
        plat::SetTextAlign(dc, plat::TA_RIGHT | plat::TA_TOP);
        HrtText(dc, mapRight, y0 + 3 + kTextRow, 7, "LF[ms2]");
        plat::SetTextAlign(dc, 0);
    }
    if (!read) return;
    HrtdMaxCount = Largest(counts);
    const int m = HrtdMaxCount > 0 ? static_cast<int>(100 * std::log10(static_cast<double>(HrtdMaxCount))) : 0;
    for (int row = 0; row < kHrtdRows; ++row)
        for (int col = 0; col < kHrtdColumns; ++col) {
            const std::uint32_t n = counts[row][col];
            if (n == 0) continue;
            int entry = 0;
            if (m > 0) {
                double v = 100 * std::log10(static_cast<double>(std::max<std::uint32_t>(n - 1, 1)));
                if (v > m) v = m - 1;
                entry = std::clamp(static_cast<int>(v * 256 / m), 0, 255);
            }
            FillPixels(dc, x0 + col * kBlockWidth, y0 - (row + 1) * kBlockHeight, x0 + (col + 1) * kBlockWidth,
                       y0 - row * kBlockHeight, ramp[entry]);
        }
    for (int col = 0; col < kHrtdColumns; ++col) {
        const int k = BalancingRow(counts, col);
        if (k < 0) continue;
        Dot(dc, x0 + col * kBlockWidth + kBlockWidth / 2, y0 - k * kBlockHeight - kBlockHeight / 2, SettingsColour(33));
    }
}

int HrtdScreenHeight() {
    // The colour scale: a factor of 2 (its closest labels) a text row high over the 200,000
    // its scale spans.
    const int scale = static_cast<int>(std::ceil(kTextRow * std::log10(200000.0) / std::log10(2.0)));
    // The chart: its captions, the slope labels and the LF labels under the map, and a row for
    // the LF caption when it goes under them.
    const int chart = kCaptionBottom + kSlopeTop + kTextRow;
    return kTopMargin + kBottomMargin + std::max(scale, chart);
}
