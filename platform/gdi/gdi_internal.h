// Internal to platform/gdi: the records behind the handles and the device-space drawing
// routines that every public call ends in.
//   Raster            an image buffer (cairo image surface) shared by bitmaps and surfaces;
//                     tracks whether cairo or the direct pixel code touched it last
//   Picture           pixels held apart from any DC
//   GdiObject         pens, brushes, fonts, bitmaps and regions in one plain record
//   DcState           what SaveDC keeps: selections, colours, modes, mapping, clip
//   DeviceContext     one drawing target: memory bitmap, surface, metafile or printer
//   MetaRecord        one recorded drawing call
//   ToDevice / ToDeviceX / ScaleX / ScaleY   the logical-to-device mapping
//   Dev*              device-space primitives (raster or vector)
//   Text*             font descriptions and pango layouts
#pragma once

#include <cairo.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/gdi/gdi_types.h"
#include "platform/gdi/thin_lines.h"

namespace plat::gdi {

// The largest image the layer makes: 64 million pixels (256 MB).
constexpr long long kMaxImagePixels = 1LL << 26;

// An image is made and filled when it is first used (RasterSurface): a window's image that
// is never painted (a tool's document panes) costs no memory.
struct Raster {
    cairo_surface_t* surface = nullptr;  // CAIRO_FORMAT_RGB24; null until first used
    int width = 0;
    int height = 0;
    bool pixelMode = false;  // the direct pixel code touched it last
    std::uint32_t fill = 0;  // every pixel's value until the image is made
};

Raster* NewRaster(int width, int height, COLORREF fill);
void FreeRaster(Raster* raster);
// The image, made now when it was not yet.
cairo_surface_t* RasterSurface(Raster* raster);
// Direct access: the first pixel of row y (0x00RRGGBB words).
std::uint32_t* RasterRow(Raster* raster, int y);
void RasterBeginPixels(Raster* raster);
void RasterBeginCairo(Raster* raster);
inline std::uint32_t ToPixel(COLORREF c) {
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) |
           static_cast<std::uint32_t>(GetBValue(c));
}
inline COLORREF FromPixel(std::uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

// A picture held apart from any DC (a blit's source, a bitmap resource): top-down
// 0x00RRGGBB words.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

enum class ObjKind { kPen, kBrush, kFont, kBitmap, kRegion };

}  // namespace plat::gdi

namespace plat {

struct GdiObject {
    gdi::ObjKind kind = gdi::ObjKind::kPen;
    bool stock = false;
    // Pen and brush.
    int style = 0;
    int width = 0;
    COLORREF color = 0;
    // Font.
    LOGFONT font;
    // Bitmap (owns its raster).
    gdi::Raster* raster = nullptr;
    int selectedInto = 0;  // memory DCs that hold it
    // Region: a rectangle in device units.
    RECT rect;
};

}  // namespace plat

namespace plat::gdi {

bool IsLiveObject(HGDIOBJ obj);
HGDIOBJ RegisterObject(GdiObject* obj);
HGDIOBJ StockObject(int which);

// The selected handles are what SelectObject hands back; drawing uses the copies beside
// them, so a painter that deletes an object while it is still selected cannot make the DC
// read freed memory.
struct DcState {
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    GdiObject penData;
    GdiObject brushData;
    GdiObject fontData;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    unsigned textAlign = 0;
    int rop2 = R2_COPYPEN;
    int polyFillMode = ALTERNATE;
    int mapMode = MM_TEXT;
    POINT windowOrg;
    POINT windowExt{1, 1};
    POINT viewportOrg;
    POINT viewportExt{1, 1};
    POINT current;
    bool hasClip = false;
    RECT clip;  // device units, when hasClip
};

enum class DcKind { kMemory, kSurface, kMetaFile, kPrinter };

struct MetaRecording;
struct PrintJob;
struct FillForms;

// Device capabilities of a target.
struct DeviceCaps {
    int technology = DT_RASDISPLAY;
    int widthPx = 0;
    int heightPx = 0;
    int widthMm = 0;
    int heightMm = 0;
    int dpiX = 96;
    int dpiY = 96;
};

}  // namespace plat::gdi

namespace plat {

struct DeviceContext {
    gdi::DcKind kind = gdi::DcKind::kMemory;
    gdi::DcState s;
    std::vector<gdi::DcState> saved;
    gdi::DeviceCaps caps;
    // Raster targets (memory and surface): the image, where device (0,0) lies in it,
    // and the area of it this DC may touch (surface coordinates).
    gdi::Raster* raster = nullptr;
    int originX = 0;
    int originY = 0;
    RECT area;
    HWND window = nullptr;            // window DC: the top-level window whose image it draws on
    HGDIOBJ bitmap = nullptr;         // memory DC: the selected bitmap
    HGDIOBJ defaultBitmap = nullptr;  // memory DC: its own one-pixel bitmap
    // Vector targets (printer) and the cairo context of any target.
    cairo_t* cr = nullptr;
    cairo_surface_t* crSurface = nullptr;  // what cr draws on
    double vectorScale = 1.0;              // printer: device units to PDF points
    // Printer: solid fills of one colour in a row, and lines of one pen in a row, under one
    // clip are kept and written when anything else is drawn or the page ends: the lines as
    // one path, the fills as one path with each line of many of them written once as a form
    // and placed (WritePendingFills), so a page of many small pieces (the dots of a strip grid,
    // the segments of a trace) is a few short operations of the PDF rather than thousands.
    // Thin solid lines are kept as their points (WritePendingThinLines).
    int pending = 0;  // 0 none, 1 fills, 2 lines, 3 thin solid lines
    std::vector<RECT> pendingRects;  // the fills, written out when they are filled
    COLORREF pendingColor = 0;
    int pendingWidth = 0, pendingStyle = 0;
    RECT pendingClip;
    // Where the last pending thin line ended, in device units.
    POINT pendingEnd{};
    std::vector<gdi::THIN_POINT> pendingThin;
    gdi::FillForms* fillForms = nullptr;  // the forms written so far, placed again
    // Metafile: the calls so far.
    gdi::MetaRecording* records = nullptr;
    // Printer.
    gdi::PrintJob* job = nullptr;
};

}  // namespace plat

