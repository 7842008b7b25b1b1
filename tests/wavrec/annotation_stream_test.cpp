// Annotation streams written into a record and read back, and the directory walk.
#include "signal_shell.h"
#include "scratch_dir.h"

#include "wavrec/include/wavrec.h"
#include "wavrec/record.h"
#include "wavrec/signal_stream.h"
#include "wavrec/stream_lookup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace wavrec;
using testsupport::ReadWholeFile;
using testsupport::ScratchDir;
using testsupport::WriteWholeFile;

namespace {

// The annotation i of the long stream: aux sizes vary so stored sizes vary from 6 to 60 bytes.
std::string TextOf(uint32_t i) { return i % 5 == 0 ? std::string() : std::string(i % 50, static_cast<char>('a' + i % 26)); }

// A record under test: a written signal stream shell with streams under it, then reopened.
class AnnotationStreams : public ::testing::Test {
protected:
    // Sets just the path. The record itself is made by CreateRecord, so a test decides when
    // writing starts and when the file is reopened.
    void SetUp() override { path_ = dir_.str() + "/streams.wrc"; }

    // Leaves the record and its "default" signal stream in the members, where CloseWritten expects
    // to find them.
    WavrecRecord* CreateRecord() {
        record_ = WAVREC_RecordOpen(path_.c_str(), WAVREC_WRITE | WAVREC_CREATE);
        signal_ = wavtest::BeginSignalStream(record_, "default");
        return record_;
    }
    // Ends the signal stream before closing the record it belongs to. Both pointers are then
    // cleared, so TearDown finds nothing left to close unless the test reopens the file.
    void CloseWritten() {
        EXPECT_TRUE(wavtest::EndSignalStream(signal_, 0));
        EXPECT_EQ(WAVREC_RecordClose(record_), 0);
        signal_ = nullptr;
        record_ = nullptr;
    }
    // Reopens the file that CloseWritten finished. A failed ASSERT in here leaves this helper but
    // not the calling test, which goes on with its next statement.
    void OpenForReading() {
        record_ = WAVREC_RecordOpen(path_.c_str(), WAVREC_READ);
        ASSERT_NE(record_, nullptr);
        signal_ = wavtest::OpenSignalShell(record_, "default");
        ASSERT_NE(signal_, nullptr);
    }
    // Closes what OpenForReading opened, signal shell first and record second. A test that stops
    // after CloseWritten arrives here with a null record_ and needs no work.
    void TearDown() override {
        if (record_ != nullptr && record_->read) {
            wavtest::CloseSignalShell(signal_);
            WAVREC_RecordClose(record_);
        }
    }

    ScratchDir dir_;
    std::string path_;
    WavrecRecord* record_ = nullptr;
    WavrecSignalStream* signal_ = nullptr;
};

}  // namespace

