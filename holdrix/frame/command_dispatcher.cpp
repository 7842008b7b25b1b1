// DispatchCommand: the flow every command id takes.
//   1 gates: while an analysis is set up or runs only 9003, 9006, 9007 and Exit pass; while
//     the diagnosis screen is open Diagnosis does not load it again, and a command that
//     would leave it with unsaved text asks first; record-form gates
//   2 pre-step: leaving the ST trend screen saves and drops its data; the auxiliary block goes
//   3 re-analysis guard: view commands wait for a pending re-analysis (PendingViewCommand)
//   4 pane buttons move the focus to their pane
//   5 the command's own handling (menu_commands.cpp, record_roads.cpp, internal_commands.cpp)
//   6 post-steps: the toolbar of the screen, the panes' positions; a command that took the
//     diagnosis screen away closed it
// Also: ExitTransferWaitMs, SaveStTrendEdits, RunViewCommand, FindCommandEntry, RunCommandTable.
#include "holdrix/frame/command_dispatcher.h"

#include <cstring>

#include "holdrix/analysis/rhythm/view_stages.h"
#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/run_control.h"
#include "holdrix/base/settings.h"
#include "holdrix/base/status_line.h"
#include "holdrix/frame/diagnosis_entry.h"
#include "holdrix/frame/main_toolbar.h"
#include "holdrix/frame/main_window.h"
#include "holdrix/frame/run_start.h"
#include "holdrix/frame/startup.h"
#include "holdrix/frame/view_enabling.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/report_services.h"
#include "holdrix/review/view_services.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"

unsigned ExitTransferWaitMs = 30000;

namespace {

bool In(int id, std::initializer_list<int> ids) {
    for (int x : ids)
        if (x == id) return true;
    return false;
}
bool Between(int id, int first, int last) { return id >= first && id <= last; }

// Gate 1.3: commands that need a record of one form.
bool RefusedByRecordForm(int id) {
    if (id == kCmdEventClassification) return !RecordDoc || !IsDForm(RecordDoc);
    if (In(id, {kCmdReanalysis, kCmdAnalysisTotal, kCmdQrsMix, kCmdQrsClassification, kCmdFullDisclosurePages,
                kCmdFullDisclosure, kCmdCriterion}))
        return !RecordDoc || IsDForm(RecordDoc);
    return false;
}

bool IsClassKindView(int id) {
    return id == kCmdClassSves || Between(id, 4073, 4077) || id == kCmdClassArtefact || Between(id, 4116, 4118);
}

// The commands that wait for a pending re-analysis, and among them the views that are deferred.
bool IsGuarded(int id) {
    return In(id, {2389, 2394, 2395, 2421, 2423, 2431, 2435, 2442, 2444, 2452, 2453, 2455, 2492, 4064, 4121, 4123,
                   4126, 4128, 4133, 4136, 4140}) ||
           Between(id, 4090, 4093) || Between(id, 4096, 4102) || Between(id, 4104, 4107);
}
bool IsDeferredView(int id) {
    return In(id, {2389, 2421, 2431, 2435, 2442, 2444, 2455, 4121, 4123, 4126, 4128, 4136}) ||
           Between(id, 4096, 4102) || Between(id, 4104, 4107);
}

bool SelectsRecordToolbar(int id) {
    return In(id, {2389, 2421, 2423, 2435, 2442, 2444, 2452, 2453, 2455, 2492, 4042, 4043, 4048, 4049, 4064, 4121,
                   4123, 4133, 4134, 4136, 4140}) ||
           Between(id, 4090, 4092) || Between(id, 4098, 4102) || Between(id, 4104, 4107) || Between(id, 4126, 4128);
}

bool ResetsPanePositions(int id) {
    return In(id, {kCmdStartScreen, 2389, 2421, 2423, 2435, 2442, 2444, 2452, 2453, 2455, 2492, 4042, 4109, 4110,
                   4121, 4123, 4127, 4128, 4133, 4134, 4136, 4140}) ||
           Between(id, 4090, 4092) || Between(id, 4098, 4102) || Between(id, 4104, 4107);
}

bool IsPaneButton(int id) { return In(id, {4013, 4014, 4015, 4020, 4048, 4049, 4998}); }

// Step 4: a pane button (or its menu item) focuses its pane.
void FocusPaneOfButton(COMMAND_CONTEXT& c) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (c.lParam == 0) {
        if (c.id == kCmdPanePrint || c.id == kCmdZoom) {
            DRAW_WIN_TYPE* focused = doc->panes[doc->focusedPane];
            int menuState = MainMenu ? plat::GetMenuState(MainMenu, static_cast<plat::UINT>(c.id), 0) : -1;
            bool checked = menuState > 0 && (menuState & plat::MF_CHECKED);
            if (MainMenu) plat::CheckMenuItem(MainMenu, static_cast<plat::UINT>(c.id), checked ? plat::MF_UNCHECKED : plat::MF_CHECKED);
            if (focused && focused->toolbar) SetButtonState(focused->toolbar, c.id, checked ? kButtonUp : kButtonDown);
            if (!checked) c.wParam = plat::MAKEWPARAM(static_cast<std::uint16_t>(c.id), 1);
        } else if (c.id == kCmdFocus && (doc->screenMode == 6 || doc->screenMode == 7)) {
            doc->focusedPane = (doc->focusedPane + 1) % kDocPaneCount;
        }
        DRAW_WIN_TYPE* focused = doc->panes[doc->focusedPane];
        c.lParam = focused ? reinterpret_cast<plat::LPARAM>(focused->hwnd) : 0;
    }
    for (int i = 0; i < kDocPaneCount; ++i) {
        DRAW_WIN_TYPE* pane = doc->panes[i];
        if (!pane || !pane->toolbar) continue;
        int state = GetButtonState(pane->toolbar, kCmdFocus);
        if (state == 0 || state == kButtonHidden) continue;
        SetButtonState(pane->toolbar, kCmdFocus, kButtonUp);
        if (reinterpret_cast<plat::LPARAM>(pane->hwnd) == c.lParam) {
            doc->focusedPane = i;
            doc->selectedPane = i;  // the pressed select button, as the mode switch releases it
            SetButtonState(pane->toolbar, kCmdFocus, kButtonDown);
        }
        if (pane->toolbar->window) plat::InvalidateRect(pane->toolbar->window, nullptr, false);
    }
}

