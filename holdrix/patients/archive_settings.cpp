// The archive database's settings file (see archive_settings.h).
#include "holdrix/patients/archive_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "holdrix/patients/db_setup.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"

namespace {

// Carries the archive connection settings between one ini section, an ARCHIVE_SETTINGS value and
// the database setup calls. Reading is lenient and falls back to the default for a number it can't
// use, while ArchiveSettingsDamage goes through the same file strictly and puts the first fault it
// meets into words. Passwords are plain in the struct and scrambled in the file, so the conversion
// sits at the reading and writing ends. WriteArchiveSettings spells this section name out itself,
// so a rename has to be made there too.
constexpr const char* kSection = "ArchiveDB";
// The scrambling key: it keeps a password from being read at a glance, not from an attacker
// who can read the file (the file's mode does that).
constexpr unsigned char kScrambleKey[] = {0x5A, 0x13, 0xC7, 0x2E, 0x91, 0x6B, 0xF4, 0x08};

// Goes through a fixed buffer of 512 bytes, terminator included, which bounds the length of a
// value that can be read back.
std::string Get(const std::string& file, const char* key, const std::string& fallback) {
    char value[512];
    plat::GetProfileString(kSection, key, fallback, value, sizeof value, file);
    return value;
}

// Leaves *out alone on failure, so a caller's earlier value or default survives a refused text.
bool ParseInt(const std::string& text, long low, long high, long* out) {
    char* end = nullptr;
    // strtol sets errno on overflow but doesn't clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    // The empty text needs its own test: strtol gives 0 for it with end on the terminator, which
    // would pass for Station, whose range starts at 0. *end refuses trailing characters, as in
    // "3306x".
    if (text.empty() || *end || errno == ERANGE || value < low || value > high) return false;
    *out = value;
    return true;
}

}  // namespace

