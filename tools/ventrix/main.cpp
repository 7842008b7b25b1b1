// hx-ventrix: the sibling monitor's side of the exchange, for tests and by hand.
//   hx-ventrix make PATH SLOT NAME[,PLACE,YYYY-MM-DD] [--per-file N] [--imported] [--closed]
//              RECORDING...    one patient's stream files under PATH from the recordings'
//                              minutes (N minutes a file, 1..10, default 10); prints each file
//   hx-ventrix list PATH       dialog 770's lines of each stream, and each patient's days
//                              (date, minutes, imported, closed) as dialog 771 shows them
//   hx-ventrix index PATH      the entries of "adm\adm_x.idx" under PATH: name, place of
//                              birth, birth date and the 14 bytes after the identity (hex)
// Texts are UTF-8 on the command line and in the output, Windows-1250 in the files; a name or
// place Windows-1250 can't hold, or with a control character, an empty name and a birth date
// that is no date of the calendar or lies after today are refused (exit 2).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "holdrix/base/ansi_text.h"
#include "holdrix/recordings/ventrix_select.h"
#include "holdrix/recordings/ventrix_stream.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/clock.h"
#include "platform/ui/system_message_box.h"
#include "tools/calendar_date.h"
#include "tools/input_file.h"
#include "tools/ventrix/ventrix_maker.h"
#include "tools/stored_text.h"
#include "tools/tool_exit.h"
#include "tools/tool_options.h"

namespace {

const ToolUsage kUsage = {"usage: hx-ventrix make PATH SLOT NAME[,PLACE,YYYY-MM-DD] [--per-file N] [--imported] [--closed] "
                          "RECORDING...\n"
                          "       hx-ventrix list PATH\n"
                          "       hx-ventrix index PATH",
                          "Makes and lists the sibling monitor's stream files and admission index."};

int Usage() {
    return UsageError(kUsage);
}

// The birth date YYYY-MM-DD, all of the text: a date of the calendar from 1890 up to today;
// false after a message otherwise.
bool BirthDate(const std::string& text, int birth[3]) {
    int used = -1;
    const plat::LocalTime today = plat::GetLocalTime();
    const bool read = text.size() == 10 && std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &birth[0], &birth[1], &birth[2], &used) == 3 &&
                      used == 10 && text[4] == '-' && text[7] == '-';
    const long date = (birth[0] * 100L + birth[1]) * 100L + birth[2], now = (today.year * 100L + today.month) * 100L + today.day;
    if (read && birth[0] >= 1890 && RealDate(birth[0], birth[1], birth[2]) && date <= now) return true;
    std::fprintf(stderr,
                 "hx-ventrix: the birth date takes YYYY-MM-DD, a date of the calendar from 1890 up to today, not "
                 "\"%s\"; nothing was written\n",
                 text.c_str());
    return false;
}

int Make(int argc, char** argv) {
    if (argc < 6) return Usage();
    VENTRIX_MAKE make;
    make.folder = argv[2];
    make.slot = std::atoi(argv[3]);
    const std::string who = argv[4];
    const std::size_t comma = who.find(',');
    if (!StorableText("hx-ventrix", "the name", who.substr(0, comma), &make.name)) return 2;
    // The monitor lists its patients by name: a stream of no name would be one no one can choose.
    if (make.name.empty()) {
        std::fprintf(stderr, "hx-ventrix: NAME is empty: the stream's patient needs a name; nothing was written\n");
        return 2;
    }
    if (comma != std::string::npos) {
        const std::string rest = who.substr(comma + 1);
        const std::size_t second = rest.find(',');
        if (!StorableText("hx-ventrix", "the place", rest.substr(0, second), &make.place)) return 2;
        if (second != std::string::npos && !BirthDate(rest.substr(second + 1), make.birth)) return 2;
    }
    for (int i = 5; i < argc; ++i) {
        if (std::strcmp(argv[i], "--per-file") == 0 && i + 1 < argc) {
            make.perFile = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--imported") == 0) {
            make.imported = true;
        } else if (std::strcmp(argv[i], "--closed") == 0) {
            make.closed = true;
        } else if (argv[i][0] == '-') {
            return Usage();
        } else {
            make.recordings.push_back(argv[i]);
        }
    }
    if (make.recordings.empty()) return Usage();
    std::vector<std::string> files;
    std::string error;
    if (!MakeVentrixStream(make, &files, &error)) {
        std::fprintf(stderr, "hx-ventrix: %s\n", error.c_str());
        return 1;
    }
    for (const std::string& f : files) std::printf("%s\n", f.c_str());
    return 0;
}

int List(const std::string& path) {
    if (ScanVentrixStreams(path) != 1) return 1;
    for (int s = 0; s < kVentrixSlotCount; ++s) {
        if (!VentrixSlots[s].inUse) continue;
        std::printf("stream %d\n", s + 1);
        for (std::size_t p = 0; p < VentrixSlots[s].patients.size(); ++p) {
            std::printf("  %s\n", AnsiToUtf8(VentrixPatientLine(VentrixSlots[s].patients[p])).c_str());
            if (LoadOneWeekTable(s, static_cast<int>(p)) != 1) return 1;
            for (int d = 0; d < kWeekDays; ++d) {
                const VENTRIX_DAY& day = OneWeek->days[d];
                if (!day.present) continue;
                std::printf("    day %d %04d.%02d.%02d. %02d:%02d minutes=%u imported=%u closed=%u\n", d + 1,
                            day.start[0] + 1900, day.start[1], day.start[2], day.start[3], day.start[4], day.minutes,
                            day.imported, OneWeek->closed);
            }
        }
    }
    FreeVentrixSelection();
    return 0;
}

std::string Field(const std::uint8_t* at, std::size_t size) {
    return AnsiToUtf8(std::string(reinterpret_cast<const char*>(at), strnlen(reinterpret_cast<const char*>(at), size)));
}

int Index(const std::string& path) {
    const std::string file = path + "/adm/adm_x.idx";
    std::string bytes, refusal;
    if (!ReadInputFile(file, &bytes, &refusal)) {
        std::fprintf(stderr, "hx-ventrix: can't read the index: %s\n", refusal.c_str());
        return 1;
    }
    if (bytes.size() < 4) {
        std::fprintf(stderr, "hx-ventrix: %s is shorter than its count\n", file.c_str());
        return 1;
    }
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::uint32_t n = GetU32(b);
    std::printf("entries %u size %zu\n", n, bytes.size());
    if (bytes.size() != 4 + static_cast<std::size_t>(n) * 191) {
        std::fprintf(stderr, "hx-ventrix: %zu bytes do not hold 4 + %u x 191\n", bytes.size(), n);
        return 1;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* e = b + 4 + static_cast<std::size_t>(i) * 191;
        std::string tail;
        for (int k = 177; k < 191; ++k) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02x", e[k]);
            tail += hex;
        }
        std::printf("%u\t%s\t%s\t%s-%s-%s\t%s\n", i + 1, Field(e + 1, 41).c_str(), Field(e + 145, 21).c_str(),
                    Field(e + 166, 5).c_str(), Field(e + 171, 3).c_str(), Field(e + 174, 3).c_str(), tail.c_str());
    }
    return 0;
}

}  // namespace

static int ToolMain(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string verb = argv[1];
    if (verb == "make") return Make(argc, argv);
    if (argc != 3) return Usage();
    if (verb == "list") return List(argv[2]);
    if (verb == "index") return Index(argv[2]);
    return Usage();
}

int main(int argc, char** argv) { return ToolExitCode(RunTool(argc, argv, kUsage, ToolMain)); }
