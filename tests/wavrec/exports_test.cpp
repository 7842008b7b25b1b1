// libwavrec.so as the program links it: the WAVREC_ functions with C linkage, nothing else.
#include "scratch_dir.h"

#include "wavrec/include/wavrec.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// gtest runs a suite's tests in the order they are defined unless told to shuffle, so this one
// comes first in its suite, ahead of the round trip below that provokes an error on purpose.
TEST(WavrecExports, LastErrorRightAfterLoadIsNoError) {
    EXPECT_EQ(WAVREC_GetLastError(), 0);
    EXPECT_STREQ(WAVREC_GetLastErrorString(), "No error");
}

// Two checks complete each other here: dlsym shows that each listed name can be found, and the nm
// listing shows that nothing else is exported. Adding or removing an exported function means
// changing the list too.
TEST(WavrecExports, OnlyTheWavrecFunctionsAreExported) {
    // WAVREC_FILE must be a string literal, because the nm command below is built by literal
    // concatenation. RTLD_NOW resolves the library's undefined functions at load time, so a
    // missing dependency fails here and not at a later call.
    void* library = dlopen(WAVREC_FILE, RTLD_NOW | RTLD_LOCAL);
    // The test has to stop on a null handle: glibc takes a null handle in dlsym as the default
    // search scope, which could find the names elsewhere in the process.
    ASSERT_NE(library, nullptr) << dlerror();
    const char* exported[] = {
        "WAVREC_RecordOpen", "WAVREC_RecordClose", "WAVREC_RecordRepair", "WAVREC_RecordIsPotentiallyRepairable",
        "WAVREC_RecordGetNumberOfSignalStreams", "WAVREC_DirectoryOpen", "WAVREC_DirectoryClose",
        "WAVREC_DirectoryNext", "WAVREC_DirectoryRight", "WAVREC_DirectoryGetName", "WAVREC_DirectoryGetFlags",
        "WAVREC_GetLastError", "WAVREC_GetLastErrorString", "WAVREC_ClearError", "WAVREC_AnnotationCreate",
        "WAVREC_AnnotationClose", "WAVREC_AnnotationGetSample", "WAVREC_AnnotationGetType",
        "WAVREC_AnnotationGetMITType", "WAVREC_AnnotationGetAuxLength", "WAVREC_AnnotationGetAux",
        "WAVREC_AnnotationGetMnemonic", "WAVREC_AnnotationGetDescription", "WAVREC_AnnotationIsQRS",
        "WAVREC_AnnotationIsChannel", "WAVREC_AnnotationStreamOpen", "WAVREC_AnnotationStreamClose",
        "WAVREC_AnnotationStreamRead", "WAVREC_AnnotationStreamSeek", "WAVREC_AnnotationStreamTell",
        "WAVREC_AnnotationStreamLength", "WAVREC_AnnotationStreamFlush", "WAVREC_AnnotationStreamWrite",
        "WAVREC_AnnotationStreamWriteEx", "WAVREC_AnnotationStreamWriteMIT",
        "WAVREC_AnnotationStreamReadProfileString", "WAVREC_AnnotationStreamReadProfileU32",
        "WAVREC_AnnotationStreamReadProfileDouble", "WAVREC_AnnotationStreamWriteProfileString",
        "WAVREC_AnnotationStreamWriteProfileU32", "WAVREC_AnnotationStreamMnemonicToType",
        "WAVREC_AnnotationStreamTypeToMnemonic", "WAVREC_SignalStreamCreate", "WAVREC_SignalStreamOpen",
        "WAVREC_SignalStreamClose", "WAVREC_SignalStreamSeek", "WAVREC_SignalStreamTell", "WAVREC_SignalStreamRead",
        "WAVREC_SignalStreamWrite", "WAVREC_SignalStreamFlush", "WAVREC_SignalStreamLength",
        "WAVREC_SignalStreamGetNumberOfAnnotationStreams", "WAVREC_SignalStreamGetSampleRateX65536",
        "WAVREC_SignalStreamGetResolution", "WAVREC_SignalStreamGetNumberOfChannels",
        "WAVREC_SignalStreamGetStartTimeUTC", "WAVREC_SignalStreamGetStartTimeLocal",
        "WAVREC_SignalStreamGetMaxObservedError", "WAVREC_SignalStreamSamplesTomS", "WAVREC_SignalStreammSToSamples",
        "WAVREC_SignalStreamMITTimeToSampleNumber", "WAVREC_SignalStreamSampleToTOD", "WAVREC_SignalStreamADUToPhys",
        "WAVREC_SignalStreamPhysToADU",
    };
    // dlsym looks up the plain name, so a function that lost its C linkage would be missing under
    // it.
    for (const char* name : exported) EXPECT_NE(dlsym(library, name), nullptr) << name;
    dlclose(library);

    // Every function the library defines in its dynamic symbol table is a WAVREC_ one.
    FILE* nm = popen("nm -D --defined-only " WAVREC_FILE, "r");
    ASSERT_NE(nm, nullptr);
    char line[512];
    std::vector<std::string> functions;
    while (std::fgets(line, sizeof line, nm) != nullptr) {
        char type = 0;
        char name[400] = {};
        // A line such as "0000000000001f40 T WAVREC_RecordOpen" gives 2, since the skipped address
        // is not counted. The 399 leaves room for the terminating NUL in name, and 'T' keeps
        // global functions while dropping data and weak symbols.
        if (std::sscanf(line, "%*s %c %399s", &type, name) == 2 && type == 'T') functions.push_back(name);
    }
    // A failing nm would leave a short or empty list, so its exit status is checked before the
    // list is used.
    ASSERT_EQ(pclose(nm), 0);
    // With every listed name already found, an equal count leaves no room for an additional
    // function.
    EXPECT_EQ(functions.size(), sizeof exported / sizeof exported[0]);
    for (const std::string& name : functions) EXPECT_EQ(name.rfind("WAVREC_", 0), 0u) << name;
}

