// The internal ids that panes, pane toolbars, the class page, the timer and the workers post
// (2346 to 2492, 9003, 9006, 9007).
//   HandleInternalCommand, InternalCommandTable: one small handler a command, in a table by id
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "holdrix/frame/run_start.h"
#include "holdrix/analysis/rhythm/view_stages.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/plain_dialog.h"
#include "holdrix/base/settings.h"
#include "holdrix/base/status_line.h"
#include "holdrix/frame/command_dispatcher.h"
#include "holdrix/frame/main_toolbar.h"
#include "holdrix/frame/main_window.h"
#include "holdrix/frame/startup.h"
#include "holdrix/frame/view_enabling.h"
#include "holdrix/patients/archive_transfer.h"
#include "holdrix/patients/db_connect.h"
#include "holdrix/patients/record_services.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/ecg_samples.h"
#include "holdrix/recordings/folder_import.h"
#include "holdrix/recordings/read_flow_dialogs.h"
#include "holdrix/recordings/record_convert.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/report_services.h"
#include "holdrix/review/review_services.h"
#include "holdrix/review/view_services.h"
#include "holdrix/review/hrt_screen.h"
#include "holdrix/resources/resource_ids.h"
#include "holdrix/script/prg_commands.h"
#include "platform/kernel/find.h"
#include "platform/kernel/paths.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"

