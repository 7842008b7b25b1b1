// The open-record document, data side: a recording of MIT-BIH record 100 with an analysis
// file opened as the document, and the document's tables, marks, clock times and file use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "analysis_file_builder.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/ecg_samples.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/resources/program_resources.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/memory.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/system_message_box.h"
#include "recording_fixture.h"
#include "tools/wfdb2rec/wfdb_convert.h"

using doctest::AnalysisFileBytes;
using doctest::TEST_BEAT;
using doctest::TEST_EVENT;
using doctest::TEST_TABLE_ENTRY;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

namespace {

class RecordDocTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        ConstructRecordDoc(doc.get(), {1024, 768, 340, 270});
    }
    void TearDown() override {
        DestroyRecordDoc(doc.get());
        RecordingTest::TearDown();
    }
    // A flat two-channel minute written as a recording (its path returned) and, in `clean`,
    // the bytes of an analysis file of beats every 100 samples and two events.
    std::string FlatRecording(std::string* clean) {
        SYNTH_RECORDING r;
        std::vector<std::uint16_t> flat(7500, 255);
        r.channels = {flat, flat};
        std::vector<TEST_BEAT> beats;
        for (std::uint32_t p = 100; p < 7000; p += 100) beats.push_back({p, 2});
        *clean = AnalysisFileBytes(beats, {{1, 0, 500, 0}, {2, 0, 900, 0}}, {}, {});
        return Write(r);
    }
    std::unique_ptr<RECORD_DOC_TYPE> doc = std::make_unique<RECORD_DOC_TYPE>();
};

std::uint16_t LabelOf(const std::string& mnemonic) {
    if (mnemonic == "N") return 0x0002;
    if (mnemonic == "V") return 0x0008;
    if (mnemonic == "A") return 0x0004;
    return 0x1000;
}

}  // namespace

