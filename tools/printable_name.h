// A file name on a tool's output line: a control character in it (a line break, a tab) is
// written as its C escape ("\n", "\t", "\x1b"), so that the name stays on its one line and
// the fields behind it stay where a reader of the line looks for them.
//   PrintableName
#pragma once

#include <cstdio>
#include <string>

inline std::string PrintableName(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        if (c >= 0x20 && c != 0x7F) {
            out += static_cast<char>(c);
            continue;
        }
        char code[8];
        if (c == '\n') std::snprintf(code, sizeof code, "\\n");
        else if (c == '\t') std::snprintf(code, sizeof code, "\\t");
        else if (c == '\r') std::snprintf(code, sizeof code, "\\r");
        else std::snprintf(code, sizeof code, "\\x%02x", c);
        out += code;
    }
    return out;
}
