// The table-like and ST panes: the hourly event table (view 2), the ST episode table (41),
// the ST trend panes (42, 45, 46, 47), the averaged ST complex and the J-ST pane (43), the
// HRV time-domain table (33) and the framed script panes (106-112).
//   DrawHourlyTable / DrawHourlyTableX / DrawStEpisodeTable
//   StAxisRange          the ST value span an ST trend pane sets (400..1400)
//   DrawStTrendPane / DrawStTrendPaneB / DrawStTrendPaneC / DrawStTrendPaneD
//   DrawStTemplate / DrawJStPane / DrawHrvTimeTable / DrawScriptPaneFrame
//   StMicrovolts         an ST byte of the minute records in microvolts
#pragma once

#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/draw_pane.h"
#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

int DrawHourlyTable(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int DrawHourlyTableX(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int DrawStEpisodeTable(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int StAxisRange(const RECORD_DOC_TYPE* doc, int view);
int DrawStTrendPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int DrawStTrendPaneB(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int DrawStTrendPaneC(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int DrawStTrendPaneD(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
// 0 when no complex could be read.
int DrawStTemplate(plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom);
int DrawJStPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int DrawHrvTimeTable(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int DrawScriptPaneFrame(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
long StMicrovolts(const RECORD_DOC_TYPE* doc, int stByte);
