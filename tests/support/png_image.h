// Test support: a PNG that the program or a test wrote, read back as 0x00RRGGBB words (the
// test programs that include it link the drawing layer, which brings cairo).
//   PngImage
#pragma once

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <filesystem>

namespace testsupport {

struct PngImage {
    explicit PngImage(const std::filesystem::path& path)
        : surface(cairo_image_surface_create_from_png(path.string().c_str())) {}
    ~PngImage() { cairo_surface_destroy(surface); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
    bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface); }
    int height() const { return cairo_image_surface_get_height(surface); }
    std::uint32_t at(int x, int y) const {
        std::uint32_t p;
        std::memcpy(&p, cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + x * 4, 4);
        return p & 0xFFFFFF;
    }
    cairo_surface_t* surface;
};

}  // namespace testsupport
