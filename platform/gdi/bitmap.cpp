// Bitmaps, blits and device-independent bitmaps.
//   CreateCompatibleBitmap / CreateBitmapOfSize / GetBitmapSize
//   BitBlt / StretchBlt / PatBlt
//   GetDIBits / SetDIBits / SetDIBitsToDevice / StretchDIBits / CreateDIBitmap
// Blits copy the source area first, so a DC may copy onto itself (scrolling). On an image
// they work pixel by pixel (nearest pixel when stretching); on the printer the picture is
// painted through cairo; on a metafile the source pixels are kept with the call.
// Source rectangles of DIBs count rows from the top of the picture, for bottom-up and
// top-down rows alike.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/objects.h"

namespace plat {
namespace {

// A picture taken out of a DC or a DIB.
using gdi::Picture;

// Reads the device rectangle of a raster DC; pixels outside the image are white.
Picture ReadDevice(HDC dc, const RECT& r) {
    Picture p;
    p.width = std::max(0, r.right - r.left);
    p.height = std::max(0, r.bottom - r.top);
    // Starting white means that skipped rows and columns need no filling. A reversed rectangle
    // gives no pixels, and a DC without an image returns the white picture.
    p.pixels.assign(static_cast<size_t>(p.width) * static_cast<size_t>(p.height), 0xFFFFFFu);
    if (!gdi::IsRaster(dc)) return p;
    gdi::RasterBeginPixels(dc->raster);
    for (int y = 0; y < p.height; ++y) {
        // r is in device coordinates, and the origin turns them into image rows. With originY 20,
        // device row -5 is image row 15 and is read; device row -25 would be row -5 and stays
        // white.
        const int sy = r.top + y + dc->originY;
        if (sy < 0 || sy >= dc->raster->height) continue;
        const std::uint32_t* row = gdi::RasterRow(dc->raster, sy);
        for (int x = 0; x < p.width; ++x) {
            const int sx = r.left + x + dc->originX;
            if (sx < 0 || sx >= dc->raster->width) continue;
            // The mask keeps the top byte out of pictures, whose pixels are plain 0xRRGGBB values.
            p.pixels[static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)] = row[sx] & 0xFFFFFFu;
        }
    }
    return p;
}

// Combines a source pixel s with a destination pixel d. Complements are masked because ~ would set
// the top byte. SRCINVERT of 0xFF0000 over 0xFFFF00 gives 0x00FF00. A code not listed acts like
// SRCCOPY.
std::uint32_t BlitOp(std::uint32_t rop, std::uint32_t s, std::uint32_t d, std::uint32_t pattern) {
    switch (rop) {
        case SRCCOPY: return s;
        case SRCPAINT: return (s | d) & 0xFFFFFFu;
        case SRCAND: return s & d;
        case SRCINVERT: return (s ^ d) & 0xFFFFFFu;
        case NOTSRCCOPY: return ~s & 0xFFFFFFu;
        case DSTINVERT: return ~d & 0xFFFFFFu;
        case PATCOPY: return pattern;
        case 0x005A0049: return (pattern ^ d) & 0xFFFFFFu;  // PATINVERT
        case BLACKNESS: return 0;
        case WHITENESS: return 0xFFFFFFu;
        default: return s;
    }
}

// Draws a picture (or a part of it) into the device rectangle of any DC.
void PutPicture(HDC dc, const RECT& dst, const Picture& pic, int sx0, int sy0, int sw, int sh, std::uint32_t rop) {
    // The sign is kept, since a reversed rectangle is drawn mirrored. The return on zero extents
    // also guards the divisions by dw, dh, sw and sh further down.
    const int dw = dst.right - dst.left;
    const int dh = dst.bottom - dst.top;
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
    // The pattern operations use the brush's colour as one solid value.
    const std::uint32_t pattern = gdi::ToPixel(dc->s.brushData.color);
    if (gdi::IsRaster(dc)) {
        gdi::RasterBeginPixels(dc->raster);
        const RECT clip = gdi::DeviceClip(dc);
        const int x0 = std::min(dst.left, dst.right);
        const int x1 = std::max(dst.left, dst.right);
        const int y0 = std::min(dst.top, dst.bottom);
        const int y1 = std::max(dst.top, dst.bottom);
        // The loop runs over the ordered rectangle cut to the clip, while fy is measured from the
        // uncut edge, so clipping hides pixels without shifting or rescaling the picture.
        for (int y = std::max(y0, clip.top); y < std::min(y1, clip.bottom); ++y) {
            // Nearest source row; a negative extent mirrors.
            const int fy = dh > 0 ? y - dst.top : dst.top - 1 - y;
            // The product is taken in 64 bits so that large extents do not overflow. With sh 2 and
            // dh 4, fy 0 to 3 gives rows 0, 0, 1, 1. In a mirrored rectangle from top 10 to bottom
            // 6, y 9 gives fy 0.
            const int py = sy0 + static_cast<int>((static_cast<long long>(fy) * sh) / std::abs(dh));
            // Advanced by originX so that the device x can index the row directly.
            std::uint32_t* row = gdi::RasterRow(dc->raster, y + dc->originY) + dc->originX;
            for (int x = std::max(x0, clip.left); x < std::min(x1, clip.right); ++x) {
                const int fx = dw > 0 ? x - dst.left : dst.left - 1 - x;
                const int px = sx0 + static_cast<int>((static_cast<long long>(fx) * sw) / std::abs(dw));
                // A position outside the picture counts as white and still goes through the
                // operation; under SRCAND it leaves the destination as it was.
                std::uint32_t s = 0xFFFFFFu;
                if (px >= 0 && px < pic.width && py >= 0 && py < pic.height) {
                    s = pic.pixels[static_cast<size_t>(py) * static_cast<size_t>(pic.width) + static_cast<size_t>(px)];
                }
                row[x] = BlitOp(rop, s, row[x] & 0xFFFFFFu, pattern);
            }
        }
        return;
    }
    cairo_t* cr = gdi::BeginCairo(dc);
    if (cr == nullptr) return;
    // None of these three looks at s or d, so zeros can be passed for them and one filled
    // rectangle does the work.
    if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY) {
        gdi::DevSetCairoColor(cr, gdi::FromPixel(BlitOp(rop, 0, 0, pattern)));
        cairo_rectangle(cr, std::min(dst.left, dst.right), std::min(dst.top, dst.bottom), std::abs(dw), std::abs(dh));
        cairo_fill(cr);
        return;
    }
    // RGB24 keeps each pixel in a 32-bit word with the top byte unused, so picture values go in as
    // they are. An empty picture still gets a surface of 1 by 1.
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(pic.width, 1), std::max(pic.height, 1));
    cairo_surface_flush(img);
    unsigned char* data = cairo_image_surface_get_data(img);
    // cairo chooses the row length, so rows are stepped by stride in bytes and not by the width.
    const int stride = cairo_image_surface_get_stride(img);
    for (int y = 0; y < pic.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < pic.width; ++x) {
            const std::uint32_t s = pic.pixels[static_cast<size_t>(y) * static_cast<size_t>(pic.width) + static_cast<size_t>(x)];
            // NOTSRCCOPY depends on the source alone, so it can be worked out before anything is
            // painted.
            row[x] = rop == NOTSRCCOPY ? (~s & 0xFFFFFFu) : s;
        }
    }
    // cairo has to be told that the pixels were written directly, or it may go on using what it
    // held before.
    cairo_surface_mark_dirty(img);
    cairo_save(cr);
    cairo_translate(cr, dst.left, dst.top);
    // A source pixel covers dw / sw device units: 100 pixels over 300 units give a factor of 3. A
    // negative dw gives a negative factor, which mirrors.
    cairo_scale(cr, static_cast<double>(dw) / sw, static_cast<double>(dh) / sh);
    cairo_set_source_surface(cr, img, -sx0, -sy0);
    // Picks the nearest pixel, as the raster loop does, where cairo's default filter would smooth.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, sx0, sy0, sw, sh);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(img);
}

