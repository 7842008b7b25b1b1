// The internal ids that panes, pane toolbars, the class page, the timer and the workers post
// (2346 to 2492, 9003, 9006, 9007).
//   HandleInternalCommand
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "holdrix/analysis/beats/run_start.h"
#include "holdrix/analysis/rhythm/view_stages.h"
#include "holdrix/frame/command_dispatcher.h"
#include "holdrix/frame/file_layer.h"
#include "holdrix/frame/frame_state.h"
#include "holdrix/frame/journal.h"
#include "holdrix/frame/lang_strings.h"
#include "holdrix/frame/main_toolbar.h"
#include "holdrix/frame/main_window.h"
#include "holdrix/frame/memory_files.h"
#include "holdrix/frame/message_box.h"
#include "holdrix/frame/plain_dialog.h"
#include "holdrix/frame/settings.h"
#include "holdrix/frame/startup.h"
#include "holdrix/frame/status_line.h"
#include "holdrix/frame/view_enabling.h"
#include "holdrix/patients/archive_transfer.h"
#include "holdrix/patients/db_connect.h"
#include "holdrix/patients/record_services.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/folder_import.h"
#include "holdrix/recordings/read_flow_dialogs.h"
#include "holdrix/recordings/record_convert.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/report_services.h"
#include "holdrix/review/review_services.h"
#include "holdrix/review/view_services.h"
#include "holdrix/resources/resource_ids.h"
#include "holdrix/script/prg_commands.h"
#include "platform/kernel/find.h"
#include "platform/kernel/paths.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"

