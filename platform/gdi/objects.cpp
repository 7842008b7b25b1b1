// Pens, brushes, fonts and regions, the stock objects, and the table of live objects that
// lets DeleteObject refuse a handle it does not know (a second delete, a stale handle).
//   CreatePen / CreateSolidBrush / CreateFontIndirect / CreateFont / CreateRectRgn
//   GetStockObject / DeleteObject / IsLiveObject / StockObject / GdiObjectCount
//   GetObjectColor / GetPenStyle / GetPenWidth / GetFontDescription / DrawingFace
#include <cstring>
#include <mutex>
#include <strings.h>
#include <unordered_set>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/objects.h"

namespace plat {
namespace {

// Creates pens, brushes, fonts and regions on the heap and keeps their handles in one set guarded
// by a mutex. The creating functions build an object and pass it to Register; stock objects are
// built together on first request and marked so that DeleteObject refuses them. The query
// functions look a handle up in the set before reading it and return a fixed failure value if it
// is absent. The mutex is not recursive, so code holding it must not call Register or
// IsLiveObject.
std::mutex& LiveMutex() {
    static std::mutex m;
    return m;
}
// The set is allocated once and never destroyed, so static destructors that release drawing
// objects at exit still find it.
std::unordered_set<HGDIOBJ>& LiveSet() {
    static auto* s = new std::unordered_set<HGDIOBJ>;
    return *s;
}

HGDIOBJ Register(GdiObject* obj) {
    std::lock_guard<std::mutex> lock(LiveMutex());
    LiveSet().insert(obj);
    return obj;
}

// Returns an object that isn't in the table yet; the caller must register it before handing it
// out.
GdiObject* NewPen(int style, int width, COLORREF color) {
    auto* o = new GdiObject;
    o->kind = gdi::ObjKind::kPen;
    // Styles outside 0 to 6 fall back to solid, so 9 becomes PS_SOLID, and a negative width
    // becomes 0.
    o->style = (style < PS_SOLID || style > PS_INSIDEFRAME) ? PS_SOLID : style;
    o->width = width < 0 ? 0 : width;
    // Dropping the top byte means no stored colour can equal CLR_INVALID, which GetObjectColor
    // returns for failure.
    o->color = color & 0xFFFFFFu;
    return o;
}

GdiObject* NewBrush(int style, COLORREF color) {
    auto* o = new GdiObject;
    o->kind = gdi::ObjKind::kBrush;
    o->style = style;
    o->color = color & 0xFFFFFFu;
    return o;
}

GdiObject* NewFont(int height, int weight, const char* face) {
    auto* o = new GdiObject;
    o->kind = gdi::ObjKind::kFont;
    o->font.lfHeight = height;
    o->font.lfWeight = weight;
    // Copies at most 31 characters; the last byte stays zero from LOGFONT's initialiser and ends
    // the name.
    std::strncpy(o->font.lfFaceName, face, LF_FACESIZE - 1);
    return o;
}

}  // namespace

namespace gdi {

// Makes the table reachable from outside this file's unnamed namespace, so objects built elsewhere
// can be registered too.
HGDIOBJ RegisterObject(GdiObject* obj) { return Register(obj); }

// Only a handle found in the table is ever read: a stale one may point at freed memory.
bool IsLiveObject(HGDIOBJ obj) {
    if (obj == nullptr) return false;
    std::lock_guard<std::mutex> lock(LiveMutex());
    return LiveSet().count(obj) != 0;
}

HGDIOBJ StockObject(int which) {
    // Indexed directly by the stock constants, the highest being DEFAULT_GUI_FONT at 17. Slots 9,
    // 10 and 14 to 16 have no object and stay null, so asking for them returns null just like an
    // index out of range.
    static GdiObject* stock[18] = {};
    static std::once_flag once;
    // Threads arriving during the first call wait until the whole table is filled.
    std::call_once(once, [] {
        stock[WHITE_BRUSH] = NewBrush(BS_SOLID, RGB(255, 255, 255));
        stock[LTGRAY_BRUSH] = NewBrush(BS_SOLID, RGB(192, 192, 192));
        stock[GRAY_BRUSH] = NewBrush(BS_SOLID, RGB(128, 128, 128));
        stock[DKGRAY_BRUSH] = NewBrush(BS_SOLID, RGB(64, 64, 64));
        stock[BLACK_BRUSH] = NewBrush(BS_SOLID, RGB(0, 0, 0));
        stock[NULL_BRUSH] = NewBrush(BS_NULL, 0);
        stock[WHITE_PEN] = NewPen(PS_SOLID, 0, RGB(255, 255, 255));
        stock[BLACK_PEN] = NewPen(PS_SOLID, 0, RGB(0, 0, 0));
        stock[NULL_PEN] = NewPen(PS_NULL, 0, 0);
        stock[ANSI_FIXED_FONT] = NewFont(13, FW_NORMAL, "Courier New");
        stock[ANSI_VAR_FONT] = NewFont(13, FW_NORMAL, "Arial");
        stock[SYSTEM_FONT] = NewFont(16, FW_BOLD, "Arial");
        stock[DEFAULT_GUI_FONT] = NewFont(-11, FW_NORMAL, "Arial");
        for (GdiObject* o : stock) {
            if (o != nullptr) {
                // Marked before registering, so the object is never in the table without its
                // protection against deletion.
                o->stock = true;
                Register(o);
            }
        }
    });
    if (which < 0 || which >= 18) return nullptr;
    return stock[which];
}

}  // namespace gdi

HPEN CreatePen(int style, int width, COLORREF color) { return Register(NewPen(style, width, color)); }

HBRUSH CreateSolidBrush(COLORREF color) { return Register(NewBrush(BS_SOLID, color)); }

HFONT CreateFontIndirect(const LOGFONT& font) {
    auto* o = new GdiObject;
    o->kind = gdi::ObjKind::kFont;
    o->font = font;
    // The caller's array may be full with no terminator; ending it here keeps later string reads
    // inside the field.
    o->font.lfFaceName[LF_FACESIZE - 1] = '\0';
    return Register(o);
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, unsigned italic,
                 unsigned underline, unsigned strikeOut, unsigned charSet, unsigned outPrecision,
                 unsigned clipPrecision, unsigned quality, unsigned pitchAndFamily, const char* face) {
    // Starts zeroed, so a null face leaves an empty name and a long one, cut at 31 characters, is
    // still terminated.
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // The casts keep the low eight bits: 1 stays 1, while 256 would become 0.
    lf.lfItalic = static_cast<std::uint8_t>(italic);
    lf.lfUnderline = static_cast<std::uint8_t>(underline);
    lf.lfStrikeOut = static_cast<std::uint8_t>(strikeOut);
    lf.lfCharSet = static_cast<std::uint8_t>(charSet);
    lf.lfOutPrecision = static_cast<std::uint8_t>(outPrecision);
    lf.lfClipPrecision = static_cast<std::uint8_t>(clipPrecision);
    lf.lfQuality = static_cast<std::uint8_t>(quality);
    lf.lfPitchAndFamily = static_cast<std::uint8_t>(pitchAndFamily);
    if (face != nullptr) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(lf);
}

// Stores the edges as given, without swapping them when left exceeds right or top exceeds bottom.
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto* o = new GdiObject;
    o->kind = gdi::ObjKind::kRegion;
    o->rect = RECT{left, top, right, bottom};
    return Register(o);
}

