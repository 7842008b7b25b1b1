// Text in the selected font, colour and alignment.
//   TextOut / ExtTextOut         reference point by SetTextAlign (left, centre, right; top,
//                                baseline, bottom); opaque mode fills the text cell with the
//                                background colour; ETO_CLIPPED clips to the given rectangle
//   GetTextExtentPoint32         width and cell height in logical units
//   GetTextMetrics               height, ascent, descent and widths of the selected font
//   CollectDrawnTexts            the ink box of every text drawn by the calling thread, for
//                                checks of a page's layout
// Texts are UTF-8; a text that is not valid UTF-8 is read as Windows-1250 (the program's
// Hungarian texts in files), so that no byte is lost.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/gdi_types.h"

namespace plat {

bool TextOut(HDC dc, int x, int y, const char* text, int length);
bool ExtTextOut(HDC dc, int x, int y, unsigned options, const RECT* rect, const char* text, int length);
bool GetTextExtentPoint32(HDC dc, const char* text, int length, SIZE* size);
bool GetTextMetrics(HDC dc, TEXTMETRIC* metrics);

// A text as drawn, in device units (right and bottom outside): the box of its ink, the box it
// covers (its ink, and with an opaque background its whole cell), the text, the ink box of
// each of its words (the runs between blanks), in order, and the y of its baseline.
struct INKED_TEXT {
    RECT ink;
    RECT covered;
    std::string text;
    std::vector<RECT> words;
    std::int32_t baseline = 0;
};
// While `into` is set, every text the calling thread draws on a device (not on a metafile
// being recorded) adds its drawn box to it; null stops the collection. With `ink` false the
// texts are collected without their letters being drawn (an opaque background still is), so
// that what else lies inside a text's box shows alone.
void CollectDrawnTexts(std::vector<INKED_TEXT>* into, bool ink = true);

}  // namespace plat