// Writes 5,000 annotations whose content follows from their index, checks how they were packed
// into blocks, then reads them back in order, by seeks and at random positions. Since each
// expected value can be computed from the index, no copy of the data is kept.
TEST_F(AnnotationStreams, ManyAnnotationsAcrossBlocksReadBackInAnyOrder) {
    CreateRecord();
    WavrecAnnotationStream* w = WAVREC_AnnotationStreamOpen(signal_, "Beats", WAVREC_WRITE | WAVREC_CREATE);
    ASSERT_NE(w, nullptr);
    const uint32_t count = 5000;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string text = TextOf(i);
        // Subtype, channel and num cycle with periods 4, 3 and 7, so the optional bytes appear in
        // changing combinations. The aux string is passed with its length in the first byte; the
        // longest text has 49 characters, so that length fits a char. An empty text is passed as a
        // null pointer.
        ASSERT_EQ(WAVREC_AnnotationStreamWriteMIT(w, i * 3, static_cast<uint8_t>(i % 56), static_cast<uint8_t>(i % 4),
                                                  static_cast<uint8_t>(i % 3), static_cast<uint8_t>(i % 7),
                                                  text.empty() ? nullptr : (std::string(1, char(text.size())) + text).c_str()),
                  0);
    }
    EXPECT_EQ(WAVREC_AnnotationStreamLength(w), count);
    EXPECT_EQ(WAVREC_AnnotationStreamRead(w), nullptr);  // a written stream is not read
    // Seeking reports failure with 1, here because the stream is open for writing.
    EXPECT_EQ(WAVREC_AnnotationStreamSeek(w, 0, 1), 1);
    ASSERT_EQ(WAVREC_AnnotationStreamClose(w), 0);
    CloseWritten();

    OpenForReading();
    // Every data block holds at most 4,096 bytes and at least one annotation, and the first
    // annotation of each block did not fit behind the previous one.
    StreamBlockList list;
    // The stream was created as "Beats" and is looked up as "beats" here and opened as "BEATS"
    // below, so names must match without regard to case.
    ASSERT_TRUE(BuildStreamBlockList(record_, static_cast<uint16_t>(FindStream(record_, "beats", 0)), list));
    // Descriptor, empty block and close block take three entries, so five or more mean that the
    // annotations spread over at least two data blocks.
    ASSERT_GE(list.size(), 5u);
    uint32_t items = 0;
    // Entries 0 and 1 are the descriptor and the empty block, and the last entry is the close
    // block; the loop covers the data blocks between them.
    for (size_t e = 2; e + 1 < list.size(); ++e) {
        const BlockTableEntry& block = record_->blocks[list[e].position];
        // The 14 bytes taken off are the part of a block's length that does not count towards the
        // 4,096 bytes of annotations.
        EXPECT_LE(block.length - 14, 4096u);
        EXPECT_GT(block.items, 0u);
        items += block.items;
        // The last data block has no successor whose first annotation could be measured, so it may
        // be filled to any level.
        if (e + 2 < list.size()) {
            const uint32_t next_first = list[e + 1].first;
            const std::string text = TextOf(next_first);
            // Recomputes the stored size of the next block's first annotation: 6 fixed bytes, one
            // for each nonzero subtype, channel and num, and for an aux 2 length bytes plus the
            // text. Annotation 1 gives 6 + 1 + 1 + 1 + 2 + 1 = 12.
            const size_t next_size = 6 + (next_first % 4 != 0) + (next_first % 3 != 0) + (next_first % 7 != 0) +
                                     (text.empty() ? 0 : 2 + text.size());
            // Had that annotation still fitted, the writer would have started a new block too
            // early.
            EXPECT_GT(block.length - 14 + next_size, 4096u) << "block " << e;
        }
    }
    EXPECT_EQ(items, count);

    WavrecAnnotationStream* r = WAVREC_AnnotationStreamOpen(signal_, "BEATS", WAVREC_READ);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(WAVREC_AnnotationStreamLength(r), count);
    // Reads the annotation at the current position and compares it with what was written for index
    // i, so the stream must already stand at i. Afterwards the position must be i + 1. A failed
    // ASSERT leaves just the lambda, not the test.
    auto check = [&](uint32_t i) {
        WavrecAnnotation* a = WAVREC_AnnotationStreamRead(r);
        ASSERT_NE(a, nullptr) << i;
        EXPECT_EQ(WAVREC_AnnotationGetSample(a), i * 3);
        EXPECT_EQ(WAVREC_AnnotationGetType(a), i % 56);
        // An annotation on channel 0 belongs to all channels, so for those an unrelated channel,
        // 99, is asked for; the others are asked for their own.
        EXPECT_EQ(WAVREC_AnnotationIsChannel(a, i % 3 == 0 ? 99 : static_cast<int>(i % 3)), 1);
        const std::string text = TextOf(i);
        ASSERT_EQ(WAVREC_AnnotationGetAuxLength(a), text.size());
        if (!text.empty()) {
            EXPECT_EQ(std::memcmp(WAVREC_AnnotationGetAux(a), text.data(), text.size()), 0) << i;
        }
        WAVREC_AnnotationClose(a);
        EXPECT_EQ(WAVREC_AnnotationStreamTell(r), i + 1);
    };
    for (uint32_t i = 0; i < count; ++i) check(i);

    // Reading past the end gives NULL and keeps the position at the length.
    EXPECT_EQ(WAVREC_AnnotationStreamRead(r), nullptr);
    EXPECT_EQ(WAVREC_AnnotationStreamTell(r), count);

    // Seeks: from the start, back from the length, relative; out of range and unknown whence.
    EXPECT_EQ(WAVREC_AnnotationStreamSeek(r, 1500, 1), 0);
    check(1500);
    // The check of 1500 left the position at 1501, so ten back is 1491.
    EXPECT_EQ(WAVREC_AnnotationStreamSeek(r, -10, 3), 0);
    check(1491);
    // One back from the length of 5,000 is 4,999, the last annotation.
    EXPECT_EQ(WAVREC_AnnotationStreamSeek(r, 1, 2), 0);
    check(count - 1);
    // The length itself is a valid position: it stands behind the last annotation, and a read
    // there would give NULL.
    EXPECT_EQ(WAVREC_AnnotationStreamSeek(r, 0, 2), 0);
    EXPECT_EQ(WAVREC_AnnotationStreamTell(r), count);
    // Puts the stream at a known place; the seeks that follow must all leave it at 100.
    EXPECT_EQ(WAVREC_AnnotationStreamSeek(r, 100, 1), 0);
    EXPECT_EQ(WAVREC_AnnotationStreamSeek(r, count + 1, 1), 1);
    EXPECT_EQ(WAVREC_AnnotationStreamSeek(r, -1, 1), 1);
    // 100 - 101 would be -1, one before the start.
    EXPECT_EQ(WAVREC_AnnotationStreamSeek(r, -101, 3), 1);
    // An unknown whence returns 0 like a successful seek but does not move the position, as the
    // Tell below shows.
    EXPECT_EQ(WAVREC_AnnotationStreamSeek(r, 5, 7), 0);
    EXPECT_EQ(WAVREC_AnnotationStreamTell(r), 100u);

    // Random positions, backwards within a block and across blocks.
    std::mt19937 random(3);
    for (int n = 0; n < 300; ++n) {
        const uint32_t i = random() % count;
        ASSERT_EQ(WAVREC_AnnotationStreamSeek(r, static_cast<int>(i), 1), 0);
        check(i);
    }
    EXPECT_EQ(WAVREC_AnnotationStreamWrite(r, 1, 1, 0, nullptr), -1);  // a read stream is not written
    EXPECT_EQ(WAVREC_AnnotationStreamClose(r), 0);
}

