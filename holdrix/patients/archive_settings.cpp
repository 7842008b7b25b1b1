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

constexpr const char* kSection = "ArchiveDB";
// The scrambling key: it keeps a password from being read at a glance, not from an attacker
// who can read the file (the file's mode does that).
constexpr unsigned char kScrambleKey[] = {0x5A, 0x13, 0xC7, 0x2E, 0x91, 0x6B, 0xF4, 0x08};

std::string Get(const std::string& file, const char* key, const std::string& fallback) {
    char value[512];
    plat::GetProfileString(kSection, key, fallback, value, sizeof value, file);
    return value;
}

bool ParseInt(const std::string& text, long low, long high, long* out) {
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || errno == ERANGE || value < low || value > high) return false;
    *out = value;
    return true;
}

}  // namespace

std::string ScrambleText(const std::string& plain) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(plain[i]) ^ kScrambleKey[i % sizeof kScrambleKey] ^
                          static_cast<unsigned char>(i * 31);
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

std::string UnscrambleText(const std::string& scrambled) {
    if (scrambled.size() % 2) return "";
    std::string out;
    for (std::size_t i = 0; i < scrambled.size() / 2; ++i) {
        char pair[3] = {scrambled[2 * i], scrambled[2 * i + 1], 0};
        char* end = nullptr;
        unsigned long byte = std::strtoul(pair, &end, 16);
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
    if (ParseInt(Get(file, "Station", ""), 0, 65535, &number)) s.station = number;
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
    const std::string temp = file + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), file.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool SetArchiveSetting(ARCHIVE_SETTINGS* s, const std::string& key, const std::string& value) {
    auto is = [&key](const char* name) { return strcasecmp(key.c_str(), name) == 0; };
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

std::string ArchiveSettingsKey(const ARCHIVE_SETTINGS& s) {
    return std::to_string(s.station) + '|' + s.privateHost + '|' + s.publicHost + '|' + std::to_string(s.port) + '|' +
           s.userBase + '|' + s.passwordBase + '|' + s.adminUser + '|' + s.adminPassword + '|' + s.privateDB + '|' +
           s.publicDB + '|' + std::to_string(s.chunkSize);
}