namespace {

// Held at 1 from the conversion of the admission files until the admission menu returns, so that
// AdmitPatient answers a second request in that time with a warning.
int AdmissionInProgress = 0;

// Panes and their toolbars name themselves by window handle in lParam. The handle is only
// compared, never used, so a stale one finds no pane; callers must expect null, also when no
// record is open.
DRAW_WIN_TYPE* PaneOf(plat::LPARAM lParam) {
    if (!RecordDoc || !lParam) return nullptr;
    for (DRAW_WIN_TYPE* p : RecordDoc->panes)
        if (p && reinterpret_cast<plat::LPARAM>(p->hwnd) == lParam) return p;
    return nullptr;
}

// The view step that the step buttons of the screen drive (modes 6, 13, 31).
VIEW_STEP* ScreenStep() {
    // Each of the three screens keeps its own step state, so pace and on/off set on one do not
    // touch the others. Null means the present screen has no stepping, and the callers then do
    // nothing.
    if (!RecordDoc) return nullptr;
    switch (RecordDoc->screenMode) {
    case 6: return &EventStep;
    case 13: return &TrendRepaint;
    case 31: return &DisclosureStep;
    default: return nullptr;
    }
}

// Relabel beats (2370 to 2375, 2377).
int RelabelBeats(COMMAND_CONTEXT& c) {
    // The three tables run in parallel, indexed by id - 2370: 2374 takes slot 4, which is V and
    // 0x0008. Slot 6 stands for 2376, which the command table leaves out, so its null word never
    // reaches the journal.
    static const char* const kWords[] = {"  -> TO_N", "  -> TO_S", "  -> TO_B", "  -> TO_F", "  -> TO_V", "  -> TO_P",
                                         nullptr,     "  -> TO_A"};
    static const int kCodes[] = {0x0002, 0x0004, 0x0010, 0x0020, 0x0008, 0x0040, 0, 0x1000};
    // A 0 means the class page has no such command: on a pane of view type 59, id 2371 (S) writes
    // its journal line and changes nothing.
    static const int kClassPage[] = {kCmdClassToN, 0, kCmdClassToB, kCmdClassToF, kCmdClassToV, kCmdClassToP, 0,
                                     kCmdClassToA};
    int k = c.id - kCmdToN;
    if (!RecordDoc) return kEndsNormally;
    DRAW_WIN_TYPE* pane = PaneOf(c.lParam);
    if (pane && pane->viewType == 59) {
        // This pane's classes are changed by ChangeMarkedClass, so the request is passed on as the
        // class page's own command with the same pane handle.
        WriteJournalEntry(kWords[k]);
        if (kClassPage[k]) PostCommand(kClassPage[k], c.lParam);
        return kEndsNormally;
    }
    if (pane && pane->viewType == 75) {
        WriteJournalEntry(kWords[k]);
        if (c.id == 2371) return kEndsNormally;
        // The mix classes change first, then the layout is redone to show them, and MarkClassEdit
        // records that a class re-analysis is due.
        RelabelMixClasses(kCodes[k]);
        SendLayoutSize();
        MarkClassEdit();
        return kEndsNormally;
    }
    WriteJournalEntry(kWords[k]);
    // An armed insertion cursor first, else the first marked range; without either the
    // command relabels nothing.
    int ranged = -1;
    // The search goes on after a marked range is found, because an armed cursor in a later pane
    // still wins. With a range in pane 1 and a cursor in pane 3, the beat is inserted in pane 3
    // and the range stays marked.
    for (int i = 0; i < kDocPaneCount; ++i) {
        DRAW_WIN_TYPE* p = RecordDoc->panes[i];
        if (!p) continue;
        if (p->markC) {
            // InsertBeatAtCursor is handed only the document and the code, so the pane has to be
            // made the focused one before the call.
            RecordDoc->focusedPane = i;
            p->markC = p->markB = p->markD = 0;
            p->channelState[0] = 0;
            InsertBeatAtCursor(RecordDoc, kCodes[k]);
            p->markA = 0;
            RepaintAllPanes();
            return kEndsNormally;
        }
        // Keeps the lowest pane index that has a range; ranges marked in further panes are left
        // for another command.
        if (p->markA && ranged < 0) ranged = i;
    }
    if (ranged < 0) return kEndsNormally;
    DRAW_WIN_TYPE* p = RecordDoc->panes[ranged];
    RecordDoc->focusedPane = ranged;
    p->markA = p->markB = p->markC = p->markD = 0;
    p->channelState[0] = 0;
    RelabelBeatsInRange(RecordDoc, kCodes[k]);
    ST_TREND_TYPE* st = RecordDoc->stTrend;
    // On the ST screen a changed trend needs new minute rows, not just a repaint, so the command
    // of the current lead is posted again: lead 3 posts 2382, and lead 0, none measured yet, posts
    // 2380.
    if (RecordDoc->screenMode == 10 && st && (st->changed || st->leadChanged))
        PostCommand(kCmdStLead1 + (st->lead > 0 ? st->lead - 1 : 0));
    else
        RepaintAllPanes();
    return kEndsNormally;
}

// 2380 to 2382: the ST trend of one lead.
int SelectStLead(COMMAND_CONTEXT& c) {
    const int id = c.id;
    if (!RecordDoc) return kEndsNormally;
    // Leads count from 1: id 2381 selects lead 2.
    int lead = id - kCmdStLead1 + 1;
    if (DRAW_WIN_TYPE* stPane = RecordDoc->panes[0]; stPane && stPane->toolbar) {
        // Exactly one lead button ends up down. The third is touched only with more than two
        // channels, so on a two-channel recording it keeps the state it had.
        for (int b = kCmdStLead1; b <= kCmdStLead3; ++b)
            if (b != kCmdStLead3 || RecordDoc->channels > 2)
                SetButtonState(stPane->toolbar, b, b == id ? kButtonDown : kButtonUp);
    }
    // Every way out below has to put the old cursor back, the early return without a trend
    // included.
    plat::HCURSOR old = plat::SetCursor(WaitCursor);
    ST_TREND_TYPE* st = RecordDoc->stTrend;
    if (!st) {
        plat::SetCursor(old);
        return kEndsNormally;
    }
    st->selected = 1;
    // Samples are measured again only for another lead. The same lead keeps its loaded rows and
    // goes straight to the minute rows, which is how a moved ST point or a relabelled beat is
    // brought into the trend.
    if (st->lead != lead) {
        // Edits to the lead now held are saved before MeasureSt fills the same structure with the
        // new lead.
        if (st->leadChanged) SaveStTrendEdits(false);
        FileHandle file = xFileOpen(RecordDoc->ownPath, "rb");
        st->rowsLoaded = MeasureSt(st, lead, file, 0, RecordDoc->path) ? 1 : 0;
        if (file) xFileClose(file);
    }
    // The rows build on one another: loaded rows give minute rows, and minute rows give episodes.
    // If either of the first two steps fails, the view mode and panes stay as they were.
    if (st->rowsLoaded && BuildStMinuteRows(st, RecordDoc->recordingHeader)) {
        CountStEpisodes(st, RecordDoc->recordingHeader, RecordedSamples(RecordDoc->path));
        st->filled = 1;
        HidePrintPreview();
        SetViewMode(RecordDoc, 10);
        ResetViewPanes(id);
        SendLayoutSize();
    }
    plat::SetCursor(old);
    return kEndsNormally;
}

// 2383 to 2388: the ST measuring offsets.
int MoveStPoints(COMMAND_CONTEXT& c) {
    const int id = c.id;
    ST_TREND_TYPE* st = RecordDoc ? RecordDoc->stTrend : nullptr;
    if (!st) return kEndsNormally;
    if (id == 2383 || id == 2384) {
        // At either limit the command ends before anything is marked: from 20 one step reaches 24,
        // and the next request changes nothing and causes no re-analysis.
        if (id == 2383 && st->offset <= -24) return kEndsNormally;
        if (id == 2384 && st->offset >= 24) return kEndsNormally;
        st->offset += id == 2383 ? -4 : 4;
    } else {
        // The new points are tried in local copies, so a refused move leaves both stored points as
        // they were.
        int first = st->point1, second = st->point2;
        if (id == 2385) first -= 4;
        if (id == 2386) first += 4;
        if (id == 2387) second -= 5;
        if (id == 2388) second += 5;
        // Both conditions together keep the sum of the two points between -32 and 96. With a sum
        // of 93, a step of +5 would give 98, and 98 + 144 = 242 is over 240, so it is refused.
        if (!(32 <= first + second + 64 && first + second + 144 <= 240)) return kEndsNormally;
        st->point1 = first;
        st->point2 = second;
    }
    st->changed = 1;
    MarkClassEdit();
    // Posting the current lead's command makes SelectStLead rebuild the minute rows and episodes
    // with the moved points.
    PostCommand(kCmdStLead1 + (st->lead > 0 ? st->lead - 1 : 0));
    return kEndsNormally;
}

// The class kinds of the class page and of the QRS-MIX screen.
int ShowClassKind(COMMAND_CONTEXT& c) {
    // One set of buttons serves two screens: the table gives the class code and a status text for
    // each. With QRS-MIX open the code selects the mix classes, otherwise it becomes the filter of
    // pane 0.
    const int id = c.id;
    SelectViewButton(id);
    struct KIND {
        int id, code;
        const char *page, *mix;
    };
    static const KIND kKinds[] = {
        {4073, 2, "View Class Normal", "Normal MIX"},          {4074, 8, "View Class VES", "VES MIX"},
        {4075, 8192, "View Class Undefined", "Undefined MIX"}, {4079, 4096, "View Class Artefact", "Artefact MIX"},
        {4116, 32, "View Class Fusion", "Fusion MIX"},         {4117, 16, "View Class Block", "Blocked MIX"},
        {4118, 64, "View Class Pacemaker", "Pacemaker MIX"},   {2430, 4, nullptr, "SVES MIX"},
    };
    // An id without a row falls through the loop and changes nothing but the selected view button.
    for (const KIND& k : kKinds) {
        if (k.id != id) continue;
        if (!IsQrsMixOpen()) {
            if (!k.page || !RecordDoc) return kEndsNormally;  // SVES has no class page of its own
            if (DRAW_WIN_TYPE* p = RecordDoc->panes[0]) {
                p->classFilter = k.code;
                // Page positions belong to the kind shown before, so a new filter starts at the
                // first page.
                p->classPage = p->classPage2 = 0;
                p->pageKind = 5;
            }
            SetStatusItem(1, k.page);
        } else {
            SelectMixClassKind(k.code);
            SetStatusItem(1, k.mix);
        }
        SendLayoutSize();
        return kEndsNormally;
    }
    return kEndsNormally;
}

int OpenQrsMixScreen(COMMAND_CONTEXT&) {
    WriteJournalEntry("  -> QRSMIX");
    SetStatusItem(1, "QRS-MIX");
    // LeaveDiagnosis posts this command, so closing the Diagnosis page brings the user back to the
    // QRS-MIX screen.
    LastViewCommand = kCmdQrsMix;
    HidePrintPreview();
    // RecordDoc is used below without a test; the table's kNeedsRecord gate is what guards this
    // handler.
    if (!OpenQrsMix()) return kEndsNormally;
    SetViewMode(RecordDoc, 37);
    SelectViewButton(kCmdQrsMix);
    ResetViewPanes(kCmdQrsMix);
    // The screen opens on the kind of the dominant class: code 16 opens Block. A code not named in
    // the chain, such as 32, opens Normal.
    int code = GetDominantMixClass();
    int kind = code == 4 ? kCmdClassSves : code == 8 ? kCmdClassVes : code == 16 ? kCmdClassBlock
             : code == 64 ? kCmdClassPacemaker : code == 8192 ? kCmdClassUndefined : kCmdClassNormal;
    // Sent, not posted: ShowClassKind has already run when this returns, so the screen is never
    // left waiting without a chosen kind.
    plat::SendMessage(MainWindow, plat::WM_COMMAND, static_cast<plat::WPARAM>(kind), 0);
    return kEndsNormally;
}

int OpenTurbulenceFile(COMMAND_CONTEXT&) {
    WriteJournalEntry("  -> HRTX");
    // During a folder import the file is looked for beside the imported recording, otherwise in
    // the data path of the settings.
    std::string folder = ImportFolderMode ? ImportFolder : (Settings ? Settings->DataPath : "");
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    std::string file = folder + "hrt.__d";
    bool present = !plat::FindFiles(plat::NativePath(file)).empty();
    if (present) {
        // Being listed in the folder is not enough: the file must also open for reading. The
        // handle serves only this test and is closed at once.
        FileHandle h = FileOpen(file.c_str(), "rb");
        present = h != 0;
        if (h) FileClose(h);
    }
    if (present && RecordDoc) {
        SetStatusItem(1, "HR-Turbulence");
        LastViewCommand = kCmdTurbulenceFile;
        HidePrintPreview();
        SetViewMode(RecordDoc, 25);
        // The reference screen's two panes are laid out as every view command lays its own.
        ResetViewPanes(kCmdTurbulenceFile);
        SendLayoutSize();
    } else {
        ShowMessageBox(MainWindow, "HRTD file is needed!", "Error!", 0);
    }
    return kEndsNormally;
}

int OpenScriptScreen(COMMAND_CONTEXT&) {
    WriteJournalEntry("  -> CS_START/OPEN");
    // Two ids lead here, kCmdScript and kCmdScriptOpen. Leaving the program list, or a program
    // that does not load, ends the command before the view mode changes.
    if (!OpenProgramList()) return kEndsNormally;
    SetStatusItem(1, "Cardiometry");
    HidePrintPreview();
    if (!LoadPrgProgram() || !RecordDoc) return kEndsNormally;
    if (RecordDoc->screenMode != 29) SetViewMode(RecordDoc, 29);
    SelectViewButton(kCmdScript);
    // SetScriptMode picks this up afterwards, sets script mode 5, presses its button and lays out
    // the panes.
    PostCommand(kCmdScriptMode5);
    return kEndsNormally;
}

// Sets a group of toggle buttons (the chosen one down) on the pane toolbars that hold them:
// the QT screen's lead buttons sit on pane 23's, the turbulence screen's on pane 24's. A
// greyed button stays greyed.
void SetToggleButtons(RECORD_DOC_TYPE* doc, int first, int last, int down) {
    if (!doc) return;
    for (DRAW_WIN_TYPE* pane : doc->panes) {
        if (!pane || !pane->toolbar) continue;
        for (int b = first; b <= last; ++b) {
            const int state = GetButtonState(pane->toolbar, b);
            // State 0 means this toolbar has no such button. Skipping the disabled state keeps a
            // third lead greyed by OpenQtAnalysis from coming back to life when another lead is
            // chosen.
            if (state == 0 || state == kButtonDisabled) continue;
            SetButtonState(pane->toolbar, b, b == down ? kButtonDown : kButtonUp);
        }
    }
}

// Greys a button on every pane toolbar that holds it.
void DisableButtonOnPanes(RECORD_DOC_TYPE* doc, int button) {
    if (!doc) return;
    for (DRAW_WIN_TYPE* pane : doc->panes)
        if (pane && pane->toolbar && GetButtonState(pane->toolbar, button) != 0)
            SetButtonState(pane->toolbar, button, kButtonDisabled);
}

int ChooseEventKind(COMMAND_CONTEXT& c) {
    // The event kind is the distance from the first id of the range, counted from 0. The kind is
    // set before kCmdEvent is posted, so the event view opens with it.
    SelectEventKind(RecordDoc, c.id - kCmdEventKind0);
    PostCommand(kCmdEvent);
    return kEndsNormally;
}

int SetOperand(COMMAND_CONTEXT& c) {
    SetFunctionOperand(c.id);
    return kEndsNormally;
}

int JumpToEventTotals(COMMAND_CONTEXT&) {
    // A right click on the heart-rate trend left the minute in pane 0's shown end (samples
    // from the trend axis' first minute): the event totals open at the minute rows of its
    // half hour, counted from the recording's first clock hour as the table counts them.
    RECORD_DOC_TYPE* doc = RecordDoc;
    const DRAW_WIN_TYPE* pane = doc ? doc->panes[0] : nullptr;
    // Only recordings of form kDocFormX take the jump; for others the command does nothing.
    if (!pane || doc->form != kDocFormX) return kEndsNormally;
    // 7500 samples make a minute, and a negative position counts as 0. With shownEnd 337500 and 20
    // in the header field, 45 + 20 = 65 minutes, and 65 / 30 gives half hour 2.
    const long minute = std::max(pane->shownEnd, 0) / 7500 + doc->recordingHeader[12];
    doc->eventTotalsPosition = static_cast<int>(minute / 30);
    PostCommand(kCmdEventTotals);
    return kEndsNormally;
}

int ShowRrVariability(COMMAND_CONTEXT&) {
    SetStatusItem(1, "View RR Var /f");
    RepaintPane(2);
    return kEndsNormally;
}

int ChangeStepPace(COMMAND_CONTEXT& c) {
    VIEW_STEP* step = ScreenStep();
    if (!step) return kEndsNormally;
    // On screen 13 the pace can be set while stepping is off; the other two screens accept it only
    // while they step.
    if (RecordDoc->screenMode != 13 && !step->on) return kEndsNormally;
    int interval = step->interval + (c.id == kCmdStepFaster ? -1 : 1);
    // The interval stays within 1 to 6, and a smaller one is faster. At 1 a further "faster" keeps
    // 1, yet the counter below still starts again.
    if (interval >= 1 && interval <= 6) step->interval = interval;
    step->counter = 0;
    return kEndsNormally;
}

int ToggleAutoStep(COMMAND_CONTEXT& c) {
    VIEW_STEP* step = ScreenStep();
    if (!step) return kEndsNormally;
    DRAW_WIN_TYPE* pane = PaneOf(c.lParam);
    // The button's state counts as well as the step's own flag: if either says stepping is on,
    // this command turns it off. Without a matching pane only the flag decides.
    bool down = pane && pane->toolbar && GetButtonState(pane->toolbar, kCmdAutoStep) == kButtonDown;
    if (step->on || down) {
        step->on = 0;
        if (RecordDoc->screenMode == 31 && pane && pane->toolbar) ShowToolbar(pane->toolbar, true);
    } else {
        step->on = 1;
        // The sender's window handle is kept as the step's target. The counter starts at 100, far
        // above the largest interval of 6.
        step->step = c.lParam;
        step->counter = 100;
    }
    return kEndsNormally;
}

int EnableClassButtons(COMMAND_CONTEXT&) {
    // The buttons act on marked classes, so they are up while at least one class is marked and
    // greyed when none is.
    for (int b : {kCmdClassToN, kCmdClassToB, kCmdClassToF, kCmdClassToV, kCmdClassToP, kCmdClassToA})
        if (MainToolbar) SetButtonState(MainToolbar, b, AnyClassMarked() ? kButtonUp : kButtonDisabled);
    ShowMainToolbar();
    return kEndsNormally;
}

int ChangeMarkedClass(COMMAND_CONTEXT& c) {
    // Indexed by the distance from kCmdClassToN, with zeros filling ids the command table does not
    // route here. These are small class numbers, not the bit codes RelabelBeats uses, so the two
    // tables cannot be exchanged.
    static const int kCodes[] = {0, 0, 1, 2, 3, 4, 0, 6};
    ChangeMarkedClasses(kCodes[c.id - kCmdClassToN]);
    RepaintAllPanes();
    return kEndsNormally;
}

int GotoTurbulencePage(COMMAND_CONTEXT&) {
    WriteJournalEntry("  -> P_TURB");
    PreviewGotoPage(ReportSections[kSectionTurbulence].firstPage);
    return kEndsNormally;
}

int ResizeMainWindow(COMMAND_CONTEXT& c) {
    static const char* const kWords[] = {"  -> MIN_SIZE", "  -> MAX_SIZE", "  -> ICON_SIZE"};
    // Shares its index with the journal words above: restore, maximise, minimise, in the order of
    // the ids.
    static const int kShow[] = {plat::SW_SHOWNORMAL, plat::SW_SHOWMAXIMIZED, 6 /* minimise */};
    WriteJournalEntry(kWords[c.id - kCmdRestoreSize]);
    plat::ShowWindow(c.main, kShow[c.id - kCmdRestoreSize]);
    plat::UpdateWindow(c.main);
    return kEndsNormally;
}

int StepPreviewBack(COMMAND_CONTEXT&) {
    WriteJournalEntry("  -> PP_FINDPREV");
    // One command serves both the panes and the print preview; each is told to step back,
    // whichever is on screen.
    StepPanesBack();
    PreviewPrevPage();
    return kEndsNormally;
}

int StepPreviewForward(COMMAND_CONTEXT&) {
    WriteJournalEntry("  -> PP_FINDNEXT");
    StepPanesForward();
    PreviewNextPage();
    return kEndsNormally;
}

int LeaveDiagnosis(COMMAND_CONTEXT&) {
    // Cleared before the view command is posted, so that command finds the page already closed.
    // Resetting the pending view drops any view still waiting, and the user returns to the last
    // one shown.
    DiagnosisOpen = 0;
    PostCommand(LastViewCommand);
    PendingViewCommand = kStartViewCommand;
    return kEndsNormally;
}

int MoveForwardAndNextPage(COMMAND_CONTEXT& c) {
    // The post only queues the move: the panes step and the preview turns its page first, and
    // kCmdMoveForward runs after this handler has returned.
    PostCommand(kCmdMoveForward, c.lParam);
    StepPanesForward();
    PreviewNextPage();
    return kEndsNormally;
}

int MoveForward(COMMAND_CONTEXT& c) {
    PostCommand(kCmdMoveForward, c.lParam);
    return kEndsNormally;
}

int ImportFromFolder(COMMAND_CONTEXT& c) {
    SetStatusItem(1, "Import");
    int source = static_cast<int>(RunDialog(ProgramInstance, IDD_DATA_SOURCE, c.main, SelectDataSourceDlgProc));
    // The file browser opens only when the dialog returned 6; any other answer, or a cancelled
    // browse, leaves the import state untouched.
    if (source == 6 && BrowseCompressedFile()) {
        std::string folder = plat::SplitDirectory(ImportFilePath);
        std::memset(ImportFolder, 0, sizeof ImportFolder);
        // Copying at most one byte less than the buffer leaves the cleared last byte as the end of
        // the string.
        std::strncpy(ImportFolder, folder.c_str(), sizeof ImportFolder - 1);
        // Folder and mode are both set before the first file is imported. They stay set
        // afterwards, and OpenTurbulenceFile reads them too.
        ImportFolderMode = 1;
        ImportFirstRecordFile();
    }
    return kEndsNormally;
}

int MergeChosenMixClasses(COMMAND_CONTEXT&) {
    // Only a merge that took place marks a class edit, so a refused one asks for no re-analysis.
    if (MergeMixClasses()) {
        MarkClassEdit();
        SendLayoutSize();
    }
    return kEndsNormally;
}

int SplitChosenMixClass(COMMAND_CONTEXT&) {
    if (SplitMixClass()) {
        // After the split the same kind is selected again, so the selection is built from the new
        // classes before the layout is redone.
        SelectMixClassKind(CurrentMixKind());
        MarkClassEdit();
        SendLayoutSize();
    }
    return kEndsNormally;
}

int ArmBeatInsertion(COMMAND_CONTEXT& c) {
    DRAW_WIN_TYPE* pane = PaneOf(c.lParam);
    // Turns a plain cursor (markB) in a pane of view type 1 into an armed one (markC), the mark
    // RelabelBeats looks for first. The next relabel command then inserts a beat there and clears
    // the marks.
    if (pane && pane->viewType == 1 && pane->markB == 1) {
        pane->markB = 0;
        pane->markC = 1;
        if (pane->toolbar) SetButtonState(pane->toolbar, kCmdBeatInsert, kButtonDisabled);
        pane->markA = 1;
        SetStripClassButtons(pane->hwnd);
    }
    return kEndsNormally;
}

int OpenQtAnalysis(COMMAND_CONTEXT&) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    WriteJournalEntry("  -> QTA");
    SetStatusItem(1, "QT analysis");
    LastViewCommand = kCmdQtAnalysis;
    HidePrintPreview();
    // If loading fails, the view mode and buttons stay as they were.
    if (LoadQtAnalysis()) {
        SetViewMode(doc, 28);
        SelectViewButton(kCmdQtAnalysis);
        // Greyed before the posted kCmdQtPlot1 runs, because SetToggleButtons leaves a disabled
        // button alone. With two channels the third lead then stays out of reach.
        if (doc->channels < 3) DisableButtonOnPanes(doc, kCmdQtPlot3);
        PostCommand(kCmdQtPlot1);
    }
    return kEndsNormally;
}

