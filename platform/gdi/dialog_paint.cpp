// Dialog painting.
//   PaintDialog, DrawWrappedText
#include "platform/gdi/dialog_paint.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/window_paint.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/mnemonic.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

namespace plat {
namespace {

// Paints dialog faces and their controls with ordinary GDI calls. PaintDialog draws a dialog and
// then its visible children, while PaintControl draws one window between BeginPaint and EndPaint;
// both end in DrawDialogFace or DrawControl. DrawControl works out the kind of window, prepares
// font and colours and fills a CONTROL_PAINT, which the painter for that kind reads. Painters ask
// the parent for a background brush by message and put edges and text on top of it; owner-drawn
// parts go back to the parent. The functions that measure text use the same width and
// line-breaking code on a tiny scratch surface.
const COLORREF kFace = RGB(212, 208, 200);
const COLORREF kLight = RGB(255, 255, 255);
const COLORREF kShadow = RGB(128, 128, 128);
const COLORREF kDark = RGB(64, 64, 64);
const COLORREF kGreyText = RGB(128, 128, 128);
const COLORREF kSelection = RGB(10, 36, 106);

// LineTo leaves out the end point, so callers pass one step beyond the last pixel they want. The
// pen is taken out of the dc before it is deleted, as GDI requires.
void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF color) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// FillRect leaves out the right and bottom edges. The brush is passed directly and not selected
// here, so it can be deleted at once.
void Fill(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// A raised (push button) or sunken (edit, list) two-tone edge.
void Edge3d(HDC dc, const RECT& r, bool raised) {
    const COLORREF tl = raised ? kLight : kShadow;
    const COLORREF br = raised ? kDark : kLight;
    // Each stroke stops one pixel short of its end, and the next begins there. The last one runs
    // to left - 1 so that it covers the bottom-left pixel, which therefore takes the bottom-right
    // colour.
    Line(dc, r.left, r.bottom - 1, r.left, r.top, tl);
    Line(dc, r.left, r.top, r.right - 1, r.top, tl);
    Line(dc, r.right - 1, r.top, r.right - 1, r.bottom - 1, br);
    Line(dc, r.right - 1, r.bottom - 1, r.left - 1, r.bottom - 1, br);
}

// Asks the dialog for an item's colours; fills the item with the brush it answers.
bool AskColours(HWND dialog, UINT message, HDC dc, HWND item, const RECT& r) {
    // The handler gets the dc itself, so it can also change the text colour for what is drawn
    // later.
    const LRESULT answer = SendMessage(dialog, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(item));
    auto brush = reinterpret_cast<HBRUSH>(answer);
    // An answer that has no colour as a GDI object is ignored. The brush belongs to the dialog and
    // is not deleted here. False tells the caller that the background is still its own to fill.
    if (answer != 0 && GetObjectColor(brush) != CLR_INVALID) {
        FillRect(dc, &r, brush);
        return true;
    }
    return false;
}

std::string ItemText(HWND item) { return GetWindowTextString(item); }

// kNone stands for a class this code does not know: PaintControl and DrawControl draw nothing for
// it.
enum class Look { kNone, kDialog, kStatic, kEdit, kButton, kCheckBox, kRadio, kGroupBox, kListBox, kComboBox };

// What a window looks like, from its class name and style, as the window layer knows it.
Look LookOf(HWND window, std::uint32_t style, bool* ownerDraw) {
    const std::string name = GetClassName(window);
    *ownerDraw = false;
    if (name == "#32770") return Look::kDialog;
    if (name == "Static") {
        *ownerDraw = (style & SS_TYPEMASK) == SS_OWNERDRAW;
        return Look::kStatic;
    }
    if (name == "Edit") return Look::kEdit;
    if (name == "Button") {
        // The button type is a number in the low bits, not a set of flags, so it is masked and
        // compared whole. Types without a case, BS_DEFPUSHBUTTON among them, are drawn as push
        // buttons.
        switch (style & BS_TYPEMASK) {
            case BS_CHECKBOX:
            case BS_AUTOCHECKBOX: return Look::kCheckBox;
            case BS_RADIOBUTTON:
            case BS_AUTORADIOBUTTON: return Look::kRadio;
            case BS_GROUPBOX: return Look::kGroupBox;
            case BS_OWNERDRAW: *ownerDraw = true; return Look::kButton;
            default: return Look::kButton;
        }
    }
    if (name == "ListBox") {
        *ownerDraw = (style & LBS_OWNERDRAWFIXED) != 0;
        return Look::kListBox;
    }
    if (name == "ComboBox") {
        *ownerDraw = (style & CBS_OWNERDRAWFIXED) != 0;
        return Look::kComboBox;
    }
    return Look::kNone;
}

std::string EntryText(HWND item, bool list, LRESULT i) {
    const LRESULT length = SendMessage(item, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    // One byte more than the length, for the terminating zero the control writes; a length of 5
    // needs 6, and the resize below cuts it back to 5. An error answer is negative and gives an
    // empty string.
    std::string s(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
    if (length > 0)
        SendMessage(item, list ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(std::max<LRESULT>(length, 0)));
    return s;
}

// Asks the parent to draw one owner-drawn item (or one entry of an owner-drawn list).
void AskToDraw(HWND parent, HWND item, HDC dc, UINT type, const RECT& r, int entry, UINT state) {
    DRAWITEMSTRUCT di;
    di.CtlType = type;
    di.CtlID = static_cast<UINT>(GetDlgCtrlID(item));
    // -1 marks a control drawn as a whole; the cast turns it into the largest UINT.
    di.itemID = static_cast<UINT>(entry);
    di.itemState = state;
    di.hwndItem = item;
    di.hDC = dc;
    di.rcItem = r;
    // Item data belongs to single entries. For a dropped list the caller passes the combo box and
    // its type, so the question goes to the combo box.
    if (entry >= 0)
        di.itemData = SendMessage(item, type == ODT_LISTBOX ? LB_GETITEMDATA : CB_GETITEMDATA, static_cast<WPARAM>(entry), 0);
    // The structure lives on this stack frame, so the parent may use it only while it handles the
    // message.
    SendMessage(parent, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
}

unsigned AlignOf(std::uint32_t style) {
    // The low two bits of static and edit styles share the values left 0, centre 1 and right 2, so
    // edits use this too. A value of 3 falls back to left.
    const std::uint32_t a = style & 3;
    return a == SS_CENTER ? TA_CENTER : a == SS_RIGHT ? TA_RIGHT : TA_LEFT;
}

int Width(HDC dc, const std::string& s) {
    SIZE e{};
    GetTextExtentPoint32(dc, s.data(), static_cast<int>(s.size()), &e);
    return e.cx;
}

// A line of dialog text at (x, y) in `align` with its '&' marks taken out and the marked
// letter underlined in the text colour.
void MnemonicTextOut(HDC dc, int x, int y, const std::string& text, unsigned align) {
    // A byte offset into the shown text, or -1 when no letter is marked.
    int underline = -1;
    const std::string shown = SplitMnemonic(text, &underline);
    SetTextAlign(dc, align | TA_TOP);
    TextOut(dc, x, y, shown.data(), static_cast<int>(shown.size()));
    SetTextAlign(dc, 0);
    if (underline < 0) return;
    // A marked letter may take several UTF-8 bytes; the end moves past the continuation bytes so
    // that the underline spans the whole character.
    size_t end = static_cast<size_t>(underline) + 1;
    while (end < shown.size() && (static_cast<unsigned char>(shown[end]) & 0xC0) == 0x80) ++end;
    const int total = Width(dc, shown);
    // Recovers the left edge from the anchor TextOut was given: a centred text 40 wide at x = 100
    // starts at 80.
    const int left = align == TA_CENTER ? x - total / 2 : align == TA_RIGHT ? x - total : x;
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    // The text up to the letter and the text including it are each measured from the start, giving
    // the underline's two ends.
    const int x0 = left + Width(dc, shown.substr(0, static_cast<size_t>(underline)));
    const int x1 = left + Width(dc, shown.substr(0, end));
    Line(dc, x0, y + tm.tmAscent + 1, x1, y + tm.tmAscent + 1, GetTextColor(dc));
}

// The selection (white on the selection colour) or, with none, the caret of a focused
// single-line edit whose text was drawn at (x, y) with `align`.
void DrawEditCaret(HDC dc, const std::string& text, const std::string& shown, bool password, int caret, int anchor,
                   int x, int y, unsigned align, const RECT& clip, const TEXTMETRIC& tm) {
    // Offsets in the text become offsets in what is shown ('*' for each character of a password).
    auto shownOffset = [&](int at) {
        if (!password) return at;
        int chars = 0;
        for (int i = 0; i < at; ++i) chars += (static_cast<unsigned char>(text[static_cast<size_t>(i)]) & 0xC0) != 0x80;
        return chars;
    };
    // The caret may stand before or after the anchor, depending on which way the selection was
    // made, so the two are sorted.
    const int from = shownOffset(std::min(caret, anchor));
    const int to = shownOffset(std::max(caret, anchor));
    const int total = Width(dc, shown);
    const int left = align == TA_CENTER ? x - total / 2 : align == TA_RIGHT ? x - total : x;
    const int fromX = left + Width(dc, shown.substr(0, static_cast<size_t>(from)));
    const int toX = left + Width(dc, shown.substr(0, static_cast<size_t>(to)));
    // Saved so that the narrowed clip and the changed text colour do not outlive this call.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    if (from != to) {
        // The edit has already drawn its text in the normal colour, so the selected stretch is
        // covered and written again in white.
        Fill(dc, RECT{fromX, y, toX, y + tm.tmHeight}, kSelection);
        SetTextColor(dc, kLight);
        const std::string part = shown.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
        TextOut(dc, fromX, y, part.data(), static_cast<int>(part.size()));
        SetTextColor(dc, RGB(0, 0, 0));
    } else {
        const int cx = shownOffset(caret) == from ? fromX : toX;
        Line(dc, cx, y, cx, y + tm.tmHeight - 1, RGB(0, 0, 0));
    }
    RestoreDC(dc, saved);
}

// The length of the longest start of `s` (whole UTF-8 characters, at least one) that fits.
template <typename Fits>
size_t FittingPrefix(const std::string& s, Fits fits) {
    // The first character is accepted without asking whether it fits. The result is therefore 0
    // just for an empty string, and a caller that cuts pieces off moves forward even in a box
    // narrower than one letter.
    size_t best = 0;
    for (size_t at = 0; at < s.size();) {
        size_t next = at + 1;
        while (next < s.size() && (static_cast<unsigned char>(s[next]) & 0xC0) == 0x80) ++next;
        if (best > 0 && !fits(s.substr(0, next))) break;
        best = next;
        at = next;
    }
    return best;
}

// Text broken into lines at blanks to fit the box's width, line breaks kept; a word wider than
// the box is broken inside. With
// `mnemonic` the '&' marks are taken out and the marked letter is underlined on its line.
int DrawTextLines(HDC dc, const std::string& text, const RECT& box, unsigned align, bool mnemonic) {
    // The marked letter travels through the breaking behind a byte that no text holds.
    constexpr char kMark = '\x01';
    std::string all = text;
    if (mnemonic) {
        int underline = -1;
        all = SplitMnemonic(text, &underline);
        // Breaking works on bytes and moves letters between lines, so the mark is put right before
        // its letter, where it stays through every cut.
        if (underline >= 0) all.insert(static_cast<size_t>(underline), 1, kMark);
    }
    // Lines are measured without the mark, which would otherwise count towards their width.
    auto unmarked = [&](const std::string& s) {
        std::string out = s;
        if (const size_t m = out.find(kMark); m != std::string::npos) out.erase(m, 1);
        return out;
    };
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    const int width = box.right - box.left;
    int y = box.top;
    const unsigned oldAlign = SetTextAlign(dc, align | TA_TOP);
    const int x = align == TA_CENTER ? (box.left + box.right) / 2 : align == TA_RIGHT ? box.right : box.left;
    // Writes one finished line and moves down by the font height, for empty lines too, so blank
    // paragraphs keep their space.
    auto emit = [&](const std::string& line) {
        const size_t m = line.find(kMark);
        if (m == std::string::npos) {
            SetTextAlign(dc, align | TA_TOP);
            TextOut(dc, x, y, line.data(), static_cast<int>(line.size()));
        } else {
            // Put back as a mark for the one-line writer: "&&" for each '&' of the line.
            std::string marked;
            // With the mark before B, the line A&B becomes "A&&&B": the doubled sign stands for a
            // plain '&' and the third marks the B.
            for (size_t i = 0; i < line.size(); ++i) {
                if (i == m) continue;
                if (i == m + 1) marked += '&';
                marked += line[i];
                if (line[i] == '&') marked += '&';
            }
            MnemonicTextOut(dc, x, y, marked, align);
        }
        y += tm.tmHeight;
    };
    auto fits = [&](const std::string& s) { return Width(dc, unmarked(s)) <= width; };
    size_t start = 0;
    // The <= lets empty text through once, so it still takes one line, and text ending in a line
    // break gets an empty last line.
    while (start <= all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        std::string paragraph = all.substr(start, end - start);
        // Text with CR LF breaks was split at the LF, which leaves the CR at the end of the
        // paragraph.
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
        std::string line;
        size_t p = 0;
        while (p < paragraph.size()) {
            size_t blank = paragraph.find(' ', p);
            if (blank == std::string::npos) blank = paragraph.size();
            const std::string word = paragraph.substr(p, blank - p);
            // A second blank in a row yields an empty word, which still adds its blank, so runs of
            // blanks inside a line survive. Blanks at the start of a paragraph are lost, because
            // an empty line takes the word alone.
            const std::string candidate = line.empty() ? word : line + " " + word;
            // An empty line takes any word, however wide; the loop below then breaks it.
            if (!line.empty() && !fits(candidate)) {
                emit(line);
                line = word;
            } else {
                line = candidate;
            }
            // A word wider than the box (a long path) is broken where the box ends.
            while (!fits(line)) {
                const size_t cut = FittingPrefix(line, [&](const std::string& s) { return fits(s); });
                // A single character wider than the box cannot be cut further. Leaving the loop
                // here keeps it from running for ever, and the character is drawn too wide.
                if (cut == 0 || cut >= line.size()) break;
                emit(line.substr(0, cut));
                line.erase(0, cut);
            }
            p = blank + 1;
        }
        // The last line of the paragraph, or its single empty one.
        emit(line);
        if (end == all.size()) break;
        start = end + 1;
    }
    SetTextAlign(dc, oldAlign);
    // The height used, a whole number of font heights, even when it goes beyond the box: nothing
    // here stops at box.bottom.
    return y - box.top;
}

// What the painters of the control kinds share: the control, where it is drawn and how it
// stands now.
struct CONTROL_PAINT {
    // Receives the colour and draw messages. For the dropped list of a combo box, PaintControl
    // passes the combo box's parent here.
    HWND parent;
    HWND item;
    HDC dc;
    // The client rectangle, so left and top are 0; several painters rely on that and use plain
    // offsets such as 2 or 4.
    RECT r;
    std::uint32_t style;
    bool ownerDraw;
    bool enabled;
    std::string text;
    // Measured with the font that DrawControl selected, the one the painters write in.
    TEXTMETRIC tm;
    // ODS_DISABLED or 0, ready to be combined with other item states.
    UINT disabledState;
};

// The area inside a one-pixel edge, where the dialog's brush is applied.
RECT Inner(const RECT& r) { return RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}; }

void DrawEdit(const CONTROL_PAINT& p) {
    HDC dc = p.dc;
    const RECT& r = p.r;
    const bool readOnly = (p.style & ES_READONLY) != 0;
    // The default ground goes down first, so the edit is filled even when the dialog offers no
    // brush; the edge comes last and stays on top.
    Fill(dc, r, readOnly || !p.enabled ? kFace : kLight);
    AskColours(p.parent, readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, dc, p.item, Inner(r));
    Edge3d(dc, r, false);
    const std::string shown = (p.style & ES_PASSWORD) ? std::string(p.text.size(), '*') : p.text;
    if (p.style & ES_MULTILINE) {
        const RECT box{r.left + 3, r.top + 2, r.right - 3, r.bottom - 2};
        // One pixel looser than the text box on each side. It is not undone, because nothing else
        // is drawn on this control afterwards.
        IntersectClipRect(dc, box.left - 1, box.top - 1, box.right + 1, box.bottom + 1);
        DrawAlignedText(dc, shown.c_str(), box, AlignOf(p.style));
        return;
    }
    const RECT clip{r.left + 2, r.top + 1, r.right - 2, r.bottom - 1};
    const unsigned align = AlignOf(p.style);
    const int x = align == TA_CENTER ? (r.left + r.right) / 2 : align == TA_RIGHT ? r.right - 3 : r.left + 3;
    // Centred vertically: a height of 20 and a font height of 13 give y = 3.
    const int y = (r.top + r.bottom - p.tm.tmHeight) / 2;
    SetTextAlign(dc, align | TA_TOP);
    ExtTextOut(dc, x, y, ETO_CLIPPED, &clip, shown.data(), static_cast<int>(shown.size()));
    SetTextAlign(dc, 0);
    int caret = 0;
    int anchor = 0;
    // A caret or selection appears just for the focused, enabled edit, and only when the window
    // layer can report its position.
    if (GetFocus() == p.item && p.enabled && GetEditCaret(p.item, &caret, &anchor))
        DrawEditCaret(dc, p.text, shown, (p.style & ES_PASSWORD) != 0, caret, anchor, x, y, align, clip, p.tm);
}

void DrawPushButton(const CONTROL_PAINT& p) {
    HDC dc = p.dc;
    const RECT& r = p.r;
    const bool pushed = (SendMessage(p.item, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
    Fill(dc, r, kFace);
    AskColours(p.parent, WM_CTLCOLORBTN, dc, p.item, Inner(r));
    if ((p.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
        // The default button wears a dark frame round its edge.
        Edge3d(dc, r, false);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(dc, pen);
        // With NULL_BRUSH, Rectangle draws the frame alone and leaves the face inside it
        // untouched.
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        SelectObject(dc, oldBrush);
        SelectObject(dc, old);
        DeleteObject(pen);
        // The usual edge moves one pixel inwards to make room for the frame.
        Edge3d(dc, Inner(r), !pushed);
    } else {
        Edge3d(dc, r, !pushed);
    }
    // A pushed button moves its caption one pixel right and down, along with the sunken edge.
    const int shift = pushed ? 1 : 0;
    MnemonicTextOut(dc, (r.left + r.right) / 2 + shift, (r.top + r.bottom - p.tm.tmHeight) / 2 + shift, p.text,
                    TA_CENTER);
}

void DrawGroupBox(const CONTROL_PAINT& p) {
    HDC dc = p.dc;
    const RECT& r = p.r;
    if (!AskColours(p.parent, WM_CTLCOLORSTATIC, dc, p.item, r)) Fill(dc, r, kFace);
    const int mid = p.tm.tmHeight / 2;
    // An etched frame from below the caption's middle, broken where the caption stands.
    const int gapRight = p.text.empty() ? 8 : 8 + Width(dc, SplitMnemonic(p.text, nullptr)) + 4;
    // The second pass repeats the frame in white, one pixel right and down, which makes the shadow
    // line look cut into the face.
    for (int pass = 0; pass < 2; ++pass) {
        const COLORREF c = pass == 0 ? kShadow : kLight;
        const int o = pass;
        Line(dc, r.left + o, mid + o, r.left + o, r.bottom - 2 + o, c);
        Line(dc, r.left + o, r.bottom - 2 + o, r.right - 2 + o, r.bottom - 2 + o, c);
        Line(dc, r.right - 2 + o, r.bottom - 2 + o, r.right - 2 + o, mid + o, c);
        // The top side comes in two pieces, one from the right edge back to the caption's end and
        // a short one at the left, so no line runs through the text.
        Line(dc, r.right - 2 + o, mid + o, gapRight + o, mid + o, c);
        Line(dc, r.left + o, mid + o, r.left + 6 + o, mid + o, c);
    }
    MnemonicTextOut(dc, r.left + 8, r.top, p.text, TA_LEFT);
}

// A check box's square of `box` pixels at `top`, with its tick when checked.
void DrawCheckSquare(HDC dc, int top, int box, bool checked) {
    // Uses the pen and the white brush that DrawCheckOrRadio has selected.
    Rectangle(dc, 0, top, box, top + box);
    if (!checked) return;
    // The same two strokes drawn twice, one row apart, for a tick two pixels thick.
    for (int i = 0; i < 2; ++i) {
        Line(dc, 3, top + 6 + i, 5, top + 8 + i, RGB(0, 0, 0));
        Line(dc, 5, top + 8 + i, 10, top + 3 + i, RGB(0, 0, 0));
    }
}

// A radio button's circle of `box` pixels at `top`, with its dot when checked; `white` is the
// brush selected before and after.
void DrawRadioCircle(HDC dc, int top, int box, bool checked, HBRUSH white) {
    Ellipse(dc, 0, top, box, top + box);
    if (!checked) return;
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    SelectObject(dc, black);
    // Without this the grey pen of the outer circle would also ring the dot. The caller puts its
    // old pen back afterwards.
    SelectObject(dc, GetStockObject(NULL_PEN));
    // A dot of 5 pixels in a circle of 13 leaves 4 on each side.
    Ellipse(dc, 4, top + 4, 9, top + 9);
    // Takes the black brush out of the dc, so that it can be deleted.
    SelectObject(dc, white);
    DeleteObject(black);
}

// A check box or a radio button: its mark beside its text.
void DrawCheckOrRadio(const CONTROL_PAINT& p, bool radio) {
    HDC dc = p.dc;
    const RECT& r = p.r;
    if (!AskColours(p.parent, WM_CTLCOLORSTATIC, dc, p.item, r)) Fill(dc, r, kFace);
    const int box = 13;
    const int top = (r.top + r.bottom - box) / 2;
    // Compared with BST_CHECKED exactly, so any other state is drawn as an empty box.
    const bool checked = SendMessage(p.item, BM_GETCHECK, 0, 0) == static_cast<LRESULT>(BST_CHECKED);
    HPEN pen = CreatePen(PS_SOLID, 1, kShadow);
    HBRUSH white = CreateSolidBrush(kLight);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, white);
    if (radio)
        DrawRadioCircle(dc, top, box, checked, white);
    else
        DrawCheckSquare(dc, top, box, checked);
    // Both old objects go back in before the new pen and brush are deleted.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(white);
    MnemonicTextOut(dc, box + 4, (r.top + r.bottom - p.tm.tmHeight) / 2, p.text, TA_LEFT);
}

struct ENTRY_COUNT {
    LRESULT count;
    // Negative when nothing is selected, so it matches no row of a list and fails the range test
    // of a combo box.
    LRESULT sel;
};

// The white, sunken field of a list box or a combo box; returns how many entries it holds
// and which is selected.
ENTRY_COUNT DrawEntryField(const CONTROL_PAINT& p, bool list) {
    Fill(p.dc, p.r, kLight);
    AskColours(p.parent, list ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT, p.dc, p.item, Inner(p.r));
    Edge3d(p.dc, p.r, false);
    const LRESULT count = SendMessage(p.item, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
    return ENTRY_COUNT{count, SendMessage(p.item, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0)};
}

void DrawListBox(const CONTROL_PAINT& p) {
    HDC dc = p.dc;
    const RECT& r = p.r;
    const auto [count, sel] = DrawEntryField(p, true);
    const RECT clip{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    // The rows the clicks and keys of the list count (ListRowHeight): drawn where they are taken.
    const int rowHeight = ListRowHeight();
    const LRESULT top = SendMessage(p.item, LB_GETTOPINDEX, 0, 0);
    // Starts at the first scrolled-in entry and stops once a row would begin below the control.
    // With top = 3 and rows of 16 pixels, entry 5 is drawn at y = 2 + 2 * 16 = 34.
    for (LRESULT i = std::max<LRESULT>(top, 0); i < count && 2 + (i - top) * rowHeight < r.bottom; ++i) {
        const int y = 2 + static_cast<int>(i - top) * rowHeight;
        // The last row is cut at the border, so its selection bar does not run over the edge.
        const RECT row{2, y, r.right - 2, std::min<int>(y + rowHeight, r.bottom - 2)};
        if (p.ownerDraw) {
            // A combo box's dropped list is drawn as the combo box's own entries.
            const HWND combo = DropListCombo(p.item);
            AskToDraw(p.parent, combo ? combo : p.item, dc, combo ? ODT_COMBOBOX : ODT_LISTBOX, row,
                      static_cast<int>(i), p.disabledState | (i == sel ? ODS_SELECTED : 0));
            continue;
        }
        const std::string s = EntryText(p.item, true, i);
        if (i == sel) {
            Fill(dc, row, kSelection);
            SetTextColor(dc, kLight);
        }
        ExtTextOut(dc, 4, y, ETO_CLIPPED, &clip, s.data(), static_cast<int>(s.size()));
        // Set back after each entry, or those following the selected one would be written in white
        // too.
        SetTextColor(dc, p.enabled ? RGB(0, 0, 0) : kGreyText);
    }
}

void DrawComboBox(const CONTROL_PAINT& p) {
    HDC dc = p.dc;
    const RECT& r = p.r;
    const auto [count, sel] = DrawEntryField(p, false);
    // At most 16 pixels, but no more than a third of a narrow box: a width of 30 gives 10.
    const int arrow = std::min(16, static_cast<int>(r.right - r.left) / 3);
    const RECT button{r.right - 1 - arrow, r.top + 1, r.right - 1, r.bottom - 1};
    Fill(dc, button, kFace);
    Edge3d(dc, button, true);
    const int cx = (button.left + button.right) / 2;
    const int cy = (button.top + button.bottom) / 2;
    // Four rows of 7, 5, 3 and 1 pixels form the downward arrow.
    for (int i = 0; i < 4; ++i) Line(dc, cx - 3 + i, cy - 1 + i, cx + 4 - i, cy - 1 + i, RGB(0, 0, 0));
    const RECT field{r.left + 2, r.top + 2, button.left, r.bottom - 2};
    if (p.ownerDraw) {
        // With no valid selection the parent is not asked, and the field stays blank.
        if (sel >= 0 && sel < count) AskToDraw(p.parent, p.item, dc, ODT_COMBOBOX, field, static_cast<int>(sel), p.disabledState);
        return;
    }
    // The box shows the selected entry; an editable combo whatever was typed.
    const std::string s = (p.style & 3) == CBS_DROPDOWNLIST && sel >= 0 && sel < count ? EntryText(p.item, false, sel) : p.text;
    ExtTextOut(dc, 4, (r.top + r.bottom - p.tm.tmHeight) / 2, ETO_CLIPPED, &field, s.data(), static_cast<int>(s.size()));
}

void DrawStatic(const CONTROL_PAINT& p) {
    // Without a brush of the dialog's the text stands on the dialog face.
    if (!AskColours(p.parent, WM_CTLCOLORSTATIC, p.dc, p.item, p.r)) Fill(p.dc, p.r, kFace);
    // With SS_NOPREFIX an '&' is ordinary text; otherwise it marks the letter to underline.
    if (p.style & SS_NOPREFIX)
        DrawAlignedText(p.dc, p.text.c_str(), p.r, AlignOf(p.style));
    else
        DrawTextLines(p.dc, p.text, p.r, AlignOf(p.style), true);
}

// Draws one control on `dc` (its own client coordinates) as it looks now.
void DrawControl(HWND parent, HWND item, HDC dc) {
    CONTROL_PAINT p{parent, item, dc, RECT{}, 0, false, false, {}, {}, 0};
    GetClientRect(item, &p.r);
    p.style = static_cast<std::uint32_t>(GetWindowLongPtr(item, GWL_STYLE));
    const Look look = LookOf(item, p.style, &p.ownerDraw);
    // Must come before GetTextMetrics below, or the metrics would describe another font.
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    // Text is drawn without a background of its own, so it does not cover the dialog's brush.
    SetBkMode(dc, TRANSPARENT);
    p.enabled = IsWindowEnabled(item);
    // Set before any painter asks the dialog for colours, so a text colour chosen by its handler
    // is not overwritten here.
    SetTextColor(dc, p.enabled ? RGB(0, 0, 0) : kGreyText);
    p.text = ItemText(item);
    GetTextMetrics(dc, &p.tm);
    p.disabledState = p.enabled ? 0 : ODS_DISABLED;

    // Owner-drawn statics and buttons are left entirely to the parent. Owner-drawn lists and combo
    // boxes go on to their painters, which draw the field themselves and hand over single entries.
    if (p.ownerDraw && (look == Look::kStatic || look == Look::kButton)) {
        AskToDraw(parent, item, dc, look == Look::kStatic ? ODT_STATIC : ODT_BUTTON, p.r, -1, p.disabledState);
        return;
    }
    switch (look) {
        case Look::kEdit: DrawEdit(p); break;
        case Look::kButton: DrawPushButton(p); break;
        case Look::kGroupBox: DrawGroupBox(p); break;
        case Look::kCheckBox: DrawCheckOrRadio(p, false); break;
        case Look::kRadio: DrawCheckOrRadio(p, true); break;
        case Look::kListBox: DrawListBox(p); break;
        case Look::kComboBox: DrawComboBox(p); break;
        case Look::kStatic: DrawStatic(p); break;
        default: break;
    }
}

void DrawDialogFace(HWND dialog, HDC dc) {
    RECT client{};
    GetClientRect(dialog, &client);
    Fill(dc, client, kFace);
    // The dialog is asked about itself, as both receiver and item. Its brush covers the whole
    // client area, so the edge is drawn afterwards.
    AskColours(dialog, WM_CTLCOLORDLG, dc, dialog, client);
    Edge3d(dc, client, true);
}

}  // namespace

int DrawWrappedText(HDC dc, const char* text, const RECT& box, bool centred) {
    return DrawAlignedText(dc, text, box, centred ? TA_CENTER : TA_LEFT);
}

// Takes '&' as plain text and returns the height used, or 0 without a dc or text.
int DrawAlignedText(HDC dc, const char* text, const RECT& box, unsigned align) {
    if (dc == nullptr || text == nullptr) return 0;
    return DrawTextLines(dc, text, box, align, false);
}

int DialogTextWidth(const std::string& text) {
    // One pixel is enough, because the surface serves to carry the font while the text is
    // measured.
    HSURFACE scratch = CreateImageSurface(1, 1, RGB(255, 255, 255));
    HDC dc = CreateSurfaceDC(scratch, 0, 0, RECT{0, 0, 1, 1});
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    // Measured as a single line: breaks are not followed, and an '&' counts with its own width.
    const int width = Width(dc, text);
    // The dc refers to the surface, so it is released first.
    ReleaseSurfaceDC(dc);
    DestroyImageSurface(scratch);
    return width;
}

int DialogTextWrappedHeight(const std::string& text, int width) {
    HSURFACE scratch = CreateImageSurface(1, 1, RGB(255, 255, 255));
    HDC dc = CreateSurfaceDC(scratch, 0, 0, RECT{0, 0, 1, 1});
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    // Runs the real line breaker with marks taken out, as DrawStatic does, so the height agrees
    // with what is painted at this width. The output falls on the scratch surface and is thrown
    // away. A width below 1 is raised to 1.
    const int height = DrawTextLines(dc, text, RECT{0, 0, std::max(width, 1), 1}, TA_LEFT, true);
    ReleaseSurfaceDC(dc);
    DestroyImageSurface(scratch);
    return height;
}

// The height of one line in the dialog font, the step by which DrawTextLines moves down.
int DialogTextHeight() {
    HSURFACE scratch = CreateImageSurface(1, 1, RGB(255, 255, 255));
    HDC dc = CreateSurfaceDC(scratch, 0, 0, RECT{0, 0, 1, 1});
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    ReleaseSurfaceDC(dc);
    DestroyImageSurface(scratch);
    return tm.tmHeight;
}

// False means that nothing was painted, for want of a window or a dc. The face goes first because
// it fills the whole client area and the controls stand on it.
bool PaintDialog(HWND dialog, HINSTANCE) {
    if (!IsWindow(dialog)) return false;
    HDC dc = GetDC(dialog);
    if (dc == nullptr) return false;
    DrawDialogFace(dialog, dc);
    ReleaseDC(dialog, dc);
    // Every shown child in order, whatever its id: labels that share id -1 each draw.
    for (HWND item : ChildWindows(dialog)) {
        if (!IsWindowVisible(item)) continue;
        HDC itemDc = GetDC(item);
        // A child without a dc is passed over, and the rest are still painted.
        if (itemDc == nullptr) continue;
        DrawControl(dialog, item, itemDc);
        ReleaseDC(item, itemDc);
    }
    return true;
}

void PaintControl(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc == nullptr) return;
    bool ownerDraw = false;
    // The look decides here between face, control and nothing; DrawControl works out the
    // owner-draw flag again for itself.
    const Look look = LookOf(window, static_cast<std::uint32_t>(GetWindowLongPtr(window, GWL_STYLE)), &ownerDraw);
    if (look == Look::kDialog)
        DrawDialogFace(window, dc);
    else if (look != Look::kNone) {
        // A dropped list asks its combo box's parent for colours and owner-drawn rows.
        const HWND combo = DropListCombo(window);
        DrawControl(GetParent(combo ? combo : window), window, dc);
    }
    // Pairs with BeginPaint for unknown classes too; otherwise their painting would stay open.
    EndPaint(window, &paint);
}

}  // namespace plat
