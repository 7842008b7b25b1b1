// The set-'A' and set-'B' reports of a 24-hour, 3-channel recording printed as one PDF each,
// timed: makes the recording (hx-synthrec, MINUTES minutes, default 1440, or the minutes of
// --from RECORDING repeated), analyses it (hx-analyse), then runs hx-report --times --set A
// and --set B on it and prints for each its pages, PDF size, wall and CPU time, peak memory
// and the seconds of each section (the tools beside this program in bin/).
//   hx-bench-report [MINUTES] [--from RECORDING] [--keep FOLDER]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/tool_options.h"

namespace fs = std::filesystem;

namespace {

std::string BinFolder() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "./";
    const std::string path(buffer, static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

struct Outcome {
    int status = -1;
    double wall = 0, cpu = 0;
    long peakKb = 0;
};

// Runs the program with its output into `out`; the child's own times and peak memory.
Outcome Run(const std::vector<std::string>& args, const fs::path& out) {
    Outcome o;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::FILE* f = std::fopen(out.c_str(), "w");
        if (f) dup2(fileno(f), 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) < 0) return o;
    o.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    o.cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    o.peakKb = usage.ru_maxrss;
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

std::string FileText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

const ToolUsage kUsage = {"usage: hx-bench-report [MINUTES] [--from RECORDING] [--keep FOLDER]",
                          "Times the set-A and set-B reports of a day-long 3-channel recording printed as PDF."};

static int BenchMain(int argc, char** argv) {
    int minutes = 1440;
    std::string from, keep;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--from" && i + 1 < argc) {
            from = argv[++i];
        } else if (arg == "--keep" && i + 1 < argc) {
            keep = argv[++i];
        } else if (std::atoi(arg.c_str()) > 0) {
            minutes = std::atoi(arg.c_str());
        } else {
            return UsageError(kUsage);
        }
    }
    const std::string bin = BinFolder();
    const fs::path folder = keep.empty() ? fs::temp_directory_path() / ("hx-bench-report-" + std::to_string(getpid()))
                                         : fs::path(keep);
    fs::create_directories(folder);
    const fs::path log = folder / "tool.txt";
    std::vector<std::string> make = {bin + "hx-synthrec", "--minutes", std::to_string(minutes), "--leads", "3"};
    if (!from.empty()) make.insert(make.end(), {"--from", fs::absolute(from).string()});
    make.insert(make.end(), {folder.string(), "day"});
    const fs::path recording = folder / "day.X00";
    int code = 1;
    std::printf("recording: %d minutes, 3 channels\n", minutes);
    if (Run(make, log).status != 0 || !fs::exists(recording)) {
        std::fprintf(stderr, "hx-bench-report: hx-synthrec failed: %s\n", FileText(log).c_str());
    } else if (Outcome a = Run({bin + "hx-analyse", recording.string()}, log); a.status != 0 && a.status != 3) {
        std::fprintf(stderr, "hx-bench-report: hx-analyse failed (%d)\n", a.status);
    } else {
        std::printf("analysed in %.1f s\n", a.wall);
        code = 0;
        for (const char* set : {"A", "B"}) {
            const fs::path pdf = folder / (std::string("day-report-") + set + ".pdf");
            const Outcome r = Run({bin + "hx-report", "--times", "--set", set, recording.string(), pdf.string()}, log);
            const std::string out = FileText(log);
            const std::size_t at = out.find("pages=");
            if (r.status != 0 || at == std::string::npos || !fs::exists(pdf)) {
                std::fprintf(stderr, "hx-bench-report: hx-report --set %s failed (%d): %s\n", set, r.status, out.c_str());
                code = 1;
                continue;
            }
            std::printf("report set %s: %s pages, PDF %ju bytes\n", set,
                        out.substr(at + 6, out.find('\n', at) - at - 6).c_str(),
                        static_cast<std::uintmax_t>(fs::file_size(pdf)));
            std::printf("hx-report --set %s: wall %.2f s, cpu %.2f s, peak memory %.1f MB\n", set, r.wall, r.cpu,
                        r.peakKb / 1024.0);
            // The section times hx-report measured, one line each.
            std::istringstream lines(out);
            for (std::string line; std::getline(lines, line);)
                if (line.compare(0, 5, "time ") == 0) std::printf("  %s\n", line.c_str());
        }
    }
    if (keep.empty()) fs::remove_all(folder);
    return code;
}

int main(int argc, char** argv) { return RunTool(argc, argv, kUsage, BenchMain); }