int ShowQtPlot(COMMAND_CONTEXT& c) {
    SetToggleButtons(RecordDoc, kCmdQtPlot1, kCmdQtPlot3, c.id);
    // The plot number is the distance from kCmdQtAnalysis, so the plot ids must keep their places
    // after it.
    SelectQtPlot(c.id - kCmdQtAnalysis);
    ResetViewPanes(c.id);
    SendLayoutSize();
    return kEndsNormally;
}

int ShowQtScatter(COMMAND_CONTEXT& c) {
    // The scatter data is rebuilt before the two panes are repainted, or they would draw the
    // previous choice.
    RebuildQtScatter(c.id);
    RepaintPane(6);
    RepaintPane(2);
    return kEndsNormally;
}

int OpenTurbulence(COMMAND_CONTEXT&) {
    WriteJournalEntry("  -> HRT2");
    SetStatusItem(1, "HR-Turbulence");
    LastViewCommand = kCmdTurbulence;
    HidePrintPreview();
    if (StartHrt2()) {
        SetViewMode(RecordDoc, 24);
        SelectViewButton(kCmdTurbulence);
        // The screen opens in pane mode 7: ShowHrtPane receives this once the view mode is set.
        PostCommand(kCmdHrtPane7);
    }
    return kEndsNormally;
}

