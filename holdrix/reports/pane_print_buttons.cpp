// A pane's save and print buttons.
//   OpenStripSaveDialog, PrintFromPane
#include "holdrix/reports/pane_print_buttons.h"

#include <string>

#include "holdrix/base/frame_state.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/doc_stored.h"
#include "holdrix/reports/print_dialogs.h"
#include "holdrix/review/beat_marks.h"
#include "holdrix/review/doc_panes.h"
#include "holdrix/review/pane_toolbar_states.h"
#include "platform/kernel/byte_order.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"

namespace {

// Carries out the save and print buttons of a review pane, which is found by its window handle.
// Saving notes a start position in the document, runs the strip dialog and writes the strip once
// the dialog returns 1. Printing depends on the pane's view type and the screen mode: it marks a
// section or a strip, adds a user event, or opens the page list dialog. Positions for a dialog are
// stored in the document before that dialog runs.
constexpr int kStripDialog = 240;
constexpr int kPagesDialog = 273;

// Accepts a null pane, so a DocPane result can be passed without a check.
void Repaint(DRAW_WIN_TYPE* pane) {
    if (pane && pane->hwnd) plat::InvalidateRect(pane->hwnd, nullptr, true);
}

}  // namespace

// Returns 1 once the dialog has run, even if the operator cancelled it; 0 means no matching pane
// had a strip to offer.
int OpenStripSaveDialog(RECORD_DOC_TYPE* doc, int, plat::HWND window) {
    if (!doc) return 0;
    bool any = false;
    for (DRAW_WIN_TYPE* p : doc->panes) {
        if (!p || !window || p->hwnd != window || p->viewType != 1) continue;
        if (doc->screenMode == 31) {
            if (p->toolbar) SetButtonState(p->toolbar, 4015, kButtonUp);
            doc->stripSavePosition = p->stripStart;
            any = true;
            continue;
        }
        // A pane that shows no strip has nothing to save.
        std::uint8_t head[kStripHeadBytes] = {};
        if (p->eventShown < 0 || !ReadStripHead(doc, p->eventShown, head)) continue;
        // The position is 24 bits, low word first: a low word of 2000 with head[2] = 1 gives
        // 67536.
        const int position = static_cast<int>(GetU16(head) | (static_cast<std::uint32_t>(head[2]) << 16));
        // The strip starts 500 samples before the event, so 2000 becomes 1500. A position of 500
        // or less is used as it is, which keeps the start from going negative.
        doc->stripSavePosition = position > 500 ? position - 500 : position;
        any = true;
    }
    if (!any) return 0;
    if (RunDialog(ProgramInstance, kStripDialog, MainWindow, StripSaveDlgProc) == 1) SaveEcgStrip(doc, StripSaveFields);
    return 1;
}

int PrintFromPane(RECORD_DOC_TYPE* doc, int command, plat::HWND window) {
    if (!doc) return 0;
    const int on = ((command >> 16) & 0xFFFF) == 1 ? 1 : 0;
    DRAW_WIN_TYPE* pane = FindPaneByWindow(window);
    if (!pane) return 0;
    const int mode = doc->screenMode;
    switch (pane->viewType) {
    case 3: {
        std::uint8_t entry[kSectionEntrySize] = {};
        // The entry is read, changed in byte 4 and written back whole, so its other bytes survive.
        if (!ReadDocSectionEntry(doc, pane->pageOffset, entry)) return 0;
        entry[4] = static_cast<std::uint8_t>(on);
        WriteDocSectionEntry(doc, pane->pageOffset, entry);
        // All panes of the document get the new button state, not just the one pressed.
        for (DRAW_WIN_TYPE* p : doc->panes) {
            if (!p) continue;
            SetPrintButtonDown(p, on);
            if (p->toolbar && p->toolbar->window) plat::InvalidateRect(p->toolbar->window, nullptr, true);
        }
        return 1;
    }
    case 28:
        if (pane->toolbar) SetButtonState(pane->toolbar, 4015, kButtonUp);
        doc->pagesDialogPos = pane->shownPos;
        RunDialog(ProgramInstance, kPagesDialog, MainWindow, FullDisclosurePagesDlgProc);
        return 1;
    case 1:
    case 44:
        break;
    default:
        return 0;
    }
    if (pane->eventShown < 0) return 0;
    // In these modes the button asks for a user event instead of toggling a mark, so it is
    // released at once. The event lies 500 samples into the strip: a strip starting at 1500 marks
    // 2000.
    if (mode == 10 || mode == 11 || mode == 21 || mode == 31 || mode == 34 || mode == 37) {
        if (pane->toolbar) SetButtonState(pane->toolbar, 4015, kButtonUp);
        const std::string text = LoadLangString(164);
        if (ShowMessageBox(MainWindow, text.c_str(), "USER", 1) == 1)
            MarkUserEvent(doc, static_cast<long>(pane->stripStart) + 500);
        return 1;
    }
    std::uint8_t head[kStripHeadBytes] = {};
    if (!ReadStripHead(doc, pane->eventShown, head)) return 0;
    // This form also keeps a print mark on the beat itself, found by the 24-bit position in the
    // strip head.
    if (doc->form == kDocFormX)
        SetBeatPrintMark(doc, static_cast<long>(GetU16(head) | (static_cast<std::uint32_t>(head[2]) << 16)), on);
    head[7] = static_cast<std::uint8_t>(on);
    WriteStripHead(doc, pane->eventShown, head);
    if (DRAW_WIN_TYPE* first = DocPane(doc, 0); first && first->viewType == 26) {
        // With view 26 in the first pane, that pane and pane 2 are redrawn after the mark is
        // stored.
        Repaint(first);
        Repaint(DocPane(doc, 2));
    }
    return 1;
}
