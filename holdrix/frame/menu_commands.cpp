// The menu, accelerator and main-toolbar commands: views, analysis, Exit, Save, Help, the
// preview and the dialogs of the menus.
//   HandleMenuCommand, MenuCommandTable: the plain views, the report sections, then one small
//                       handler a command, in a table by id
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "holdrix/analysis/beats/result_writeback.h"
#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/analysis/rhythm/view_stages.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/plain_dialog.h"
#include "holdrix/base/run_control.h"
#include "holdrix/base/settings.h"
#include "holdrix/base/status_line.h"
#include "holdrix/frame/command_dispatcher.h"
#include "holdrix/frame/main_toolbar.h"
#include "holdrix/frame/main_window.h"
#include "holdrix/frame/run_start.h"
#include "holdrix/frame/view_enabling.h"
#include "holdrix/patients/admission_list_dialog.h"
#include "holdrix/patients/archive_transfer.h"
#include "holdrix/patients/record_services.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/pane_print_buttons.h"
#include "holdrix/reports/print_dialogs.h"
#include "holdrix/reports/print_preview.h"
#include "holdrix/reports/report_services.h"
#include "holdrix/resources/resource_ids.h"
#include "holdrix/review/hrt_screen.h"
#include "holdrix/review/review_services.h"
#include "holdrix/review/view_readers.h"
#include "holdrix/review/view_services.h"
#include "holdrix/script/prg_commands.h"
#include "platform/kernel/find.h"
#include "platform/kernel/paths.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/shell_open.h"
#include "platform/ui/window.h"