namespace {

int AdmissionInProgress = 0;

DRAW_WIN_TYPE* PaneOf(plat::LPARAM lParam) {
    if (!RecordDoc || !lParam) return nullptr;
    for (DRAW_WIN_TYPE* p : RecordDoc->panes)
        if (p && reinterpret_cast<plat::LPARAM>(p->hwnd) == lParam) return p;
    return nullptr;
}

// The view step that the step buttons of the screen drive (modes 6, 13, 31).
VIEW_STEP* ScreenStep() {
    if (!RecordDoc) return nullptr;
    switch (RecordDoc->screenMode) {
    case 6: return &EventStep;
    case 13: return &TrendRepaint;
    case 31: return &DisclosureStep;
    default: return nullptr;
    }
}

// Relabel beats (2370 to 2375, 2377).
void RelabelBeats(const COMMAND_CONTEXT& c) {
    static const char* const kWords[] = {"  -> TO_N", "  -> TO_S", "  -> TO_B", "  -> TO_F", "  -> TO_V", "  -> TO_P",
                                         nullptr,     "  -> TO_A"};
    static const int kCodes[] = {0x0002, 0x0004, 0x0010, 0x0020, 0x0008, 0x0040, 0, 0x1000};
    static const int kClassPage[] = {kCmdClassToN, 0, kCmdClassToB, kCmdClassToF, kCmdClassToV, kCmdClassToP, 0,
                                     kCmdClassToA};
    int k = c.id - kCmdToN;
    if (!RecordDoc) return;
    DRAW_WIN_TYPE* pane = PaneOf(c.lParam);
    if (pane && pane->viewType == 59) {
        WriteJournalEntry(kWords[k]);
        if (kClassPage[k]) PostCommand(kClassPage[k], c.lParam);
        return;
    }
    if (pane && pane->viewType == 75) {
        WriteJournalEntry(kWords[k]);
        if (c.id == 2371) return;
        RelabelMixClasses(kCodes[k]);
        SendLayoutSize();
        MarkClassEdit();
        return;
    }
    WriteJournalEntry(kWords[k]);
    // An armed insertion cursor first, else the first marked range; without either the
    // command relabels nothing.
    int ranged = -1;
    for (int i = 0; i < kDocPaneCount; ++i) {
        DRAW_WIN_TYPE* p = RecordDoc->panes[i];
        if (!p) continue;
        if (p->markC) {
            RecordDoc->focusedPane = i;
            p->markC = p->markB = p->markD = 0;
            p->channelState[0] = 0;
            InsertBeatAtCursor(RecordDoc, kCodes[k]);
            p->markA = 0;
            RepaintAllPanes();
            return;
        }
        if (p->markA && ranged < 0) ranged = i;
    }
    if (ranged < 0) return;
    DRAW_WIN_TYPE* p = RecordDoc->panes[ranged];
    RecordDoc->focusedPane = ranged;
    p->markA = p->markB = p->markC = p->markD = 0;
    p->channelState[0] = 0;
    RelabelBeatsInRange(RecordDoc, kCodes[k]);
    ST_TREND_TYPE* st = RecordDoc->stTrend;
    if (RecordDoc->screenMode == 10 && st && (st->changed || st->leadChanged))
        PostCommand(kCmdStLead1 + (st->lead > 0 ? st->lead - 1 : 0));
    else
        RepaintAllPanes();
}

void StLead(int id) {
    if (!RecordDoc) return;
    int lead = id - kCmdStLead1 + 1;
    if (DRAW_WIN_TYPE* stPane = RecordDoc->panes[0]; stPane && stPane->toolbar) {
        for (int b = kCmdStLead1; b <= kCmdStLead3; ++b)
            if (b != kCmdStLead3 || RecordDoc->channels > 2)
                SetButtonState(stPane->toolbar, b, b == id ? kButtonDown : kButtonUp);
    }
    plat::HCURSOR old = plat::SetCursor(WaitCursor);
    ST_TREND_TYPE* st = RecordDoc->stTrend;
    if (!st) {
        plat::SetCursor(old);
        return;
    }
    st->selected = 1;
    if (st->lead != lead) {
        if (st->leadChanged) SaveStTrendEdits(false);
        FileHandle file = xFileOpen(RecordDoc->ownPath, "rb");
        st->rowsLoaded = MeasureSt(st, lead, file, 0, RecordDoc->path) ? 1 : 0;
        if (file) xFileClose(file);
    }
    if (st->rowsLoaded && BuildStMinuteRows(st, RecordDoc->recordingHeader)) {
        CountStEpisodes(st, RecordDoc->recordingHeader);
        st->filled = 1;
        HidePrintPreview();
        SetViewMode(RecordDoc, 10);
        ResetViewPanes(id);
        SendLayoutSize();
    }
    plat::SetCursor(old);
}

// 2383 to 2388: the ST measuring offsets.
void StOffsets(int id) {
    ST_TREND_TYPE* st = RecordDoc ? RecordDoc->stTrend : nullptr;
    if (!st) return;
    if (id == 2383 || id == 2384) {
        if (id == 2383 && st->offset <= -24) return;
        if (id == 2384 && st->offset >= 24) return;
        st->offset += id == 2383 ? -4 : 4;
    } else {
        int first = st->point1, second = st->point2;
        if (id == 2385) first -= 4;
        if (id == 2386) first += 4;
        if (id == 2387) second -= 5;
        if (id == 2388) second += 5;
        if (!(32 <= first + second + 64 && first + second + 144 <= 240)) return;
        st->point1 = first;
        st->point2 = second;
    }
    st->changed = 1;
    MarkClassEdit();
    PostCommand(kCmdStLead1 + (st->lead > 0 ? st->lead - 1 : 0));
}

void ClassKind(int id) {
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
    for (const KIND& k : kKinds) {
        if (k.id != id) continue;
        if (!IsQrsMixOpen()) {
            if (!k.page || !RecordDoc) return;  // SVES has no class page of its own
            if (DRAW_WIN_TYPE* p = RecordDoc->panes[0]) {
                p->classFilter = k.code;
                p->classPage = p->classPage2 = 0;
                p->pageKind = 5;
            }
            SetStatusItem(1, k.page);
        } else {
            SelectMixClassKind(k.code);
            SetStatusItem(1, k.mix);
        }
        SendLayoutSize();
        return;
    }
}

int QrsMixScreen() {
    if (!RecordDoc) return kEndsEarly;
    WriteJournalEntry("  -> QRSMIX");
    SetStatusItem(1, "QRS-MIX");
    LastViewCommand = kCmdQrsMix;
    HidePrintPreview();
    if (!OpenQrsMix()) return kEndsNormally;
    SetViewMode(RecordDoc, 37);
    SelectViewButton(kCmdQrsMix);
    ResetViewPanes(kCmdQrsMix);
    int code = GetDominantMixClass();
    int kind = code == 4 ? kCmdClassSves : code == 8 ? kCmdClassVes : code == 16 ? kCmdClassBlock
             : code == 64 ? kCmdClassPacemaker : code == 8192 ? kCmdClassUndefined : kCmdClassNormal;
    plat::SendMessage(MainWindow, plat::WM_COMMAND, static_cast<plat::WPARAM>(kind), 0);
    return kEndsNormally;
}

int TurbulenceFile() {
    WriteJournalEntry("  -> HRTX");
    std::string folder = ImportFolderMode ? ImportFolder : (Settings ? Settings->DataPath : "");
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    std::string file = folder + "hrt.__d";
    bool present = !plat::FindFiles(plat::NativePath(file)).empty();
    if (present) {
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

int ScriptScreen() {
    WriteJournalEntry("  -> CS_START/OPEN");
    if (!OpenProgramList()) return kEndsNormally;
    SetStatusItem(1, "Cardiometry");
    HidePrintPreview();
    if (!LoadPrgProgram() || !RecordDoc) return kEndsNormally;
    if (RecordDoc->screenMode != 29) SetViewMode(RecordDoc, 29);
    SelectViewButton(kCmdScript);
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

}  // namespace

int HandleInternalCommand(COMMAND_CONTEXT& c) {
    const int id = c.id;
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (id >= kCmdToN && id <= kCmdToA && id != 2376) {
        RelabelBeats(c);
        return kEndsNormally;
    }
    if (id >= kCmdEventKind0 && id <= kCmdEventKind20) {
        SelectEventKind(doc, id - kCmdEventKind0);
        PostCommand(kCmdEvent);
        return kEndsNormally;
    }
    if (id >= 2470 && id <= 2484) {
        SetFunctionOperand(id);
        return kEndsNormally;
    }
    switch (id) {
    case kCmdTotalsJump: {
        // A right click on the heart-rate trend left the minute in pane 0's shown end (samples
        // from the trend axis' first minute): the event totals open at the minute rows of its
        // half hour, counted from the recording's first clock hour as the table counts them.
        const DRAW_WIN_TYPE* pane = doc ? doc->panes[0] : nullptr;
        if (!pane || doc->form != kDocFormX) return kEndsNormally;
        const long minute = std::max(pane->shownEnd, 0) / 7500 + doc->recordingHeader[12];
        doc->eventTotalsPosition = static_cast<int>(minute / 30);
        PostCommand(kCmdEventTotals);
        return kEndsNormally;
    }
    case kCmdRrVar:
        SetStatusItem(1, "View RR Var /f");
        RepaintPane(2);
        return kEndsNormally;
    case kCmdStepFaster:
    case kCmdStepSlower: {
        VIEW_STEP* step = ScreenStep();
        if (!step) return kEndsNormally;
        if (doc->screenMode != 13 && !step->on) return kEndsNormally;
        int interval = step->interval + (id == kCmdStepFaster ? -1 : 1);
        if (interval >= 1 && interval <= 6) step->interval = interval;
        step->counter = 0;
        return kEndsNormally;
    }
    case kCmdAutoStep: {
        VIEW_STEP* step = ScreenStep();
        if (!step) return kEndsNormally;
        DRAW_WIN_TYPE* pane = PaneOf(c.lParam);
        bool down = pane && pane->toolbar && GetButtonState(pane->toolbar, kCmdAutoStep) == kButtonDown;
        if (step->on || down) {
            step->on = 0;
            if (doc->screenMode == 31 && pane && pane->toolbar) ShowToolbar(pane->toolbar, true);
        } else {
            step->on = 1;
            step->step = c.lParam;
            step->counter = 100;
        }
        return kEndsNormally;
    }
    case 2357:
    case 2358:
    case 2451:
        return kEndsNormally;
    case kCmdClassButtons:
        for (int b : {kCmdClassToN, kCmdClassToB, kCmdClassToF, kCmdClassToV, kCmdClassToP, kCmdClassToA})
            if (MainToolbar) SetButtonState(MainToolbar, b, AnyClassMarked() ? kButtonUp : kButtonDisabled);
        ShowMainToolbar();
        return kEndsNormally;
    case kCmdClassToN:
    case kCmdClassToB:
    case kCmdClassToF:
    case kCmdClassToV:
    case kCmdClassToP:
    case kCmdClassToA: {
        static const int kCodes[] = {0, 0, 1, 2, 3, 4, 0, 6};
        ChangeMarkedClasses(kCodes[id - kCmdClassToN]);
        RepaintAllPanes();
        return kEndsNormally;
    }
    case kCmdStLead1:
    case kCmdStLead2:
    case kCmdStLead3:
        if (id == kCmdStLead3 && doc && doc->channels <= 2) return kEndsNormally;
        StLead(id);
        return kEndsNormally;
    case 2383:
    case 2384:
    case 2385:
    case 2386:
    case 2387:
    case 2388:
        StOffsets(id);
        return kEndsNormally;
    case 2389:
    case 2421:
    case 2444:
        return kEndsNormally;
    case kCmdTurbulencePage:
        WriteJournalEntry("  -> P_TURB");
        PreviewGotoPage(ReportSections[kSectionTurbulence].firstPage);
        return kEndsNormally;
    case kCmdRestoreSize:
    case kCmdMaximise:
    case kCmdMinimise: {
        static const char* const kWords[] = {"  -> MIN_SIZE", "  -> MAX_SIZE", "  -> ICON_SIZE"};
        static const int kShow[] = {plat::SW_SHOWNORMAL, plat::SW_SHOWMAXIMIZED, 6 /* minimise */};
        WriteJournalEntry(kWords[id - kCmdRestoreSize]);
        plat::ShowWindow(c.main, kShow[id - kCmdRestoreSize]);
        plat::UpdateWindow(c.main);
        return kEndsNormally;
    }
    case kCmdPreviewPrev:
        WriteJournalEntry("  -> PP_FINDPREV");
        StepPanesBack();
        PreviewPrevPage();
        return kEndsNormally;
    case kCmdPreviewNext:
        WriteJournalEntry("  -> PP_FINDNEXT");
        StepPanesForward();
        PreviewNextPage();
        return kEndsNormally;
    case kCmdLeaveDiagnosis:
        DiagnosisOpen = 0;
        PostCommand(LastViewCommand);
        PendingViewCommand = kStartViewCommand;
        return kEndsNormally;
    case 2426:
        PostCommand(kCmdMoveForward, c.lParam);
        StepPanesForward();
        PreviewNextPage();
        return kEndsNormally;
    case 2427:
        PostCommand(kCmdMoveForward, c.lParam);
        return kEndsNormally;
    case kCmdFolderImport: {
        SetStatusItem(1, "Import");
        int source = static_cast<int>(RunDialog(ProgramInstance, IDD_DATA_SOURCE, c.main, SelectDataSourceDlgProc));
        if (source == 6 && BrowseCompressedFile()) {
            std::string folder = plat::SplitDirectory(ImportFilePath);
            std::memset(ImportFolder, 0, sizeof ImportFolder);
            std::strncpy(ImportFolder, folder.c_str(), sizeof ImportFolder - 1);
            ImportFolderMode = 1;
            ImportFirstRecordFile();
        }
        return kEndsNormally;
    }
    case kCmdFolderImportNext:
        ImportNextRecordFile();
        return kEndsNormally;
    case kCmdClassSves:
    case kCmdClassNormal:
    case kCmdClassVes:
    case kCmdClassUndefined:
    case kCmdClassArtefact:
    case kCmdClassFusion:
    case kCmdClassBlock:
    case kCmdClassPacemaker:
        ClassKind(id);
        return kEndsNormally;
    case kCmdQrsMix:
        return QrsMixScreen();
    case kCmdMixMerge:
        if (MergeMixClasses()) {
            MarkClassEdit();
            SendLayoutSize();
        }
        return kEndsNormally;
    case kCmdMixSplit:
        if (SplitMixClass()) {
            SelectMixClassKind(CurrentMixKind());
            MarkClassEdit();
            SendLayoutSize();
        }
        return kEndsNormally;
    case kCmdBeatInsert: {
        DRAW_WIN_TYPE* pane = PaneOf(c.lParam);
        if (pane && pane->viewType == 1 && pane->markB == 1) {
            pane->markB = 0;
            pane->markC = 1;
            if (pane->toolbar) SetButtonState(pane->toolbar, kCmdBeatInsert, kButtonDisabled);
            pane->markA = 1;
            SetStripClassButtons(pane->hwnd);
        }
        return kEndsNormally;
    }
    case kCmdQtAnalysis:
        if (!doc) return kEndsEarly;
        WriteJournalEntry("  -> QTA");
        SetStatusItem(1, "QT analysis");
        LastViewCommand = kCmdQtAnalysis;
        HidePrintPreview();
        if (LoadQtAnalysis()) {
            SetViewMode(doc, 28);
            SelectViewButton(kCmdQtAnalysis);
            if (doc->channels < 3) DisableButtonOnPanes(doc, kCmdQtPlot3);
            PostCommand(kCmdQtPlot1);
        }
        return kEndsNormally;
    case kCmdQtPlot1:
    case 2437:
    case kCmdQtPlot3:
        if (id == kCmdQtPlot3 && doc && doc->channels < 3) return kEndsNormally;
        SetToggleButtons(doc, kCmdQtPlot1, kCmdQtPlot3, id);
        SelectQtPlot(id - kCmdQtAnalysis);
        ResetViewPanes(id);
        SendLayoutSize();
        return kEndsNormally;
    case 2439:
    case 2440:
    case 2441:
        RebuildQtScatter(id);
        RepaintPane(6);
        RepaintPane(2);
        return kEndsNormally;
    case kCmdTurbulence:
        if (!doc) return kEndsEarly;
        WriteJournalEntry("  -> HRT2");
        SetStatusItem(1, "HR-Turbulence");
        LastViewCommand = kCmdTurbulence;
        HidePrintPreview();
        if (StartHrt2()) {
            SetViewMode(doc, 24);
            SelectViewButton(kCmdTurbulence);
            PostCommand(kCmdHrtPane7);
        }
        return kEndsNormally;
    case kCmdTurbulenceFile:
        return TurbulenceFile();
    case kCmdHrtPane1:
    case kCmdHrtPane7:
        SetHrtPaneMode(id == kCmdHrtPane1 ? 1 : 7);
        SetToggleButtons(doc, kCmdHrtPane1, kCmdHrtPane7, id);
        ResetViewPanes(id);
        SendLayoutSize();
        return kEndsNormally;
    case 2447:
    case 2448:
    case 2449:
    case 2450:
        if (id == 2447) WidenHrtWindow();
        if (id == 2448) NarrowHrtWindow();
        if (id == 2449) RaiseHrtMinCount();
        if (id == 2450) LowerHrtMinCount();
        ComputeHrtTrends();
        for (int p = 7; p <= 11; ++p) RepaintPane(p);
        return kEndsNormally;
    case kCmdInfoHeader:
        WriteJournalEntry("  -> INFOHEA");
        InfoHeaderDialog(c.main);
        return kEndsNormally;
    case kCmdAdmission:
        WriteJournalEntry("  -> ADMISSION");
        if (AdmissionInProgress) {
            ShowMessageBox(c.main, "A Ventrix monitornál a betegfelvétel folyamatban van!", "Figyelem!", 0);
            return kEndsNormally;
        }
        AdmissionInProgress = 1;
        ConvertAdmissionFiles();
        PatientAdmissionMenu(c.main);
        AdmissionInProgress = 0;
        return kEndsNormally;
    case 2454:
        FlushMemoryFiles();
        return kEndsNormally;
    case kCmdScript:
    case kCmdScriptOpen:
        return ScriptScreen();
    case kCmdScriptMode5:
    case 2457:
    case 2458:
    case 2487: {
        int mode = id == 2487 ? 8 : 5 + (id - kCmdScriptMode5);
        SetPrgScreenMode(mode);
        for (int b : {2456, 2457, 2458, 2487}) SetPrgCommandState(b, b == id ? kButtonDown : kButtonUp);
        ResetViewPanes(id);
        SendLayoutSize();
        return kEndsNormally;
    }
    case 2459: InsertPrgColumn(); ResetViewPanes(id); SendLayoutSize(); return kEndsNormally;
    case 2460: DeletePrgColumn(); ResetViewPanes(id); SendLayoutSize(); return kEndsNormally;
    case 2461: InsertPrgRow(); ResetViewPanes(id); SendLayoutSize(); return kEndsNormally;
    case 2462: DeletePrgRow(); ResetViewPanes(id); SendLayoutSize(); return kEndsNormally;
    case 2463: DeletePrgInstruction(); ResetViewPanes(id); SendLayoutSize(); return kEndsNormally;
    case 2464: InsertPrgExpression(); ResetViewPanes(id); SendLayoutSize(); return kEndsNormally;
    case 2465: InsertPrgForCycle(); ResetViewPanes(id); SendLayoutSize(); return kEndsNormally;
    case 2466: InsertPrgIf(); ResetViewPanes(id); SendLayoutSize(); return kEndsNormally;
    case 2467: InsertUserVariable(); return kEndsNormally;
    case 2468: SaveFunctionToCell(); return kEndsNormally;
    case 2469: ClearCellSelection(); return kEndsNormally;
    case 2486: SaveProgramDialog(); return kEndsNormally;
    case 2488: RunPrgProgram(); return kEndsNormally;
    case 2489:
        if (!IsDBTransferBusy()) {
            PurgeOldAdmissions();
            CheckAndSendToDB(c.main);
        }
        return kEndsNormally;
    case 2491:
        DbConnectState = ConnectArchiveDB();
        if (DbConnectState == 0) StartDBWatchdog();
        return kEndsNormally;
    case kCmdSave:
        if (SaveAfterAnalysis) return kEndsNormally;
        WriteJournalEntry("  -> SAVE");
        FlushMemoryFiles();
        return kEndsNormally;
    case kCmdAnalysisPass:
        return kEndsNormally;
    case kCmdAnalysisEnd:
        FinishAnalysis(c.main);
        // The analysis counted the events afresh.
        if (RecordDoc) RefreshEventKindCombos();
        return kEndsNormally;
    case 9007: {
        std::string text = LoadLangString(146);
        std::string caption = LoadLangString(150);
        ShowMessageBox(c.main, text.empty() ? "Analysis: ABORT" : text.c_str(),
                       caption.empty() ? "Warning" : caption.c_str(), 0);
        CloseAbortedAnalysis(c.main);
        return kEndsNormally;
    }
    default:
        return kNoEntry;
    }
}
