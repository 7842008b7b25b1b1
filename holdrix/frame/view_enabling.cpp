// The main toolbar's states per screen, the menus, the open-file dialogs, the panes' reset
// for a view, the event-kind texts and the analysis check of an opened record.
//   OpenFileFolder, CurrentViewButton, EventKindTexts, BrowseCompressedFile, BrowseRecordFile,
//   EnableReportPageMenu, SetMainButtonsState, SetViewButtons, SelectViewButton, ResetViewPanes,
//   ToggleZoomButton, BuildEventKindTexts, RefreshEventKindCombos, ShowMainToolbar,
//   UpdateMenuEnabling, PrepareAnalysisParams, RecordNeedsAnalysis
#include "holdrix/frame/view_enabling.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/base/command_ids.h"
#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "holdrix/frame/main_toolbar.h"
#include "holdrix/frame/main_window.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/report_services.h"
#include "holdrix/review/view_services.h"
#include "platform/kernel/find.h"
#include "platform/kernel/paths.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

// Puts the toolbar, the menus and the panes into the state a screen needs, runs the open-file
// dialogs, and tells whether an opened record still has to be analysed. For a screen change,
// SetViewButtons gives the whole toolbar one base state, corrects the exceptions, presses the
// screen's own button, and has ShowMainToolbar put the matching menu on the window. The functions
// share the globals RecordDoc, MainToolbar and ReportSections, and those that can run early do
// nothing for a toolbar or menu that does not exist yet. The analysis check stands apart: it works
// from CurrentRecordPath and also refreshes the parameter file.
char OpenFileFolder[100] = {};
// The id last given to SetViewButtons, stored even when that id belongs to none of its three
// screen groups.
int CurrentViewButton = 0;
char EventKindTexts[kEventKindCount][kEventKindTextSize] = {};

