// The trend, HRV, spectrum, RR-strip and table painters: the pane painters that the paint
// dispatch calls by view type, and the axis and curve routines that the report pages call
// with a rectangle of their own (window handle 0: print pens, sizes and precision).
//   DrawHourAxis / PlotTrend / StTrendSpan / PaintTrendPane        trend_plot.cpp
//   TrendCaptionBoxes / DrawTrendCaption / DrawQtCaption / DrawArtefactCaption / DrawHrCaption,
//   DrawPercentHourAxis / DrawQtHourAxis / DrawEventHrAxis / DrawCompactHourAxis,
//   PlotSingleFileTrend / PlotSpikeTrend / PlotArtefactShare,
//   PaintQtTrendPane / PaintEventHrPane / PaintArtefactPane / PaintHourTrendPane  trend_panes.cpp
//   QtTrendSeries                                                  qt_trend_series.cpp
//   Hrv charts, spectrum axes, SDNN pieces                         hrv_charts.cpp
//   RR strips, click regions, log hour axes                        rr_strip.cpp
//   Spectrum curves and the spectromap                             spectrum_charts.cpp
//   Tables, ST panes, the ST complex, the mark HR trend             table_panes.cpp
#pragma once

#include <cstdint>
#include <vector>

#include "holdrix/review/draw_pane.h"
#include "holdrix/review/view_readers.h"
#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

// Chart routines on a rectangle (window 0: a report page draws).
void DrawHourAxis(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom);
void PlotTrend(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom);
int PaintTrendPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
// The ST axes' span of the document's recording (views 10-12): from its nine ST series alone,
// 400..1400, the next multiple of 200 above twice the largest ST magnitude.
int StTrendSpan(RECORD_DOC_TYPE* doc);

// The boxes the pane's captions (DrawTrendCaption) take, in their font.
std::vector<plat::RECT> TrendCaptionBoxes(const DRAW_WIN_TYPE* pane, plat::HDC dc, int left, int top, int bottom);
void DrawTrendCaption(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom);
void DrawQtCaption(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom);
void DrawArtefactCaption(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right,
                         int bottom);
void DrawHrCaption(plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom);
void DrawPercentHourAxis(plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom);
void DrawQtHourAxis(plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom);
void DrawEventHrAxis(plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom);
void DrawCompactHourAxis(plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom);
void PlotSingleFileTrend(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right,
                         int bottom);
void PlotSpikeTrend(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom);
void PlotArtefactShare(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right,
                       int bottom);
int PaintQtTrendPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int PaintEventHrPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int PaintArtefactPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int PaintHourTrendPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);

// The QT series n of the QT view (1,500 bytes, 254 = no value; caller frees with delete[]).
struct RECORD_DOC_TYPE;
std::uint8_t* QtTrendSeries(RECORD_DOC_TYPE* doc, int n);

// The heart-rate trend from the mark blocks (the event screens of the single-file form).
void DrawMarkHrTrend(plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom);

// HRV charts (views 34-40) and the spectrum axes; the SDNN pane's pieces (view 18).
void DrawRrHistogramAxes(plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom, int fullScale);
void DrawRrHistogram(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom,
                     int fullScale);
void DrawLorenzAxes(plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom);
void DrawLorenzPoints(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom);
void DrawSdnnBars(plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom);
void DrawPnn50Bars(plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom);
void DrawRmssdBars(plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom);
void DrawSpectrumAxes(plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom, int fullScale);
void DrawSdnnCaption(plat::HWND window, plat::HDC dc, int left, int top);
void PlotSingleFileSdnn(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right,
                        int bottom);
// The full scale of an RR histogram whose largest bin holds m beats: the next 200 above.
int RrHistogramScale(int largestBin);
int PaintHrvTrendPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int PaintPnn50Pane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int PaintRmssdPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int PaintRrHistogramPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int PaintLorenzPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);

// Spectrum curves and the spectromap (views 19-21, 23, 24). The shared spectrum scale is the
// maximum the curves, the fill and the spectromap map their values against; the shared
// averaged spectrum is what AverageSpectra last left there for the curve and the fill (the
// screen panes and the report page average into it alike).
extern std::uint16_t SpectrumScale;
extern int AveragedSpectrum[kSpectrumBins];
// The document's spectrum scale (its analysis header's word at 209), 0 without a document.
std::uint16_t DocumentSpectrumScale();
// Level thresholds T_1..T_10 of a scale maximum (steps of a twentieth up to half of it).
void SpectrumLevels(int scale, int thresholds[10]);
int SpectrumLevel(const int thresholds[10], int value);
// The spectromaps' level colours 0 .. 9; level 10 takes level 9's.
plat::COLORREF SpectromapLevelColour(int level);
// The period of views 19-21 in positions from the recording's start (minute of day s).
void SpectrumPeriod(int view, int startMinuteOfDay, int* start, int* end);
void DrawSpectrumCurve(plat::HDC dc, int left, int top, int right, int bottom);
void DrawSpectrumFill(plat::HDC dc, int left, int top, int right, int bottom);
void DrawSpectromap(plat::HDC dc, int left, int top, int right, int bottom);
void DrawSpectromapPrint(plat::HDC dc, int left, int top, int right, int bottom);
void DrawSpectromapLevel(plat::HDC dc, int x, int yFrom, int yTo, int level);
int PaintSpectrumPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int PaintSpectrumRangePane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int PaintSpectromapPane(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
