// hx-admission: admission files and admission tables from the command line.
//   hx-admission new BASE [--date YYYY-MM-DDThh:mm:ss] FIELD=VALUE...
//       a new admission file in BASE/adm as the new-patient road writes one (at that clock
//       time), then the index; prints the file's path
//   hx-admission list BASE                 the lines of the admission list, in index order
//   hx-admission purge BASE [--today YYYY-MM-DD]
//       one purge call; prints the deleted file or "nothing to purge"
//   hx-admission show FILE                 the table of an admission file or a recording
//   hx-admission set FILE FIELD=VALUE...   changes fields of that table (a recording through
//                                          the recordings' copy-and-replace road)
// Fields: name place year month day address phone completion consent patientcode, and the
// code items by their list's name (sex weig heig race find coll cond dofd cofd icdc cope ami
// ef pm elpos icdo bp pass atc befr durr) plus group and birthyear; a multi-valued item takes
// codes separated by commas, an empty value clears the field. year and birthyear take a year
// from 1890 to the current one, month 1-12, day 1-31 (empty clears them), completion and
// consent 0 or 1; a coded field takes only codes of its list in the station's code lists (of
// BASE, or of the tree FILE lies in, else of HOLDRIX_RUNTIME or the install's template); any
// other value is refused (exit 2, nothing written). Texts are UTF-8 here and
// Windows-1250 in the files; a text with a character Windows-1250 can't hold, or with a
// control character, is refused (exit 2, nothing written). Message boxes are answered OK and
// shown on stderr.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/base/analysis_claim.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/settings.h"
#include "holdrix/patients/admission_files.h"
#include "holdrix/patients/sql_literal.h"
#include "holdrix/recordings/code_lists.h"
#include "holdrix/recordings/record_file.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/find.h"
#include "platform/kernel/paths.h"
#include "platform/ui/system_message_box.h"
#include "tools/admission_damage.h"
#include "tools/calendar_date.h"
#include "tools/runtime/analysed_input.h"
#include "tools/runtime_template.h"
#include "tools/stored_text.h"
#include "tools/tool_exit.h"
#include "tools/tool_options.h"