// Tests the size limit of a single annotation and that a refused write leaves the stream usable:
// the writes after it succeed, and neither the length nor the read-back shows a trace of it.
TEST_F(AnnotationStreams, StoredFormsLongerThanABlockAreRefused) {
    CreateRecord();
    WavrecAnnotationStream* w = WAVREC_AnnotationStreamOpen(signal_, "Notes", WAVREC_WRITE | WAVREC_CREATE);
    ASSERT_NE(w, nullptr);
    std::vector<uint8_t> aux(5000, 0x5A);
    // 6 + 2 + 4,088 = 4,096 bytes fill one block exactly; one byte more has no place.
    EXPECT_EQ(WAVREC_AnnotationStreamWriteEx(w, 1, 22, 0, 4088, aux.data()), 0);
    EXPECT_EQ(WAVREC_AnnotationStreamWriteEx(w, 2, 22, 0, 4089, aux.data()), -1);
    // The refused annotation must not have left part of itself behind, so this one again gets a
    // full block of 4,096 bytes.
    EXPECT_EQ(WAVREC_AnnotationStreamWriteEx(w, 3, 22, 0, 4088, aux.data()), 0);
    EXPECT_EQ(WAVREC_AnnotationStreamWrite(w, 4, 1, 0, nullptr), 0);
    EXPECT_EQ(WAVREC_AnnotationStreamLength(w), 3u);
    ASSERT_EQ(WAVREC_AnnotationStreamClose(w), 0);
    CloseWritten();

    OpenForReading();
    WavrecAnnotationStream* r = WAVREC_AnnotationStreamOpen(signal_, "Notes", WAVREC_READ);
    ASSERT_NE(r, nullptr);
    // Sample 2 is absent because its write was refused; the order of the rest is unchanged.
    const uint32_t samples[] = {1, 3, 4};
    for (uint32_t sample : samples) {
        WavrecAnnotation* a = WAVREC_AnnotationStreamRead(r);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(WAVREC_AnnotationGetSample(a), sample);
        WAVREC_AnnotationClose(a);
    }
    EXPECT_EQ(WAVREC_AnnotationStreamRead(r), nullptr);
    WAVREC_AnnotationStreamClose(r);
}

