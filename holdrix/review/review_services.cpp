// The review screens' state that start-up resets and shutdown closes: the QT view's in its
// least form until that view is built (the QRS-mix list's is qrs_mix.cpp's).
//   QtViewReady, ResetQtView, FreeQtAnalysis, ShowEventKind
#include "holdrix/review/review_services.h"

#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/view_services.h"

int QtViewReady = 0;

void ResetQtView() { QtViewReady = 0; }
void FreeQtAnalysis() { QtViewReady = 0; }

void ShowEventKind(int kind) {
    if (!RecordDoc) return;
    RecordDoc->shownEventKind = kind;
    StepPanes(RecordDoc, 0);
}
