// The program grid: every shown cell's icon by its type, the arrowheads of its exits, and
// the editor's marks.
//   DrawPrgGrid, PrgShownColumns, PrgShownRows
#include <algorithm>
#include <cstring>
#include <string>

#include "holdrix/review/chart_draw.h"
#include "holdrix/script/prg_editor.h"
#include "holdrix/script/prg_grid_view.h"
#include "holdrix/script/prg_panes.h"
#include "platform/gdi/gdi.h"

namespace {

// Paints the part of the program grid that the scroll position brings into the pane. DrawPrgGrid
// works out how many columns and rows fit and stores both counts in PrgScroll, where the mouse
// code reads them to limit clicks. It then goes cell by cell, drawing the icon first and the
// arrowheads of both exits over it. The marks and the outline of the edited cell come last, on top
// of the icons.
constexpr int kFont = 2;
constexpr int kLineHeight = 11;

// The copy stops at max characters, so a title that fills its array without a terminator still
// reaches Label as a terminated string.
void Text(plat::HDC dc, int x, int y, const char* text, std::size_t max = 64) {
    const std::string t(text, strnlen(text, max));
    Label(dc, x, y, plat::TA_CENTER | plat::TA_TOP, t.c_str());
}

void Arrow(plat::HDC dc, int tipX, int tipY, int dx, int dy) {
    // Two strokes of 3 pixels back from the tip, across the direction it points.
    const int bx = tipX - 3 * dx, by = tipY - 3 * dy;
    // For a tip at (100, 50) pointing right, dx 1 and dy 0, the strokes start at (97, 53) and (97,
    // 47); swapping dx and dy in the offset turns it across the direction.
    Line(dc, bx + 3 * dy, by + 3 * dx, tipX, tipY);
    Line(dc, bx - 3 * dy, by - 3 * dx, tipX, tipY);
}

// Column and row steps are judged apart, so a cell that steps both ways gets two arrowheads. Steps
// other than 1 and -1 draw none.
void ExitArrows(plat::HDC dc, int x0, int y0, int dc_, int dr) {
    const int cx = x0 + 40, cy = y0 + 45;
    if (dc_ == 1) Arrow(dc, x0 + kPrgCellWidth - 1, cy, 1, 0);
    if (dc_ == -1) Arrow(dc, x0 + 4, cy, -1, 0);
    if (dr == 1) Arrow(dc, cx, y0 + 68, 0, 1);
    if (dr == -1) Arrow(dc, cx, y0 + kPrgGridTop, 0, -1);
}

void Icon(plat::HDC dc, const CS_PRG_INSTRUCTION& cell, int x0, int y0) {
    const int cx = x0 + 40, cy = y0 + 45;
    const int left = x0, right = x0 + kPrgCellWidth, top = y0 + kPrgGridTop, bottom = y0 + 68;
    char number[16];
    std::snprintf(number, sizeof number, "%d", cell.number);
    switch (cell.type) {
    case kCellStart:
    case kCellStop:
        plat::Ellipse(dc, cx - 17, cy - 17, cx + 18, cy + 18);
        Text(dc, cx, cy - 6, cell.type == kCellStart ? "start" : "stop");
        break;
    case kCellForStart:
        plat::Ellipse(dc, x0 + 8, y0 + 24, x0 + 73, y0 + 67);
        Text(dc, cx, y0 + 27, cell.title[0], kPrgTitleSize);
        Text(dc, cx, y0 + 27 + kLineHeight, cell.title[1], kPrgTitleSize);
        Text(dc, cx, y0 + 27 + 2 * kLineHeight, number);
        break;
    case kCellForEnd:
        plat::Ellipse(dc, x0 + 8, y0 + 24, x0 + 73, y0 + 67);
        Text(dc, cx, y0 + 31, "end");
        Text(dc, cx, y0 + 31 + kLineHeight, number);
        break;
    case kCellExpression:
        plat::Rectangle(dc, x0 + 14, y0 + 28, x0 + 70, y0 + 62);
        Line(dc, cx, top, cx, y0 + 28);
        Line(dc, cx, y0 + 62, cx, bottom);
        Text(dc, x0 + 42, y0 + 32, cell.title[0], kPrgTitleSize);
        Text(dc, x0 + 42, y0 + 32 + kLineHeight + 2, cell.title[1], kPrgTitleSize);
        break;
    case kCellIf: {
        const plat::POINT diamond[] = {{cx, y0 + 23}, {x0 + 74, cy}, {cx, y0 + 67}, {x0 + 6, cy}};
        plat::Polygon(dc, diamond, 4);
        Text(dc, cx, y0 + 33, cell.title[0], kPrgTitleSize);
        Text(dc, cx, y0 + 33 + kLineHeight, cell.title[1], kPrgTitleSize);
        Label(dc, x0 + 74, cy - 14, plat::TA_LEFT | plat::TA_TOP, "y");
        Label(dc, x0 + 6, cy - 14, plat::TA_RIGHT | plat::TA_TOP, "n");
        break;
    }
    // Types 7 to 13 are connecting lines through the cell centre, which the walk crosses by the
    // main exit: 7 and 8 run straight, 9 to 12 turn a corner, 13 goes across with a branch down.
    case 7: Line(dc, left, cy, right, cy); break;
    case 8: Line(dc, cx, top, cx, bottom); break;
    case 9: Line(dc, left, cy, cx, cy); Line(dc, cx, cy, cx, bottom); break;
    case 10: Line(dc, left, cy, cx, cy); Line(dc, cx, cy, cx, top); break;
    case 11: Line(dc, cx, bottom, cx, cy); Line(dc, cx, cy, right, cy); break;
    case 12: Line(dc, cx, top, cx, cy); Line(dc, cx, cy, right, cy); break;
    case 13: Line(dc, left, cy, right, cy); Line(dc, cx, cy, cx, bottom); break;
    default: break;
    }
}

}  // namespace

