#include "platform/kernel/paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <array>
#include <cctype>
#include <mutex>

namespace plat {
namespace {

std::mutex g_driveMutex;
std::array<std::string, 26> g_driveRoots;  // empty: the file system root

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string DriveRoot(char drive) {
    std::lock_guard<std::mutex> lock(g_driveMutex);
    return g_driveRoots[std::toupper(static_cast<unsigned char>(drive)) - 'A'];
}

// The entry of `folder` whose name equals `name` ignoring case, or "" when there is none.
std::string FindEntryIgnoringCase(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    std::string found;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether an entry of `folder` begins with `prefix`, ignoring case.
bool EntryBeginsWith(const std::string& folder, const std::string& prefix) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    bool found = false;
    while (dirent* entry = readdir(dir))
        if (strncasecmp(entry->d_name, prefix.c_str(), prefix.size()) == 0) {
            found = true;
            break;
        }
    closedir(dir);
    return found;
}

// Whether the backslash behind `component` is part of a Linux file name, not a separator:
// no folder of that name (as written or ignoring case) is there to go into, while an entry of
// the folder begins with the component and the backslash ("back\slash.X00" given on the
// command line, or its result file "back\slash.Y00" beside it). A Windows path into a folder
// that is missing still names that folder, and fails as it did.
bool BackslashInName(const std::string& folder, const std::string& component) {
    if (component.empty() || component == "." || component == "..") return false;
    if (IsFolder(folder + component)) return false;
    const std::string match = FindEntryIgnoringCase(folder, component);
    if (!match.empty() && IsFolder(folder + match)) return false;
    return EntryBeginsWith(folder, component + '\\');
}

}  // namespace

void SetDriveRoot(char drive, const std::string& folder) {
    int index = std::toupper(static_cast<unsigned char>(drive)) - 'A';
    if (index < 0 || index >= 26) return;
    std::lock_guard<std::mutex> lock(g_driveMutex);
    g_driveRoots[index] = folder;
}

std::string NativePath(std::string_view path) {
    std::string out;
    std::string_view rest = path;
    if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        std::string root;
        {
            std::lock_guard<std::mutex> lock(g_driveMutex);
            root = g_driveRoots[std::toupper(static_cast<unsigned char>(rest[0])) - 'A'];
        }
        rest.remove_prefix(2);
        out = root.empty() ? std::string() : root;
        if (!out.empty() && out.back() == '/') out.pop_back();
        if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) out += '/';
    }
    // Walk the components, keeping the separators as they stand.
    std::size_t pos = 0;
    while (pos <= rest.size()) {
        std::size_t end = rest.find_first_of("\\/", pos);
        if (end == std::string_view::npos) end = rest.size();
        std::string component(rest.substr(pos, end - pos));
        while (end < rest.size() && rest[end] == '\\' && BackslashInName(out, component)) {
            std::size_t next = rest.find_first_of("\\/", end + 1);
            if (next == std::string_view::npos) next = rest.size();
            component = std::string(rest.substr(pos, next - pos));
            end = next;
        }
        if (!component.empty() && component != "." && component != "..") {
            std::string candidate = out + component;
            if (!Exists(candidate)) {
                std::string match = FindEntryIgnoringCase(out, component);
                if (!match.empty()) component = match;
            }
        }
        out += component;
        if (end == rest.size()) break;
        out += '/';
        pos = end + 1;
    }
    return out;
}

std::string NativePathsInText(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const bool drive = i + 2 < text.size() && std::isalpha(static_cast<unsigned char>(text[i])) && text[i + 1] == ':' &&
                           (text[i + 2] == '\\' || text[i + 2] == '/') &&
                           (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])));
        if (!drive || DriveRoot(text[i]).empty()) {
            out += text[i++];
            continue;
        }
        std::size_t end = text.find_first_of(" \t\r\n\"',;()<>|", i);
        if (end == std::string_view::npos) end = text.size();
        while (end > i + 3 && (text[end - 1] == '.' || text[end - 1] == ':')) --end;
        out += NativePath(text.substr(i, end - i));
        i = end;
    }
    return out;
}

std::string SplitDirectory(std::string_view path) {
    std::size_t slash = path.find_last_of("\\/");
    if (slash == std::string_view::npos) {
        if (path.size() >= 2 && path[1] == ':') return std::string(path.substr(0, 2));
        return {};
    }
    return std::string(path.substr(0, slash + 1));
}

}  // namespace plat
