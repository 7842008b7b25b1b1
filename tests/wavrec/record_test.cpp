// Record open, close and the error state, on files in a scratch folder.
#include "signal_shell.h"
#include "scratch_dir.h"

#include "wavrec/include/wavrec.h"
#include "wavrec/record_layout.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

using namespace wavrec;
using testsupport::ReadWholeFile;
using testsupport::ScratchDir;
using testsupport::WriteWholeFile;

namespace {

// Callers must keep at + 4 within bytes, since the read goes straight to the string's storage. The
// tests ensure it by asserting the file size first or by using offsets measured on an intact
// record.
uint32_t U32At(const std::string& bytes, size_t at) { return GetU32(reinterpret_cast<const uint8_t*>(bytes.data() + at)); }
// The string must already hold four bytes from at onwards: the write replaces them and does not
// lengthen the file image.
void SetU32At(std::string& bytes, size_t at, uint32_t value) { PutU32(reinterpret_cast<uint8_t*>(&bytes[at]), value); }

// Changes one trailer field and stores a matching CRC, so that only the field's own check
// can refuse the file.
void SetTrailerField(std::string& bytes, size_t field_offset, uint32_t value) {
    // The trailer is found from the end of the file, so this works for a record of whatever
    // length, as long as nothing has been cut off or added behind the trailer.
    const size_t trailer = bytes.size() - kTrailerSize;
    SetU32At(bytes, trailer + field_offset, value);
    // The CRC sits at offset 28 and covers the 28 bytes before it. It has to be computed after the
    // field is stored, or the file would be refused for its CRC and the field's own check would
    // not be what is tested.
    SetU32At(bytes, trailer + 28,
             static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + trailer), 28)));
}

}  // namespace

TEST(Record, EmptyRecordIsHeaderEndBlockStreamTableMagicAndTrailer) {
    ScratchDir dir;
    const std::string path = dir.str() + "/empty.wrc";
    WavrecRecord* record = WAVREC_RecordOpen(path.c_str(), WAVREC_WRITE | WAVREC_CREATE);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(WAVREC_GetLastError(), 0);
    EXPECT_EQ(WAVREC_RecordClose(record), 0);

    const std::string bytes = ReadWholeFile(path);
    // The sum is 93 bytes. The index and the stream table add nothing because the record has
    // neither blocks nor streams. The assertion ends the test on another size, which keeps the
    // fixed offsets below inside the string.
    ASSERT_EQ(bytes.size(), 49u + 8u + 4u + 32u);
    // With their NULs the three strings take 14, 24 and 11 bytes. The explicit length is needed
    // because a string built from the literal alone would end at the first NUL, after 13
    // characters.
    EXPECT_EQ(bytes.substr(0, 49), std::string("WAVREC RECORD\0FILE FORMAT VERSION 1.0\0WAVREC 1.5\0", 49));
    // The last four bytes hold 8, the size of the whole end block, so the length of a block counts
    // its own head.
    EXPECT_EQ(bytes.substr(49, 8), std::string("\xB4\xA5\xFF\xFF\x08\x00\x00\x00", 8));
    EXPECT_EQ(U32At(bytes, 57), 0xAABBCCF0u);
    // With no stream-table entries the trailer follows the table magic directly: 49 + 8 + 4 = 61.
    // For the same reason the index offset, 57, is also the place of the magic, and the
    // stream-table offset, 61, is also the start of the trailer.
    const size_t t = 61;
    EXPECT_EQ(U32At(bytes, t + 0), 0x8675309Au);
    EXPECT_EQ(U32At(bytes, t + 4), 49u);  // data start
    EXPECT_EQ(U32At(bytes, t + 8), 57u);  // index offset
    EXPECT_EQ(U32At(bytes, t + 12), 61u); // stream-table offset
    // The block count is 0 although the file holds an end block, so that block is not counted. The
    // two fields after it count all streams and the signal streams.
    EXPECT_EQ(U32At(bytes, t + 16), 0u);
    EXPECT_EQ(U32At(bytes, t + 20), 0u);
    EXPECT_EQ(U32At(bytes, t + 24), 0u);
    EXPECT_EQ(U32At(bytes, t + 28), static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + t), 28)));

    record = WAVREC_RecordOpen(path.c_str(), WAVREC_READ);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(WAVREC_RecordGetNumberOfSignalStreams(record), 0u);
    EXPECT_EQ(WAVREC_RecordClose(record), 0);
}