HGDIOBJ GetStockObject(int which) { return gdi::StockObject(which); }

bool DeleteObject(HGDIOBJ obj) {
    if (obj == nullptr) return false;
    // Held from lookup to delete, so of two threads deleting the same handle just one finds it.
    std::lock_guard<std::mutex> lock(LiveMutex());
    // The lookup must come first: the stock flag may be read only once the handle is known to be
    // live.
    if (LiveSet().count(obj) == 0 || obj->stock) return false;
    // A bitmap still selected into a memory DC would leave that DC drawing on freed
    // memory: it stays until the DC lets it go.
    if (obj->kind == gdi::ObjKind::kBitmap && obj->selectedInto > 0) return false;
    LiveSet().erase(obj);
    gdi::FreeRaster(obj->raster);
    delete obj;
    return true;
}

// Counts live objects other than stock ones: after creating two pens and nothing else it returns
// 2, whether or not the stock set exists.
int GdiObjectCount() {
    std::lock_guard<std::mutex> lock(LiveMutex());
    int n = 0;
    for (HGDIOBJ o : LiveSet()) n += o->stock ? 0 : 1;
    return n;
}

COLORREF GetObjectColor(HGDIOBJ obj) {
    if (!gdi::IsLiveObject(obj)) return CLR_INVALID;
    // Only pens and brushes have a colour to report. The null brush passes and returns its stored
    // 0, the same as black.
    if (obj->kind != gdi::ObjKind::kPen && obj->kind != gdi::ObjKind::kBrush) return CLR_INVALID;
    return obj->color;
}

// The failure value -1 can't be mistaken for a style, since NewPen keeps those within 0 to 6.
int GetPenStyle(HGDIOBJ pen) {
    return gdi::IsLiveObject(pen) && pen->kind == gdi::ObjKind::kPen ? pen->style : -1;
}

int GetPenWidth(HGDIOBJ pen) {
    return gdi::IsLiveObject(pen) && pen->kind == gdi::ObjKind::kPen ? pen->width : -1;
}

// On failure the output record is left untouched, so check the result before using it; out must
// not be null.
bool GetFontDescription(HGDIOBJ font, LOGFONT* out) {
    if (!gdi::IsLiveObject(font) || font->kind != gdi::ObjKind::kFont) return false;
    *out = font->font;
    return true;
}

// Maps a requested face to one of three, ignoring case: "COURIER" gives Liberation Mono. Null and
// unknown names, Arial among them, end at Liberation Sans. The results are string literals, so
// callers must not free them.
const char* DrawingFace(const char* face) {
    if (face == nullptr) return "Liberation Sans";
    if (strcasecmp(face, "Fixedsys") == 0 || strcasecmp(face, "Courier New") == 0 ||
        strcasecmp(face, "Courier") == 0 || strcasecmp(face, "Terminal") == 0 ||
        strcasecmp(face, "Liberation Mono") == 0) {
        return "Liberation Mono";
    }
    if (strcasecmp(face, "Times New Roman") == 0 || strcasecmp(face, "Liberation Serif") == 0) {
        return "Liberation Serif";
    }
    return "Liberation Sans";
}

}  // namespace plat