RECT DeviceRect(HDC dc, int x, int y, int width, int height) {
    // Two corners are mapped, not a size, so the offset and scale of the mapping both count. The
    // result is not put in order: a negative width, or an axis that runs the other way, leaves
    // right smaller than left.
    POINT a = gdi::ToDevice(dc, x, y);
    POINT b = gdi::ToDevice(dc, x + width, y + height);
    return RECT{a.x, a.y, b.x, b.y};
}

void RecordPicture(HDC dc, int x, int y, int width, int height, const Picture& pic, std::uint32_t rop) {
    // The rectangle is stored in the caller's logical units, the picture size in pixels. The
    // pixels are recorded straight after the call they belong to, so keep the two steps together.
    gdi::Record(dc, gdi::MetaOp::kStretchBlt,
                {x, y, width, height, pic.width, pic.height, static_cast<std::int32_t>(rop)});
    gdi::RecordPixels(dc, pic.pixels);
}

// --- DIB rows ----------------------------------------------------------------------------

bool DibSupported(const BITMAPINFOHEADER& h) {
    // Admits just what DibToPicture can decode, up to 32768 pixels a side. The height may be
    // negative, for top-down rows, but not zero.
    return h.biCompression == BI_RGB && h.biWidth > 0 && h.biHeight != 0 &&
           (h.biBitCount == 8 || h.biBitCount == 24 || h.biBitCount == 32) && h.biWidth <= 1 << 15 &&
           std::abs(h.biHeight) <= 1 << 15;
}

