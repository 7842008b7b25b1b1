// The stored texts' code page: the station's stored texts (code lists, admissions, parameter
// records, the recording's texts) are Windows-1250; the dialogs and the drawing layer take
// UTF-8.
//   AnsiToUtf8 / Utf8ToAnsi   Windows-1250 <-> UTF-8 (an unconvertible character becomes '?')
//   Utf8ToAnsiExact           UTF-8 -> Windows-1250 only when every character can be held
#pragma once

#include <string>

std::string AnsiToUtf8(const std::string& text);
std::string Utf8ToAnsi(const std::string& text);
// The text in Windows-1250 when every character of it can be stored there; false (and `out`
// untouched) when some cannot, or the text is not UTF-8: `unheld` then lists them, a blank
// between two.
bool Utf8ToAnsiExact(const std::string& text, std::string* out, std::string* unheld);
