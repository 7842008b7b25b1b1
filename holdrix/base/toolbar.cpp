// The toolbar object: buttons, painting, the hover frame and the mouse.
//   CreateToolbar, DestroyToolbar, ShowToolbar, SetToolbarRect, AddToolbarButton,
//   AddToolbarButtonSets, SetButtonImageSet, SetButtonState, GetButtonState,
//   ClearButtonOffsets, SetButtonOffset, AttachToolbarCombo, FillToolbarCombo,
//   GetToolbarComboSel, SetToolbarComboSel, PaintToolbar, ToolbarMouse,
//   FindToolbarByWindow, ToolbarWndProc, ForEachToolbarBitmap
#include "holdrix/base/toolbar.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "holdrix/base/frame_state.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/hover_labels.h"
#include "holdrix/base/run_control.h"
#include "holdrix/base/settings.h"
#include "holdrix/base/toolbar_bitmap_cache.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/window_paint.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace {

// 0x40000000 is WS_CHILD and 0x02000000 is WS_CLIPCHILDREN, so painting leaves out the areas
// covered by child windows. WS_VISIBLE is not set: the window stays hidden until it is shown, as
// ShowToolbar does.
constexpr std::uint32_t kToolbarStyle = 0x42000000u;  // hidden child that clips its siblings
// Settings colour ids of the toolbar.
constexpr int kToolbarColor = 75;
// Used for the toolbar's own frame line and the group rectangles as well as for the top and left
// of a pressed button.
constexpr int kEdgeDark = 76;
constexpr int kEdgeLight = 18;
constexpr int kFrameBottomRight = 78;
constexpr int kFrameTopLeft = 77;

// The registry that links a window handle back to its record. CreateToolbar adds to it,
// DestroyToolbar removes, and FindToolbarByWindow and ForEachToolbarBitmap walk it. It holds plain
// pointers and owns nothing.
std::vector<TOOLBAR_TYPE*>& LiveToolbars() {
    static std::vector<TOOLBAR_TYPE*> all;
    return all;
}

// The id is narrowed to 16 bits just as AddButton stores it, so 40000 is compared as -25536 on
// both sides. With duplicate ids the button added first wins. A null toolbar counts as an absent
// button, which spares the callers their own check.
TOOLBAR_BUTTON* FindButton(TOOLBAR_TYPE* toolbar, int commandId) {
    if (toolbar == nullptr) return nullptr;
    for (TOOLBAR_BUTTON* b = toolbar->buttons; b != nullptr; b = b->next) {
        if (b->commandId == static_cast<std::int16_t>(commandId)) return b;
    }
    return nullptr;
}

// The offset is added at drawing and hit testing time and the stored rectangle stays as created.
// Painting, invalidating and the mouse must go through here, or a moved button would react
// somewhere other than where it is seen.
plat::RECT Shifted(const TOOLBAR_BUTTON* b) {
    return plat::RECT{b->rect.left + b->offset.x, b->rect.top + b->offset.y, b->rect.right + b->offset.x,
                      b->rect.bottom + b->offset.y};
}

// Leaves the pen selected and does not return the old one, so callers save the DC's pen beforehand
// and put it back.
void SelectPenOf(plat::HDC dc, int colorId) {
    plat::HPEN pen = GetPenByColor(SettingsColor(colorId));
    plat::SelectObject(dc, pen != nullptr ? pen : plat::GetStockObject(plat::BLACK_PEN));
}

// The one-pixel edge of a rectangle: top and left in one colour, bottom and right in another.
void Edge(plat::HDC dc, const plat::RECT& r, int topLeft, int bottomRight) {
    // LineTo leaves out its end point, which is why the lines run one pixel further. For a
    // rectangle 10,10 to 20,20 the bottom row is y 19 and the right column x 19. The top and left
    // lines come second and so win the two shared corners.
    SelectPenOf(dc, bottomRight);
    plat::MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    plat::LineTo(dc, r.right - 1, r.bottom - 1);
    plat::LineTo(dc, r.right - 1, r.top - 1);
    SelectPenOf(dc, topLeft);
    plat::MoveToEx(dc, r.right - 1, r.top, nullptr);
    plat::LineTo(dc, r.left, r.top);
    plat::LineTo(dc, r.left, r.bottom);
}

