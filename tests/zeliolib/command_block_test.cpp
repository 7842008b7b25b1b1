// The command block wrapper codec and the recorder command blocks, byte by byte.
#include "zeliolib/command_block.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies all kCommandBlockSize bytes, not just those a command uses, so every comparison below
// also checks that the unused tail is zero.
std::vector<uint8_t> Block(const ZEL_CBW& wrapper) {
    return std::vector<uint8_t>(wrapper.block, wrapper.block + kCommandBlockSize);
}

}  // namespace

TEST(CommandBlock, WrapperIsByteExactAndRoundTrips) {
    ZEL_CBW wrapper;
    wrapper.signature = kWrapperSignature;
    wrapper.tag = kWrapperTag;
    wrapper.transfer_length = 4096;
    wrapper.flags = kWrapperFlagsOut;
    wrapper.lun = 0;
    wrapper.command_length = kWrapperCommandLength;
    // The two handle bytes differ, so a swapped order would show: 0x0102 must appear as 02 01. The
    // length 4096 (0x1000) appears twice in the encoded bytes, once in the wrapper's own field and
    // once inside the block.
    ZelMakeReadCommand(&wrapper, 0x0102, 4096);

    uint8_t bytes[kWrapperSize];
    ZelEncodeWrapper(wrapper, bytes);
    const std::vector<uint8_t> expected = {
        'U', 'S', 'B', 'C',      // signature 0x43425355, least significant byte first
        2, 0, 0, 0,              // tag
        0x00, 0x10, 0, 0,        // data transfer length 4096
        0x80, 0, 31,             // flags, LUN, command length
        3, 0x02, 0x01, 0x00, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // read, handle, length
    // Vector equality also compares sizes, so kWrapperSize must be 31: 15 header bytes followed by
    // the 16-byte block.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + kWrapperSize), expected);

    ZEL_CBW decoded;
    ZelDecodeWrapper(bytes, &decoded);
    EXPECT_EQ(decoded.signature, wrapper.signature);
    EXPECT_EQ(decoded.tag, wrapper.tag);
    EXPECT_EQ(decoded.transfer_length, wrapper.transfer_length);
    EXPECT_EQ(decoded.flags, wrapper.flags);
    EXPECT_EQ(decoded.command_length, wrapper.command_length);
    EXPECT_EQ(Block(decoded), Block(wrapper));
}

TEST(CommandBlock, RecorderCommandsPutTheirParametersWhereTheRecorderReadsThem) {
    ZEL_CBW w;
    // Four different offset bytes reveal any misordering: 0x11223344 lies low byte first in bytes
    // 3 to 6, and the origin follows in byte 7.
    ZelMakeSeekCommand(&w, 7, 0x11223344, kDeviceSeekEnd);
    EXPECT_EQ(Block(w), (std::vector<uint8_t>{5, 7, 0, 0x44, 0x33, 0x22, 0x11, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The same wrapper is reused, so the seek's origin in byte 7 must be gone again. 1808 is
    // 0x0710, stored as 10 07.
    ZelMakeWriteCommand(&w, 0x0300, 1808);
    EXPECT_EQ(Block(w), (std::vector<uint8_t>{4, 0, 3, 0x10, 0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    ZelMakeCloseCommand(&w, 9);
    EXPECT_EQ(Block(w), (std::vector<uint8_t>{2, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    ZelMakeTellCommand(&w, 9);
    EXPECT_EQ(Block(w), (std::vector<uint8_t>{6, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // This command has no parameters; the zero in byte 1 shows that handle 9 of the tell before it
    // was cleared.
    ZelMakeReadDirectoryCommand(&w);
    EXPECT_EQ(Block(w), (std::vector<uint8_t>{7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(CommandBlock, OpenCarriesThirteenCharactersAndRefusesLongerNames) {
    ZEL_CBW w;
    // Code and mode take bytes 0 and 1 and the name bytes 2 to 14, which leaves byte 15 as a
    // terminating zero.
    ASSERT_TRUE(ZelMakeOpenCommand(&w, kOpenModeWrite, "ABCDEFGHI.DAT"));  // 13 characters
    std::vector<uint8_t> expected = {1, 2, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', '.', 'D', 'A', 'T', 0};
    EXPECT_EQ(Block(w), expected);

    // The 14-character name is just one over the limit, and the empty name covers the lower end.
    struct Case {
        const char* name;
        bool accepted;
    } cases[] = {{"A.B", true}, {"ABCDEFGHIJ.DAT", false}, {"", false}, {"VERYLONGNAME.EXTENSION", false}};
    for (const Case& c : cases) {
        ZEL_CBW command;
        EXPECT_EQ(ZelMakeOpenCommand(&command, kOpenModeRead, c.name), c.accepted) << c.name;
        if (!c.accepted) {
            // The wrapper was never initialised here, so the zeros must come from the refusing
            // call itself.
            EXPECT_EQ(Block(command), std::vector<uint8_t>(kCommandBlockSize, 0)) << c.name;
        }
    }
}

TEST(CommandBlock, GoodStatusesAreZeroAndTwo) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int status = 0; status < 256; ++status)
        EXPECT_EQ(ZelIsGoodStatus(static_cast<uint8_t>(status)), status == 0 || status == 2) << status;
}

TEST(CommandBlock, ControlCommandsPutTheirParametersWhereTheRecorderReadsThem) {
    ZEL_CBW w;
    ASSERT_TRUE(ZelMakeSetAttributesCommand(&w, 0x27, "A.DAT"));
    EXPECT_EQ(Block(w), (std::vector<uint8_t>{8, 0x27, 'A', '.', 'D', 'A', 'T', 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    ZelMakeSetClockCommand(&w, 0x01020304);
    EXPECT_EQ(Block(w), (std::vector<uint8_t>{10, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(ZelMakeDeviceOperationCommand(&w, 3, "REPORT.TXT"));
    EXPECT_EQ(Block(w),
              (std::vector<uint8_t>{11, 3, 'R', 'E', 'P', 'O', 'R', 'T', '.', 'T', 'X', 'T', 0, 0, 0, 0}));
    // A whole-drive operation carries no name.
    ASSERT_TRUE(ZelMakeDeviceOperationCommand(&w, 1, ""));
    // The reused block held REPORT.TXT, so the zeros from byte 2 on show that no old name is left
    // behind.
    EXPECT_EQ(Block(w), (std::vector<uint8_t>{11, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Names with no room are refused, the block left empty; attributes need a name.
    EXPECT_FALSE(ZelMakeDeviceOperationCommand(&w, 0, "ABCDEFGHIJ.DAT"));
    EXPECT_EQ(Block(w), std::vector<uint8_t>(kCommandBlockSize, 0));
    EXPECT_FALSE(ZelMakeSetAttributesCommand(&w, 1, ""));
    EXPECT_FALSE(ZelMakeSetAttributesCommand(&w, 1, "ABCDEFGHIJ.DAT"));
    EXPECT_EQ(Block(w), std::vector<uint8_t>(kCommandBlockSize, 0));
}
