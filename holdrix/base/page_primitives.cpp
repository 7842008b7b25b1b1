// MmToPageUnits, ReportColor, DrawFrameRect, BoxTextAnchor and the box-text family.
#include "holdrix/base/page_primitives.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "holdrix/base/lang_strings.h"
#include "holdrix/base/settings.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"

namespace {

// Writes the text at the box's anchor; the box is in page units.
void WriteAtAnchor(plat::HDC dc, int x1, int y1, int x2, int y2, unsigned flags, const char* text) {
    const plat::POINT at = BoxTextAnchor(x1, y1, x2, y2, flags);
    // The same flags choose the anchor and the alignment, so the text extends from that point the
    // way the box expects. The alignment goes back to 0 afterwards, not to what the caller had
    // set.
    plat::SetTextAlign(dc, flags);
    plat::TextOut(dc, at.x, at.y, text, static_cast<int>(std::strlen(text)));
    plat::SetTextAlign(dc, 0);
}

void WriteFormatted(plat::HDC dc, int x1, int y1, int x2, int y2, unsigned flags, const char* format,
                    va_list args) {
    // Text that does not fit is cut at kBoxTextBuffer - 1 characters and still ends in a zero.
    char text[kBoxTextBuffer];
    std::vsnprintf(text, sizeof text, format, args);
    WriteAtAnchor(dc, x1, y1, x2, y2, flags, text);
}

}  // namespace

// Converts in place, so a box must pass through here only once before it is drawn.
void MmToPageUnits(int* x1, int* y1, int* x2, int* y2) {
    *x1 *= kPageUnitsPerMm;
    *y1 *= kPageUnitsPerMm;
    *x2 *= kPageUnitsPerMm;
    *y2 *= kPageUnitsPerMm;
}

plat::COLORREF ReportColor(int index) { return SettingsColor(kFirstColorId + index); }

// Takes millimetres; the four lines end where they began, which closes the outline.
void DrawFrameRect(plat::HDC dc, int x1, int y1, int x2, int y2) {
    MmToPageUnits(&x1, &y1, &x2, &y2);
    plat::MoveToEx(dc, x1, y1, nullptr);
    plat::LineTo(dc, x1, y2);
    plat::LineTo(dc, x2, y2);
    plat::LineTo(dc, x2, y1);
    plat::LineTo(dc, x1, y1);
}

plat::POINT BoxTextAnchor(int x1, int y1, int x2, int y2, unsigned flags) {
    plat::POINT at{x1, y1};
    // Both tests compare the whole two-bit field: 6 centres, 2 takes the right edge, any other
    // value the left. With x1 = 10, x2 = 31 and flags 30, x is 41 / 2 = 20, and y is halved
    // likewise.
    if ((flags & 6u) == 6u)
        at.x = (x1 + x2) / 2;
    else if ((flags & 6u) == 2u)
        at.x = x2;
    if ((flags & 24u) == 24u)
        at.y = (y1 + y2) / 2;
    else if ((flags & 24u) == 8u)
        at.y = y2;
    return at;
}

void DrawBoxText(plat::HDC dc, int x1, int y1, int x2, int y2, unsigned flags, const char* text) {
    if (!text) return;
    MmToPageUnits(&x1, &y1, &x2, &y2);
    WriteAtAnchor(dc, x1, y1, x2, y2, flags, text);
}

// The string is drawn as it stands, so a percent sign in it is not read as a format.
void DrawBoxStringId(plat::HDC dc, int x1, int y1, int x2, int y2, unsigned flags, int stringId) {
    char* text = DupLangString(stringId);
    if (!text) return;
    DrawBoxText(dc, x1, y1, x2, y2, flags, text);
    std::free(text);
}

void DrawBoxTextF(plat::HDC dc, int x1, int y1, int x2, int y2, unsigned flags, const char* format, ...) {
    if (!format) return;
    MmToPageUnits(&x1, &y1, &x2, &y2);
    va_list args;
    va_start(args, format);
    WriteFormatted(dc, x1, y1, x2, y2, flags, format, args);
    va_end(args);
}

// The box is already in page units here; converting it would scale it twice.
void DrawBoxTextFUnits(plat::HDC dc, int x1, int y1, int x2, int y2, unsigned flags, const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    WriteFormatted(dc, x1, y1, x2, y2, flags, format, args);
    va_end(args);
}

// Takes over `format`, which must come from malloc: it is freed once the text is drawn, and the
// caller must not use it again.
void DrawBoxTextFOwned(plat::HDC dc, int x1, int y1, int x2, int y2, unsigned flags, char* format, ...) {
    if (!format) return;
    MmToPageUnits(&x1, &y1, &x2, &y2);
    va_list args;
    va_start(args, format);
    WriteFormatted(dc, x1, y1, x2, y2, flags, format, args);
    va_end(args);
    std::free(format);
}