// Draws straight to the window, outside WM_PAINT, so the frame follows the mouse without a
// repaint. Hiding means redrawing the edge in the toolbar's face colour. The caller keeps
// frameShown in step.
void DrawHoverFrame(TOOLBAR_TYPE* toolbar, const TOOLBAR_BUTTON* b, bool show) {
    plat::HDC dc = plat::GetDC(toolbar->window);
    if (dc == nullptr) return;
    plat::HGDIOBJ oldPen = plat::GetCurrentObject(dc, plat::OBJ_PEN);
    if (show) {
        Edge(dc, Shifted(b), kFrameTopLeft, kFrameBottomRight);
    } else {
        Edge(dc, Shifted(b), kToolbarColor, kToolbarColor);
    }
    plat::SelectObject(dc, oldPen);
    plat::ReleaseDC(toolbar->window, dc);
}

void RepaintButton(TOOLBAR_TYPE* toolbar, const TOOLBAR_BUTTON* b) {
    if (toolbar->window == nullptr) return;
    const plat::RECT r = Shifted(b);
    // No background erase is asked for, since PaintToolbar fills the face itself; erasing first
    // would add flicker.
    plat::InvalidateRect(toolbar->window, &r, false);
}

plat::HBITMAP ImageFor(const TOOLBAR_BUTTON* b) {
    // Clamped because the value indexes the array directly; SetButtonImageSet already refuses
    // numbers outside 0 to 2.
    const int set = std::clamp<int>(b->imageSet, 0, 2);
    // Up takes image 0, down image 1 and the remaining states image 2. PaintToolbar skips hidden
    // buttons before it gets here.
    const int which = b->state == kButtonUp ? 0 : b->state == kButtonDown ? 1 : 2;
    return b->bitmaps[set][which];
}

// Shared by both public add functions. It loads nine images, sizes the button from the first,
// appends it to the list and moves the layout values on.
int AddButton(TOOLBAR_TYPE* toolbar, const char* label, int commandId, plat::LPARAM value, int kind, int state,
              const int ids[9], int x, int y, plat::POINT* size) {
    if (toolbar == nullptr) return 0;
    auto* b = new (std::nothrow) TOOLBAR_BUTTON;
    if (b == nullptr) return 0;
    b->kind = static_cast<std::int16_t>(kind);
    b->state = static_cast<std::int16_t>(state);
    b->commandId = static_cast<std::int16_t>(commandId);
    b->value = value;
    b->toolbarWindow = toolbar->window;
    for (int set = 0; set < 3; ++set) {
        // The ids lie set by set: set 1 with image 2 reads ids[5], the disabled image of the
        // second set.
        for (int i = 0; i < 3; ++i) b->bitmaps[set][i] = GetToolbarBitmap(toolbar->instance, ids[set * 3 + i]);
    }
    if (label != nullptr) {
        b->hasLabel = 1;
        // Cuts the label to 40 characters plus the terminating zero.
        std::snprintf(b->label, sizeof b->label, "%s", label);
    }
    plat::SIZE bitmap{};
    plat::GetBitmapSize(b->bitmaps[0][0], &bitmap);
    // The extra pixels leave room for the edge around the image. A 24 by 22 bitmap at 4,2 gives
    // the rectangle 4,2 to 30,27, then size 31,28, nextX 32 and a height of at least 29.
    b->rect = plat::RECT{x, y, x + bitmap.cx + 2, y + bitmap.cy + 3};
    // Walks to the last link and appends there. List order matters: PaintToolbar finds groups by
    // it and ToolbarMouse stops a release at the first matching button.
    TOOLBAR_BUTTON** tail = &toolbar->buttons;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = b;
    if (size != nullptr) *size = plat::POINT{b->rect.right + 1, b->rect.bottom + 1};
    // Follows the button added last, even if it lies further left than earlier ones, while the
    // height can only grow.
    toolbar->nextX = b->rect.right + 2;
    toolbar->height = std::max(toolbar->height, static_cast<int>(b->rect.bottom + 2));
    return 1;
}

}  // namespace

