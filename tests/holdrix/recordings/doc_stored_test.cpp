// Stored strips and sections of D records, event and view strips of X records, and the
// strip of the n-th beat of a class.
#include <gtest/gtest.h>

#include <memory>

#include "analysis_file_builder.h"
#include "holdrix/recordings/doc_stored.h"
#include "holdrix/recordings/ecg_samples.h"
#include "holdrix/recordings/record_file.h"
#include "platform/kernel/byte_order.h"
#include "platform/ui/system_message_box.h"
#include "recording_fixture.h"

using doctest::AnalysisFileBytes;
using doctest::TEST_BEAT;
using doctest::TEST_EVENT;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

namespace {

class DocStoredTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        FreeBlockIndex();
        ConstructRecordDoc(doc.get(), {1024, 768, 300, 220});
    }
    void TearDown() override {
        DestroyRecordDoc(doc.get());
        FreeBlockIndex();
        RecordingTest::TearDown();
    }
    std::unique_ptr<RECORD_DOC_TYPE> doc = std::make_unique<RECORD_DOC_TYPE>();
    std::unique_ptr<STORED_STRIP> strip = std::make_unique<STORED_STRIP>();
    std::unique_ptr<PANE_SIGNAL> pane = std::make_unique<PANE_SIGNAL>();
};

std::uint8_t* U8(std::string& s, std::size_t at) { return reinterpret_cast<std::uint8_t*>(s.data()) + at; }

// A D record: two strips from 4,096 (samples 1, 2, 3 and 9, 8), section 0 with its entry
// at 8,192 and its block at 8,200 pointing at data on page 3.
std::string DRecord() {
    std::string d(3 * 4096 + kStSectionSize, '\0');
    U8(d, 0)[0] = 19;
    PutU32(U8(d, 10), 1u | (32u << 16));
    PutU16(U8(d, 4096), 250);
    PutU16(U8(d, 4096 + 4), 11);
    U8(d, 4104)[0] = 1; U8(d, 4105)[0] = 2; U8(d, 4106)[0] = 3;
    PutU16(U8(d, 4107), 900);
    U8(d, 4107 + 3)[0] = 7;
    PutU16(U8(d, 4107 + 4), 10);
    U8(d, 4115)[0] = 9; U8(d, 4116)[0] = 8;
    PutU32(U8(d, 118), 2u);                       // section entry 0: page 2, offset 0
    PutU32(U8(d, 18), 2u | (8u << 16));           // section block 0: page 2, offset 8
    PutU16(U8(d, 8192), 4);
    PutU16(U8(d, 8200 + 3), 3);                   // data on page 3
    PutU16(U8(d, 8200 + 5), 0);
    U8(d, 3 * 4096)[0] = 0xAB;
    U8(d, 3 * 4096 + kStSectionSize - 1)[0] = 0xCD;
    return d;
}

}  // namespace

TEST_F(DocStoredTest, DRecordStripsHeadsAndSections) {
    const std::string path = DataFolder() + "old.D02";
    WriteWholeFile(path, DRecord());
    ASSERT_EQ(LoadRecordDoc(doc.get(), path.c_str()), 1);
    ASSERT_EQ(doc->eventCount, 2u);
    // n counts back from the last strip.
    ASSERT_EQ(ReadStoredStrip(doc.get(), 0, 0, 0, strip.get()), 1);
    EXPECT_EQ(GetU16(strip->head), 900);
    ASSERT_EQ(strip->sampleCount, 2);
    EXPECT_EQ(strip->samples[0][0], 36);
    EXPECT_EQ(strip->samples[0][1], 32);
    ASSERT_EQ(ReadStoredStrip(doc.get(), 1, 0, 0, strip.get()), 1);
    EXPECT_EQ(strip->sampleCount, 3);
    EXPECT_EQ(strip->samples[0][2], 12);
    EXPECT_EQ(ReadStoredStrip(doc.get(), 2, 0, 0, strip.get()), 0);

    std::uint8_t head[8];
    ASSERT_EQ(ReadStripHead(doc.get(), 0, head), 1);
    head[3] = 0x55;
    head[4] = head[5] = 0;  // the stored length is kept
    ASSERT_EQ(WriteStripHead(doc.get(), 0, head), 1);
    CloseDocFile(doc.get());
    std::string after = ReadWholeFile(path);
    EXPECT_EQ(U8(after, 4107 + 3)[0], 0x55);
    EXPECT_EQ(GetU16(U8(after, 4107 + 4)), 10);

    std::uint8_t entry[5];
    ASSERT_EQ(ReadDocSectionEntry(doc.get(), 0, entry), 1);
    EXPECT_EQ(GetU16(entry), 4);
    EXPECT_EQ(ReadDocSectionEntry(doc.get(), 25, entry), 0);
    std::vector<std::uint8_t> section(kStSectionSize);
    ASSERT_EQ(ReadStSection(doc.get(), 0, section.data()), 1);
    EXPECT_EQ(section.front(), 0xAB);
    EXPECT_EQ(section.back(), 0xCD);
    // A section whose data runs past the file is not read.
    after.resize(after.size() - 1);
    WriteWholeFile(path, after);
    ASSERT_EQ(LoadRecordDoc(doc.get(), path.c_str()), 1);
    EXPECT_EQ(ReadStSection(doc.get(), 0, section.data()), 0);
}

