// Metafiles: recording drawing calls and playing them back.
//   IsMetaFile / Record / RecordObject        used by every public call on a metafile DC
//   CreateMetaFile / CloseMetaFile / PlayMetaFile / DeleteMetaFile / MetaFileListing
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"

namespace plat {

// Turns drawing calls into records and later issues them again on another DC. A record holds an
// operation, its integer arguments and, where needed, an index into pools of copied objects,
// characters or pixels that all records of one recording share. CreateMetaFile opens a DC with an
// empty recording, Record, RecordObject and RecordPixels append to it, CloseMetaFile moves it into
// a handle, and PlayMetaFile walks it in order. Since records point into the pools by position,
// nothing may be removed or reordered there once a record refers to it.
struct MetaFileData {
    gdi::MetaRecording recording;
};

namespace gdi {

// Tests the recording pointer as well as the kind, because callers such as CloseMetaFile
// dereference dc->records straight after a true result.
bool IsMetaFile(HDC dc) { return dc != nullptr && dc->kind == DcKind::kMetaFile && dc->records != nullptr; }

namespace {

// The returned reference points into m.records, so it holds only until the next record is
// appended; callers fill in the extra fields at once.
MetaRecord& AddRecord(MetaRecording& m, MetaOp op, const std::vector<std::int32_t>& args) {
    MetaRecord rec;
    rec.op = op;
    rec.count = static_cast<std::uint32_t>(args.size());
    // Short argument lists live in the record itself; longer ones, such as a polyline with many
    // points, spill into the shared ints pool. m.Args is how readers reach them in either case.
    if (args.size() <= kInlineMetaArgs) {
        std::copy(args.begin(), args.end(), rec.inlineArgs);
    } else {
        // The start is taken before the insert and kept as an index, which stays right when the
        // vector reallocates. With 12 ints already pooled, a spilled list of 20 gets at = 12 and
        // leaves 32.
        rec.at = static_cast<std::uint32_t>(m.ints.size());
        m.ints.insert(m.ints.end(), args.begin(), args.end());
    }
    m.records.push_back(rec);
    return m.records.back();
}

// Compares what playback needs to rebuild an object, leaving out the raster, selection count and
// stock flag that RecordObject resets. LOGFONT has no padding, so memcmp is exact, though it also
// sees bytes behind the face name's terminator; a difference there merely stores one more copy.
bool SameObject(const GdiObject& a, const GdiObject& b) {
    return a.kind == b.kind && a.style == b.style && a.width == b.width && a.color == b.color &&
           a.rect.left == b.rect.left && a.rect.top == b.rect.top && a.rect.right == b.rect.right &&
           a.rect.bottom == b.rect.bottom && std::memcmp(&a.font, &b.font, sizeof a.font) == 0;
}

}  // namespace

// The DC must already have passed IsMetaFile, as the recording is dereferenced unchecked.
void Record(HDC dc, MetaOp op, const std::vector<std::int32_t>& args, const std::string& text) {
    MetaRecording& m = *dc->records;
    MetaRecord& rec = AddRecord(m, op, args);
    if (!text.empty()) {
        // Text is kept as offset and length in one long string, without a terminator. If the pool
        // holds 5 characters, adding "abc" gives extra = 5 and extraLength = 3; the offset must be
        // read before the append.
        rec.extra = static_cast<std::uint32_t>(m.chars.size());
        rec.extraLength = static_cast<std::uint32_t>(text.size());
        m.chars += text;
    }
}

void RecordObject(HDC dc, MetaOp op, const GdiObject& obj, const std::vector<std::int32_t>& args) {
    MetaRecording& m = *dc->records;
    GdiObject copy = obj;
    // The copy outlives the caller's handle, whose raster DeleteObject frees, so it must not keep
    // that pointer. The selection count and stock flag describe the live handle and mean nothing
    // for a copy.
    copy.raster = nullptr;
    copy.selectedInto = 0;
    copy.stock = false;
    // Looks back at just the newest copy, so recording A, A, B, A stores A, B, A. Repeated use of
    // one object in a row costs no extra space, and no search through the pool is needed.
    if (m.objects.empty() || !SameObject(m.objects.back(), copy)) m.objects.push_back(copy);
    MetaRecord& rec = AddRecord(m, op, args);
    rec.hasObject = 1;
    // For records with an object, extra is an index into m.objects. The copy is pushed or matched
    // above first, so it is the last element here in both cases.
    rec.extra = static_cast<std::uint32_t>(m.objects.size() - 1);
}

// Attaches the pixels to the newest record, so it has to follow the Record call of its blit with
// nothing recorded in between. It overwrites extra and extraLength, which text and object records
// use for their own pools. With no record yet, the pixels are dropped.
void RecordPixels(HDC dc, const std::vector<std::uint32_t>& pixels) {
    MetaRecording& m = *dc->records;
    if (m.records.empty()) return;
    MetaRecord& rec = m.records.back();
    rec.extra = static_cast<std::uint32_t>(m.pixels.size());
    rec.extraLength = static_cast<std::uint32_t>(pixels.size());
    m.pixels.insert(m.pixels.end(), pixels.begin(), pixels.end());
}

}  // namespace gdi

namespace {

using gdi::MetaOp;
using gdi::MetaRecord;

const char* OpName(MetaOp op) {
    switch (op) {
        case MetaOp::kSelectObject: return "SelectObject";
        case MetaOp::kSelectClipRgn: return "SelectClipRgn";
        case MetaOp::kSaveDC: return "SaveDC";
        case MetaOp::kRestoreDC: return "RestoreDC";
        case MetaOp::kSetTextColor: return "SetTextColor";
        case MetaOp::kSetBkColor: return "SetBkColor";
        case MetaOp::kSetBkMode: return "SetBkMode";
        case MetaOp::kSetTextAlign: return "SetTextAlign";
        case MetaOp::kSetROP2: return "SetROP2";
        case MetaOp::kSetPolyFillMode: return "SetPolyFillMode";
        case MetaOp::kSetMapMode: return "SetMapMode";
        case MetaOp::kSetWindowOrg: return "SetWindowOrgEx";
        case MetaOp::kSetWindowExt: return "SetWindowExtEx";
        case MetaOp::kSetViewportOrg: return "SetViewportOrgEx";
        case MetaOp::kSetViewportExt: return "SetViewportExtEx";
        case MetaOp::kIntersectClipRect: return "IntersectClipRect";
        case MetaOp::kMoveTo: return "MoveToEx";
        case MetaOp::kLineTo: return "LineTo";
        case MetaOp::kPolyline: return "Polyline";
        case MetaOp::kRectangle: return "Rectangle";
        case MetaOp::kEllipse: return "Ellipse";
        case MetaOp::kPolygon: return "Polygon";
        case MetaOp::kFillRect: return "FillRect";
        case MetaOp::kFrameRect: return "FrameRect";
        case MetaOp::kSetPixel: return "SetPixel";
        case MetaOp::kTextOut: return "TextOut";
        case MetaOp::kExtTextOut: return "ExtTextOut";
        case MetaOp::kStretchBlt: return "StretchBlt";
        case MetaOp::kPatBlt: return "PatBlt";
    }
    return "?";
}

// Pads to six digits and prints more when the top byte is set. Red is the low byte, so RGB(255, 0,
// 0) reads 0x0000ff.
std::string Hex(std::uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%06x", v);
    return b;
}

// The view borrows from the recording's character pool and has no terminator: use its size, and
// don't hold it while more text is being recorded.
std::string_view TextOf(const gdi::MetaRecording& m, const MetaRecord& r) {
    return std::string_view(m.chars.data() + r.extra, r.extraLength);
}

// Builds one line from the operation name, then the object if the record has one, then the
// arguments and any text. A red FillRect might read "FillRect brush color=0x0000ff 0 0 10 20".
std::string Describe(const gdi::MetaRecording& m, const MetaRecord& r) {
    std::string line = OpName(r.op);
    const bool colourArg = r.op == MetaOp::kSetTextColor || r.op == MetaOp::kSetBkColor;
    const std::int32_t* args = m.Args(r);
    // A clip record refers to an object only when its first argument is 1. That has to be settled
    // before extra is used as an index into m.objects.
    if (r.op == MetaOp::kSelectObject || r.op == MetaOp::kFillRect || r.op == MetaOp::kFrameRect ||
        (r.op == MetaOp::kSelectClipRgn && r.count > 0 && args[0] == 1)) {
        const GdiObject& o = m.objects[r.extra];
        switch (o.kind) {
            case gdi::ObjKind::kPen:
                line += " pen style=" + std::to_string(o.style) + " width=" + std::to_string(o.width) + " color=" + Hex(o.color);
                break;
            case gdi::ObjKind::kBrush:
                line += o.style == BS_NULL ? std::string(" brush null") : " brush color=" + Hex(o.color);
                break;
            case gdi::ObjKind::kFont:
                line += std::string(" font \"") + o.font.lfFaceName + "\" height=" + std::to_string(o.font.lfHeight) +
                        " width=" + std::to_string(o.font.lfWidth) + " weight=" + std::to_string(o.font.lfWeight);
                break;
            case gdi::ObjKind::kRegion:
                line += " region " + std::to_string(o.rect.left) + " " + std::to_string(o.rect.top) + " " +
                        std::to_string(o.rect.right) + " " + std::to_string(o.rect.bottom);
                // Returns here so that the leading 1, which just flags the presence of a region,
                // isn't printed as an argument.
                return line;
            default: break;
        }
        // A selection is fully described by its object, while FillRect and FrameRect go on to
        // append their rectangle.
        if (r.op == MetaOp::kSelectObject) return line;
    }
    if (r.op == MetaOp::kSelectClipRgn) return line + " null";
    for (size_t i = 0; i < r.count; ++i) {
        line += " ";
        line += colourArg ? Hex(static_cast<std::uint32_t>(args[i])) : std::to_string(args[i]);
    }
    if (r.op == MetaOp::kTextOut || r.op == MetaOp::kExtTextOut) line += " \"" + std::string(TextOf(m, r)) + "\"";
    return line;
}

// Pairs up a flat x, y list: 1 2 3 4 becomes (1,2) and (3,4). The halved count drops an odd last
// value.
std::vector<POINT> Points(const std::int32_t* a, std::uint32_t count) {
    std::vector<POINT> p(count / 2);
    for (size_t i = 0; i < p.size(); ++i) p[i] = POINT{a[2 * i], a[2 * i + 1]};
    return p;
}

// Builds a new live object from a recorded copy through the public creators, so it is registered
// and the caller must delete it. The null brush comes from the stock set, where DeleteObject
// refuses it, so callers can delete every result alike. Kinds not listed, such as bitmaps, give
// null.
HGDIOBJ MakeObject(const GdiObject& o) {
    switch (o.kind) {
        case gdi::ObjKind::kPen: return CreatePen(o.style, o.width, o.color);
        case gdi::ObjKind::kBrush:
            return o.style == BS_NULL ? GetStockObject(NULL_BRUSH) : CreateSolidBrush(o.color);
        case gdi::ObjKind::kFont: return CreateFontIndirect(o.font);
        case gdi::ObjKind::kRegion: return CreateRectRgn(o.rect.left, o.rect.top, o.rect.right, o.rect.bottom);
        default: return nullptr;
    }
}

// Rebuilds the recorded picture in a temporary bitmap and stretches it onto the target through a
// memory DC, using the recorded raster operation.
void PlayBlit(HDC target, const gdi::MetaRecording& m, const MetaRecord& r) {
    const std::int32_t* a = m.Args(r);  // x y w h pictureWidth pictureHeight rop
    HBITMAP bitmap = CreateBitmapOfSize(a[4], a[5], RGB(255, 255, 255));
    if (bitmap == nullptr) return;
    gdi::Raster* raster = bitmap->raster;
    gdi::RasterBeginPixels(raster);
    for (int y = 0; y < a[5]; ++y) {
        std::uint32_t* row = gdi::RasterRow(raster, y);
        for (int x = 0; x < a[4]; ++x) {
            // Pixels are stored row by row: in a picture 4 wide, x = 1, y = 2 is index 9. The
            // index is checked against the recorded length, so a short block leaves the remaining
            // pixels as the bitmap was created.
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(a[4]) + static_cast<size_t>(x);
            if (at < r.extraLength) row[x] = m.pixels[r.extra + at];
        }
    }
    HDC memory = CreateCompatibleDC(target);
    HGDIOBJ old = SelectObject(memory, bitmap);
    StretchBlt(target, a[0], a[1], a[2], a[3], memory, 0, 0, a[4], a[5], static_cast<std::uint32_t>(a[6]));
    // The bitmap has to leave the memory DC first, since DeleteObject refuses one that is still
    // selected and it would leak.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

}  // namespace

HDC CreateMetaFile(const char* fileName) {
    if (fileName != nullptr) return nullptr;
    // The recording DC takes over the display's capabilities and differs just in the technology it
    // reports.
    gdi::DeviceCaps caps = gdi::DisplayCaps();
    caps.technology = DT_METAFILE;
    HDC dc = gdi::NewDc(gdi::DcKind::kMetaFile, caps);
    dc->records = new gdi::MetaRecording;
    return dc;
}

// Ends the recording: on success the DC is freed and its handle must not be used again. Any other
// DC gives null and is left alone.
HMETAFILE CloseMetaFile(HDC dc) {
    if (!gdi::IsMetaFile(dc)) return nullptr;
    auto* mf = new MetaFileData;
    // Moves the contents out instead of copying them, which must happen before FreeDc.
    mf->recording = std::move(*dc->records);
    gdi::FreeDc(dc);
    return mf;
}

// The handle must come from CloseMetaFile and be deleted once; unlike drawing objects, metafiles
// are not looked up in a table.
bool DeleteMetaFile(HMETAFILE metafile) {
    if (metafile == nullptr) return false;
    delete metafile;
    return true;
}

bool PlayMetaFile(HDC dc, HMETAFILE metafile) {
    if (dc == nullptr || metafile == nullptr) return false;
    // Everything the recording changes is undone by returning to this depth at the end, including
    // saves that the recording itself never restored.
    const int base = SaveDC(dc);
    // Objects selected during playback wait here, because the DC, or a state saved on it, may
    // still refer to them.
    std::vector<HGDIOBJ> made;
    const gdi::MetaRecording& m = metafile->recording;
    for (const MetaRecord& r : m.records) {
        const std::int32_t* a = m.Args(r);
        switch (r.op) {
            case MetaOp::kSelectObject: {
                HGDIOBJ obj = MakeObject(m.objects[r.extra]);
                if (obj != nullptr) {
                    SelectObject(dc, obj);
                    made.push_back(obj);
                }
                break;
            }
            case MetaOp::kSelectClipRgn:
                if (r.count > 0 && a[0] == 1) {
                    // This region serves a single call and is deleted straight away, unlike the
                    // selected objects collected in made.
                    HGDIOBJ region = MakeObject(m.objects[r.extra]);
                    SelectClipRgn(dc, region);
                    DeleteObject(region);
                } else {
                    SelectClipRgn(dc, nullptr);
                }
                break;
            case MetaOp::kSaveDC: SaveDC(dc); break;
            case MetaOp::kRestoreDC: {
                // Depths inside the recording count from where playing began.
                const int depth = static_cast<int>(dc->saved.size());
                // Negative values count back from the current depth, positive ones from base. With
                // base 1 and two recorded saves the depth is 3: -1 gives 3, undoing the latest
                // save, and 1 gives 2, the recording's first save.
                const int target = a[0] < 0 ? depth + a[0] + 1 : base + a[0];
                // A restore without a matching recorded save is skipped; it would otherwise pop
                // the state saved before playing and break the final RestoreDC.
                if (target > base) RestoreDC(dc, target);
                break;
            }
            case MetaOp::kSetTextColor: SetTextColor(dc, static_cast<COLORREF>(a[0])); break;
            case MetaOp::kSetBkColor: SetBkColor(dc, static_cast<COLORREF>(a[0])); break;
            case MetaOp::kSetBkMode: SetBkMode(dc, a[0]); break;
            case MetaOp::kSetTextAlign: SetTextAlign(dc, static_cast<unsigned>(a[0])); break;
            case MetaOp::kSetROP2: SetROP2(dc, a[0]); break;
            case MetaOp::kSetPolyFillMode: SetPolyFillMode(dc, a[0]); break;
            case MetaOp::kSetMapMode: SetMapMode(dc, a[0]); break;
            case MetaOp::kSetWindowOrg: SetWindowOrgEx(dc, a[0], a[1], nullptr); break;
            case MetaOp::kSetWindowExt: SetWindowExtEx(dc, a[0], a[1], nullptr); break;
            case MetaOp::kSetViewportOrg: SetViewportOrgEx(dc, a[0], a[1], nullptr); break;
            case MetaOp::kSetViewportExt: SetViewportExtEx(dc, a[0], a[1], nullptr); break;
            case MetaOp::kIntersectClipRect: IntersectClipRect(dc, a[0], a[1], a[2], a[3]); break;
            case MetaOp::kMoveTo: MoveToEx(dc, a[0], a[1], nullptr); break;
            case MetaOp::kLineTo: LineTo(dc, a[0], a[1]); break;
            case MetaOp::kPolyline: {
                std::vector<POINT> p = Points(a, r.count);
                Polyline(dc, p.data(), static_cast<int>(p.size()));
                break;
            }
            case MetaOp::kPolygon: {
                std::vector<POINT> p = Points(a, r.count);
                Polygon(dc, p.data(), static_cast<int>(p.size()));
                break;
            }
            case MetaOp::kRectangle: Rectangle(dc, a[0], a[1], a[2], a[3]); break;
            case MetaOp::kEllipse: Ellipse(dc, a[0], a[1], a[2], a[3]); break;
            case MetaOp::kFillRect:
            case MetaOp::kFrameRect: {
                HGDIOBJ brush = MakeObject(m.objects[r.extra]);
                RECT rect{a[0], a[1], a[2], a[3]};
                if (r.op == MetaOp::kFillRect) {
                    FillRect(dc, &rect, brush);
                } else {
                    FrameRect(dc, &rect, brush);
                }
                DeleteObject(brush);
                break;
            }
            case MetaOp::kSetPixel: SetPixel(dc, a[0], a[1], static_cast<COLORREF>(a[2])); break;
            case MetaOp::kTextOut: {
                const std::string_view text = TextOf(m, r);
                TextOut(dc, a[0], a[1], text.data(), static_cast<int>(text.size()));
                break;
            }
            case MetaOp::kExtTextOut: {
                // The arguments are x, y, options, a flag for the rectangle and its four edges.
                // The edges are read even when the flag is 0, so a record needs all eight values.
                RECT rect{a[4], a[5], a[6], a[7]};
                const std::string_view text = TextOf(m, r);
                ExtTextOut(dc, a[0], a[1], static_cast<unsigned>(a[2]), a[3] != 0 ? &rect : nullptr, text.data(),
                           static_cast<int>(text.size()));
                break;
            }
            case MetaOp::kStretchBlt:
            // A recorded PatBlt is replayed as a picture too, so it needs the same seven arguments
            // and pixel block as a StretchBlt.
            case MetaOp::kPatBlt: PlayBlit(dc, m, r); break;
        }
    }
    // Restoring comes before the deletes, so that the DC has gone back to its earlier selections
    // when the objects made here are freed.
    RestoreDC(dc, base);
    for (HGDIOBJ obj : made) DeleteObject(obj);
    return true;
}

std::vector<std::string> MetaFileListing(HMETAFILE metafile) {
    std::vector<std::string> lines;
    if (metafile == nullptr) return lines;
    for (const MetaRecord& r : metafile->recording.records) lines.push_back(Describe(metafile->recording, r));
    return lines;
}

// Lists a recording still in progress without closing it; a DC that isn't a metafile gives an
// empty list.
std::vector<std::string> MetaFileListing(HDC dc) {
    std::vector<std::string> lines;
    if (!gdi::IsMetaFile(dc)) return lines;
    for (const MetaRecord& r : dc->records->records) lines.push_back(Describe(*dc->records, r));
    return lines;
}

}  // namespace plat