// The same bitmap can be visited several times, as AddToolbarButton puts one set of ids into three
// image sets, so the visitor must cope with repeats. It must not create or destroy toolbars, which
// would change the list being walked.
void ForEachToolbarBitmap(void (*visit)(plat::HBITMAP, void*), void* context) {
    for (TOOLBAR_TYPE* t : LiveToolbars()) {
        for (TOOLBAR_BUTTON* b = t->buttons; b != nullptr; b = b->next) {
            for (auto& set : b->bitmaps) {
                for (plat::HBITMAP bitmap : set) {
                    if (bitmap != nullptr) visit(bitmap, context);
                }
            }
        }
    }
}

// Null means the record could not be allocated. If the window fails, the record is still returned
// with a null window. The caller ends its life with DestroyToolbar.
TOOLBAR_TYPE* CreateToolbar(plat::HINSTANCE instance, plat::HWND owner) {
    auto* toolbar = new (std::nothrow) TOOLBAR_TYPE;
    if (toolbar == nullptr) return nullptr;
    toolbar->instance = instance;
    toolbar->shown = 1;
    // Created with no size; SetToolbarRect gives it one. Messages sent during this call find no
    // toolbar in the registry yet, which PaintToolbar and ToolbarMouse accept as null.
    toolbar->window = plat::CreateWindow(kToolbarClass, "", kToolbarStyle, 0, 0, 0, 0, owner, nullptr, instance, nullptr);
    LiveToolbars().push_back(toolbar);
    return toolbar;
}

void DestroyToolbar(TOOLBAR_TYPE* toolbar) {
    if (toolbar == nullptr) return;
    // Must come first: the hover code has been handed pointers to these buttons, and they are
    // about to be deleted.
    ForgetHoverButtons(toolbar);
    auto& all = LiveToolbars();
    // Taken off the list before the window goes, so messages sent by DestroyWindow cannot find the
    // half-freed record.
    all.erase(std::remove(all.begin(), all.end(), toolbar), all.end());
    // The bitmaps belong to the bitmap cache, which frees them.
    for (TOOLBAR_BUTTON* b = toolbar->buttons; b != nullptr;) {
        // Read before the delete, since the link lives inside the button.
        TOOLBAR_BUTTON* next = b->next;
        delete b;
        b = next;
    }
    delete[] toolbar->captions;
    if (toolbar->window != nullptr) plat::DestroyWindow(toolbar->window);
    delete toolbar;
}

void ShowToolbar(TOOLBAR_TYPE* toolbar, bool show) {
    if (toolbar == nullptr || toolbar->window == nullptr) return;
    if (show) {
        plat::ShowWindow(toolbar->window, plat::SW_SHOW);
        plat::InvalidateRect(toolbar->window, nullptr, true);
    } else {
        plat::ShowWindow(toolbar->window, plat::SW_HIDE);
    }
}

int SetToolbarRect(TOOLBAR_TYPE* toolbar, int left, int top, int right, int bottom) {
    if (toolbar == nullptr) return 0;
    toolbar->rect = plat::RECT{left, top, right, bottom};
    // The window is three pixels taller than the rectangle kept in the record: top 0 and bottom 30
    // give a height of 33.
    plat::MoveWindow(toolbar->window, left, top, right - left, bottom - top + 3, true);
    return 1;
}

int AddToolbarButton(TOOLBAR_TYPE* toolbar, const char* label, int commandId, plat::LPARAM value, int kind,
                     int state, int bitmapUp, int bitmapDown, int bitmapDisabled, int x, int y, plat::POINT* size) {
    // Fills the three image sets with the same ids, so choosing another set for such a button does
    // not change its look.
    const int ids[9] = {bitmapUp, bitmapDown, bitmapDisabled, bitmapUp, bitmapDown,
                        bitmapDisabled, bitmapUp, bitmapDown, bitmapDisabled};
    return AddButton(toolbar, label, commandId, value, kind, state, ids, x, y, size);
}

