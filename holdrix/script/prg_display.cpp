// The display pane: the outputs of a run drawn as the colour legend, the scatter map with
// its regression, bar displays A and B and the R, G, B trends, each in its own frame. A plot
// whose settings can't be drawn (a zero range, units or step, a maximum of 1 or less, more
// cells than the output holds, a regression without a slope) keeps its frame alone.
//   DrawDisplayPane, PrgDisplayLayout, PrgLegendHeight, PrgScatterRegression
#include "holdrix/script/prg_display.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "holdrix/review/chart_draw.h"
#include "holdrix/script/prg_environment.h"
#include "holdrix/script/prg_panes.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr int kFont = 2;
constexpr int kLineHeight = 12;
// The value that reaches the top of the legend's logarithmic scale; 1 lies at its foot.
constexpr double kLegendTop = 200000.0;
constexpr int kLegendTicks[] = {200000, 100000, 50000, 20000, 10000, 5000, 2000, 1000, 500,
                                200,    100,    50,    20,    10,    5,    2,    1};
constexpr int kScatterField = 180;

plat::COLORREF GridColour() { return SettingsColour(3); }
plat::COLORREF RegressionColour() { return SettingsColour(6); }
plat::COLORREF SecondCurveColour() { return SettingsColour(30); }
plat::COLORREF BarColour(int k) { return k == 0 ? SettingsColour(40) : SettingsColour(32); }
plat::COLORREF TrendColour(int k) {
    static const int kColours[3] = {13, 40, 32};
    return SettingsColour(kColours[k]);
}

// The pointer stays the output's own and is not const, because the regression writes its lines
// into the cells. A number out of range or an output without data gives null and count 0.
std::int32_t* OutputData(int k, std::uint32_t* count) {
    if (k < 0 || k >= static_cast<int>(PrgOutputs.size()) || !PrgOutputs[k].data) {
        *count = 0;
        return nullptr;
    }
    *count = PrgOutputs[k].count;
    return static_cast<std::int32_t*>(PrgOutputs[k].data);
}

