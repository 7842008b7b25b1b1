// Repair of records whose writer stopped, cut at any offset or damaged.
#include "signal_shell.h"
#include "scratch_dir.h"

#include "wavrec/include/wavrec.h"
#include "wavrec/record.h"
#include "wavrec/record_layout.h"
#include "wavrec/stream_lookup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace wavrec;
using testsupport::ReadWholeFile;
using testsupport::ScratchDir;
using testsupport::WriteWholeFile;

namespace {

// Reads every annotation of "Events" under "default"; -1 when the stream can't be opened.
// Each one must be the one WriteSampleRecord wrote at that place.
int ReadBackEvents(const std::string& path) {
    // Mismatches are reported with EXPECT, so reading goes on to the end and the caller still gets
    // a count to compare with its own.
    WavrecRecord* record = WAVREC_RecordOpen(path.c_str(), WAVREC_READ);
    if (record == nullptr) return -1;
    WavrecSignalStream* signal = wavtest::OpenSignalShell(record, "default");
    WavrecAnnotationStream* events = signal == nullptr ? nullptr : WAVREC_AnnotationStreamOpen(signal, "Events", WAVREC_READ);
    int count = -1;
    if (events != nullptr) {
        count = 0;
        while (WavrecAnnotation* a = WAVREC_AnnotationStreamRead(events)) {
            const uint32_t i = static_cast<uint32_t>(count);
            // The pattern can be computed from the position alone: sample i * 7, types running
            // from 1 to 41, and a text on every third annotation. Annotation 42 thus has sample
            // 294, type 2 and a text.
            EXPECT_EQ(WAVREC_AnnotationGetSample(a), i * 7);
            EXPECT_EQ(WAVREC_AnnotationGetType(a), 1 + i % 41);
            EXPECT_EQ(WAVREC_AnnotationGetAuxLength(a) != 0, i % 3 == 0);
            WAVREC_AnnotationClose(a);
            ++count;
        }
        // The length the stream reports must agree with the number of annotations that could
        // really be read.
        EXPECT_EQ(static_cast<uint32_t>(count), WAVREC_AnnotationStreamLength(events));
    }
    WAVREC_AnnotationStreamClose(events);
    wavtest::CloseSignalShell(signal);
    WAVREC_RecordClose(record);
    return count;
}

// The number of annotations of "Events", or -1 when it can't be opened.
int ReadBackEventsAnyText(const std::string& path) {
    // Checks nothing but the count, unlike ReadBackEvents, which also compares what each
    // annotation holds.
    WavrecRecord* record = WAVREC_RecordOpen(path.c_str(), WAVREC_READ);
    if (record == nullptr) return -1;
    WavrecSignalStream* signal = wavtest::OpenSignalShell(record, "default");
    WavrecAnnotationStream* events = signal == nullptr ? nullptr : WAVREC_AnnotationStreamOpen(signal, "Events", WAVREC_READ);
    int count = events == nullptr ? -1 : 0;
    while (WavrecAnnotation* a = WAVREC_AnnotationStreamRead(events)) {
        WAVREC_AnnotationClose(a);
        ++count;
    }
    WAVREC_AnnotationStreamClose(events);
    wavtest::CloseSignalShell(signal);
    WAVREC_RecordClose(record);
    return count;
}

// The blocks of the intact record, to tell how many events lie in whole blocks before a cut.
std::vector<BlockTableEntry> BlocksOf(const std::string& path, int& events_stream) {
    WavrecRecord* record = WAVREC_RecordOpen(path.c_str(), WAVREC_READ);
    EXPECT_NE(record, nullptr);
    // Copied, because the table belongs to the record and the caller uses it after the record is
    // closed.
    std::vector<BlockTableEntry> blocks = record->blocks;
    events_stream = FindStream(record, "Events", 0);
    WAVREC_RecordClose(record);
    return blocks;
}

// Adds up the items of the stream's blocks that lie wholly in front of the cut. A block at offset
// 100 with length 50 counts for a cut at 150 but not at 149.
uint32_t EventsBefore(const std::vector<BlockTableEntry>& blocks, int events_stream, size_t cut) {
    uint32_t events = 0;
    for (const BlockTableEntry& b : blocks) {
        // Stopping at the first block that does not fit relies on the table being in file order.
        if (b.offset + b.length > cut) break;
        if (b.stream == events_stream) events += b.items;
    }
    return events;
}

// Any repair given this callback stops at its first progress report, since a nonzero return means
// cancel.
char Cancel(int, int) { return 1; }

}  // namespace

