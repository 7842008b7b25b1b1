// hx-synthrec [--minutes N] [--leads 2|3] [--rate BPM] [--v-every N] [--s-every N]
// [--af FROM-TO] [--paced] [--start HH:MM] [--st-shift UV:FROM-TO] OUTDIR NAME: writes a
// synthetic recording OUTDIR/NAME.X00 and its beats OUTDIR/NAME.ref (position and label N,
// S or V a line). --s-every N: every N-th beat premature at 70 % of the RR; --af FROM-TO:
// minutes FROM to TO in fibrillation (RR at random within +-25 %, fixed seed, no P wave but
// fibrillation waves of 4 to 9 Hz and 0.05 to 0.1 mV);
// --start sets the recording's start (03:04 unless given); --st-shift raises the ST segment
// of every beat in minutes FROM to TO by UV microvolts; --rr-sine SECONDS:MS modulates every RR
// by MS milliseconds, a sine of period SECONDS; --pause-every N:MS makes the RR after every
// N-th normal beat a pause of MS milliseconds. With --from RECORDING the minutes of
// that recording are repeated instead
// (no .ref is written).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/base/settings.h"
#include "holdrix/recordings/block_index.h"
#include "tools/output_file.h"
#include "tools/start_option.h"
#include "tools/synthrec/synthetic_recording.h"
#include "tools/tool_exit.h"
#include "tools/tool_options.h"

const ToolUsage kUsage = {"usage: hx-synthrec [--minutes N] [--leads 2|3] [--rate BPM] [--v-every N] [--s-every N] [--af FROM-TO] [--paced] [--start HH:MM] [--st-shift UV:FROM-TO] [--rr-sine SECONDS:MS] [--pause-every N:MS] [--from RECORDING] OUTDIR NAME",
                          "Writes a synthetic recording and its reference beats."};

namespace {

// A whole number from..to, all of the text; false otherwise.
bool WholeNumber(const char* text, long from, long to, int* value) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || errno != 0 || v < from || v > to) return false;
    *value = static_cast<int>(v);
    return true;
}

// The longest NAME: a folder holds names of 255 characters, and NAME.ref is written under
// NAME.ref.tmp-PID (a process number of up to seven digits) until it is whole.
constexpr std::size_t kLongestName = 255 - 16;

// The largest ST shift in microvolts, either way: the signal holds about 3.5 mV each way.
constexpr int kLargestStShift = 3000;

// An option's value the tool does not take: what it takes and the value given, exit 2.
int Refused(const std::string& takes, const char* given) {
    std::fprintf(stderr, "hx-synthrec: %s, not \"%s\"\n", takes.c_str(), given);
    return 2;
}

}  // namespace