int ShowHrtPane(COMMAND_CONTEXT& c) {
    SetHrtPaneMode(c.id == kCmdHrtPane1 ? 1 : 7);
    SetToggleButtons(RecordDoc, kCmdHrtPane1, kCmdHrtPane7, c.id);
    ResetViewPanes(c.id);
    SendLayoutSize();
    return kEndsNormally;
}

int ChangeHrtWindow(COMMAND_CONTEXT& c) {
    const int id = c.id;
    if (id == 2447) WidenHrtWindow();
    if (id == 2448) NarrowHrtWindow();
    if (id == 2449) RaiseHrtMinCount();
    if (id == 2450) LowerHrtMinCount();
    // The trends depend on the window and the minimum count, so they are computed again before
    // panes 7 to 11 are repainted, after any of the four changes.
    ComputeHrtTrends();
    for (int p = 7; p <= 11; ++p) RepaintPane(p);
    return kEndsNormally;
}

int ShowInfoHeader(COMMAND_CONTEXT& c) {
    WriteJournalEntry("  -> INFOHEA");
    InfoHeaderDialog(c.main);
    return kEndsNormally;
}

int AdmitPatient(COMMAND_CONTEXT& c) {
    WriteJournalEntry("  -> ADMISSION");
    if (AdmissionInProgress) {
        ShowMessageBox(c.main, LangText(426, "A patient admission at the Ventrix monitor is in progress!").c_str(),
                       LangText(IDS_WARNING, "Warning").c_str(), 0);
        return kEndsNormally;
    }
    AdmissionInProgress = 1;
    // Admission files are converted before the menu opens, so the menu works on converted ones.
    ConvertAdmissionFiles();
    PatientAdmissionMenu(c.main);
    AdmissionInProgress = 0;
    return kEndsNormally;
}