// Writes what WriteSampleRecord writes, flushes the annotation streams and ends the process
// without closing anything, as a writer does that dies.
[[noreturn]] void WriteAndDie(const std::string& path) {
    WavrecRecord* record = WAVREC_RecordOpen(path.c_str(), WAVREC_WRITE | WAVREC_CREATE);
    WavrecSignalStream* signal = wavtest::BeginSignalStream(record, "default");
    WavrecAnnotationStream* info = WAVREC_AnnotationStreamOpen(signal, "Info", WAVREC_WRITE | WAVREC_CREATE);
    WavrecAnnotationStream* events = WAVREC_AnnotationStreamOpen(signal, "Events", WAVREC_WRITE | WAVREC_CREATE);
    // Exit codes 1 and 2 tell a failed setup from the intended end with 0, which is the only one
    // the death test accepts.
    if (info == nullptr || events == nullptr) std::_Exit(1);
    WAVREC_AnnotationStreamWriteProfileString(info, "SignalCreator", "Holter 3", 0);
    for (uint32_t i = 0; i < 2000; ++i) {
        WAVREC_AnnotationStreamWrite(events, i * 7, static_cast<uint8_t>(1 + i % 41), 0, i % 3 == 0 ? "event" : nullptr);
    }
    // The flush is what brings the annotations into the file; without it they would be lost when
    // the process ends.
    if (WAVREC_AnnotationStreamFlush(events) != 0 || WAVREC_AnnotationStreamFlush(info) != 0) std::_Exit(2);
    // These never reach the file.
    WAVREC_AnnotationStreamWrite(events, 99999, 1, 0, nullptr);
    // _Exit runs no destructors and no atexit handlers, so nothing gets a chance to finish the
    // record.
    std::_Exit(0);
}

TEST(RecordRepairDeathTest, RebuildsARecordWhoseWriterDiedBeforeClose) {
    ScratchDir dir;
    const std::string path = dir.str() + "/died.wrc";
    // The writer runs in a child process, and its file stays behind in the parent's directory. The
    // empty pattern accepts any output on stderr.
    EXPECT_EXIT(WriteAndDie(path), ::testing::ExitedWithCode(0), "");
    const std::string written = ReadWholeFile(path);
    WriteWholeFile(path, written + std::string(100, 'x'));  // whatever the disk held behind it

    EXPECT_EQ(WAVREC_RecordOpen(path.c_str(), WAVREC_READ), nullptr);
    // With no valid trailer at the end of the file the open fails with the index error, one of
    // those for which a repair is worth trying.
    ASSERT_EQ(WAVREC_GetLastError(), WAVREC_ERROR_INDEX);
    EXPECT_EQ(WAVREC_RecordIsPotentiallyRepairable(WAVREC_GetLastError()), 1);
    EXPECT_EQ(WAVREC_RecordRepair(path.c_str(), nullptr, 0), 0);

    // The blocks are kept as written; behind them come the close blocks (3 x 14 bytes of head,
    // 6 + 4 + 4 of payload), the end block, the index, the stream table and the trailer.
    const std::string repaired = ReadWholeFile(path);
    EXPECT_TRUE(repaired.compare(0, written.size(), written) == 0);
    const size_t trailer = repaired.size() - kTrailerSize;
    // The second field after the magic, at byte 8 of the trailer, is the index offset.
    const uint32_t index_offset = GetU32(reinterpret_cast<const uint8_t*>(repaired.data() + trailer + 8));
    // Three streams are closed: the signal stream with 6 bytes of payload and two annotation
    // streams with 4 each. With their heads and the end block, 42 + 14 + 8 = 64 bytes lie between
    // the kept blocks and the index.
    EXPECT_EQ(index_offset, written.size() + 3 * 14 + 6 + 4 + 4 + 8);

    WavrecRecord* record = WAVREC_RecordOpen(path.c_str(), WAVREC_READ);
    ASSERT_NE(record, nullptr);
    WavrecSignalStream* signal = wavtest::OpenSignalShell(record, "default");
    ASSERT_NE(signal, nullptr);
    WavrecAnnotationStream* events = WAVREC_AnnotationStreamOpen(signal, "Events", WAVREC_READ);
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(WAVREC_AnnotationStreamLength(events), 2000u);  // the total of its close block
    uint32_t count = 0;
    while (WavrecAnnotation* a = WAVREC_AnnotationStreamRead(events)) {
        // The samples show that the order survived as well, and that the annotation written after
        // the flush, at 99999, is not among them.
        EXPECT_EQ(WAVREC_AnnotationGetSample(a), count * 7);
        WAVREC_AnnotationClose(a);
        ++count;
    }
    EXPECT_EQ(count, 2000u);
    WavrecAnnotationStream* info = WAVREC_AnnotationStreamOpen(signal, "Info", WAVREC_READ);
    ASSERT_NE(info, nullptr);
    char creator[20] = {};
    // The returned length counts the NUL: eight characters of "Holter 3" and the terminator.
    EXPECT_EQ(WAVREC_AnnotationStreamReadProfileString(info, "SignalCreator", "", 0, creator, sizeof creator), 9);
    EXPECT_STREQ(creator, "Holter 3");
    WAVREC_AnnotationStreamClose(info);
    WAVREC_AnnotationStreamClose(events);
    wavtest::CloseSignalShell(signal);
    WAVREC_RecordClose(record);

    // Repairing a sound record keeps its streams whole (each gets one more close block).
    EXPECT_EQ(WAVREC_RecordRepair(path.c_str(), nullptr, 0), 0);
    EXPECT_EQ(ReadBackEventsAnyText(path), 2000);
}

