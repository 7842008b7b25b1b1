// hx-zelmass: makes a simulated mass-storage recorder's device folder, or tells its state.
//   ToolMain
//
// hx-zelmass --device DIR --vendor TEXT    makes DIR with its vendor text and an empty log
// hx-zelmass --device DIR --state          prints what the recorder made of its requests; a
//                                          path that is no device folder (no verify.log) is
//                                          refused, exit 1
// A drive map line "E device = DIR" puts the recorder behind drive E.
#include "tools/zelmass/mass_recorder.h"

#include <cstdio>
#include <string>

#include "tools/input_file.h"
#include "tools/tool_options.h"

namespace {

const ToolUsage kUsage = {"usage: hx-zelmass --device DIR (--vendor TEXT | --state)",
                          "Makes a simulated mass-storage recorder's device folder, or tells its state."};

int Usage(const char* message) {
    std::fprintf(stderr, "hx-zelmass: %s\n", message);
    return UsageError(kUsage);
}

}  // namespace

static int ToolMain(int argc, char** argv) {
    std::string device, vendor;
    bool have_vendor = false, state = false;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--state") {
            state = true;
        } else if (i + 1 >= argc) {
            return Usage(("missing value of " + option).c_str());
        } else if (option == "--device") {
            device = argv[++i];
        } else if (option == "--vendor") {
            vendor = argv[++i];
            have_vendor = true;
        } else {
            return Usage(("unknown option " + option).c_str());
        }
    }
    if (device.empty() || have_vendor == state) return Usage("--device and one of --vendor or --state are needed");
    if (have_vendor) {
        std::string why;
        if (SimMassCreate(device, vendor, &why)) return 0;
        std::fprintf(stderr, "hx-zelmass: %s; no device was made\n", why.c_str());
        return 1;
    }
    // Only a device folder (its request log) has a state: any other path would read as a
    // recorder that was never asked anything.
    if (const std::string refusal = InputFileRefusal(device + "/verify.log"); !refusal.empty()) {
        std::fprintf(stderr, "hx-zelmass: %s is no simulated recorder's device folder: %s\n", device.c_str(),
                     refusal.c_str());
        return 1;
    }
    SIM_MASS_STATE s = SimMassInterpret(SimMassReadLog(device));
    if (s.clock_set) std::printf("clock 0x%08X\n", s.clock);
    else std::printf("clock not set\n");
    std::printf("formats %d%s%s\n", s.formats, s.formats ? " last name " : "", s.format_name.c_str());
    std::printf("resets %d\n", s.resets);
    for (const std::string& name : s.reports) std::printf("report %s\n", name.c_str());
    std::printf("accesses %d open %d\n", s.accesses, s.open_accesses);
    std::printf("syncs %d\n", s.syncs);
    for (const std::string& problem : s.problems) std::printf("problem %s\n", problem.c_str());
    return s.problems.empty() ? 0 : 1;
}

int main(int argc, char** argv) { return RunTool(argc, argv, kUsage, ToolMain); }
