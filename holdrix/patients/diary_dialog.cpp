// The patient diary, dialog 753 "INPUT EVENTS": one strip per event over the 25 hours from
// 07:00; a left-button release on a strip marks the minute under it, a right-button release
// clears it.
//   DiaryDlgProc, DrawDiaryStrip
#include <cstdio>
#include <cstring>

#include "holdrix/base/dialog_common.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/settings.h"
#include "holdrix/patients/admission_dialog.h"
#include "holdrix/recordings/identity_items.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace {

// Settings colours: the strip's background and scale, and the marks of the three event
// groups (medicines, habits, symptoms).
constexpr int kStripBackColorId = 29;
constexpr int kStripScaleColorId = 14;
// Indexed by GroupOfEvent, so the order here must match the group numbers 0, 1 and 2 it returns.
constexpr int kGroupColorIds[3] = {50, 49, 41};

// Events 0-2 form group 0, 3-5 group 1 and the rest group 2; event 4, for example, takes the
// second mark colour.
int GroupOfEvent(int k) { return k < 3 ? 0 : (k < 6 ? 1 : 2); }

// Also gives -1 while Admission.events is null, so a caller that has tested for -1 may use
// Admission.events without testing it again.
int EventOfStrip(int controlId) {
    for (int k = 0; k < kEventCount; ++k)
        if (Admission.events && static_cast<int>(Admission.events->stripIds[k]) == controlId) return k;
    return -1;
}

void Line(plat::HDC dc, int x0, int y0, int x1, int y1) {
    plat::MoveToEx(dc, x0, y0, nullptr);
    plat::LineTo(dc, x1, y1);
}

// The strip of event k into its item: the frame (the item inset by 3), the base line 17
// pixels above the bottom, 25 hour steps labelled from 7, and one line per marked minute.
void DrawDiaryStrip(plat::HWND, int controlId, const plat::DRAWITEMSTRUCT* item) {
    using namespace plat;
    const int k = EventOfStrip(controlId);
    auto dc = static_cast<HDC>(item ? item->hDC : nullptr);
    if (k < 0 || !dc) return;
    const RECT r = item->rcItem;
    const RECT frame{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
    if (HBRUSH back = GetBrushByColor(SettingsColor(kStripBackColorId))) FillRect(dc, &frame, back);
    // The pen that was in the dc is kept and selected back at the end, because the dc belongs to
    // the sender of the draw message.
    HGDIOBJ oldPen = SelectObject(dc, GetPenByColor(SettingsColor(kStripScaleColorId)));
    // The scale is inset by 10 pixels on both sides, which is the "width - 20" of the marks below;
    // change the two together.
    const int left = r.left + 10, right = r.right - 10, base = r.bottom - 17;
    Line(dc, left, base, right, base);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, SettingsColor(kStripScaleColorId));
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    for (int step = 0; step <= 24; ++step) {
        // Multiplying before dividing spreads the rounding over the scale: with left 10 and right
        // 255, step 1 falls at 10 + 245 / 24 = 20 and step 24 exactly at 255.
        const int x = left + step * (right - left) / 24;
        Line(dc, x, base, x, base + 3);
        char hour[8];
        std::snprintf(hour, sizeof hour, "%d", (7 + step) % 24);
        // Step 24 gets its tick but no number, since the "[h]" unit is written at that end of the
        // scale.
        if (step < 24) TextOut(dc, x, base + 3, hour, static_cast<int>(std::strlen(hour)));
    }
    TextOut(dc, right - 2, base + 3, "[h]", 3);
    // The pen returned here is the scale pen and is dropped on purpose; oldPen already holds the
    // one to restore.
    SelectObject(dc, GetPenByColor(SettingsColor(kGroupColorIds[GroupOfEvent(k)])));
    const DIARY_SLOT& slot = Admission.events->slots[k];
    const int width = r.right - r.left;
    for (int minute = 0; minute < kDiaryMinutes; ++minute)
        if (IhTabDiaryMinuteSet(slot, minute)) {
            // Marks start from the same left edge as the scale and stop 2 pixels above the base
            // line, so they do not run into the ticks and hour numbers.
            const int x = left + minute * (width - 20) / kDiaryMinutes;
            Line(dc, x, r.top + 2, x, r.bottom - 19);
        }
    SelectObject(dc, oldPen);
}

