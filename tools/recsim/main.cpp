// hx-recsim: the simulated recorders.
//   hx-recsim make --kind cvr4|cvr5|oka|brevel [--open] [--damage N] [--damage-minutes M[-M]]
//                  [--pull-at PERCENT] [--rate N] [--recorder NUMBER] [--status 8900|8915] [--full]
//                  FOLDER FILE...
//       cvr4, cvr5: each recording becomes one record of the recorder in FOLDER; --open
//       leaves the last record open, --damage spoils N frames spread over the records,
//       --damage-minutes every frame of those minutes (from 0, counted on over the records:
//       a CVR-5 frame one bit changed, a CVR-4 frame's bytes 0xA0); --rate: sectors a second
//       oka: the one recording becomes the Oka-I recorder's memory (channels 1 and 2, whole
//       minutes); --rate: memory bytes a second
//       brevel: the file's bytes become the Brevel memory image behind the ready status
//       --status (8900: base 0x10000, 8915: base 0x20000), its end address set; --full
//       fills the memory to its top and sets the end to 0xFFFFFFFF
//       --pull-at pulls the cable when a read reaches that share of a record or of the data
//   hx-recsim state FOLDER
//       the clock set, the programmed patient and the sectors read
// A program reaches the recorder through its device layers when HOLDRIX_RECORDER_SIM=FOLDER.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/recsim/ezusb_maker.h"
#include "tools/input_file.h"
#include "tools/recsim/sim_maker.h"
#include "tools/tool_exit.h"
#include "tools/tool_options.h"

namespace {

const ToolUsage kUsage = {"usage: hx-recsim make --kind cvr4|cvr5|oka|brevel [--open] [--damage N] [--damage-minutes M[-M]]\n"
                          "                      [--pull-at PERCENT] [--rate N] [--recorder NUMBER] [--status 8900|8915] [--full]\n"
                          "                      FOLDER FILE...\n"
                          "       hx-recsim state FOLDER",
                          "Makes a simulated recorder folder, or shows its state."};

int Usage() {
    return UsageError(kUsage);
}

bool Number(const char* text, long low, long high, long* out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < low || v > high) return false;
    *out = v;
    return true;
}

