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
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

namespace plat {
namespace {

const COLORREF kFace = RGB(212, 208, 200);
const COLORREF kLight = RGB(255, 255, 255);
const COLORREF kShadow = RGB(128, 128, 128);
const COLORREF kDark = RGB(64, 64, 64);
const COLORREF kGreyText = RGB(128, 128, 128);
const COLORREF kSelection = RGB(10, 36, 106);

void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF color) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void Fill(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// A raised (push button) or sunken (edit, list) two-tone edge.
void Edge3d(HDC dc, const RECT& r, bool raised) {
    const COLORREF tl = raised ? kLight : kShadow;
    const COLORREF br = raised ? kDark : kLight;
    Line(dc, r.left, r.bottom - 1, r.left, r.top, tl);
    Line(dc, r.left, r.top, r.right - 1, r.top, tl);
    Line(dc, r.right - 1, r.top, r.right - 1, r.bottom - 1, br);
    Line(dc, r.right - 1, r.bottom - 1, r.left - 1, r.bottom - 1, br);
}

// Asks the dialog for an item's colours; fills the item with the brush it answers.
bool AskColours(HWND dialog, UINT message, HDC dc, HWND item, const RECT& r) {
    const LRESULT answer = SendMessage(dialog, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(item));
    auto brush = reinterpret_cast<HBRUSH>(answer);
    if (answer != 0 && GetObjectColor(brush) != CLR_INVALID) {
        FillRect(dc, &r, brush);
        return true;
    }
    return false;
}

std::string ItemText(HWND item) { return GetWindowTextString(item); }

void PaintItem(HWND dialog, const RES_DIALOG_ITEM& layout, HWND item) {
    if (!IsWindowVisible(item)) return;
    HDC dc = GetDC(item);
    if (dc == nullptr) return;
    RECT r{};
    GetClientRect(item, &r);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    const bool enabled = IsWindowEnabled(item);
    SetTextColor(dc, enabled ? RGB(0, 0, 0) : kGreyText);
    const std::string text = ItemText(item);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);

    if (layout.flags & kResOwnerDraw) {
        DRAWITEMSTRUCT di;
        di.CtlType = layout.kind == kResStatic ? ODT_STATIC : ODT_BUTTON;
        di.CtlID = static_cast<UINT>(layout.id);
        di.hwndItem = item;
        di.hDC = dc;
        di.rcItem = r;
        SendMessage(dialog, WM_DRAWITEM, static_cast<WPARAM>(layout.id), reinterpret_cast<LPARAM>(&di));
        ReleaseDC(item, dc);
        return;
    }
    switch (layout.kind) {
        case kResEdit: {
            Fill(dc, r, (layout.flags & kResReadOnly) || !enabled ? kFace : kLight);
            AskColours(dialog, WM_CTLCOLOREDIT, dc, item, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
            Edge3d(dc, r, false);
            const RECT clip{r.left + 2, r.top + 1, r.right - 2, r.bottom - 1};
            ExtTextOut(dc, r.left + 3, (r.top + r.bottom - tm.tmHeight) / 2, ETO_CLIPPED, &clip, text.data(),
                       static_cast<int>(text.size()));
            break;
        }
        case kResButton: {
            Fill(dc, r, kFace);
            AskColours(dialog, WM_CTLCOLORBTN, dc, item, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
            Edge3d(dc, r, true);
            SetTextAlign(dc, TA_CENTER | TA_TOP);
            TextOut(dc, (r.left + r.right) / 2, (r.top + r.bottom - tm.tmHeight) / 2, text.data(),
                    static_cast<int>(text.size()));
            SetTextAlign(dc, 0);
            break;
        }
        case kResCheckBox:
        case kResRadioButton: {
            AskColours(dialog, WM_CTLCOLORSTATIC, dc, item, r);
            const int box = 13;
            const int top = (r.top + r.bottom - box) / 2;
            const bool checked = IsDlgButtonChecked(dialog, layout.id) == BST_CHECKED;
            HPEN pen = CreatePen(PS_SOLID, 1, kShadow);
            HBRUSH white = CreateSolidBrush(kLight);
            HGDIOBJ oldPen = SelectObject(dc, pen);
            HGDIOBJ oldBrush = SelectObject(dc, white);
            if (layout.kind == kResCheckBox) {
                Rectangle(dc, 0, top, box, top + box);
                if (checked) {
                    for (int i = 0; i < 2; ++i) {
                        Line(dc, 3, top + 6 + i, 5, top + 8 + i, RGB(0, 0, 0));
                        Line(dc, 5, top + 8 + i, 10, top + 3 + i, RGB(0, 0, 0));
                    }
                }
            } else {
                Ellipse(dc, 0, top, box, top + box);
                if (checked) {
                    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
                    SelectObject(dc, black);
                    SelectObject(dc, GetStockObject(NULL_PEN));
                    Ellipse(dc, 4, top + 4, 9, top + 9);
                    SelectObject(dc, white);
                    DeleteObject(black);
                }
            }
            SelectObject(dc, oldPen);
            SelectObject(dc, oldBrush);
            DeleteObject(pen);
            DeleteObject(white);
            TextOut(dc, box + 4, (r.top + r.bottom - tm.tmHeight) / 2, text.data(), static_cast<int>(text.size()));
            break;
        }
        case kResListBox:
        case kResComboBox: {
            const bool list = layout.kind == kResListBox;
            Fill(dc, r, kLight);
            AskColours(dialog, list ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT, dc, item,
                       RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
            Edge3d(dc, r, false);
            const LRESULT count = SendMessage(item, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
            const LRESULT sel = SendMessage(item, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
            auto textAt = [&](LRESULT i) {
                const LRESULT length = SendMessage(item, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
                std::string s(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
                if (length > 0) {
                    SendMessage(item, list ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(i),
                                reinterpret_cast<LPARAM>(s.data()));
                }
                s.resize(static_cast<size_t>(std::max<LRESULT>(length, 0)));
                return s;
            };
            const RECT clip{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
            if (list) {
                const int rowHeight = tm.tmHeight + 1;
                for (LRESULT i = 0; i < count && 2 + i * rowHeight < r.bottom; ++i) {
                    const int y = 2 + static_cast<int>(i) * rowHeight;
                    const std::string s = textAt(i);
                    if (i == sel) {
                        Fill(dc, RECT{2, y, r.right - 2, std::min<int>(y + rowHeight, r.bottom - 2)}, kSelection);
                        SetTextColor(dc, kLight);
                    }
                    ExtTextOut(dc, 4, y, ETO_CLIPPED, &clip, s.data(), static_cast<int>(s.size()));
                    SetTextColor(dc, enabled ? RGB(0, 0, 0) : kGreyText);
                }
            } else {
                const int arrow = std::min(16, static_cast<int>(r.right - r.left) / 3);
                const RECT button{r.right - 1 - arrow, r.top + 1, r.right - 1, r.bottom - 1};
                Fill(dc, button, kFace);
                Edge3d(dc, button, true);
                const int cx = (button.left + button.right) / 2;
                const int cy = (button.top + button.bottom) / 2;
                for (int i = 0; i < 4; ++i) Line(dc, cx - 3 + i, cy - 1 + i, cx + 4 - i, cy - 1 + i, RGB(0, 0, 0));
                if (sel >= 0 && sel < count) {
                    const std::string s = textAt(sel);
                    const RECT textClip{r.left + 2, r.top + 2, button.left, r.bottom - 2};
                    ExtTextOut(dc, 4, (r.top + r.bottom - tm.tmHeight) / 2, ETO_CLIPPED, &textClip, s.data(),
                               static_cast<int>(s.size()));
                }
            }
            break;
        }
        default: {  // static text
            AskColours(dialog, WM_CTLCOLORSTATIC, dc, item, r);
            DrawWrappedText(dc, text.c_str(), r, false);
            break;
        }
    }
    ReleaseDC(item, dc);
}

}  // namespace

int DrawWrappedText(HDC dc, const char* text, const RECT& box, bool centred) {
    if (dc == nullptr || text == nullptr) return 0;
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    const int width = box.right - box.left;
    int y = box.top;
    const unsigned oldAlign = SetTextAlign(dc, centred ? (TA_CENTER | TA_TOP) : (TA_LEFT | TA_TOP));
    const int x = centred ? (box.left + box.right) / 2 : box.left;
    auto emit = [&](const std::string& line) {
        TextOut(dc, x, y, line.data(), static_cast<int>(line.size()));
        y += tm.tmHeight;
    };
    auto fits = [&](const std::string& s) {
        SIZE e{};
        GetTextExtentPoint32(dc, s.data(), static_cast<int>(s.size()), &e);
        return e.cx <= width;
    };
    const std::string all = text;
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        std::string paragraph = all.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
        std::string line;
        size_t p = 0;
        while (p < paragraph.size()) {
            size_t blank = paragraph.find(' ', p);
            if (blank == std::string::npos) blank = paragraph.size();
            const std::string word = paragraph.substr(p, blank - p);
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && !fits(candidate)) {
                emit(line);
                line = word;
            } else {
                line = candidate;
            }
            p = blank + 1;
        }
        emit(line);
        if (end == all.size()) break;
        start = end + 1;
    }
    SetTextAlign(dc, oldAlign);
    return y - box.top;
}

bool PaintDialog(HWND dialog, HINSTANCE module) {
    if (!IsWindow(dialog)) return false;
    const RES_DIALOG* t = FindDialogTemplate(module != nullptr ? module : GetModuleHandle(nullptr),
                                             ModalDialogTemplateId(dialog));
    if (t == nullptr) return false;
    HDC dc = GetDC(dialog);
    if (dc == nullptr) return false;
    RECT client{};
    GetClientRect(dialog, &client);
    Fill(dc, client, kFace);
    AskColours(dialog, WM_CTLCOLORDLG, dc, dialog, client);
    Edge3d(dc, client, true);
    ReleaseDC(dialog, dc);
    for (int i = 0; i < t->itemCount; ++i) {
        HWND item = GetDlgItem(dialog, t->items[i].id);
        if (item != nullptr) PaintItem(dialog, t->items[i], item);
    }
    return true;
}

}  // namespace plat