std::string ScrambleText(const std::string& plain) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Each byte is mixed with the repeating key and with its index times 31, cut to 8 bits (index
    // 9 gives 279, so 23). Equal characters at different places therefore usually come out
    // different. UnscrambleText has to apply the same two terms, or stored passwords no longer
    // read back.
    for (std::size_t i = 0; i < plain.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(plain[i]) ^ kScrambleKey[i % sizeof kScrambleKey] ^
                          static_cast<unsigned char>(i * 31);
        // High digit first: a mixed byte 0x1B becomes "1B", so the result is twice as long as the
        // plain text and holds no character that could upset an ini line.
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

// An empty result stands both for an empty password and for a text that can't be decoded; a caller
// that must tell them apart checks whether the input was empty.
std::string UnscrambleText(const std::string& scrambled) {
    if (scrambled.size() % 2) return "";
    std::string out;
    for (std::size_t i = 0; i < scrambled.size() / 2; ++i) {
        char pair[3] = {scrambled[2 * i], scrambled[2 * i + 1], 0};
        char* end = nullptr;
        unsigned long byte = std::strtoul(pair, &end, 16);
        // strtoul stopped before the end of the pair, so it holds something other than a hex
        // number; the whole text is given up rather than returned in part.
        if (*end) return "";
        out += static_cast<char>(static_cast<unsigned char>(byte) ^ kScrambleKey[i % sizeof kScrambleKey] ^
                                 static_cast<unsigned char>(i * 31));
    }
    return out;
}

ARCHIVE_SETTINGS ReadArchiveSettings(const std::string& iniPath) {
    ARCHIVE_SETTINGS s;
    const std::string file = plat::NativePath(iniPath);
    long number = 0;
    // The empty fallback makes ParseInt fail for a missing key, so the struct's default stays; a
    // number out of range ends the same way, without a report.
    if (ParseInt(Get(file, "Station", ""), 0, 65535, &number)) s.station = number;
    // The text settings pass their own default as the fallback, so a missing key assigns the
    // default to itself.
    s.privateHost = Get(file, "PrivateHost", s.privateHost);
    s.publicHost = Get(file, "PublicHost", s.publicHost);
    if (ParseInt(Get(file, "Port", ""), 1, 65535, &number)) s.port = static_cast<int>(number);
    s.userBase = Get(file, "UserBase", s.userBase);
    s.passwordBase = UnscrambleText(Get(file, "PasswordBase", ""));
    s.adminUser = Get(file, "AdminUser", s.adminUser);
    s.adminPassword = UnscrambleText(Get(file, "AdminPassword", ""));
    s.privateDB = Get(file, "PrivateDB", s.privateDB);
    s.publicDB = Get(file, "PublicDB", s.publicDB);
    if (ParseInt(Get(file, "ChunkSize", ""), 1, 16000000, &number)) s.chunkSize = static_cast<int>(number);
    return s;
}

std::string ArchiveSettingsDamage(const std::string& iniPath) {
    const std::string file = plat::NativePath(iniPath);
    const std::string damaged = "The archive settings \"" + iniPath + "\" are damaged: ";
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return "The archive settings \"" + iniPath + "\" can't be read (error " + std::to_string(errno) + ").";
    std::string text;
    char buffer[4096];
    // Examines about the first 64 KB only, which keeps a wrong, huge file from being loaded whole.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0 && text.size() < 65536;) text.append(buffer, n);
    std::fclose(in);
    if (text.empty()) return damaged + "the file is empty.";
    for (unsigned char c : text)
        if ((c < 32 && c != '\n' && c != '\r' && c != '\t') || c == 127)
            return damaged + "it holds bytes that are not text.";
    // Lines before the first header and lines of other sections are not judged; only this section
    // has to consist of settings.
    bool section = false;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == ';') continue;
        // Cuts blanks and the carriage return off both ends: "  Port=3306\r" has first = 2 and
        // becomes "Port=3306".
        line = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
        if (line[0] == '[') {
            const std::size_t close = line.find(']');
            // A header without its closing bracket gets an empty name and so ends the section
            // instead of continuing it.
            std::string name = close == std::string::npos ? "" : line.substr(1, close - 1);
            section = strcasecmp(name.c_str(), kSection) == 0;
            continue;
        }
        if (!section) continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) return damaged + "line " + std::to_string(lineNumber) + " (\"" + line + "\") is no setting.";
    }
    // The same limits stand in ReadArchiveSettings and SetArchiveSetting; change all three
    // together, or a value accepted in one place is refused in another.
    const struct {
        const char* key;
        long low, high;
    } numbers[] = {{"Station", 0, 65535}, {"Port", 1, 65535}, {"ChunkSize", 1, 16000000}};
    // Asks for each key with a fallback of the control character 1, which the text check above
    // refuses in the file, so getting anything else back means the key is there.
    bool any = false;
    for (const char* key : {"Station", "PrivateHost", "PublicHost", "Port", "UserBase", "PasswordBase", "AdminUser",
                            "AdminPassword", "PrivateDB", "PublicDB", "ChunkSize"})
        if (Get(file, key, "\x01") != "\x01") any = true;
    if (!any) return damaged + "it holds no setting of section [" + kSection + "].";
    long number = 0;
    for (const auto& n : numbers) {
        const std::string value = Get(file, n.key, "");
        // A missing or empty number is no fault, since reading then keeps the default.
        if (!value.empty() && !ParseInt(value, n.low, n.high, &number))
            return damaged + n.key + "=" + value + " is not a number from " + std::to_string(n.low) + " to " +
                   std::to_string(n.high) + ".";
    }
    for (const char* key : {"PasswordBase", "AdminPassword"}) {
        const std::string value = Get(file, key, "");
        // A non-empty stored text that unscrambles to nothing has an odd length or a pair that
        // isn't hex.
        if (!value.empty() && UnscrambleText(value).empty()) return damaged + key + " is not a stored password.";
    }
    return "";
}

