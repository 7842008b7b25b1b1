// Profile (ini) strings: [Section] and key=value lines, sections and keys matched
// ignoring case. A write rewrites the whole file through a temporary file in the same
// folder and a rename, so a crash never leaves half a file.
//   GetProfileInt     decimal or "0x" hex (as SetIniInt writes), else the default
//   GetProfileString  the value with surrounding blanks removed, cut to size - 1 characters
//   WriteProfileString adds or replaces one key, creating section and file as needed
//   SystemProfile / SetSystemProfile  the platform's own profile (the default printer):
//                     "..\params\win.ini" from the working folder unless set
#pragma once

#include <cstddef>
#include <string>

namespace plat {

int GetProfileInt(const std::string& section, const std::string& key, int defaultValue, const std::string& file);

// Copies the value (or the default when the key is missing) into `out`, at most size - 1
// characters and a terminating zero; returns the number of characters copied.
std::size_t GetProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                             char* out, std::size_t size, const std::string& file);

bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value,
                        const std::string& file);

std::string SystemProfile();
void SetSystemProfile(const std::string& file);

}  // namespace plat
