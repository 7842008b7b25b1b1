// The toolbar bitmap cache: 500 entries of {bitmap id, bitmap}; an empty entry has id -1.
//   CreateToolbarBitmapCache, FreeToolbarBitmapCache, EmptyToolbarBitmapCache,
//   GetToolbarBitmap, ToolbarBitmapCacheCount, ToolbarBitmapLoads
#include "holdrix/base/toolbar_bitmap_cache.h"

#include <mutex>
#include <set>

#include "holdrix/base/frame_state.h"
#include "holdrix/base/hover_labels.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/toolbar.h"
#include "holdrix/resources/toolbar_pictures.h"
#include "platform/gdi/bitmap_resources.h"
#include "platform/gdi/objects.h"

// Every live toolbar, so that emptying the cache keeps what a toolbar still shows.
void ForEachToolbarBitmap(void (*visit)(plat::HBITMAP, void*), void* context);

namespace {

struct CacheEntry {
    int id = -1;
    plat::HBITMAP bitmap = nullptr;
};

// The filled entries lie packed at 0 to count - 1, so count is also the next free slot.
struct Cache {
    bool created = false;
    int count = 0;
    int loads = 0;
    CacheEntry entries[kToolbarBitmapCacheSize];
};

Cache& TheCache() {
    static Cache c;
    return c;
}

void ClearEntries(Cache& c) {
    for (CacheEntry& e : c.entries) e = CacheEntry{};
    c.count = 0;
}

}  // namespace

void CreateToolbarBitmapCache() {
    Cache& c = TheCache();
    // Creating twice first deletes the bitmaps of the earlier cache, since ClearEntries alone only
    // forgets the handles.
    if (c.created) FreeToolbarBitmapCache();
    InstallToolbarPictures();
    ClearEntries(c);
    c.created = true;
    c.loads = 0;
    EnableHoverLabels();
}

// Deletes the bitmaps whether or not a toolbar still shows them, so borrowed handles are dead
// afterwards; EmptyToolbarBitmapCache is the one that spares them.
void FreeToolbarBitmapCache() {
    Cache& c = TheCache();
    for (int i = 0; i < c.count; ++i) {
        if (c.entries[i].bitmap != nullptr) plat::DeleteObject(c.entries[i].bitmap);
    }
    ClearEntries(c);
    c.created = false;
}

void EmptyToolbarBitmapCache() {
    Cache& c = TheCache();
    std::set<plat::HBITMAP> inUse;
    // The lambda captures nothing so that it converts to the plain function pointer; the set
    // reaches it through context.
    ForEachToolbarBitmap([](plat::HBITMAP b, void* context) { static_cast<std::set<plat::HBITMAP>*>(context)->insert(b); },
                         &inUse);
    int kept = 0;
    for (int i = 0; i < c.count; ++i) {
        CacheEntry e = c.entries[i];
        if (e.bitmap != nullptr && inUse.count(e.bitmap) != 0) {
            // Kept entries move down in place, and kept never passes i, so no unread entry is
            // overwritten. With five entries and those at 1 and 3 in use, they land at 0 and 1 and
            // count becomes 2. Null entries are dropped, so a failed id is loaded again on its
            // next request.
            c.entries[kept++] = e;
        } else if (e.bitmap != nullptr) {
            plat::DeleteObject(e.bitmap);
        }
    }
    for (int i = kept; i < kToolbarBitmapCacheSize; ++i) c.entries[i] = CacheEntry{};
    c.count = kept;
}

// The masked id alone is the key: 0x10005 and 5 share an entry, and module matters only for the
// first load.
plat::HBITMAP GetToolbarBitmap(plat::HINSTANCE module, int bitmapId) {
    Cache& c = TheCache();
    const int id = bitmapId & 0xFFFF;
    for (int i = c.count - 1; i >= 0; --i) {
        if (c.entries[i].id == id) return c.entries[i].bitmap;
    }
    if (c.count >= kToolbarBitmapCacheSize) return nullptr;  // full: the warning came at 498
    plat::HBITMAP bitmap = plat::LoadBitmap(module, id);
    ++c.loads;
    if (bitmap == nullptr) ShowMessageBox(MainWindow, "LoadBitmap error", "ERROR!", 0);
    // A null bitmap takes a slot too, so later requests for that id return null without another
    // load or message.
    c.entries[c.count] = CacheEntry{id, bitmap};
    ++c.count;
    if (c.count == kToolbarBitmapWarnCount) ShowMessageBox(MainWindow, "MAX_TOOLBAR_NR !!", "ERROR!", 0);
    return bitmap;
}

int ToolbarBitmapCacheCount() { return TheCache().count; }
int ToolbarBitmapLoads() { return TheCache().loads; }