// Header texts may fill their array without a terminating zero, so the length is bounded.
std::string Field(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

// The null brush keeps the inside as it is; the callers draw the frame first and then return early
// when the plot can't be drawn.
void Frame(plat::HDC dc, const plat::RECT& b) {
    UsePen(dc, PrgFrameColour());
    plat::SelectObject(dc, plat::GetStockObject(plat::NULL_BRUSH));
    plat::Rectangle(dc, b.left, b.top, b.right, b.bottom);
}

void Text(plat::HDC dc, int x, int y, unsigned align, plat::COLORREF colour, const std::string& text) {
    plat::SetTextColor(dc, colour);
    Label(dc, x, y, align | plat::TA_TOP, text.c_str());
}

std::string Number(long long v) { return std::to_string(v); }

// A block of pixels clipped to the rectangle.
void Block(plat::HDC dc, int x0, int y0, int w, int h, const plat::RECT& clip, plat::COLORREF colour) {
    // The right and bottom edges are excluded, both of the block and of the clip, so neighbouring
    // cells don't overlap.
    for (int y = std::max(y0, static_cast<int>(clip.top)); y < std::min(y0 + h, static_cast<int>(clip.bottom)); ++y)
        for (int x = std::max(x0, static_cast<int>(clip.left)); x < std::min(x0 + w, static_cast<int>(clip.right)); ++x)
            plat::SetPixel(dc, x, y, colour);
}

plat::COLORREF RampColour(int entry) {
    // Callers scale to 256 steps and may land just outside the table; the clamp keeps the index
    // within its 256 rows.
    entry = std::clamp(entry, 0, 255);
    return static_cast<plat::COLORREF>(PrgColourRamp[entry][0] | (PrgColourRamp[entry][1] << 8) |
                                       (PrgColourRamp[entry][2] << 16));
}

int LogHeight(int available, double value) {
    // With 198 pixels available, 1000 gives 198 x 3 / 5.301 = 112.05, cut to 112. The value must
    // be above 0, or the logarithm is not finite.
    return static_cast<int>(std::trunc(available * std::log10(value) / std::log10(kLegendTop)));
}

// 1. The colour legend.
void DrawLegend(plat::HDC dc, const plat::RECT& b) {
    Frame(dc, b);
    const long long m = PrgScatterMaximum();
    if (m <= 1) return;
    // Ten pixels are kept free above and below the scale for the labels at its ends.
    const int available = b.bottom - b.top - 20;
    const int height = PrgLegendHeight(available, m);
    const int base = b.bottom - 10, barLeft = b.left + 6;
    for (int k = 0; k < height; ++k) {
        // The ramp is spread over the bar's own height, so the last colours are at the maximum: at
        // height 112 the top row takes entry 111 x 256 / 112 = 253. A height of 0 never gets to
        // this division.
        const plat::COLORREF c = RampColour(k * 256 / height);
        for (int x = barLeft; x < barLeft + 19; ++x) plat::SetPixel(dc, x, base - 1 - k, c);
    }
    UsePen(dc, PrgTextColour());
    // The ticks cover the whole scale up to 200000 whatever the maximum is, so they go on above a
    // short bar.
    for (int v : kLegendTicks) {
        const int y = base - LogHeight(available, v);
        Line(dc, barLeft + 19, y, barLeft + 24, y);
        Text(dc, barLeft + 26, y - 6, plat::TA_LEFT, PrgTextColour(), Number(v));
    }
}

// 2. The scatter map of "sf_180x180".
void DrawScatter(plat::HDC dc, const plat::RECT& b) {
    Frame(dc, b);
    const PRG_HEADER_TYPE& h = Prg.header;
    std::uint32_t count = 0;
    std::int32_t* cells = OutputData(kOutScatter, &count);
    const long long nX = h.scatterXUnits, nY = h.scatterYUnits;
    const long long m = PrgScatterMaximum();
    // These settings would leave nothing to scale: nX x nY must fit the output, as the loops index
    // it without another check, and a maximum of 1 makes lmax 0, by which the colour step divides.
    if (!cells || nX < 1 || nY < 1 || nX * nY > count || h.scatterXPixels < 1 || h.scatterYPixels < 1 ||
        h.scatterXMax == h.scatterXOrigin || h.scatterYMax == h.scatterYOrigin || m <= 1)
        return;
    PRG_REGRESSION fit;
    // Has to run before the cells are drawn, because it writes the -1 and -2 that the loop below
    // turns into line colours. It also comes before the axes, so that a failed fit leaves the bare
    // frame.
    if (h.scatterRegression && !PrgScatterRegression(&fit)) return;

    const int fx = b.left + (b.right - b.left - kScatterField) / 2;
    const int fy = b.top + (b.bottom - b.top - kScatterField) / 2;
    const plat::RECT field{fx, fy, fx + kScatterField, fy + kScatterField};
    const int fieldBottom = field.bottom;
    // 60 units of 2 pixels use 120 of the 180 pixels; 100 units of 2 are held at 180 and Block
    // clips the cells beyond.
    const int width = static_cast<int>(std::min<long long>(nX * h.scatterXPixels, kScatterField));
    const int height = static_cast<int>(std::min<long long>(nY * h.scatterYPixels, kScatterField));
    UseFont(dc, kFont);
    // Six labelled grid steps on each axis.
    UsePen(dc, GridColour());
    for (int k = 0; k <= 6; ++k) {
        const int x = fx + k * width / 6, y = fieldBottom - k * height / 6;
        Line(dc, x, fieldBottom, x, fieldBottom - height);
        Line(dc, fx, y, fx + width, y);
        // Multiplied before dividing, in 64 bits: from 0 to 1000 the second label is 1000 / 6 =
        // 166, and the last one is exactly the maximum.
        const long long xv = h.scatterXOrigin + static_cast<long long>(k) * (h.scatterXMax - h.scatterXOrigin) / 6;
        const long long yv = h.scatterYOrigin + static_cast<long long>(k) * (h.scatterYMax - h.scatterYOrigin) / 6;
        Text(dc, x, fieldBottom + 1, plat::TA_CENTER, PrgTextColour(), Number(xv));
        Text(dc, fx - 2, y - 6, plat::TA_RIGHT, PrgTextColour(), Number(yv));
    }
    // Text 0 is the title, 1 and 3 are the X axis' name and unit, 2 and 4 those of the Y axis.
    Text(dc, (b.left + b.right) / 2, b.top + 2, plat::TA_CENTER, PrgTitleColour(), Field(h.scatterTexts[0], 9));
    Text(dc, b.left + 2, b.top + 2, plat::TA_LEFT, PrgTextColour(),
         Field(h.scatterTexts[2], 9) + " [" + Field(h.scatterTexts[4], 9) + "]");
    Text(dc, b.right - 2, b.bottom - kLineHeight - 1, plat::TA_RIGHT, PrgTextColour(),
         Field(h.scatterTexts[1], 9) + " [" + Field(h.scatterTexts[3], 9) + "]");
    // The cells, the regression's -1 and -2 among them.
    const int lmax = static_cast<int>(std::trunc(100.0 * std::log10(static_cast<double>(m))));
    for (long long x = 0; x < nX; ++x) {
        for (long long y = 0; y < nY; ++y) {
            // Cells are stored column by column: the nY rows of one X unit lie next to each other.
            const std::int32_t v = cells[x * nY + y];
            plat::COLORREF c;
            if (v == -1) {
                c = RegressionColour();
            } else if (v == -2) {
                c = SecondCurveColour();
            } else if (v >= 1) {
                // A count of 1 is set to 0 apart, as the logarithm of 1 - 1 is not finite; a count
                // of 2 also gives 0.
                const double l = v > 1 ? 100.0 * std::log10(static_cast<double>(v) - 1.0) : 0.0;
                // With maximum 1000, lmax is 300: a count of 101 gives 200 x 256 / 300 = 170. The
                // limit of lmax - 1 holds a count at the maximum to 299, which is entry 255.
                c = RampColour(static_cast<int>(std::trunc(std::min(l, lmax - 1.0) * 256.0 / lmax)));
            } else {
                continue;
            }
            // Row 0 lies on the bottom edge and rows grow upwards, hence y + 1 for the top of the
            // block.
            Block(dc, fx + static_cast<int>(x) * h.scatterXPixels,
                  fieldBottom - static_cast<int>(y + 1) * h.scatterYPixels, h.scatterXPixels, h.scatterYPixels,
                  field, c);
        }
    }
    if (h.scatterRegression) {
        char text[64];
        std::snprintf(text, sizeof text, "OFFSm: %.2f", fit.ym);
        Text(dc, fx + 2, fy + 2, plat::TA_LEFT, PrgTextColour(), text);
        std::snprintf(text, sizeof text, "slope: %.2f", fit.slope);
        Text(dc, fx + 2, fy + 2 + kLineHeight, plat::TA_LEFT, PrgTextColour(), text);
    }
}

// 3, 4. A bar display from its output and its block of the header.
void DrawBars(plat::HDC dc, const plat::RECT& b, int k) {
    Frame(dc, b);
    const PRG_BAR_DISPLAY& d = Prg.header.bar[k];
    std::uint32_t count = 0;
    const std::int32_t* bars = OutputData(k == 0 ? kOutBarA : kOutBarB, &count);
    const int units = d.xUnits;
    // The last test makes sure of at least one tick; the label step and the tick positions divide
    // by that number.
    if (!bars || units < 1 || d.xGridStep < 1 || units / d.xGridStep < 1) return;
    // The header's units may exceed what the output holds, so the loops over the bars stop at the
    // smaller of the two.
    const int shown = std::min<int>(units, static_cast<int>(count));
    long long yMax = d.yMax;
    if (d.autoscale) {
        // The search starts at 0, so bars without a positive value give a maximum of 0.
        yMax = 0;
        for (int i = 0; i < shown; ++i) yMax = std::max<long long>(yMax, bars[i]);
    }
    const long long range = yMax - d.yOrigin;
    if (range == 0) return;
    const int pl = b.left + 40, pr = b.right - 10, pt = b.top + 18, pb = b.bottom - 18;
    const int pw = pr - pl, ph = pb - pt;
    // Below 8 pixels the grid step ph / 8 would be 0 and the lines would fall on each other.
    if (pw < 1 || ph < 8) return;
    UseFont(dc, kFont);
    Text(dc, (pl + pr) / 2, b.top + 3, plat::TA_CENTER, PrgTitleColour(), Field(d.texts[0], 9));
    Text(dc, b.left + 2, b.top + 3, plat::TA_LEFT, PrgTextColour(), Field(d.texts[2], 9) + " [" + Field(d.texts[4], 9) + "]");
    const std::string xName = Field(d.texts[1], 9) + " [" + Field(d.texts[3], 9) + "]";
    plat::SIZE nameSize{};
    plat::GetTextExtentPoint32(dc, xName.c_str(), static_cast<int>(xName.size()), &nameSize);
    Text(dc, pr, pb + 3, plat::TA_RIGHT, PrgTextColour(), xName);
    // Eight grid lines and their values.
    UsePen(dc, GridColour());
    for (int g = 0; g < 8; ++g) {
        const int y = pb - g * (ph / 8);
        Line(dc, pl, y, pr, y);
        // Position and value steps are both whole numbers: a range of 100 from 0 is labelled 0,
        // 12, 24 up to 84, and the eighth line stays below the plot's top.
        Text(dc, pl - 3, y - 6, plat::TA_RIGHT, PrgTextColour(), Number(d.yOrigin + g * (range / 8)));
    }
    // The X ticks, evenly spaced, labelled from the origin.
    const int ticks = units / d.xGridStep;
    // 100 units with a grid step of 30 make 3 ticks. They are spread over the full width, so with
    // unit value 1 a step is worth 100 / 3 = 33, not 30.
    const long long labelStep = static_cast<long long>(d.xUnitValue) * units / ticks;
    UsePen(dc, PrgTextColour());
    for (int j = 0; j <= ticks; ++j) {
        const int x = pl + static_cast<int>(static_cast<long long>(j) * pw / ticks);
        Line(dc, x, pb, x, pb + 3);
        const std::string label = Number(d.xOrigin + j * labelStep);
        plat::SIZE size{};
        plat::GetTextExtentPoint32(dc, label.c_str(), static_cast<int>(label.size()), &size);
        // The axis name stands right-aligned on the same text line; a label that would run into it
        // is left out while its tick stays.
        if (x + size.cx / 2 < pr - nameSize.cx - 4) Text(dc, x, pb + 3, plat::TA_CENTER, PrgTextColour(), label);
    }
    // The bars on the bottom line: element x plot height / range, multiplied first.
    const int width = pw / units;
    UsePen(dc, BarColour(k));
    UseBrush(dc, BarColour(k));
    for (int i = 0; i < shown; ++i) {
        // With a plot 182 pixels high and a range of 100, an element of 30 gives 5460 / 100 = 54
        // pixels. The clamp keeps the bar inside the plot.
        const long long height = std::clamp<long long>(static_cast<long long>(bars[i]) * ph / range, 0, ph);
        // The width is 0 when there are more units than pixels; no bars are drawn then, but the
        // axes remain.
        if (height > 0 && width > 0)
            plat::Rectangle(dc, pl + i * width, pb - static_cast<int>(height), pl + (i + 1) * width, pb + 1);
    }
    // The bars reach over the bottom line, so it is drawn again after them.
    UsePen(dc, PrgFrameColour());
    Line(dc, pl, pb, pr, pb);
}

// 5. The R, G and B trends over the 1,500 minutes, each against its own scale.
void DrawTrends(plat::HDC dc, const plat::RECT& b) {
    Frame(dc, b);
    const PRG_HEADER_TYPE& h = Prg.header;
    const int pl = b.left + 60, pr = b.right - 10, pt = b.top + 16, pb = b.bottom - 16;
    const int pw = pr - pl, ph = pb - pt;
    if (pw < 1 || ph < 1) return;
    UseFont(dc, kFont);
    UsePen(dc, GridColour());
    plat::SelectObject(dc, plat::GetStockObject(plat::NULL_BRUSH));
    // Rectangle leaves out its right and bottom edges; the added 1 puts them on pr and pb.
    plat::Rectangle(dc, pl, pt, pr + 1, pb + 1);
    // The hours from the recording's start hour.
    const long long step = static_cast<long long>(pw) * 1024 / kTrendMinutes;
    const int startHour = StartHour(RecordDoc);
    for (int j = 0; j * 60 <= kTrendMinutes; ++j) {
        // The step is pixels a minute times 1024. At 1000 pixels it is 682, so hour 10 lies 600 x
        // 682 / 1024 = 399 pixels in. The curve uses the same step and stays in line with the
        // ticks.
        const int x = pl + static_cast<int>(j * 60 * step / 1024);
        Line(dc, x, pb, x, pb + 3);
        Text(dc, x, pb + 3, plat::TA_CENTER, PrgTextColour(), Number((startHour + j) % 24));
    }
    for (int k = 0; k < 3; ++k) {
        const plat::COLORREF colour = TrendColour(k);
        std::uint32_t count = 0;
        // The three trend outputs must be numbered one after another, in the order of the header's
        // trend fields.
        const std::int32_t* values = OutputData(kOutTrendR + k, &count);
        long long yMax = h.trendYMax[k];
        const long long yOrigin = h.trendYOrigin[k];
        if (values && h.trendAutoscale[k]) {
            yMax = 0;
            for (std::uint32_t t = 0; t < count; ++t) yMax = std::max<long long>(yMax, values[t]);
        }
        Text(dc, pl + 150 * k, b.top + 2, plat::TA_LEFT, colour,
             Field(h.trendNames[k], 9) + " [" + Field(h.trendDims[k], 9) + "]");
        Text(dc, pl - 3, pt + k * kLineHeight, plat::TA_RIGHT, colour, Number(yMax));
        Text(dc, pl - 3, (pt + pb) / 2 + (k - 1) * kLineHeight - kLineHeight / 2, plat::TA_RIGHT, colour,
             Number((yOrigin + yMax) / 2));
        Text(dc, pl - 3, pb - (3 - k) * kLineHeight, plat::TA_RIGHT, colour, Number(yOrigin));
        // Checked after the labels: a missing output or an empty scale still shows its name and
        // numbers, and the other curves go on.
        if (!values || yMax == yOrigin) continue;
        const long long scale = static_cast<long long>(ph) * 1024 / (yMax - yOrigin);
        UsePen(dc, colour);
        std::vector<plat::POINT> piece;
        // Ends the present run of points. A single point gets a pixel of its own, because a
        // polyline needs two points to show anything.
        auto flush = [&] {
            if (piece.size() == 1) plat::SetPixel(dc, piece[0].x, piece[0].y, colour);
            if (piece.size() > 1) plat::Polyline(dc, piece.data(), static_cast<int>(piece.size()));
            piece.clear();
        };
        const int minutes = std::min<int>(kTrendMinutes, static_cast<int>(count));
        for (int t = 0; t < minutes; ++t) {
            // A value of 0 is a gap, not a point: the curve breaks here and starts anew at the
            // next other value.
            if (values[t] == 0) {
                flush();
                continue;
            }
            const long long x = pl + t * step / 1024;
            // The scale carries a factor of 1024 that the shift takes out: 100 pixels for a range
            // of 200 give 512, and a value 50 above the origin lies 50 x 512 / 1024 = 25 pixels
            // up.
            const long long y = pb - (((values[t] - yOrigin) * scale) >> 10);
            piece.push_back({static_cast<int>(x), static_cast<int>(std::clamp<long long>(y, pt, pb))});
        }
        // Draws the run that was still open at the last minute.
        flush();
    }
}

}  // namespace

