// The open-record document, data side: what the frame reaches of it until the document
// itself is built.
//   RECORD_DOC_TYPE / RecordDoc    the one document (null until a record was opened)
//   kDocPaneCount                  30 review panes per document
//   CloseDocFile / IdleCloseDocFile   the document's own file
//   CurrentRecordPath              the record the next open takes (dialogs and roads set it)
//   IsDForm                        the record is of the older single-file form ('D')
//   FindDominantClass              the class code with the most beats of the record
//   FreeStTrend / FreeDocAuxBlock / ReloadDocTables   the document's loaded tables
#pragma once

#include <cstdint>

#include "holdrix/frame/file_layer.h"

constexpr int kDocPaneCount = 30;
constexpr int kDiagnosisLines = 10;
constexpr int kDiagnosisLineSize = 91;    // 90 characters and a spare place
constexpr int kDiagnosisColumns = 90;
constexpr int kDiagnosisShortSize = 20;

struct DRAW_WIN_TYPE;  // a review pane (the review screens own it)

// The ST trend record of the ST trend screen: loaded rows of one lead and two change marks.
struct ST_TREND_TYPE {
    int filled = 0;        // its rows were built (the ST trend screen was shown)
    int lead = 0;          // 1 to 3, 0 before the first rows were read
    int changed = 0;       // the record (offsets) was changed
    int leadChanged = 0;   // the lead's rows were changed
    int selected = 0;
    int rowsLoaded = 0;
    int offset = 0;        // measuring offset, -24 to 24 in steps of 4
    int point1 = 0;        // the two measuring-point offsets
    int point2 = 0;
};

struct RECORD_DOC_TYPE {
    FileHandle file = 0;        // the own file from xFileOpen, 0 when closed
    std::uint32_t lastUse = 0;  // nonzero when the file was used since the last timer tick
    int screenMode = 0;
    char path[260] = {};        // the record ('X' or 'D' file)
    char storageForm = 'X';     // 'X' or 'D'
    int channels = 3;
    int focusedPane = 0;
    DRAW_WIN_TYPE* panes[kDocPaneCount] = {};
    ST_TREND_TYPE* stTrend = nullptr;
    void* auxBlock = nullptr;
    int auxBlockFilled = 0;
    int reportPagesCounted = 0;
    int rebuildPanes = 0;
    int eventCounts[21] = {};
    int chosenEventKind = -1;   // SelectEventKind's choice, taken by the Event view
    int shownEventKind = 0;
    int eventTotalsPosition = 0;
    int previousScreenMode = 0;
    int environmentCount = -1;
    int fullDisclosureMark = 0;
    int reanalysisMark1 = 0;
    int reanalysisMark2 = 0;
    // The Diagnosis page: ten lines of text, a short one-line entry and the cursor that both
    // share (line and column; the column is the short line's cursor too).
    char diagnosis[kDiagnosisLines][kDiagnosisLineSize] = {};
    char diagnosisShort[kDiagnosisShortSize] = {};
    int diagnosisLine = 0;
    int diagnosisColumn = 0;
    int diagnosisField = 1;     // 1 the diagnosis text, any other value the short line
};

extern RECORD_DOC_TYPE* RecordDoc;
extern char CurrentRecordPath[260];

void CloseDocFile(RECORD_DOC_TYPE* doc);
// Timer step: closes the own file when it was not used since the last tick (unless
// `holdOpen` is 1), then clears the last use.
void IdleCloseDocFile(RECORD_DOC_TYPE* doc, int holdOpen);

bool IsDForm(const RECORD_DOC_TYPE* doc);
int FindDominantClass(const RECORD_DOC_TYPE* doc);
void FreeStTrend(RECORD_DOC_TYPE* doc);
void FreeDocAuxBlock(RECORD_DOC_TYPE* doc);
// Builds the ST trend record of the document (empty rows); 1 when built.
int BuildStTrend(RECORD_DOC_TYPE* doc);
void ReloadDocTables(RECORD_DOC_TYPE* doc);