int AddToolbarButtonSets(TOOLBAR_TYPE* toolbar, const char* label, int commandId, plat::LPARAM value, int kind,
                         int state, const int bitmaps[9], int x, int y, plat::POINT* size) {
    // Checked here because AddButton reads nine ids without a test of its own.
    if (bitmaps == nullptr) return 0;
    return AddButton(toolbar, label, commandId, value, kind, state, bitmaps, x, y, size);
}

// Returns 1 even when the button is absent or the set is out of range; in those cases nothing
// changes.
int SetButtonImageSet(TOOLBAR_TYPE* toolbar, int commandId, int set) {
    TOOLBAR_BUTTON* b = FindButton(toolbar, commandId);
    if (b != nullptr && set >= 0 && set <= 2) {
        b->imageSet = static_cast<std::int16_t>(set);
        RepaintButton(toolbar, b);
    }
    return 1;
}

// Changes the look and nothing else: no command is posted, unlike a click through ToolbarMouse.
// Setting the state it already has causes no repaint.
int SetButtonState(TOOLBAR_TYPE* toolbar, int commandId, int state) {
    TOOLBAR_BUTTON* b = FindButton(toolbar, commandId);
    if (b == nullptr) return 0;
    const int previous = b->state;
    b->state = static_cast<std::int16_t>(state);
    if (previous != state) RepaintButton(toolbar, b);
    return previous;
}

int GetButtonState(TOOLBAR_TYPE* toolbar, int commandId) {
    TOOLBAR_BUTTON* b = FindButton(toolbar, commandId);
    // The states start at 2, so 0 cannot be mistaken for one of them.
    return b != nullptr ? b->state : 0;
}

// Like SetButtonOffset, this does not repaint. The buttons react at their new place at once but
// are drawn there at the next paint, so the caller must invalidate the toolbar.
int ClearButtonOffsets(TOOLBAR_TYPE* toolbar) {
    if (toolbar == nullptr) return 1;
    for (TOOLBAR_BUTTON* b = toolbar->buttons; b != nullptr; b = b->next) b->offset = plat::POINT{};
    return 1;
}

int SetButtonOffset(TOOLBAR_TYPE* toolbar, int commandId, int x, int y) {
    TOOLBAR_BUTTON* b = FindButton(toolbar, commandId);
    if (b == nullptr) return 0;
    b->offset = plat::POINT{x, y};
    return 1;
}

// Stores the handle alone. Entries filled in earlier are not passed on, so attach the combo before
// calling FillToolbarCombo.
int AttachToolbarCombo(TOOLBAR_TYPE* toolbar, int commandId, plat::HWND combo) {
    TOOLBAR_BUTTON* b = FindButton(toolbar, commandId);
    if (b == nullptr) return 0;
    b->combo = combo;
    return 1;
}

// Keeps a copy of the entries in the button and mirrors them to the combo if one is attached. The
// texts must end with a null pointer; a null list empties both.
int FillToolbarCombo(TOOLBAR_TYPE* toolbar, int commandId, const char* const* texts) {
    TOOLBAR_BUTTON* b = FindButton(toolbar, commandId);
    if (b == nullptr) return 0;
    b->comboEntries.clear();
    if (b->combo != nullptr) plat::SendMessage(b->combo, plat::CB_RESETCONTENT, 0, 0);
    for (const char* const* t = texts; t != nullptr && *t != nullptr; ++t) {
        b->comboEntries.emplace_back(*t);
        if (b->combo != nullptr) plat::SendMessage(b->combo, plat::CB_ADDSTRING, 0, reinterpret_cast<plat::LPARAM>(*t));
    }
    // The first entry becomes the choice, or -1 when the list is empty. CB_SETCURSEL sends no
    // CBN_SELCHANGE, so filling does not trigger the eventKindChosen hook.
    b->comboSel = b->comboEntries.empty() ? -1 : 0;
    if (b->combo != nullptr) plat::SendMessage(b->combo, plat::CB_SETCURSEL, 0, 0);
    return 1;
}