// Covers the opens that must return NULL, with the stream's mode not matching the record's among
// them, and a stream that was opened and closed without an annotation.
TEST_F(AnnotationStreams, OpenFlagsAndMissingStreams) {
    CreateRecord();
    // Exactly one of read and write has to be given; both together are refused here and neither on
    // the next line.
    EXPECT_EQ(WAVREC_AnnotationStreamOpen(signal_, "Both", WAVREC_READ | WAVREC_WRITE | WAVREC_CREATE), nullptr);
    EXPECT_EQ(WAVREC_AnnotationStreamOpen(signal_, "Neither", WAVREC_CREATE), nullptr);
    EXPECT_EQ(WAVREC_AnnotationStreamOpen(signal_, "Events", WAVREC_READ), nullptr);  // record being written
    EXPECT_EQ(WAVREC_AnnotationStreamOpen(nullptr, "Events", WAVREC_WRITE), nullptr);
    WavrecAnnotationStream* w = WAVREC_AnnotationStreamOpen(signal_, "Events", WAVREC_WRITE | WAVREC_CREATE);
    ASSERT_NE(w, nullptr);
    // Closed without a single write. The stream must still exist after reopening, with length 0,
    // unlike "Pacer", which was not created at all.
    WAVREC_AnnotationStreamClose(w);
    CloseWritten();

    OpenForReading();
    EXPECT_EQ(WAVREC_AnnotationStreamOpen(signal_, "Pacer", WAVREC_READ), nullptr);
    EXPECT_EQ(WAVREC_AnnotationStreamOpen(signal_, "Events", WAVREC_WRITE | WAVREC_CREATE), nullptr);  // record read
    // The lower-case name finds the stream written as "Events".
    WavrecAnnotationStream* r = WAVREC_AnnotationStreamOpen(signal_, "events", WAVREC_READ);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(WAVREC_AnnotationStreamLength(r), 0u);
    EXPECT_EQ(WAVREC_AnnotationStreamRead(r), nullptr);
    EXPECT_EQ(WAVREC_AnnotationStreamTell(r), 0u);
    WAVREC_AnnotationStreamClose(r);
}

// Opening "Info" for writing hands out the stream that the signal stream already owns. The test
// follows the pointer and the stream and block counts through two open and close rounds, then
// counts the entries after reopening.
TEST_F(AnnotationStreams, InfoOpenedForWritingIsTheSignalStreamsOwn) {
    CreateRecord();
    // The signal stream made its "Info" when it was created, with its three limits.
    WavrecAnnotationStream* own = signal_->info;
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(signal_->annotation_stream_count, 1);
    const uint32_t streams_before = record_->stream_count;

    // Neither the missing WAVREC_CREATE nor the different case matters, because the stream exists
    // already.
    WavrecAnnotationStream* again = WAVREC_AnnotationStreamOpen(signal_, "INFO", WAVREC_WRITE);
    EXPECT_EQ(again, own);
    EXPECT_EQ(record_->stream_count, streams_before);  // no second "Info"
    // This entry stays in the pending block until the close below writes it, which is why the
    // block count is taken after it.
    WAVREC_AnnotationStreamWriteProfileString(again, "SignalCreator", "Holter 3", 0);
    const uint32_t blocks_before = record_->block_count;
    // Closing it once writes out its pending block and keeps it open for the signal stream.
    EXPECT_EQ(WAVREC_AnnotationStreamClose(again), 0);
    EXPECT_EQ(record_->block_count, blocks_before + 1);
    EXPECT_EQ(signal_->info, own);
    // WAVREC_CREATE on the existing "Info" gives the same stream again, even after a close, and
    // starts no new one.
    WavrecAnnotationStream* third = WAVREC_AnnotationStreamOpen(signal_, "Info", WAVREC_WRITE | WAVREC_CREATE);
    EXPECT_EQ(third, own);
    WAVREC_AnnotationStreamWriteProfileString(third, "SignalCreatorSN", "SN-0042", 0);
    EXPECT_EQ(WAVREC_AnnotationStreamClose(third), 0);
    EXPECT_EQ(signal_->info, own);
    EXPECT_EQ(signal_->annotation_stream_count, 1);
    CloseWritten();  // the signal stream's close closes its "Info" for good

    OpenForReading();
    WavrecAnnotationStream* info = WAVREC_AnnotationStreamOpen(signal_, "Info", WAVREC_READ);
    ASSERT_NE(info, nullptr);
    // Three limits, two entries of the application, "MaxObservedError" of the one channel.
    EXPECT_EQ(WAVREC_AnnotationStreamLength(info), 6u);
    // The stored value is 0 and the default 7, so a result of 0 shows that the entry was found.
    EXPECT_EQ(WAVREC_AnnotationStreamReadProfileU32(info, "SignalMaxBytes", 7, 0), 0u);
    char out[20] = {};
    // The result counts the terminating NUL: 7 characters of "SN-0042" and one more make 8.
    EXPECT_EQ(WAVREC_AnnotationStreamReadProfileString(info, "SignalCreatorSN", nullptr, 0, out, sizeof out), 8);
    EXPECT_STREQ(out, "SN-0042");
    // No call in this test writes this entry; it is there after the signal stream was ended. The
    // default of 7 again tells a stored 0 from a missing entry.
    EXPECT_EQ(WAVREC_AnnotationStreamReadProfileU32(info, "MaxObservedError", 7, 1), 0u);
    WAVREC_AnnotationStreamClose(info);
}

