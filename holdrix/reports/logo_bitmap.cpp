// GetLogoBitmapInfo, LoadLogoBitmap, CreateBitmapFromDib, BlitSkipRows, BlitBitmap, DrawLogoPanel
#include "holdrix/reports/logo_bitmap.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "holdrix/base/file_layer.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/settings.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/byte_order.h"

// Reads a 24-bit picture file into memory, makes a GDI bitmap of it and copies that to a panel
// beside a serial number text. The loader leaves the picture's description in the shared LogoInfo,
// and the bitmap creation reads it from there, so a successful load has to come first and the
// pixels must belong to that same load. BlitSkipRows is shared too: the copy leaves out that many
// rows at the picture's top.
int BlitSkipRows = 0;

namespace {

constexpr std::size_t kFileHeadSize = 14;
constexpr std::size_t kHeaderSize = 40;
constexpr int kPanelFont = 10;

plat::BITMAPINFO LogoInfo;

// The top byte is made unsigned before its shift, since 128 or more shifted by 24 does not fit a
// signed int.
std::uint32_t U32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

// Gives out the shared description itself, so a caller's change also alters how
// CreateBitmapFromDib reads its pixels.
plat::BITMAPINFO& GetLogoBitmapInfo() { return LogoInfo; }

// After a false return LogoInfo still describes the last picture that loaded, but pixels may
// already be resized if only the last read failed.
bool LoadLogoBitmap(const char* path, std::vector<std::uint8_t>* pixels) {
    FileHandle f = FileOpen(path, "rb");
    if (!f) return false;
    FileSeek(f, 0, 2);
    const long fileSize = FileTell(f);
    FileSeek(f, 0, 0);
    std::uint8_t head[kFileHeadSize + kHeaderSize];
    bool ok = fileSize >= static_cast<long>(sizeof head) && FileRead(head, sizeof head, 1, f) == 1 && head[0] == 'B' &&
              head[1] == 'M';
    plat::BITMAPINFOHEADER h;
    std::uint32_t offset = 0;
    std::size_t rowBytes = 0, bytes = 0;
    if (ok) {
        offset = U32(head + 10);
        const std::uint8_t* d = head + kFileHeadSize;
        h.biSize = U32(d);
        h.biWidth = static_cast<std::int32_t>(U32(d + 4));
        h.biHeight = static_cast<std::int32_t>(U32(d + 8));
        h.biPlanes = U16(d + 12);
        h.biBitCount = U16(d + 14);
        h.biCompression = U32(d + 16);
        // Only plain 24-bit pictures of a sane size whose pixels lie wholly in the file.
        const long height = h.biHeight < 0 ? -static_cast<long>(h.biHeight) : h.biHeight;
        ok = h.biSize >= kHeaderSize && h.biBitCount == 24 && h.biCompression == plat::BI_RGB && h.biWidth > 0 &&
             h.biWidth <= 4096 && height > 0 && height <= 4096 && offset >= kFileHeadSize + kHeaderSize;
        if (ok) {
            // Rows are padded to four bytes: a width of 5 needs 15 bytes and takes 16. An 800 by
            // 800 picture takes 2400 * 800 = 1920000 bytes, exactly the limit.
            rowBytes = (static_cast<std::size_t>(h.biWidth) * 3 + 3) / 4 * 4;
            bytes = rowBytes * static_cast<std::size_t>(height);
            ok = bytes <= kLogoMaxPixelBytes && static_cast<std::size_t>(fileSize) >= offset + bytes;
        }
    }
    if (ok) {
        pixels->assign(bytes, 0);
        FileSeek(f, static_cast<long>(offset), 0);
        ok = FileRead(pixels->data(), bytes, 1, f) == 1;
    }
    FileClose(f);
    if (!ok) return false;
    // Replaced only once the pixels are in. biHeight keeps its sign, because a negative height
    // marks rows stored top down; users of the size take its absolute value.
    LogoInfo = plat::BITMAPINFO{};
    LogoInfo.bmiHeader.biWidth = h.biWidth;
    LogoInfo.bmiHeader.biHeight = h.biHeight;
    LogoInfo.bmiHeader.biBitCount = 24;
    LogoInfo.bmiHeader.biSizeImage = static_cast<std::uint32_t>(bytes);
    return true;
}

plat::HBITMAP CreateBitmapFromDib(int width, int height, const void* pixels) {
    plat::HDC screen = plat::CreateCompatibleDC(nullptr);
    plat::HBITMAP bitmap = plat::CreateBitmapOfSize(width, height, plat::RGB(255, 255, 255));
    if (bitmap) plat::SetDIBits(screen, bitmap, 0, static_cast<unsigned>(height), pixels, &LogoInfo, plat::DIB_RGB_COLORS);
    plat::DeleteDC(screen);
    return bitmap;
}

void BlitBitmap(plat::HDC dc, plat::HBITMAP bitmap, int x, int y, int width, int height) {
    plat::HDC memory = plat::CreateCompatibleDC(dc);
    plat::HGDIOBJ old = plat::SelectObject(memory, bitmap);
    // The source start and the height move together: with a height of 150 and 10 rows skipped, 140
    // rows are copied and row 10 lands at y.
    plat::BitBlt(dc, x, y, width - 2, height - BlitSkipRows, memory, 0, BlitSkipRows, plat::SRCCOPY);
    // The bitmap must leave the memory DC here, as GDI does not delete a selected bitmap and
    // DrawLogoPanel deletes it next.
    plat::SelectObject(memory, old);
    plat::DeleteDC(memory);
}

// Without settings or a loadable picture nothing is drawn, the serial number included; a bitmap
// that cannot be created costs only the logo.
int DrawLogoPanel(plat::HWND, plat::HDC dc, std::uint32_t serial) {
    if (!Settings) return 0;
    const std::string path = std::string(Settings->CorventaPath) + "BMP\\cv06.bmp";
    std::vector<std::uint8_t> pixels;
    if (!LoadLogoBitmap(path.c_str(), &pixels)) return 0;
    const int width = LogoInfo.bmiHeader.biWidth;
    const int height = LogoInfo.bmiHeader.biHeight < 0 ? -LogoInfo.bmiHeader.biHeight : LogoInfo.bmiHeader.biHeight;
    plat::HBITMAP bitmap = CreateBitmapFromDib(width, height, pixels.data());
    if (bitmap) {
        BlitBitmap(dc, bitmap, 6, 5, width, height);
        plat::DeleteObject(bitmap);
    }
    char text[32];
    const int n = std::snprintf(text, sizeof text, "SN / %u", serial);
    if (plat::HFONT font = GetFontById(kPanelFont)) plat::SelectObject(dc, font);
    plat::TextOut(dc, 45, 178, text, n);
    return 1;
}