static int ToolMain(int argc, char** argv) {
    SYNTHETIC_OPTIONS o;
    std::vector<std::string> rest;
    std::string from;
    const char* af = nullptr;
    const char* stShift = nullptr;
    // The numeric options with the values each takes; a value out of them is a usage error.
    const struct {
        const char* name;
        int* field;
        long from, to;
        const char* takes;
    } numbers[] = {
        {"--minutes", &o.minutes, 1, 1 << 30, "a number of minutes from 1"},
        {"--leads", &o.leads, 2, 3, "2 or 3"},
        {"--rate", &o.rate, 20, 250, "beats a minute, 20 to 250"},
        {"--v-every", &o.ventricularEvery, 0, 1 << 30, "a number of beats from 0"},
        {"--s-every", &o.supraEvery, 0, 1 << 30, "a number of beats from 0"},
    };
    for (int i = 1; i < argc; ++i) {
        bool numeric = false;
        for (const auto& n : numbers) {
            if (std::strcmp(argv[i], n.name) != 0 || i + 1 >= argc) continue;
            numeric = true;
            if (!WholeNumber(argv[++i], n.from, n.to, n.field)) {
                return Refused(std::string(n.name) + " takes " + n.takes, argv[i]);
            }
        }
        if (numeric) continue;
        if (std::strcmp(argv[i], "--af") == 0 && i + 1 < argc) {
            char end = 0;
            if (std::sscanf(argv[++i], "%d-%d%c", &o.afFrom, &o.afTo, &end) != 2 || o.afFrom < 0 || o.afTo <= o.afFrom) {
                return Refused("--af takes FROM-TO minutes, FROM below TO", argv[i]);
            }
            af = argv[i];
        }
        else if (std::strcmp(argv[i], "--paced") == 0) o.paced = true;
        else if (std::strcmp(argv[i], "--from") == 0 && i + 1 < argc) from = argv[++i];
        else if (std::strcmp(argv[i], "--start") == 0 && i + 1 < argc) {
            if (!ParseStartOption(argv[++i], &o.startHour, &o.startMinute))
                return Refused("--start takes HH:MM, 00:00 to 23:59", argv[i]);
        } else if (std::strcmp(argv[i], "--st-shift") == 0 && i + 1 < argc) {
            char end = 0;
            if (std::sscanf(argv[++i], "%d:%d-%d%c", &o.stShiftMicrovolts, &o.stShiftFrom, &o.stShiftTo, &end) != 3 ||
                o.stShiftFrom < 0 || o.stShiftTo < o.stShiftFrom)
                return Refused("--st-shift takes UV:FROM-TO, microvolts and minutes, FROM not above TO", argv[i]);
            if (o.stShiftMicrovolts < -kLargestStShift || o.stShiftMicrovolts > kLargestStShift)
                return Refused("--st-shift takes UV from -3000 to 3000 microvolts (the signal holds about 3.5 mV each "
                               "way)",
                               argv[i]);
            stShift = argv[i];
        } else if (std::strcmp(argv[i], "--rr-sine") == 0 && i + 1 < argc) {
            char end = 0;
            if (std::sscanf(argv[++i], "%lf:%d%c", &o.rrSineSeconds, &o.rrSineMs, &end) != 2 || !(o.rrSineSeconds > 0) ||
                o.rrSineMs < 0 || o.rrSineMs > 400)
                return Refused("--rr-sine takes SECONDS:MS, a period above 0 seconds and a swing of 0 to 400 ms", argv[i]);
        } else if (std::strcmp(argv[i], "--pause-every") == 0 && i + 1 < argc) {
            char end = 0;
            if (std::sscanf(argv[++i], "%d:%d%c", &o.pauseEvery, &o.pauseMs, &end) != 2 || o.pauseEvery < 1 ||
                o.pauseMs < 1 || o.pauseMs > 8000)
                return Refused("--pause-every takes N:MS, every N-th beat from 1 and a pause of 1 to 8000 ms", argv[i]);
        } else rest.push_back(argv[i]);
    }
    if (rest.size() != 2) {
        return UsageError(kUsage);
    }
    // NAME is the stem of files in OUTDIR: a folder in it, or nothing, would be found out only
    // once the recording is written.
    if (rest[1].empty() || rest[1] == "." || rest[1] == ".." || rest[1].find('/') != std::string::npos) {
        std::fprintf(stderr, "hx-synthrec: NAME takes a file name without a folder, not \"%s\"; nothing was written\n",
                     rest[1].c_str());
        return 2;
    }
    // NAME.X00 and NAME.ref are names of the folder: a NAME they would not fit in is refused
    // before anything is written (once the recording was written and left under its dated name).
    if (rest[1].size() > kLongestName) {
        std::fprintf(stderr,
                     "hx-synthrec: NAME is %zu characters, more than the %zu its files' names leave room for (NAME.X00, "
                     "NAME.ref and its temporary name, at most 255 characters each); nothing was written\n",
                     rest[1].size(), kLongestName);
        return 2;
    }
    // The minutes of --af and --st-shift lie inside the recording: one beyond it would be
    // said as made and hold nothing.
    if (from.empty() && af && o.afTo > o.minutes)
        return Refused("--af takes FROM-TO minutes of the recording's " + std::to_string(o.minutes) + ", TO at most " +
                           std::to_string(o.minutes),
                       af);
    if (from.empty() && stShift && o.stShiftTo >= o.minutes)
        return Refused("--st-shift takes UV:FROM-TO with minutes of the recording's " + std::to_string(o.minutes) +
                           ", TO at most " + std::to_string(o.minutes - 1),
                       stShift);
    if (!OutputFolderThere("hx-synthrec", rest[0])) return 1;
    if (o.minutes > kBlockIndexRows) {
        // The format's limit: a longer file would be no recording the program can analyse.
        std::fprintf(stderr, "hx-synthrec: --minutes %d is too long: a recording holds at most 1,500 minutes (25 hours)\n",
                     o.minutes);
        return 2;
    }
    auto settings = std::make_unique<SETTINGS_TYPE>((rest[0] + "/.hx-synthrec-no.ini").c_str());
    Settings = settings.get();
    std::vector<SYNTHETIC_BEAT> beats;
    std::string error;
    const bool ok = from.empty() ? WriteSyntheticRecording(o, rest[0], rest[1], &beats, &error)
                                 : WriteRepeatedRecording(from, o.minutes, o.leads, rest[0], rest[1], &error,
                                                          o.startHour, o.startMinute);
    Settings = nullptr;
    if (!ok) {
        std::fprintf(stderr, "hx-synthrec: %s\n", error.c_str());
        return 1;
    }
    if (!from.empty()) {
        std::printf("%s/%s.X00\n", rest[0].c_str(), rest[1].c_str());
        return 0;
    }
    // The beats written whole; a recording whose beats can't be written is not left behind.
    std::string text, why;
    for (const SYNTHETIC_BEAT& b : beats) text += std::to_string(b.position) + ' ' + b.label + '\n';
    if (!WriteOutputFile(rest[0] + "/" + rest[1] + ".ref", text, &why)) {
        std::error_code ignored;
        std::filesystem::remove(rest[0] + "/" + rest[1] + ".X00", ignored);
        std::fprintf(stderr, "hx-synthrec: %s; the recording was removed\n", why.c_str());
        return 1;
    }
    std::printf("%s/%s.X00 beats=%zu\n", rest[0].c_str(), rest[1].c_str(), beats.size());
    return 0;
}

int main(int argc, char** argv) { return ToolExitCode(RunTool(argc, argv, kUsage, ToolMain)); }