// The text values go out as they are, one per line, so they must hold no line breaks;
// SetArchiveSetting refuses those.
bool WriteArchiveSettings(const std::string& iniPath, const ARCHIVE_SETTINGS& s) {
    std::string text = "[ArchiveDB]\n";
    auto line = [&text](const char* key, const std::string& value) { text += std::string(key) + "=" + value + "\n"; };
    line("Station", std::to_string(s.station));
    line("PrivateHost", s.privateHost);
    line("PublicHost", s.publicHost);
    line("Port", std::to_string(s.port));
    line("UserBase", s.userBase);
    line("PasswordBase", ScrambleText(s.passwordBase));
    line("AdminUser", s.adminUser);
    line("AdminPassword", ScrambleText(s.adminPassword));
    line("PrivateDB", s.privateDB);
    line("PublicDB", s.publicDB);
    line("ChunkSize", std::to_string(s.chunkSize));

    const std::string file = plat::NativePath(iniPath);
    // Stands beside the target, so the rename stays within one directory and replaces the old file
    // in one step.
    const std::string temp = file + ".tmp";
    // A fresh file of this user's, never through a link left under the temporary name.
    ::unlink(temp.c_str());
    // O_EXCL makes the open fail if the name has reappeared since the unlink. The fchmod that
    // follows sets the mode exactly, whatever the umask took away.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    // A short write counts as failure, and the fsync comes before the rename so that the new name
    // doesn't get ahead of its contents.
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    // close stands first in the condition so that the descriptor is released even when the write
    // has failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), file.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// Changes the struct only; the file follows with WriteArchiveSettings, which also does the
// scrambling. When it returns false the struct is as it was.
bool SetArchiveSetting(ARCHIVE_SETTINGS* s, const std::string& key, const std::string& value) {
    auto is = [&key](const char* name) { return strcasecmp(key.c_str(), name) == 0; };
    // A line break would start a second setting in the file (a second "Port=" that wins).
    for (const char c : value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    long number = 0;
    if (is("Station")) {
        if (!ParseInt(value, 0, 65535, &number)) return false;
        s->station = number;
    } else if (is("Port")) {
        if (!ParseInt(value, 1, 65535, &number)) return false;
        s->port = static_cast<int>(number);
    } else if (is("ChunkSize")) {
        if (!ParseInt(value, 1, 16000000, &number)) return false;
        s->chunkSize = static_cast<int>(number);
    } else if (is("PrivateHost")) {
        s->privateHost = value;
    } else if (is("PublicHost")) {
        s->publicHost = value;
    } else if (is("UserBase")) {
        s->userBase = value;
    } else if (is("PasswordBase")) {
        s->passwordBase = value;
    } else if (is("AdminUser")) {
        s->adminUser = value;
    } else if (is("AdminPassword")) {
        s->adminPassword = value;
    } else if (is("PrivateDB")) {
        s->privateDB = value;
    } else if (is("PublicDB")) {
        s->publicDB = value;
    } else {
        return false;
    }
    return true;
}

// The port is no argument of FirstOfAll, so SetDBPort has to run before it.
int ArchiveFirstOfAll(const ARCHIVE_SETTINGS& s, const std::string& workingDir, int setupFlag) {
    char station[32];
    std::snprintf(station, sizeof station, "%ld", s.station);
    SetDBPort(s.port);
    return FirstOfAll(station, s.privateHost.c_str(), s.publicHost.c_str(), s.userBase.c_str(),
                      s.passwordBase.c_str(), s.adminUser.c_str(), s.adminPassword.c_str(), s.privateDB.c_str(),
                      s.publicDB.c_str(), workingDir.c_str(), s.chunkSize, setupFlag);
}

void ArchiveTakeSettings(const ARCHIVE_SETTINGS& s, const std::string& workingDir) {
    char station[32];
    std::snprintf(station, sizeof station, "%ld", s.station);
    SetDBPort(s.port);
    TakeConnSettings(station, s.privateHost.c_str(), s.publicHost.c_str(), s.userBase.c_str(),
                     s.passwordBase.c_str(), s.adminUser.c_str(), s.adminPassword.c_str(), s.privateDB.c_str(),
                     s.publicDB.c_str(), workingDir.c_str(), s.chunkSize);
}

// A new setting must be added here as well, or a change to it goes unnoticed. The text holds both
// passwords in plain form, so it is for comparing, not for a journal or a message.
std::string ArchiveSettingsKey(const ARCHIVE_SETTINGS& s) {
    return std::to_string(s.station) + '|' + s.privateHost + '|' + s.publicHost + '|' + std::to_string(s.port) + '|' +
           s.userBase + '|' + s.passwordBase + '|' + s.adminUser + '|' + s.adminPassword + '|' + s.privateDB + '|' +
           s.publicDB + '|' + std::to_string(s.chunkSize);
}
