// Drawing objects: pens, brushes, fonts and rectangle regions.
//   CreatePen / CreateSolidBrush / CreateFont / CreateFontIndirect / CreateRectRgn
//   GetStockObject          shared objects that DeleteObject leaves alone
//   DeleteObject            false for a stock object, an unknown handle or one still selected
//   GdiObjectCount          objects alive now
//   GetObjectColor / GetObjectKindName   what an object is (tests and the metafile listing)
// Faces: "Arial" and any face we do not hold are drawn in Liberation Sans (same metrics);
// "Fixedsys" and "Courier New" in Liberation Mono; "Times New Roman" in Liberation Serif.
#pragma once

#include "platform/gdi/gdi_types.h"

namespace plat {

// Width 0 or 1 is the one-pixel pen, drawn without antialiasing whatever the mapping.
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HFONT CreateFontIndirect(const LOGFONT& font);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, unsigned italic,
                 unsigned underline, unsigned strikeOut, unsigned charSet, unsigned outPrecision,
                 unsigned clipPrecision, unsigned quality, unsigned pitchAndFamily, const char* face);
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HGDIOBJ GetStockObject(int which);
bool DeleteObject(HGDIOBJ obj);
// Objects made and not yet deleted, stock objects not counted (leak checks).
int GdiObjectCount();

// The colour of a pen or brush (CLR_INVALID for anything else).
COLORREF GetObjectColor(HGDIOBJ obj);
// The pen's style and width, the font's description.
int GetPenStyle(HGDIOBJ pen);
int GetPenWidth(HGDIOBJ pen);
bool GetFontDescription(HGDIOBJ font, LOGFONT* out);
// The face that draws a font's face name ("Liberation Sans" for "Arial").
const char* DrawingFace(const char* face);

}  // namespace plat
