// The path object (see zel_path.h).
//   HasDrive, SplitComponents, JoinComponents   helpers
//   ZelPathMakeFull, ZelPathDrive, ZelPathName, ZelPathExtension, ZelPathNameExt, ZelPathNative
#include "zeliolib/zel_path.h"

#include "zeliolib/drive_map.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <vector>

namespace {

bool HasDrive(const std::string& text) {
    // The cast matters: isalpha is undefined for a negative char, which a non-ASCII byte can be.
    return text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The components of a path below its root, with "." dropped and ".." taking one back (never
// above the root, so a drive path stays inside its drive).
std::vector<std::string> SplitComponents(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t pos = 0;
    // With <=, the text after a final separator is still visited, as an empty part that gets
    // dropped. For "a/b", pos goes 0, 2, 4 and the loop ends; empty text gives one pass and no
    // parts.
    while (pos <= text.size()) {
        std::size_t end = pos;
        while (end < text.size() && !IsSeparator(text[end])) ++end;
        std::string part = text.substr(pos, end - pos);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    return parts;
}

std::string JoinComponents(const std::vector<std::string>& parts, char separator) {
    std::string out;
    for (const std::string& part : parts) {
        out += separator;
        out += part;
    }
    // With no parts the result is the bare separator, so it is never empty and ZelPathMakeFull may
    // call back() on it.
    return out.empty() ? std::string(1, separator) : out;
}

bool IsFolder(const std::string& native) {
    struct stat st;
    return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The last component (after the drive and the last separator).
std::string LastComponent(const std::string& text) {
    // "E:a.b" has no separator, so the name starts after the drive. "E:\dir\" ends in one, so the
    // name is empty.
    std::size_t start = HasDrive(text) ? 2 : 0;
    std::size_t slash = text.find_last_of("\\/");
    if (slash != std::string::npos && slash + 1 > start) start = slash + 1;
    return text.substr(start);
}

}  // namespace

void ZelPathMakeFull(ZelPath* path) {
    std::string& text = path->text;
    char separator;
    if (HasDrive(text)) {
        // Every drive's current folder is its root, so "E:a.b" is "E:\a.b".
        text = text.substr(0, 2) + JoinComponents(SplitComponents(text.substr(2)), '\\');
        separator = '\\';
    } else {
        std::string absolute = text;
        if (absolute.empty() || !IsSeparator(absolute[0])) {
            char cwd[4096];
            if (getcwd(cwd, sizeof cwd)) absolute = std::string(cwd) + "/" + absolute;
        }
        // Backslashes split paths without a drive too, so "dir\a" under "/home" becomes
        // "/home/dir/a".
        text = JoinComponents(SplitComponents(absolute), '/');
        separator = '/';
    }
    // JoinComponents has dropped any trailing separator, so one is put back for an existing
    // folder. ZelPathNameExt then returns an empty name, which the recorder road's open refuses
    // with EISDIR. The test uses the native path because stat can't resolve a drive letter.
    if (text.back() != separator && IsFolder(ZelPathNative(*path))) text += separator;
}

std::string ZelPathDrive(const ZelPath& path) {
    return HasDrive(path.text) ? path.text.substr(0, 2) : std::string();
}

std::string ZelPathName(const ZelPath& path) {
    std::string last = LastComponent(path.text);
    // The last dot splits the name: "a.b.c" gives "a.b" here and ".c" from ZelPathExtension, and
    // ".b" gives an empty name.
    std::size_t dot = last.rfind('.');
    return dot == std::string::npos ? last : last.substr(0, dot);
}

std::string ZelPathExtension(const ZelPath& path) {
    std::string last = LastComponent(path.text);
    std::size_t dot = last.rfind('.');
    return dot == std::string::npos ? std::string() : last.substr(dot);
}

std::string ZelPathNameExt(const ZelPath& path) { return LastComponent(path.text); }

std::string ZelPathNative(const ZelPath& path) {
    const std::string& text = path.text;
    // Without a drive only the separators change: a relative path stays relative and ".." stays in
    // place.
    if (!HasDrive(text)) {
        std::string out = text;
        for (char& c : out)
            if (c == '\\') c = '/';
        return out;
    }
    std::string folder = ZelDriveFolder(text[0]);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // Resolving ".." before the folder is prefixed keeps it from climbing out of the drive's
    // folder. With folder "/mnt/e/", trimmed above to "/mnt/e", "E:\x\..\a.b" becomes
    // "/mnt/e/a.b".
    std::vector<std::string> parts = SplitComponents(text.substr(2));
    std::string rest = JoinComponents(parts, '/');
    if (folder.empty() || folder == "/") return rest;
    if (parts.empty()) return folder + "/";
    return folder + rest;
}
