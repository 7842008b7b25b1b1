// The program's entry point: chooses the display (the X11 display when DISPLAY is set, or
// headless), takes an optional automation script ("holdrix --script FILE"), then hands over
// to WinMain.
//   holdrix [--headless | --display x11] [--script FILE] [--record FILE] | --help | --version
// --record writes the automation record (the dialogs, message boxes, commands and snapshots
// of the run, one a line) to FILE when the program ends. A script that was abandoned is said
// on stderr with the step it stopped at and the script's comment right above that step, and
// the run ends with its code (1 for a time-out) even where the program's own exit said 0; a
// run that still does not end twice the time-out after the abandonment is ended there (exit 1).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "holdrix/frame/startup.h"
#include "platform/ui/automation.h"
#include "platform/ui/x11/x11_backend.h"
#include "tools/input_file.h"
#include "tools/output_file.h"
#include "tools/tool_options.h"

namespace {

const ToolUsage kUsage = {"usage: holdrix [--headless | --display x11] [--script FILE] [--record FILE]",
                          "The Holter-ECG analysis workstation: reads, analyses, reviews and reports recordings."};

int Usage() { return UsageError(kUsage); }

// Written whole: a temporary file beside it, renamed over the name; a write that fails (a
// full disk) leaves the name as it was and no temporary file. False with the reason in `why`.
bool WriteRecord(const std::string& path, std::string* why) {
    std::string text;
    for (const plat::AutomationEntry& entry : plat::TakeAutomationRecord())
        text += plat::FormatAutomationEntry(entry) + '\n';
    return WriteOutputFile(path, text, why);
}

std::string g_recordPath;
std::string g_scriptPath;

// The comment lines right above the step an abandonment names ("line N (...): ..."): what the
// script says of that step, such as why it can stop there and what to do. Empty without one.
std::string CommentAboveStep(const std::string& error) {
    int step = 0;
    if (g_scriptPath.empty() || std::sscanf(error.c_str(), "line %d (", &step) != 1 || step < 2) return "";
    std::ifstream in(g_scriptPath, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; static_cast<int>(lines.size()) < step - 1 && std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    std::string comment;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        const std::size_t hash = line->find_first_not_of(" \t");
        if (hash == std::string::npos || (*line)[hash] != '#') break;
        const std::size_t text = line->find_first_not_of(" \t", hash + 1);
        comment = (text == std::string::npos ? "" : line->substr(text)) + (comment.empty() ? "" : " " + comment);
    }
    return comment;
}

void SayAbandonment(const std::string& error) {
    std::fprintf(stderr, "holdrix: automation: %s\n", error.c_str());
    const std::string comment = CommentAboveStep(error);
    if (!comment.empty()) std::fprintf(stderr, "holdrix: %s says there: %s\n", g_scriptPath.c_str(), comment.c_str());
}

// The watchdog found the run stuck after the script was abandoned: nothing in the program will
// end it, so the process ends here, saying where the script stood.
void EndStuckRun(const std::string& why) {
    std::fprintf(stderr, "holdrix: automation: %s; the run is stuck and ends\n", why.c_str());
    std::string unwritten;
    if (!g_recordPath.empty() && !WriteRecord(g_recordPath, &unwritten))
        std::fprintf(stderr, "holdrix: cannot write the record: %s\n", unwritten.c_str());
    std::_Exit(1);
}

// Why the argument argv[i] is refused, naming it.
std::string RefusedArgument(int argc, char** argv, int i) {
    const std::string argument = argv[i];
    const bool takesValue = argument == "--script" || argument == "--record" || argument == "--display";
    if (takesValue && i + 1 >= argc) return argument + " needs a value";
    if (argument == "--display" && std::strcmp(argv[i + 1], "x11") != 0)
        return "--display takes x11, not \"" + std::string(argv[i + 1]) + "\"";
    if (argument == "--headless" || argument == "--display") return "--headless and --display x11 exclude each other";
    return "unknown argument \"" + argument + "\"";
}

int HoldrixMain(int argc, char** argv) {
    enum class Display { kChosenByEnvironment, kHeadless, kX11 } display = Display::kChosenByEnvironment;
    std::string recordPath;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
            // A script larger than any file of the station is refused by its size, unread.
            if (const std::string tooLarge = InputTooLarge(argv[i + 1]); !tooLarge.empty()) {
                std::fprintf(stderr, "holdrix: automation script %s\n", tooLarge.c_str());
                return 2;
            }
            std::string error;
            if (!plat::LoadAutomationScriptFile(argv[++i], &error)) {
                std::fprintf(stderr, "holdrix: automation script %s: %s\n", argv[i], error.c_str());
                return 2;
            }
            g_scriptPath = argv[i];
        } else if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc) {
            recordPath = argv[++i];
            g_recordPath = recordPath;
        } else if (std::strcmp(argv[i], "--headless") == 0 && display != Display::kX11) {
            display = Display::kHeadless;
        } else if (std::strcmp(argv[i], "--display") == 0 && i + 1 < argc && std::strcmp(argv[i + 1], "x11") == 0 &&
                   display != Display::kHeadless) {
            display = Display::kX11;
            ++i;
        } else {
            std::fprintf(stderr, "holdrix: %s\n", RefusedArgument(argc, argv, i).c_str());
            return Usage();
        }
    }
    const char* environment = std::getenv("DISPLAY");
    const bool haveDisplay = environment && *environment;
    if (display == Display::kX11 || (display == Display::kChosenByEnvironment && haveDisplay)) {
        std::string error;
        if (!plat::InstallX11Backend(nullptr, &error)) {
            std::fprintf(stderr, "holdrix: %s\n", error.c_str());
            if (display == Display::kX11) return 1;  // the display was asked for by name
            std::fprintf(stderr, "holdrix: running headless\n");
        }
    }
    if (plat::AutomationActive()) plat::StartAutomationWatchdog(EndStuckRun);
    int code = WinMain(nullptr, nullptr, "", 0);
    plat::StopAutomationWatchdog();
    plat::RemoveX11Backend();
    if (plat::AutomationFailed()) {
        SayAbandonment(plat::AutomationError());
        if (code == 0) code = plat::AutomationExitCode();
    }
    std::string unwritten;
    if (!recordPath.empty() && !WriteRecord(recordPath, &unwritten)) {
        std::fprintf(stderr, "holdrix: cannot write the record: %s\n", unwritten.c_str());
        if (code == 0) code = 1;
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) { return RunTool(argc, argv, kUsage, HoldrixMain); }