TEST_F(RecordDocTest, Record100OpensWithItsHeadersFlagsLengthAndClockTimes) {
    const std::string mitdb = testsupport::SharedDataDir() + "/mitdb";
    if (!std::filesystem::exists(mitdb + "/100.hea")) GTEST_SKIP() << "MIT-BIH data not found at " << mitdb;
    WFDB_CONVERSION converted;
    std::string error;
    ASSERT_TRUE(ConvertWfdbRecord(mitdb + "/100", DataFolder(), &converted, &error)) << error;

    std::vector<TEST_BEAT> beats;
    std::ifstream ref(converted.referencePath);
    long position;
    std::string mnemonic;
    while (ref >> position >> mnemonic) beats.push_back({static_cast<std::uint32_t>(position), LabelOf(mnemonic)});
    ASSERT_GT(beats.size(), 2000u);
    const std::vector<TEST_EVENT> events = {{3, 5, 8125, 9}, {3, 40, 20000, 1}, {7, 2, 125u * 3600u, 0}};
    WriteWholeFile(RecordSiblingName(converted.recordingPath, 'Y'),
                   AnalysisFileBytes(beats, events, {{0, 2000, 2}, {1, 30, 8}}, {{4, 1000, 2}}));

    ASSERT_EQ(LoadRecordDoc(doc.get(), converted.recordingPath.c_str()), 1);
    EXPECT_EQ(doc->form, kDocFormX);
    EXPECT_EQ(doc->formSizeWord, 10u);
    EXPECT_EQ(std::string(doc->recordingPath), converted.recordingPath);
    EXPECT_EQ(std::string(doc->ownPath), RecordSiblingName(converted.recordingPath, 'y'));
    const std::string recording = ReadWholeFile(converted.recordingPath);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(doc->recordingHeader), 126), recording.substr(0, 126));
    EXPECT_EQ(doc->analysisHeader[0], '3');
    EXPECT_EQ(GetU32(doc->extremes + 8), 12345u);
    EXPECT_EQ((std::vector<std::uint32_t>(doc->recordingDate, doc->recordingDate + 3)),
              (std::vector<std::uint32_t>{2026, 3, 14}));
    EXPECT_EQ(doc->amplitudeScale, 350.0);
    EXPECT_DOUBLE_EQ(doc->calibration, 2.5);
    EXPECT_EQ((std::vector<int>(doc->channelFlags, doc->channelFlags + 4)), (std::vector<int>{1, 1, 0, 0}));
    EXPECT_EQ(doc->channelCount, 2u);

    // Mark blocks of 100 beats; the length runs up to the last beat, in seconds.
    const std::size_t blocks = (beats.size() + 99) / 100;
    ASSERT_EQ(doc->markBlockCount, blocks);
    const std::uint32_t lastFirst = beats[(blocks - 1) * 100].position;
    EXPECT_EQ(GetU32(doc->markBlocks.data() + (blocks - 1) * kMarkBlockSize), 2 * lastFirst);
    EXPECT_EQ(doc->recordingLength, beats.back().position / 125);
    EXPECT_EQ(doc->recordingLength, 1805u);  // record 100 lasts 30 minutes 5 seconds
    EXPECT_EQ(GetU16(doc->markBlocks.data() + 4) & 0xC000, LabelOf("N") == beats[0].label ? 0x4000 : 0);

    // Clock times: the recording starts at 08:30.
    int h, m, s;
    EXPECT_EQ(PosToClockTime(doc.get(), 8125, 0, 8, &h, &m, &s), (30u + 60u * 8u) * 60000u + 8125u * 8u);
    EXPECT_EQ((std::vector<int>{h, m, s}), (std::vector<int>{8, 31, 5}));
    PosToClockTime(doc.get(), static_cast<std::uint16_t>(450000 & 0xFFFF), 450000 >> 16, 8, &h, &m, &s);
    EXPECT_EQ((std::vector<int>{h, m, s}), (std::vector<int>{9, 30, 0}));

    // The event index: one item per event record, counted per kind.
    ASSERT_EQ(doc->eventCount, 3u);
    EXPECT_EQ(doc->eventCounts[3], 2);
    EXPECT_EQ(doc->eventCounts[7], 1);
    const EVENT_ITEM& e = doc->events[1];
    EXPECT_EQ(e.kind, 2);
    EXPECT_EQ(e.position, 20000u);
    EXPECT_EQ(e.clockTime, (30u + 60u * 8u) * 60000u + 20000u * 8u);
    EXPECT_EQ(GetU16(e.copied), 20000);
    EXPECT_EQ(e.copied[3], 3);
    EXPECT_EQ(GetU16(e.copied + 4), 8000);
    EXPECT_EQ(e.copied[6], 219);  // sub-kind 40 is not a sub-kind of the list
    EXPECT_EQ(doc->events[0].copied[6], 5);
    EXPECT_EQ(doc->events[0].copied[7], 9);

    // The beat window of ten minutes in: every reference beat within 45,000 samples.
    const std::uint32_t from = 125 * 600;
    std::vector<std::uint32_t> expected;
    for (const auto& b : beats)
        if (b.position >= from && b.position <= from + 45000) expected.push_back(b.position);
    ASSERT_EQ(LoadBeatWindow(doc.get(), from), static_cast<int>(expected.size()));
    std::vector<std::uint32_t> got;
    for (const auto& w : doc->beatWindow) got.push_back(w.positionLow | (static_cast<std::uint32_t>(w.positionHigh) << 16));
    EXPECT_EQ(got, expected);

    EXPECT_EQ(doc->classTable.size(), 2u);
    EXPECT_EQ(doc->templateTable[0].size(), 1u);
    EXPECT_EQ(FindDominantClass(doc.get()), 2);
    EXPECT_TRUE(plat::TakeShownMessageBoxes().empty());
}