int PrgShownColumns(const plat::RECT& r) {
    // The fit is held at 0 or more because std::clamp needs an upper bound not below its lower
    // one. With 80 pixel cells, 410 pixels fit 5 columns, but a 12 column grid scrolled to column
    // 10 shows 2.
    const int fit = std::max(0, (r.right - r.left) / kPrgCellWidth);
    return PrgLoaded ? std::clamp(Prg.header.columns - PrgScroll.firstColumn, 0, fit) : 0;
}

int PrgShownRows(const plat::RECT& r) {
    // The last row's drawing ends 68 pixels below its origin, 18 more than the row pitch of 50, so
    // 18 is taken off first: 268 pixels give 250 / 50 = 5 rows, the fifth ending at 4 * 50 + 68 =
    // 268.
    const int fit = std::max(0, (r.bottom - r.top - 18) / kPrgCellHeight);
    return PrgLoaded ? std::clamp(Prg.header.rows - PrgScroll.firstRow, 0, fit) : 0;
}

void DrawPrgGrid(DRAW_WIN_TYPE*, plat::HDC dc, const plat::RECT& r) {
    DrawPrgPaneTitle(dc, r, (std::string("P R O G R A M  [") + PrgName + "]").c_str());
    if (!PrgLoaded) return;
    const int columns = PrgShownColumns(r), rows = PrgShownRows(r);
    PrgScroll.shownColumns = columns;
    PrgScroll.shownRows = rows;
    UseFont(dc, kFont);
    plat::SetBkMode(dc, plat::TRANSPARENT);
    plat::SetTextColor(dc, PrgTextColour());
    // Without a fill, the outlines drawn later leave the icons below them visible.
    plat::SelectObject(dc, plat::GetStockObject(plat::NULL_BRUSH));
    for (int sr = 0; sr < rows; ++sr) {
        for (int sc = 0; sc < columns; ++sc) {
            const CS_PRG_INSTRUCTION& cell = PrgCell(PrgScroll.firstRow + sr, PrgScroll.firstColumn + sc);
            if (cell.type < 1 || cell.type > kCellLastPath) continue;
            const int x0 = r.left + kPrgCellWidth * sc, y0 = r.top + kPrgCellHeight * sr;
            UsePen(dc, PrgTextColour());
            Icon(dc, cell, x0, y0);
            UsePen(dc, PrgMarkColour());
            ExitArrows(dc, x0, y0, cell.mainColumnStep, cell.mainRowStep);
            ExitArrows(dc, x0, y0, cell.secondColumnStep, cell.secondRowStep);
        }
    }
    plat::SetBkMode(dc, plat::OPAQUE);
    // The marks and the edited cell's outline.
    UsePen(dc, PrgMarkColour());
    const int gridBottom = r.top + kPrgCellHeight * std::max(rows - 1, 0) + 68;
    // Marks hold positions within the shown part, not grid positions, so they are compared with
    // the counts directly; a mark now outside a smaller pane is not drawn.
    if (PrgMarks.column && PrgMarks.columnAt < columns) {
        const int x = r.left + kPrgCellWidth * PrgMarks.columnAt + 2;
        Line(dc, x, r.top + kPrgGridTop, x, gridBottom);
    }
    if (PrgMarks.row && PrgMarks.rowAt < rows) {
        const int y = r.top + kPrgCellHeight * PrgMarks.rowAt + 20;
        Line(dc, r.left, y, r.left + kPrgCellWidth * columns, y);
    }
    if (PrgMarks.cell && PrgMarks.cellColumn < columns && PrgMarks.cellRow < rows) {
        const int x0 = r.left + kPrgCellWidth * PrgMarks.cellColumn, y0 = r.top + kPrgCellHeight * PrgMarks.cellRow;
        plat::Rectangle(dc, x0 + 4, y0 + kPrgGridTop, x0 + kPrgCellWidth, y0 + 69);
    }
    if (PrgEdit.active) {
        // The edited cell is kept by its grid position, so it is shifted by the scroll and may lie
        // outside the pane.
        const int sc = PrgEdit.column - PrgScroll.firstColumn, sr = PrgEdit.row - PrgScroll.firstRow;
        if (sc >= 0 && sc < columns && sr >= 0 && sr < rows) {
            UsePen(dc, PrgTitleColour());
            const int x0 = r.left + kPrgCellWidth * sc, y0 = r.top + kPrgCellHeight * sr;
            // Two nested outlines make a border two pixels thick, starting one pixel inside the
            // rectangle of the cell mark.
            plat::Rectangle(dc, x0 + 5, y0 + kPrgGridTop + 1, x0 + kPrgCellWidth - 1, y0 + 68);
            plat::Rectangle(dc, x0 + 6, y0 + kPrgGridTop + 2, x0 + kPrgCellWidth - 2, y0 + 67);
        }
    }
}
