// Byte layouts of the record file's fixed structures, on memory buffers.
#include "wavrec/record_layout.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

using namespace wavrec;

// Each byte of stream, length and items has a different value, so a swapped field or a wrong byte
// order shows up in the comparison.
TEST(RecordLayout, BlockHeadAndIndexEntryAreTheHeadWithoutItsMagic) {
    BlockHead head;
    head.stream = 0x0102;
    head.length = 0x03040506;
    head.items = 0x0708090A;
    head.tag = 0xFFF0;
    uint8_t bytes[kBlockHeadSize];
    EncodeBlockHead(head, bytes);
    // The magic comes first, then stream (2 bytes), length (4), items (4) and tag (2), all low
    // byte first: 14 bytes together.
    const std::vector<uint8_t> expected = {0xB4, 0xA5, 0x02, 0x01, 0x06, 0x05, 0x04, 0x03,
                                           0x0A, 0x09, 0x08, 0x07, 0xF0, 0xFF};
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + sizeof bytes), expected);

    uint8_t entry[kIndexEntrySize];
    EncodeIndexEntry(head, entry);
    EXPECT_EQ(std::vector<uint8_t>(entry, entry + sizeof entry), std::vector<uint8_t>(expected.begin() + 2, expected.end()));

    BlockHead back;
    ASSERT_TRUE(DecodeBlockHead(bytes, back));
    EXPECT_EQ(back.stream, head.stream);
    EXPECT_EQ(back.length, head.length);
    EXPECT_EQ(back.items, head.items);
    EXPECT_EQ(back.tag, head.tag);
    // A single changed bit in the magic is enough for the head to be refused.
    bytes[0] ^= 1;
    EXPECT_FALSE(DecodeBlockHead(bytes, back));
}

// Shorter than an ordinary head: it has the same magic, 0xFFFF in place of a stream number and a
// length of 8, its own size, but no items or tag.
TEST(RecordLayout, EndBlockIsEightBytes) {
    uint8_t bytes[kEndBlockSize];
    EncodeEndBlock(bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + sizeof bytes),
              (std::vector<uint8_t>{0xB4, 0xA5, 0xFF, 0xFF, 0x08, 0x00, 0x00, 0x00}));
}

TEST(RecordLayout, TrailerCarriesZlibCrcOfItsFirst28Bytes) {
    RecordTrailer t;
    t.data_start = 49;
    t.index_offset = 1000;
    t.stream_table_offset = 1040;
    t.block_count = 3;
    t.stream_count = 2;
    t.signal_stream_count = 1;
    uint8_t bytes[kTrailerSize];
    EncodeTrailer(t, bytes);
    // Seven 32-bit fields fill bytes 0 to 27 in this order, and the checksum over them follows at
    // 28.
    EXPECT_EQ(GetU32(bytes), 0x8675309Au);
    EXPECT_EQ(GetU32(bytes + 4), 49u);
    EXPECT_EQ(GetU32(bytes + 8), 1000u);
    EXPECT_EQ(GetU32(bytes + 12), 1040u);
    EXPECT_EQ(GetU32(bytes + 16), 3u);
    EXPECT_EQ(GetU32(bytes + 20), 2u);
    EXPECT_EQ(GetU32(bytes + 24), 1u);
    EXPECT_EQ(GetU32(bytes + 28), static_cast<uint32_t>(crc32(0, bytes, 28)));

    RecordTrailer back;
    ASSERT_TRUE(DecodeTrailer(bytes, back));
    EXPECT_EQ(back.index_offset, 1000u);
    EXPECT_EQ(back.signal_stream_count, 1u);

    // Any changed byte, the CRC's own included, is refused; so is a wrong magic with a CRC
    // that matches it.
    for (size_t i = 0; i < kTrailerSize; ++i) {
        uint8_t damaged[kTrailerSize];
        std::copy(bytes, bytes + kTrailerSize, damaged);
        // One bit is flipped in a new copy each time. CRC-32 detects every single-bit error, so no
        // position can pass by chance.
        damaged[i] ^= 0x40;
        EXPECT_FALSE(DecodeTrailer(damaged, back)) << "byte " << i;
    }
    uint8_t wrong_magic[kTrailerSize];
    std::copy(bytes, bytes + kTrailerSize, wrong_magic);
    PutU32(wrong_magic, 0x8675309B);
    // The checksum is computed again after the change, which leaves the magic as the only reason
    // to refuse the trailer.
    PutU32(wrong_magic + 28, static_cast<uint32_t>(crc32(0, wrong_magic, 28)));
    EXPECT_FALSE(DecodeTrailer(wrong_magic, back));
}

TEST(RecordLayout, StreamDescriptorRoundTripAndDamage) {
    StreamDescriptor d;
    d.name = "Events";
    d.kind = kKindAnnotation;
    d.descriptor_index = 7;
    d.number = 2;
    d.parent = 0;
    const std::vector<uint8_t> bytes = EncodeStreamDescriptor(d);
    // The leading length of 7 counts the six letters and the NUL. Then come kind (1 byte),
    // descriptor index (4), number (2) and parent (2), which makes 18 bytes.
    const std::vector<uint8_t> expected = {7, 0, 'E', 'v', 'e', 'n', 't', 's', 0, 1, 7, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(bytes, expected);

    StreamDescriptor back;
    size_t used = 0;
    ASSERT_TRUE(DecodeStreamDescriptor(bytes.data(), bytes.size(), back, used));
    // used reports how many bytes the descriptor took up.
    EXPECT_EQ(used, bytes.size());
    EXPECT_EQ(back.name, "Events");
    EXPECT_EQ(back.kind, kKindAnnotation);
    EXPECT_EQ(back.descriptor_index, 7u);
    EXPECT_EQ(back.number, 2);
    EXPECT_EQ(back.parent, 0);

    // Cut anywhere, it does not decode.
    for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(DecodeStreamDescriptor(bytes.data(), n, back, used)) << n;
    std::vector<uint8_t> no_nul = bytes;
    // Byte 8 is the name's terminator: 2 bytes of length and 6 letters come before it.
    no_nul[8] = 'x';
    EXPECT_FALSE(DecodeStreamDescriptor(no_nul.data(), no_nul.size(), back, used));
    std::vector<uint8_t> empty_name = bytes;
    // A length of 0 leaves no room even for the NUL, so it is refused although the bytes behind it
    // are unchanged.
    empty_name[0] = 0;
    EXPECT_FALSE(DecodeStreamDescriptor(empty_name.data(), empty_name.size(), back, used));
}
