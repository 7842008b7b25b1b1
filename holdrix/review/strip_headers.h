// The text lines above a strip: clock time, event kind and heart rate on the left, speed
// and gain on the right; the extreme value of an extreme strip; the ST slot of a
// single-file record.
//   DrawStripHeader / DrawExtremeHeader / DrawStExtremeHeader
//   STRIP_HEADER_SPAN / StripHeaderSpan   where the header's texts stand on the top line
//   ExtremeHeaderBottom  where the printed extreme header's lines end
//   StripHeaderBottom    where a strip header's lines end, in the DC's font
//   SpeedGainText / ExtremeHeaderText / StExtremeText   the texts (tests read them too)
#pragma once

#include <cstdint>
#include <string>

#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/draw_pane.h"
#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

// The header line of DrawStripHeader in its font: its left text ends at leftEnd, the speed
// text begins at rightStart, and below `bottom` the line is free (the heart rate taken at its
// widest, as the header is drawn after the beats).
struct STRIP_HEADER_SPAN {
    int leftEnd = 0, rightStart = 0, bottom = 0;
};
STRIP_HEADER_SPAN StripHeaderSpan(const DRAW_WIN_TYPE* pane, plat::HDC dc, int left, int top, int right);
void DrawStripHeader(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom);
// The y below which the header of the strip loaded into the pane, as DrawStripHeader draws it
// in the DC's font (the heart rate at its widest), leaves the strip free. `top` when the pane
// has no strip loaded.
int StripHeaderBottom(const DRAW_WIN_TYPE* pane, plat::HDC dc, int left, int top, int right);
void DrawExtremeHeader(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom,
                       int speedLine);
// The y below which the extreme header of the document's current extreme, as DrawExtremeHeader
// draws it on paper (with its speed line) in the DC's font, leaves the strip free: one line, or
// two where the speed line goes under a long extreme text. `top` when there is no header.
int ExtremeHeaderBottom(const DRAW_WIN_TYPE* pane, plat::HDC dc, int left, int top, int right);
void DrawStExtremeHeader(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right,
                         int bottom);

// "25.0 mm/sec 10.0 mm/mV".
std::string SpeedGainText(double speed, double gain);
// The extreme line of the document's extremes table at index (empty outside 0..12).
std::string ExtremeHeaderText(const RECORD_DOC_TYPE* doc, int index);
// The value text of an ST slot of strip index 0..5 with its two value bytes.
std::string StExtremeText(int index, std::uint8_t first, std::uint8_t second);