// Writes profile entries chosen to be confused with each other, by a shared prefix, by the same
// key on two channels or by an empty value, then checks which one each lookup finds and how
// results are cut to the buffer.
TEST_F(AnnotationStreams, ProfileEntriesOnChannelsAndExactKeys) {
    CreateRecord();
    WavrecAnnotationStream* w = WAVREC_AnnotationStreamOpen(signal_, "Info", WAVREC_WRITE | WAVREC_CREATE);
    ASSERT_NE(w, nullptr);
    // The longer key first: "SignalCreator" must not find "SignalCreatorSN".
    EXPECT_EQ(WAVREC_AnnotationStreamWriteProfileString(w, "SignalCreatorSN", "SN-0042", 0), 15 + 7 + 2);
    EXPECT_EQ(WAVREC_AnnotationStreamWriteProfileString(w, "SignalCreator", "Holter 3", 0), 13 + 8 + 2);
    // The order of these two matters to the cases below: the entry of channel 3 comes before the
    // one of channel 0.
    EXPECT_EQ(WAVREC_AnnotationStreamWriteProfileString(w, "Gain", "5", 3), 7);
    EXPECT_EQ(WAVREC_AnnotationStreamWriteProfileString(w, "Gain", "1", 0), 7);
    // The largest 32-bit value has ten digits, and the expected length counts it as decimal text.
    EXPECT_EQ(WAVREC_AnnotationStreamWriteProfileU32(w, "Big", 4294967295u, 0), 3 + 10 + 2);
    EXPECT_EQ(WAVREC_AnnotationStreamWriteProfileString(w, "MaxEqualsPhys", "3.25", 0), 13 + 4 + 2);
    EXPECT_EQ(WAVREC_AnnotationStreamWriteProfileString(w, "Empty", "", 0), 5 + 0 + 2);
    WAVREC_AnnotationStreamWrite(w, 7, 1, 0, "SignalCreator=not a profile entry");  // code 1
    ASSERT_EQ(WAVREC_AnnotationStreamClose(w), 0);
    CloseWritten();

    OpenForReading();
    WavrecAnnotationStream* r = WAVREC_AnnotationStreamOpen(signal_, "Info", WAVREC_READ);
    ASSERT_NE(r, nullptr);
    // Moves off the start so that the Tell at the end can show that the profile reads put the
    // position back.
    ASSERT_EQ(WAVREC_AnnotationStreamSeek(r, 2, 1), 0);

    char out[20];
    // Each case is a lookup and the value expected. For "Gain", channel 3 gets its own "5",
    // channel 2 passes over that entry and gets "1" from channel 0, and channel 0 gets "5" because
    // it comes first.
    struct Case {
        const char* key;
        int channel;
        const char* value;
    } cases[] = {
        {"SignalCreator", 0, "Holter 3"}, {"SignalCreatorSN", 0, "SN-0042"}, {"Gain", 3, "5"},
        {"Gain", 2, "1"},  // channel 0 entries serve every channel
        {"Gain", 0, "5"},  // and channel 0 takes the first entry of any channel
        {"Big", 0, "4294967295"}, {"Empty", 0, ""},
    };
    for (const Case& c : cases) {
        // Overwrites the previous case's result, so that a lookup which copied nothing cannot pass
        // on old text.
        std::memset(out, '#', sizeof out);
        // The expected result includes the NUL, so the empty value returns 1, which keeps it apart
        // from the 0 for nothing found.
        EXPECT_EQ(WAVREC_AnnotationStreamReadProfileString(r, c.key, "default", c.channel, out, sizeof out),
                  strlen(c.value) + 1)
            << c.key;
        EXPECT_STREQ(out, c.value) << c.key;
    }
    // The length alone, without a buffer.
    EXPECT_EQ(WAVREC_AnnotationStreamReadProfileString(r, "SignalCreator", nullptr, 0, nullptr, 0), 9);
    // A copy cut at the buffer size still ends in a NUL.
    std::memset(out, '#', sizeof out);
    // Size 4 leaves room for three characters and the NUL. The result is the number of bytes
    // stored, not the full length of 9, and the byte behind them stays '#'.
    EXPECT_EQ(WAVREC_AnnotationStreamReadProfileString(r, "SignalCreator", nullptr, 0, out, 4), 4);
    EXPECT_STREQ(out, "Hol");
    EXPECT_EQ(out[4], '#');
    // Missing keys: the default, cut and terminated too; without a default nothing.
    EXPECT_EQ(WAVREC_AnnotationStreamReadProfileString(r, "Signal", "fallback", 0, out, sizeof out), 9);
    EXPECT_STREQ(out, "fallback");
    EXPECT_EQ(WAVREC_AnnotationStreamReadProfileString(r, "Missing", "fallback", 0, out, 3), 3);
    EXPECT_STREQ(out, "fa");
    // Known text in the buffer shows that a missing key without a default leaves it untouched.
    std::strcpy(out, "kept");
    EXPECT_EQ(WAVREC_AnnotationStreamReadProfileString(r, "Missing", nullptr, 0, out, sizeof out), 0);
    EXPECT_STREQ(out, "kept");

    // The value is above the range of a signed 32-bit int, so a conversion through int would not
    // return it.
    EXPECT_EQ(WAVREC_AnnotationStreamReadProfileU32(r, "Big", 7, 0), 4294967295u);
    EXPECT_EQ(WAVREC_AnnotationStreamReadProfileU32(r, "Gain", 7, 3), 5u);
    EXPECT_EQ(WAVREC_AnnotationStreamReadProfileU32(r, "Missing", 7, 0), 7u);
    EXPECT_DOUBLE_EQ(WAVREC_AnnotationStreamReadProfileDouble(r, "MaxEqualsPhys", 0.5, 0), 3.25);
    EXPECT_DOUBLE_EQ(WAVREC_AnnotationStreamReadProfileDouble(r, "MinEqualsPhys", 1e-9, 0), 1e-9);
    // The profile reads keep the stream's position.
    EXPECT_EQ(WAVREC_AnnotationStreamTell(r), 2u);
    WAVREC_AnnotationStreamClose(r);
}

