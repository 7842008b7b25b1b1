// Folder search with the '?' and '*' wildcards of the program's patterns
// ("????????.f??", "adm\??????????.S??"). Matching ignores case, as the program's
// file names do; '?' matches exactly one character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct FoundFile {
    std::string name;   // the name on disk, without the folder
    bool isDirectory = false;
    long long size = 0;
};

// Entries of the pattern's folder whose names match its last component, sorted by name;
// "." and ".." are never returned. A missing folder gives an empty list.
std::vector<FoundFile> FindFiles(std::string_view pattern);

// 0 when the folder exists and its entries can be listed, else the system error number
// (ENOENT missing, ENOTDIR not a folder, EACCES not readable).
int FolderError(std::string_view folder);

// The wildcard match itself.
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace plat
