// hx-recprogram cvr4|cvr5 FILE: programs the recorder with the admission of FILE (an
// admission file: a 16-byte head and the 6,103-byte table; or a recording, whose table
// stands at offset 1264) and prints the time block and the patient entry in hex. A file that
// holds no admission (an admission file of zeros only, a head whose dates are no dates, an
// identity whose texts have no end, hold control characters or a birth date of more than
// digits) is refused. A failure prints
// why and exits 1. The recorder is reached through the device layers
// (HOLDRIX_RECORDER_SIM names a simulated one).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "holdrix/patients/admission_files.h"
#include "holdrix/patients/recorder_programming.h"
#include "holdrix/recordings/recorder_download.h"
#include "tools/admission_damage.h"
#include "tools/input_file.h"
#include "tools/tool_exit.h"
#include "tools/tool_options.h"

namespace {

void PrintHex(const char* label, const std::uint8_t* bytes, std::size_t n) {
    std::printf("%s", label);
    for (std::size_t i = 0; i < n; ++i) std::printf("%s%02X", i && i % 24 == 0 ? "\n              " : i ? " " : "", bytes[i]);
    std::printf("\n");
}

}  // namespace

const ToolUsage kUsage = {"usage: hx-recprogram cvr4|cvr5 FILE",
                          "Programs a recorder with the admission of a file."};

static int ToolMain(int argc, char** argv) {
    if (argc != 3 || (std::string(argv[1]) != "cvr4" && std::string(argv[1]) != "cvr5")) {
        return UsageError(kUsage);
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(argv[2], error)) {
        std::fprintf(stderr, "hx-recprogram: %s is not a file\n", argv[2]);
        return 1;
    }
    std::string read, refusal;
    if (!ReadInputFile(argv[2], &read, &refusal)) {
        std::fprintf(stderr, "hx-recprogram: %s; the recorder was not programmed\n", refusal.c_str());
        return 1;
    }
    const std::vector<std::uint8_t> bytes(read.begin(), read.end());
    std::size_t at = 0;
    if (bytes.size() == kAdmissionHeadSize + kIhTabSize)
        at = kAdmissionHeadSize;
    else if (bytes.size() >= static_cast<std::size_t>(kIhTabFileOffset) + kIhTabSize)
        at = static_cast<std::size_t>(kIhTabFileOffset);
    else {
        std::fprintf(stderr, "hx-recprogram: %s is neither an admission file nor a recording (%zu bytes)\n", argv[2], bytes.size());
        return 1;
    }
    IH_TAB table;
    DecodeIhTab(bytes.data() + at, &table);
    // Zeros only are no admission: a cleared table holds its identity state 255.
    std::string damage = at == kAdmissionHeadSize ? ZeroDamage(bytes.data(), bytes.size())
                         : ZeroDamage(bytes.data() + at, kIhTabSize).empty() ? ""
                                                                             : "its admission table is all zeros";
    if (damage.empty() && at == kAdmissionHeadSize) damage = HeadDamage(bytes.data());
    if (damage.empty()) damage = IdentityDamage(table.identity);
    if (!damage.empty()) {
        std::fprintf(stderr, "hx-recprogram: %s holds no admission: %s; the recorder was not programmed\n", argv[2],
                     damage.c_str());
        return 1;
    }

    const bool cvr5 = std::string(argv[1]) == "cvr5";
    std::uint8_t clock[kClockValueSize];
    std::uint8_t entry[kRecorderPatientEntrySize];
    const int result = ProgramRecorderWithAdmission(table, cvr5, clock, entry);
    const std::string why = LastRecorderLinkMessage();
    if (result != 1 || !why.empty()) {
        std::fprintf(stderr, "hx-recprogram: the recorder was not programmed: %s\n", why.empty() ? "unknown reason" : why.c_str());
        return 1;
    }
    PrintHex("time block    ", clock, sizeof clock);
    PrintHex("patient entry ", entry, sizeof entry);
    return 0;
}

int main(int argc, char** argv) { return ToolExitCode(RunTool(argc, argv, kUsage, ToolMain)); }
