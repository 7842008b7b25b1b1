// The 24-hour event overview above the strip of the event-list screens (modes 17 "SVES",
// 18 "VES", 19 "Long", 20 "ST") and the " VPBs" row of mode 23: one row per event kind of
// the screen, a tick per event at its minute, and the cursor line where the strip stands.
//   OVERVIEW_ROWS / OverviewRows   the rows of a mode and form (kinds and caption ids)
//   PaintEventOverviewPane (view 26) / PaintEventOverviewPane2 (views 52, 87, 88, 104, 105)
//   DrawEventOverviewRows / DrawEventOverviewMarks / MoveOverviewCursor
//   OverviewMinuteX          the x of a minute counted from the recording's start
#pragma once

#include <vector>

#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/draw_pane.h"
#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

struct OVERVIEW_ROWS {
    int firstKind = 0, lastKind = -1;  // the kind range of the screen
    bool patientRow = false;           // row 0 holds the patient marker (record-file form)
    bool userRow = false;              // the last row holds kind 20 ("USER")
    std::vector<int> captionIds;       // string ids, row by row
};
OVERVIEW_ROWS OverviewRows(int mode, bool xForm);
// The row of an event kind, -1 when the screen has none for it.
int OverviewRowOfKind(const OVERVIEW_ROWS& rows, int kind);

int PaintEventOverviewPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int PaintEventOverviewPane2(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
void DrawEventOverviewRows(plat::HDC dc, const plat::RECT& rect);
void DrawEventOverviewMarks(DRAW_WIN_TYPE* pane, plat::HDC dc, const plat::RECT& rect);
void MoveOverviewCursor(int position);
int OverviewMinuteX(const RECORD_DOC_TYPE* doc, int width, int minute);