// The legend and the map both take their maximum from here, so a colour means the same in each.
// Without an output the autorange gives 0, which neither of them draws.
long long PrgScatterMaximum() {
    if (!Prg.header.scatterAutorange) return Prg.header.scatterMax;
    std::uint32_t count = 0;
    const std::int32_t* cells = OutputData(kOutScatter, &count);
    long long m = 0;
    for (std::uint32_t i = 0; cells && i < count; ++i) m = std::max<long long>(m, cells[i]);
    return m;
}

int PrgLegendHeight(int available, long long maximum) {
    // Refuses values whose logarithm would be 0 or less; the clamp below stops a maximum above
    // 200000 at the full height.
    if (maximum <= 1 || available <= 0) return 0;
    return std::clamp(LogHeight(available, static_cast<double>(maximum)), 0, available);
}

// A least-squares line through the cells' column and row numbers, each cell weighing as much as
// its count. False means that no line can be had: unusable cells, or a fit without a slope. True
// with fitted not set means that the fit was left early.
bool PrgScatterRegression(PRG_REGRESSION* fit) {
    const PRG_HEADER_TYPE& h = Prg.header;
    std::uint32_t count = 0;
    std::int32_t* cells = OutputData(kOutScatter, &count);
    const long long nX = h.scatterXUnits, nY = h.scatterYUnits;
    if (!cells || nX < 1 || nY < 1 || nX * nY > count) return false;
    double n = 0, sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (long long x = 0; x < nX; ++x)
        for (long long y = 0; y < nY; ++y) {
            const double v = cells[x * nY + y];
            // Empty cells carry no weight, and the marks -1 and -2 must not enter the sums as
            // counts.
            if (v < 1) continue;
            n += v;
            sx += v * x;
            sy += v * y;
            sxy += v * x * y;
            sxx += v * x * x;
        }
    if (n == 0) return true;  // nothing to fit: the map is drawn without lines
    const double xMean = sx / n, yMean = sy / n;
    const double denominator = sxx - xMean * sx;
    // The sum is 0 when all the weight lies in one column, as with a single filled cell; the line
    // would be vertical.
    if (denominator == 0) return false;
    // Single counts at (0, 1) and (2, 5) give sx 2, sy 6, sxy 10 and sxx 4: slope (10 - 3 x 2) /
    // (4 - 1 x 2) = 2 and offset 3 - 1 x 2 = 1.
    fit->slope = (sxy - yMean * sx) / denominator;
    fit->offset = yMean - xMean * fit->slope;
    // Cells of a line are written only on rows 0 .. nY - 1.
    auto mark = [&](long long x, double row, std::int32_t value) {
        const double r = std::trunc(row);
        // Finiteness is tested before the cast, as turning an infinite or undefined row into an
        // integer has no defined result. Cutting towards zero lets a row of -0.4 count as row 0.
        if (std::isfinite(r) && r >= 0 && r <= nY - 1) cells[x * nY + static_cast<long long>(r)] = value;
    };
    // The marks replace counts in the output, so they may start only after the sums above are
    // complete.
    for (long long x = 0; x < nX; ++x) mark(x, fit->slope * x + fit->offset, -1);
    const double rowHeight = static_cast<double>(h.scatterYMax - h.scatterYOrigin) / nY;
    // The line's height at the middle column, turned from rows into the Y axis' own values. With
    // origin 200, 4 per row and row 32.5 it is 330.
    fit->ym = h.scatterYOrigin + rowHeight * (fit->slope * (nX / 2) + fit->offset);
    // The curve is converted back to rows by dividing by this height, so it is left out when the Y
    // range is empty.
    if (rowHeight == 0) return true;
    for (long long x = 0; x < nX; ++x) {
        const double u = h.scatterXOrigin + x * static_cast<double>(h.scatterXMax - h.scatterXOrigin) / nX;
        if (u < 0) continue;  // no power of a negative value
        // At u = 1000 the power is 1 and the curve passes through ym. Written after the straight
        // line, it takes the cells where the two meet.
        mark(x, (fit->ym * std::pow(u * 0.001, 0.299) - h.scatterYOrigin) / rowHeight, -2);
    }
    fit->fitted = true;
    return true;
}

