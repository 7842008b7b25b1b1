// The code lists as text.
//   Trim, ParseNumber, ParseCodeListText
#include "holdrix/patients/code_list_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads the text form of the code lists into CODE_LISTS, line by line, and stops at the first
// error. Each line is trimmed, which also drops the carriage return of Windows line ends. A
// heading then selects the current list and any other line is cut at its bars, checked and
// appended to that list. The lists are cleared first and filled as the lines are read, so after a
// false result they may hold part of the text.
std::string Trim(const std::string& text) {
    std::size_t from = 0, to = text.size();
    while (from < to && (text[from] == ' ' || text[from] == '\t')) ++from;
    while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t' || text[to - 1] == '\r')) --to;
    return text.substr(from, to - from);
}

// Accepts digits only, so a sign or an inner blank is refused. Five digits cannot overflow a long,
// and the limit is checked afterwards: "65535" passes for a maximum of 65535, "70000" does not.
bool ParseNumber(const std::string& text, long max, long* value) {
    if (text.empty() || text.size() > 5) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    *value = std::strtol(text.c_str(), nullptr, 10);
    return *value <= max;
}

}  // namespace

bool ParseCodeListText(const std::string& text, CODE_LISTS* lists, std::string* error) {
    std::memset(&lists->head, 0, sizeof lists->head);
    for (auto& list : lists->list) list.clear();
    int current = -1;
    int lineNumber = 0;
    std::size_t from = 0;
    auto fail = [&](const std::string& why) {
        *error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trim(text.substr(from, end - from));
        from = end + 1;
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            char name[16] = {};
            int k = -1;
            char close = 0;
            // For "[9 ICDC]" the scan gives k = 9, name "ICDC" and close ']'. A name of more than
            // 15 letters leaves a letter in close and is refused.
            if (std::sscanf(line.c_str(), "[%d %15[A-Z]%c", &k, name, &close) != 3 || close != ']' ||
                line.back() != ']')
                return fail("a list opens as [k NAME]");
            // Since current starts at -1, the first heading must be list 0. Demanding the next
            // number each time rules out both gaps and repeats.
            if (k != current + 1 || k >= kCodeListCount) return fail("list " + std::to_string(current + 1) + " expected");
            if (std::strcmp(name, kCodeListNames[k]) != 0)
                return fail(std::string("list ") + std::to_string(k) + " is named " + kCodeListNames[k]);
            current = k;
            continue;
        }
        if (current < 0) return fail("an entry before the first list");
        std::string fields[5];
        std::size_t at = 0;
        // Five bars end the first five fields, and the rest of the line is the description, which
        // may therefore contain further bars.
        for (std::string& f : fields) {
            const std::size_t bar = line.find('|', at);
            if (bar == std::string::npos) return fail("an entry has six fields separated by '|'");
            f = Trim(line.substr(at, bar - at));
            at = bar + 1;
        }
        const std::string description = Trim(line.substr(at));
        CODE_LIST_ENTRY e;
        std::memset(&e, 0, sizeof e);
        long kind = 0, indent = 0, listed = 0, firstPage = 0;
        // The size checks leave room for a closing zero, which the cleared entry already provides.
        if (fields[0].size() > kCodeSize - 1) return fail("a code has at most 12 characters");
        if (!ParseNumber(fields[1], 65535, &kind) || !ParseNumber(fields[2], 65535, &indent) ||
            !ParseNumber(fields[3], 255, &listed) || !ParseNumber(fields[4], 255, &firstPage))
            return fail("line kind, indent, listed and first page are numbers");
        if (description.size() > kCodeDescriptionSize - 1) return fail("a description has at most 140 characters");
        std::memcpy(e.code, fields[0].data(), fields[0].size());
        e.kind = static_cast<std::uint16_t>(kind);
        e.indent = static_cast<std::uint16_t>(indent);
        e.listed = static_cast<std::uint8_t>(listed);
        e.firstPage = static_cast<std::uint8_t>(firstPage);
        std::memcpy(e.description, description.data(), description.size());
        lists->list[current].push_back(e);
    }
    if (current != kCodeListCount - 1) {
        lineNumber = lineNumber > 0 ? lineNumber : 1;
        return fail("the text ends before list 20 (DURR)");
    }
    return true;
}
