// FormBox, FormText, FormLabel, FormCheckItem, FormTripleCheckItem, FormHourGrid, WrapFormText
#include "holdrix/reports/form_primitives.h"

#include <cstdio>

#include "holdrix/base/gdi_pool.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"

namespace {

// Draws the pieces of the paper forms through the platform's line and text calls. The shift from
// form coordinates to the page is added once, in FormBox, FormText and CheckBox; the other drawing
// calls pass unshifted coordinates on to these, while Outline takes page units. WrapFormText draws
// nothing and only cuts strings.
constexpr int kCheckSide = 150;
constexpr int kCheckDrop = 50;  // a check box's top below the line's top
constexpr int kFontHours = 26;
constexpr int kFontLabels = 25;

// The outline in page units as one path, as the page's boxes are drawn.
void Outline(plat::HDC dc, int x1, int y1, int x2, int y2) {
    plat::MoveToEx(dc, x1, y1, nullptr);
    plat::LineTo(dc, x1, y2);
    plat::LineTo(dc, x2, y2);
    plat::LineTo(dc, x2, y1);
    plat::LineTo(dc, x1, y1);
}

void CheckBox(plat::HDC dc, int x, int y) {
    const int left = x + kFormLeft, top = y + kCheckDrop + kFormTop;
    Outline(dc, left, top, left + kCheckSide, top + kCheckSide);
}

}  // namespace

void FormBox(plat::HDC dc, int x1, int x2, int y1, int y2) {
    Outline(dc, x1 + kFormLeft, y1 + kFormTop, x2 + kFormLeft, y2 + kFormTop);
}

void FormText(plat::HDC dc, int x, int y, const std::string& text) {
    if (text.empty()) return;
    plat::TextOut(dc, x + kFormLeft, y + kFormTop, text.data(), static_cast<int>(text.size()));
}

void FormLabel(plat::HDC dc, int x, int, int y, const std::string& text) { FormText(dc, x, y + 30, text); }

void FormCheckItem(plat::HDC dc, int x, int, int y, const std::string& text) {
    CheckBox(dc, x, y);
    FormText(dc, x + 250, y, text);
}

void FormTripleCheckItem(plat::HDC dc, int x, int, int y, const std::string& text) {
    for (int box = 0; box < 3; ++box) CheckBox(dc, x + 200 * box, y);
    FormText(dc, x + 650, y, text);
}

// On return *y is the top of the grid's box, not its foot, so the caller adds the box height
// before drawing below. From 3150 the caption goes to 3320, the box spans 4000 to 4700 and the
// hours stand at 3750.
void FormHourGrid(plat::HDC dc, int* y, const std::string& caption) {
    FormText(dc, 0, *y + 170, caption);
    *y += 850;
    FormBox(dc, 0, 18000, *y, *y + 700);
    if (plat::HFONT font = GetFontById(kFontHours)) plat::SelectObject(dc, font);
    for (int k = 0; k <= 24; ++k) {
        char hour[4];
        // The hours wrap at midnight: k = 15 gives 23, k = 16 gives 0 and k = 24 gives 8 again.
        std::snprintf(hour, sizeof hour, "%d", (8 + k) % 24);
        FormText(dc, 745 * k, *y - 250, hour);
    }
    if (plat::HFONT font = GetFontById(kFontLabels)) plat::SelectObject(dc, font);
}

std::vector<std::string> WrapFormText(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::string rest = text;
    // A width of 0 would never end the loop, so such a text stays one line.
    while (rest.size() >= width && width > 0) {
        const std::size_t blank = rest.find_last_of(' ', width - 1);
        if (blank == std::string::npos) {
            lines.push_back(rest.substr(0, width));
            rest.erase(0, width);
        } else {
            // A blank at the very start yields no line but is still erased, so every pass shortens
            // the rest.
            if (blank > 0) lines.push_back(rest.substr(0, blank));
            rest.erase(0, blank + 1);
        }
    }
    if (!rest.empty()) lines.push_back(rest);
    return lines;
}
