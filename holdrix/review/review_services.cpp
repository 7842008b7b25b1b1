// The review screens' state that start-up resets and shutdown closes.
//   ShowEventKind
#include "holdrix/review/review_services.h"

#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/view_services.h"

void ShowEventKind(int kind) {
    if (!RecordDoc) return;
    RecordDoc->shownEventKind = kind;
    StepPanes(RecordDoc, 0);
}