TEST_F(RecordDocTest, ClassNumberingAndTheDominantClass) {
    std::vector<DOC_TABLE_ENTRY> t;
    auto add = [&](std::uint16_t code, std::uint32_t count) {
        DOC_TABLE_ENTRY e{};
        e.codeWord = code;
        e.count = count;
        t.push_back(e);
    };
    add(2, 10);      // N
    add(2, 50);
    add(0x1002, 5);  // class 7 by its flag
    add(2, 50);      // equal counts keep table order
    add(3, 7);       // class 0, not one of the nine codes
    add(3, 9);
    NumberClassTemplates(&t);
    std::vector<int> numbers;
    for (const auto& e : t) numbers.push_back(e.numberInClass);
    EXPECT_EQ(numbers, (std::vector<int>{3, 1, 0, 2, 0, 1}));
    const struct {
        std::uint16_t code;
        int cls;
    } classes[] = {{2, 1}, {4, 2}, {8, 3}, {16, 4}, {32, 5}, {64, 6}, {0x1000, 7}, {0x2008, 8}, {0x0102, 1}, {3, 0}};
    for (const auto& c : classes) EXPECT_EQ(DocClassOfCode(c.code), c.cls) << c.code;

    doc->classTable = {};
    for (auto [code, count] : std::vector<std::pair<std::uint16_t, std::uint32_t>>{
             {0x1002, 900}, {8, 300}, {0x2002, 800}, {2, 300}, {16, 10}})
        doc->classTable.push_back({0, code, count, 0, 0, {0, 0}});
    EXPECT_EQ(FindDominantClass(doc.get()), 8);  // the first of two equal counts wins
}

TEST_F(RecordDocTest, PathsOfOtherFormsAndTheDForm) {
    EXPECT_EQ(LoadRecordDoc(doc.get(), (DataFolder() + "notes.txt").c_str()), 1);
    EXPECT_EQ(doc->markBlockCount, 0u);
    EXPECT_EQ(doc->eventCount, 0u);

    // A D record: header version 19 with marks, start 10:20:30, two stored strips.
    std::string d(4096 + 300, '\0');
    auto* b = reinterpret_cast<std::uint8_t*>(d.data());
    b[0] = 19;
    b[5] = 30;
    b[6] = 20;
    b[7] = 10;
    b[492] = 1;
    PutU32(b + 493, 1u | (100u << 16));           // page 1, offset 100: file position 4,196
    PutU32(b + 10, 1u | (40u << 16));             // strips end at 4,136
    PutU16(b + 4096, 250);                        // strip 1: position 250, length 20
    b[4096 + 3] = 2;
    PutU16(b + 4096 + 4, 20);
    PutU16(b + 4116, 0x2345);                     // strip 2: position 0x012345, length 20
    b[4116 + 2] = 0x01;
    PutU16(b + 4116 + 4, 20);
    d.resize(4196);
    std::string mark(kMarkBlockSize, '\0');
    PutU16(reinterpret_cast<std::uint8_t*>(mark.data()), 7);
    d += mark + mark;
    std::string end(kMarkBlockSize, '\0');
    PutU16(reinterpret_cast<std::uint8_t*>(end.data()), 65535);
    d += end + mark;
    const std::string path = DataFolder() + "old.D01";
    WriteWholeFile(path, d);
    ASSERT_EQ(LoadRecordDoc(doc.get(), path.c_str()), 1);
    EXPECT_EQ(doc->form, kDocFormD);
    EXPECT_EQ(doc->channelCount, 2u);
    EXPECT_EQ(doc->amplitudeScale, 313.0);
    EXPECT_EQ(doc->markBlockCount, 2u);
    ASSERT_EQ(doc->eventCount, 2u);
    EXPECT_EQ(doc->storedStripCount, 2u);
    const std::uint32_t start = (30u + 60u * (20u + 60u * 10u)) * 1000u;
    EXPECT_EQ(doc->events[0].clockTime, start + 250u * 8u);
    EXPECT_EQ(doc->events[1].clockTime, start + 0x012345u * 8u);
    EXPECT_EQ(doc->events[1].position, 4116u);

    // Below version 19, or with the mark flag 0, there are no mark blocks.
    for (int variant = 0; variant < 2; ++variant) {
        std::string v = d;
        if (variant == 0) v[0] = 18;
        else v[492] = 0;
        WriteWholeFile(path, v);
        ASSERT_EQ(LoadRecordDoc(doc.get(), path.c_str()), 1);
        EXPECT_EQ(doc->markBlockCount, 0u) << variant;
    }
}

