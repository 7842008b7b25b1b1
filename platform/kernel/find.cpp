/*
 * Lists the entries of a folder that match a wildcard mask, and tells whether a folder can be
 * opened. FindFiles cuts the pattern after its last separator, turns the folder part into a native
 * path and tests each entry's name with WildcardMatch. A folder that cannot be opened gives the
 * same empty list as one without a match; FolderError, which translates the folder the same way,
 * tells the two apart.
 */
#include "platform/kernel/find.h"

#include "platform/kernel/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace plat {

bool WildcardMatch(std::string_view pattern, std::string_view name) {
    // Iterative match with one back-track point for the last '*'.
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // A mismatch after a star lets the star take one more character: for "*ab" on "aab",
            // 'b' fails on the second 'a', starN goes from 0 to 1, and "ab" matches from there.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

int FolderError(std::string_view folder) {
    std::string native = folder.empty() ? std::string(".") : NativePath(folder);
    DIR* dir = opendir(native.c_str());
    if (!dir) return errno ? errno : ENOENT;
    closedir(dir);
    return 0;
}

std::vector<FoundFile> FindFiles(std::string_view pattern) {
    std::string folder = SplitDirectory(pattern);
    std::string_view mask = pattern.substr(folder.size());
    std::string native = folder.empty() ? std::string(".") : NativePath(folder);
    std::vector<FoundFile> found;
    DIR* dir = opendir(native.c_str());
    if (!dir) return found;
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (!WildcardMatch(mask, name)) continue;
        FoundFile file;
        file.name = entry->d_name;
        struct stat st;
        std::string full = native + (native.back() == '/' ? "" : "/") + file.name;
        // stat follows links, so a link to a folder counts as a folder. An entry it fails on, such
        // as a dangling link, is still listed, with size 0.
        if (stat(full.c_str(), &st) == 0) {
            file.isDirectory = S_ISDIR(st.st_mode);
            file.size = st.st_size;
        }
        found.push_back(std::move(file));
    }
    closedir(dir);
    std::sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) { return a.name < b.name; });
    return found;
}

}  // namespace plat
