// The language library: loading it by the settings path, its four menus, and the
// string lookups LoadLangString and DupLangString.
#include "holdrix/base/lang_strings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "holdrix/base/settings.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "platform/ui/system_message_box.h"

// Holds the loaded language module and serves menus and texts from it. The library has to be
// loaded before the menus and the lookups, as they all read through the one module handle.
plat::HINSTANCE LangInstance = nullptr;
plat::HINSTANCE ProgramInstance = nullptr;
plat::HMENU MainMenu = nullptr;
plat::HMENU StartMenu = nullptr;
plat::HMENU PreviewMenu = nullptr;
plat::HMENU ClassPageMenu = nullptr;

namespace {
// Each thread has its own buffers: a worker's lookup never overwrites the UI thread's text.
thread_local char t_langString[198];
// Separate from the other buffer, so duplicating a text leaves an earlier LoadLangString result
// intact.
thread_local char t_dupString[199];
}  // namespace

int LoadLanguageLibrary(int language) {
    static const ProgPathId kPaths[] = {kPathLang1, kPathLang2, kPathLang3};
    // Checked before the old library is freed: a language outside 1 to 3 leaves the present one
    // loaded, while a failed load leaves none.
    if (language < 1 || language > 3 || !Settings) return 0;
    FreeLanguageLibrary();
    LangInstance = plat::LoadLibrary(Settings->ProgPath(kPaths[language - 1]));
    if (!LangInstance) {
        char text[64];
        std::snprintf(text, sizeof text, "lang_%d DLL Resource can't loaded !", language);
        plat::SystemMessageBox(text, "ERROR");
        return 0;
    }
    return 1;
}

void FreeLanguageLibrary() {
    if (LangInstance) plat::FreeLibrary(LangInstance);
    LangInstance = nullptr;
}

// The handles are overwritten without being destroyed, so DestroyLanguageMenus comes first when
// menus are already loaded.
void LoadLanguageMenus() {
    ProgramInstance = plat::GetModuleHandle(nullptr);
    MainMenu = plat::LoadMenu(LangInstance, IDM_MAIN);
    StartMenu = plat::LoadMenu(LangInstance, IDM_START);
    PreviewMenu = plat::LoadMenu(LangInstance, IDM_PREVIEW);
    ClassPageMenu = plat::LoadMenu(LangInstance, IDM_CLASS_PAGE);
}

void DestroyLanguageMenus() {
    for (plat::HMENU* menu : {&MainMenu, &StartMenu, &PreviewMenu, &ClassPageMenu}) {
        if (*menu) plat::DestroyMenu(*menu);
        *menu = nullptr;
    }
}

char* LoadLangString(int id) {
    plat::LoadString(LangInstance, static_cast<plat::UINT>(id), t_langString, sizeof t_langString);
    return t_langString;
}

char* DupLangString(int id) {
    // Cleared first, so a lookup that writes nothing is seen as empty and gives null.
    t_dupString[0] = 0;
    plat::LoadString(LangInstance, static_cast<plat::UINT>(id), t_dupString, sizeof t_dupString);
    if (t_dupString[0] == 0) return nullptr;
    return strdup(t_dupString);
}

// Returns its own copy, which later lookups cannot change, though the call itself overwrites the
// LoadLangString buffer. A null fallback counts as empty.
std::string LangText(int id, const char* fallback) {
    const char* text = LoadLangString(id);
    return text && *text ? std::string(text) : std::string(fallback ? fallback : "");
}
