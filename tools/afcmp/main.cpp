// hx-afcmp YFILE RECORD: compares the fibrillation marks of an analysis result file with the
// rhythm annotations of a WFDB record (RECORD.hea for its rate, RECORD.atr) by duration, as
// the AF duration statistics of the standard ECG evaluation count it: the first five minutes
// are left out, the comparison ends at the last beat of the list. Detected fibrillation over
// reference flutter is not held against the positive predictivity. Prints one line:
//   ref_af=S det_af=S overlap=S flutter_overlap=S AFSe=xx.xx AF+P=xx.xx af_beats=N of M
// (durations in seconds; "-" when there is nothing to count). With --pool FILE the line's
// durations are also appended to FILE; hx-afcmp --pooled FILE prints the pooled line of all
// the lines in FILE. hx-afcmp --reference-beats RECORD runs the fibrillation marks over the
// record's reference beats and labels instead of reading a result file, and compares them
// the same way: the marks as they are when detection and classification make no mistake.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "holdrix/analysis/beats/beat_list_reader.h"
#include "tools/afcmp/af_episodes.h"
#include "tools/input_file.h"
#include "tools/output_file.h"
#include "tools/tool_exit.h"
#include "tools/tool_options.h"

namespace {

std::string Percent(std::int64_t part, std::int64_t whole) {
    if (whole == 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", 100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return text;
}

void PrintLine(const AF_DURATION& t, const char* tail) {
    std::printf("ref_af=%.1f det_af=%.1f overlap=%.1f flutter_overlap=%.1f AFSe=%s AF+P=%s%s\n", t.reference / 125.0,
                t.detected / 125.0, t.overlap / 125.0, t.flutterOverlap / 125.0, Percent(t.overlap, t.reference).c_str(),
                Percent(t.overlap + t.flutterOverlap, t.detected).c_str(), tail);
}

int Pooled(const std::string& path) {
    if (const std::string refusal = InputRefusal(path); !refusal.empty()) {
        std::fprintf(stderr, "hx-afcmp: %s\n", refusal.c_str());
        return 1;
    }
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "hx-afcmp: cannot open %s\n", path.c_str());
        return 1;
    }
    AF_DURATION sum;
    std::string line;
    int records = 0;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        AF_DURATION t;
        std::string name;
        if (!(f >> name >> t.reference >> t.detected >> t.overlap >> t.flutterOverlap)) continue;
        sum.Add(t);
        ++records;
    }
    // A file without one record's line pools nothing.
    if (records == 0) {
        std::fprintf(stderr, "hx-afcmp: %s holds no record's line (NAME and four durations, as --pool writes them): "
                             "nothing was pooled\n", path.c_str());
        return 1;
    }
    char tail[48];
    std::snprintf(tail, sizeof tail, " records=%d", records);
    PrintLine(sum, tail);
    return 0;
}

// The record's line added to the pool file: the file is written anew with the line behind
// what it held, so that a full disk leaves it as it was and is told.
int AddToPool(const std::string& pool, const std::string& name, const AF_DURATION& t) {
    std::string bytes, why;
    if (std::filesystem::exists(pool) && !ReadInputFile(pool, &bytes, &why)) {
        std::fprintf(stderr, "hx-afcmp: the pool %s; the line was not added\n", why.c_str());
        return 1;
    }
    std::ostringstream line;
    line << name << ' ' << t.reference << ' ' << t.detected << ' ' << t.overlap << ' ' << t.flutterOverlap << '\n';
    if (!WriteOutputFile(pool, bytes + line.str(), &why)) {
        std::fprintf(stderr, "hx-afcmp: %s; the pool was left as it was and the line not added\n", why.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

const ToolUsage kUsage = {"usage: hx-afcmp [--pool FILE] YFILE RECORD | hx-afcmp [--pool FILE] --reference-beats RECORD | "
                          "hx-afcmp --pooled FILE",
                          "Compares the fibrillation marks of an analysis result with a WFDB record's rhythm annotations."};

static int ToolMain(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--pooled") == 0) return Pooled(argv[2]);
    std::string pool;
    bool referenceBeats = false;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pool") == 0 && i + 1 < argc)
            pool = argv[++i];
        else if (std::strcmp(argv[i], "--reference-beats") == 0)
            referenceBeats = true;
        else
            rest.push_back(argv[i]);
    }
    if (rest.size() != (referenceBeats ? 1u : 2u)) {
        return UsageError(kUsage);
    }
    // A pool the line can't be added to is told before the comparison, not after it.
    if (const std::string refusal = OutputFileRefusal(pool); !pool.empty() && !refusal.empty()) {
        std::fprintf(stderr, "hx-afcmp: the pool %s; nothing was compared\n", refusal.c_str());
        return 1;
    }
    if (!pool.empty() && !OutputFileFolderThere("hx-afcmp", pool)) return 1;
    const std::string recordPath = rest.back();
    std::vector<WFDB_ANNOTATION> annotations;
    std::string error;
    double frequency = 0;
    long samples = 0;
    if (!ReadRecordRhythm(recordPath, &annotations, &frequency, &samples, &error)) {
        std::fprintf(stderr, "hx-afcmp: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::int64_t> positions;
    std::vector<bool> marked;
    if (referenceBeats) {
        // The fibrillation marks of the analysis over the cardiologists' beats and labels:
        // what the marks give when detection and classification make no mistake.
        std::vector<RHYTHM_ENTRY> entries = ReferenceBeatEntries(annotations, frequency, &positions);
        SFIB_VALUES values;
        values.minutes = static_cast<int>(static_cast<double>(samples) / frequency / 60);
        SfibMarksAndLabels(entries, values);
        for (const RHYTHM_ENTRY& e : entries) marked.push_back((e.flags & kEntryMarked) != 0);
    } else {
        ANALYSIS_FILE_HEADER h;
        std::vector<BEAT_LIST_ENTRY> list;
        if (!ReadBeatList(rest[0], &h, &list, &error)) {
            std::fprintf(stderr, "hx-afcmp: %s\n", error.c_str());
            return 1;
        }
        FibrillationMarksOf(list, &positions, &marked);
    }
    int markedCount = 0;
    for (bool m : marked) markedCount += m ? 1 : 0;
    const AF_DURATION t = CompareAfDurations(annotations, frequency, positions, marked);
    char tail[64];
    std::snprintf(tail, sizeof tail, " af_beats=%d of %zu", markedCount, marked.size());
    PrintLine(t, tail);
    if (!pool.empty()) return AddToPool(pool, rest[0], t);
    return 0;
}

int main(int argc, char** argv) { return ToolExitCode(RunTool(argc, argv, kUsage, ToolMain)); }
