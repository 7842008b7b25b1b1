// Test helper: a white memory bitmap with its DC, and pixel queries over it.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"

namespace gditest {

struct Canvas {
    Canvas(int width, int height) : w(width), h(height) {
        bitmap = plat::CreateBitmapOfSize(width, height, plat::RGB(255, 255, 255));
        dc = plat::CreateCompatibleDC(nullptr);
        old = plat::SelectObject(dc, bitmap);
    }
    ~Canvas() {
        plat::SelectObject(dc, old);
        plat::DeleteDC(dc);
        plat::DeleteObject(bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Read from the bitmap itself, whatever the DC's mapping and clip.
    plat::COLORREF at(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return plat::CLR_INVALID;
        plat::BITMAPINFO info{};
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;  // top-down: scan line y is row y
        info.bmiHeader.biBitCount = 32;
        std::vector<unsigned char> row(static_cast<size_t>(w) * 4);
        plat::GetDIBits(dc, bitmap, static_cast<unsigned>(y), 1, row.data(), &info, plat::DIB_RGB_COLORS);
        const unsigned char* p = row.data() + static_cast<size_t>(x) * 4;
        return plat::RGB(p[2], p[1], p[0]);
    }
    // Every pixel, row by row.
    std::vector<plat::COLORREF> pixels() const {
        plat::BITMAPINFO info{};
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biBitCount = 32;
        std::vector<unsigned char> bits(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        plat::GetDIBits(dc, bitmap, 0, static_cast<unsigned>(h), bits.data(), &info, plat::DIB_RGB_COLORS);
        std::vector<plat::COLORREF> out(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (size_t i = 0; i < out.size(); ++i) out[i] = plat::RGB(bits[i * 4 + 2], bits[i * 4 + 1], bits[i * 4]);
        return out;
    }
    bool white(int x, int y) const { return at(x, y) == plat::RGB(255, 255, 255); }
    // The bounding box of the pixels that are not white (right and bottom exclusive);
    // left > right when there are none.
    plat::RECT inked() const {
        plat::RECT r{w, h, -1, -1};
        const std::vector<plat::COLORREF> all = pixels();
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (all[static_cast<size_t>(y * w + x)] != plat::RGB(255, 255, 255)) {
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1);
                    r.bottom = std::max(r.bottom, y + 1);
                }
            }
        }
        return r;
    }
    int differences(const Canvas& other) const {
        const std::vector<plat::COLORREF> a = pixels();
        const std::vector<plat::COLORREF> b = other.pixels();
        int n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i] ? 1 : 0;
        return n + static_cast<int>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
    }

    int w;
    int h;
    plat::HBITMAP bitmap = nullptr;
    plat::HDC dc = nullptr;
    plat::HGDIOBJ old = nullptr;
};

}  // namespace gditest
