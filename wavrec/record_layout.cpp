// Codecs of the record file's fixed structures.
//   EncodeBlockHead, DecodeBlockHead, EncodeIndexEntry, DecodeIndexEntry, EncodeEndBlock
//   EncodeTrailer, DecodeTrailer
//   EncodeStreamDescriptor, DecodeStreamDescriptor
#include "wavrec/record_layout.h"

#include <zlib.h>

#include <cstring>

namespace wavrec {

// A block head is the magic followed by an index entry, which lets RecordAppendBlock reuse these
// bytes for the index.
void EncodeBlockHead(const BlockHead& head, uint8_t out[kBlockHeadSize]) {
    PutU16(out + 0, kBlockMagic);
    EncodeIndexEntry(head, out + 2);
}

// On a wrong magic the head is left as it was. The length is not checked here.
bool DecodeBlockHead(const uint8_t in[kBlockHeadSize], BlockHead& head) {
    if (GetU16(in) != kBlockMagic) return false;
    head = DecodeIndexEntry(in + 2);
    return true;
}

// Fields are packed at offsets 0, 2, 6 and 10; the byte-wise puts make the unaligned 32-bit fields
// work on any host.
void EncodeIndexEntry(const BlockHead& head, uint8_t out[kIndexEntrySize]) {
    PutU16(out + 0, head.stream);
    PutU32(out + 2, head.length);
    PutU32(out + 6, head.items);
    PutU16(out + 10, head.tag);
}

BlockHead DecodeIndexEntry(const uint8_t in[kIndexEntrySize]) {
    BlockHead head;
    head.stream = GetU16(in + 0);
    head.length = GetU32(in + 2);
    head.items = GetU32(in + 6);
    head.tag = GetU16(in + 10);
    return head;
}

// Stream number and length sit where a block head has them, but the block stops there, without
// item count or tag. Its length of 8 counts the whole block.
void EncodeEndBlock(uint8_t out[kEndBlockSize]) {
    PutU16(out + 0, kBlockMagic);
    PutU16(out + 2, kEndStream);
    PutU32(out + 4, kEndBlockSize);
}

namespace {
// The inner call gives zlib's start value. The last 4 bytes are left out because they hold the CRC
// itself.
uint32_t TrailerCrc(const uint8_t* bytes) {
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes, kTrailerSize - 4));
}
}  // namespace

void EncodeTrailer(const RecordTrailer& t, uint8_t out[kTrailerSize]) {
    PutU32(out + 0, kTrailerMagic);
    PutU32(out + 4, t.data_start);
    PutU32(out + 8, t.index_offset);
    PutU32(out + 12, t.stream_table_offset);
    PutU32(out + 16, t.block_count);
    PutU32(out + 20, t.stream_count);
    PutU32(out + 24, t.signal_stream_count);
    // Must come last: the CRC is taken over the bytes already stored in out, so a field put after
    // it would make DecodeTrailer refuse the trailer.
    PutU32(out + 28, TrailerCrc(out));
}

// Both checks come before the first assignment, so t is unchanged on failure.
bool DecodeTrailer(const uint8_t in[kTrailerSize], RecordTrailer& t) {
    if (GetU32(in) != kTrailerMagic || GetU32(in + 28) != TrailerCrc(in)) return false;
    t.data_start = GetU32(in + 4);
    t.index_offset = GetU32(in + 8);
    t.stream_table_offset = GetU32(in + 12);
    t.block_count = GetU32(in + 16);
    t.stream_count = GetU32(in + 20);
    t.signal_stream_count = GetU32(in + 24);
    return true;
}

// The name with its NUL must fit in 16 bits, which RecordAppendDescriptor checks beforehand. "ECG"
// gives a name size of 4 and 15 bytes in all: name at 2, kind at 6, descriptor index at 7, number
// at 11, parent at 13.
std::vector<uint8_t> EncodeStreamDescriptor(const StreamDescriptor& d) {
    const size_t name_size = d.name.size() + 1;
    std::vector<uint8_t> out(kDescriptorFixedSize + name_size);
    uint8_t* p = out.data();
    PutU16(p, static_cast<uint16_t>(name_size));
    std::memcpy(p + 2, d.name.c_str(), name_size);
    p += 2 + name_size;
    p[0] = d.kind;
    PutU32(p + 1, d.descriptor_index);
    PutU16(p + 5, d.number);
    PutU16(p + 7, d.parent);
    return out;
}

bool DecodeStreamDescriptor(const uint8_t* in, size_t available, StreamDescriptor& d, size_t& used) {
    if (available < 2) return false;
    const size_t name_size = GetU16(in);
    // The fixed 11 bytes include the length field, so this one test covers every read below.
    if (name_size == 0 || available < kDescriptorFixedSize + name_size) return false;
    const char* name = reinterpret_cast<const char*>(in + 2);
    // This check keeps the strlen below inside the name field.
    if (name[name_size - 1] != '\0') return false;
    d.name.assign(name, std::strlen(name));
    const uint8_t* p = in + 2 + name_size;
    d.kind = p[0];
    d.descriptor_index = GetU32(p + 1);
    d.number = GetU16(p + 5);
    d.parent = GetU16(p + 7);
    // The stored size, not the length of the decoded name, leads to the next entry: a name holding
    // an earlier NUL is cut there but still takes its full space.
    used = kDescriptorFixedSize + name_size;
    return true;
}

}  // namespace wavrec