// The picture held by `lines` DIB rows starting at scan line `start` (scan lines count
// from the bottom for bottom-up rows). Rows the caller did not give stay white.
Picture DibToPicture(const BITMAPINFO* info, const void* bits, unsigned start, unsigned lines) {
    const BITMAPINFOHEADER& h = info->bmiHeader;
    Picture p;
    p.width = h.biWidth;
    p.height = std::abs(h.biHeight);
    p.pixels.assign(static_cast<size_t>(p.width) * static_cast<size_t>(p.height), 0xFFFFFFu);
    const bool bottomUp = h.biHeight > 0;
    const int rowBytes = DibRowBytes(h.biWidth, h.biBitCount);
    // The colour table follows the header, whose length is taken from biSize and not from sizeof,
    // so longer headers work too.
    const auto* palette = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const unsigned char*>(info) + h.biSize);
    // A zero biClrUsed means a full table of 256. Larger counts are cut to 256, as a one-byte
    // index reaches no further.
    const unsigned paletteSize = h.biClrUsed != 0 ? std::min<unsigned>(h.biClrUsed, 256) : 256;
    const auto* src = static_cast<const unsigned char*>(bits);
    for (unsigned i = 0; i < lines; ++i) {
        const unsigned scan = start + i;
        if (scan >= static_cast<unsigned>(p.height)) break;
        // With a height of 100 and start 10, the first row given lands on y 89 when bottom-up and
        // on y 10 when top-down.
        const int y = bottomUp ? p.height - 1 - static_cast<int>(scan) : static_cast<int>(scan);
        // bits holds only the rows given, so it is indexed by i and not by scan.
        const unsigned char* row = src + static_cast<size_t>(i) * static_cast<size_t>(rowBytes);
        std::uint32_t* out = p.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(p.width);
        for (int x = 0; x < p.width; ++x) {
            if (h.biBitCount == 8) {
                const unsigned index = row[x];
                if (index < paletteSize) {
                    const RGBQUAD& q = palette[index];
                    out[x] = (static_cast<std::uint32_t>(q.rgbRed) << 16) | (static_cast<std::uint32_t>(q.rgbGreen) << 8) | q.rgbBlue;
                } else {
                    // An index beyond the table turns black instead of reading past its end.
                    out[x] = 0;
                }
            } else {
                const unsigned char* px = row + static_cast<size_t>(x) * (h.biBitCount / 8);
                // DIB pixels are stored blue, green, red; the fourth byte of a 32-bit pixel is
                // ignored.
                out[x] = (static_cast<std::uint32_t>(px[2]) << 16) | (static_cast<std::uint32_t>(px[1]) << 8) | px[0];
            }
        }
    }
    return p;
}

}  // namespace

