// --help, --version and the usage error of the program and the tools.
//   AnswerHelpOrVersion
//   UsageError
//   RunTool
//   HoldrixVersion
//   OutputFolderThere, OutputFileFolderThere
//   TemporaryFolder
#include "tools/tool_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

// Holds what the tools share at start-up: RunTool lets AnswerHelpOrVersion look at the first
// argument and calls the tool's own main only when that declines. The folder checks create
// nothing; they explain a failure on stderr and return false, leaving the exit to the caller. The
// version text is fixed at build time by a macro.
const char* HoldrixVersion() { return HOLDRIX_VERSION; }

// Looks at argv[1] alone, so a --help further along reaches the tool. The exit code comes from the
// flush: an answer that can't be written out, as on a full disk, gives 1.
bool AnswerHelpOrVersion(int argc, char** argv, const ToolUsage& usage, int* code) {
    if (argc < 2) return false;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::printf("%s\n%s\n", usage.usage, usage.purpose);
    } else if (std::strcmp(argv[1], "--version") == 0) {
        const char* slash = std::strrchr(argv[0], '/');
        std::printf("%s %s\n", slash ? slash + 1 : argv[0], HoldrixVersion());
    } else {
        return false;
    }
    *code = std::fflush(stdout) == 0 ? 0 : 1;
    return true;
}

int UsageError(const ToolUsage& usage) {
    std::fprintf(stderr, "%s\n", usage.usage);
    return 2;
}

int RunTool(int argc, char** argv, const ToolUsage& usage, int (*toolMain)(int, char**)) {
    int code = 0;
    if (AnswerHelpOrVersion(argc, argv, usage, &code)) return code;
    return toolMain(argc, argv);
}

bool OutputFolderThere(const char* tool, const std::string& folder) {
    std::error_code error;
    // The overload with an error code reports a failure without throwing. status follows links, so
    // a link to a folder passes.
    const std::filesystem::file_status status = std::filesystem::status(folder, error);
    if (std::filesystem::is_directory(status)) return true;
    if (std::filesystem::exists(status))
        std::fprintf(stderr, "%s: %s is not a folder\n", tool, folder.c_str());
    else
        std::fprintf(stderr, "%s: the folder %s does not exist; make it first (mkdir -p %s)\n", tool, folder.c_str(),
                     folder.c_str());
    return false;
}

bool OutputFileFolderThere(const char* tool, const std::string& file) {
    // "out/a.png" gives "out"; "a.png" gives an empty parent, which would be reported as missing,
    // so "." is checked instead.
    const std::string folder = std::filesystem::path(file).parent_path().string();
    return OutputFolderThere(tool, folder.empty() ? "." : folder);
}

bool TemporaryFolder(const char* tool, std::filesystem::path* folder) {
    std::error_code error;
    *folder = std::filesystem::temp_directory_path(error);
    if (!error) return true;
    // The variables in the order the library reads them; the first one set is the one used.
    std::string named = "the temporary folder /tmp is";
    for (const char* variable : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"})
        if (const char* value = std::getenv(variable)) {
            named = std::string(variable) + "=" + value + " names";
            break;
        }
    const char* why = error == std::errc::no_such_file_or_directory ? "it does not exist"
                    : error == std::errc::not_a_directory          ? "it is not a folder"
                                                                   : nullptr;
    // The text built for the last argument lives until fprintf returns, so its c_str stays valid
    // for the call.
    std::fprintf(stderr, "%s: %s no folder for temporary files: %s; nothing was made\n", tool, named.c_str(),
                 why ? why : ("it can't be read (" + error.message() + ")").c_str());
    folder->clear();
    return false;
}
