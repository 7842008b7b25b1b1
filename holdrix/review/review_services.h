// What the frame reaches of the review screens at start-up, shutdown and in the main
// window, until the review screens are built.
//   QrsMixOpen / IsQrsMixOpen / CloseQrsMix       the QRS-mix editing state
//   ResetQtView / FreeQtAnalysis                  the QT view
//   CloseRecordDocument                           destroys the open-record document
//   PaintPane / LayoutPanes / HandlePanelMouse / PaneToolbarMouse / ShowEventKind
#pragma once

#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

extern int QrsMixOpen;
extern int QtViewReady;

int IsQrsMixOpen();
void CloseQrsMix();
void ResetQtView();
void FreeQtAnalysis();
void CloseRecordDocument();
void PaintPane(plat::HWND pane, plat::HDC dc);
void LayoutPanes(int left, int top, int right, int bottom);
void HandlePanelMouse(plat::HWND pane, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
void PaneToolbarMouse(plat::HWND window, int x, int y, plat::UINT message);
void ShowEventKind(int kind);
