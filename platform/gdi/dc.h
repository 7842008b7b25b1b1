// Device contexts: their life, their state, their mapping and their clip.
//   CreateCompatibleDC / DeleteDC      memory DCs drawing on a selected bitmap
//   SelectObject                       returns the object of that kind it replaced
//   SaveDC / RestoreDC                 a stack of states (RestoreDC(dc, -1) pops one)
//   SetTextColor / SetBkColor / SetBkMode / SetTextAlign / SetROP2 / SetPolyFillMode
//   GetCurrentObject / GetTextColor / GetBkColor / GetBkMode / GetTextAlign / GetROP2
//   SetMapMode / SetWindowOrgEx / SetWindowExtEx / SetViewportOrgEx / SetViewportExtEx
//   LPtoDP / DPtoLP                    the logical-to-device mapping
//   IntersectClipRect / SelectClipRgn / GetClipBox
//   GetDeviceCaps                      sizes and resolutions of the target
//   SetDisplayMetrics / GetDisplayMetrics   the headless display that window DCs report
#pragma once

#include "platform/gdi/gdi_types.h"

namespace plat {

// A memory DC with a one-pixel bitmap selected; select a bitmap to draw on it. The
// reference DC only gives the device capabilities (null: the display).
HDC CreateCompatibleDC(HDC reference);
bool DeleteDC(HDC dc);

// Pens, brushes, fonts and (memory DCs) bitmaps; a region selects the clip. Returns the
// previously selected object of the same kind, or null when the object is unknown.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
HGDIOBJ GetCurrentObject(HDC dc, int kind);  // OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP
constexpr int OBJ_PEN = 1;
constexpr int OBJ_BRUSH = 2;
constexpr int OBJ_FONT = 6;
constexpr int OBJ_BITMAP = 7;

int SaveDC(HDC dc);                 // the new depth, 0 on failure
bool RestoreDC(HDC dc, int saved);  // a depth from SaveDC, or -1 for the last one

COLORREF SetTextColor(HDC dc, COLORREF color);  // each returns the previous value
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
unsigned SetTextAlign(HDC dc, unsigned align);
int SetROP2(HDC dc, int rop);
int SetPolyFillMode(HDC dc, int mode);
COLORREF GetTextColor(HDC dc);
COLORREF GetBkColor(HDC dc);
int GetBkMode(HDC dc);
unsigned GetTextAlign(HDC dc);
int GetROP2(HDC dc);

int SetMapMode(HDC dc, int mode);  // returns the previous mode, 0 on failure
int GetMapMode(HDC dc);
bool SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
bool SetWindowExtEx(HDC dc, int x, int y, SIZE* previous);
bool SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
bool SetViewportExtEx(HDC dc, int x, int y, SIZE* previous);
bool LPtoDP(HDC dc, POINT* points, int count);
bool DPtoLP(HDC dc, POINT* points, int count);

constexpr int ERROR_REGION = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
// The clip narrows to the logical rectangle (mapped now).
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
// A null region removes the clip; a rectangle region sets it (device units).
int SelectClipRgn(HDC dc, HRGN region);
int GetClipBox(HDC dc, RECT* box);  // logical units

int GetDeviceCaps(HDC dc, int index);

struct DisplayMetrics {
    int widthPx = 1920;
    int heightPx = 1080;
    int widthMm = 508;
    int heightMm = 286;
};
void SetDisplayMetrics(const DisplayMetrics& metrics);
DisplayMetrics GetDisplayMetrics();

}  // namespace plat