int GetToolbarComboSel(TOOLBAR_TYPE* toolbar, int commandId) {
    TOOLBAR_BUTTON* b = FindButton(toolbar, commandId);
    if (b == nullptr) return -1;
    // The combo is asked first because a choice made by the user is not written to comboSel. The
    // stored value serves buttons without a combo.
    if (b->combo != nullptr) return static_cast<int>(plat::SendMessage(b->combo, plat::CB_GETCURSEL, 0, 0));
    return b->comboSel;
}

int SetToolbarComboSel(TOOLBAR_TYPE* toolbar, int commandId, int index) {
    TOOLBAR_BUTTON* b = FindButton(toolbar, commandId);
    if (b == nullptr) return -1;
    // An index outside the entries is stored and returned as -1: with three entries, 5 gives -1.
    // The entries counted are those given to FillToolbarCombo.
    b->comboSel = (index >= 0 && index < static_cast<int>(b->comboEntries.size())) ? index : -1;
    if (b->combo != nullptr) plat::SendMessage(b->combo, plat::CB_SETCURSEL, static_cast<plat::WPARAM>(index), 0);
    return b->comboSel;
}

// Paints from back to front: face, frame line, groups and buttons in list order, then captions. It
// also updates button fields, so it is more than drawing: see the handling of raised buttons
// below.
void PaintToolbar(TOOLBAR_TYPE* toolbar, plat::HDC dc) {
    if (toolbar == nullptr || dc == nullptr) return;
    plat::RECT client{};
    plat::GetClientRect(toolbar->window, &client);
    plat::HBRUSH face = GetBrushByColor(SettingsColor(kToolbarColor));
    if (face != nullptr) plat::FillRect(dc, &client, face);
    plat::HGDIOBJ oldPen = plat::GetCurrentObject(dc, plat::OBJ_PEN);
    plat::HGDIOBJ oldBrush = plat::GetCurrentObject(dc, plat::OBJ_BRUSH);
    // A frame line along the top, left and bottom edges.
    SelectPenOf(dc, kEdgeDark);
    // Starts at the right end and runs round the left side, so the right side stays open.
    plat::MoveToEx(dc, client.right, client.top, nullptr);
    plat::LineTo(dc, client.left, client.top);
    plat::LineTo(dc, client.left, client.bottom - 1);
    plat::LineTo(dc, client.right, client.bottom - 1);

    // One memory DC serves the whole loop; the images are selected into it in turn.
    plat::HDC memory = plat::CreateCompatibleDC(dc);
    const TOOLBAR_BUTTON* groupStart = nullptr;
    for (TOOLBAR_BUTTON* b = toolbar->buttons; b != nullptr; b = b->next) {
        // A group runs from a button with value 1 to the next one with value 2. A second 1 before
        // that moves the start, and a 2 without a start draws nothing.
        if (b->value == 1) groupStart = b;
        if (b->value == 2 && groupStart != nullptr) {
            // One rectangle around the group, from its first button to this one.
            plat::RECT g = Shifted(groupStart);
            // Grows the rectangle over the buttons between the two, offsets included. The closing
            // button is later in the list than the start, so the loop reaches it.
            for (const TOOLBAR_BUTTON* m = groupStart; m != nullptr; m = m->next) {
                const plat::RECT r = Shifted(m);
                g.left = std::min(g.left, r.left);
                g.top = std::min(g.top, r.top);
                g.right = std::max(g.right, r.right);
                g.bottom = std::max(g.bottom, r.bottom);
                if (m == b) break;
            }
            SelectPenOf(dc, kEdgeDark);
            // The hollow brush keeps Rectangle from filling the inside, which would wipe out the
            // group's buttons drawn in earlier rounds.
            plat::SelectObject(dc, plat::GetStockObject(plat::NULL_BRUSH));
            // Rectangle leaves out its right and bottom edge. Buttons spanning 4,2 to 58,27 give
            // the call 3,1 to 59,28, whose outline lies just outside them.
            plat::Rectangle(dc, g.left - 1, g.top - 1, g.right + 1, g.bottom + 1);
            groupStart = nullptr;
        }
        // Tested after the group code, so a hidden button still opens or closes a group and still
        // counts towards its size.
        if (b->state == kButtonHidden) continue;
        const plat::RECT r = Shifted(b);
        plat::HBITMAP image = ImageFor(b);
        plat::SIZE size{};
        if (image != nullptr && plat::GetBitmapSize(image, &size)) {
            plat::HGDIOBJ old = plat::SelectObject(memory, image);
            // Drawn one pixel in from the corner, which leaves the button's edge free.
            plat::BitBlt(dc, r.left + 1, r.top + 1, size.cx, size.cy, memory, 0, 0, plat::SRCCOPY);
            // Takes the image out again: a bitmap can be selected into just one DC at a time, and
            // it must be out before the memory DC is deleted.
            plat::SelectObject(memory, old);
        }
        if (b->state == kButtonDown) {
            Edge(dc, r, kEdgeDark, kEdgeLight);
        } else if (b->state == kButtonUp) {
            // This paints over a hover frame, so the flag is cleared with it; the next mouse
            // message over the button draws the frame again. Disabled buttons get no edge.
            Edge(dc, r, kToolbarColor, kToolbarColor);
            b->frameShown = 0;
            // The mark is used up by the first paint that shows the button raised again, so hover
            // labels are switched back on once per mark.
            if (b->pressedMark) {
                b->pressedMark = 0;
                EnableHoverLabels();
            }
        }
    }
    plat::DeleteDC(memory);
    plat::SelectObject(dc, oldPen);
    plat::SelectObject(dc, oldBrush);

    if (toolbar->captions != nullptr) {
        const int oldMode = plat::SetBkMode(dc, plat::TRANSPARENT);
        plat::HGDIOBJ oldFont = plat::GetCurrentObject(dc, plat::OBJ_FONT);
        // The list needs a closing entry with x of 0 or less, otherwise the loop runs past the
        // array. A caption therefore cannot start at x 0.
        for (const TOOLBAR_CAPTION* c = toolbar->captions; c->x > 0; ++c) {
            plat::HFONT font = GetFontById(c->fontId);
            // When the font is missing, the caption uses whichever font was selected before it.
            if (font != nullptr) plat::SelectObject(dc, font);
            // The length is bounded because a text of 40 characters fills the array without a
            // terminating zero.
            plat::TextOut(dc, c->x, c->y, c->text, static_cast<int>(strnlen(c->text, sizeof c->text)));
        }
        plat::SelectObject(dc, oldFont);
        plat::SetBkMode(dc, oldMode);
    }
}