namespace {

// Read as a single item of this size, so a shorter file yields a count of 0 and is treated as not
// analysed.
constexpr std::size_t kAnalysisHeaderSize = 338;

// The command buttons of the main toolbar, in the order of SetMainButtonsState; the preview
// section buttons exist on a wide screen only.
const int kLeadingButtons[] = {kCmdAnalysisTotal, kCmdCriterion,   kCmdQrsMix,      kCmdClassNormal,
                               kCmdClassBlock,    kCmdClassSves,   kCmdClassFusion, kCmdClassVes,
                               kCmdClassPacemaker, kCmdClassUndefined, kCmdClassArtefact, kCmdClassPageClose,
                               kCmdPrint,         kCmdDiagnosis,   kCmdPrintOption, kCmdPrintPreview,
                               kCmdPreviewPrev,   kCmdPreviewNext};
// Runs in step with kSectionOfButton: the button at index i shows the pages of the section at
// index i, so an entry added or moved here needs the same change there.
const int kSectionButtons[] = {kCmdReportSummary, kCmdReportTrend, kCmdReportExtreme, kCmdReportSt,
                               kCmdReportHrvT,    kCmdReportHrvF,  kCmdReportPacemaker, kCmdTurbulencePage,
                               kCmdReportEvent,   kCmdReportFullDisclosure};
const int kSectionOfButton[] = {kSectionSummary, kSectionTrend, kSectionExtreme, kSectionSt, kSectionHrvT,
                                kSectionHrvF, kSectionPacemaker, kSectionTurbulence, kSectionEvent,
                                kSectionFullDisclosure};
const int kTrailingButtons[] = {kCmdReportClose, kCmdExit,      kCmdOpenData,  kCmdAdmission, kCmdReadRecorder,
                                kCmdImport,      kCmdDbRead,    kCmdBrowse,    kCmdAc,        kCmdSave,
                                kCmdInfoHeader,  kCmdEventTotals, kCmdTrend,   kCmdExtreme,   kCmdEvent,
                                kCmdQtTrend,     kCmdFullDisclosure, kCmdAllTrends, 4104, 4105, 4106, 4107,
                                kCmdStTrend,     kCmdPmTrend,   kCmdSFib,      kCmdArtefact,  kCmdHrvT,
                                kCmdHrvF,        kCmdTurbulence, kCmdTurbulenceFile, kCmdQtAnalysis, kCmdScript};
const int kClassKindButtons[] = {kCmdClassNormal, kCmdClassBlock,     kCmdClassSves,      kCmdClassFusion,
                                 kCmdClassVes,    kCmdClassPacemaker, kCmdClassUndefined, kCmdClassArtefact};
// The preview menu's section items and their sections.
const int kSectionItems[][2] = {{kCmdReportSummary, kSectionSummary}, {kCmdReportTrend, kSectionTrend},
                                {kCmdReportExtreme, kSectionExtreme}, {kCmdReportSt, kSectionSt},
                                {kCmdReportHrvT, kSectionHrvT},       {kCmdReportHrvF, kSectionHrvF},
                                {kCmdReportPacemaker, kSectionPacemaker}, {kCmdReportEvent, kSectionEvent},
                                {kCmdReportFullDisclosure, kSectionFullDisclosure}};
// Commands that need an open record, and those a record form refuses (the menu greys them).
const int kRecordMenuItems[] = {4094, 4096, 4097, 4101, 4098, 4099, 4100, 4102, 4126, 4121, 4123, 4134, 4136,
                                4108, 4104, 4105, 4106, 4107, 4127, 4128, 4013, 4014, 4109, 4110, 4015,
                                4020, 4060, 4085, 4086, 4087, 4114, 4042};
const int kXFormOnlyItems[] = {4086, 4087, 2431, 4060, 4095, 4108, 4114};

// Whether the record file is there: in the working files' RAM or on disk. A result file
// that does not exist yet is not an error worth a message.
bool RecordFileExists(const std::string& upperPath) {
    // The comparison is exact, letter case included, which is why the path must arrive
    // upper-cased. A miss in RAM is not final; the disk is searched next.
    if (MemFiles.ramMode)
        for (const MEMFILE_BUFFER& f : MemFiles.file)
            if (upperPath == f.path) return true;
    return !plat::FindFiles(plat::NativePath(upperPath)).empty();
}

// Without a toolbar this does nothing, so the state functions below need no check of their own.
void SetButton(int id, int state) {
    if (MainToolbar) SetButtonState(MainToolbar, id, state);
}

// A section button is up only when its report section has at least one page; with 0 pages it is
// disabled. On a narrow screen these buttons do not exist and are skipped.
void SetSectionButtonsByPages() {
    if (!WideScreen) return;
    for (std::size_t i = 0; i < std::size(kSectionButtons); ++i)
        SetButton(kSectionButtons[i], ReportSections[kSectionOfButton[i]].pages > 0 ? kButtonUp : kButtonDisabled);
}

void SetSectionButtons(int state) {
    if (!WideScreen) return;
    for (int id : kSectionButtons) SetButton(id, state);
}

// The ranges have gaps on purpose of the test: 4103 and 4122 lie between accepted ids and are
// still refused.
bool IsRecordScreen(int id) {
    return (id >= 4098 && id <= 4102) || (id >= 4104 && id <= 4108) || id == 4121 || id == 4123 ||
           (id >= 4126 && id <= 4128) || id == 4134 || id == 4136 || id == 2389 || id == 2421 || id == 2435 ||
           id == 2442 || id == 2444 || id == 2455 || id == kCmdDiagnosis;
}

bool IsClassScreen(int id) { return (id >= 4073 && id <= 4075) || (id >= 4116 && id <= 4118) || id == 2430; }

// Runs the platform's file dialog on the folder of the mode; the chosen file's folder starts
// the next one.
int BrowseFile(const char* filter, char* out, int size) {
    const char* start = ImportFolderMode ? ImportFolder : (Settings ? Settings->DataPath : "");
    // At most 99 characters are taken, which leaves room for the terminator in the 100-byte
    // buffer; a longer folder is cut.
    const std::size_t length = strnlen(start, sizeof OpenFileFolder - 1);
    std::memcpy(OpenFileFolder, start, length);
    OpenFileFolder[length] = 0;
    char path[256] = {};
    char title[256] = {};
    std::string caption = LoadLangString(238);
    plat::OPENFILENAME ofn;
    ofn.owner = MainWindow;
    ofn.filter = filter;
    ofn.initialDir = OpenFileFolder;
    ofn.title = caption.empty() ? nullptr : caption.c_str();
    ofn.defExt = "*.mem";
    ofn.flags = plat::kOfnFileMustExist | plat::kOfnPathMustExist | plat::kOfnShowHelp | plat::kOfnHideReadOnly;
    ofn.file = path;
    ofn.maxFile = sizeof path;
    ofn.fileTitle = title;
    ofn.maxFileTitle = sizeof title;
    // When the dialog gives no file, the caller's path stays as it was, though OpenFileFolder
    // already holds the start folder.
    if (!plat::GetOpenFileName(&ofn)) return 0;
    // The chosen file's folder: everything up to its last separator, whatever the name's length.
    std::string folder = plat::SplitDirectory(path);
    // A folder of 99 characters still fits with its terminator; one of 100 is not stored and the
    // start folder stays. Clearing the buffer first supplies the terminator, as the copy brings
    // none.
    if (!folder.empty() && folder.size() < sizeof OpenFileFolder) {
        std::memset(OpenFileFolder, 0, sizeof OpenFileFolder);
        std::memcpy(OpenFileFolder, folder.data(), folder.size());
    }
    // strncpy adds no terminator when the path fills the buffer, so the last byte is set by hand.
    // The size must be at least 1.
    std::strncpy(out, path, static_cast<std::size_t>(size - 1));
    out[size - 1] = 0;
    return 1;
}

}  // namespace

