// hx-evaluate [--work FOLDER] DIR RECORD...: the beat-by-beat figures of the analysis on
// WFDB records. For each record DIR/RECORD it makes a recording (hx-wfdb2rec), analyses it
// (hx-analyse) and compares the result with the record's reference beats (the comparison
// of hx-beatcmp: 150 ms, the first five minutes left out) and its fibrillation marks with
// the record's rhythm annotations (the durations of hx-afcmp), using the tools that lie
// beside it. Prints one line per record as it is done and a gross line whose figures come
// from the summed counts and durations (not a mean of the records' percentages):
//   record beats | QRS TP FN FP Se +P | VEB TP FN FP Se +P | SVEB TP FN FP Se +P |
//   AF reference seconds, detected seconds, Se, +P
// The files go to FOLDER/RECORD/ with --work (kept), else to a temporary folder removed at
// the end. Exit status 0 when every record was evaluated, 1 when one failed (the gross line
// then covers the others), 2 on a usage error.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/afcmp/af_episodes.h"
#include "tools/beatcmp/beat_compare.h"
#include "tools/tool_exit.h"
#include "tools/tool_options.h"

namespace fs = std::filesystem;

namespace {

// Runs program with args in folder, its output and errors into log; true on exit status 0.
bool RunTool(const fs::path& program, const std::vector<std::string>& args, const fs::path& folder,
             const fs::path& log, std::string* error) {
    std::vector<char*> argv;
    std::string name = program.string();
    argv.push_back(name.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        *error = std::string("cannot start ") + name + ": " + std::strerror(errno);
        return false;
    }
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        if (!std::freopen(log.c_str(), "a", stdout) || !std::freopen(log.c_str(), "a", stderr)) _exit(126);
        execv(name.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) {
            *error = std::string("lost ") + name + ": " + std::strerror(errno);
            return false;
        }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    std::string tail = text.str();
    if (tail.size() > 600) tail = "..." + tail.substr(tail.size() - 600);
    *error = program.filename().string() + " failed" +
             (WIFEXITED(status) ? " with status " + std::to_string(WEXITSTATUS(status)) : std::string(" (signal)")) +
             (tail.empty() ? std::string() : ":\n" + tail);
    return false;
}

bool EvaluateRecord(const fs::path& bin, const fs::path& dir, const std::string& record, const fs::path& work,
                    BEAT_COMPARISON* out, AF_DURATION* af, std::string* error) {
    const fs::path folder = work / record;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        *error = "cannot make " + folder.string() + ": " + ec.message();
        return false;
    }
    const fs::path log = folder / "tools.log";
    const fs::path source = fs::absolute(dir / record);
    if (!RunTool(bin / "hx-wfdb2rec", {source.string(), "."}, folder, log, error)) return false;
    const std::string recording = record + ".X00";
    if (!RunTool(bin / "hx-analyse", {recording}, folder, log, error)) return false;
    const std::string result = (folder / (record + ".Y00")).string();
    if (!CompareResultFile(result, (folder / (record + ".ref")).string(), out, error)) return false;
    std::vector<WFDB_ANNOTATION> annotations;
    double frequency = 0;
    long samples = 0;
    ANALYSIS_FILE_HEADER h;
    std::vector<BEAT_LIST_ENTRY> list;
    if (!ReadRecordRhythm(source.string(), &annotations, &frequency, &samples, error) ||
        !ReadBeatList(result, &h, &list, error))
        return false;
    std::vector<std::int64_t> positions;
    std::vector<bool> marked;
    FibrillationMarksOf(list, &positions, &marked);
    *af = CompareAfDurations(annotations, frequency, positions, marked);
    return true;
}