// The strip under a point of the dialog's client area, -1 when none.
int StripAt(int x, int y) {
    // Left and top edges belong to a strip, right and bottom edges do not. A strip whose rectangle
    // is all zero, as InitDiary leaves it for an absent control, can never match.
    for (int k = 0; k < kEventCount; ++k) {
        const std::int32_t* r = Admission.events->stripRects[k];
        if (x >= r[0] && x < r[2] && y >= r[1] && y < r[3]) return k;
    }
    return -1;
}

// Changes only the working slots in Admission.events; the admission table is written when the
// dialog is closed with OK. In view mode clicks are ignored without a sound.
void MarkAt(plat::HWND dialog, int x, int y, bool set) {
    const int k = StripAt(x, y);
    if (k < 0 || Admission.mode == kAdmitView) return;
    const std::int32_t* r = Admission.events->stripRects[k];
    const int minute = DiaryStripMinute(x, r[0], r[2]);
    // The point is inside the strip's rectangle but has no minute there, so the user hears a beep
    // and the slot stays as it was.
    if (minute < 0) {
        plat::MessageBeep(0);
        return;
    }
    SetIhTabDiaryMinute(&Admission.events->slots[k], minute, set);
    // Only the strip that changed is redrawn; its mark lines are drawn afresh from the slot.
    if (plat::HWND strip = plat::GetDlgItem(dialog, static_cast<int>(Admission.events->stripIds[k])))
        plat::InvalidateRect(strip, nullptr, true);
}

// Fills the working copy from the table, with kEventSlots giving the table slot of each event, and
// records where each strip lies for StripAt.
void InitDiary(plat::HWND dialog) {
    using namespace plat;
    TMP_EVENTS& e = *Admission.events;
    for (int k = 0; k < kEventCount; ++k) {
        e.slots[k] = Admission.table->diary[kEventSlots[k]];
        SetItemStoredText(dialog, static_cast<int>(e.captionIds[k]), e.captions[k], kEventCaptionSize);
        RECT r{};
        if (HWND strip = GetDlgItem(dialog, static_cast<int>(e.stripIds[k]))) {
            GetWindowRect(strip, &r);
            POINT a{r.left, r.top}, b{r.right, r.bottom};
            // Window rectangles are in screen coordinates while mouse messages carry client ones,
            // so both corners are converted once here.
            ScreenToClient(dialog, &a);
            ScreenToClient(dialog, &b);
            r = RECT{a.x, a.y, b.x, b.y};
        }
        e.stripRects[k][0] = r.left, e.stripRects[k][1] = r.top, e.stripRects[k][2] = r.right, e.stripRects[k][3] = r.bottom;
    }
    // The box shows the flag of the first slot only, whereas a click on it writes the same flag to
    // every slot.
    CheckDlgButton(dialog, IDC_ALL_EVENTS, e.slots[0].checked ? BST_CHECKED : BST_UNCHECKED);
}

}  // namespace

plat::INT_PTR DiaryDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    // Everything below dereferences both pointers, so without them the dialog closes at once with
    // result 0 and leaves other messages unhandled.
    if (!Admission.table || !Admission.events) {
        if (message == WM_INITDIALOG) EndDialog(dialog, 0);
        return message == WM_INITDIALOG ? 1 : 0;
    }
    switch (message) {
    case WM_INITDIALOG:
        InitDiary(dialog);
        return 1;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // The casts through short keep the sign of the 16-bit coordinates: 0xFFFB becomes -5, not
        // 65531.
        MarkAt(dialog, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)), message == WM_LBUTTONUP);
        return 1;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_ALL_EVENTS: {
            const std::uint8_t checked = IsDlgButtonChecked(dialog, IDC_ALL_EVENTS) == BST_CHECKED ? 1 : 0;
            for (DIARY_SLOT& slot : Admission.events->slots) slot.checked = checked;
            return 1;
        }
        case IDOK:
            // The single place where the working slots go back to the table; Cancel just closes
            // and leaves the table as it was.
            StoreTmpEvents(*Admission.events, Admission.table);
            EndDialog(dialog, 1);
            return 1;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return 1;
        default:
            return 0;
        }
    default:
        return DialogTail(dialog, message, wParam, lParam, DIALOG_TAIL{-1, IDCANCEL, DrawDiaryStrip});
    }
}