TEST_F(DocStoredTest, XRecordEventAndViewStripsAndClassBeats) {
    std::vector<std::uint16_t> signal;
    for (int i = 0; i < 7500; ++i) signal.push_back(static_cast<std::uint16_t>(100 + (i % 3) * 50));
    SYNTH_RECORDING r;
    r.channels = {signal, signal};
    const std::string path = Write(r);
    std::vector<TEST_BEAT> beats;
    for (std::uint32_t p = 100, k = 0; p < 7000; p += 100, ++k) {
        TEST_BEAT b{p, 2};
        b.bytes = {{12, static_cast<std::uint8_t>(k % 3 == 0 ? 7 : 4)}};
        beats.push_back(b);
    }
    WriteWholeFile(RecordSiblingName(path, 'Y'), AnalysisFileBytes(beats, {{4, 30, 2000, 6}, {5, 3, 300, 1}}, {}, {}));
    ASSERT_EQ(LoadRecordDoc(doc.get(), path.c_str()), 1);

    ASSERT_EQ(ReadStoredStrip(doc.get(), 0, 0, 0, strip.get()), 1);
    EXPECT_EQ(strip->start, 1500u);
    EXPECT_EQ(GetU16(strip->head), 2000);
    EXPECT_EQ(strip->head[3], 4);
    EXPECT_EQ(strip->head[6], 219);
    EXPECT_EQ(strip->head[7], 6);
    std::vector<std::uint16_t> expected(kStripWindowSamples);
    ReadEcgSamples(path.c_str(), 0, expected.data(), 1500, 1500 + kStripWindowSamples);
    EXPECT_EQ(std::vector<std::uint16_t>(strip->samples[0], strip->samples[0] + kStripWindowSamples), expected);
    ASSERT_EQ(ReadStoredStrip(doc.get(), 1, 0, 0, strip.get()), 1);
    EXPECT_EQ(strip->start, 0u);  // an event 300 samples in starts the window at 0
    EXPECT_EQ(ReadStoredStrip(doc.get(), 2, 0, 0, strip.get()), 0);
    // View modes take the pane's or the first pane's position.
    doc->screenMode = 23;
    ASSERT_EQ(ReadStoredStrip(doc.get(), 0, 777, 55, strip.get()), 1);
    EXPECT_EQ(strip->start, 777u);
    doc->screenMode = 28;
    ASSERT_EQ(ReadStoredStrip(doc.get(), 0, 777, 55, strip.get()), 1);
    EXPECT_EQ(strip->start, 55u);

    // Class code 7 in bytes 12..13 (selector 5) marks beats 0, 3, 6, ...: the third is at 700.
    ASSERT_EQ(ReadClassBeatStrip(doc.get(), pane.get(), 2, 5, 7), 1);
    EXPECT_EQ(pane->shownPosition, 700u - 375u);
    EXPECT_EQ(ReadClassBeatStrip(doc.get(), pane.get(), 2, 0, 7), 0);   // bytes 6..7 hold 0
    EXPECT_EQ(ReadClassBeatStrip(doc.get(), pane.get(), 500, 5, 7), 0);
}
