// Feeds arbitrary bytes to the reader of the logo bitmaps ("BMP\cv06.bmp" of the service
// panel; "BMP\cv05.bmp" names the same kind of picture): a picture it takes has every pixel
// row in the buffer it gives, and becomes a screen bitmap.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "holdrix/reports/logo_bitmap.h"
#include "holdrix_fuzz_support.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& base = hxfuzz::FuzzBase();
    static const bool made = std::filesystem::create_directories(base + "BMP");
    (void)made;
    const std::string paths[] = {Settings->ProgPath(kPathBitmap), std::string(Settings->CorventaPath) + "BMP\\cv06.bmp"};
    for (const std::string& path : paths) {
        hxfuzz::WriteFuzzBytes(plat::NativePath(path), data, size);
        std::vector<std::uint8_t> pixels;
        if (!LoadLogoBitmap(path.c_str(), &pixels)) continue;
        const plat::BITMAPINFOHEADER& h = GetLogoBitmapInfo().bmiHeader;
        const long height = h.biHeight < 0 ? -static_cast<long>(h.biHeight) : h.biHeight;
        hxfuzz::FuzzRequire(h.biWidth > 0 && height > 0 &&
                                pixels.size() >= (static_cast<std::size_t>(h.biWidth) * 3 + 3) / 4 * 4 *
                                                     static_cast<std::size_t>(height) &&
                                pixels.size() <= kLogoMaxPixelBytes,
                            "every pixel row of a taken picture is in its buffer");
        if (plat::HBITMAP bitmap = CreateBitmapFromDib(h.biWidth, static_cast<int>(height), pixels.data()))
            plat::DeleteObject(bitmap);
    }
    plat::TakeShownMessageBoxes();
    return 0;
}
