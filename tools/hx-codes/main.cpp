// hx-codes: the station's code lists from the command line.
//   hx-codes build TEXT OUT     builds the code-list file (codes.v01) from its text
//                               (codes.txt), written through a temporary file
//   hx-codes dump FILE [LIST]   each list (or the one given by number or name) as
//                               "k NAME: n entries, m lines" and the choosers' lines
// Texts are Windows-1250 in the files and UTF-8 on the terminal.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

#include "holdrix/base/file_layer.h"
#include "holdrix/patients/code_list_text.h"
#include "holdrix/patients/sql_literal.h"
#include "holdrix/recordings/code_lists.h"
#include "tools/input_file.h"
#include "tools/tool_exit.h"
#include "tools/tool_options.h"

namespace {

const ToolUsage kUsage = {"usage: hx-codes build TEXT OUT | dump FILE [LIST]",
                          "Builds the station's code-list file from its text, or dumps it."};

int Usage() {
    return UsageError(kUsage);
}

bool ReadFile(const char* path, std::string* bytes) {
    std::string refusal;
    if (!ReadInputFile(path, bytes, &refusal)) {
        std::fprintf(stderr, "hx-codes: %s\n", refusal.c_str());
        return false;
    }
    return true;
}

int Build(const char* textPath, const char* outPath) {
    if (!OutputFileFolderThere("hx-codes", outPath)) return 1;
    std::string text;
    if (!ReadFile(textPath, &text)) return 1;
    CODE_LISTS lists;
    std::string error;
    if (!ParseCodeListText(text, &lists, &error)) {
        std::fprintf(stderr, "hx-codes: %s: %s\n", textPath, error.c_str());
        return 1;
    }
    const std::string file = EncodeCodeLists(lists);
    if (FileReplaceWhole(outPath, file.data(), file.size()) != 1) {
        std::fprintf(stderr, "hx-codes: cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}

int ListNumber(const char* arg) {
    for (int k = 0; k < kCodeListCount; ++k)
        if (strcasecmp(arg, kCodeListNames[k]) == 0) return k;
    char* end = nullptr;
    const long k = std::strtol(arg, &end, 10);
    return *arg && !*end && k >= 0 && k < kCodeListCount ? static_cast<int>(k) : -1;
}

int Dump(const char* path, const char* only) {
    const int wanted = only ? ListNumber(only) : -1;
    if (only && wanted < 0) {
        std::fprintf(stderr, "hx-codes: no list \"%s\" (0-20 or a name such as ICDC)\n", only);
        return 2;
    }
    std::string file;
    if (!ReadFile(path, &file)) return 1;
    CODE_LISTS lists;
    std::string why;
    if (!ParseCodeLists(file, &lists, &why)) {
        std::fprintf(stderr, "hx-codes: %s is damaged: %s\n", path, why.c_str());
        return 1;
    }
    // A file of zeros (or any whose 21 lists are all empty) holds no code to dump.
    std::size_t entries = 0;
    for (const auto& list : lists.list) entries += list.size();
    if (entries == 0) {
        std::fprintf(stderr, "hx-codes: %s holds no code list: its %d lists are all empty%s\n", path, kCodeListCount,
                     file.find_first_not_of('\0') == std::string::npos ? " (the file is all zeros)" : "");
        return 1;
    }
    for (int k = 0; k < kCodeListCount; ++k) {
        if (only && k != wanted) continue;
        const auto& list = lists.list[k];
        std::printf("%d %s: %zu entries, %d lines\n", k, kCodeListNames[k], list.size(), ListedLineCount(list));
        for (const CODE_LIST_ENTRY& e : list)
            if (e.listed) std::printf("  %s\n", AnsiToUtf8(CodeListLine(e)).c_str());
    }
    return 0;
}

}  // namespace

static int ToolMain(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "build" && argc == 4) return Build(argv[2], argv[3]);
    if (command == "dump" && (argc == 3 || argc == 4)) return Dump(argv[2], argc == 4 ? argv[3] : nullptr);
    return Usage();
}

int main(int argc, char** argv) { return ToolExitCode(RunTool(argc, argv, kUsage, ToolMain)); }
