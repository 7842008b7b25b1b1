// The painters of the diagnosis screen's six panes (views 64 to 69) and the caret rule of
// its text (diagnosis_panes.cpp).
#pragma once

#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/draw_pane.h"
#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

// The left edge of the text and doctor fields in the form (the form's own coordinates).
constexpr int kDiagnosisFieldsLeft = 120;

int DrawDiagEmblem(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int DrawDiagFormFrame(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int DrawDiagText(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int DrawDoctorField(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int DrawOkFace(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
int DrawCancelFace(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
// Before the text's caret is drawn: the first paint of a laid-out form puts it behind the
// text; a caret past its line's end goes behind the nearest line at or above with text.
void PlaceDiagnosisCaret(RECORD_DOC_TYPE* doc);