namespace {

const ToolUsage kUsage = {"usage: hx-admission new BASE [--date YYYY-MM-DDThh:mm:ss] FIELD=VALUE...\n"
                          "       hx-admission list BASE\n"
                          "       hx-admission purge BASE [--today YYYY-MM-DD]\n"
                          "       hx-admission show FILE\n"
                          "       hx-admission set FILE FIELD=VALUE...",
                          "Makes, lists, purges, shows and changes admission files and admission tables."};

int Usage() {
    return UsageError(kUsage);
}

struct TextField {
    const char* name;
    std::size_t offset;  // in the table
    std::size_t size;
};
const TextField kTextFields[] = {
    {"name", 5, 41},      {"place", 149, 21},  {"year", 170, 5},    {"month", 175, 3},
    {"day", 178, 3},      {"address", 67, 61}, {"phone", 128, 21},
};

struct CodeField {
    const char* name;
    std::size_t offset;
    int count;
    int list;  // the code list its codes come from; -1: none (a year, the group's own text)
};
const CodeField kCodeFields[] = {
    {"birthyear", 541, 1, -1},
    {"sex", 555, 1, kListSex},
    {"weig", 569, 1, kListWeight},
    {"heig", 583, 1, kListHeight},
    {"race", 597, 1, kListRace},
    {"coll", 611, 1, kListCollection},
    {"cond", 625, 1, kListCondition},
    {"group", 639, 1, -1},
    {"dofd", 653, 1, kListDeathDate},
    {"cofd", 667, 1, kListDeathCause},
    {"icdc", 681, 16, kListCardiacDisease},
    {"cope", 905, 6, kListCardiacOperation},
    {"find", 989, 16, kListFindings},
    {"ami", 1213, 6, kListAmi},
    {"ef", 1297, 1, kListLvef},
    {"pm", 1311, 1, kListPacemaker},
    {"icdo", 1325, 16, kListOtherDisease},
    {"bp", 1549, 2, kListBloodPressure},
    {"pass", 1605, 6, kListPassion},
    {"elpos", 1689, 1, kListElectrode},
    {"atc", 1703, 10, kListAtc},
    {"befr", 1843, 10, kListBefore},
    {"durr", 1983, 10, kListDuring},
};

// The station's code lists a coded field's value must come from, read at the first coded
// field: the first of `places` that is there (the base folder's, or those of the runtime tree
// a file lies in; then those of HOLDRIX_RUNTIME or the install's template).
struct StationCodes {
    std::vector<std::filesystem::path> places;
    bool read = false;
    std::string path, fault;  // the file read; why there are no lists
    std::unique_ptr<CODE_LISTS> lists;
};

// The code-list files to look in, after `own` (the tree's own).
std::vector<std::filesystem::path> CodePlaces(const std::filesystem::path& own) {
    std::vector<std::filesystem::path> places = {own / "ih_codes" / "codes.v01"};
    const char* named = std::getenv("HOLDRIX_RUNTIME");
    places.push_back((named && *named ? std::filesystem::path(named) : RuntimeTemplateBesideProgram()) / "ih_codes" /
                     "codes.v01");
    return places;
}

std::string ReadWholeFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const CODE_LISTS* ReadStationCodes(StationCodes* codes) {
    if (codes->read) return codes->lists.get();
    codes->read = true;
    std::error_code error;
    std::string looked;
    for (const std::filesystem::path& place : codes->places) {
        if (!std::filesystem::is_regular_file(place, error)) {
            looked += (looked.empty() ? "" : ", ") + place.string();
            continue;
        }
        codes->path = place.string();
        auto lists = std::make_unique<CODE_LISTS>();
        std::string why;
        if (!ParseCodeLists(ReadWholeFileBytes(place), lists.get(), &why)) {
            codes->fault = "the code lists " + codes->path + " are damaged: " + why;
            return nullptr;
        }
        codes->lists = std::move(lists);
        return codes->lists.get();
    }
    codes->fault = "there are no code lists to look it up in (none at " + looked + ")";
    return nullptr;
}

// False after a message when `code` of field `f` is none of its list's codes (a comment line
// is none); the code is taken in the list's form ("f" for "F"). The pacemaker's "-" (no
// pacemaker), which the admission dialog stores by itself, is always taken.
bool CodeOfItsList(const CodeField& f, std::string* code, StationCodes* codes) {
    if (f.list < 0 || (f.list == kListPacemaker && *code == "-")) return true;
    const CODE_LISTS* lists = ReadStationCodes(codes);
    if (!lists) {
        std::fprintf(stderr, "hx-admission: %s takes a code of the %s list, but %s; nothing was written\n", f.name,
                     kCodeListNames[f.list], codes->fault.c_str());
        return false;
    }
    std::string upper = *code;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const CODE_LIST_ENTRY& entry : lists->list[f.list]) {
        if (entry.kind == kCommentLine || upper != std::string(entry.code, strnlen(entry.code, sizeof entry.code)))
            continue;
        *code = upper;
        return true;
    }
    std::fprintf(stderr,
                 "hx-admission: %s takes a code of the %s list of %s, and \"%s\" is none of its codes (hx-codes dump "
                 "%s %s lists them); nothing was written\n",
                 f.name, kCodeListNames[f.list], codes->path.c_str(), code->c_str(), codes->path.c_str(),
                 kCodeListNames[f.list]);
    return false;
}

std::string Text(const std::uint8_t* p, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), size));
}

void PutText(std::uint8_t* p, std::size_t size, const std::string& text) {
    std::memset(p, 0, size);
    std::memcpy(p, text.data(), std::min(text.size(), size - 1));
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t at = text.find(separator, from);
        if (at == std::string::npos) at = text.size();
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    return parts;
}

// The fields that hold a number: the birth date as the admission dialog takes it (a year from
// 1890 to the current one, a month 1-12, a day 1-31; empty clears it), the birth-year item as
// such a year, and the completion state and research consent as the two values each has.
struct NumberField {
    const char* name;
    int low, high;  // high 0: the current year
    bool clears;    // an empty value clears the field
    const char* values;  // the two values named, for a field of 0 and 1
};
const NumberField kNumberFields[] = {
    {"year", 1890, 0, true, nullptr},  {"month", 1, 12, true, nullptr},     {"day", 1, 31, true, nullptr},
    {"birthyear", 1890, 0, true, nullptr},
    {"completion", 0, 1, false, "0 (not confirmed) or 1 (confirmed)"},
    {"consent", 0, 1, false, "0 (researchable) or 1 (not researchable)"},
};