TEST(Record, SignalStreamCountOfWrittenAndReadRecords) {
    ScratchDir dir;
    const std::string path = dir.str() + "/two.wrc";
    WavrecRecord* record = WAVREC_RecordOpen(path.c_str(), WAVREC_WRITE | WAVREC_CREATE | WAVREC_READ);
    ASSERT_NE(record, nullptr);
    WavrecSignalStream* a = wavtest::BeginSignalStream(record, "a");
    WavrecSignalStream* b = wavtest::BeginSignalStream(record, "b");
    // Both streams are still open here: a stream counts from the moment it is begun, not once it
    // is closed.
    EXPECT_EQ(WAVREC_RecordGetNumberOfSignalStreams(record), 2u);
    ASSERT_TRUE(wavtest::EndSignalStream(b, 0));
    ASSERT_TRUE(wavtest::EndSignalStream(a, 0));
    ASSERT_EQ(WAVREC_RecordClose(record), 0);
    record = WAVREC_RecordOpen(path.c_str(), WAVREC_READ);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(WAVREC_RecordGetNumberOfSignalStreams(record), 2u);
    WAVREC_RecordClose(record);
}

TEST(Record, ForbiddenFlagsGiveNullAndKeepTheLastError) {
    ScratchDir dir;
    const std::string path = dir.str() + "/r.wrc";
    ASSERT_TRUE(wavtest::WriteSampleRecord(path, 10));
    const std::string before = ReadWholeFile(path);
    // Opening a missing file leaves a known error code behind. The loop below then checks that a
    // refusal for its flags gives null and that this code is still the last error.
    EXPECT_EQ(WAVREC_RecordOpen((dir.str() + "/missing.wrc").c_str(), WAVREC_READ), nullptr);
    ASSERT_EQ(WAVREC_GetLastError(), WAVREC_ERROR_OPEN);
    // Of the eight sets that three flags can form, these five are refused. The other three, read
    // alone, write with create, and all three together, open records in the tests here.
    const uint8_t refused[] = {0, WAVREC_CREATE, WAVREC_READ | WAVREC_CREATE, WAVREC_WRITE, WAVREC_WRITE | WAVREC_READ};
    for (uint8_t flags : refused) {
        EXPECT_EQ(WAVREC_RecordOpen(path.c_str(), flags), nullptr) << int(flags);
        EXPECT_EQ(WAVREC_GetLastError(), WAVREC_ERROR_OPEN) << int(flags);
    }
    EXPECT_TRUE(ReadWholeFile(path) == before);  // write without create did not touch the record
    WAVREC_ClearError();
    EXPECT_EQ(WAVREC_GetLastError(), 0);
}

