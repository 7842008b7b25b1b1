// The review screens' state that start-up resets and shutdown closes.
//   ShowEventKind
#include "holdrix/review/review_services.h"

#include "holdrix/base/command_ids.h"
#include "holdrix/base/frame_hooks.h"
#include "holdrix/base/toolbar.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/view_services.h"

void ShowEventKind(int kind) {
    if (!RecordDoc) return;
    RecordDoc->shownEventKind = kind;
    // The record toolbar's event-kind box names the kind the panes show.
    if (TOOLBAR_TYPE* toolbar = FrameMainToolbar()) SetToolbarComboSel(toolbar, kCmdEventKindCombo, kind);
    StepPanes(RecordDoc, 0);
}
