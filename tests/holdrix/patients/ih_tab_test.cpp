// The admission-table codec: every byte in its place.
#include "holdrix/recordings/ih_tab.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

// Checks the conversion between the stored bytes of the admission table and IH_TAB from three
// sides: a round trip, fields read at fixed offsets, and the cleared state with its diary bits.
// The round trip starts from random bytes with a fixed seed, so a failure repeats, and encodes
// into a zeroed buffer, where a nonzero byte that either direction dropped shows as a difference.
TEST(IhTab, EveryByteSurvivesDecodeAndEncode) {
    std::mt19937 rng(11);
    std::vector<std::uint8_t> bytes(kIhTabSize);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    IH_TAB table;
    DecodeIhTab(bytes.data(), &table);
    std::vector<std::uint8_t> again(kIhTabSize, 0);
    EncodeIhTab(table, again.data());
    EXPECT_EQ(again, bytes);
}

TEST(IhTab, FieldsStandAtTheirOffsets) {
    std::vector<std::uint8_t> bytes(kIhTabSize, 0);
    bytes[0] = 1;
    bytes[4] = 0;
    std::memcpy(&bytes[5], "Doe      John", 14);
    bytes[181] = 1;
    // Numbers are stored low byte first: 78 56 34 12 must decode to 0x12345678.
    bytes[182] = 0x78; bytes[183] = 0x56; bytes[184] = 0x34; bytes[185] = 0x12;
    bytes[190] = 0x34; bytes[191] = 0x12;
    // A code item is a set byte followed by its text, 14 bytes in all, so disease item 15 starts
    // at 681 + 210 = 891.
    std::memcpy(&bytes[1311], "\x01-", 2);            // pacemaker type "-"
    std::memcpy(&bytes[681 + 14 * 15], "\x01I25", 4);  // last cardiac disease item
    bytes[2123 + 189 * 17] = 1;                        // Faint checked
    bytes[5903] = 1;
    std::memcpy(&bytes[5905], "P123", 5);
    IH_TAB t;
    DecodeIhTab(bytes.data(), &t);
    EXPECT_EQ(t.completionState, 1u);
    EXPECT_STREQ(t.identity.name, "Doe      John");
    EXPECT_EQ(t.dbPatientCode, 0x12345678u);
    EXPECT_EQ(t.dbStationCode, 0x1234);
    EXPECT_EQ(t.pacemakerType.set, 1);
    EXPECT_STREQ(t.pacemakerType.text, "-");
    EXPECT_STREQ(t.cardiacDisease[15].text, "I25");
    EXPECT_EQ(t.diary[17].checked, 1);
    EXPECT_EQ(t.researchConsent, 1);
    EXPECT_STREQ(t.patientCode, "P123");
}

TEST(IhTab, ClearedTableAndDiaryMinutes) {
    IH_TAB t;
    // The 0x5A fill exposes a field the clearing leaves out, and the 0xEE fill below a byte the
    // encoder doesn't write.
    std::memset(static_cast<void*>(&t), 0x5A, sizeof t);
    ClearAdmissionTable(&t);
    std::vector<std::uint8_t> bytes(kIhTabSize, 0xEE);
    EncodeIhTab(t, bytes.data());
    for (std::size_t i = 0; i < kIhTabSize; ++i) ASSERT_EQ(bytes[i], i == 4 ? 255 : 0) << i;

    DIARY_SLOT slot{};
    slot.minutes[0] = 0x80;           // minute 0 (07:00)
    slot.minutes[1020 / 8] = 0x08;    // minute 1,020 (00:00): bit 7 - 4
    slot.minutes[187] = 0x10;         // minute 1,499 (07:59): bit 7 - 3
    EXPECT_TRUE(IhTabDiaryMinuteSet(slot, 0));
    // Minute 1 shares byte 0 with minute 0 and would be bit 0x40.
    EXPECT_FALSE(IhTabDiaryMinuteSet(slot, 1));
    EXPECT_TRUE(IhTabDiaryMinuteSet(slot, 1020));
    EXPECT_TRUE(IhTabDiaryMinuteSet(slot, 1499));
    EXPECT_FALSE(IhTabDiaryMinuteSet(slot, 1500));
}