HBITMAP CreateBitmapOfSize(int width, int height, COLORREF fill) {
    // A zero width or height is accepted. Besides the 32768 limit per side, the total is held to
    // kMaxImagePixels, so two permitted sides can still be refused together.
    if (width < 0 || height < 0 || width > 1 << 15 || height > 1 << 15 ||
        static_cast<long long>(width) * height > gdi::kMaxImagePixels) {
        return nullptr;
    }
    auto* o = new GdiObject;
    o->kind = gdi::ObjKind::kBitmap;
    o->raster = gdi::NewRaster(width, height, fill);
    return gdi::RegisterObject(o);
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    // The DC plays no part. The new bitmap is black, whereas CreateDIBitmap starts from white.
    return CreateBitmapOfSize(width, height, RGB(0, 0, 0));
}

bool GetBitmapSize(HBITMAP bitmap, SIZE* size) {
    // IsLiveObject has to come first, because the kind test already reads through the handle.
    if (!gdi::IsLiveObject(bitmap) || bitmap->kind != gdi::ObjKind::kBitmap || size == nullptr) return false;
    *size = SIZE{bitmap->raster->width, bitmap->raster->height};
    return true;
}

bool StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, std::uint32_t rop) {
    if (dst == nullptr) return false;
    // These five codes work from the brush and the destination alone, so src may be null for them.
    // Any other code counts as needing a source.
    const bool needsSource = rop != BLACKNESS && rop != WHITENESS && rop != PATCOPY && rop != DSTINVERT &&
                             rop != 0x005A0049;
    if (needsSource && (src == nullptr || !gdi::IsRaster(src))) return false;
    Picture pic;
    int sx = 0;
    int sy = 0;
    int sw = 1;
    int sh = 1;
    if (needsSource) {
        RECT s = DeviceRect(src, srcX, srcY, srcWidth, srcHeight);
        // ReadDevice gives an empty picture for a reversed rectangle, so the corners are put in
        // order first.
        RECT n{std::min(s.left, s.right), std::min(s.top, s.bottom), std::max(s.left, s.right), std::max(s.top, s.bottom)};
        pic = ReadDevice(src, n);
        // From here on the source extent is in device pixels: the source DC's mapping has been
        // applied, and PutPicture stretches pixels to pixels. An empty extent draws nothing, yet
        // the call returns true.
        sw = pic.width;
        sh = pic.height;
        // A mirrored source is a mirrored destination.
        if ((s.right < s.left) != (width < 0)) {
            x += width;
            width = -width;
        }
        if ((s.bottom < s.top) != (height < 0)) {
            y += height;
            height = -height;
        }
    } else {
        // With one pixel and sw and sh at 1, each destination pixel maps to index 0, and the codes
        // that come this way ignore its value.
        pic.width = pic.height = 1;
        pic.pixels.assign(1, 0);
    }
    // This comes before DeviceRect because a metafile keeps logical coordinates.
    if (gdi::IsMetaFile(dst)) {
        RecordPicture(dst, x, y, width, height, pic, rop);
        return true;
    }
    PutPicture(dst, DeviceRect(dst, x, y, width, height), pic, sx, sy, sw, sh, rop);
    return true;
}

bool BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, std::uint32_t rop) {
    // The size is logical in both DCs, so differing mappings still stretch: 100 units that are 100
    // pixels in src and 200 in dst come out doubled.
    return StretchBlt(dst, x, y, width, height, src, srcX, srcY, width, height, rop);
}

bool PatBlt(HDC dc, int x, int y, int width, int height, std::uint32_t rop) {
    // With no source given, a code that needs one makes StretchBlt return false.
    return StretchBlt(dc, x, y, width, height, nullptr, 0, 0, 0, 0, rop);
}

