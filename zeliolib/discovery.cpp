// Finding the recorder drives.
//   ZelGetDriveType     the drive type of a letter's root, as the discovery sees it
//   zelGetConnectedZELs, zelGetConnectedMassStorageZELs, zelgetzeldrives
#include "zeliolib/device_sync.h"
#include "zeliolib/discovery.h"
#include "zeliolib/drive_map.h"
#include "zeliolib/include/zeliolib.h"
#include "zeliolib/mass_road.h"

#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cctype>
#include <cstring>

// A letter is judged by the folder the drive map gives it, then by the type of the file system
// holding that folder. A letter with no mapped, existing directory has no root, so
// zelGetConnectedZELs skips it without asking a server.
int ZelGetDriveType(char letter) {
    std::string folder = ZelDriveFolder(letter);
    struct stat st;
    if (folder.empty() || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kDriveNoRoot;
    struct statfs fs;
    if (statfs(folder.c_str(), &fs) != 0) return kDriveNoRoot;
    // Where f_type is a signed 32-bit value, the ramfs number would arrive negative; the cast lets
    // it match.
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x9660UL:      // ISO 9660
        case 0x15013346UL:  // UDF
            return kDriveCdRom;
        case 0x858458F6UL:  // ramfs
            return kDriveRamDisk;
        default: return kDriveFixed;
    }
}

// Appends names such as "d:" to what the vector already holds, and adds nothing when either answer
// event is missing.
void zelGetConnectedZELs(std::vector<std::string>* drives) {
    if (!drives) return;
    ZEL_NAMED_EVENT success, failed;
    if (!ZelOpenAnswerEvents(&success, &failed)) return;
    for (char letter = 'd'; letter <= 'z'; ++letter) {
        int type = ZelGetDriveType(letter);
        if (type == kDriveNoRoot || type == kDriveCdRom || type == kDriveRamDisk) continue;
        // One pair of events serves every letter because each ask resets both first. A server that
        // takes the request but stays silent costs the channel's full wait for that letter.
        if (ZelAskDriverServers(kRequestIdentify, letter, &success, &failed) == kAskSucceeded)
            drives->push_back(std::string(1, letter) + ":");
    }
    ZelNamedEventClose(&success);
    ZelNamedEventClose(&failed);
}

// A null buffer gives just the count. Otherwise the caller provides up to 24 bytes: the 23 letters
// d to z and the NUL.
extern "C" ZEL_API int zelGetConnectedMassStorageZELs(char* buffer) {
    int count = 0;
    for (char letter = 'd'; letter <= 'z'; ++letter)
        if (ZelIsMassStorageRecorder(letter)) {
            if (buffer) buffer[count] = letter;
            ++count;
        }
    if (buffer) buffer[count] = '\0';
    return count;
}

extern "C" ZEL_API void zelgetzeldrives(char* buffer) {
    if (!buffer) return;
    std::vector<std::string> served;
    zelGetConnectedZELs(&served);
    std::string letters;
    for (const std::string& drive : served) letters += drive[0];
    char mass[32];
    zelGetConnectedMassStorageZELs(mass);
    letters += mass;
    for (char& c : letters) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // unique drops only equal neighbours, so the sort must come first: served d, f and mass
    // storage e, f make DFEF, then DEFF, then DEF.
    std::sort(letters.begin(), letters.end());
    // A drive both served and seen as mass storage is one drive: it is listed once.
    letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
    std::memcpy(buffer, letters.c_str(), letters.size() + 1);
}