// On a stream open for writing even a key just written is not found. The string read returns 0 and
// does not copy its default, unlike a missing key on a read stream, while the U32 read does return
// its default.
TEST_F(AnnotationStreams, ProfileReadsOnAWrittenStreamGiveNothing) {
    CreateRecord();
    WavrecAnnotationStream* w = WAVREC_AnnotationStreamOpen(signal_, "Info", WAVREC_WRITE | WAVREC_CREATE);
    WAVREC_AnnotationStreamWriteProfileString(w, "Key", "value", 0);
    char out[8] = "kept";
    EXPECT_EQ(WAVREC_AnnotationStreamReadProfileString(w, "Key", "default", 0, out, sizeof out), 0);
    EXPECT_STREQ(out, "kept");
    EXPECT_EQ(WAVREC_AnnotationStreamReadProfileU32(w, "Key", 42, 0), 42u);
    WAVREC_AnnotationStreamClose(w);
    CloseWritten();
}

// Builds three signal streams with different numbers of annotation streams and walks them as a
// two-level tree. Next moves along one level and Right goes down into the current entry.
TEST_F(AnnotationStreams, DirectoryWalk) {
    CreateRecord();
    WavrecAnnotationStream* info = WAVREC_AnnotationStreamOpen(signal_, "Info", WAVREC_WRITE | WAVREC_CREATE);
    WAVREC_AnnotationStreamClose(info);
    // Ends each signal stream before the next begins. The members are cleared later because the
    // test reopens the file through a local pointer, which TearDown does not know.
    EXPECT_TRUE(wavtest::EndSignalStream(signal_, 0));
    WavrecSignalStream* second = wavtest::BeginSignalStream(record_, "second");
    WavrecAnnotationStream* a = WAVREC_AnnotationStreamOpen(second, "Info", WAVREC_WRITE | WAVREC_CREATE);
    WavrecAnnotationStream* b = WAVREC_AnnotationStreamOpen(second, "Events", WAVREC_WRITE | WAVREC_CREATE);
    WAVREC_AnnotationStreamClose(b);
    WAVREC_AnnotationStreamClose(a);
    EXPECT_TRUE(wavtest::EndSignalStream(second, 0));
    // No annotation stream is opened under this one, yet the walk lists an "Info" for it, the one
    // made along with the signal stream.
    WavrecSignalStream* third = wavtest::BeginSignalStream(record_, "third");
    EXPECT_TRUE(wavtest::EndSignalStream(third, 0));
    signal_ = nullptr;
    ASSERT_EQ(WAVREC_RecordClose(record_), 0);
    record_ = nullptr;

    WavrecRecord* record = WAVREC_RecordOpen(path_.c_str(), WAVREC_READ);
    ASSERT_NE(record, nullptr);
    WavrecDirectory* d = WAVREC_DirectoryOpen(record);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(WAVREC_DirectoryGetName(d), nullptr);
    EXPECT_EQ(WAVREC_DirectoryGetFlags(d), 0);
    EXPECT_EQ(WAVREC_DirectoryRight(d), 0);  // nothing to descend into before the first entry

    // The full walk: each signal stream, then its annotation streams.
    std::vector<std::string> walk;
    // The expected flags are 1 for a signal stream and 2 for an annotation stream.
    while (WAVREC_DirectoryNext(d)) {
        walk.push_back(std::string(WAVREC_DirectoryGetName(d)) + ":" + std::to_string(WAVREC_DirectoryGetFlags(d)));
        if (WAVREC_DirectoryRight(d)) {
            // When the inner level runs out, Next returns 0 and the directory stands on the parent
            // again. The outer loop relies on this to go on with the following signal stream.
            while (WAVREC_DirectoryNext(d)) {
                walk.push_back("  " + std::string(WAVREC_DirectoryGetName(d)) + ":" +
                               std::to_string(WAVREC_DirectoryGetFlags(d)));
            }
            walk.push_back("back at " + std::string(WAVREC_DirectoryGetName(d)));
        }
    }
    EXPECT_EQ(walk, (std::vector<std::string>{"default:1", "  Info:2", "back at default", "second:1", "  Info:2",
                                              "  Events:2", "back at second", "third:1", "  Info:2",
                                              "back at third"}));
    // After the last top-level entry the directory is as opened.
    EXPECT_EQ(WAVREC_DirectoryGetName(d), nullptr);
    // The final 0 returned the directory to its opening state, so the next call starts over at the
    // first entry.
    EXPECT_EQ(WAVREC_DirectoryNext(d), 1);
    EXPECT_STREQ(WAVREC_DirectoryGetName(d), "default");
    WAVREC_DirectoryClose(d);
    WAVREC_DirectoryClose(nullptr);
    WAVREC_RecordClose(record);
}

