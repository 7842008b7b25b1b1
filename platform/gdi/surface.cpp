// Image surfaces, the DCs that draw on them, and PNG files.
//   CreateImageSurface / ResizeImageSurface / DestroyImageSurface / SurfaceSize / SurfacePixel
//   CopySurface / CreateSurfaceDC / ReleaseSurfaceDC / SaveSurfacePng / SaveBitmapPng
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/surface_copy.h"

namespace plat {

// The handle owns its raster. The raster pointer is set once at creation and kept until
// DestroyImageSurface, because surface DCs hold a copy of it.
struct ImageSurface {
    gdi::Raster* raster = nullptr;
};

namespace {

// The picture is written to "<path>.tmp" and renamed over `path` only once complete, so a failed
// write leaves an existing file there as it was. Either failure removes the temporary.
bool WritePng(gdi::Raster* raster, const std::string& path) {
    // An empty image (held as one pixel) has no picture to write.
    if (raster->width == 0 || raster->height == 0) return false;
    gdi::RasterBeginCairo(raster);
    const std::string temp = path + ".tmp";
    const bool ok = cairo_surface_write_to_png(gdi::RasterSurface(raster), temp.c_str()) == CAIRO_STATUS_SUCCESS;
    std::error_code ec;
    if (!ok) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace

HSURFACE CreateImageSurface(int width, int height, COLORREF fill) {
    // Zero sizes are accepted. Each side may reach 32768, and the product must also stay within
    // kMaxImagePixels.
    if (width < 0 || height < 0 || width > 1 << 15 || height > 1 << 15 ||
        static_cast<long long>(width) * height > gdi::kMaxImagePixels) {
        return nullptr;
    }
    auto* s = new ImageSurface;
    s->raster = gdi::NewRaster(width, height, fill);
    return s;
}

bool ResizeImageSurface(HSURFACE surface, int width, int height, COLORREF fill) {
    if (surface == nullptr || width < 0 || height < 0 || width > 1 << 15 || height > 1 << 15 ||
        static_cast<long long>(width) * height > gdi::kMaxImagePixels) {
        return false;
    }
    gdi::Raster* r = surface->raster;
    // At an unchanged size the pixels stay and `fill` is ignored.
    if (r->width == width && r->height == height) return true;
    gdi::Raster* fresh = gdi::NewRaster(width, height, fill);
    // The fill is compared through the fresh raster, so both values are in the form a raster
    // stores.
    if (r->surface == nullptr && r->fill == fresh->fill) {
        // Never used: one colour still, in the new size too.
        r->width = width;
        r->height = height;
        gdi::FreeRaster(fresh);
        return true;
    }
    gdi::RasterBeginPixels(r);
    // Only the overlap is copied: going from 100 x 50 to 80 x 60 takes 80 pixels of 50 rows, and
    // the 10 new rows keep the fill.
    for (int y = 0; y < std::min(r->height, height); ++y) {
        const std::uint32_t* src = gdi::RasterRow(r, y);
        std::copy(src, src + std::min(r->width, width), gdi::RasterRow(fresh, y));
    }
    // The raster record stays (DCs hold it); its image is exchanged.
    std::swap(r->surface, fresh->surface);
    // After the swaps `fresh` carries the old image with its old size, and freeing it releases
    // that image.
    std::swap(r->width, fresh->width);
    std::swap(r->height, fresh->height);
    std::swap(r->fill, fresh->fill);
    r->pixelMode = true;
    gdi::FreeRaster(fresh);
    return true;
}

// Surface DCs point at this raster without owning it, so release them before this call.
void DestroyImageSurface(HSURFACE surface) {
    if (surface == nullptr) return;
    gdi::FreeRaster(surface->raster);
    delete surface;
}

SIZE SurfaceSize(HSURFACE surface) {
    if (surface == nullptr) return SIZE{};
    return SIZE{surface->raster->width, surface->raster->height};
}

COLORREF SurfacePixel(HSURFACE surface, int x, int y) {
    if (surface == nullptr) return CLR_INVALID;
    gdi::Raster* r = surface->raster;
    if (x < 0 || y < 0 || x >= r->width || y >= r->height) return CLR_INVALID;
    gdi::RasterBeginPixels(r);
    return gdi::FromPixel(gdi::RasterRow(r, y)[x]);
}

// The stride is in bytes while the pointer steps by 32-bit pixels: a stride of 400 means 100
// elements to the next row. A resize that exchanges the image leaves an earlier pointer stale.
const std::uint32_t* SurfaceBits(HSURFACE surface, int* stride) {
    if (surface == nullptr) return nullptr;
    gdi::Raster* r = surface->raster;
    gdi::RasterBeginPixels(r);
    if (stride) *stride = cairo_image_surface_get_stride(gdi::RasterSurface(r));
    return gdi::RasterRow(r, 0);
}

bool CopySurface(HSURFACE target, HSURFACE source, int x, int y) {
    if (target == nullptr || source == nullptr || target == source) return false;
    gdi::Raster* to = target->raster;
    gdi::Raster* from = source->raster;
    gdi::RasterBeginPixels(to);
    gdi::RasterBeginPixels(from);
    // Clips to the target: with x = -3, a source 10 wide and a target 5 wide, left is 0 and right
    // is 5, so the copy starts at source column 3. Without any overlap nothing is copied and the
    // result is still true.
    const int left = std::max(x, 0);
    const int right = std::min(x + from->width, to->width);
    for (int row = std::max(y, 0); row < std::min(y + from->height, to->height) && left < right; ++row) {
        const std::uint32_t* src = gdi::RasterRow(from, row - y) + (left - x);
        std::copy(src, src + (right - left), gdi::RasterRow(to, row) + left);
    }
    return true;
}

HDC CreateSurfaceDC(HSURFACE surface, int originX, int originY, const RECT& area) {
    if (surface == nullptr) return nullptr;
    HDC dc = gdi::NewDc(gdi::DcKind::kSurface, gdi::DisplayCaps());
    // Borrowed from the surface, so a later resize shows through this DC too.
    dc->raster = surface->raster;
    dc->originX = originX;
    dc->originY = originY;
    dc->area = area;
    return dc;
}

bool ReleaseSurfaceDC(HDC dc) {
    // A DC of another kind, such as a printer's, is refused and left alive.
    if (dc == nullptr || dc->kind != gdi::DcKind::kSurface) return false;
    gdi::FreeDc(dc);
    return true;
}

bool SaveSurfacePng(HSURFACE surface, const std::string& path) {
    return surface != nullptr && WritePng(surface->raster, path);
}

bool SaveBitmapPng(HBITMAP bitmap, const std::string& path) {
    // The handle is checked as live before its kind is read, since a deleted object must not be
    // dereferenced.
    if (!gdi::IsLiveObject(bitmap) || bitmap->kind != gdi::ObjKind::kBitmap) return false;
    return WritePng(bitmap->raster, path);
}

}  // namespace plat