int BrowseCompressedFile() {
    // The filter is a list of label and pattern, each ended by a null, with one more null to end
    // the list; the literal's own terminator supplies that last one.
    static const char kFilter[] = "ECG Comperssed Data (*.f]\0*.f??\0";
    return BrowseFile(kFilter, ImportFilePath, sizeof ImportFilePath);
}

int BrowseRecordFile() {
    static const char kFilter[] = "ECG Comperssed Data (*.x]\0*.x??\0";
    return BrowseFile(kFilter, CurrentRecordPath, sizeof CurrentRecordPath);
}

// Greys every section item first and then enables those with pages, so the result depends on the
// page counts alone and not on what an earlier preview left.
void EnableReportPageMenu() {
    if (!PreviewMenu) return;
    for (const auto& item : kSectionItems) plat::EnableMenuItem(PreviewMenu, item[0], plat::MF_GRAYED);
    for (const auto& item : kSectionItems)
        if (ReportSections[item[1]].pages > 0) plat::EnableMenuItem(PreviewMenu, item[0], plat::MF_ENABLED);
}

// Lays down the base state that SetViewButtons then corrects. A button missing from the lists here
// would keep its state from the previous screen.
void SetMainButtonsState(int state) {
    SetButton(kCmdEventClassification, state);
    for (int id : kLeadingButtons) SetButton(id, state);
    SetSectionButtons(state);
    for (int id : kTrailingButtons) SetButton(id, state);
}

// The id selects the preview, record or class-screen states. An id of no group leaves the other
// buttons alone and only has its own pressed; the closing steps run in every case.
void SetViewButtons(int id) {
    if (id == kCmdPrintPreview) {
        SetMainButtonsState(kButtonDisabled);
        for (int b : {kCmdPrint, kCmdPreviewPrev, kCmdPreviewNext}) SetButton(b, kButtonUp);
        SetSectionButtonsByPages();
        SetButton(kCmdReportClose, kButtonUp);
    } else if (IsRecordScreen(id)) {
        SetMainButtonsState(kButtonUp);
        for (int b : kClassKindButtons) SetButton(b, kButtonDisabled);
        for (int b : {kCmdClassPageClose, kCmdPreviewPrev, kCmdPreviewNext, kCmdReportClose})
            SetButton(b, kButtonDisabled);
        SetSectionButtons(kButtonDisabled);
        // Event classification works on D-form records only.
        SetButton(kCmdEventClassification, IsDForm(RecordDoc) ? kButtonUp : kButtonDisabled);
    } else if (IsClassScreen(id)) {
        SetMainButtonsState(kButtonDisabled);
        // The SVES button is left out because it depends on QrsMixInUse, which the last line of
        // this branch applies.
        for (int b : kClassKindButtons)
            if (b != kCmdClassSves) SetButton(b, kButtonUp);
        SetButton(kCmdClassPageClose, kButtonUp);
        SetButton(kCmdClassSves, QrsMixInUse ? kButtonUp : kButtonDisabled);
    }
    // Must follow the group states, which would otherwise overwrite it: kCmdPrintPreview, for
    // instance, is disabled with all the rest at the start of its branch and becomes pressed only
    // here.
    SetButton(id, kButtonDown);
    ShowMainToolbar();
    CurrentViewButton = id;
    SaveMainButtonStates();
}