TEST_F(RecordDocTest, TheOwnFileClosesOnTheFirstIdleTickWithoutUse) {
    const std::string path = DataFolder() + "old.D01";
    WriteWholeFile(path, std::string(600, '\0'));
    ASSERT_EQ(LoadRecordDoc(doc.get(), path.c_str()), 1);
    ASSERT_NE(doc->file, 0);
    IdleCloseDocFile(doc.get(), 0);  // used since the last tick: stays open
    EXPECT_NE(doc->file, 0);
    EXPECT_EQ(doc->lastUse, 0u);
    IdleCloseDocFile(doc.get(), 1);  // held open by the caller
    EXPECT_NE(doc->file, 0);
    IdleCloseDocFile(doc.get(), 0);
    EXPECT_EQ(doc->file, 0);
    EXPECT_TRUE(OpenDocFile(doc.get()));  // the next access opens it again
    EXPECT_NE(doc->file, 0);
}

TEST_F(RecordDocTest, PaneSizeByScreenResolution) {
    const struct {
        SCREEN_METRICS screen;
        std::uint32_t width, height;
    } cases[] = {
        {{800, 600, 300, 220}, 266, 200},  {{1024, 768, 300, 220}, 256, 192}, {{1280, 1024, 299, 230}, 256, 192},
        {{1280, 1024, 300, 230}, 320, 240}, {{1400, 1050, 300, 220}, 280, 210}, {{1600, 1200, 300, 220}, 320, 240},
        {{1920, 1080, 510, 290}, 510, 290},
    };
    for (const auto& c : cases) {
        std::uint32_t w, h;
        DocPaneSize(c.screen, &w, &h);
        EXPECT_EQ(w, c.width) << c.screen.widthPixels;
        EXPECT_EQ(h, c.height) << c.screen.widthPixels;
    }
}

TEST_F(RecordDocTest, DamagedAnalysisFilesAreReadWithinTheirBounds) {
    std::string clean;
    const std::string path = FlatRecording(&clean);
    const std::string y = RecordSiblingName(path, 'Y');

    // The event table claims more records than the file holds: only those are indexed (the
    // count of kind 1 lies behind the ten thresholds, at 20 + 4).
    std::string bytes = clean;
    PutU32(reinterpret_cast<std::uint8_t*>(bytes.data()) + GetU32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 205) + 24,
           1000000);
    WriteWholeFile(y, bytes);
    plat::TakeShownMessageBoxes();
    ASSERT_EQ(LoadRecordDoc(doc.get(), path.c_str()), 1);
    EXPECT_EQ(doc->eventCount, 2u);
    EXPECT_EQ(plat::TakeShownMessageBoxes().size(), 1u);

    // A beat list whose end lies beyond the file, and one with an absurd count.
    bytes = clean;
    PutU32(reinterpret_cast<std::uint8_t*>(bytes.data()) + 5, 0x7FFFFFFF);
    WriteWholeFile(y, bytes);
    ASSERT_EQ(LoadRecordDoc(doc.get(), path.c_str()), 1);
    EXPECT_EQ(doc->markBlockCount, 1u);
    const auto shown = plat::TakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("beat list runs past the end"), std::string::npos) << shown[0].text;
    bytes = clean;
    PutU16(reinterpret_cast<std::uint8_t*>(bytes.data()) + 53226 + 4, 5000);
    WriteWholeFile(y, bytes);
    ASSERT_EQ(LoadRecordDoc(doc.get(), path.c_str()), 1);
    EXPECT_EQ(doc->markBlockCount, 0u);
    EXPECT_EQ(LoadBeatWindow(doc.get(), 0), 0);
}

