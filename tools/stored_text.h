// A text a tool stores for the station (a patient's name, place of birth, ID): UTF-8 on the
// command line, Windows-1250 in the files. It is refused, with the characters named, when the
// code page has no place for one of them (it would be stored as '?'), or when it holds a
// control character (a line break or a tab splits the lines of every list that shows it).
//   StorableText
#pragma once

#include <cstdio>
#include <string>

#include "holdrix/base/ansi_text.h"

// True with `ansi` the stored form; false after a message on stderr ("TOOL: WHAT ...").
inline bool StorableText(const char* tool, const std::string& what, const std::string& utf8, std::string* ansi) {
    std::string controls;
    for (unsigned char c : utf8) {
        if (c >= 0x20 && c != 0x7F) continue;
        char code[16];
        std::snprintf(code, sizeof code, "%sU+%04X", controls.empty() ? "" : " ", c);
        controls += code;
    }
    if (!controls.empty()) {
        std::fprintf(stderr,
                     "%s: %s holds control characters (%s): a stored text is one line of printable characters; "
                     "nothing was written\n",
                     tool, what.c_str(), controls.c_str());
        return false;
    }
    std::string unheld;
    if (!Utf8ToAnsiExact(utf8, ansi, &unheld)) {
        std::fprintf(stderr,
                     "%s: %s \"%s\" holds characters that can't be stored (%s): the station's texts are kept in the "
                     "Windows-1250 code page, which has no place for them; nothing was written\n",
                     tool, what.c_str(), utf8.c_str(), unheld.c_str());
        return false;
    }
    return true;
}