TEST(RecordRepair, RecordsCutAtRandomOffsetsKeepEveryWholeBlock) {
    ScratchDir dir;
    const std::string source = dir.str() + "/source.wrc";
    ASSERT_TRUE(wavtest::WriteSampleRecord(source, 3000));
    const std::string intact = ReadWholeFile(source);
    int events_stream = -1;
    // The expected counts come from the undamaged file, so they do not depend on the repair that
    // is being tested.
    const std::vector<BlockTableEntry> blocks = BlocksOf(source, events_stream);
    // A valid stream number is needed: with -1 no block would match and every expected count would
    // be 0.
    ASSERT_GE(events_stream, 0);

    // A fixed seed gives the same cuts on every run, so a failure can be repeated from the offset
    // in its message.
    std::mt19937 random(20261212);
    const std::string path = dir.str() + "/cut.wrc";
    for (int round = 0; round < 150; ++round) {
        // The first 50 rounds cut at 0 to 49, one byte further each time, to cover the short files
        // around the header; later rounds cut anywhere in the record.
        const size_t cut = round < 50 ? round : random() % intact.size();
        WriteWholeFile(path, intact.substr(0, cut));
        const int result = WAVREC_RecordRepair(path.c_str(), nullptr, 0);
        // Without a whole header the file is not recognised as a record, and the repair must leave
        // the remains as they are.
        if (cut < kHeaderSize) {
            EXPECT_EQ(result, WAVREC_ERROR_NOT_A_RECORD) << "cut at " << cut;
            EXPECT_TRUE(ReadWholeFile(path) == intact.substr(0, cut));
            continue;
        }
        // From the end of the header on every cut can be repaired, even when not a single whole
        // block is left.
        ASSERT_EQ(result, 0) << "cut at " << cut;
        const int expected = blocks.empty() ? 0 : static_cast<int>(EventsBefore(blocks, events_stream, cut));
        WavrecRecord* record = WAVREC_RecordOpen(path.c_str(), WAVREC_READ);
        ASSERT_NE(record, nullptr) << "cut at " << cut;
        // The stream is known only if its descriptor survived the cut. If not, the stream can't be
        // opened and ReadBackEvents gives -1 instead of 0.
        const bool has_events = FindStream(record, "Events", 0) != kNoEntry;
        WAVREC_RecordClose(record);
        EXPECT_EQ(ReadBackEvents(path), has_events ? expected : -1) << "cut at " << cut;
    }
}