// An analysis file longer than the file layer's signed 32-bit positions reach (sparse files of
// 2 GiB, 4 GiB and 4 GiB with the whole file's length behind, which a 32-bit length would take
// for the file itself) is told by its size and read as none, never as a damaged or a sound one.
TEST_F(RecordDocTest, AnAnalysisFileLargerThanTheFormatIsToldByItsSizeAndNotRead) {
    std::string clean;
    const std::string path = FlatRecording(&clean);
    const std::string y = RecordSiblingName(path, 'Y');
    for (const std::uintmax_t size : {std::uintmax_t{1} << 31, std::uintmax_t{1} << 32, (std::uintmax_t{1} << 32) + clean.size()}) {
        SCOPED_TRACE(size);
        WriteWholeFile(y, clean);
        std::filesystem::resize_file(y, size);
        plat::TakeShownMessageBoxes();
        ASSERT_EQ(LoadRecordDoc(doc.get(), path.c_str()), 1);
        EXPECT_EQ(doc->markBlockCount, 0u);
        EXPECT_EQ(doc->eventCount, 0u);
        const auto shown = plat::TakeShownMessageBoxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.find("\" is " + std::to_string(size) +
                                     " bytes, larger than an analysis file can be (2147483647 at most); it is not read."),
                  std::string::npos)
            << shown[0].text;
    }
    std::filesystem::remove(y);
}

TEST_F(RecordDocTest, RecordReadThroughTheMemoryResidentWorkingFiles) {
    // The load copies through the copy-progress dialog of the program's resources.
    plat::ResetThreadUi();
    InstallProgramResources();
    plat::SetPhysicalMemoryOverride(512ull << 20);
    SetMemoryFileSizes(1 << 20, 2 << 20, 1 << 16);
    AllocMemoryFiles();
    ASSERT_EQ(MemFiles.available, 1);
    std::vector<std::uint16_t> signal;
    for (int i = 0; i < 7500; ++i) signal.push_back(static_cast<std::uint16_t>(100 + (i % 2) * 60));
    SYNTH_RECORDING r;
    r.channels = {signal, signal};
    const std::string path = Write(r);
    std::vector<TEST_BEAT> beats;
    for (std::uint32_t p = 100; p < 7000; p += 100) beats.push_back({p, 2});
    WriteWholeFile(RecordSiblingName(path, 'Y'), AnalysisFileBytes(beats, {{2, 1, 4000, 0}}, {}, {}));
    FreeBlockIndex();
    std::vector<std::uint16_t> fromDisk(200);
    ASSERT_EQ(ReadEcgSamples(path.c_str(), 0, fromDisk.data(), 1000, 1200), 200);
    FreeBlockIndex();

    ASSERT_EQ(LoadMemoryFiles(path.c_str()), 1);
    ASSERT_EQ(MemFiles.ramMode, 1);
    // The disk copies are spoiled: every read must come from the buffers.
    WriteWholeFile(path, std::string(1000, '\0'));
    WriteWholeFile(RecordSiblingName(path, 'Y'), std::string(1000, '\0'));
    std::vector<std::uint16_t> fromMemory(200);
    ASSERT_EQ(ReadEcgSamples(path.c_str(), 0, fromMemory.data(), 1000, 1200), 200);
    EXPECT_EQ(fromMemory, fromDisk);
    ASSERT_EQ(LoadRecordDoc(doc.get(), path.c_str()), 1);
    EXPECT_GE(doc->file, 1);
    EXPECT_LE(doc->file, 30);
    EXPECT_EQ(doc->markBlockCount, 1u);
    EXPECT_EQ(doc->eventCount, 1u);
    EXPECT_EQ(doc->channelFlags[1], 1);
    CloseDocFile(doc.get());
    FreeBlockIndex();
    FreeMemoryFiles();
    SetMemoryFileSizes(kDefaultXBufferSize, kDefaultYBufferSize, kDefaultQBufferSize);
    plat::SetPhysicalMemoryOverride(0);
    plat::ResetThreadUi();
}
