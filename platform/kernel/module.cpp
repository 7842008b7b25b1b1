// Loadable modules over dlopen: name mapping, load, symbol lookup, free.
#include "platform/kernel/module.h"

#include "platform/kernel/paths.h"

#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

namespace plat {
namespace {

// Guards g_lastError, which all threads share: a failed load overwrites the text of an earlier
// one, and a successful load leaves it standing.
std::mutex g_errorMutex;
std::string g_lastError;

void SetError(std::string text) {
    std::lock_guard<std::mutex> lock(g_errorMutex);
    g_lastError = std::move(text);
}

bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string ProgramFolder() {
    char buffer[4096];
    // readlink writes no closing zero, so the path is built from the length it returns.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "./";
    std::string path(buffer, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

std::string ModulePathFor(std::string_view name) {
    std::string written(name);
    // The ending is replaced only when something stands before it: "lang_1.DLL" becomes
    // "lang_1.so", while a bare ".dll" stays.
    if (written.size() > 4 && strcasecmp(written.c_str() + written.size() - 4, ".dll") == 0)
        written = written.substr(0, written.size() - 4) + ".so";
    std::string native = NativePath(written);
    // A bare file name would send dlopen to the system's library folders, not this folder.
    if (IsFile(native)) return native.find('/') == std::string::npos ? "./" + native : native;
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    std::string base = native.substr(native.rfind('/') + 1);
    std::string beside = NativePath(ProgramFolder() + base);  // the name found ignoring case
    if (IsFile(beside)) return beside;
    return native;
}

ModuleHandle LoadModule(std::string_view name) {
    std::string path = ModulePathFor(name);
    // RTLD_NOW makes a module with unresolved functions fail here, not at its first call;
    // RTLD_LOCAL keeps its symbols from modules loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        SetError(why ? why : ("cannot load " + path));
        return nullptr;
    }
    return static_cast<ModuleHandle>(handle);
}

void* ModuleSymbol(ModuleHandle module, const char* symbol) {
    if (!module) return nullptr;
    // Null also when the symbol is not found; that failure is not put in g_lastError.
    return dlsym(static_cast<void*>(module), symbol);
}

void FreeModule(ModuleHandle module) {
    if (module) dlclose(static_cast<void*>(module));
}

std::string LastModuleError() {
    std::lock_guard<std::mutex> lock(g_errorMutex);
    return g_lastError;
}

}  // namespace plat
