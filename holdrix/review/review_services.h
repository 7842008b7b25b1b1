// What the frame reaches of the review screens at start-up, shutdown and in the main window.
//   QrsMixOpen / IsQrsMixOpen / CloseQrsMix       the QRS-mix editing state
//   ResetQtView / FreeQtAnalysis                  the QT view (qt_analysis.h)
//   CloseRecordDocument                           destroys the open-record document
//   PaintPane / LayoutPanes / HandlePanelMouse / PaneToolbarMouse / ShowEventKind
#pragma once

#include "platform/gdi/gdi_types.h"
#include "holdrix/review/qt_analysis.h"
#include "platform/ui/ui_types.h"

extern int QrsMixOpen;

int IsQrsMixOpen();
void CloseQrsMix();
void CloseRecordDocument();
// 1 when the window is one of the document's panes (it was painted).
int PaintPane(plat::HWND pane, plat::HDC dc);
// 0 without a document.
int LayoutPanes(int left, int top, int right, int bottom);
// 1 when a rule took the message (pane_mouse.cpp).
int HandlePanelMouse(plat::HWND pane, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
void PaneToolbarMouse(plat::HWND window, int x, int y, plat::UINT message);
// Whether the window is the toolbar of one of the document's panes.
bool IsPaneToolbarWindow(plat::HWND window);
void ShowEventKind(int kind);
