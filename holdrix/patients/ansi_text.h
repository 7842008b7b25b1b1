// The stored texts' code page: the station's stored texts (code lists, admissions, parameter
// records, the recording's texts) are Windows-1250; the dialogs and the drawing layer take
// UTF-8.
//   AnsiToUtf8 / Utf8ToAnsi   Windows-1250 <-> UTF-8 (an unconvertible character becomes '?')
#pragma once

#include <string>

std::string AnsiToUtf8(const std::string& text);
std::string Utf8ToAnsi(const std::string& text);