// One pass over the buttons updates hover frames and handles a press; a release is remembered as
// the hit and carried out after the loop.
int ToolbarMouse(TOOLBAR_TYPE* toolbar, int x, int y, plat::UINT message) {
    if (toolbar == nullptr) return 0;
    if (toolbar->buttons == nullptr) {
        HoverOff();
        return 0;
    }
    TOOLBAR_BUTTON* hit = nullptr;
    bool under = false;
    for (TOOLBAR_BUTTON* b = toolbar->buttons; b != nullptr; b = b->next) {
        const plat::RECT r = Shifted(b);
        // Right and bottom are left out, so two buttons that touch do not both claim the pixel
        // between them.
        const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        if (inside && b->state != kButtonDisabled && b->state != kButtonHidden) {
            under = true;
            // The flag keeps the frame from being redrawn on every mouse move within the button.
            if ((b->state == kButtonUp || b->state == kButtonDown) && !b->frameShown) {
                DrawHoverFrame(toolbar, b, true);
                b->frameShown = 1;
            }
            if (message == plat::WM_MOUSEMOVE) {
                HoverButton(b);
            } else if (message == plat::WM_LBUTTONDOWN) {
                PressHoverButton(b);
                // A push button goes down here and posts nothing until the release. A two-state
                // button waits for the release to change.
                if (b->kind == kPushButton) {
                    b->state = kButtonDown;
                    RepaintButton(toolbar, b);
                    return b->state;
                }
            } else if (message == plat::WM_LBUTTONUP && (b->kind == kPushButton || b->kind == kTwoStateButton)) {
                hit = b;
                break;
            }
        } else if (!inside && b->frameShown) {
            DrawHoverFrame(toolbar, b, false);
            b->frameShown = 0;
        }
    }
    // A disabled or hidden button under the mouse does not count, so the hover label goes away
    // there too.
    if (!under) HoverOff();
    if (hit == nullptr) return 0;
    // Goes through the unsigned type so that no sign bits spread into the parameter: a stored
    // -25536 is posted as 40000.
    const plat::WPARAM id = static_cast<std::uint16_t>(hit->commandId);
    if (hit->kind == kPushButton) {
        const int was = hit->state;
        hit->state = kButtonUp;
        // A release counts as a click when the button was down before it; releasing over a raised
        // button posts nothing. The command is posted, not sent, so its handler runs later and
        // cannot destroy the toolbar while hit is still in use.
        if (was == kButtonDown) plat::PostMessage(MainWindow, plat::WM_COMMAND, id, hit->value);
    } else if (hit->state == kButtonUp) {
        hit->state = kButtonDown;
        // The high word tells the receiver the new position: 1 when the button has gone down, 0
        // when it has come back up.
        plat::PostMessage(MainWindow, plat::WM_COMMAND, plat::MAKEWPARAM(static_cast<std::uint16_t>(id), 1), hit->value);
    } else if (hit->state == kButtonDown) {
        hit->state = kButtonUp;
        plat::PostMessage(MainWindow, plat::WM_COMMAND, id, hit->value);
    }
    RepaintButton(toolbar, hit);
    return hit->state;
}