int SetScriptMode(COMMAND_CONTEXT& c) {
    const int id = c.id;
    // Ids 2456 to 2458 give modes 5 to 7. Mode 8 came to lie apart at 2487, hence its own case
    // here and in the button list, where exactly one button ends up down.
    int mode = id == 2487 ? 8 : 5 + (id - kCmdScriptMode5);
    SetPrgScreenMode(mode);
    for (int b : {2456, 2457, 2458, 2487}) SetPrgCommandState(b, b == id ? kButtonDown : kButtonUp);
    ResetViewPanes(id);
    SendLayoutSize();
    return kEndsNormally;
}

// 2459 to 2466: a change to the program grid, then the grid is laid out again.
int EditProgramGrid(COMMAND_CONTEXT& c) {
    // The position in this table is the id minus 2459, so 2463 deletes an instruction. A new edit
    // must keep the order and extend the id range in the command table with it.
    static int (*const kEdits[])() = {InsertPrgColumn,      DeletePrgColumn,     InsertPrgRow,      DeletePrgRow,
                                      DeletePrgInstruction, InsertPrgExpression, InsertPrgForCycle, InsertPrgIf};
    kEdits[c.id - 2459]();
    ResetViewPanes(c.id);
    SendLayoutSize();
    return kEndsNormally;
}

