// What the report page bodies share: their header, title boxes, pool fonts, the record's
// start time and its texts as drawn.
//   kFontPrnText .. kFontPrnEe          pool fonts 12..20 (the settings' print fonts)
//   kLeftTop / kLeftBaseline / kCentreBaseline / kRightBaseline   text alignments
//   DrawBodyHeader                      the page header from the page object
//   DrawTitleBox                        (14, top)-(194, top + 6), caption centred 4 mm below top
//   SelectPoolFont                      a pool font into the DC (nothing when missing)
//   RecordStartHour / RecordStartMinute the recording's start on the clock
//   PointOfTime                         "@hh:mm" of a position (1/7,500 minute units)
//   RecordText                          a stored Windows-1250 field, up to its zero or its
//                                       length, as UTF-8
//   IsNoWord                            a 32-bit block word with every bit set
//   ReportPane / BorrowedPane           the first review pane a page borrows, restored after
//   SetPaperGeometry / TREND_PANEL / DrawTrendPanel / DrawCaption   the trend panels
//   DrawStringIdAt                      a string-table text at a point in page units
//   BoxClip                             drawing clipped to a box until it goes out of scope
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/print_page.h"
#include "platform/gdi/gdi_types.h"

constexpr int kFontPrnText = 12;
constexpr int kFontPrnDim = 13;
constexpr int kFontPrnHead1 = 14;
constexpr int kFontPrnHead2 = 15;
constexpr int kFontPrnAa = 16;
constexpr int kFontPrnBb = 17;
constexpr int kFontPrnCc = 18;
constexpr int kFontPrnDd = 19;
constexpr int kFontPrnEe = 20;

constexpr unsigned kLeftTop = 0;
constexpr unsigned kLeftBaseline = 24;
constexpr unsigned kRightBaseline = 26;
constexpr unsigned kCentreBaseline = 30;

constexpr int kTicksPerMinute = 7500;

void DrawBodyHeader(PRINT_PAGE_TYPE* page, plat::HDC dc);
void DrawTitleBox(plat::HDC dc, int top, int stringId);
void SelectPoolFont(plat::HDC dc, int id);

int RecordStartHour(const RECORD_DOC_TYPE* doc);
int RecordStartMinute(const RECORD_DOC_TYPE* doc);
// The clock time of a position from the recording's start; the hour is taken modulo 24.
std::string PointOfTime(const RECORD_DOC_TYPE* doc, std::int64_t position);

std::string RecordText(const std::uint8_t* field, std::size_t length);

inline bool IsNoWord(std::uint32_t word) { return word == 0xFFFFFFFFu; }

struct DRAW_WIN_TYPE;

// The pane a page's panels borrow: the document's first pane, or a pane of the page's own
// when the document has none.
DRAW_WIN_TYPE* ReportPane();

// What a page changes of the borrowed pane, put back when it goes out of scope (every way
// out of a page): view type, speed, gains, item index and the strip's two fields.
class BorrowedPane {
public:
    BorrowedPane();
    ~BorrowedPane();
    BorrowedPane(const BorrowedPane&) = delete;
    BorrowedPane& operator=(const BorrowedPane&) = delete;
    DRAW_WIN_TYPE* operator->() const { return pane_; }
    DRAW_WIN_TYPE* get() const { return pane_; }

private:
    DRAW_WIN_TYPE* pane_;
    int viewType_;
    double speed_;
    double gain_[2];
    int item_;
    int stripState_, stripStart_;
};

// The panel geometry for paper: margins 0, the settings colours 75 and 76, text height 2 mm
// (the axes place their labels by it), ticks of 1 mm (the axes' tick length, also the gap
// between an axis and its labels) and the line mode given (1: a series joined into one
// line). Every value the charts read is set, so no page takes what the page or the screen
// before it left.
void SetPaperGeometry(int lineMode);

// A trend panel of a page: the outer frame and the plot rectangle (mm), the view type and
// whether the value axis is logarithmic.
struct TREND_PANEL {
    int outerTop, outerBottom;
    int plotLeft, plotTop, plotRight, plotBottom;
    int viewType;
    bool logAxes;
};
// Frames, geometry, view type, axes and series of one panel in PrnHead2.
void DrawTrendPanel(plat::HDC dc, BorrowedPane& pane, const TREND_PANEL& panel);
// A caption left-aligned with its top at (x, y) mm in a pool font.
void DrawCaption(plat::HDC dc, int font, double x, double y, const char* text);
// A string-table text at a point in page units; nothing when the entry is empty.
void DrawStringIdAt(plat::HDC dc, int x, int y, unsigned flags, int stringId);

// What is drawn while it lives stays inside the box (page units), as a screen pane clips its
// picture: a printed strip's tall beats are cut at the box's edge, never cross into the
// titles and strips around it. The DC's state before it comes back with its end.
class BoxClip {
public:
    BoxClip(plat::HDC dc, int x1, int y1, int x2, int y2);
    ~BoxClip();
    BoxClip(const BoxClip&) = delete;
    BoxClip& operator=(const BoxClip&) = delete;

private:
    plat::HDC dc_;
};