// Null for a window not in the registry, which PaintToolbar and ToolbarMouse both accept.
TOOLBAR_TYPE* FindToolbarByWindow(plat::HWND window) {
    for (TOOLBAR_TYPE* t : LiveToolbars()) {
        if (t->window == window) return t;
    }
    return nullptr;
}

plat::LRESULT ToolbarWndProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    switch (message) {
        case plat::WM_CREATE: return 0;
        case plat::WM_PAINT: {
            plat::PAINTSTRUCT ps;
            plat::HDC dc = plat::BeginPaint(window, &ps);
            // A pane's toolbar paints through the review screens (menu check marks first).
            if (!ToolbarHooks.paintPaneToolbar || !ToolbarHooks.paintPaneToolbar(window, dc))
                PaintToolbar(FindToolbarByWindow(window), dc);
            plat::EndPaint(window, &ps);
            return 0;
        }
        case plat::WM_COMMAND:
            // The event-kind combo: its choice is the kind the event panes step through.
            if (plat::HIWORD(wParam) == plat::CBN_SELCHANGE && AnalysisMode == 0 && ToolbarHooks.eventKindChosen) {
                // For a control's notification lParam holds the control's window handle, so the
                // combo can be asked for its choice directly. The hook receives the zero-based
                // position in the list.
                plat::LRESULT kind = plat::SendMessage(reinterpret_cast<plat::HWND>(lParam), plat::CB_GETCURSEL, 0, 0);
                ToolbarHooks.eventKindChosen(static_cast<int>(kind));
            }
            break;
        case plat::WM_MOUSEMOVE:
        case plat::WM_LBUTTONDOWN:
        case plat::WM_LBUTTONUP:
            // While an analysis runs the buttons do not react. Without a record they do: the
            // start screen's toolbar is how a record gets opened.
            if (AnalysisMode != 0) break;
            MarkUserActivity(window, lParam);
            {
                // The cast to a signed 16-bit value keeps coordinates left of or above the window
                // negative: 0xFFFF becomes -1, not 65535.
                const int x = static_cast<std::int16_t>(plat::LOWORD(static_cast<std::uintptr_t>(lParam)));
                const int y = static_cast<std::int16_t>(plat::HIWORD(static_cast<std::uintptr_t>(lParam)));
                // A nonzero result means the pane has dealt with the message. With no hook, or on
                // 0, the toolbar handles it itself.
                if (!ToolbarHooks.paneToolbarMouse || !ToolbarHooks.paneToolbarMouse(window, x, y, message))
                    ToolbarMouse(FindToolbarByWindow(window), x, y, message);
            }
            break;
        default: break;
    }
    // Mouse and command messages end up here too after their handling above, so the default
    // processing still sees them.
    return plat::DefWindowProc(window, message, wParam, lParam);
}