TEST(RecordRepair, DamagedBytesNeverCrashAndARepairedRecordOpens) {
    ScratchDir dir;
    const std::string source = dir.str() + "/source.wrc";
    ASSERT_TRUE(wavtest::WriteSampleRecord(source, 1500));
    const std::string intact = ReadWholeFile(source);
    std::mt19937 random(7);
    const std::string path = dir.str() + "/damaged.wrc";
    for (int round = 0; round < 400; ++round) {
        // The header is kept whole, so the repair can't fail for want of a record or for its
        // version; success and the repair error are the only results allowed. The length is at
        // least the header's and less than the whole file.
        std::string bytes = intact.substr(0, kHeaderSize + random() % (intact.size() - kHeaderSize));
        // Flips one to four bits behind the header. The size check also protects the modulo below
        // from dividing by zero when only the header is left.
        for (int flips = 1 + random() % 4; flips > 0 && bytes.size() > kHeaderSize; --flips) {
            bytes[kHeaderSize + random() % (bytes.size() - kHeaderSize)] ^= static_cast<char>(1 << (random() % 8));
        }
        WriteWholeFile(path, bytes);
        const int result = WAVREC_RecordRepair(path.c_str(), nullptr, 0);
        ASSERT_TRUE(result == 0 || result == WAVREC_ERROR_REPAIR) << "round " << round << " gave " << result;
        if (result == 0) {
            WavrecRecord* record = WAVREC_RecordOpen(path.c_str(), WAVREC_READ);
            EXPECT_NE(record, nullptr) << "round " << round;
            WAVREC_RecordClose(record);
        } else {
            // A refused repair must not have changed a byte, whatever it found before giving up.
            EXPECT_TRUE(ReadWholeFile(path) == bytes) << "round " << round;
        }
    }
}

TEST(RecordRepair, CancelledOrRefusedRepairsLeaveTheFileAsItWas) {
    ScratchDir dir;
    const std::string path = dir.str() + "/r.wrc";
    ASSERT_TRUE(wavtest::WriteSampleRecord(path, 1000));
    std::string cut = ReadWholeFile(path);
    // Cutting the record in half takes the trailer away and leaves blocks for the repair to go
    // through.
    cut.resize(cut.size() / 2);
    WriteWholeFile(path, cut);

    EXPECT_EQ(WAVREC_RecordRepair(path.c_str(), Cancel, 0), WAVREC_ERROR_CANCELLED);
    EXPECT_TRUE(ReadWholeFile(path) == cut);

    // A callback that lets a few blocks pass and then cancels.
    static std::vector<int> seen;
    seen.clear();
    auto later = [](int user, int percent) -> char {
        seen.push_back(percent);
        // user is the number of calls to let pass. With 5 the first five return 0 and the sixth
        // cancels, so six entries are expected below.
        return static_cast<int>(seen.size()) > user ? 1 : 0;
    };
    EXPECT_EQ(WAVREC_RecordRepair(path.c_str(), later, 5), WAVREC_ERROR_CANCELLED);
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_TRUE(ReadWholeFile(path) == cut);

    // Progress goes from 0 up, never beyond 100.
    seen.clear();
    // The limit is far above the number of reports to come, so this repair runs to its end while
    // the callback records the percentages.
    EXPECT_EQ(WAVREC_RecordRepair(path.c_str(), later, 1000000), 0);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 0);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]);
    EXPECT_LE(seen.back(), 100);

    // A descriptor of an unknown kind: the record can't be repaired and is not touched.
    std::string bad_kind = cut;
    // The first block holds the descriptor of stream 0. Behind the file header and the block head
    // come 2 bytes of name length and the name, whose sizeof includes the NUL; the kind is the
    // next byte.
    const size_t kind_at = kHeaderSize + kBlockHeadSize + 2 + sizeof "default";
    ASSERT_EQ(bad_kind[kind_at], 0);  // stream 0 is the signal stream "default"
    bad_kind[kind_at] = 5;
    WriteWholeFile(path, bad_kind);
    EXPECT_EQ(WAVREC_RecordRepair(path.c_str(), nullptr, 0), WAVREC_ERROR_REPAIR);
    EXPECT_TRUE(ReadWholeFile(path) == bad_kind);

    // The length of 49 is given for the second text because it contains NULs, at which a string
    // built from the literal alone would end.
    struct Case {
        std::string bytes;
        int result;
    } refused[] = {
        {"not a record at all, just some text", WAVREC_ERROR_NOT_A_RECORD},
        {std::string("WAVREC RECORD\0FILE FORMAT VERSION 1.5\0WAVREC 1.5\0", 49), WAVREC_ERROR_VERSION},
    };
    for (const Case& c : refused) {
        WriteWholeFile(path, c.bytes);
        // Cleared first, so that the error read afterwards must come from this repair and not from
        // an earlier case.
        WAVREC_ClearError();
        EXPECT_EQ(WAVREC_RecordRepair(path.c_str(), nullptr, 0), c.result);
        EXPECT_EQ(WAVREC_GetLastError(), c.result);
        EXPECT_TRUE(ReadWholeFile(path) == c.bytes);
    }
    // A path that does not exist gives the open error, which is kept apart from a file that was
    // read and is no record.
    EXPECT_EQ(WAVREC_RecordRepair((dir.str() + "/missing.wrc").c_str(), nullptr, 0), WAVREC_ERROR_OPEN);
    EXPECT_EQ(WAVREC_GetLastError(), WAVREC_ERROR_OPEN);
}