int MakeEzusb(const std::string& kind, const SIM_MAKE_OPTIONS& o, const EZ_MAKE_OPTIONS& ez, const std::vector<std::string>& rest) {
    if (rest.size() != 2) return Usage();
    std::string error;
    if (kind == "oka") {
        SIM_RECORD record;
        int minutes = 0;
        if (!ReadRecordingForSim(rest[1], &record, &error) || !MakeOkaRecorder(rest[0], ez, record, &error, &minutes)) {
            std::fprintf(stderr, "hx-recsim: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s: Oka-I recorder %u, %d minute(s)\n", rest[0].c_str(), o.recorderNumber, minutes);
        return 0;
    }
    std::string bytes, refusal;
    if (!ReadInputFile(rest[1], &bytes, &refusal)) {
        std::fprintf(stderr, "hx-recsim: %s; no device was made\n", refusal.c_str());
        return 1;
    }
    const std::vector<std::uint8_t> image(bytes.begin(), bytes.end());
    std::vector<std::uint8_t> stored;
    if (!MakeBrevelDevice(rest[0], ez, image, &error, &stored)) {
        std::fprintf(stderr, "hx-recsim: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: Brevel memory device, status %x, image of %zu bytes\n", rest[0].c_str(), ez.status, stored.size());
    return 0;
}

int Make(int argc, char** argv) {
    SIM_MAKE_OPTIONS o;
    EZ_MAKE_OPTIONS ez;
    std::string kind;
    bool haveKind = false;
    std::vector<std::string> rest;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        long v = 0;
        auto value = [&](long low, long high) {
            if (i + 1 >= argc || !Number(argv[i + 1], low, high, &v)) {
                std::fprintf(stderr, "hx-recsim: %s needs a number from %ld to %ld%s%s%s\n", a.c_str(), low, high,
                             i + 1 < argc ? ", not \"" : "", i + 1 < argc ? argv[i + 1] : "", i + 1 < argc ? "\"" : "");
                return false;
            }
            ++i;
            return true;
        };
        if (a == "--kind" && i + 1 < argc) {
            kind = argv[++i];
            if (kind != "cvr4" && kind != "cvr5" && kind != "oka" && kind != "brevel") return Usage();
            o.kind = kind == "cvr5" ? StreamKind::Cvr5 : StreamKind::Cvr4;
            haveKind = true;
        } else if (a == "--status" && i + 1 < argc) {
            const std::string st = argv[++i];
            if (st != "8900" && st != "8915") return Usage();
            ez.status = st == "8900" ? 0x8900 : 0x8915;
        } else if (a == "--full") {
            ez.full = true;
        } else if (a == "--open") {
            o.openLast = true;
        } else if (a == "--damage") {
            if (!value(0, 1000000)) return 2;
            o.damage = static_cast<int>(v);
        } else if (a == "--damage-minutes" && i + 1 < argc) {
            // M or M-M: minutes from 0.
            const std::string span = argv[++i];
            const std::size_t dash = span.find('-');
            long from = 0, to = 0;
            if (!Number(span.substr(0, dash).c_str(), 0, 100000, &from) ||
                !Number(dash == std::string::npos ? span.c_str() : span.c_str() + dash + 1, from, 100000, &to)) {
                std::fprintf(stderr, "hx-recsim: --damage-minutes takes a minute or a span of minutes (\"3\", \"0-4\"), not \"%s\"\n",
                             span.c_str());
                return 2;
            }
            o.damageFromMinute = static_cast<int>(from);
            o.damageToMinute = static_cast<int>(to);
        } else if (a == "--pull-at") {
            if (!value(0, 100)) return 2;
            o.pullAtPercent = ez.pullAtPercent = static_cast<int>(v);
        } else if (a == "--rate") {
            // A rate of 0 is no rate: the recorder would hand out its memory at once.
            if (!value(1, 100000000)) return 2;
            o.rate = static_cast<int>(v);
            ez.rate = v;
        } else if (a == "--recorder") {
            if (!value(0, 65535)) return 2;
            o.recorderNumber = ez.recorderNumber = static_cast<std::uint16_t>(v);
        } else if (a.rfind("--", 0) == 0) {
            return Usage();
        } else {
            rest.push_back(a);
        }
    }
    if (!haveKind || rest.size() < 2) return Usage();
    if (kind == "oka" || kind == "brevel") return MakeEzusb(kind, o, ez, rest);
    std::vector<SIM_RECORD> records(rest.size() - 1);
    std::string error;
    for (std::size_t i = 1; i < rest.size(); ++i)
        if (!ReadRecordingForSim(rest[i], &records[i - 1], &error)) {
            std::fprintf(stderr, "hx-recsim: %s\n", error.c_str());
            return 1;
        }
    long frames = 0;
    if (!MakeSimRecorder(rest[0], o, records, &error, &frames)) {
        std::fprintf(stderr, "hx-recsim: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %s recorder %u, %zu record(s), %ld frames\n", rest[0].c_str(), o.kind == StreamKind::Cvr5 ? "CVR-5" : "CVR-4",
                o.recorderNumber, records.size(), frames);
    std::ifstream ini(rest[0] + "/recorder.ini");
    std::string line;
    while (std::getline(ini, line))
        if (line.rfind("record ", 0) == 0) std::printf("  sectors %s\n", line.c_str() + 7);
    return 0;
}

int State(const char* folder) {
    if (!std::ifstream(std::string(folder) + "/recorder.ini")) {
        std::fprintf(stderr, "hx-recsim: %s is not a simulated recorder folder\n", folder);
        return 1;
    }
    std::ifstream in(std::string(folder) + "/state.txt");
    std::string clock = "not set", patient = "not programmed", sectors = "0";
    std::string key;
    while (in >> key) {
        std::string rest;
        std::getline(in, rest);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        if (key == "clock") clock = rest;
        else if (key == "patient") patient = rest;
        else if (key == "sectors-read") sectors = rest;
    }
    std::printf("clock        %s\n", clock.c_str());
    std::printf("patient      %s\n", patient.c_str());
    std::printf("sectors read %s\n", sectors.c_str());
    return 0;
}

}  // namespace

static int ToolMain(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "make") == 0) return Make(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "state") == 0) return State(argv[2]);
    return Usage();
}

int main(int argc, char** argv) { return ToolExitCode(RunTool(argc, argv, kUsage, ToolMain)); }
