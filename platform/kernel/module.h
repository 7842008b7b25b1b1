// Loadable modules over dlopen.
//   ModulePathFor   the file to load for a module name as the program writes it (names
//                   are matched ignoring case, as NativePath does)
//                   ("..\RELEASE\lang_1.dll" -> "../RELEASE/lang_1.so", or the same file name
//                   next to the running program when the named folder does not hold it)
//   LoadModule / ModuleSymbol / FreeModule
#pragma once

#include <string>
#include <string_view>

namespace plat {

struct ModuleTag;
using ModuleHandle = ModuleTag*;

// The file LoadModule opens for `name`: ".dll" (any case) becomes ".so"; the path goes through
// NativePath; when no file is there, the file of that name in the program's own folder.
std::string ModulePathFor(std::string_view name);

// Opens the module; null when it cannot be loaded (the reason is in LastModuleError()).
ModuleHandle LoadModule(std::string_view name);
void* ModuleSymbol(ModuleHandle module, const char* symbol);
void FreeModule(ModuleHandle module);
std::string LastModuleError();

// The folder of the running program, ending in '/'.
std::string ProgramFolder();

}  // namespace plat
