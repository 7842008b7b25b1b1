// Registered bitmap resources and LoadBitmap.
//   RegisterBitmapResource, LoadBitmap, HasBitmapResource
#include "platform/gdi/bitmap_resources.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/ui/resources.h"

namespace plat {
namespace {

using gdi::Picture;

// Guards the map that Pictures() returns; each use of the map here holds it.
std::mutex& PictureMutex() {
    static std::mutex m;
    return m;
}
// Allocated on first use and never deleted, so registering or loading a picture works even while
// static objects are being set up or torn down.
std::map<std::pair<HINSTANCE, int>, Picture>& Pictures() {
    static auto* m = new std::map<std::pair<HINSTANCE, int>, Picture>;
    return *m;
}

// Storing and looking up both go through this mapping, so the two spellings of the program module
// share one entry.
HINSTANCE Key(HINSTANCE module) { return module == GetModuleHandle(nullptr) ? nullptr : module; }

}  // namespace

void RegisterBitmapResource(HINSTANCE module, int id, int width, int height, const std::uint32_t* pixels) {
    if (width <= 0 || height <= 0 || pixels == nullptr) return;
    Picture p;
    p.width = width;
    p.height = height;
    // The words are copied, so the caller's array may go away after the call. The copy is made
    // before locking; only the move into the map needs the mutex.
    p.pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
    std::lock_guard<std::mutex> lock(PictureMutex());
    Pictures()[{Key(module), id}] = std::move(p);
}

HBITMAP LoadBitmap(HINSTANCE module, int id) {
    Picture p;
    {
        std::lock_guard<std::mutex> lock(PictureMutex());
        auto it = Pictures().find({Key(module), id});
        if (it == Pictures().end()) return nullptr;
        // Copying the picture out lets the bitmap be built without the mutex, unaffected by a
        // registration that replaces the entry meanwhile.
        p = it->second;
    }
    HBITMAP bitmap = CreateBitmapOfSize(p.width, p.height, RGB(255, 255, 255));
    if (bitmap == nullptr) return nullptr;
    gdi::RasterBeginPixels(bitmap->raster);
    for (int y = 0; y < p.height; ++y) {
        std::uint32_t* row = gdi::RasterRow(bitmap->raster, y);
        // The mask clears the top byte, which registration stores unchecked.
        for (int x = 0; x < p.width; ++x) row[x] = p.pixels[static_cast<size_t>(y * p.width + x)] & 0xFFFFFFu;
    }
    return bitmap;
}

bool HasBitmapResource(HINSTANCE module, int id) {
    std::lock_guard<std::mutex> lock(PictureMutex());
    return Pictures().count({Key(module), id}) != 0;
}

}  // namespace plat
