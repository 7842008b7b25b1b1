// Tick labels that do not run together.
//   AxisLabelStep, AxisRowStep, LabelWidth
#include "holdrix/base/axis_labels.h"

#include <cstring>

#include "platform/gdi/gdi.h"

namespace {

int StepFor(double spacing, double needed) {
    for (int step : {1, 2, 3, 4, 6, 12}) {
        if (step * spacing >= needed) return step;
    }
    return 24;
}

}  // namespace

int LabelWidth(plat::HDC dc, const char* text) {
    plat::SIZE size{};
    if (dc && text) plat::GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size);
    return size.cx;
}

int AxisLabelStep(plat::HDC dc, double spacing, const char* widest) {
    plat::SIZE size{};
    if (dc && widest) plat::GetTextExtentPoint32(dc, widest, static_cast<int>(std::strlen(widest)), &size);
    // The gap between two labels: a third of the text height, at least a pixel.
    const double gap = size.cy > 3 ? size.cy / 3.0 : 1.0;
    return StepFor(spacing, size.cx + gap);
}

int AxisRowStep(plat::HDC dc, double spacing) {
    plat::TEXTMETRIC tm{};
    if (dc) plat::GetTextMetrics(dc, &tm);
    // Digits stand within the ascent; the line below them may share the descent.
    return StepFor(spacing < 0 ? -spacing : spacing, tm.tmAscent + 1.0);
}