namespace {

constexpr long kAnalysisWordOffset = 1232;
constexpr int kDlgEventClassification = 163;
constexpr int kDlgPrintSelection = 269;
constexpr int kDlgPrintOptionD = 149;
constexpr int kDlgFullDisclosurePages = 273;

// The plain views of the View menu and the toolbar: status text, journal word, screen mode
// of an X-form and of a D-form record.
struct VIEW_ENTRY {
    int id;
    const char* status;
    const char* journal;
    int modeX;
    int modeD;
};
const VIEW_ENTRY kViews[] = {
    {4098, "View Event Totals", "  -> VIEW_TOTAL", 5, 5},
    {4099, "View Registered Events", "  -> VIEW_EVENT", 6, 6},
    {4100, "View Registered Extrems", "  -> VIEW_EXTR", 8, 7},
    {4101, "View HR, ST1, ST2 Trends", "  -> VIEW_TREND", 9, 9},
    {4102, "View HRV Time", "  -> VIEW_HRV_t", 14, 16},
    {4104, "View All Events", "  -> BAR_SVES", 17, 17},
    {4105, "View All Events", "  -> BAR_VES", 18, 18},
    {4106, "View All Events", "  -> BAR_LONG", 19, 19},
    {4107, "View All Events", "  -> BAR_ST", 20, 20},
    {4108, "View Long Time", "  -> VIEW_FULLDIS", 31, 31},
    {4121, "View HR, QT1, QT2 Trends", "  -> VIEW_QT_TREND", 12, 12},
    {4123, "View All", nullptr, 13, 13},
    {4126, "View HRV Frequency", "  -> VIEW_HRV_f", 15, 15},
    {4127, "View All Events", "  -> FIBR", 21, 21},
    {4128, "View All Events", "  -> ARTEF", 22, 22},
    {4136, "View Pacemaker trends", "  -> PM_TR", 11, 11},
};

// The first preview page of a report section.
struct SECTION_ENTRY {
    int id;
    const char* journal;
    int section;
};
const SECTION_ENTRY kSections[] = {
    {4035, "  -> P_SUMM", kSectionSummary},  {4036, "  -> P_TREND", kSectionTrend},
    {4037, "  -> P_EXTR", kSectionExtreme},  {4038, "  -> P_HRVT", kSectionHrvT},
    {4130, "  -> P_HRVF", kSectionHrvF},     {4131, "  -> P_EVENT", kSectionEvent},
    {4132, "  -> P_FD", kSectionFullDisclosure}, {4135, "  -> P_ST", kSectionSt},
    {4137, "  -> P_PM", kSectionPacemaker},
};

// The event kind the Event view shows: the one chosen with 2400-2420 (then forgotten), else
// the shown kind, or, when it has no events, the first kind that has.
int EventViewKind(RECORD_DOC_TYPE* doc) {
    if (doc->chosenEventKind >= 0) {
        int kind = doc->chosenEventKind;
        doc->chosenEventKind = -1;
        return kind;
    }
    int kind = doc->shownEventKind;
    if (kind >= 0 && kind < 21 && doc->eventCounts[kind] > 0) return kind;
    for (int k = 0; k < 21; ++k)
        if (doc->eventCounts[k] > 0) return k;
    return kind;
}

// Clears the u32 at offset 1232 of the recording (the analysed mark); through the working files.
void ClearAnalysedMark() {
    FileHandle record = xFileOpen(CurrentRecordPath, "r+b");
    if (!record) return;
    std::uint8_t field[32];
    if (xFileSeek(record, kAnalysisWordOffset, 0) == 0 && xFileRead(field, sizeof field, 1, record) == 1) {
        std::memset(field, 0, 4);
        if (xFileSeek(record, kAnalysisWordOffset, 0) == 0) f_FileWrite(field, sizeof field, 1, record);
    }
    xFileClose(record);
}

// The beat list of the result file as it stands (the operator's relabels and inserted beats
// among it) goes into the recording behind its signal, where a full analysis that keeps the
// analysed mark takes its labels, inserted beats and class marks over to the beats it finds.
void CarryBeatListOver() {
    const bool written = UpdateTheIH(CurrentRecordPath, kUpdateEvents) == 1;
    char line[600];
    std::snprintf(line, sizeof line, "  ->-> QRS-mix file made anew by a full analysis of <%s>: %s", CurrentRecordPath,
                  written ? "the beat list as it stands is carried over"
                          : "!!! the beat list could not be written into the recording; the one its last "
                            "analysis wrote is carried over");
    WriteJournalEntry(line);
}

void Reanalysis() {
    // A run that cannot start (another run analyses the recording; its refusal was said)
    // leaves the marks as they were, for a later try or session, and the Exit or Save that
    // waited on it goes on without it.
    int* const marks[] = {&FullAnalysisNeeded[0], &FullAnalysisNeeded[1], &QrsMixSwitchChanged,
                          &ArtefactSettingsChanged, &ClassReanalysisNeeded, &EventReanalysisNeeded, &MixFileNeeded};
    int before[std::size(marks)];
    for (std::size_t i = 0; i < std::size(marks); ++i) before[i] = *marks[i];
    int started;
    if (FullAnalysisNeeded[0] || FullAnalysisNeeded[1]) {
        FullAnalysisNeeded[0] = FullAnalysisNeeded[1] = 0;
        QrsMixSwitchChanged = ClassReanalysisNeeded = EventReanalysisNeeded = MixFileNeeded = 0;
        started = StartAnalysis(1, ClearAnalysedMark);
    } else if (MixFileNeeded) {
        // Only a full analysis makes the QRS-mix file: it runs once, keeping the edits.
        MixFileNeeded = 0;
        QrsMixSwitchChanged = ClassReanalysisNeeded = EventReanalysisNeeded = 0;
        started = StartAnalysis(1, CarryBeatListOver);
    } else if (EventReanalysisNeeded) {
        EventReanalysisNeeded = 0;
        started = StartReanalysis(3);
    } else if (QrsMixSwitchChanged) {
        if (QrsMixInUse) RebuildBeatMarks();
        QrsMixSwitchChanged = 0;
        started = StartReanalysis(2);
    } else if (ArtefactSettingsChanged) {
        if (QrsMixInUse) MarkArtefactBeats();
        ArtefactSettingsChanged = 0;
        started = StartReanalysis(2);
    } else {
        started = StartReanalysis(2);
    }
    if (started) return;
    for (std::size_t i = 0; i < std::size(marks); ++i) *marks[i] = before[i];
    GoOnWithoutReanalysis();
}

// Exit: the working files go back to disk, a running upload is broken off only when the
// operator agrees and has stopped, and the main window is destroyed, which ends the loop.
int ExitProgram(COMMAND_CONTEXT& c) {
    const plat::HWND window = c.main;
    if (ExitAfterAnalysis) return kEndsNormally;
    WriteJournalEntry("  -> EXIT");
    // Changes that could not be written back are lost by quitting: the operator decides, told
    // whether they are the edits or only what the last re-analysis made of them.
    if (FlushMemoryFiles() < 0) {
        const std::string results = UnwrittenReanalysisResults();
        const std::string question = results.empty() ? "The working files could not be saved. Quit and lose the changes?"
                                                     : "The working files could not be saved: " + results +
                                                           ". Quit without those results?";
        if (ShowMessageBox(window, question.c_str(), "Warning", 1) != 1) return kEndsNormally;
    }
    if (IsDBTransferBusy()) {
        if (ShowMessageBox(window, LangText(425, "Break off the upload to the database?").c_str(),
                           LangText(IDS_WARNING, "Warning").c_str(), 1) != 1)
            return kEndsNormally;
        CancelDBTransfer();
        // The transfer thread stops at its next step and its end wakes this wait; the wait is
        // bounded (a server that does not answer) and lets senders through.
        plat::WaitHandlingSends([] { return !IsDBTransferBusy(); }, static_cast<int>(ExitTransferWaitMs));
        if (IsDBTransferBusy()) {
            WriteJournalEntry("  -> EXIT refused: the database transfer did not stop");
            ShowMessageBox(window, "The database transfer did not stop; the program stays open.", "Warning", 0);
            return kEndsNormally;
        }
    }
    plat::DestroyWindow(window);
    return kEndsNormally;
}

int OpenHelp(COMMAND_CONTEXT& c) {
    const plat::HWND window = c.main;
    WriteJournalEntry("  -> HELP");
    std::string help = Settings ? plat::NativePath(Settings->ProgPath(kPathHelp)) : "";
    bool present = !help.empty() && !plat::FindFiles(help).empty();
    if (present) {
        FileHandle file = FileOpen(Settings->ProgPath(kPathHelp), "rb");
        present = file != 0;
        if (file) FileClose(file);
    }
    if (present) {
        if (!plat::ShellOpen(help))
            ShowMessageBox(window, "No viewer for the HELP file (xdg-open) was found!", "Warning!", 0);
        return kEndsNormally;
    }
    if (Settings && Settings->Language == 2)
        ShowMessageBox(window, "HELP fájl hiányzik!", "Figyelem!", 0);
    else
        ShowMessageBox(window, "HELP file is absent!", "Warning!", 0);
    return kEndsNormally;
}

int OpenStTrend(COMMAND_CONTEXT&) {
    SetStatusItem(1, "ST Trends");
    if (!RecordDoc) return kEndsEarly;
    WriteJournalEntry("  -> ST_TR");
    LastViewCommand = kCmdStTrend;
    SaveStTrendEdits(true);
    BuildStTrend(RecordDoc);
    FileHandle file = xFileOpen(RecordDoc->ownPath, "rb");
    RecordDoc->stTrend->rowsLoaded = MeasureSt(RecordDoc->stTrend, 1, file, 0, RecordDoc->path) ? 1 : 0;
    if (file) xFileClose(file);
    SelectViewButton(kCmdStTrend);
    DRAW_WIN_TYPE* stPane = RecordDoc->panes[0];
    if (RecordDoc->channels < 3 && stPane && stPane->toolbar)
        SetButtonState(stPane->toolbar, kCmdStLead3, kButtonDisabled);
    PostCommand(kCmdStLead1);
    return kEndsNormally;
}

int OpenClassPage(COMMAND_CONTEXT&) {
    SetStatusItem(1, "View Class");
    HidePrintPreview();
    SetViewMode(RecordDoc, 34);
    ResetViewPanes(kCmdQrsClassification);
    if (DRAW_WIN_TYPE* p = RecordDoc->panes[0]) {
        p->pageKind = 5;
        p->classFilter = 2;
        p->shownPos = 0;
    }
    SendLayoutSize();
    int code = FindDominantClass(RecordDoc);
    int kind = code == 8 ? kCmdClassVes : code == 16 ? kCmdClassBlock : code == 64 ? kCmdClassPacemaker : kCmdClassNormal;
    plat::SendMessage(MainWindow, plat::WM_COMMAND, static_cast<plat::WPARAM>(kind), 0);
    return kEndsNormally;
}

// Move Forward / Backward by the view type of the pane that sent it.
int MovePane(COMMAND_CONTEXT& c) {
    bool forward = c.id == kCmdMoveForward;
    plat::HWND window = reinterpret_cast<plat::HWND>(c.lParam);
    DRAW_WIN_TYPE* pane = nullptr;
    for (DRAW_WIN_TYPE* p : RecordDoc->panes)
        if (p && window && p->hwnd == window) pane = p;
    int view = pane ? pane->viewType : 0;
    if ((view == 25 || view == 87 || view == 88) && RecordDoc->screenMode == 24)
        StepHrtCursor(c.id, window);
    else if (view == 26)
        PostCommand(forward ? kCmdFindNext : kCmdFindPrevious, c.lParam);
    else if (view == 60)
        PostCommand(forward ? kCmdNextClassPage : kCmdPrevClassPage, c.lParam);
    else if (view == 61)
        PostCommand(forward ? kCmdNextClass2Page : kCmdPrevClass2Page, c.lParam);
    else if (view == 76) {
        forward ? NextMixClassPage() : PrevMixClassPage();
        SendLayoutSize();
    } else if (view == 77) {
        forward ? NextMixBeatPage() : PrevMixBeatPage();
        RepaintPane(0);
        RepaintPane(5);
    } else if (view == 111)
        forward ? ScrollPrgGridRight() : ScrollPrgGridLeft();
    else
        ScrollPaneByButton(RecordDoc, c.id, window);
    return kEndsNormally;
}

// A plain view of kViews, with what each of a few views sets up besides.
int RunPlainView(const VIEW_ENTRY& v) {
    const int id = v.id;
    if (id == kCmdTrend && ShuttingDown) return kEndsEarly;
    int kind = 0;
    if (id == kCmdEvent && RecordDoc) kind = EventViewKind(RecordDoc);
    if (id == kCmdTrend && RecordDoc) SaveStTrendEdits(true);
    int outcome = RunViewCommand(id, v.status, v.journal, v.modeX, v.modeD);
    if (outcome != kEndsNormally) return outcome;
    if (id == kCmdEvent) {
        ShowEventKind(kind);
        EventStep.on = 0;
    } else if (id == kCmdFullDisclosure) {
        DisclosureStep.on = 0;
    } else if (id == kCmdExtreme) {
        if (RecordDoc->panes[15]) RecordDoc->panes[15]->startIndex = 0;
    } else if (id >= 4104 && id <= 4107) {
        static const int kKinds[] = {1, 7, 17, 18};
        int k = kKinds[id - 4104];
        if (MainToolbar) SetToolbarComboSel(MainToolbar, 1, k);
        RecordDoc->shownEventKind = k;
        ShowEventKind(k);
    }
    return outcome;
}

int GotoReportSection(const SECTION_ENTRY& s) {
    WriteJournalEntry(s.journal);
    PreviewGotoPage(ReportSections[s.section].firstPage);
    return kEndsNormally;
}

int PrintFromToolbar(COMMAND_CONTEXT&) {
    if (RecordDoc) {
        SetStatusItem(1, "FILE PRINT");
        PrintReport(0);
    }
    return kEndsNormally;
}

int ReportNotSupported(COMMAND_CONTEXT&) {
    SetStatusItem(1, "Function not supported !!!");
    return kEndsNormally;
}

int PrintPane(COMMAND_CONTEXT& c) {
    if (RecordDoc->screenMode == 33) CurrentViewButton = kCmdTrend;
    PrintFromPane(RecordDoc, static_cast<int>(c.wParam), reinterpret_cast<plat::HWND>(c.lParam));
    return kEndsNormally;
}

int ZoomPane(COMMAND_CONTEXT& c) {
    SetPaneDoubleScale(RecordDoc, c.wParam, reinterpret_cast<plat::HWND>(c.lParam));
    return kEndsNormally;
}

int ZoomPreview(COMMAND_CONTEXT& c) {
    PreviewZoom(c.id);
    return kEndsNormally;
}

int OpenDiagnosis(COMMAND_CONTEXT& c) {
    WriteJournalEntry("  -> DIAGNOSIS");
    HidePrintPreview();
    // The page opens with what the record keeps, so that its OK never writes over a
    // stored diagnosis with an empty page.
    LoadDiagnosisForm(RecordDoc);
    SetViewMode(RecordDoc, 30);
    SelectViewButton(c.id);
    ResetViewPanes(c.id);
    SendLayoutSize();
    DiagnosisOpen = 1;
    return kEndsNormally;
}

int CloseReport(COMMAND_CONTEXT&) {
    WriteJournalEntry("  -> REPORT_CLOSE");
    if (!IsDForm(RecordDoc)) PrintListSelectEdited();
    if (RecordDoc) {
        RecordDoc->reportPagesCounted = 0;
        if (RecordDoc->panes[0]) RecordDoc->panes[0]->reportReturn = 2;
    }
    PostPendingView();
    return kEndsNormally;
}

int ClassifyEvents(COMMAND_CONTEXT& c) {
    int kind = MainToolbar ? GetToolbarComboSel(MainToolbar, 1) : 0;
    if (kind != 0 && RunDialog(ProgramInstance, kDlgEventClassification, c.main, PlainDialogProc) == 1) {
        kind = MainToolbar ? GetToolbarComboSel(MainToolbar, 1) : kind;
        ReloadDocTables(RecordDoc);
        RefreshEventKindCombos();
        SendLayoutSize();
        if (MainToolbar) SetToolbarComboSel(MainToolbar, 1, kind);
    }
    return kEndsNormally;
}

int TurnClassPage(COMMAND_CONTEXT& c) {
    if (DRAW_WIN_TYPE* p = RecordDoc ? RecordDoc->panes[0] : nullptr) {
        if (c.id == kCmdNextClassPage)
            ++p->classPage;
        else if (p->classPage > 0)
            --p->classPage;
        p->classPage2 = 0;
        std::memset(p->classMarks, 0, sizeof p->classMarks);
        SendLayoutSize();
    }
    return kEndsNormally;
}

int CloseClassPage(COMMAND_CONTEXT&) {
    WriteJournalEntry("  -> QRXMIX_CLOSE");
    PostPendingView();
    return kEndsNormally;
}

int ChangeEnvironment(COMMAND_CONTEXT& c) {
    if (DRAW_WIN_TYPE* p = RecordDoc ? RecordDoc->panes[0] : nullptr) {
        if (c.id == kCmdNextEnvironment) {
            if (RecordDoc->environmentCount != -1 && p->environment + 1 < RecordDoc->environmentCount)
                ++p->environment;
        } else if (p->environment > 0) {
            --p->environment;
        }
        SendLayoutSize();
    }
    return kEndsNormally;
}

int OpenServiceDialogs(COMMAND_CONTEXT& c) {
    WriteJournalEntry("  -> SERVICE");
    if (RunDialog(ProgramInstance, kDlgServicePassword, c.main, ServicePasswordDlgProc) > 0)
        RunDialog(ProgramInstance, kDlgService, c.main, ServiceDlgProc);
    return kEndsNormally;
}

int ReanalyseQrs(COMMAND_CONTEXT&) {
    StartReanalysis(1);
    return kEndsNormally;
}

int AnalyseWholeRecord(COMMAND_CONTEXT& c) {
    std::string question = LoadLangString(149);
    std::string caption = LoadLangString(150);
    if (ShowMessageBox(c.main, question.c_str(), caption.c_str(), 1) != 1) return kEndsEarly;
    WriteJournalEntry("  -> ANALTOT");
    StartAnalysis(1, ClearAnalysedMark);
    return kEndsNormally;
}

int ChoosePrintOptions(COMMAND_CONTEXT& c) {
    if (RecordDoc) {
        if (IsDForm(RecordDoc))
            RunDialog(ProgramInstance, kDlgPrintOptionD, c.main, EmptyDlgProc);
        else
            RunDialog(ProgramInstance, kDlgPrintSelection, c.main, PrintSelectionDlgProc);
    }
    return kEndsNormally;
}

int ChooseFullDisclosurePages(COMMAND_CONTEXT& c) {
    RecordDoc->fullDisclosureMark = 0;
    RunDialog(ProgramInstance, kDlgFullDisclosurePages, c.main, FullDisclosurePagesDlgProc);
    return kEndsNormally;
}

int PrintWholeReport(COMMAND_CONTEXT&) {
    WriteJournalEntry("  -> REPORT_PRINT");
    SetViewMode(RecordDoc, 36);
    SetStatusItem(1, "FILE PRINT");
    PrintReport(RecordDoc->reportPagesCounted ? 0 : 1);
    return kEndsNormally;
}

int OpenPrintPreview(COMMAND_CONTEXT& c) {
    WriteJournalEntry("  -> PREVIEW");
    SetViewMode(RecordDoc, 36);
    if (!IsDForm(RecordDoc) && PrintOptionsUseDefaultList()) {
        PrintListSelectDefault();
        RenderReportPage(nullptr, 0, -1);
    }
    HideAllPanes(RecordDoc);
    SetStatusItem(1, "FILE PRINT PREVIEW");
    SelectViewButton(c.id);
    if (PreviewWindow) {
        plat::ShowWindow(PreviewWindow, plat::SW_SHOW);
        plat::InvalidateRect(PreviewWindow, nullptr, false);
    }
    int first = RecordDoc->reportPagesCounted ? 0 : 1;
    UpdatePrintPreview(1, first);
    RecordDoc->reportPagesCounted = 1;
    return kEndsNormally;
}

// The full-disclosure page stepped by its own find buttons (or by the find commands while it
// has the focus): at once, and no further than the page that ends with the recording. The
// command then ends early: the reset of the pane positions after a find would take the page
// back to its start.
int StepDisclosurePage(DRAW_WIN_TYPE* page, bool next) {
    int s = page->trendStep;
    if (s > 7500) s -= 7500;
    const long last = static_cast<long>(RecordDoc->recordingLength) * 125 - s;
    if (!next || page->shownPos < last) ScrollPaneByButton(RecordDoc, next ? kCmdMoveForward : kCmdMoveBackward, page->hwnd);
    return kEndsEarly;
}

// The screens of events: the events of a kind (mode 6) and the event bars (modes 17 to 20).
bool OnEventScreen() {
    const int mode = RecordDoc ? RecordDoc->screenMode : 0;
    return mode == 6 || (mode >= 17 && mode <= 20);
}

// Find Next / Previous by the view type of the focused pane; a full-disclosure pane's own
// buttons step that pane. On the event screens they step the events, whichever pane has the
// focus (the event bar's own buttons come here too): the strip there is no QRS environment.
int FindInFocusedPane(COMMAND_CONTEXT& c) {
    bool next = c.id == kCmdFindNext;
    DRAW_WIN_TYPE* p = RecordDoc ? RecordDoc->panes[RecordDoc->focusedPane] : nullptr;
    if (RecordDoc && c.lParam)
        for (DRAW_WIN_TYPE* own : RecordDoc->panes)
            if (own && own->viewType == 28 && reinterpret_cast<plat::LPARAM>(own->hwnd) == c.lParam) p = own;
    int view = p ? p->viewType : 0;
    if (view == 28) return StepDisclosurePage(p, next);
    if (view == 1 && !OnEventScreen())
        PostCommand(next ? kCmdNextEnvironment : kCmdPrevEnvironment);
    else if (view == 106)
        next ? ScrollSysVarPaneDown() : ScrollSysVarPaneUp();
    else if (view == 107)
        next ? ScrollSysDefPaneDown() : ScrollSysDefPaneUp();
    else if (view == 108)
        next ? ScrollUserVarPaneDown() : ScrollUserVarPaneUp();
    else if (view == 109)
        next ? ScrollSysOutPaneDown() : ScrollSysOutPaneUp();
    else if (view == 111)
        next ? ScrollPrgGridDown() : ScrollPrgGridUp();
    else {
        next ? StepPanesForward() : StepPanesBack();
        next ? PreviewNextPage() : PreviewPrevPage();
    }
    return kEndsNormally;
}

int OpenCriterion(COMMAND_CONTEXT& c) {
    WriteJournalEntry("  -> CRITERION");
    std::uint8_t parms[kAnalParmsSize] = {};
    bool read = false;
    if (Settings && !plat::FindFiles(plat::NativePath(Settings->ProgPath(kPathParms))).empty()) {
        if (FileHandle f = FileOpen(Settings->ProgPath(kPathParms), "rb")) {
            read = FileRead(parms, sizeof parms, 1, f) == 1;
            FileClose(f);
        }
    }
    ANAL_PARMS_TYPE p = DecodeAnalParms(parms);
    bool mixDialog = read && p.flagsValid == kParmsValidMagic && p.qrsMixClassification == 0;
    RunDialog(ProgramInstance, mixDialog ? kDlgCriterionMix : kDlgCriterion, c.main, CriterionDlgProc);
    return kEndsNormally;
}

int TurnClass2Page(COMMAND_CONTEXT& c) {
    if (DRAW_WIN_TYPE* p = RecordDoc ? RecordDoc->panes[0] : nullptr) {
        if (c.id == kCmdNextClass2Page)
            ++p->classPage2;
        else if (p->classPage2 > 0)
            --p->classPage2;
        SendLayoutSize();
    }
    return kEndsNormally;
}

int OpenArchiveManager(COMMAND_CONTEXT& c) {
    WriteJournalEntry("  -> AC");
    RecordListMode = 1;
    SetStatusItem(1, "Import-Export");
    RunDialog(ProgramInstance, kDlgArchiveManager, c.main, ArchiveManagerDlgProc);
    return kEndsNormally;
}

int ShowServiceInformation(COMMAND_CONTEXT& c) {
    RunDialog(ProgramInstance, kDlgServiceInfo, c.main, ServiceInfoDlgProc);
    return kEndsNormally;
}

// The admission list: the patient chosen there becomes the selected patient (the
// selected-patient file), whom an outside recorder reader takes next.
int LoadPatientId(COMMAND_CONTEXT& c) {
    SetStatusItem(1, "Load Patient ID");
    if (SaveSelectedAdmission(c.main) == 1) SetStatusItem(1, "Load Patient ID: the chosen patient is the selected patient");
    return kEndsNormally;
}

int SaveStrip(COMMAND_CONTEXT& c) {
    OpenStripSaveDialog(RecordDoc, c.id, reinterpret_cast<plat::HWND>(c.lParam));
    return kEndsNormally;
}

// The menu ids besides the plain views and the report sections, ascending: first, last,
// gates, handler.
constexpr COMMAND_ENTRY kMenuCommands[] = {
    {kCmdToolbarPrint, kCmdToolbarPrint, kNoGate, PrintFromToolbar},
    {kCmdNotSupported, kCmdNotSupported, kNoGate, ReportNotSupported},
    {kCmdMoveForward, kCmdMoveBackward, kNeedsRecord, MovePane},
    {kCmdPanePrint, kCmdPanePrint, kNeedsRecord, PrintPane},
    {kCmdZoom, kCmdZoom, kNeedsRecord, ZoomPane},
    {kCmdZoom1, kCmdZoom20, kNoGate, ZoomPreview},
    {kCmdZoomNext, kCmdZoomNext, kNoGate, ZoomPreview},
    {kCmdDiagnosis, kCmdDiagnosis, kNeedsRecord, OpenDiagnosis},
    {kCmdReportClose, kCmdReportClose, kNoGate, CloseReport},
    {kCmdEventClassification, kCmdEventClassification, kNoGate, ClassifyEvents},
    {kCmdFocus, kCmdFocus, kNoGate, NothingToDo},
    {kCmdHelpContent, kCmdHelpContent, kNoGate, OpenHelp},
    {kCmdQrsClassification, kCmdQrsClassification, kNoGate, OpenClassPage},
    {kCmdNextClassPage, kCmdPrevClassPage, kNoGate, TurnClassPage},
    {kCmdClassPageClose, kCmdClassPageClose, kNoGate, CloseClassPage},
    {kCmdNextEnvironment, kCmdPrevEnvironment, kNoGate, ChangeEnvironment},
    {kCmdPortAddress, kCmdPortAddress, kNoGate, OpenServiceDialogs},
    {kCmdReanalQrs, kCmdReanalQrs, kNoGate, ReanalyseQrs},
    {kCmdReanalysis, kCmdReanalysis, kNoGate, OnlyCall<Reanalysis>},
    {kCmdAnalysisTotal, kCmdAnalysisTotal, kNoGate, AnalyseWholeRecord},
    {kCmdExit, kCmdExit, kNoGate, ExitProgram},
    {kCmdPrintOption, kCmdPrintOption, kNoGate, ChoosePrintOptions},
    {kCmdFullDisclosurePages, kCmdFullDisclosurePages, kNoGate, ChooseFullDisclosurePages},
    {kCmdPrint, kCmdPrint, kNeedsRecord, PrintWholeReport},
    {kCmdPrintPreview, kCmdPrintPreview, kNeedsRecord, OpenPrintPreview},
    {kCmdFindNext, kCmdFindPrevious, kNoGate, FindInFocusedPane},
    {kCmdCriterion, kCmdCriterion, kNoGate, OpenCriterion},
    {kCmdNextClass2Page, kCmdPrevClass2Page, kNoGate, TurnClass2Page},
    {kCmdAc, kCmdAc, kNoGate, OpenArchiveManager},
    {kCmdStTrend, kCmdStTrend, kNoGate, OpenStTrend},
    {kCmdServiceInformation, kCmdServiceInformation, kNoGate, ShowServiceInformation},
    {kCmdLoadPatientId, kCmdLoadPatientId, kNoGate, LoadPatientId},
    {kCmdStripSave, kCmdStripSave, kNeedsRecord, SaveStrip},
};
static_assert(CommandEntriesDisjoint(kMenuCommands));

}  // namespace

std::span<const COMMAND_ENTRY> MenuCommandTable() { return kMenuCommands; }

bool IsPlainViewCommand(int id) {
    for (const VIEW_ENTRY& v : kViews)
        if (v.id == id) return true;
    return false;
}

// The plain views first, then the report sections, then the table.
int HandleMenuCommand(COMMAND_CONTEXT& c) {
    for (const VIEW_ENTRY& v : kViews)
        if (v.id == c.id) return RunPlainView(v);
    for (const SECTION_ENTRY& s : kSections)
        if (s.id == c.id) return GotoReportSection(s);
    return RunCommandTable(kMenuCommands, c);
}
