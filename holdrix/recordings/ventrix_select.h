// The sibling monitor's stream selection before its import (Import, data source "Ventrix").
//   ImportVentrixStream    the whole selection: the service information's Ventrix path, its
//                          test file, the scan, dialogs 770 and 771, the hand-over; nonzero
//                          when a day was chosen (ImportFilePath then names its first file)
//   HandOverVentrixDay     the shown day of the week table into VentrixHandover; 0 when none
//   VentrixPatientLine     dialog 770's line of a patient (Windows-1250)
//   VentrixSelectDlgProc   dialog 770 "Ventrix SELECTION"
//   VentrixDayDlgProc      dialog 771 "Load from Ventrix"
//   DrawDayHeartRate       the day's heart-rate curve in the graph item's area
#pragma once

#include <string>

#include "holdrix/recordings/ventrix_stream.h"
#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

int ImportVentrixStream();
int HandOverVentrixDay();
std::string VentrixPatientLine(const VENTRIX_PATIENT& patient);
plat::INT_PTR VentrixSelectDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
plat::INT_PTR VentrixDayDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
void DrawDayHeartRate(plat::HDC dc, const plat::RECT& area, const VENTRIX_DAY& day);