// The upper plots have a fixed height of 218 and the bars share the width that is left. A pane of
// 1000 x 600 gives the legend 4 to 78, the scatter 82 to 310, the bars 314 to 653 and 657 to 996,
// and rows 116 apart from 246 on.
PRG_DISPLAY_LAYOUT PrgDisplayLayout(const plat::RECT& r) {
    PRG_DISPLAY_LAYOUT l;
    const int top = r.top + 24, bottom = r.top + 242;
    l.legend = {r.left + 4, top, r.left + 78, bottom};
    l.scatter = {l.legend.right + 4, top, l.legend.right + 4 + 228, bottom};
    const int aLeft = l.scatter.right + 4;
    const int aRight = aLeft + (r.right - 4 - aLeft) / 2 - 2;
    l.bar[0] = {aLeft, top, aRight, bottom};
    l.bar[1] = {aRight + 4, top, r.right - 4, bottom};
    const int rowHeight = (r.bottom - (r.top + 242) - 8) / 3;
    for (int k = 0; k < 3; ++k) {
        const int rowTop = r.top + 246 + k * rowHeight;
        l.rows[k] = {r.left + 4, rowTop, r.right - 4, rowTop + rowHeight - 2};
    }
    return l;
}

// Uses the same layout as the drawing, so a point meets the plot seen there. The gaps, the title
// and the two lower rows give -1, which PrgAskDisplay must not be relied on to show a dialog for.
int PrgDisplayPlotAt(const plat::RECT& r, int x, int y) {
    const PRG_DISPLAY_LAYOUT l = PrgDisplayLayout(r);
    auto in = [&](const plat::RECT& b) { return x >= b.left && x < b.right && y >= b.top && y < b.bottom; };
    if (in(l.legend)) return kPlotLegend;
    if (in(l.scatter)) return kPlotScatter;
    if (in(l.bar[0])) return kPlotBarA;
    if (in(l.bar[1])) return kPlotBarB;
    if (in(l.rows[0])) return kPlotTrend;
    return -1;
}

void DrawDisplayPane(DRAW_WIN_TYPE*, plat::HDC dc, const plat::RECT& r) {
    DrawPrgPaneTitle(dc, r, (std::string("D I S P L A Y  [") + PrgName + "]").c_str());
    // The title is drawn even without a program; the plots below read the header and outputs of a
    // loaded one.
    if (!PrgLoaded) return;
    const PRG_DISPLAY_LAYOUT l = PrgDisplayLayout(r);
    // Labels lie over grid lines and would blot them out with an opaque background. The mode is
    // put back to opaque at the end for whatever is drawn next.
    plat::SetBkMode(dc, plat::TRANSPARENT);
    DrawLegend(dc, l.legend);
    DrawScatter(dc, l.scatter);
    DrawBars(dc, l.bar[0], 0);
    DrawBars(dc, l.bar[1], 1);
    DrawTrends(dc, l.rows[0]);
    // The two lower rows hold no plot and get their frames alone.
    Frame(dc, l.rows[1]);
    Frame(dc, l.rows[2]);
    plat::SetBkMode(dc, plat::OPAQUE);
}
