// hx-recprogram cvr4|cvr5 FILE: programs the recorder with the admission of FILE (an
// admission file: a 16-byte head and the 6,103-byte table; or a recording, whose table
// stands at offset 1264) and prints the time block and the patient entry in hex. A file that
// holds no admission (a head whose dates are no dates, an identity whose texts have no end,
// hold control characters or a birth date of more than digits) is refused. A failure prints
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
#include "tools/tool_exit.h"
#include "tools/tool_options.h"

namespace {

void PrintHex(const char* label, const std::uint8_t* bytes, std::size_t n) {
    std::printf("%s", label);
    for (std::size_t i = 0; i < n; ++i) std::printf("%s%02X", i && i % 24 == 0 ? "\n              " : i ? " " : "", bytes[i]);
    std::printf("\n");
}

// What makes an admission file's head no head: a creation or first-use date after 2099 or
// past the year's last day (first use may be "never": both words all ones).
std::string HeadDamage(const std::uint8_t* bytes) {
    ADMISS_FILE_HEAD head;
    DecodeAdmissionHead(bytes, &head);
    auto date = [](std::uint32_t year, std::uint32_t day) { return year <= 199 && day <= 365; };
    if (!date(head.createdYear, head.createdDay)) return "its creation date is no date";
    const bool never = head.firstUseYear == kNeverUsed && head.firstUseDay == kNeverUsed;
    if (!never && !date(head.firstUseYear, head.firstUseDay)) return "its first-use date is no date";
    return {};
}

// What makes an identity block no patient's: a text without its terminator or with a control
// character, or a birth date field that holds anything but digits.
std::string IdentityDamage(const PATIENT_IDENTITY& p) {
    const struct {
        const char* name;
        const char* text;
        std::size_t size;
        bool digits;
    } fields[] = {
        {"name", p.name, sizeof p.name, false},
        {"second ID", p.secondId, sizeof p.secondId, false},
        {"address", p.address, sizeof p.address, false},
        {"phone", p.phone, sizeof p.phone, false},
        {"place of birth", p.birthPlace, sizeof p.birthPlace, false},
        {"birth year", p.birthYear, sizeof p.birthYear, true},
        {"birth month", p.birthMonth, sizeof p.birthMonth, true},
        {"birth day", p.birthDay, sizeof p.birthDay, true},
    };
    for (const auto& f : fields) {
        const std::size_t n = strnlen(f.text, f.size);
        if (n == f.size) return std::string("the ") + f.name + " has no end";
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(f.text[i]);
            if (c < 0x20 || c == 0x7F || (f.digits && (c < '0' || c > '9')))
                return std::string("the ") + f.name + (f.digits ? " holds more than digits" : " holds control characters");
        }
    }
    return {};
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
    std::ifstream in(argv[2], std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        std::fprintf(stderr, "hx-recprogram: cannot read %s\n", argv[2]);
        return 1;
    }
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
    std::string damage = at == kAdmissionHeadSize ? HeadDamage(bytes.data()) : "";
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
