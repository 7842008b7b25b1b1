// Byte layout of a record file and its codecs (all integers little-endian, no padding).
//   PutU16/PutU32/GetU16/GetU32       little-endian fields in a byte buffer
//   header strings                    the three NUL-terminated strings at offset 0
//   BlockHead, EncodeBlockHead, DecodeBlockHead, EncodeIndexEntry, DecodeIndexEntry
//   EncodeEndBlock                    the 8-byte end block
//   RecordTrailer, EncodeTrailer, DecodeTrailer   the last 32 bytes with their CRC-32
//   StreamDescriptor, EncodeStreamDescriptor, DecodeStreamDescriptor
//                                     payload of a descriptor block and a stream-table entry
//
// File layout:
//   0                        14  "WAVREC RECORD\0"
//   14                       24  "FILE FORMAT VERSION 1.0\0"
//   38                       11  "WAVREC 1.5\0"
//   49                       ..  data area: blocks one after the other
//   index offset - 8          8  end block
//   index offset      12 x count  block index (block heads without their magic)
//   stream-table offset - 4   4  u32 0xAABBCCF0
//   stream-table offset      ..  stream table (descriptor payloads)
//   file size - 32           32  trailer
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wavrec {

inline void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Header strings, each written with its NUL.
inline constexpr char kRecordMagicText[] = "WAVREC RECORD";
inline constexpr char kFormatVersionText[] = "FILE FORMAT VERSION 1.0";
inline constexpr char kWriterText[] = "WAVREC 1.5";
inline constexpr uint32_t kHeaderSize = sizeof kRecordMagicText + sizeof kFormatVersionText + sizeof kWriterText;
static_assert(sizeof kRecordMagicText == 14 && sizeof kFormatVersionText == 24 && sizeof kWriterText == 11);
static_assert(kHeaderSize == 49);
// The highest format version this library reads.
inline constexpr double kFormatVersion = 1.0;
// A header string read back is looked at for at most this many bytes before its NUL.
inline constexpr int kHeaderStringLimit = 249;

// Block head: u16 magic, u16 stream number, u32 length (head included), u32 item count, u16 tag.
inline constexpr uint16_t kBlockMagic = 0xA5B4;
inline constexpr uint32_t kBlockHeadSize = 2 + 2 + 4 + 4 + 2;
inline constexpr uint32_t kIndexEntrySize = 2 + 4 + 4 + 2;
inline constexpr uint32_t kEndBlockSize = 2 + 2 + 4;
static_assert(kBlockHeadSize == 14 && kIndexEntrySize == 12 && kEndBlockSize == 8);
inline constexpr uint16_t kEndStream = 0xFFFF;     // stream number of the end block
inline constexpr uint16_t kNoParent = 0xFFFF;      // parent number of a signal stream
inline constexpr uint16_t kTagDescriptor = 0xFFF0; // stream descriptor block
inline constexpr uint16_t kTagSignalClose = 0xFFF1;
inline constexpr uint8_t kKindSignal = 0;
inline constexpr uint8_t kKindAnnotation = 1;

struct BlockHead {
    uint16_t stream = 0;
    uint32_t length = 0;  // head bytes included
    uint32_t items = 0;
    uint16_t tag = 0;
};

void EncodeBlockHead(const BlockHead& head, uint8_t out[kBlockHeadSize]);
// false when the magic is not 0xA5B4.
bool DecodeBlockHead(const uint8_t in[kBlockHeadSize], BlockHead& head);
void EncodeIndexEntry(const BlockHead& head, uint8_t out[kIndexEntrySize]);
BlockHead DecodeIndexEntry(const uint8_t in[kIndexEntrySize]);
void EncodeEndBlock(uint8_t out[kEndBlockSize]);

inline constexpr uint32_t kStreamTableMagic = 0xAABBCCF0;

// Trailer, the last 32 bytes of a closed record.
//   0 u32 magic 0x8675309A    4 u32 data start       8 u32 index offset
//  12 u32 stream-table offset 16 u32 block count     20 u32 stream count
//  24 u32 signal stream count 28 u32 CRC-32 (zlib's) of bytes 0..27 as stored
inline constexpr uint32_t kTrailerMagic = 0x8675309A;
inline constexpr uint32_t kTrailerSize = 8 * 4;
static_assert(kTrailerSize == 32);

struct RecordTrailer {
    uint32_t data_start = 0;
    uint32_t index_offset = 0;
    uint32_t stream_table_offset = 0;
    uint32_t block_count = 0;
    uint32_t stream_count = 0;
    uint32_t signal_stream_count = 0;
};

void EncodeTrailer(const RecordTrailer& trailer, uint8_t out[kTrailerSize]);
// false when the magic or the CRC does not match.
bool DecodeTrailer(const uint8_t in[kTrailerSize], RecordTrailer& trailer);

// Descriptor payload and stream-table entry: u16 name length (NUL included), the name with its
// NUL, u8 kind, u32 descriptor index, u16 stream number, u16 parent number.
inline constexpr uint32_t kDescriptorFixedSize = 2 + 1 + 4 + 2 + 2;
static_assert(kDescriptorFixedSize == 11);

struct StreamDescriptor {
    std::string name;
    uint8_t kind = kKindSignal;
    uint32_t descriptor_index = 0;
    uint16_t number = 0;
    uint16_t parent = kNoParent;
};

std::vector<uint8_t> EncodeStreamDescriptor(const StreamDescriptor& descriptor);
// Decodes one descriptor from at most available bytes; used is its stored size. false when it
// does not fit, its name length is 0 or its name does not end in a NUL within that length.
bool DecodeStreamDescriptor(const uint8_t* in, size_t available, StreamDescriptor& descriptor, size_t& used);

}  // namespace wavrec
