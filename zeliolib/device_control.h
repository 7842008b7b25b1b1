// What the device-control calls share.
//   ZelLibraryHold            holds the library mutex for a scope, or tells why it could not
//   ZelDriveLetterOf          the drive letter of a path (made full first), 0 when none
//   ZelNameOf                 the name plus extension of a path: how the recorder names it
//   ZelDeviceOperation        command 11 (device operation) on the recorder road
//   ZelChannelForLetter       the channel of a drive letter (the letter, not the path's first
//                             character: "abc.dat" has no drive)
//   ZelMassSendSequence       open the drive, a parameter and one command, close
#pragma once

#include "zeliolib/library_setup.h"

#include <cstdint>
#include <string>

// error: 0 when held, else why not (said on stderr; errno is set): the call then does
// nothing and returns its failure.
struct ZelLibraryHold {
    ZelLibraryHold() : error(ZelLibraryLock()) {}
    ~ZelLibraryHold() {
        if (error == 0) ZelLibraryUnlock();
    }
    const int error;
    ZelLibraryHold(const ZelLibraryHold&) = delete;
    ZelLibraryHold& operator=(const ZelLibraryHold&) = delete;
};

char ZelDriveLetterOf(const char* path);
std::string ZelNameOf(const char* path);

enum : uint8_t {
    kOperationRemove = 0,
    kOperationFormat = 1,
    kOperationReset = 2,
    kOperationDeviceReport = 3,
};

// The device's u16 answer; 234 for a bad status, a time-out or a name with no room in the
// command block; 123 when the drive has no driver server.
int ZelDeviceOperation(char letter, uint8_t operation, const std::string& name);

// A channel to the driver server of a drive letter, or nullptr.
struct ZelChannel* ZelChannelForLetter(char letter);

// Mass-storage road: the bytes as a parameter (none: no parameter) then the command verify.
// 1 when the drive can't be opened or a request was not sent, else 0.
int ZelMassSendSequence(char letter, const uint8_t* parameter, std::size_t count, uint32_t command);