// False after a message naming the field and the value when a number field's value is no
// number of its range; true for any other field.
bool NumberInRange(const std::string& field, const std::string& value) {
    for (const NumberField& f : kNumberFields) {
        if (field != f.name) continue;
        if (value.empty() && f.clears) return true;
        const int high = f.high ? f.high : plat::GetLocalTime().year;
        bool digits = !value.empty() && value.size() <= 4;
        for (char c : value) digits = digits && c >= '0' && c <= '9';
        const int n = digits ? std::atoi(value.c_str()) : -1;
        if (n >= f.low && n <= high) return true;
        if (f.values)
            std::fprintf(stderr, "hx-admission: %s takes %s, not \"%s\"; nothing was written\n", f.name, f.values,
                         value.c_str());
        else
            std::fprintf(stderr, "hx-admission: %s takes a number from %d to %d%s, not \"%s\"; nothing was written\n",
                         f.name, f.low, high, f.clears ? " (or nothing, to clear it)" : "", value.c_str());
        return false;
    }
    return true;
}

// Applies one FIELD=VALUE to the stored bytes of a table; false with a message when the
// field is unknown or the value does not fit.
bool SetField(std::uint8_t* t, const std::string& assignment, StationCodes* codes) {
    const std::size_t eq = assignment.find('=');
    if (eq == std::string::npos) {
        std::fprintf(stderr, "hx-admission: \"%s\" is not FIELD=VALUE\n", assignment.c_str());
        return false;
    }
    const std::string field = assignment.substr(0, eq);
    // The files hold Windows-1250: a character it has no place for is refused, not stored as
    // '?'; so is a control character.
    std::string value;
    if (!StorableText("hx-admission", field, assignment.substr(eq + 1), &value)) return false;
    if (!NumberInRange(field, value)) return false;
    for (const TextField& f : kTextFields) {
        if (field != f.name) continue;
        if (value.size() >= f.size) {
            std::fprintf(stderr, "hx-admission: %s takes at most %zu characters\n", f.name, f.size - 1);
            return false;
        }
        PutText(t + f.offset, f.size, value);
        return true;
    }
    for (const CodeField& f : kCodeFields) {
        if (field != f.name) continue;
        std::vector<std::string> given = value.empty() ? std::vector<std::string>{} : Split(value, ',');
        if (static_cast<int>(given.size()) > f.count) {
            std::fprintf(stderr, "hx-admission: %s takes at most %d codes\n", f.name, f.count);
            return false;
        }
        for (int i = 0; i < f.count; ++i) {
            std::uint8_t* item = t + f.offset + 14 * static_cast<std::size_t>(i);
            std::memset(item, 0, 14);
            if (i >= static_cast<int>(given.size())) continue;
            if (given[i].empty() || given[i].size() > 12) {
                std::fprintf(stderr, "hx-admission: a code has 1 to 12 characters (%s)\n", f.name);
                return false;
            }
            if (!CodeOfItsList(f, &given[i], codes)) return false;
            item[0] = 1;
            PutText(item + 1, 13, given[i]);
        }
        return true;
    }
    if (field == "completion" || field == "consent") {
        const int n = std::atoi(value.c_str());  // 0 or 1, checked above
        if (field == "completion") {
            t[0] = static_cast<std::uint8_t>(n);
            t[1] = t[2] = t[3] = 0;
        } else {
            t[5903] = static_cast<std::uint8_t>(n);
        }
        return true;
    }
    if (field == "patientcode") {
        if (value.size() > 10) {
            std::fprintf(stderr, "hx-admission: patientcode takes at most 10 characters, not the %zu of \"%s\"\n",
                         value.size(), value.c_str());
            return false;
        }
        t[5904] = value.empty() ? 0 : 1;
        PutText(t + 5905, 13, value);
        return true;
    }
    std::fprintf(stderr, "hx-admission: unknown field \"%s\"\n", field.c_str());
    return false;
}

