// The stored texts' code page: Windows-1250 <-> UTF-8 (an unconvertible character becomes
// '?'). Defined with the SQL value conversion (sql_literal.cpp).
//   AnsiToUtf8 / Utf8ToAnsi
#pragma once

#include <string>

std::string AnsiToUtf8(const std::string& text);
std::string Utf8ToAnsi(const std::string& text);
