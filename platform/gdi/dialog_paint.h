// Dialogs and their items drawn into the dialog's image, so that a headless dialog can be
// looked at (and saved as PNG) as the operator would see it.
//   PaintDialog        the dialog's background and every visible item of its template:
//                      static texts (wrapped), edits, push buttons, check boxes, radio
//                      buttons, list boxes and combo boxes; owner-drawn items are asked to
//                      draw themselves (WM_DRAWITEM with a DC on the item)
//   DrawWrappedText    text broken into lines at blanks to fit a width (left or centred)
// The dialog procedure chooses colours as usual: WM_CTLCOLORDLG for the dialog and
// WM_CTLCOLORSTATIC, WM_CTLCOLOREDIT, WM_CTLCOLORBTN, WM_CTLCOLORLISTBOX for items, with the
// item's DC in wParam; a brush it returns fills the background and the text colour it sets
// on the DC is used.
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

namespace plat {

// The template is looked up by the dialog's template id in `module` (null: the program).
// Returns false when the dialog or its template is unknown.
bool PaintDialog(HWND dialog, HINSTANCE module);

// Returns the height used.
int DrawWrappedText(HDC dc, const char* text, const RECT& box, bool centred);

}  // namespace plat
