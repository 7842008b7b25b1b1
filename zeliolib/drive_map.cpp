// Loading and caching the drive map (see drive_map.h).
//   ParseDriveMap     the map file's text -> 26 folders, bad lines reported
//   ZelDriveMapFile, ZelDriveFolder, ZelDriveDevice
#include "zeliolib/drive_map.h"

#include "zeliolib/zel_log.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

// One parsed map together with the path, existence, time and size of the file it came from;
// RefreshDriveMap compares these four to decide whether the folders and devices still hold. Index
// 0 is drive A, and an empty string means the map names nothing for that letter.
struct DriveMapCache {
    bool loaded = false;
    std::string file;
    bool exists = false;
    long long mtime_ns = 0;
    long long size = 0;
    std::array<std::string, 26> folders;
    std::array<std::string, 26> devices;
};

// Guards g_map. ZelDriveFolder and ZelDriveDevice take it before RefreshDriveMap, which relies on
// its caller holding it.
std::mutex g_mapMutex;
DriveMapCache g_map;

std::string Trim(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    std::size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// Fills the map line by line. A bad line is reported and skipped without stopping the rest, and a
// later line for the same letter replaces the earlier one.
void ParseDriveMap(const std::string& file, std::istream& in, DriveMapCache* map) {
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so that a reported number matches the line in
        // the file.
        ++number;
        std::string text = Trim(line);
        if (text.empty() || text[0] == '#' || text[0] == ';') continue;
        // Only the first equals sign splits the line, so a folder name may contain others.
        std::size_t equals = text.find('=');
        std::string key = equals == std::string::npos ? std::string() : Trim(text.substr(0, equals));
        std::string folder = equals == std::string::npos ? std::string() : Trim(text.substr(equals + 1));
        bool device = false;
        // "E: device = /x" has the key "E: device"; cutting the 7 characters of " device" leaves
        // "E:", the colon goes next, and "E" selects devices[4]. The suffix has to go first, since
        // the colon is looked for only in a two-character key.
        if (key.size() > 7 && key.compare(key.size() - 7, 7, " device") == 0) {
            device = true;
            key = Trim(key.substr(0, key.size() - 7));
        }
        if (key.size() == 2 && key[1] == ':') key.pop_back();
        bool good = key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0])) && !folder.empty();
        if (!good) {
            std::ostringstream message;
            message << file << " line " << number << " ignored: \"" << text
                    << "\" (expected \"X = folder\" or \"X device = folder\")";
            ZelReport("Drive map", message.str().c_str());
            continue;
        }
        int index = std::toupper(static_cast<unsigned char>(key[0])) - 'A';
        (device ? map->devices : map->folders)[index] = folder;
    }
}

// Asks the dynamic loader which loaded module contains ZelDriveMapFile and returns that module's
// folder, "." when its path has no slash, or nothing when the lookup fails.
std::string LibraryFolder() {
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&ZelDriveMapFile), &info) == 0 || !info.dli_fname) return {};
    std::string path = info.dli_fname;
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Reads the map again when the file in force is another one or has changed.
void RefreshDriveMap() {
    // The path is worked out afresh at each lookup, so a changed environment variable switches
    // maps while the program runs.
    std::string file = ZelDriveMapFile();
    struct stat st;
    bool exists = !file.empty() && stat(file.c_str(), &st) == 0;
    long long mtime = exists ? st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec : 0;
    long long size = exists ? static_cast<long long>(st.st_size) : 0;
    if (g_map.loaded && g_map.file == file && g_map.exists == exists && g_map.mtime_ns == mtime &&
        g_map.size == size)
        return;
    // Starting from an empty cache drops letters the new file no longer names. The file's state is
    // recorded before reading, so a missing or unreadable map is reported once and not at each
    // lookup.
    g_map = DriveMapCache{};
    g_map.loaded = true;
    g_map.file = file;
    g_map.exists = exists;
    g_map.mtime_ns = mtime;
    g_map.size = size;
    if (!exists) {
        // Only a map that was asked for by name is missed; the one beside the library is optional.
        if (std::getenv("ZELIOLIB_DRIVE_MAP") && !file.empty())
            ZelReport("Drive map", (file + " not found; drive letters stand for the root folder").c_str());
        return;
    }
    std::ifstream in(file);
    if (!in) {
        ZelReport("Drive map", (file + " can't be read; drive letters stand for the root folder").c_str());
        return;
    }
    ParseDriveMap(file, in, &g_map);
}

}  // namespace

std::string ZelDriveMapFile() {
    // A variable that is set but empty counts as unset.
    if (const char* named = std::getenv("ZELIOLIB_DRIVE_MAP"); named && *named) return named;
    std::string folder = LibraryFolder();
    return folder.empty() ? std::string() : folder + "/zeliolib.drives";
}

// Accepts either case; anything but a letter gives an empty string without touching the map. The
// result is a copy made under the lock, so a later reload can't change it.
std::string ZelDriveFolder(char letter) {
    if (!std::isalpha(static_cast<unsigned char>(letter))) return {};
    std::lock_guard<std::mutex> lock(g_mapMutex);
    RefreshDriveMap();
    return g_map.folders[std::toupper(static_cast<unsigned char>(letter)) - 'A'];
}

std::string ZelDriveDevice(char letter) {
    if (!std::isalpha(static_cast<unsigned char>(letter))) return {};
    std::lock_guard<std::mutex> lock(g_mapMutex);
    RefreshDriveMap();
    return g_map.devices[std::toupper(static_cast<unsigned char>(letter)) - 'A'];
}
