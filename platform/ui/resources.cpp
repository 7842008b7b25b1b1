// Resource modules: the program module, language libraries over platform/kernel modules,
// and lookups in their tables.
#include "platform/ui/resources.h"

#include <cstring>
#include <mutex>

#include "platform/kernel/module.h"

namespace plat {

// Answers lookups by id for dialogs, menus, strings, accelerators and cursors in plain tables. A
// handle points to a record pairing a table with its library: two static records get their tables
// from setters, and LoadLibrary makes further ones on the heap. Lookups fetch the table pointer
// under the mutex, then scan without it, so a table must stay unchanged and loaded while it is in
// use.
struct ModuleResTag {
    const RES_TABLE* table = nullptr;
    ModuleHandle library = nullptr;
};

namespace {

std::mutex g_mutex;
ModuleResTag g_program;
ModuleResTag g_commonDialogs;

// Null stands both for a null module and for a static module whose table is not set yet; the
// lookups treat either as an empty table.
const RES_TABLE* TableOf(HINSTANCE module) {
    if (!module) return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    return module->table;
}

}  // namespace

void SetProgramResources(const RES_TABLE* table) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_program.table = table;
}

HINSTANCE GetModuleHandle(const char* name) {
    if (!name) return &g_program;
    if (std::strcmp(name, kCommonDialogModule) == 0) return &g_commonDialogs;
    return nullptr;
}

void SetCommonDialogResources(const RES_TABLE* table) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_commonDialogs.table = table;
}

HINSTANCE LoadLibrary(const char* name) {
    if (!name) return nullptr;
    ModuleHandle library = LoadModule(name);
    if (!library) return nullptr;
    auto fn = reinterpret_cast<ResourceTableFn>(ModuleSymbol(library, HOLDRIX_RESOURCE_SYMBOL));
    const RES_TABLE* table = fn ? fn() : nullptr;
    // The library is released here because without a table no handle is made through which
    // FreeLibrary could do it later.
    if (!table) {
        FreeModule(library);
        return nullptr;
    }
    auto* module = new ModuleResTag;
    module->table = table;
    module->library = library;
    return module;
}

bool FreeLibrary(HINSTANCE module) {
    if (!module || module == &g_program) return false;
    // Table pointers obtained through this module must not be used after this call.
    FreeModule(module->library);
    delete module;
    return true;
}

int LoadString(HINSTANCE module, UINT id, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    const RES_TABLE* table = TableOf(module);
    if (!table) return 0;
    for (int i = 0; i < table->stringCount; ++i) {
        // An entry with null text is passed over, so a later entry with the same id can still
        // answer.
        if (table->strings[i].id != static_cast<int>(id) || !table->strings[i].text) continue;
        const char* text = table->strings[i].text;
        size_t n = std::strlen(text);
        // With size 4 and the bytes 61 62 C3 A9, n starts at 3; text[3] is the continuation byte
        // A9, so n drops to 2 and "ab" is copied.
        if (n > static_cast<size_t>(size - 1)) {
            n = static_cast<size_t>(size - 1);
            // Never cut a UTF-8 character in half.
            while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
        }
        std::memcpy(buffer, text, n);
        buffer[n] = 0;
        return static_cast<int>(n);
    }
    return 0;
}

const RES_DIALOG* FindDialogTemplate(HINSTANCE module, int id) {
    const RES_TABLE* table = TableOf(module);
    for (int i = 0; table && i < table->dialogCount; ++i)
        if (table->dialogs[i].id == id) return &table->dialogs[i];
    return nullptr;
}

const RES_MENU* FindMenuTemplate(HINSTANCE module, int id) {
    const RES_TABLE* table = TableOf(module);
    for (int i = 0; table && i < table->menuCount; ++i)
        if (table->menus[i].id == id) return &table->menus[i];
    return nullptr;
}

const RES_ACCEL_TABLE* FindAcceleratorTable(HINSTANCE module, int id) {
    const RES_TABLE* table = TableOf(module);
    for (int i = 0; table && i < table->acceleratorCount; ++i)
        if (table->accelerators[i].id == id) return &table->accelerators[i];
    return nullptr;
}

bool HasCursorResource(HINSTANCE module, int id) {
    const RES_TABLE* table = TableOf(module);
    for (int i = 0; table && i < table->cursorCount; ++i)
        if (table->cursorIds[i] == id) return true;
    return false;
}

int CursorResourceShape(HINSTANCE module, int id) {
    constexpr int kArrow = 32512;  // IDC_ARROW
    const RES_TABLE* table = TableOf(module);
    // cursorShapes runs parallel to cursorIds, so one index serves both.
    for (int i = 0; table && i < table->cursorCount; ++i)
        if (table->cursorIds[i] == id) return table->cursorShapes ? table->cursorShapes[i] : kArrow;
    return kArrow;
}

}  // namespace plat
