// The review screens' state that start-up resets and shutdown closes. No pane exists before
// the review screens are built, so the pane calls find nothing to act on.
//   QrsMixOpen, QtViewReady, IsQrsMixOpen, CloseQrsMix, ResetQtView, FreeQtAnalysis,
//   CloseRecordDocument, PaintPane, LayoutPanes, HandlePanelMouse, PaneToolbarMouse, ShowEventKind
#include "holdrix/review/review_services.h"

#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/view_services.h"

int QrsMixOpen = 0;
int QtViewReady = 0;

int IsQrsMixOpen() { return QrsMixOpen; }
void CloseQrsMix() { QrsMixOpen = 0; }
void ResetQtView() { QtViewReady = 0; }
void FreeQtAnalysis() { QtViewReady = 0; }

void CloseRecordDocument() {
    if (!RecordDoc) return;
    DestroyRecordDoc(RecordDoc);
    for (DRAW_WIN_TYPE*& pane : RecordDoc->panes) {
        delete pane;
        pane = nullptr;
    }
    delete RecordDoc;
    RecordDoc = nullptr;
}

void PaintPane(plat::HWND, plat::HDC) {}
void LayoutPanes(int, int, int, int) {}
void HandlePanelMouse(plat::HWND, plat::UINT, plat::WPARAM, plat::LPARAM) {}
void PaneToolbarMouse(plat::HWND, int, int, plat::UINT) {}
void ShowEventKind(int) {}
