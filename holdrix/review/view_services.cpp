// The review screens' side of the document until the panes and painters are built: the
// document with its 30 pane records, the view modes, and the pane operations that count
// themselves in PaneCalls so that the dispatcher's roads can be followed.
//   PaneCalls, ClassEditStamp, ClassPageReturn, and every call of view_services.h
#include "holdrix/review/view_services.h"

#include <cctype>
#include <cstring>

#include "holdrix/analysis/rhythm/hrt.h"
#include "holdrix/frame/dispatch_state.h"
#include "holdrix/recordings/recording_patient.h"
#include "holdrix/review/review_services.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/window_paint.h"

std::map<std::string, int> PaneCalls;
std::uint32_t ClassEditStamp = 0;
int ClassPageReturn[2] = {0, 0};

namespace {
int g_rememberedMode = 0;
void Count(const char* name) { ++PaneCalls[name]; }

// The screen as the document sizes its panes: pixels and millimetres of the display.
SCREEN_METRICS DisplayMetrics(plat::HWND main) {
    SCREEN_METRICS screen{};
    plat::HDC dc = plat::GetDC(main);
    if (dc) {
        screen.widthPixels = static_cast<std::uint32_t>(plat::GetDeviceCaps(dc, plat::HORZRES));
        screen.heightPixels = static_cast<std::uint32_t>(plat::GetDeviceCaps(dc, plat::VERTRES));
        screen.widthMillimetres = static_cast<std::uint32_t>(plat::GetDeviceCaps(dc, plat::HORZSIZE));
        screen.heightMillimetres = static_cast<std::uint32_t>(plat::GetDeviceCaps(dc, plat::VERTSIZE));
        plat::ReleaseDC(main, dc);
    }
    return screen;
}

}  // namespace

int OpenRecordDocument(plat::HINSTANCE, plat::HWND main, const char* recordPath) {
    if (!recordPath || !*recordPath) return 0;
    // The document is made on the first successful open and reused for every later record.
    bool fresh = RecordDoc == nullptr;
    if (fresh) {
        RecordDoc = new RECORD_DOC_TYPE{};
        ConstructRecordDoc(RecordDoc, DisplayMetrics(main));
    }
    RECORD_DOC_TYPE* doc = RecordDoc;
    CloseDocFile(doc);
    if (!LoadRecordDoc(doc, recordPath)) {
        if (fresh) {
            DestroyRecordDoc(doc);
            delete doc;
            RecordDoc = nullptr;
        }
        return 0;
    }
    for (DRAW_WIN_TYPE*& pane : doc->panes)
        if (!pane) pane = new DRAW_WIN_TYPE{};
    std::strncpy(doc->path, recordPath, sizeof doc->path - 1);
    doc->path[sizeof doc->path - 1] = 0;
    const char* dot = std::strrchr(recordPath, '.');
    doc->storageForm = dot && std::toupper(static_cast<unsigned char>(dot[1])) == 'D' ? 'D' : 'X';
    doc->screenMode = 6;
    g_rememberedMode = 6;
    Count("OpenRecordDocument");
    return 1;
}

void SetViewMode(RECORD_DOC_TYPE* doc, int mode) {
    if (!doc) return;
    Count("SetViewMode");
    doc->previousScreenMode = doc->screenMode;
    if (mode == 36) return;  // the report only saves what the screen holds
    // Leaving the turbulence screen gives its record back; entering it again builds anew.
    if (doc->screenMode == 24 && mode != 24) FreeHrt2();
    doc->screenMode = mode;
    g_rememberedMode = mode;
}

void HideAllPanes(RECORD_DOC_TYPE*) { Count("HideAllPanes"); }
void RestoreRememberedScreenMode() {
    if (RecordDoc && g_rememberedMode) RecordDoc->screenMode = g_rememberedMode;
}

void ScrollPaneByButton(RECORD_DOC_TYPE*, int, plat::HWND) { Count("ScrollPaneByButton"); }
void StepPanes(RECORD_DOC_TYPE*, int) { Count("StepPanes"); }
void StepPanesForward() { Count("StepPanesForward"); }
void StepPanesBack() { Count("StepPanesBack"); }
void ResetPanePositions() { Count("ResetPanePositions"); }
void OpenStripSaveDialog(RECORD_DOC_TYPE*, int, plat::HWND) { Count("OpenStripSaveDialog"); }
void PrintFromPane(RECORD_DOC_TYPE*, int, plat::HWND) { Count("PrintFromPane"); }
void SetPaneDoubleScale(RECORD_DOC_TYPE*, plat::WPARAM, plat::HWND) { Count("SetPaneDoubleScale"); }
void SetStripClassButtons(plat::HWND) { Count("SetStripClassButtons"); }
void PaintPaneToolbar(plat::HWND, plat::HDC) {}
void RepaintAllPanes() { Count("RepaintAllPanes"); }
void RepaintPane(int) { Count("RepaintPane"); }
void RepaintDiagnosisField(int) { Count("RepaintDiagnosisField"); }

void SelectEventKind(RECORD_DOC_TYPE* doc, int kind) {
    if (doc) doc->chosenEventKind = kind;
}
int AnyClassMarked() { return 0; }
void ChangeMarkedClasses(int) { Count("ChangeMarkedClasses"); }

void InsertBeatAtCursor(RECORD_DOC_TYPE*, int) {
    Count("InsertBeatAtCursor");
    MarkClassEdit();
}
void RelabelBeatsInRange(RECORD_DOC_TYPE*, int) {
    Count("RelabelBeatsInRange");
    MarkClassEdit();
}

int OpenQrsMix() {
    QrsMixOpen = 1;
    return 1;
}
int GetDominantMixClass() { return 2; }
void SelectMixClassKind(int) { Count("SelectMixClassKind"); }
void RelabelMixClasses(int) { Count("RelabelMixClasses"); }
int SplitMixClass() { return 0; }
int MergeMixClasses() { return 0; }
void NextMixBeatPage() { Count("NextMixBeatPage"); }
void PrevMixBeatPage() { Count("PrevMixBeatPage"); }
void NextMixClassPage() { Count("NextMixClassPage"); }
void PrevMixClassPage() { Count("PrevMixClassPage"); }
void RebuildBeatMarks() { Count("RebuildBeatMarks"); }
void MarkArtefactBeats() { Count("MarkArtefactBeats"); }

int LoadQtAnalysis() {
    QtViewReady = 1;
    return 1;
}
void SelectQtPlot(int) { Count("SelectQtPlot"); }
void RebuildQtScatter(int) { Count("RebuildQtScatter"); }

void ReadPatientIdBlock(RECORD_DOC_TYPE*, std::uint8_t out[102]) { std::memset(out, 0, 102); }

int WritePatientIdBlock(RECORD_DOC_TYPE* doc, const std::uint8_t block[102]) {
    const char* path = CurrentRecordPath[0] ? CurrentRecordPath : (doc ? doc->path : "");
    const char* dot = std::strrchr(path, '.');
    if (!dot || std::toupper(static_cast<unsigned char>(dot[1])) != 'X') return 0;
    return WriteRecordingPatient(path, block, nullptr, true);
}

// The trend readers are not built yet: no series.
std::uint8_t* ReadTrendSeries(RECORD_DOC_TYPE*, int) { return nullptr; }
