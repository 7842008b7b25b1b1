// The review screens' state that start-up resets and shutdown closes, in their least forms
// until the QRS-mix list and the pane mouse are built.
//   QrsMixOpen, IsQrsMixOpen, CloseQrsMix,
//   HandlePanelMouse, ShowEventKind
#include "holdrix/review/review_services.h"

#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/view_services.h"

int QrsMixOpen = 0;

int IsQrsMixOpen() { return QrsMixOpen; }
void CloseQrsMix() { QrsMixOpen = 0; }

void HandlePanelMouse(plat::HWND, plat::UINT, plat::WPARAM, plat::LPARAM) {}
void ShowEventKind(int kind) {
    if (!RecordDoc) return;
    RecordDoc->shownEventKind = kind;
    StepPanes(RecordDoc, 0);
}