TEST(Record, DamagedFilesGiveTheirOpenErrorAndStayUnchanged) {
    ScratchDir dir;
    const std::string good_path = dir.str() + "/good.wrc";
    ASSERT_TRUE(wavtest::WriteSampleRecord(good_path, 500));
    const std::string good = ReadWholeFile(good_path);
    const size_t trailer = good.size() - kTrailerSize;
    // The offsets are measured once on the intact record. They fit each case because every damage
    // function gets a fresh copy of the same bytes, and the lambdas only refer to these variables.
    const uint32_t index_offset = U32At(good, trailer + 8);
    const uint32_t table_offset = U32At(good, trailer + 12);
    const uint32_t block_count = U32At(good, trailer + 16);

    // The name appears in failure messages, damage edits a copy of the good file in place, and
    // error is the code the open must leave, with 0 meaning that the record must open.
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        int error;
    };
    const Case cases[] = {
        {"intact", [](std::string&) {}, 0},
        {"writer stopped before close", [&](std::string& b) { b.resize(index_offset - 8); }, 4},
        {"trailer cut", [](std::string& b) { b.resize(b.size() - 1); }, 4},
        {"CRC does not match", [&](std::string& b) { b[b.size() - 1] ^= 1; }, 4},
        {"trailer field changed under the CRC", [&](std::string& b) { b[trailer + 20] ^= 1; }, 4},
        {"wrong trailer magic with its CRC", [&](std::string& b) { SetTrailerField(b, 0, 0x8675309B); }, 4},
        {"first string of other text", [](std::string& b) { b[5] = 'X'; }, 3},
        {"version 1.5", [](std::string& b) { b[14 + 20] = '1'; b[14 + 22] = '5'; }, 6},
        {"version 2.0", [](std::string& b) { b[14 + 20] = '2'; }, 6},
        {"version not a number", [](std::string& b) { b[14 + 20] = 'x'; }, 3},
        // The version text then runs on into the writer's name, and the third string into
        // the first block: the header seems to end behind the trailer's data start.
        {"second string without its NUL", [](std::string& b) { b[37] = 'z'; }, 4},
        {"stream-table magic", [&](std::string& b) { b[table_offset - 4] ^= 1; }, 4},
        {"block count beyond the file", [&](std::string& b) { SetTrailerField(b, 16, 0x10000000); }, 4},
        {"block count one more", [&](std::string& b) { SetTrailerField(b, 16, block_count + 1); }, 4},
        {"index offset beyond the file", [&](std::string& b) { SetTrailerField(b, 8, 0xFFFFFF00); }, 4},
        {"stream-table offset inside the trailer", [&](std::string& b) { SetTrailerField(b, 12, b.size() - 8); }, 4},
        {"stream count huge", [&](std::string& b) { SetTrailerField(b, 20, 0xFFFFFFFF); }, 4},
        {"signal stream count wrong", [&](std::string& b) { SetTrailerField(b, 24, 2); }, 4},
        {"data start inside the header", [&](std::string& b) { SetTrailerField(b, 4, 10); }, 4},
        {"block length in the index", [&](std::string& b) { b[index_offset + 2] ^= 1; }, 4},
        {"block length zero", [&](std::string& b) { SetU32At(b, index_offset + 2, 0); }, 4},
        {"block of an unknown stream", [&](std::string& b) { b[index_offset + 1] = 0x40; }, 4},
        {"end block", [&](std::string& b) { b[index_offset - 8] ^= 1; }, 4},
        {"stream-table entry kind", [&](std::string& b) { b[table_offset + 2 + 8] = 7; }, 4},
        {"stream-table name length", [&](std::string& b) { b[table_offset] = 0x7F; }, 4},
        {"empty file", [](std::string& b) { b.clear(); }, 3},
        {"ten bytes", [](std::string& b) { b.resize(10); }, 3},
        {"header only", [](std::string& b) { b.resize(49); }, 4},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        const std::string path = dir.str() + "/damaged.wrc";
        WriteWholeFile(path, bytes);
        // Starting from 0 makes sure that the code read after the open was set by this case and
        // not by the one before it.
        WAVREC_ClearError();
        WavrecRecord* record = WAVREC_RecordOpen(path.c_str(), WAVREC_READ);
        const int expected = c.error;
        EXPECT_EQ(record == nullptr, expected != 0) << c.name;
        EXPECT_EQ(WAVREC_GetLastError(), expected) << c.name;
        // For each damaged case record is null here, so the loop also needs the close to accept a
        // null record.
        WAVREC_RecordClose(record);
        // Opening for reading must not write to the file, not even to one it finds damaged: repair
        // is a separate call.
        EXPECT_TRUE(ReadWholeFile(path) == bytes) << c.name;
    }
    EXPECT_EQ(WAVREC_RecordOpen((dir.str() + "/nothing-here.wrc").c_str(), WAVREC_READ), nullptr);
    EXPECT_EQ(WAVREC_GetLastError(), WAVREC_ERROR_OPEN);
}

TEST(Record, LastErrorMessagesAndRepairability) {
    const char* const messages[] = {
        "No error",
        "Can't open record file",
        "Unable to repair record",
        "Not an Wavrec record",
        "Can't read indexing information",
        "Can't open a temporary file for indexing",
        "Record format version is higher than this version of Wavrec can handle",
        "Operation was cancelled",
    };
    ScratchDir dir;
    const std::string path = dir.str() + "/r.wrc";
    WriteWholeFile(path, "WAVREC RECORD");  // 13 bytes: too short to be one
    EXPECT_EQ(WAVREC_RecordOpen(path.c_str(), WAVREC_READ), nullptr);
    EXPECT_STREQ(WAVREC_GetLastErrorString(), messages[3]);
    WAVREC_ClearError();
    EXPECT_STREQ(WAVREC_GetLastErrorString(), messages[0]);
    // Only code 4 is repairable. The damage cases above give it to files whose header can be read
    // but whose blocks, index, stream table or trailer don't fit together. A file that is no
    // record (3) or is too new (6) gets 0.
    for (int code = 0; code <= 7; ++code) {
        EXPECT_EQ(WAVREC_RecordIsPotentiallyRepairable(code), code == 4 ? 1 : 0) << code;
    }
    // Repair sets the codes it returns for a file that can't be opened, is no record or is
    // too new, so every message can be reached.
    EXPECT_EQ(WAVREC_RecordRepair((dir.str() + "/missing").c_str(), nullptr, 0), 1);
    EXPECT_STREQ(WAVREC_GetLastErrorString(), messages[1]);
}