// A record closed right after creation must still open for reading. Its directory has no entries,
// and repeated calls keep returning 0.
TEST(Directory, RecordWithoutStreams) {
    ScratchDir dir;
    const std::string path = dir.str() + "/empty.wrc";
    ASSERT_EQ(WAVREC_RecordClose(WAVREC_RecordOpen(path.c_str(), WAVREC_WRITE | WAVREC_CREATE)), 0);
    WavrecRecord* record = WAVREC_RecordOpen(path.c_str(), WAVREC_READ);
    ASSERT_NE(record, nullptr);
    WavrecDirectory* d = WAVREC_DirectoryOpen(record);
    EXPECT_EQ(WAVREC_DirectoryNext(d), 0);
    EXPECT_EQ(WAVREC_DirectoryGetName(d), nullptr);
    EXPECT_EQ(WAVREC_DirectoryRight(d), 0);
    EXPECT_EQ(WAVREC_DirectoryNext(d), 0);
    WAVREC_DirectoryClose(d);
    WAVREC_RecordClose(record);
}

// Looks items up in a hand-made list where entries without items lie before, between and behind
// the data blocks.
TEST(StreamBlockList, DataBlockOfAnItem) {
    // Descriptor, empty block, data blocks of 10, 0 (a stray close block left by a repair),
    // 5 and 1 items, close block.
    StreamBlockList list;
    const uint32_t counts[] = {0, 0, 10, 0, 5, 1, 0};
    // Running number of the first item. An entry without items gets the number of the next item:
    // entry 3 has first 10, the same as entry 4 behind it.
    uint32_t first = 0;
    for (uint32_t n : counts) {
        StreamBlockEntry e;
        e.first = first;
        e.items = n;
        // With no items, first + n - 1 would lie before first, and for first 0 it would wrap
        // around; last is therefore set to first.
        e.last = n == 0 ? first : first + n - 1;
        first += n;
        list.push_back(e);
    }
    // Item 10 must skip the empty entry 3 and find entry 4, which holds 10 .. 14. Item 16 equals
    // first and last of the close block, which holds nothing, so it has no entry.
    const struct {
        uint32_t item;
        int entry;
    } cases[] = {{0, 2}, {9, 2}, {10, 4}, {14, 4}, {15, 5}, {16, kNoEntry}, {1000, kNoEntry}};
    for (const auto& c : cases) EXPECT_EQ(FindDataBlock(list, c.item), c.entry) << c.item;
    // The next entry is simply the following one, even if it holds no items. The close block does
    // not count as a next entry, so 5 has none, although LastListEntry gives 6.
    EXPECT_EQ(NextListEntry(list, 2), 3);
    EXPECT_EQ(NextListEntry(list, 5), kNoEntry);
    EXPECT_EQ(LastListEntry(list), 6);
    // Cuts the list behind the block with items 0 .. 9. As the final entry it is no longer taken
    // for a data block, so item 0 is not found.
    list.resize(3);
    EXPECT_EQ(FindDataBlock(list, 0), kNoEntry);
}

