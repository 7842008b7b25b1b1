// The recorder's command blocks and the shared packet of the driver-server channel.
//   ZEL_CBW                   the 31-byte command block wrapper (fields)
//   ZelEncodeWrapper / ZelDecodeWrapper   its little-endian codec
//   kPacket...                byte offsets of the shared packet
//   ZEL_STATUS                the three status words and the status byte the server sets
//   ZelIsGoodStatus           0 and 2 are good
//   ZelMake...Command         the recorder commands: code and parameters in the command block
//   ZelGetU16/U32, ZelPutU16/U32   little-endian field access
//
// Wrapper (31 bytes):
//   0 u32 signature "USBC" | 4 u32 tag (2) | 8 u32 data transfer length
//   12 u8 flags (0 from the device, 0x80 to it) | 13 u8 LUN 0 | 14 u8 command length 31
//   15 16 bytes command block: byte 0 the command code, the rest its parameters
// Shared packet:
//   0 u32 direction (1 from the device, 2 to it) | 4 u32 result (bytes transferred, server)
//   8 31 bytes wrapper | 39 3 x u32 status words (server) | 51 u8 status byte (server)
//   52 u32 data length | 56 data
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t kWrapperSignature = 0x43425355;  // "USBC"
constexpr uint32_t kWrapperTag = 2;
constexpr uint8_t kWrapperFlagsIn = 0x00;
constexpr uint8_t kWrapperFlagsOut = 0x80;
constexpr uint8_t kWrapperCommandLength = 31;
constexpr int kWrapperSize = 31;
constexpr int kCommandBlockSize = 16;

struct ZEL_CBW {
    uint32_t signature = 0;
    uint32_t tag = 0;
    uint32_t transfer_length = 0;
    uint8_t flags = 0;
    uint8_t lun = 0;
    uint8_t command_length = 0;
    uint8_t block[kCommandBlockSize] = {};
};

void ZelEncodeWrapper(const ZEL_CBW& wrapper, uint8_t out[kWrapperSize]);
void ZelDecodeWrapper(const uint8_t in[kWrapperSize], ZEL_CBW* wrapper);

constexpr int kPacketDirection = 0;
constexpr int kPacketResult = 4;
constexpr int kPacketWrapper = 8;
constexpr int kPacketStatusWords = 39;
constexpr int kPacketStatusByte = 51;
constexpr int kPacketDataLength = 52;
constexpr int kPacketData = 56;
constexpr uint32_t kPacketDataCapacity = 4096;  // the largest data phase: one block
constexpr uint32_t kPacketSize = kPacketData + kPacketDataCapacity;
static_assert(kPacketWrapper + kWrapperSize == kPacketStatusWords);
static_assert(kPacketStatusWords + 12 == kPacketStatusByte);
static_assert(kPacketStatusByte + 1 == kPacketDataLength);
static_assert(kPacketDataLength + 4 == kPacketData);

constexpr uint32_t kDirectionFromDevice = 1;
constexpr uint32_t kDirectionToDevice = 2;

struct ZEL_STATUS {
    uint32_t words[3] = {};
    uint8_t status = 0;
};

constexpr uint8_t kStatusTimeout = 4;   // the library's own code: the server did not answer
constexpr int kStatusNoChannel = 1;     // what a stream keeps when no server was there

inline bool ZelIsGoodStatus(uint8_t status) { return status == 0 || status == 2; }

// Recorder command codes.
enum : uint8_t {
    kCommandOpen = 1,
    kCommandClose = 2,
    kCommandRead = 3,
    kCommandWrite = 4,
    kCommandSeek = 5,
    kCommandTell = 6,
    kCommandReadDirectory = 7,
    kCommandSetAttributes = 8,
    kCommandSetClock = 10,
    kCommandDeviceOperation = 11,
};

constexpr uint8_t kOpenModeRead = 1;
constexpr uint8_t kOpenModeWrite = 2;
constexpr uint8_t kDeviceSeekStart = 1;
constexpr uint8_t kDeviceSeekCurrent = 2;
constexpr uint8_t kDeviceSeekEnd = 3;
constexpr uint32_t kDeviceBlockSize = 4096;
constexpr uint32_t kDirectoryAnswerSize = 768;  // 32 entries of 24 bytes

// A name lives in bytes 2..15 of the command block with its NUL: 13 characters at most.
constexpr std::size_t kMaxDeviceNameLength = kCommandBlockSize - 2 - 1;

// Each fills the command block of `wrapper`; the exchange fills the rest. The commands that
// carry a name return false, leaving the block empty, when the name has no room.
bool ZelMakeOpenCommand(ZEL_CBW* wrapper, uint8_t mode, const std::string& name);
void ZelMakeCloseCommand(ZEL_CBW* wrapper, uint16_t handle);
void ZelMakeReadCommand(ZEL_CBW* wrapper, uint16_t handle, uint32_t length);
void ZelMakeWriteCommand(ZEL_CBW* wrapper, uint16_t handle, uint32_t length);
void ZelMakeSeekCommand(ZEL_CBW* wrapper, uint16_t handle, uint32_t offset, uint8_t origin);
void ZelMakeTellCommand(ZEL_CBW* wrapper, uint16_t handle);
void ZelMakeReadDirectoryCommand(ZEL_CBW* wrapper);
bool ZelMakeSetAttributesCommand(ZEL_CBW* wrapper, uint8_t attributes, const std::string& name);
void ZelMakeSetClockCommand(ZEL_CBW* wrapper, uint32_t time);
// The name may be empty here (an operation on the whole drive).
bool ZelMakeDeviceOperationCommand(ZEL_CBW* wrapper, uint8_t operation, const std::string& name);

// Directory answer of command 7: 32 entries of 24 bytes: name with its NUL in bytes 0-13,
// u32 size at 14, three u16 values at 18, 20 and 22.
constexpr int kDeviceDirectoryEntrySize = 24;
constexpr int kDeviceDirectoryEntries = 32;
constexpr int kDeviceDirectoryNameBytes = 14;
static_assert(kDeviceDirectoryEntrySize * kDeviceDirectoryEntries == kDirectoryAnswerSize);

inline uint16_t ZelGetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ZelGetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void ZelPutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void ZelPutU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