void PrintTable(const std::uint8_t* t) {
    std::printf("completion=%u\n", static_cast<unsigned>(t[0] | t[1] << 8 | t[2] << 16 | t[3] << 24));
    std::printf("state=%u\n", t[4]);
    for (const TextField& f : kTextFields)
        std::printf("%s=%s\n", f.name, AnsiToUtf8(Text(t + f.offset, f.size)).c_str());
    for (const CodeField& f : kCodeFields) {
        std::string codes;
        for (int i = 0; i < f.count; ++i) {
            const std::uint8_t* item = t + f.offset + 14 * static_cast<std::size_t>(i);
            if (!item[0]) continue;
            if (!codes.empty()) codes += ',';
            codes += Text(item + 1, 13);
        }
        std::printf("%s=%s\n", f.name, AnsiToUtf8(codes).c_str());
    }
    std::printf("consent=%u\n", t[5903]);
    std::printf("patientcode=%s\n", t[5904] ? AnsiToUtf8(Text(t + 5905, 13)).c_str() : "");
    for (int k = 0; k < kDiarySlotCount; ++k) {
        DIARY_SLOT slot;
        std::memcpy(&slot, t + 2123 + 189 * k, sizeof slot);
        if (!slot.checked) continue;
        std::printf("diary%d=", k);
        const std::vector<std::string> times = ListDiaryTimes(slot);
        for (std::size_t i = 0; i < times.size(); ++i) std::printf("%s%s", i ? "," : "", times[i].c_str());
        std::printf("\n");
    }
}

std::string DateOf(std::uint32_t year, std::uint32_t day) {
    if (year == kNeverUsed) return "never";
    // Day of the year back to a date: walk the months of that year.
    const int y = static_cast<int>(year) + 1900;
    int m = 1;
    while (m < 12 && DayOfYear(y, m + 1, 1) <= static_cast<int>(day)) ++m;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, static_cast<int>(day) - DayOfYear(y, m, 1) + 1);
    return text;
}

// A date of the calendar, all of the text: 2026-02-30 is no date (the clock would carry it
// into March), and neither is one with anything behind it.
bool ParseDate(const std::string& text, plat::LocalTime* t, bool withTime) {
    int n = 0, used = -1;
    if (withTime) {
        n = std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d%n", &t->year, &t->month, &t->day, &t->hour, &t->minute,
                        &t->second, &used);
        if (n != 6) return false;
    } else {
        n = std::sscanf(text.c_str(), "%d-%d-%d%n", &t->year, &t->month, &t->day, &used);
        if (n != 3) return false;
        t->hour = 12;
    }
    return used == static_cast<int>(text.size()) && t->year >= 1901 && RealDate(t->year, t->month, t->day) &&
           t->hour >= 0 && t->hour < 24 && t->minute >= 0 && t->minute < 60 && t->second >= 0 && t->second < 60;
}

// False after a message when the birth date the table holds is no date of the calendar (31
// February) or lies after today; a date given in part is checked as far as it goes.
bool BirthDateTaken(const std::uint8_t* t) {
    auto number = [&](std::size_t offset, std::size_t size) {
        const std::string text(reinterpret_cast<const char*>(t + offset), strnlen(reinterpret_cast<const char*>(t + offset), size));
        return text.empty() ? 0 : std::atoi(text.c_str());
    };
    const int year = number(170, 5), month = number(175, 3), day = number(178, 3);
    if (!year || !month) return true;
    const plat::LocalTime today = plat::GetLocalTime();
    char given[32];
    std::snprintf(given, sizeof given, day ? "%04d-%02d-%02d" : "%04d-%02d", year, month, day);
    if (day && !RealDate(year, month, day)) {
        std::fprintf(stderr, "hx-admission: the birth date %s is no date of the calendar; nothing was written\n", given);
        return false;
    }
    const long birth = (year * 100L + month) * 100L + (day ? day : 1), now = (today.year * 100L + today.month) * 100L + today.day;
    if (birth > now) {
        std::fprintf(stderr, "hx-admission: the birth date %s lies after today (%04d-%02d-%02d); nothing was written\n",
                     given, today.year, today.month, today.day);
        return false;
    }
    return true;
}

std::unique_ptr<SETTINGS_TYPE> UseBase(const std::string& base) {
    std::string folder = base;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    auto settings = std::make_unique<SETTINGS_TYPE>((folder + "PARAMS/absent.ini").c_str());
    std::snprintf(settings->CorventaPath, sizeof settings->CorventaPath, "%s", folder.c_str());
    Settings = settings.get();
    return settings;
}

bool IsAdmissionFile(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return plat::WildcardMatch("??????????.S??", slash == std::string::npos ? path : path.substr(slash + 1));
}

