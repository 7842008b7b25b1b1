// File attributes as the recorder's file system keeps them.
//   ZelSetFileAttributes   sets read-only, hidden, system and archive of a file
//
// Bits: 0x01 read-only, 0x02 hidden, 0x04 system, 0x20 archive. On a FAT file system (the
// recorder's own) the bits are the file system's; elsewhere read-only is the file's write
// permission and the other bits are kept in the extended attribute "user.zeliolib.attributes".
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t kAttributeReadOnly = 0x01;
constexpr uint32_t kAttributeHidden = 0x02;
constexpr uint32_t kAttributeSystem = 0x04;
constexpr uint32_t kAttributeArchive = 0x20;
constexpr uint32_t kAttributeMask = kAttributeReadOnly | kAttributeHidden | kAttributeSystem | kAttributeArchive;

// True when done; errno tells why not.
bool ZelSetFileAttributes(const std::string& native_path, uint32_t attributes);