void SelectViewButton(int id) { SetViewButtons(id); }

// Returns the panes a view uses to their starting values. Single panes may be null, so each is
// tested before use; without a record nothing happens.
void ResetViewPanes(int id) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc) return;
    DRAW_WIN_TYPE** panes = doc->panes;
    if (id == kCmdQrsMix) {
        if (panes[5]) panes[5]->pageIndex = panes[5]->selectionIndex = 0;
    } else if (id == kCmdQrsClassification) {
        if (DRAW_WIN_TYPE* p = panes[0]) {
            p->classPage = p->environment = 0;
            p->pageKind = 1;
            p->selectedClass = -1;
            p->pageSize = 5;
            p->gridRows = 2;
            p->gridCols = 20;
            p->grid2Rows = 1;
            p->grid2Cols = 20;
        }
        if (panes[2]) panes[2]->pageIndex = panes[2]->selectionIndex = 0;
    } else if (id == kCmdEventTotals) {
        if (DRAW_WIN_TYPE* p = panes[0]) {
            // Coming from screen mode 5, or with no position above 0, the table starts at the
            // beginning with page kind 1. Otherwise a position of 3, say, goes into both
            // startIndex and pageIndex, with page kind 2.
            if (doc->previousScreenMode == 5 || doc->eventTotalsPosition < 1) {
                p->startIndex = 0;
                p->pageKind = 1;
            } else {
                // The position is the half-hour page of minute rows the table shows.
                p->startIndex = doc->eventTotalsPosition;
                p->pageIndex = doc->eventTotalsPosition;
                p->pageKind = 2;
            }
        }
    } else {
        // Other views share no special start: marks, shown item and range are cleared in every
        // pane that exists.
        for (DRAW_WIN_TYPE* p : doc->panes) {
            if (!p) continue;
            p->markA = p->markB = 0;
            p->shownItem = 0;
            p->rangeStart = p->rangeEnd = 0;
        }
    }
    // Runs last for all views, so that it works on the values just reset.
    StepPanes(doc, 0);
}

void ToggleZoomButton(int id, plat::HWND pane) {
    SetPaneDoubleScale(RecordDoc, static_cast<plat::WPARAM>(id), pane);
}

int BuildEventKindTexts() {
    for (int k = 0; k < kEventKindCount; ++k) {
        // Texts are consecutive from string 26, so kind 3 takes string 29. Kind 20 would take 46,
        // but on a D-form record it takes 163 instead.
        int stringId = (k == 20 && IsDForm(RecordDoc)) ? 163 : 26 + k;
        std::string name = LoadLangString(stringId);
        int count = RecordDoc ? RecordDoc->eventCounts[k] : 0;
        // A count of 12 gives the name followed by (12); a count of 0, or no open record, gives
        // the bare name. snprintf cuts a long name to the size of its slot.
        if (count > 0)
            std::snprintf(EventKindTexts[k], kEventKindTextSize, "%s (%d)", name.c_str(), count);
        else
            std::snprintf(EventKindTexts[k], kEventKindTextSize, "%s", name.c_str());
    }
    return 1;
}

// The texts are rebuilt before the toolbar is looked at, so EventKindTexts is current even when
// this returns 0 for want of a toolbar.
int RefreshEventKindCombos() {
    BuildEventKindTexts();
    if (!MainToolbar) return 0;
    const char* texts[kEventKindCount + 1];
    for (int k = 0; k < kEventKindCount; ++k) texts[k] = EventKindTexts[k];
    // The null marks the end of the list, hence the one extra slot in the array.
    texts[kEventKindCount] = nullptr;
    FillToolbarCombo(MainToolbar, 1, texts);
    // The box keeps naming the kind the event panes show (a record reloaded after its
    // re-analysis keeps it), not the first of the list.
    if (RecordDoc) SetToolbarComboSel(MainToolbar, 1, RecordDoc->shownEventKind);
    return 1;
}