int New(int argc, char** argv) {
    if (argc < 3) return Usage();
    if (!OutputFolderThere("hx-admission", argv[2])) return 1;
    auto settings = UseBase(argv[2]);
    int i = 3;
    if (i + 1 < argc && std::strcmp(argv[i], "--date") == 0) {
        plat::LocalTime t;
        if (!ParseDate(argv[i + 1], &t, true)) {
            std::fprintf(stderr,
                         "hx-admission: --date wants YYYY-MM-DDThh:mm:ss (a real month and day), not \"%s\"; nothing "
                         "was written\n",
                         argv[i + 1]);
            return 2;
        }
        plat::SetTestClock(t);
        i += 2;
    }
    auto table = std::make_unique<IH_TAB>();
    ClearAdmissionTable(table.get());
    std::uint8_t bytes[kIhTabSize];
    EncodeIhTab(*table, bytes);
    StationCodes codes;
    codes.places = CodePlaces(argv[2]);
    for (; i < argc; ++i)
        if (!SetField(bytes, argv[i], &codes)) return 2;
    if (!BirthDateTaken(bytes)) return 2;
    // The admission dialog accepts the identity before the road stores it.
    bytes[4] = 0;
    DecodeIhTab(bytes, table.get());
    std::string path;
    ADMISS_FILE_HEAD head;
    if (CreateAdmissionFile(&path, &head, *table) != 1) {
        plat::SystemMessageBox("Can't open the ADMISSION file!", "Warning");
        return 1;
    }
    if (RebuildAdmissionIndex() != 1) return 1;
    std::printf("%s\n", plat::NativePath(path).c_str());
    return 0;
}

int List(int argc, char** argv) {
    if (argc != 3) return Usage();
    auto settings = UseBase(argv[2]);
    std::vector<ADMISS_SORT_TYPE> entries;
    if (ReadAdmissionIndex(&entries) != 1) return 1;
    for (const ADMISS_SORT_TYPE& e : entries) std::printf("%s\n", AnsiToUtf8(AdmissionListLine(e.identity)).c_str());
    return 0;
}

int Purge(int argc, char** argv) {
    if (argc != 3 && argc != 5) return Usage();
    auto settings = UseBase(argv[2]);
    if (argc == 5) {
        plat::LocalTime t;
        if (std::strcmp(argv[3], "--today") != 0) return Usage();
        if (!ParseDate(argv[4], &t, false)) {
            std::fprintf(stderr,
                         "hx-admission: --today wants YYYY-MM-DD (a real month and day), not \"%s\"; nothing was "
                         "purged\n",
                         argv[4]);
            return Usage();
        }
        plat::SetTestClock(t);
    }
    std::string deleted;
    if (PurgeOldAdmissions(&deleted) == 1)
        std::printf("deleted %s\n", plat::NativePath(deleted).c_str());
    else
        std::printf("nothing to purge\n");
    return 0;
}

// Reads the table of FILE (and the head of an admission file) into `bytes`; false, said on
// stderr, when the file holds no admission.
bool ReadTable(const std::string& path, std::uint8_t* bytes, ADMISS_FILE_HEAD* head, bool* admission, bool forChange) {
    *admission = IsAdmissionFile(path);
    std::error_code error;
    if (std::filesystem::exists(path, error) && !std::filesystem::is_regular_file(path, error)) {
        std::fprintf(stderr, "hx-admission: %s is not a file\n", path.c_str());
        return false;
    }
    // An admission file's size under another name: the name is what is wrong (read as a
    // recording, it would be too short for one).
    if (!*admission && std::filesystem::file_size(path, error) == kAdmissionHeadSize + kIhTabSize && !error) {
        std::fprintf(stderr,
                     "hx-admission: %s holds no admission under this name: it has an admission file's %zu bytes, but "
                     "an admission file is named ??????????.S?? (YYMMDDhhmm.Sss) and any other file is read as a "
                     "recording; nothing was %s\n",
                     path.c_str(), kAdmissionHeadSize + kIhTabSize, forChange ? "written" : "shown");
        return false;
    }
    FileHandle h = FileOpen(path.c_str(), "rb");
    if (!h) {
        std::fprintf(stderr, "hx-admission: cannot open %s\n", path.c_str());
        return false;
    }
    std::uint8_t headBytes[kAdmissionHeadSize];
    bool ok = *admission ? FileRead(headBytes, kAdmissionHeadSize, 1, h) == 1
                         : FileSeek(h, kIhTabFileOffset, 0) == 0;
    ok = ok && FileRead(bytes, kIhTabSize, 1, h) == 1;
    // An admission file is its head and its table, nothing behind them.
    std::uint8_t more = 0;
    const bool longer = *admission && ok && FileRead(&more, 1, 1, h) == 1;
    FileClose(h);
    if (!ok || longer) {
        std::fprintf(stderr, "hx-admission: %s holds no admission: %s\n", path.c_str(),
                     longer ? "it is longer than an admission file" : "it is shorter than an admission table");
        return false;
    }
    // What is shown or changed must be an admission: a recording that is one, or a head and
    // an identity that read as a patient's (random bytes, another kind of file, do not).
    std::string damage;
    if (*admission) {
        damage = ZeroDamage(headBytes, kAdmissionHeadSize).empty() ? "" : ZeroDamage(bytes, kIhTabSize);
        if (damage.empty()) damage = HeadDamage(headBytes);
    } else {
        damage = RecordingRefusal(path, path);
    }
    if (damage.empty()) {
        auto table = std::make_unique<IH_TAB>();
        DecodeIhTab(bytes, table.get());
        damage = IdentityDamage(table->identity);
    }
    if (!damage.empty()) {
        std::fprintf(stderr, "hx-admission: %s holds no admission: %s; nothing was %s\n", path.c_str(), damage.c_str(),
                     forChange ? "written" : "shown");
        return false;
    }
    if (*admission) DecodeAdmissionHead(headBytes, head);
    return true;
}