int SendAdmissionsToDb(COMMAND_CONTEXT& c) {
    // Both steps wait for a free transfer, so nothing is purged under one that is still running.
    // The purge comes before the sending.
    if (!IsDBTransferBusy()) {
        PurgeOldAdmissions();
        CheckAndSendToDB(c.main);
    }
    return kEndsNormally;
}

int ConnectArchive(COMMAND_CONTEXT&) {
    DbConnectState = ConnectArchiveDB();
    // Only result 0 starts the watchdog; any other is kept in DbConnectState and the watchdog is
    // not started from here.
    if (DbConnectState == 0) StartDBWatchdog();
    return kEndsNormally;
}

int SaveWorkingFiles(COMMAND_CONTEXT&) {
    // While a save is already set to follow the analysis, this request writes neither files nor a
    // journal line. Id 2454 flushes the files without this test.
    if (SaveAfterAnalysis) return kEndsNormally;
    WriteJournalEntry("  -> SAVE");
    FlushMemoryFiles();
    return kEndsNormally;
}

int EndAnalysis(COMMAND_CONTEXT& c) {
    FinishAnalysis(c.main);
    // The analysis counted the events afresh.
    if (RecordDoc) RefreshEventKindCombos();
    return kEndsNormally;
}

int AbortAnalysis(COMMAND_CONTEXT& c) {
    std::string text = LoadLangString(146);
    std::string caption = LoadLangString(150);
    // Built-in English words stand in when the language table yields no text. The message comes
    // first, and the aborted analysis is closed once the box has returned.
    ShowMessageBox(c.main, text.empty() ? "Analysis: ABORT" : text.c_str(),
                   caption.empty() ? "Warning" : caption.c_str(), 0);
    CloseAbortedAnalysis(c.main);
    return kEndsNormally;
}