TEST(Record, FullDiskNeverClosesWithSuccess) {
    // Nothing can be written to /dev/full: the first flush fails.
    WavrecRecord* record = WAVREC_RecordOpen("/dev/full", WAVREC_WRITE | WAVREC_CREATE);
    if (record == nullptr) GTEST_SKIP() << "/dev/full can't be opened here";
    EXPECT_EQ(WAVREC_RecordClose(record), -1);
}

// Writes annotations into a record whose file may not grow beyond 64 KiB; exits 0 when the
// writes are refused from some point on and every close reports the failure.
[[noreturn]] void WriteBeyondTheFileSizeLimit(const std::string& path) {
    const rlimit limit{65536, 65536};
    // By default this signal ends the process when a write passes the limit. Once it is ignored,
    // the write fails with an error instead, and that error is what the library has to report.
    std::signal(SIGXFSZ, SIG_IGN);
    // Each failing step leaves with its own exit code, 10 to 16, so the status of the child
    // process tells which step went wrong.
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(10);
    WavrecRecord* record = WAVREC_RecordOpen(path.c_str(), WAVREC_WRITE | WAVREC_CREATE);
    if (record == nullptr) std::_Exit(11);
    WavrecSignalStream* signal = wavtest::BeginSignalStream(record, "default");
    WavrecAnnotationStream* events = WAVREC_AnnotationStreamOpen(signal, "Events", WAVREC_WRITE | WAVREC_CREATE);
    if (events == nullptr) std::_Exit(12);
    // It stays -1 when no write is refused in 20,000 tries, and the check after the loop then
    // catches that case too, as -1 is below 1000.
    int refused_at = -1;
    for (int i = 0; i < 20000 && refused_at < 0; ++i) {
        if (WAVREC_AnnotationStreamWrite(events, i, 1, 0, "a text that fills blocks quickly") != 0) refused_at = i;
    }
    if (refused_at < 1000) std::_Exit(13);  // 64 KiB hold well over a thousand of them
    // The failure has to stick: a later annotation without text, small as it is, must be refused
    // as well.
    if (WAVREC_AnnotationStreamWrite(events, 1, 1, 0, nullptr) != -1) std::_Exit(14);
    if (WAVREC_AnnotationStreamClose(events) != -1) std::_Exit(15);
    wavtest::EndSignalStream(signal, 0);
    if (WAVREC_RecordClose(record) != -1) std::_Exit(16);
    std::_Exit(0);
}

TEST(RecordDeathTest, FileSizeLimitIsReportedByEveryClose) {
    ScratchDir dir;
    const std::string path = dir.str() + "/limited.wrc";
    // The macro runs the call in a child process. The size limit and the ignored signal therefore
    // end with that child and don't affect the repair and the reads below.
    EXPECT_EXIT(WriteBeyondTheFileSizeLimit(path), ::testing::ExitedWithCode(0), "");
    // What was written whole is kept: the record is not complete, and a repair gets it back.
    WavrecRecord* record = WAVREC_RecordOpen(path.c_str(), WAVREC_READ);
    // The record may open as it is. If it doesn't, the only error accepted is the index error, and
    // the repair must then succeed before the second open.
    if (record == nullptr) {
        EXPECT_EQ(WAVREC_GetLastError(), WAVREC_ERROR_INDEX);
        EXPECT_EQ(WAVREC_RecordRepair(path.c_str(), nullptr, 0), 0);
        record = WAVREC_RecordOpen(path.c_str(), WAVREC_READ);
    }
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(WAVREC_RecordGetNumberOfSignalStreams(record), 1u);
    WAVREC_RecordClose(record);
}