void PrintLine(const std::string& name, const BEAT_COMPARISON& c, const AF_DURATION& af) {
    const long fn = c.referenceBeats - c.matched, fp = c.detectedBeats - c.matched;
    const long vfn = c.referenceV - c.matchedV, vfp = c.detectedV - c.matchedV;
    const long sfn = c.referenceS - c.matchedS, sfp = c.detectedS - c.matchedS;
    std::printf("%-8s %6ld | %6ld %5ld %5ld %7s %7s | %5ld %5ld %5ld %7s %7s | %5ld %5ld %5ld %7s %7s | %7.1f %7.1f %7s %7s\n",
                name.c_str(), c.referenceBeats, c.matched, fn, fp, Percent(c.matched, c.referenceBeats).c_str(),
                Percent(c.matched, c.detectedBeats).c_str(), c.matchedV, vfn, vfp,
                Percent(c.matchedV, c.referenceV).c_str(), Percent(c.matchedV, c.detectedV).c_str(), c.matchedS, sfn,
                sfp, Percent(c.matchedS, c.referenceS).c_str(), Percent(c.matchedS, c.detectedS).c_str(),
                static_cast<double>(af.reference) / 125, static_cast<double>(af.detected) / 125,
                Percent(af.overlap, af.reference).c_str(), Percent(af.overlap + af.flutterOverlap, af.detected).c_str());
    std::fflush(stdout);
}

}  // namespace

const ToolUsage kUsage = {"usage: hx-evaluate [--work FOLDER] DIR RECORD...  (e.g. ../shared/data/mitdb 100 119)",
                          "Converts, analyses and compares WFDB records, and prints the beat-by-beat and AF figures."};

static int ToolMain(int argc, char** argv) {
    std::string workOption;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--work") == 0 && i + 1 < argc) workOption = argv[++i];
        else words.push_back(argv[i]);
    }
    if (words.size() < 2) {
        return UsageError(kUsage);
    }
    std::error_code ec;
    const fs::path bin = fs::read_symlink("/proc/self/exe", ec).parent_path();
    if (ec) {
        std::fprintf(stderr, "hx-evaluate: cannot find its own folder: %s\n", ec.message().c_str());
        return 1;
    }
    fs::path work;
    bool temporary = workOption.empty();
    if (temporary) {
        fs::path folder;
        if (!TemporaryFolder("hx-evaluate", &folder)) return 1;
        std::string pattern = (folder / "hx-evaluate-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "hx-evaluate: cannot make a temporary folder: %s\n", std::strerror(errno));
            return 1;
        }
        work = pattern;
    } else {
        work = fs::absolute(workOption);
    }
    const fs::path dir = words[0];
    std::printf("%-8s %6s | %6s %5s %5s %7s %7s | %5s %5s %5s %7s %7s | %5s %5s %5s %7s %7s | %7s %7s %7s %7s\n",
                "record", "beats", "QRS TP", "FN", "FP", "Se", "+P", "V TP", "FN", "FP", "VSe", "V+P", "S TP", "FN", "FP",
                "SSe", "S+P", "AF ref", "AF det", "AFSe", "AF+P");
    BEAT_COMPARISON gross;
    AF_DURATION grossAf;
    int failed = 0;
    for (std::size_t i = 1; i < words.size(); ++i) {
        BEAT_COMPARISON c;
        AF_DURATION af;
        std::string error;
        if (!EvaluateRecord(bin, dir, words[i], work, &c, &af, &error)) {
            std::fprintf(stderr, "hx-evaluate: %s: %s\n", words[i].c_str(), error.c_str());
            ++failed;
            continue;
        }
        PrintLine(words[i], c, af);
        gross.Add(c);
        grossAf.Add(af);
    }
    PrintLine("gross", gross, grossAf);
    if (temporary) fs::remove_all(work, ec);
    if (failed) std::fprintf(stderr, "hx-evaluate: %d of %zu records not evaluated\n", failed, words.size() - 1);
    return failed ? 1 : 0;
}

int main(int argc, char** argv) { return ToolExitCode(RunTool(argc, argv, kUsage, ToolMain)); }
