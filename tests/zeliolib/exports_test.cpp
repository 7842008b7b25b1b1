// The library as the record library binds it: loaded by name, every stream function found.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstddef>
#include <cstring>

// Loads the built library at run time and looks its functions up by name, as a program that binds
// them late would. The first test checks the symbol table in both directions: listed stream and
// device calls must resolve, while listed internals must not. The second goes further and drives
// one temporary stream through the looked-up pointers, from creation over write, rewind and read
// to close.
TEST(ZeliolibExports, EveryFunctionTheRecordLibraryBindsIsExported) {
    // RTLD_NOW resolves the library's undefined functions here, so a missing dependency fails the
    // load instead of a later call.
    void* library = dlopen(ZELIOLIB_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const char* bound[] = {"zelfopen", "zelfclose",  "zelfread",   "zelfwrite",  "zelfseek",
                           "zelftell", "zelfflush",  "zelrewind",  "zeltmpfile", "zeltruncate"};
    for (const char* name : bound) EXPECT_NE(dlsym(library, name), nullptr) << name;
    const char* also[] = {"__zelfopen_internal", "zelferror", "zelsetlogcallback", "zelopendir", "zelclosedir",
                          "zelsetrtc", "zelattrib", "zelremove", "zelformat", "zelreset",
                          "zelGenerateDeviceReport", "zelsync", "zelgetzeldrives",
                          "zelGetConnectedMassStorageZELs"};
    for (const char* name : also) EXPECT_NE(dlsym(library, name), nullptr) << name;
    // The inner parts stay inside.
    const char* hidden[] = {"SendInCommand", "SendOutCommand", "ZelChannelCreate", "ZelReport",
                            "ZelBroadcastPost", "ZelMassSendVerify", "ZelLibraryLock"};
    for (const char* name : hidden) EXPECT_EQ(dlsym(library, name), nullptr) << name;
    dlclose(library);
}

TEST(ZeliolibExports, BoundFunctionsWorkThroughTheirPointers) {
    void* library = dlopen(ZELIOLIB_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using TmpFile = void* (*)();
    using Write = size_t (*)(const void*, size_t, size_t, void*);
    using Read = size_t (*)(void*, size_t, size_t, void*);
    using Rewind = void (*)(void*);
    using Close = int (*)(void*);
    // dlsym gives an untyped address and nothing checks the cast, so the aliases above must keep
    // matching the library's signatures.
    auto tmp = reinterpret_cast<TmpFile>(dlsym(library, "zeltmpfile"));
    auto write = reinterpret_cast<Write>(dlsym(library, "zelfwrite"));
    auto read = reinterpret_cast<Read>(dlsym(library, "zelfread"));
    auto rewind = reinterpret_cast<Rewind>(dlsym(library, "zelrewind"));
    auto close = reinterpret_cast<Close>(dlsym(library, "zelfclose"));
    ASSERT_TRUE(tmp && write && read && rewind && close);
    void* stream = tmp();
    ASSERT_NE(stream, nullptr);
    // Size 2 times count 3 is the six letters without the terminator, and the result counts items,
    // hence 3. The read below asks for the same bytes as six items of one, hence 6.
    EXPECT_EQ(write("record", 2, 3, stream), 3u);
    rewind(stream);
    char back[6] = {};
    EXPECT_EQ(read(back, 1, 6, stream), 6u);
    EXPECT_EQ(std::memcmp(back, "record", 6), 0);
    EXPECT_EQ(close(stream), 0);
    dlclose(library);
}