// Found by fuzzing the repair: a stream whose blocks count more than 2^32 items in all can't
// have its close block; the repair is refused before it writes anything, even when streams
// numbered before it could be closed.
TEST(RecordRepair, ItemTotalsBeyond32BitsAreRefusedBeforeAnythingIsWritten) {
    ScratchDir dir;
    const std::string path = dir.str() + "/r.wrc";
    {
        WavrecRecord* w = WAVREC_RecordOpen(path.c_str(), WAVREC_WRITE | WAVREC_CREATE);
        ASSERT_NE(w, nullptr);
        WavrecSignalStream* signal = wavtest::BeginSignalStream(w, "default");
        ASSERT_NE(signal, nullptr);
        ASSERT_TRUE(wavtest::EndSignalStream(signal, 0));
        StreamDescriptor d;
        d.name = "Events";
        d.kind = kKindAnnotation;
        d.parent = 0;
        // The number has to be assigned before the descriptor is appended, since the descriptor
        // carries it and the blocks below refer to it.
        ASSERT_TRUE(RecordNewStreamNumber(w, kKindAnnotation, d.number));
        ASSERT_TRUE(RecordAppendDescriptor(w, d));
        const uint8_t stored[6] = {0, 1, 0, 0, 0, 1};
        // Each count fits in 32 bits, but two of 0xA0000000 make 0x140000000, more than a 32-bit
        // total can hold. The counts are only claimed, so the file stays small.
        ASSERT_TRUE(RecordAppendBlock(w, d.number, stored, sizeof stored, 0xA0000000u, 0));
        ASSERT_TRUE(RecordAppendBlock(w, d.number, stored, sizeof stored, 0xA0000000u, 0));
        ASSERT_EQ(WAVREC_RecordClose(w), 0);
    }
    // The writer stopped in front of its end block.
    std::string bytes = ReadWholeFile(path);
    const uint32_t index_offset = GetU32(reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size() - kTrailerSize + 8);
    // The end block lies directly in front of the index, so this removes it together with the
    // index, the stream table and the trailer.
    bytes.resize(index_offset - kEndBlockSize);
    WriteWholeFile(path, bytes);

    EXPECT_EQ(WAVREC_RecordRepair(path.c_str(), nullptr, 0), WAVREC_ERROR_REPAIR);
    EXPECT_TRUE(ReadWholeFile(path) == bytes);
}

TEST(RecordRepair, HoldsMoreThanSixteenStreams) {
    ScratchDir dir;
    const std::string path = dir.str() + "/many.wrc";
    WavrecRecord* record = WAVREC_RecordOpen(path.c_str(), WAVREC_WRITE | WAVREC_CREATE);
    ASSERT_NE(record, nullptr);
    // Each round adds a signal stream and its "Info" stream, 24 streams in all. The number stored
    // in each "Info" later shows that it still belongs to the right signal.
    for (int i = 0; i < 12; ++i) {
        const std::string name = "signal " + std::to_string(i);
        WavrecSignalStream* signal = wavtest::BeginSignalStream(record, name.c_str());
        ASSERT_NE(signal, nullptr);
        WavrecAnnotationStream* info = WAVREC_AnnotationStreamOpen(signal, "Info", WAVREC_WRITE | WAVREC_CREATE);
        ASSERT_NE(info, nullptr);
        WAVREC_AnnotationStreamWriteProfileU32(info, "Number", i, 0);
        ASSERT_EQ(WAVREC_AnnotationStreamClose(info), 0);
        ASSERT_TRUE(wavtest::EndSignalStream(signal, 0));
    }
    ASSERT_EQ(WAVREC_RecordClose(record), 0);
    std::string bytes = ReadWholeFile(path);
    // 40 bytes are the 32 of the trailer and the last 8 of the stream table; the blocks themselves
    // stay whole.
    bytes.resize(bytes.size() - 40);
    WriteWholeFile(path, bytes);

    ASSERT_EQ(WAVREC_RecordRepair(path.c_str(), nullptr, 0), 0);
    record = WAVREC_RecordOpen(path.c_str(), WAVREC_READ);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(WAVREC_RecordGetNumberOfSignalStreams(record), 12u);
    for (int i = 0; i < 12; ++i) {
        const std::string name = "SIGNAL " + std::to_string(i);  // names match without regard to case
        WavrecSignalStream* signal = wavtest::OpenSignalShell(record, name.c_str());
        ASSERT_NE(signal, nullptr) << name;
        WavrecAnnotationStream* info = WAVREC_AnnotationStreamOpen(signal, "info", WAVREC_READ);
        ASSERT_NE(info, nullptr) << name;
        // The default of 99 lies outside the written range of 0 to 11, so a value that was not
        // found can't pass for a stored one.
        EXPECT_EQ(WAVREC_AnnotationStreamReadProfileU32(info, "Number", 99, 0), static_cast<uint32_t>(i));
        WAVREC_AnnotationStreamClose(info);
        wavtest::CloseSignalShell(signal);
    }
    WAVREC_RecordClose(record);
}

