// The record browser's preview graphs (dialog 744, items 1370 to 1381): the heart-rate, ST,
// SVES and VES trends and the commonest QRS shapes of four label groups, drawn from the
// recording's header and info block only (the result file is not opened).
//   PREVIEW_SOURCE        the header and the info block of the chosen recording
//   kPreviewDrawCommand   the command the browser posts itself after a choice
//   ReadPreviewSource     reads a recording's header and info block; 0 when it cannot
//   DrawRecordPreview     reads the recording once and draws every frame of the dialog (or
//                         clears them); the data is kept for the frames' repaints while the
//                         browser is open
//   DrawPreviewItem       a frame's owner-draw repaint from the kept data
//   ForgetRecordPreview   drops the kept data (the browser's end)
//   DrawPreviewFrame      one frame by its item onto a DC of w x h pixels
//   DrawHeartRatePreview / DrawCountTrendPreview / DrawStPreview / DrawQrsClassPreview /
//   ClearPreviewFrame     the charts and panels
//   DrawTrendCurve / DrawTrendBars / DrawStCurve / DrawTrendTicks   the series painters
//   PickQrsClasses        the three classes of a panel's label group with the most beats
//   PreviewStFactor       the ST scale factor of the header (0: no ST curve)
// Chart geometry (pixels of the item): the plot runs from x 34 to w - 10 and from y 14 to
// h - 17; minute i lies at x 34 + i (w - 44) / 1,500 in 1/1,024-pixel steps.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi_types.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ui_types.h"

constexpr int kPreviewDrawCommand = 1369;

// Trend series of the info block's trend slots used here.
enum PreviewSeries {
    kSeriesHrMax = 0, kSeriesHrMean = 1, kSeriesHrMin = 2, kSeriesAfib = 3, kSeriesSt1 = 4,
    kSeriesSves = 7, kSeriesVes = 8, kSeriesPacemaker = 9, kSeriesStMark1 = 10, kSeriesAberrant = 13,
};

struct PREVIEW_SOURCE {
    std::vector<std::uint8_t> header;  // 132 bytes
    std::vector<std::uint8_t> block;   // the info block, 147,685 bytes; empty: older layout
};

// 1 read (block empty for an older layout: the frames are cleared), 0 nothing to draw,
// -1 after "ih_ptr malloc error (32)!" under "ERROR".
int ReadPreviewSource(const char* path, PREVIEW_SOURCE* source);

void DrawRecordPreview(plat::HWND dialog, const char* path);
void DrawPreviewItem(plat::HWND dialog, int controlId, const plat::DRAWITEMSTRUCT* item);
void ForgetRecordPreview();
// The kept data of the last DrawRecordPreview (null when none).
const PREVIEW_SOURCE* KeptPreviewSource();

void DrawPreviewFrame(plat::HDC dc, int item, int w, int h, const PREVIEW_SOURCE* source);
void DrawHeartRatePreview(plat::HDC dc, int w, int h, const PREVIEW_SOURCE& s);
void DrawCountTrendPreview(plat::HDC dc, int item, int w, int h, const PREVIEW_SOURCE& s);
void DrawStPreview(plat::HDC dc, int w, int h, const PREVIEW_SOURCE& s);
void DrawQrsClassPreview(plat::HDC dc, int item, int w, int h, const PREVIEW_SOURCE& s);
void ClearPreviewFrame(plat::HDC dc, int w, int h);

void DrawTrendCurve(plat::HDC dc, int w, int h, const PREVIEW_SOURCE& s, int series, int colorIndex);
void DrawTrendBars(plat::HDC dc, int w, int h, const PREVIEW_SOURCE& s, int series, int colorIndex);
void DrawStCurve(plat::HDC dc, int w, int h, const PREVIEW_SOURCE& s, int series, int markerSeries, int colorIndex);
void DrawTrendTicks(plat::HDC dc, int w, int h, const PREVIEW_SOURCE& s, int series, int colorIndex);

// The classes (0..255) chosen for a panel, largest first; returns how many (0 to 3).
int PickQrsClasses(const PREVIEW_SOURCE& s, int item, int classes[3], std::uint32_t beats[3]);
int PreviewStFactor(const PREVIEW_SOURCE& s);
// x of minute i and y of a value on a 0..range chart.
int PreviewMinuteX(int w, int minute);
