// The drawing primitives of the paper forms (the admission form and the patient diary).
// They take form coordinates in 0.01 mm, which lie 14 mm right of and 7 mm below the
// paper's top-left corner, and draw in page units with the selected pen and font.
//   kFormLeft / kFormTop    where the form's origin lies on the page
//   FormBox                 a box's outline
//   FormText                a text with its top-left corner at (x, y)
//   FormLabel               a box label: the text 0.3 mm below y
//   FormCheckItem           a 1.5 mm check box and its text 2.5 mm right of its left edge
//   FormTripleCheckItem     three check boxes 2 mm apart and the text 6.5 mm right
//   FormHourGrid            a caption and its hour grid 8 .. 23, 0 .. 8; moves y on
//   WrapFormText            a description cut into lines of less than `width` characters
// x2 is the right edge the caller laid a text out for; a text is never clipped there.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/gdi_types.h"

constexpr int kFormLeft = 1400;
constexpr int kFormTop = 700;

void FormBox(plat::HDC dc, int x1, int x2, int y1, int y2);
void FormText(plat::HDC dc, int x, int y, const std::string& text);
void FormLabel(plat::HDC dc, int x, int x2, int y, const std::string& text);
void FormCheckItem(plat::HDC dc, int x, int x2, int y, const std::string& text);
void FormTripleCheckItem(plat::HDC dc, int x, int x2, int y, const std::string& text);
// Writes the caption at (0, *y + 1.7 mm), moves *y down 8.5 mm, draws the box 0-180 mm from
// *y to *y + 7 mm and above it the 25 hours in font 26, then selects font 25 again.
void FormHourGrid(plat::HDC dc, int* y, const std::string& caption);

// A text of `width` characters or more is cut at the last blank within its first `width`
// characters (the blank dropped), or after them when they hold no blank, and so on with the
// rest; no line is empty.
std::vector<std::string> WrapFormText(const std::string& text, std::size_t width);