// Every internal id, ascending: first, last, gates, handler.
constexpr COMMAND_ENTRY kInternalCommands[] = {
    {kCmdTotalsJump, kCmdTotalsJump, kNoGate, JumpToEventTotals},
    {kCmdRrVar, kCmdRrVar, kNoGate, ShowRrVariability},
    {kCmdStepFaster, kCmdStepSlower, kNoGate, ChangeStepPace},
    {kCmdAutoStep, kCmdAutoStep, kNoGate, ToggleAutoStep},
    {2357, 2358, kNoGate, NothingToDo},
    {kCmdClassButtons, kCmdClassButtons, kNoGate, EnableClassButtons},
    {kCmdClassToN, kCmdClassToN, kNoGate, ChangeMarkedClass},
    {kCmdClassToB, kCmdClassToP, kNoGate, ChangeMarkedClass},
    {kCmdClassToA, kCmdClassToA, kNoGate, ChangeMarkedClass},
    {kCmdToN, 2375, kNoGate, RelabelBeats},  // 2376 is no command
    {kCmdToA, kCmdToA, kNoGate, RelabelBeats},
    {kCmdStLead1, kCmdStLead2, kNoGate, SelectStLead},
    {kCmdStLead3, kCmdStLead3, kNeedsThirdChannel, SelectStLead},
    {2383, 2388, kNoGate, MoveStPoints},
    {2389, 2389, kNoGate, NothingToDo},
    {kCmdTurbulencePage, kCmdTurbulencePage, kNoGate, GotoTurbulencePage},
    {kCmdRestoreSize, kCmdMinimise, kNoGate, ResizeMainWindow},
    {kCmdPreviewPrev, kCmdPreviewPrev, kNoGate, StepPreviewBack},
    {kCmdPreviewNext, kCmdPreviewNext, kNoGate, StepPreviewForward},
    {kCmdEventKind0, kCmdEventKind20, kNoGate, ChooseEventKind},
    {2421, 2421, kNoGate, NothingToDo},
    {kCmdLeaveDiagnosis, kCmdLeaveDiagnosis, kNoGate, LeaveDiagnosis},
    {2426, 2426, kNoGate, MoveForwardAndNextPage},
    {2427, 2427, kNoGate, MoveForward},
    {kCmdFolderImport, kCmdFolderImport, kNoGate, ImportFromFolder},
    {kCmdFolderImportNext, kCmdFolderImportNext, kNoGate, OnlyCall<ImportNextRecordFile>},
    {kCmdClassSves, kCmdClassSves, kNoGate, ShowClassKind},
    {kCmdQrsMix, kCmdQrsMix, kNeedsRecord, OpenQrsMixScreen},
    {kCmdMixMerge, kCmdMixMerge, kNoGate, MergeChosenMixClasses},
    {kCmdMixSplit, kCmdMixSplit, kNoGate, SplitChosenMixClass},
    {kCmdBeatInsert, kCmdBeatInsert, kNoGate, ArmBeatInsertion},
    {kCmdQtAnalysis, kCmdQtAnalysis, kNeedsRecord, OpenQtAnalysis},
    {kCmdQtPlot1, 2437, kNoGate, ShowQtPlot},
    {kCmdQtPlot3, kCmdQtPlot3, kNeedsThirdChannel, ShowQtPlot},
    {2439, 2441, kNoGate, ShowQtScatter},
    {kCmdTurbulence, kCmdTurbulence, kNeedsRecord, OpenTurbulence},
    {kCmdTurbulenceFile, kCmdTurbulenceFile, kNoGate, OpenTurbulenceFile},
    {2444, 2444, kNoGate, NothingToDo},
    {kCmdHrtPane1, kCmdHrtPane7, kNoGate, ShowHrtPane},
    {2447, 2450, kNoGate, ChangeHrtWindow},
    {2451, 2451, kNoGate, NothingToDo},
    {kCmdInfoHeader, kCmdInfoHeader, kNoGate, ShowInfoHeader},
    {kCmdAdmission, kCmdAdmission, kNoGate, AdmitPatient},
    {2454, 2454, kNoGate, OnlyCall<FlushMemoryFiles>},
    {kCmdScript, kCmdScript, kNoGate, OpenScriptScreen},
    {kCmdScriptMode5, 2458, kNoGate, SetScriptMode},
    {2459, 2466, kNoGate, EditProgramGrid},
    {2467, 2467, kNoGate, OnlyCall<InsertUserVariable>},
    {2468, 2468, kNoGate, OnlyCall<SaveFunctionToCell>},
    {2469, 2469, kNoGate, OnlyCall<ClearCellSelection>},
    {2470, 2484, kNoGate, SetOperand},
    {kCmdScriptOpen, kCmdScriptOpen, kNoGate, OpenScriptScreen},
    {2486, 2486, kNoGate, OnlyCall<SaveProgramDialog>},
    {2487, 2487, kNoGate, SetScriptMode},
    {2488, 2488, kNoGate, OnlyCall<RunPrgProgram>},
    {2489, 2489, kNoGate, SendAdmissionsToDb},
    {2491, 2491, kNoGate, ConnectArchive},
    {kCmdSave, kCmdSave, kNoGate, SaveWorkingFiles},
    {4073, 4075, kNoGate, ShowClassKind},
    {kCmdClassArtefact, kCmdClassArtefact, kNoGate, ShowClassKind},
    {kCmdClassFusion, kCmdClassPacemaker, kNoGate, ShowClassKind},
    {kCmdAnalysisPass, kCmdAnalysisPass, kNoGate, NothingToDo},
    {kCmdAnalysisEnd, kCmdAnalysisEnd, kNoGate, EndAnalysis},
    {9007, 9007, kNoGate, AbortAnalysis},
};
// Two ranges claiming the same id stop the build. Several handlers index their tables by id
// without a bounds check, so these ranges are also their guard: widening one means extending the
// handler's table too.
static_assert(CommandEntriesDisjoint(kInternalCommands));

}  // namespace

// The span points at a constant table that lives as long as the program, so callers may keep it.
std::span<const COMMAND_ENTRY> InternalCommandTable() { return kInternalCommands; }

int HandleInternalCommand(COMMAND_CONTEXT& c) { return RunCommandTable(kInternalCommands, c); }
