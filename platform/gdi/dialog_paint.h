// Dialogs and their items drawn into the dialog's image, so that a headless dialog can be
// looked at (and saved as PNG) as the operator would see it.
//   PaintControl       the WM_PAINT of a dialog (its face) or of one control, drawn through
//                      BeginPaint; the window layer calls it from the loop
//   PaintDialog        the dialog's face and every shown child in order, at once: static
//                      texts (wrapped; left, centred or right), edits (password, multi-line),
//                      push buttons (the default one framed), check boxes, radio buttons,
//                      group boxes, list boxes and combo boxes; owner-drawn items are asked to
//                      draw themselves (WM_DRAWITEM with a DC clipped to the item, one per entry
//                      of an owner-drawn list)
//   DrawWrappedText / DrawAlignedText   text broken into lines at blanks to fit a width
//   DialogTextWidth    the width of a text in the dialogs' font
//   DialogTextHeight   the height of a line of it (a list row is one pixel more)
//   DialogTextWrappedHeight   the height of a static text wrapped to a width, as it is drawn
// An edit holding the focus shows its caret (a line at the caret) or its selection; a
// combo box's dropped list is drawn as a list, owner-drawn entries asked of the dialog as
// the combo box's own (ODT_COMBOBOX, the combo's id).
// The dialog procedure chooses colours as usual: WM_CTLCOLORDLG for the dialog and
// WM_CTLCOLORSTATIC, WM_CTLCOLOREDIT, WM_CTLCOLORBTN, WM_CTLCOLORLISTBOX for items, with the
// item's DC in wParam; a brush it returns fills the background and the text colour it sets
// on the DC is used.
#pragma once

#include <string>

#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

namespace plat {

// A control's kind comes from its class name and style, as for the window layer. Returns false
// when the dialog is unknown; `module` is not needed (kept for callers).
bool PaintDialog(HWND dialog, HINSTANCE module);
void PaintControl(HWND window);

// Return the height used. `align` is TA_LEFT, TA_CENTER or TA_RIGHT.
int DrawWrappedText(HDC dc, const char* text, const RECT& box, bool centred);
int DrawAlignedText(HDC dc, const char* text, const RECT& box, unsigned align);
int DialogTextWidth(const std::string& text);
int DialogTextHeight();
int DialogTextWrappedHeight(const std::string& text, int width);

}  // namespace plat