void PostSteps(const COMMAND_CONTEXT& c) {
    int id = c.id;
    // 4012, a toolbar button without a function, keeps the toolbar it came from: the toolbar
    // of every screen is the one main toolbar, and its kind (with the menu) stays as it is.
    if (RecordDoc) {
        if (SelectsRecordToolbar(id))
            CurrentToolbarKind = IsDForm(RecordDoc) ? kRecordToolbarD : kRecordToolbarX;
        else if (id == kCmdQrsClassification)
            CurrentToolbarKind = kClassPageToolbar;
        else if (id == kCmdPrintPreview) {
            EnableReportPageMenu();
            CurrentToolbarKind = kPreviewToolbar;
        }
    }
    ShowMainToolbar();
    if (ResetsPanePositions(id)) ResetPanePositions();
}

}  // namespace

void SaveStTrendEdits(bool freeRecord) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc || !doc->stTrend || !doc->stTrend->filled) return;
    ST_TREND_TYPE* st = doc->stTrend;
    if (st->changed || st->leadChanged) {
        plat::HCURSOR old = plat::SetCursor(WaitCursor);
        FileHandle file = xFileOpen(doc->ownPath, "r+b");
        WriteStTrend(st, file, Settings ? Settings->ProgPath(kPathParms) : "");
        if (file) xFileClose(file);
        plat::SetCursor(old);
        st->changed = st->leadChanged = 0;
    }
    if (freeRecord) FreeStTrend(doc);
}

const COMMAND_ENTRY* FindCommandEntry(std::span<const COMMAND_ENTRY> table, int id) {
    for (const COMMAND_ENTRY& e : table)
        if (id >= e.first && id <= e.last) return &e;
    return nullptr;
}

int RunCommandTable(std::span<const COMMAND_ENTRY> table, COMMAND_CONTEXT& c) {
    const COMMAND_ENTRY* e = FindCommandEntry(table, c.id);
    if (!e) return kNoEntry;
    if ((e->gates & kNeedsRecord) && !RecordDoc) return kEndsEarly;
    if ((e->gates & kNeedsThirdChannel) && RecordDoc && RecordDoc->channels < 3) return kEndsNormally;
    return e->handle(c);
}

int RunViewCommand(int id, const char* statusText, const char* journal, int modeX, int modeD) {
    if (statusText) SetStatusItem(1, statusText);
    if (!RecordDoc) return kEndsEarly;
    if (journal) WriteJournalEntry(journal);
    LastViewCommand = id;
    HidePrintPreview();
    SetViewMode(RecordDoc, IsDForm(RecordDoc) ? modeD : modeX);
    SelectViewButton(id);
    ResetViewPanes(id);
    SendLayoutSize();
    return kEndsNormally;
}