int ShowMainToolbar() {
    if (MainToolbar) {
        ShowToolbar(MainToolbar, true);
        if (MainToolbar->window) plat::InvalidateRect(MainToolbar->window, nullptr, false);
    }
    // The menu of the screen the toolbar serves.
    if (MainWindow) {
        plat::HMENU menu = StartMenu;
        if (RecordDoc) {
            menu = CurrentToolbarKind == kPreviewToolbar     ? PreviewMenu
                   : CurrentToolbarKind == kClassPageToolbar ? ClassPageMenu
                                                             : MainMenu;
        }
        // The menu is set only when it differs from the one on the window, and a menu not yet
        // loaded leaves the window's present one in place.
        if (menu && plat::GetMenu(MainWindow) != menu) plat::SetMenu(MainWindow, menu);
    }
    return 1;
}

// With no record the listed items are greyed and the work ends there. With one, all are enabled
// first and the D-form refusals greyed afterwards; the other order would enable them again.
void UpdateMenuEnabling() {
    if (!MainMenu) return;
    bool open = RecordDoc != nullptr;
    bool dForm = IsDForm(RecordDoc);
    for (int id : kRecordMenuItems) plat::EnableMenuItem(MainMenu, id, open ? plat::MF_ENABLED : plat::MF_GRAYED);
    if (!open) return;
    for (int id : kXFormOnlyItems)
        if (dForm) plat::EnableMenuItem(MainMenu, id, plat::MF_GRAYED);
}

// Works in two steps: the parameter file is brought in line with the record, then the record's
// analysis file is looked for. Returns 0 only when that file is present with an accepted header,
// and 1 in every other case, failures to open or read included.
int PrepareAnalysisParams() {
    std::string path = CurrentRecordPath;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // accented letters can have in a plain char.
    for (char& c : path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (FileHandle record = xFileOpen(path.c_str(), "rb")) {
        std::uint8_t block[kRecordParamsBlockSize];
        // The block counts as read only when it arrives whole; after a failed seek or a short read
        // the parameter file is left untouched.
        bool read = xFileSeek(record, kRecordParamsOffset, 0) == 0 && xFileRead(block, sizeof block, 1, record) == 1;
        xFileClose(record);
        if (read) {
            // The first four bytes form a number with the lowest byte first: 1, 0, 0, 0 gives 1.
            // The top byte is widened to unsigned before its shift, so that it cannot run into the
            // sign bit of an int.
            std::uint32_t holds = static_cast<std::uint32_t>(block[0] | block[1] << 8 | block[2] << 16) |
                                  static_cast<std::uint32_t>(block[3]) << 24;
            // A non-zero number means the record carries its own parameters, which are copied to
            // the file; zero makes the file anew from the defaults. Non-zero without Settings does
            // neither.
            if (holds && Settings) {
                // A settings folder that cannot be written keeps the file as it was: said,
                // for the analysis then runs with that file's criteria.
                CopyRecordParamsToFile(block + kRecordParamsRecordAt);
            } else if (!holds) {
                CreateParamsFile();
            }
        }
    }
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot + 1 >= path.size()) return 1;
    // Only the first letter of the extension changes, so a record ending in .X01 is matched with
    // the analysis file ending in .Y01. A path with no extension has no such partner and has
    // already returned 1.
    path[dot + 1] = 'Y';
    if (!RecordFileExists(path)) return 1;
    FileHandle analysis = xFileOpen(path.c_str(), "rb");
    if (!analysis) return 1;
    std::uint8_t header[kAnalysisHeaderSize] = {};
    std::size_t got = xFileRead(header, sizeof header, 1, analysis);
    xFileClose(analysis);
    // Both conditions count: the full header was read, and its first byte is the character '3',
    // not the number 3.
    return got == 1 && header[0] == '3' ? 0 : 1;
}

// Asking is not free of effects: the call may rewrite the analysis parameter file from the current
// record.
int RecordNeedsAnalysis() { return PrepareAnalysisParams() > 0 ? 1 : 0; }
