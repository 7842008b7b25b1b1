/*
 * Reads and updates ini files without a cache: each lookup or write reads the whole file again, so
 * a change made by another process shows at the next call. GetProfileInt and GetProfileString
 * share Lookup, which walks the lines from the top and returns the first match. A write edits the
 * list of lines in memory and puts them all back, so comments and unrelated keys stay in order.
 * The system profile's path is separate state under its own mutex.
 */
#include "platform/kernel/profile.h"

#include "platform/kernel/file.h"
#include "platform/kernel/paths.h"

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace plat {
namespace {

// Writers in one process take turns; the rename keeps readers safe.
std::mutex g_writeMutex;

std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool SameText(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// A missing file gives no lines, just like an empty one: a lookup then finds nothing, and a write
// starts from scratch.
std::vector<std::string> ReadLines(const std::string& native) {
    std::vector<std::string> lines;
    std::ifstream in(native, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // Binary mode keeps the '\r' of a CRLF ending; left in, it would be doubled when a write
        // adds "\r\n".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The section name when the line is a section head.
std::optional<std::string> SectionOf(const std::string& line) {
    std::string t = Trim(line);
    if (t.size() >= 2 && t.front() == '[') {
        // Text after the first ']' is ignored: "[ Main ] x" gives "Main".
        std::size_t close = t.find(']');
        if (close != std::string::npos) return Trim(t.substr(1, close - 1));
    }
    return std::nullopt;
}

// Splits "key=value"; false for lines that are not key lines.
bool KeyLine(const std::string& line, std::string* key, std::string* value) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';') return false;
    // The first '=' splits, so "a=b=c" gives key "a" and value "b=c".
    std::size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    *key = Trim(t.substr(0, eq));
    *value = Trim(t.substr(eq + 1));
    return true;
}

// No value means the key is missing; a key with nothing after '=' gives an empty string, which
// GetProfileInt turns into the default and GetProfileString returns as it is.
std::optional<std::string> Lookup(const std::string& section, const std::string& key, const std::string& file) {
    std::vector<std::string> lines = ReadLines(NativePath(file));
    bool inSection = false;
    for (const std::string& line : lines) {
        if (auto s = SectionOf(line)) {
            inSection = SameText(*s, section);
            continue;
        }
        std::string k, v;
        if (inSection && KeyLine(line, &k, &v) && SameText(k, key)) return v;
    }
    return std::nullopt;
}

}  // namespace

int GetProfileInt(const std::string& section, const std::string& key, int defaultValue, const std::string& file) {
    std::optional<std::string> value = Lookup(section, key, file);
    if (!value || value->empty()) return defaultValue;
    const char* text = value->c_str();
    const char* digits = text;
    int base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        digits = text + 2;
        base = 16;
    }
    char* end = nullptr;
    long long v = std::strtoll(digits, &end, base);
    if (end == digits) return defaultValue;
    // Keeps the low 32 bits, so "0xFFFFFFFF" gives -1.
    return static_cast<int>(static_cast<std::uint32_t>(v));
}

std::size_t GetProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                             char* out, std::size_t size, const std::string& file) {
    if (!out || size == 0) return 0;
    std::optional<std::string> value = Lookup(section, key, file);
    const std::string& text = value ? *value : defaultValue;
    std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return n;
}

bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value,
                        const std::string& file) {
    // Held from the read to the rename: of two writers that both read the old lines, the later
    // rename would drop the other's change.
    std::lock_guard<std::mutex> lock(g_writeMutex);
    std::string native = NativePath(file);
    std::vector<std::string> lines = ReadLines(native);

    // Find the section and the key inside it; remember where the section's last key stands.
    std::optional<std::size_t> sectionAt, keyAt, lastKeyAt;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto s = SectionOf(lines[i])) {
            // Only the first section of this name is edited. Lookup also starts from the top, so
            // an entry written here wins over one in a later section of the same name.
            inSection = SameText(*s, section) && !sectionAt;
            if (inSection) sectionAt = i;
            continue;
        }
        std::string k, v;
        if (inSection && KeyLine(lines[i], &k, &v)) {
            lastKeyAt = i;
            if (!keyAt && SameText(k, key)) keyAt = i;
        }
    }
    std::string entry = key + "=" + value;
    if (keyAt) {
        lines[*keyAt] = entry;
    } else if (sectionAt) {
        // Right after the last key, ahead of any blank lines before the next section: with the
        // head at index 4 and the last key at 6, the entry goes in at 7. A section without keys
        // gets it just below its head.
        std::size_t at = (lastKeyAt ? *lastKeyAt : *sectionAt) + 1;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
    } else {
        lines.push_back("[" + section + "]");
        lines.push_back(entry);
    }

    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    std::string tmp = native + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        // Buffered output may fail only at the flush, for instance on a full disk; the profile
        // itself is still untouched here.
        if (!out) {
            out.close();
            unlink(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), native.c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

namespace {
std::mutex g_systemProfileMutex;
std::string g_systemProfile = "..\\params\\win.ini";
}  // namespace

std::string SystemProfile() {
    std::lock_guard<std::mutex> lock(g_systemProfileMutex);
    return g_systemProfile;
}

void SetSystemProfile(const std::string& file) {
    std::lock_guard<std::mutex> lock(g_systemProfileMutex);
    g_systemProfile = file.empty() ? "..\\params\\win.ini" : file;
}

}  // namespace plat