// Flips bits in a sample record and reads whatever still opens. What the reads return is not
// checked; the test passes if they all come to an end and at least one damaged record opened.
TEST(AnnotationStreamReader, DamagedRecordsNeverCrashTheReader) {
    ScratchDir dir;
    const std::string source = dir.str() + "/source.wrc";
    ASSERT_TRUE(wavtest::WriteSampleRecord(source, 1500));
    const std::string intact = ReadWholeFile(source);
    const std::string path = dir.str() + "/damaged.wrc";
    std::mt19937 random(11);
    int opened = 0;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = intact;
        // One to three flips a round, starting afresh from the intact bytes, so damage does not
        // add up.
        for (int flips = 1 + random() % 3; flips > 0; --flips) {
            // The first 49 bytes are left as they are; each flip changes one bit of a random byte
            // behind them.
            bytes[49 + random() % (bytes.size() - 49)] ^= static_cast<char>(1 << (random() % 8));
        }
        WriteWholeFile(path, bytes);
        WavrecRecord* record = WAVREC_RecordOpen(path.c_str(), WAVREC_READ);
        // Refusing a damaged record is a valid outcome, so the round ends without a failure.
        if (record == nullptr) continue;
        ++opened;
        // Goes by the stream table as read from the damaged file: for each stream of kind 0 it
        // opens the streams that name it as parent.
        for (const StreamDescriptor& s : record->streams) {
            if (s.kind != 0) continue;
            WavrecSignalStream* signal = wavtest::OpenSignalShell(record, s.name.c_str());
            for (const StreamDescriptor& child : record->streams) {
                if (child.parent != s.number) continue;
                WavrecAnnotationStream* r = WAVREC_AnnotationStreamOpen(signal, child.name.c_str(), WAVREC_READ);
                if (r == nullptr) continue;
                while (WavrecAnnotation* a = WAVREC_AnnotationStreamRead(r)) WAVREC_AnnotationClose(a);
                char out[8];
                // The profile lookup goes over the same damaged annotations by another path, with
                // a buffer smaller than the values may be.
                WAVREC_AnnotationStreamReadProfileString(r, "SignalCreator", "", 0, out, sizeof out);
                WAVREC_AnnotationStreamClose(r);
            }
            wavtest::CloseSignalShell(signal);
        }
        WAVREC_RecordClose(record);
    }
    // Most flips hit annotation bytes, which the index does not cover.
    EXPECT_GT(opened, 0);
}
