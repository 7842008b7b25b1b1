// Test support: one device-control call of the library, as any user's program makes it.
//   zel_device_call [--places RUNTIME TEMPORARY] [--errno] format|sync|report|reset|remove|attrib PATH
// --places puts the runtime folders and the temporary folder the library chooses its user's
// folder from (/run/user and /tmp) in a test's own folders.
// Prints the call's result on stdout (with --errno, then " errno=" and errno as the call left
// it) and exits 0 once the call has returned (2 for a wrong command line; --help its usage),
// so that a test can run it as another user and time it.
#include "zeliolib/include/zeliolib.h"
#include "zeliolib/named_objects.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] =
    "usage: zel_device_call [--places RUNTIME TEMPORARY] [--errno] format|sync|report|reset|remove|attrib PATH";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("%s\nMakes one device-control call of the library and prints its result.\n", kUsage);
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "--places") == 0) {
        ZelSetObjectFolderPlaces(argv[2], argv[3]);
        argc -= 3;
        argv += 3;
        argv[0] = argv[-3];
    }
    const bool withErrno = argc == 4 && std::strcmp(argv[1], "--errno") == 0;
    if (withErrno) {
        --argc;
        ++argv;
    }
    if (argc != 3) {
        std::fprintf(stderr, "%s\n", kUsage);
        return 2;
    }
    const char* call = argv[1];
    const char* path = argv[2];
    int result;
    errno = 0;
    if (std::strcmp(call, "format") == 0) result = zelformat(path);
    else if (std::strcmp(call, "sync") == 0) result = zelsync(path);
    else if (std::strcmp(call, "report") == 0) result = zelGenerateDeviceReport(path);
    else if (std::strcmp(call, "reset") == 0) result = zelreset(path, 0);
    else if (std::strcmp(call, "remove") == 0) result = zelremove(path);
    else if (std::strcmp(call, "attrib") == 0) result = zelattrib(path, ZEL_ATTRIB_ARCHIVE);
    else {
        std::fprintf(stderr, "zel_device_call: unknown call %s\n", call);
        return 2;
    }
    const int error = errno;
    if (withErrno) std::printf("%d errno=%d\n", result, error);
    else std::printf("%d\n", result);
    return 0;
}