TEST(RecordRepair, HoldsMoreThan65535Blocks) {
    ScratchDir dir;
    const std::string path = dir.str() + "/blocks.wrc";
    WavrecRecord* record = WAVREC_RecordOpen(path.c_str(), WAVREC_WRITE | WAVREC_CREATE);
    ASSERT_NE(record, nullptr);
    WavrecSignalStream* signal = wavtest::BeginSignalStream(record, "default");
    WavrecAnnotationStream* beats = WAVREC_AnnotationStreamOpen(signal, "Beats", WAVREC_WRITE | WAVREC_CREATE);
    ASSERT_NE(beats, nullptr);
    const uint32_t count = 70000;  // one block each
    // Flushing after every write gives each annotation a block of its own, which takes the block
    // count past what 16 bits can hold.
    for (uint32_t i = 0; i < count; ++i) {
        ASSERT_EQ(WAVREC_AnnotationStreamWrite(beats, i, 1, 0, nullptr), 0);
        ASSERT_EQ(WAVREC_AnnotationStreamFlush(beats), 0);
    }
    ASSERT_EQ(WAVREC_AnnotationStreamClose(beats), 0);
    ASSERT_TRUE(wavtest::EndSignalStream(signal, 0));
    ASSERT_EQ(WAVREC_RecordClose(record), 0);
    std::string bytes = ReadWholeFile(path);
    // 24 bytes from the end is byte 8 of the 32-byte trailer, the index offset.
    const uint32_t index_offset = GetU32(reinterpret_cast<const uint8_t*>(bytes.data() + bytes.size() - 24));
    // Besides the end block this removes the two close blocks: 14 bytes of head with 4 of payload
    // for "Beats" and with 6 for the signal stream. The repair has to make both again.
    WriteWholeFile(path, bytes.substr(0, index_offset - kEndBlockSize - (14 + 4) - (14 + 6)));

    ASSERT_EQ(WAVREC_RecordRepair(path.c_str(), nullptr, 0), 0);
    record = WAVREC_RecordOpen(path.c_str(), WAVREC_READ);
    ASSERT_NE(record, nullptr);
    // Descriptor and close blocks come on top of the 70000 blocks of annotations.
    EXPECT_GT(record->block_count, 70000u);
    signal = wavtest::OpenSignalShell(record, "default");
    WavrecAnnotationStream* r = WAVREC_AnnotationStreamOpen(signal, "Beats", WAVREC_READ);
    ASSERT_NE(r, nullptr);
    // The close block with the total was cut off, so this length comes from the repair's own
    // adding up of the block counts.
    EXPECT_EQ(WAVREC_AnnotationStreamLength(r), count);
    // The read after this seek must give the last annotation, sample 69999, so a position in the
    // blocks beyond number 65535 is reached too.
    ASSERT_EQ(WAVREC_AnnotationStreamSeek(r, 1, 2), 0);
    WavrecAnnotation* last = WAVREC_AnnotationStreamRead(r);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(WAVREC_AnnotationGetSample(last), count - 1);
    WAVREC_AnnotationClose(last);
    WAVREC_AnnotationStreamClose(r);
    wavtest::CloseSignalShell(signal);
    WAVREC_RecordClose(record);
}