plat::LRESULT DispatchCommand(plat::HWND window, plat::WPARAM wParam, plat::LPARAM lParam) {
    COMMAND_CONTEXT c;
    c.main = window;
    c.id = plat::LOWORD(wParam);
    c.wParam = wParam;
    c.lParam = lParam;

    // An Exit or a Save whose re-analysis could not start goes on without it (asked here, ahead
    // of the gates, so that it holds for this command only).
    const bool withoutReanalysis = GoesOnWithoutReanalysis(c.id);

    // 1. Gates.
    if (AnalysisMode != 0 && !In(c.id, {kCmdAnalysisPass, kCmdAnalysisEnd, 9007, kCmdExit})) return 0;
    // The diagnosis form takes the menus and the toolbar as every screen does; Diagnosis chosen
    // again while it is open would load it anew over what was typed. A command that would take
    // the form away while it holds text not yet saved goes on only when the operator saved or
    // discarded it.
    if (DiagnosisOpen == 1 && c.id == kCmdDiagnosis) return 0;
    if (DiagnosisOpen == 1 && !DiagnosisFormLetsGo(window, c.id)) return 0;
    if (RefusedByRecordForm(c.id)) return 0;

    // 2. Pre-step.
    if (RecordDoc) {
        if (RecordDoc->screenMode != 10) SaveStTrendEdits(true);
        if (RecordDoc->screenMode != 23 && RecordDoc->auxBlockFilled) FreeDocAuxBlock(RecordDoc);
    }

    // 3. Re-analysis guard.
    bool deferred = false;
    bool reanalysisPending = (ClassReanalysisNeeded || EventReanalysisNeeded) && !withoutReanalysis;
    if (IsClassKindView(c.id) && QrsReanalysisNeeded) PostCommand(kCmdReanalQrs);
    if (reanalysisPending && ((c.id == kCmdSFib && RecordDoc && RecordDoc->screenMode != 21) ||
                              (c.id == kCmdStTrend && RecordDoc && RecordDoc->screenMode != 10))) {
        PendingViewCommand = c.id;
        SaveStTrendEdits(false);
        WriteJournalEntry(c.id == kCmdSFib ? "  -> FIBR_anal" : "  -> ST_TR_anal");
        PostCommand(kCmdReanalysis);
    } else if (reanalysisPending && IsGuarded(c.id)) {
        if (IsDeferredView(c.id)) {
            PendingViewCommand = c.id;
            deferred = true;
        }
        SaveStTrendEdits(false);
        if (c.id == kCmdExit) {
            WriteJournalEntry("  -> EXIT_anal_start");
            ExitAfterAnalysis = 1;
        } else if (c.id == kCmdSave) {
            WriteJournalEntry("  -> SAVE_anal_start");
            SaveAfterAnalysis = 1;
        }
        // The record opens again after the re-analysis: the screen the operator is on comes
        // back before Exit (and its question) or Save goes on.
        if ((c.id == kCmdExit || c.id == kCmdSave) && PendingViewCommand == kStartViewCommand &&
            IsPlainViewCommand(LastViewCommand))
            PendingViewCommand = LastViewCommand;
        PostCommand(kCmdReanalysis);
    }

    // 4. Pane buttons.
    if (IsPaneButton(c.id) && RecordDoc) FocusPaneOfButton(c);

    // 5. The command's own handling.
    int outcome = kEndsNormally;
    if (!deferred) {
        outcome = HandleMenuCommand(c);
        if (outcome == kNoEntry) outcome = HandleRecordRoad(c);
        if (outcome == kNoEntry) outcome = HandleInternalCommand(c);
        if (outcome == kNoEntry) outcome = kEndsNormally;
    }

    // 6. Post-steps.
    if (outcome == kEndsNormally) PostSteps(c);
    // A command that took the form off the screen (another view, the record closed) closed it;
    // what it held was saved or discarded by the operator's word before.
    if (DiagnosisOpen == 1 && (!RecordDoc || RecordDoc->screenMode != kDiagnosisScreenMode)) DiagnosisOpen = 0;
    // A re-analysis the command asked for, or ran and wrote back, is noted on the disk.
    NotePendingReanalysis();
    return c.result;
}
