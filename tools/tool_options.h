// The options every program and tool answers alike: --help (its usage and what it does, on
// stdout, exit 0), --version (the version of the build, exit 0) and the usage error (the usage
// on stderr, exit 2).
//   ToolUsage
//   AnswerHelpOrVersion
//   UsageError
//   RunTool
//   HoldrixVersion
#pragma once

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
