// The outside reader's "*.sd91" files become 'Z' recordings that the readers decode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>

#include "holdrix/recordings/ecg_samples.h"
#include "holdrix/recordings/ih_tab.h"
#include "holdrix/recordings/sd91_convert.h"
#include "platform/kernel/byte_order.h"
#include "platform/ui/system_message_box.h"
#include "recording_fixture.h"
#include "z_recording.h"

using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

namespace {

// Follows from the head that Sd91Bytes builds: 26-03-14 09:30 is its time stamp read as UTC, and
// 6123 its recorder number. The fixture's clock stands at 08:30, so a name taken from the clock
// would not match.
const char* const kExpectedName = "2603140930_6123.x45";

// Supplies a reader file built in memory from two random minutes, and pins the time zone to UTC
// while a test runs so that the time stamp gives the same name on every machine. The process's own
// TZ is put back afterwards.
class Sd91Test : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        const char* tz = std::getenv("TZ");
        // Copied before setenv, which may invalidate the pointer from getenv. hadTz keeps an unset
        // TZ apart from an empty one, so TearDown can restore either.
        savedTz = tz ? tz : "";
        hadTz = tz != nullptr;
        setenv("TZ", "UTC0", 1);
        tzset();
        FreeBlockIndex();
        // The fixed seed gives the same random sequence on each run, so a failure can be repeated.
        std::mt19937 rng(11);
        minutes = {ztest::RandomZMinute(rng, 2), ztest::RandomZMinute(rng, 2)};
    }
    void TearDown() override {
        FreeBlockIndex();
        if (hadTz) setenv("TZ", savedTz.c_str(), 1);
        else unsetenv("TZ");
        // The C library has to reread TZ after the change, or later local times could still use
        // UTC.
        tzset();
        RecordingTest::TearDown();
    }
    // A reader file: table, head and the blocks of the minutes, then ten bytes.
    std::string Sd91Bytes() {
        std::string table(kIhTabSize, '\0');
        // The three lengths leave out the terminator; the zero-filled table supplies it.
        std::memcpy(&table[5], "Kovacs Anna", 11);
        std::memcpy(&table[46], "ID-4711", 7);
        std::memcpy(&table[67], "Dr. Szabo", 9);
        std::uint8_t head[kSd91HeadSize] = {};
        head[0] = 0xFF;
        // 2026-03-14 09:30:45 UTC
        PutU32(head + 8, 1773480645u);
        PutU16(head + 14, 0x10);
        // The number fills the low bits and 0x5A the top byte. The expected name and header hold
        // plain 6123, so a conversion that let the top byte through would fail.
        PutU32(head + 16, 6123u | (0x5Au << 24));
        PutU16(head + 24, 42);
        PutU16(head + 28, 350);
        PutU16(head + 30, 512);
        PutU16(head + 32, 2500);
        PutU16(head + 34, 3);
        std::string bytes = table + std::string(reinterpret_cast<char*>(head), sizeof head);
        for (const auto& m : minutes) {
            auto b = ztest::EncodeZMinute(m);
            bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
        }
        // The tail is filled with a nonzero byte, so tail bytes copied into the recording would
        // show up in the block comparison and in the size.
        return bytes + std::string(kSd91TailSize, '\x77');
    }
    std::vector<ztest::Z_MINUTE> minutes;
    std::string savedTz;
    bool hadTz = false;
};

}  // namespace

TEST_F(Sd91Test, ReaderFileBecomesACompressedRecording) {
    const std::string source = DataFolder() + "rec.sd91";
    const std::string sd91 = Sd91Bytes();
    WriteWholeFile(source, sd91);
    ASSERT_EQ(ConvertSd91File(source.c_str()), 1);
    const std::string out = DataFolder() + kExpectedName;
    ASSERT_TRUE(std::filesystem::exists(out));
    const std::string bytes = ReadWholeFile(out);
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());

    // Header.
    EXPECT_EQ(b[0], 'Q');
    EXPECT_EQ(GetU32(b + 1), 1000000u);
    EXPECT_EQ(b[5], 0xFF);
    EXPECT_EQ(GetU16(b + 6), 6123);
    EXPECT_EQ(GetU16(b + 8), 42);
    // The minute is stored before the hour. Both come from the head's 09:30, not from the test
    // clock's 08:30.
    EXPECT_EQ(b[12], 30);
    EXPECT_EQ(b[13], 9);
    EXPECT_EQ(GetU32(b + 14), kFirstSignalBlockOffset);
    EXPECT_EQ(GetU16(b + 18), 350);
    EXPECT_EQ(GetU16(b + 20), 512);
    EXPECT_EQ(GetU16(b + 22), 2500);
    EXPECT_EQ(b[24], 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 25), "Kovacs Anna");
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 46), "ID-4711");
    // This text moves from offset 67 in the table to 59 in the header, while the two before it
    // keep their offsets. The header thus has 13 bytes from 46 up to this field, where the table
    // has 21.
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 59), "Dr. Szabo");
    EXPECT_EQ(GetU16(b + 126), 2026);
    EXPECT_EQ(GetU16(b + 128), 3);
    EXPECT_EQ(GetU16(b + 130), 14);
    // Summary head: the 'Z' form, its count, P1, byte 20 and P2.
    EXPECT_EQ(b[132 + 15], 'Z');
    EXPECT_EQ(GetU16(b + 132 + 16), 3);
    EXPECT_EQ(GetU16(b + 132 + 18), 0x10);
    EXPECT_EQ(b[132 + 20], 0x0A);
    EXPECT_EQ(GetU16(b + 132 + 22), 0);
    // The admission table with its first word set, and the end position.
    EXPECT_EQ(GetU32(b + 1264), 1u);
    EXPECT_EQ(bytes.substr(1264 + 4, kIhTabSize - 4), sd91.substr(4, kIhTabSize - 4));
    // The stored end position must equal the file size, so nothing may follow the last block.
    EXPECT_EQ(GetU32(b + 1236), bytes.size());
    // The blocks whole, without the reader file's last ten bytes.
    EXPECT_EQ(bytes.substr(kFirstSignalBlockOffset), sd91.substr(kSd91FirstBlock, sd91.size() - kSd91FirstBlock - 10));

    // The recording decodes: both leads, both minutes, a third lead by P1 bit 4.
    std::vector<std::uint16_t> lead(15000);
    ASSERT_EQ(ReadEcgSamples(out.c_str(), 1, lead.data(), 0, 15000), 15000);
    int wrong = 0;
    // Decoded samples are twice the encoded values. Index 7500 is sample 0 of the second minute,
    // so the loop also checks the join between blocks. Mismatches are counted to give one failure
    // instead of thousands.
    for (int i = 0; i < 15000; ++i) wrong += lead[i] != 2 * minutes[i / 7500].ecg[1][i % 7500];
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(plat::TakeShownMessageBoxes().empty());
}

