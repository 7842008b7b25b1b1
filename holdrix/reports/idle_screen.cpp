// The title screen of the main window while no record is open: the logo pattern over the
// screen and the banner.
//   PaintIdleScreen
#include <cstring>

#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/page_primitives.h"
#include "holdrix/reports/print_page.h"
#include "holdrix/reports/print_preview.h"
#include "platform/gdi/gdi.h"

namespace {

// Sizes a pattern from the device's pixel resolution, tiles it in eleven centred rows and paints
// one banner over it. The row height is worked out first, and the cell width, cell count and
// margins all follow from it. The banner's place comes from a table keyed by screen width, and its
// words and ellipse are offsets from that place. Painting order matters: the banner has to cover
// the cells beneath it, and its ellipse goes on top of its rectangle.
struct BANNER_PLACE {
    int screenWidth, x, y, h;
};
constexpr BANNER_PLACE kBanners[] = {
    {640, 100, 50, 200},   {800, 15, 140, 300},   {1024, 120, 220, 300}, {1280, 250, 350, 300},
    {1366, 300, 220, 300}, {1400, 300, 350, 300}, {1600, 400, 380, 300},
};
constexpr BANNER_PLACE kOtherBanner = {0, 40, 80, 300};

void Select(plat::HDC dc, plat::HGDIOBJ object) {
    if (object) plat::SelectObject(dc, object);
}

// One cell of the pattern at (x, y), its figure in thousandths of the row height u.
void LogoCell(plat::HDC dc, int x, int y, int u) {
    // Cuts to whole pixels: with u = 61, 353 gives 21 and 867 gives 52. The wing's tip at 2400
    // stays inside the cell step of 2570, so neighbours in a row do not overlap.
    auto at = [u](int base, int thousandths) { return base + thousandths * u / 1000; };
    Select(dc, GetPenByColor(ReportColor(61)));
    Select(dc, GetBrushByColor(ReportColor(61)));
    plat::Ellipse(dc, at(x, 353), at(y, 303), at(x, 867), at(y, 817));
    Select(dc, GetBrushByColor(ReportColor(60)));
    plat::Ellipse(dc, at(x, 490), at(y, 440), at(x, 730), at(y, 680));
    const plat::POINT wing[] = {{at(x, 171), at(y, 571)}, {at(x, 514), at(y, 143)}, {at(x, 2400), at(y, 571)},
                                {at(x, 514), at(y, 257)}, {at(x, 171), at(y, 571)}};
    Select(dc, GetBrushByColor(ReportColor(61)));
    plat::Polygon(dc, wing, 5);
}

void Text(plat::HDC dc, int font, int x, int y, const char* text) {
    Select(dc, GetFontById(font));
    plat::TextOut(dc, x, y, text, static_cast<int>(std::strlen(text)));
}

}  // namespace

void PaintIdleScreen(plat::HWND window, plat::HDC dc) {
    if (!dc) return;
    // No printer is looked for here: a station without one is told so when it prints.
    (void)window;
    const int width = plat::GetDeviceCaps(dc, plat::HORZRES);
    const int height = plat::GetDeviceCaps(dc, plat::VERTRES);
    // 90 pixels stay free of the pattern. A 1024 by 768 screen gives u = 61, c = 156, six cells,
    // left = 44 and top = 63.
    const int u = (height - 90) / 11;
    if (u <= 0) return;
    const int c = u * 2570 / 1000;
    const int cells = c > 0 ? width / c : 0;
    const int left = (width - cells * c) / 2;
    const int top = (height - 11 * u - 90) / 2 + 60;
    for (int row = 0; row < 11; ++row)
        for (int cell = 0; cell < cells; ++cell) LogoCell(dc, left + cell * c, top + row * u, u);

    BANNER_PLACE b = kOtherBanner;
    // Only an exact width matches; 1920, for example, keeps kOtherBanner.
    for (const BANNER_PLACE& place : kBanners)
        if (place.screenWidth == width) b = place;
    Select(dc, GetPenByColor(ReportColor(59)));
    Select(dc, GetBrushByColor(ReportColor(55)));
    plat::Rectangle(dc, b.x, b.y, b.x + b.h * 257 * 10 / 1000, b.y + b.h);
    // The word offsets are fixed pixels for a banner 300 high and so 771 wide; at width 640 it is
    // 514 wide and the offset 648 would fall outside it.
    if (width >= 800) {
        plat::SetTextColor(dc, ReportColor(6));
        plat::SetBkColor(dc, ReportColor(55));
        plat::SetTextAlign(dc, 0);
        Text(dc, 6, b.x + 260, b.y + 128, "Corventa");
        Text(dc, 7, b.x + 648, b.y + 161, "\xC2\xAE");
        Text(dc, 8, b.x + 10, b.y + b.h - 17, "Corventa Arrhythmia Analyser (W8) Centre");
    }
    Select(dc, GetPenByColor(ReportColor(59)));
    Select(dc, GetBrushByColor(ReportColor(57)));
    plat::Ellipse(dc, b.x + 353 * b.h / 1000, b.y + 303 * b.h / 1000, b.x + 867 * b.h / 1000, b.y + 817 * b.h / 1000);
}
