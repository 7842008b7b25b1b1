// The review pane: a "DrawClass" child window of the main window with the state its painter
// needs and its own narrow toolbar.
//   DRAW_WIN_TYPE              the pane record
//   kSavedLinePixels           pixels kept under each marker line
//   ConstructDrawPane / DestroyDrawPane / RelayoutDrawPane
//   BuildPaneToolbar           the buttons of a pane kind (0..29) in their places
//   GRID_CACHE / DeleteGdiObject / GridCacheFits / DrawCachedGrid
#pragma once

#include <cstdint>

#include "holdrix/base/toolbar.h"
#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

constexpr int kSavedLinePixels = 1024;  // a pane column of the 1280x1024 screen
constexpr int kPaneKindCount = 30;

// The page of the full-disclosure view, set by its painter before each paint.
struct FULL_DISCLOSURE_PAGE {
    int rows = 0;
    int minutes = 0;
    int scale = 0;             // mm/mV
    int samplesPerPage = 0;
    int pixelSpan = 0;         // usable width x rows
    int gain = 0;              // 1/1024 pixel per sample unit
    int baseline = 0;
    int xStep = 1;
    int endPosition = 0;       // position under the cursor after a paint
    int cursorX = 0, cursorY = 0;
    int rowsDrawn = 0;         // rows of the last paint (a short last page draws fewer)
};

struct DRAW_WIN_TYPE {
    plat::HINSTANCE instance = nullptr;
    plat::HWND hwnd = nullptr;
    plat::RECT rect;                 // current rectangle, main window client coordinates
    int paneKind = 0;                // 0..29: selects the toolbar set
    std::uint8_t painterScratch[13] = {};
    TOOLBAR_TYPE* toolbar = nullptr;  // owned
    int firstShow = 0;               // 1: the next paint positions the pane afresh
    int position = 0;
    int shownPos = 0;                // first shown sample (125 a second) or first shown row
    int nextPos = 0;                 // where a forward step jumps (mode 16)
    int positions[3] = {};
    int pickA = 0, pickB = 0;        // last pick of the pane mouse handler
    int pickedPositions[3] = {};     // the third ends a picked range
    int gridStyle = 0;               // output device: 2 screen (millimetre grid lines), 3 printer, 4 preview (dotted grids)
    int viewType = 0;                // 1..112; 0 shows nothing
    plat::RECT rectAlt;
    plat::RECT rectFull;             // the whole area in the split modes
    int subIndex = 0;
    int paneKind2 = 0;
    double speed = 0;                // mm/s
    double gain[2] = {};             // mm/mV of channels 1 and 2
    int channelCount = 0;
    int gainSteps[2] = {};
    int stripState = 0;
    int stripStart = 0;              // sample of the first beat of the shown strip
    int eventShown = 0;              // index into the event index, -1 none
    int gridIndex = 0;               // place in the 7 x 2 grid of screen mode 8
    int painterValues[2] = {};
    int pageOffset = 0;              // page within the event (mode 7) or extreme (mode 8)
    int painterWord = 0;
    int lastPainterWord = 0;         // starts at the pane's number
    int reloadBeats = 0;             // 1: the strip painter reads the beats again
    // Cursor marks, cleared on every screen-mode switch: markA a strip range is marked,
    // markB a strip cursor is set by a click, markC insertion at that cursor is armed.
    int markA = 0, markB = 0, markC = 0, markD = 0;
    // Marker lines of the mouse handler; rangeStart and rangeEnd are also the cursor and
    // range of the beat edits.
    int rangeStart = 0, line1Shown = 0, line1X = 0;
    plat::COLORREF line1Saved[kSavedLinePixels] = {};
    int rangeEnd = 0, line2Shown = 0, line2X = 0;
    plat::COLORREF line2Saved[kSavedLinePixels] = {};
    int caliperMs = 0, cursorShown = 0, cursorX = 0;
    plat::COLORREF cursorSaved[kSavedLinePixels] = {};
    // The rows each saved line covers (first, behind the last), so that it goes back where
    // it was taken.
    int line1Top = 0, line1Bottom = 0, line2Top = 0, line2Bottom = 0, cursorTop = 0, cursorBottom = 0;
    int shownEnd = 0;                // last sample of a jump's window (shownPos + 7500)
    // The class grid's last clicks (views 30): upper grid and lower grid, with the message.
    plat::POINT upperPick{}, lowerPick{};
    int upperPickMessage = 0, lowerPickMessage = 0;
    int channelState[2] = {};
    int trendCursor = 0;             // sample of the trend cursor of views 44 and 82
    int trendStep = 0;               // view 28: samples per page (its painter sets it)
    int samplesPerRow = 0;           // full-disclosure rows of view 28 (its painter sets them)
    int pixelsPerRow = 0;
    int doubled = 0;                 // 1 while 50 mm/s and 20 mm/mV are on
    // What the strip painters leave: the descriptor of the loaded window (time u16 low, byte
    // high, kind byte, total samples u16, two more bytes, print flag), whether a window is
    // loaded, the heart rate of the shown strip and the recording positions of the first and
    // last sample the beat pass visited (-1 before any).
    std::uint8_t stripHead[8] = {};
    int stripLoaded = 0;
    int heartRate = 0;
    int windowFirst = -1, windowLast = -1;
    int overviewCursorX = 0;         // x of the overview's cursor line drawn last, 0 none
    FULL_DISCLOSURE_PAGE page;       // view 28
    // Report and class-page state that the frame keeps with the pane.
    int printState = 0;
    int reportReturn = 0;            // Close Report sets pane 0's to 2
    int classPage = 0, classPage2 = 0;
    int pageKind = 0;
    int classFilter = 0;
    int selectedClass = -1;
    int beatSelected = 0;            // the class grid picked a beat (selectionIndex, selectedCode)
    int selectedCode = 0;
    int pageSize = 5;
    int gridRows = 2, gridCols = 20, grid2Rows = 1, grid2Cols = 20;
    int pageIndex = 0, selectionIndex = 0;
    int classMarks[4] = {};
    int shownItem = 0;
    int environment = 0;
    int startIndex = 0;
};

// Builds the pane in place: its window, the default scales (25 mm/s, 10 mm/mV) and the
// toolbar of its kind; returns it.
DRAW_WIN_TYPE* ConstructDrawPane(DRAW_WIN_TYPE* pane, plat::HINSTANCE instance, plat::HWND parent, int viewType,
                                 int subIndex, int paneKind);
// Destroys the toolbar; the window is left to its parent.
void DestroyDrawPane(DRAW_WIN_TYPE* pane);
// The toolbar of the pane kind built again (the document's form may have changed).
void RelayoutDrawPane(DRAW_WIN_TYPE* pane, plat::HINSTANCE instance, plat::HWND parent, int viewType, int subIndex,
                      int paneKind);
// A new hidden toolbar owned by the pane window with the buttons of the kind; null when
// it cannot be made. classColumn: the record-file form's relabel column of strip panes.
TOOLBAR_TYPE* BuildPaneToolbar(plat::HINSTANCE instance, plat::HWND owner, int paneKind, bool classColumn);

struct GRID_CACHE {
    plat::RECT rect;
    plat::HGDIOBJ object = nullptr;
};
int DeleteGdiObject(GRID_CACHE* cache);
// 1 when a rectangle of that size fits the cached one (position plays no part).
int GridCacheFits(const GRID_CACHE* cache, int left, int top, int right, int bottom);
int DrawCachedGrid(plat::HDC dc, int left, int top, int right, int bottom);
