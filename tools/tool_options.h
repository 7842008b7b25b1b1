// The options every program and tool answers alike: --help (its usage and what it does, on
// stdout, exit 0), --version (the version of the build, exit 0) and the usage error (the usage
// on stderr, exit 2).
//   ToolUsage
//   AnswerHelpOrVersion
//   UsageError
//   RunTool
//   HoldrixVersion
//   OutputFolderThere / OutputFileFolderThere   a missing output folder said before any work
//   TemporaryFolder   the folder for scratch files (TMPDIR), or why there is none
#pragma once

#include <filesystem>
#include <string>

struct ToolUsage {
    const char* usage;    // "usage: hx-x ...", one or more lines, without the final newline
    const char* purpose;  // one line on what the tool does
};

// True when argv[1] is --help or --version: the answer is printed and *code is 0.
bool AnswerHelpOrVersion(int argc, char** argv, const ToolUsage& usage, int* code);

// Prints the usage on stderr; returns 2, the exit code of a usage error.
int UsageError(const ToolUsage& usage);

// A tool's main: answers --help and --version, or runs toolMain with the arguments.
int RunTool(int argc, char** argv, const ToolUsage& usage, int (*toolMain)(int, char**));

// The version of the build, as the project declares it.
const char* HoldrixVersion();

// Whether the folder a tool writes into is there; when not, says so on stderr, naming it
// ("hx-x: the folder F does not exist; make it first", or "... is not a folder"), and the
// tool exits 1 before it does anything. A tool never makes a folder it was given to write in:
// a mistyped name would scatter output.
bool OutputFolderThere(const char* tool, const std::string& folder);
// The same for the folder of an output file ("out.png": the current folder).
bool OutputFileFolderThere(const char* tool, const std::string& file);

// The temporary folder a tool makes its scratch files in: TMPDIR (or TMP, TEMP, TEMPDIR, the
// first of them set), else /tmp. When it is no folder (missing, a file, not to be looked into)
// says so on stderr naming the variable, its value and why ("hx-x: TMPDIR=/x names no folder
// for temporary files: it does not exist; nothing was made"), and the tool exits 1 before it
// makes anything.
bool TemporaryFolder(const char* tool, std::filesystem::path* folder);