int Show(int argc, char** argv) {
    if (argc != 3) return Usage();
    std::uint8_t bytes[kIhTabSize];
    ADMISS_FILE_HEAD head{};
    bool admission = false;
    if (!ReadTable(argv[2], bytes, &head, &admission, false)) return 1;
    if (admission) {
        std::printf("created=%s\n", DateOf(head.createdYear, head.createdDay).c_str());
        std::printf("firstuse=%s\n", DateOf(head.firstUseYear, head.firstUseDay).c_str());
    }
    PrintTable(bytes);
    return 0;
}

int Set(int argc, char** argv) {
    if (argc < 4) return Usage();
    const std::string path = argv[2];
    std::uint8_t bytes[kIhTabSize];
    ADMISS_FILE_HEAD head{};
    bool admission = false;
    // The file is held from the read to the write: a second writer waits (or is refused), so
    // neither change is written over the other.
    std::error_code unreachable;
    std::unique_ptr<CLAIM_SCOPE> claim;
    if (std::filesystem::is_regular_file(path, unreachable)) {
        claim = std::make_unique<CLAIM_SCOPE>(path.c_str(), kRewriteWaitMilliseconds);
        if (!claim->held) {
            std::fprintf(stderr, "hx-admission: %s\n", claim->refusal.c_str());
            return 1;
        }
    }
    if (!ReadTable(path, bytes, &head, &admission, true)) return 1;
    // The lists of the runtime tree the file lies in (TREE/adm/FILE, TREE/data/FILE).
    StationCodes codes;
    std::error_code error;
    codes.places = CodePlaces(std::filesystem::absolute(path, error).parent_path().parent_path());
    bool birthDate = false;
    for (int i = 3; i < argc; ++i) {
        if (!SetField(bytes, argv[i], &codes)) return 2;
        for (const char* field : {"year=", "month=", "day="}) birthDate = birthDate || std::strncmp(argv[i], field, std::strlen(field)) == 0;
    }
    if (birthDate && !BirthDateTaken(bytes)) return 2;
    if (admission) {
        auto table = std::make_unique<IH_TAB>();
        DecodeIhTab(bytes, table.get());
        return WriteAdmissionFile(path, head, *table) == 1 ? 0 : 1;
    }
    const int result = RewriteRecordThroughCopy(path.c_str(), [&](const char* copy) {
        FileHandle c = FileOpen(copy, "r+b");
        if (!c) return -1;
        const bool written = FileSeek(c, kIhTabFileOffset, 0) == 0 && FileWrite(bytes, kIhTabSize, 1, c) == 1;
        FileClose(c);
        return written ? 1 : -1;
    });
    return result == 1 ? 0 : 1;
}

}  // namespace

static int ToolMain(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "new") return New(argc, argv);
    if (command == "list") return List(argc, argv);
    if (command == "purge") return Purge(argc, argv);
    if (command == "show") return Show(argc, argv);
    if (command == "set") return Set(argc, argv);
    return Usage();
}

int main(int argc, char** argv) { return ToolExitCode(RunTool(argc, argv, kUsage, ToolMain)); }
