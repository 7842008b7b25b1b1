// The document's 30 panes: their creation, lookup by window and show/hide.
//   CreateDocPanes       constructs the panes on first use, rebuilds their toolbars when asked
//   FindPaneByWindow     the first pane of a window (optionally only one with a toolbar)
//   PaneIndexOf          the pane's index 0..29, -1 when not the document's
//   ShowPane             shows or hides a pane window and its toolbar
//   PaneClassColumn      strip panes carry the relabel column (record-file form)
//   DocHasThirdChannel   the recording carries a third ECG channel
#pragma once

#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/draw_pane.h"
#include "platform/ui/ui_types.h"

void CreateDocPanes(RECORD_DOC_TYPE* doc, plat::HINSTANCE instance, plat::HWND main);
DRAW_WIN_TYPE* FindPaneByWindow(plat::HWND window, bool withToolbar = false);
int PaneIndexOf(const DRAW_WIN_TYPE* pane);
int ShowPane(DRAW_WIN_TYPE* pane, int showPane, int showToolbar);
bool PaneClassColumn();
bool DocHasThirdChannel(const RECORD_DOC_TYPE* doc);
// The analysis level: byte 12 of the parameter copy in the analysis header (header byte 258).
int DocAnalysisLevel(const RECORD_DOC_TYPE* doc);
