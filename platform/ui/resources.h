// Resource modules: the program's own resources and the language libraries.
//   SetCommonDialogResources                the platform's own dialogs (the file dialog), in
//                                           the module GetModuleHandle(kCommonDialogModule)
//   SetProgramResources / GetModuleHandle   the program module (its table comes from the
//                                           resources library of the program)
//   LoadLibrary / FreeLibrary               a language library: "lang_1.dll" loads lang_1.so
//                                           (see ModulePathFor) and takes its exported table
//   LoadString                              a string-table text by id
//   FindDialogTemplate / FindMenuTemplate / FindAcceleratorTable / HasCursorResource
#pragma once

#include "platform/ui/resource_table.h"
#include "platform/ui/ui_types.h"

namespace plat {

void SetProgramResources(const RES_TABLE* table);
constexpr const char* kCommonDialogModule = "common_dialogs";
void SetCommonDialogResources(const RES_TABLE* table);
// null name: the program module; kCommonDialogModule: the platform's dialogs; otherwise null.
HINSTANCE GetModuleHandle(const char* name);

// Null when the file cannot be loaded or exports no resource table.
HINSTANCE LoadLibrary(const char* name);
bool FreeLibrary(HINSTANCE module);

// Copies entry `id` (cut to size - 1 bytes, whole UTF-8 characters) and returns its length
// in bytes; 0 with an empty buffer when the module or the entry is missing.
int LoadString(HINSTANCE module, UINT id, char* buffer, int size);

const RES_DIALOG* FindDialogTemplate(HINSTANCE module, int id);
const RES_MENU* FindMenuTemplate(HINSTANCE module, int id);
const RES_ACCEL_TABLE* FindAcceleratorTable(HINSTANCE module, int id);
bool HasCursorResource(HINSTANCE module, int id);
// The standard cursor a display shows for cursor resource `id` of the module (IDC_ARROW when
// the module says nothing of it).
int CursorResourceShape(HINSTANCE module, int id);

}  // namespace plat