// ConvertSd91Files returns 1 for damaged and sound files alike, so the outcome is judged by its
// effects: one message box, no recording, the source unchanged byte for byte, and the
// selected-patient file gone.
TEST_F(Sd91Test, DamagedReaderFilesAreKeptAndLeaveNoRecording) {
    const std::string clean = Sd91Bytes();
    struct Damage {
        const char* what;
        void (*apply)(std::string& bytes);
    };
    const Damage damages[] = {
        {"block longer than a minute", [](std::string& b) {
             // Overwrites the 16-bit length at offset 2 of the first block's head; the data behind
             // it stays as it was.
             PutU16(reinterpret_cast<std::uint8_t*>(&b[kSd91FirstBlock + 2]), 34201);
         }},
        {"block running past the end", [](std::string& b) { b.resize(b.size() - 200); }},
        {"cut inside a block head", [](std::string& b) {
             std::uint16_t first = GetU16(reinterpret_cast<const std::uint8_t*>(&b[kSd91FirstBlock + 2]));
             // Keeps the first block (42 bytes of head plus its data), 20 bytes of the next head,
             // and 10 more that stand where the tail is expected. The length is read before the
             // resize.
             b.resize(kSd91FirstBlock + 42 + first + 20 + 10);
         }},
        {"shorter than table and head", [](std::string& b) { b.resize(6000); }},
    };
    std::filesystem::create_directories(dir.path() / "RELEASE");
    std::filesystem::create_directories(dir.path() / "params");
    // ConvertSd91Files takes no path, so the files have to lie where the settings lead it: here in
    // params, next to the program's RELEASE folder.
    std::snprintf(settings->progPaths.path[kPathProgram], kIniStringLength, "%s/RELEASE/Holdrix.exe", dir.str().c_str());
    std::snprintf(settings->progPaths.path[kPathSelectedPatient], kIniStringLength, "%s/params/selected_pat.dat",
                  dir.str().c_str());
    for (const Damage& d : damages) {
        // Each case damages its own copy, so the changes do not add up.
        std::string bytes = clean;
        d.apply(bytes);
        const std::string source = (dir.path() / "params" / "bad.sd91").string();
        WriteWholeFile(source, bytes);
        // Written again for each case, because the conversion is expected to remove it every time.
        WriteWholeFile(dir.path() / "params" / "selected_pat.dat", "x");
        plat::TakeShownMessageBoxes();
        EXPECT_EQ(ConvertSd91Files(), 1) << d.what;
        EXPECT_EQ(plat::TakeShownMessageBoxes().size(), 1u) << d.what;
        EXPECT_FALSE(std::filesystem::exists(DataFolder() + kExpectedName)) << d.what;
        EXPECT_EQ(ReadWholeFile(source), bytes) << d.what;
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "params" / "selected_pat.dat")) << d.what;
    }
    // A sound file next to it is converted and deleted.
    std::filesystem::remove(dir.path() / "params" / "bad.sd91");
    // The upper-case extension checks that files are found whatever the case of their suffix. The
    // damaged file is removed first, since it would be picked up again and show its message box.
    WriteWholeFile(dir.path() / "params" / "good.SD91", clean);
    EXPECT_EQ(ConvertSd91Files(), 1);
    EXPECT_TRUE(std::filesystem::exists(DataFolder() + kExpectedName));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "params" / "good.SD91"));
    EXPECT_TRUE(plat::TakeShownMessageBoxes().empty());
}