TEST(WavrecExports, RecordRoundTripThroughTheSharedLibrary) {
    testsupport::ScratchDir dir;
    const std::string path = dir.str() + "/r.wrc";
    ASSERT_EQ(WAVREC_RecordClose(WAVREC_RecordOpen(path.c_str(), WAVREC_WRITE | WAVREC_CREATE)), 0);
    WavrecRecord* record = WAVREC_RecordOpen(path.c_str(), WAVREC_READ);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(WAVREC_RecordGetNumberOfSignalStreams(record), 0u);
    WavrecDirectory* d = WAVREC_DirectoryOpen(record);
    EXPECT_EQ(WAVREC_DirectoryNext(d), 0);
    WAVREC_DirectoryClose(d);
    EXPECT_EQ(WAVREC_RecordClose(record), 0);

    // As the import does it: a failed open, asked whether a repair may help, repaired, opened.
    std::string bytes = testsupport::ReadWholeFile(path);
    // The cut takes away the trailer at the end of the file, without which the record does not
    // open.
    testsupport::WriteWholeFile(path, bytes.substr(0, 57));
    EXPECT_EQ(WAVREC_RecordOpen(path.c_str(), WAVREC_READ), nullptr);
    ASSERT_EQ(WAVREC_RecordIsPotentiallyRepairable(WAVREC_GetLastError()), 1);
    EXPECT_EQ(WAVREC_RecordRepair(path.c_str(), nullptr, 0), 0);
    // A record without streams needs no close blocks, so the repair arrives at the very bytes that
    // RecordClose wrote.
    EXPECT_TRUE(testsupport::ReadWholeFile(path) == bytes);
    record = WAVREC_RecordOpen(path.c_str(), WAVREC_READ);
    EXPECT_NE(record, nullptr);
    WAVREC_RecordClose(record);
}