int GetDIBits(HDC, HBITMAP bitmap, unsigned start, unsigned lines, void* bits, BITMAPINFO* info, unsigned) {
    if (!gdi::IsLiveObject(bitmap) || bitmap->kind != gdi::ObjKind::kBitmap || info == nullptr) return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    gdi::Raster* r = bitmap->raster;
    // Null bits is a query: the header is filled in so that the caller can allocate biSizeImage
    // bytes and call again. A depth of 32 is kept and any other becomes 24; the positive height
    // announces bottom-up rows.
    if (bits == nullptr) {
        h.biSize = 40;
        h.biWidth = r->width;
        h.biHeight = r->height;
        h.biPlanes = 1;
        if (h.biBitCount != 32) h.biBitCount = 24;
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<std::uint32_t>(DibRowBytes(r->width, h.biBitCount) * r->height);
        return r->height;
    }
    // Rows are written at 24 or 32 bits only, so no colour table is ever needed. A biHeight of
    // zero passes this test but ends the loop at once, with 0 returned.
    if (h.biCompression != BI_RGB || (h.biBitCount != 24 && h.biBitCount != 32) || h.biWidth <= 0) return 0;
    const int height = std::abs(h.biHeight);
    const bool bottomUp = h.biHeight > 0;
    const int rowBytes = DibRowBytes(h.biWidth, h.biBitCount);
    gdi::RasterBeginPixels(r);
    auto* out = static_cast<unsigned char*>(bits);
    int copied = 0;
    for (unsigned i = 0; i < lines; ++i) {
        const unsigned scan = start + i;
        if (scan >= static_cast<unsigned>(height)) break;
        const int y = bottomUp ? height - 1 - static_cast<int>(scan) : static_cast<int>(scan);
        unsigned char* row = out + static_cast<size_t>(i) * static_cast<size_t>(rowBytes);
        // Clears what the pixel loop does not write: the row padding, columns beyond the bitmap
        // and the fourth byte of 32-bit pixels.
        std::memset(row, 0, static_cast<size_t>(rowBytes));
        if (y < r->height) {
            const std::uint32_t* src = gdi::RasterRow(r, y);
            for (int x = 0; x < std::min(h.biWidth, r->width); ++x) {
                unsigned char* px = row + static_cast<size_t>(x) * (h.biBitCount / 8);
                px[0] = static_cast<unsigned char>(src[x] & 0xFF);
                px[1] = static_cast<unsigned char>((src[x] >> 8) & 0xFF);
                px[2] = static_cast<unsigned char>((src[x] >> 16) & 0xFF);
            }
        }
        ++copied;
    }
    return copied;
}

int SetDIBits(HDC, HBITMAP bitmap, unsigned start, unsigned lines, const void* bits, const BITMAPINFO* info, unsigned) {
    if (!gdi::IsLiveObject(bitmap) || bitmap->kind != gdi::ObjKind::kBitmap || info == nullptr || bits == nullptr ||
        !DibSupported(info->bmiHeader)) {
        return 0;
    }
    // The picture has the full height of the DIB, white where no row was given. The loop below
    // therefore copies only the scan lines supplied, and the rest of the bitmap keeps its pixels.
    const Picture pic = DibToPicture(info, bits, start, lines);
    gdi::Raster* r = bitmap->raster;
    gdi::RasterBeginPixels(r);
    const bool bottomUp = info->bmiHeader.biHeight > 0;
    int copied = 0;
    for (unsigned i = 0; i < lines; ++i) {
        const unsigned scan = start + i;
        if (scan >= static_cast<unsigned>(pic.height)) break;
        // Must stay the same as the formula in DibToPicture, as it looks up the rows placed there.
        const int y = bottomUp ? pic.height - 1 - static_cast<int>(scan) : static_cast<int>(scan);
        if (y < r->height) {
            std::uint32_t* dst = gdi::RasterRow(r, y);
            const std::uint32_t* src = pic.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(pic.width);
            // Picture and bitmap are aligned at the top left. What sticks out is dropped, and a
            // narrower picture leaves the rest of the bitmap's row alone.
            std::copy(src, src + std::min(pic.width, r->width), dst);
        }
        ++copied;
    }
    return copied;
}

int StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* info, unsigned, std::uint32_t rop) {
    if (dc == nullptr || info == nullptr || bits == nullptr || !DibSupported(info->bmiHeader)) return 0;
    // The whole DIB is decoded even when a small part is shown, so bits must hold as many rows as
    // the header's height says.
    const Picture full = DibToPicture(info, bits, 0, static_cast<unsigned>(std::abs(info->bmiHeader.biHeight)));
    if (gdi::IsMetaFile(dc)) {
        // Kept as the part of the picture that is shown.
        Picture part;
        part.width = std::max(0, srcWidth);
        part.height = std::max(0, srcHeight);
        // Positions outside the DIB stay white, just as PutPicture shows them on an image.
        part.pixels.assign(static_cast<size_t>(part.width) * static_cast<size_t>(part.height), 0xFFFFFFu);
        for (int j = 0; j < part.height; ++j) {
            for (int i = 0; i < part.width; ++i) {
                const int px = srcX + i;
                const int py = srcY + j;
                if (px >= 0 && px < full.width && py >= 0 && py < full.height) {
                    part.pixels[static_cast<size_t>(j) * static_cast<size_t>(part.width) + static_cast<size_t>(i)] =
                        full.pixels[static_cast<size_t>(py) * static_cast<size_t>(full.width) + static_cast<size_t>(px)];
                }
            }
        }
        // The part starts at its own 0, 0, because the record has no field for a source offset.
        RecordPicture(dc, x, y, width, height, part, rop);
        return srcHeight;
    }
    PutPicture(dc, DeviceRect(dc, x, y, width, height), full, srcX, srcY, srcWidth, srcHeight, rop);
    return srcHeight;
}

int SetDIBitsToDevice(HDC dc, int x, int y, unsigned width, unsigned height, int srcX, int srcY, unsigned start,
                      unsigned lines, const void* bits, const BITMAPINFO* info, unsigned usage) {
    if (info == nullptr || bits == nullptr || !DibSupported(info->bmiHeader)) return 0;
    if (start != 0 || lines < static_cast<unsigned>(std::abs(info->bmiHeader.biHeight))) {
        // A band of rows: widen it to a whole picture first.
        BITMAPINFOHEADER h = info->bmiHeader;
        const int rowBytes = DibRowBytes(h.biWidth, h.biBitCount);
        // Rows not supplied keep 0xFF, which DibToPicture decodes as white at 24 and 32 bits.
        std::vector<unsigned char> whole(static_cast<size_t>(rowBytes) * static_cast<size_t>(std::abs(h.biHeight)), 0xFF);
        const auto* src = static_cast<const unsigned char*>(bits);
        for (unsigned i = 0; i < lines && start + i < static_cast<unsigned>(std::abs(h.biHeight)); ++i) {
            // Scan line n sits at row n of the buffer whatever the row order.
            const size_t at = static_cast<size_t>(start + i) * static_cast<size_t>(rowBytes);
            std::memcpy(whole.data() + at, src + static_cast<size_t>(i) * static_cast<size_t>(rowBytes), static_cast<size_t>(rowBytes));
        }
        // Success is reported as lines, not as the height StretchDIBits returns. A null dc is
        // refused there and ends as 0 here.
        return StretchDIBits(dc, x, y, static_cast<int>(width), static_cast<int>(height), srcX, srcY,
                             static_cast<int>(width), static_cast<int>(height), whole.data(), info, usage, SRCCOPY) > 0
                   ? static_cast<int>(lines)
                   : 0;
    }
    return StretchDIBits(dc, x, y, static_cast<int>(width), static_cast<int>(height), srcX, srcY,
                         static_cast<int>(width), static_cast<int>(height), bits, info, usage, SRCCOPY) > 0
               ? static_cast<int>(lines)
               : 0;
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, std::uint32_t init, const void* bits,
                       const BITMAPINFO* info, unsigned usage) {
    if (header == nullptr || header->biWidth <= 0 || header->biHeight == 0) return nullptr;
    // The size comes from header, while info describes the bits; where they differ, SetDIBits
    // copies the overlap from the top left. The white stays wherever no bits are copied.
    HBITMAP bitmap = CreateBitmapOfSize(header->biWidth, std::abs(header->biHeight), RGB(255, 255, 255));
    if (bitmap == nullptr) return nullptr;
    if ((init & CBM_INIT) != 0 && bits != nullptr && info != nullptr) {
        // The result does not affect the return: if SetDIBits refuses the format, the caller still
        // gets the white bitmap.
        SetDIBits(dc, bitmap, 0, static_cast<unsigned>(std::abs(info->bmiHeader.biHeight)), bits, info, usage);
    }
    return bitmap;
}

}  // namespace plat
