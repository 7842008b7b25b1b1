// The language library and the texts taken from it.
//   LangInstance          the loaded language library (null when none)
//   ProgramInstance       the program's own resource module
//   LoadLanguageLibrary   loads "lang_N.dll" at the settings path for Language 1-3; a
//                         failure shows "lang_N DLL Resource can't loaded !" and start-up goes on
//   LoadLanguageMenus / DestroyLanguageMenus   the four menus 105, 103, 172, 104
//   LoadLangString        a string-table text in a buffer that the next call on this thread
//                         overwrites (empty when the library or the entry is missing)
//   DupLangString         a heap copy of the text (free() it), or null when empty or missing
//   LangText              the text, or `fallback` when the library has none (no library yet)
#pragma once

#include <string>

#include "platform/ui/ui_types.h"

extern plat::HINSTANCE LangInstance;
extern plat::HINSTANCE ProgramInstance;
extern plat::HMENU MainMenu;       // 105
extern plat::HMENU StartMenu;      // 103
extern plat::HMENU PreviewMenu;    // 172
extern plat::HMENU ClassPageMenu;  // 104

// Returns 1 when a library was loaded, 0 when none was (Language outside 1-3, or a failure).
int LoadLanguageLibrary(int language);
void FreeLanguageLibrary();
void LoadLanguageMenus();
void DestroyLanguageMenus();

char* LoadLangString(int id);
char* DupLangString(int id);
std::string LangText(int id, const char* fallback);