namespace plat::gdi {

// Fills or strokes the printer's pending path (DeviceContext::pending); nothing when none.
void FlushPendingFill(HDC dc);

// Mapping.
POINT ToDevice(HDC dc, int x, int y);
// The device rectangle of two logical corners, left/top the smaller.
RECT DeviceRect(HDC dc, int left, int top, int right, int bottom);
double ScaleX(HDC dc);  // device units per logical unit (signed)
double ScaleY(HDC dc);
int LengthToDevice(HDC dc, int logical, bool horizontal);  // absolute, at least 0
int LengthToLogical(HDC dc, int device, bool horizontal);

// The effective clip of a raster or vector DC in device units.
RECT DeviceClip(HDC dc);
// Makes `r` (device units), cut to the clip the DC already has, the DC's clip; returns it.
RECT IntersectDeviceClip(HDC dc, RECT r);
bool IsRaster(HDC dc);
bool IsVector(HDC dc);
// The cairo context for a path operation, clipped and in device units (null when the DC
// has no drawing target, e.g. a printer outside a page).
cairo_t* BeginCairo(HDC dc);

// Device-space primitives (no mapping; clipping and the line raster operation apply).
void DevPixel(HDC dc, int x, int y, COLORREF color);
void DevLine(HDC dc, int x0, int y0, int x1, int y1, HGDIOBJ pen, bool lastPixel);
void DevFillRect(HDC dc, RECT r, COLORREF color, int rop = R2_COPYPEN);
void DevSetCairoColor(cairo_t* cr, COLORREF color);
int PenDeviceWidth(HDC dc, HGDIOBJ pen);
bool PenDraws(HGDIOBJ pen);
bool BrushFills(HGDIOBJ brush);
COLORREF ApplyRop2(int rop, COLORREF pen, COLORREF dst);

// A new DC of a kind with the default state and selections; FreeDc undoes what any kind
// holds.
HDC NewDc(DcKind kind, const DeviceCaps& caps);
void FreeDc(HDC dc);
DeviceCaps DisplayCaps();
// Sets a selection's handle and its copy (pen, brush or font).
void SetSelection(DcState& s, HGDIOBJ obj);

// Metafile recording: plain call records (an operation and a few integers) with what does
// not fit (long argument and point lists, texts, blitted pixels, objects) in the pools of
// the recording, so a page of many calls stays small.
enum class MetaOp : std::uint8_t {
    kSelectObject, kSelectClipRgn, kSaveDC, kRestoreDC, kSetTextColor, kSetBkColor, kSetBkMode,
    kSetTextAlign, kSetROP2, kSetPolyFillMode, kSetMapMode, kSetWindowOrg, kSetWindowExt,
    kSetViewportOrg, kSetViewportExt, kIntersectClipRect, kMoveTo, kLineTo, kPolyline, kRectangle,
    kEllipse, kPolygon, kFillRect, kFrameRect, kSetPixel, kTextOut, kExtTextOut, kStretchBlt, kPatBlt,
};
constexpr int kInlineMetaArgs = 4;
struct MetaRecord {
    MetaOp op = MetaOp::kMoveTo;
    std::uint8_t hasObject = 0;
    std::uint16_t unused = 0;
    std::uint32_t count = 0;        // integer arguments
    std::uint32_t at = 0;           // their start in the integer pool, when more than fit inline
    std::uint32_t extra = 0;        // text: start in the character pool; object: its index;
                                    // blit: start in the pixel pool
    std::uint32_t extraLength = 0;  // text length or pixel count
    std::int32_t inlineArgs[kInlineMetaArgs] = {};
};
static_assert(sizeof(MetaRecord) == 36);
struct MetaRecording {
    std::deque<MetaRecord> records;  // grows by blocks: no copy of the whole list on the way
    std::vector<std::int32_t> ints;
    std::string chars;
    std::vector<std::uint32_t> pixels;
    std::vector<GdiObject> objects;  // an object used again in a row is kept once
    const std::int32_t* Args(const MetaRecord& r) const {
        return r.count <= kInlineMetaArgs ? r.inlineArgs : ints.data() + r.at;
    }
};
bool IsMetaFile(HDC dc);
void Record(HDC dc, MetaOp op, const std::vector<std::int32_t>& args, const std::string& text = {});
void RecordObject(HDC dc, MetaOp op, const GdiObject& obj, const std::vector<std::int32_t>& args = {});
// Gives the last record its pixels (a blit).
void RecordPixels(HDC dc, const std::vector<std::uint32_t>& pixels);

// Text measurement in device units of the DC's font at the DC's scale.
struct TextBox {
    double width = 0;
    double ascent = 0;
    double descent = 0;
};
TextBox MeasureDeviceText(HDC dc, const char* text, int length);
void DrawDeviceText(HDC dc, double x, double y, const char* text, int length, COLORREF color);
void TextFontMetrics(HDC dc, double* ascent, double* descent, double* aveCharWidth, double* maxCharWidth);

void ReleasePrintJob(PrintJob* job);

}  // namespace plat::gdi
