// The RK450 card import (road 99): a record-library record, written here through the library's
// own exports, resampled into a recording. Positions at 128 and 360 samples a second, the ±60
// limit, the marks on the output sample, the last sample, the accepted gains and the scale
// words, a record cut short, a file that is not a record, and the card record's copy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "holdrix/base/settings.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/download_worker.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/recorder_download.h"
#include "holdrix/recordings/rk450_import.h"
#include "holdrix/recordings/service_info.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/paths.h"
#include "platform/ui/messages.h"
#include "platform/ui/system_message_box.h"
#include "recording_fixture.h"
#include "wavrec/include/wavrec.h"

namespace {

namespace fs = std::filesystem;

struct CARD {
    int rate = 128;
    int bits = 11;
    double gain = 1.0;
    std::string gainText;  // used in place of gain when set
    std::vector<std::vector<std::uint16_t>> channels;
    std::vector<std::uint32_t> pacer;
    std::vector<std::uint32_t> events;
    bool withPacer = true;
};

bool WriteCard(const std::string& path, const CARD& card) {
    WavrecRecord* record = WAVREC_RecordOpen(path.c_str(), WAVREC_WRITE | WAVREC_CREATE);
    if (!record) return false;
    const std::size_t frames = card.channels[0].size();
    const std::uint8_t flags = WAVREC_WRITE | WAVREC_CREATE;
    WavrecSignalStream* s = WAVREC_SignalStreamCreate(record, "default", static_cast<std::uint32_t>(card.rate) << 16,
                                                      static_cast<std::uint8_t>(card.bits),
                                                      static_cast<std::uint8_t>(card.channels.size()), 0, 0, 0,
                                                      static_cast<std::uint32_t>(frames), flags);
    bool ok = s != nullptr;
    std::vector<short> piece;
    for (std::size_t first = 0; ok && first < frames; first += 4096) {
        const std::size_t n = std::min<std::size_t>(4096, frames - first);
        piece.assign(card.channels.size() * n, 0);
        for (std::size_t c = 0; c < card.channels.size(); ++c)
            for (std::size_t k = 0; k < n; ++k) piece[c * n + k] = static_cast<short>(card.channels[c][first + k]);
        ok = WAVREC_SignalStreamWrite(s, piece.data(), static_cast<int>(n)) == static_cast<int>(n);
    }
    if (ok) {
        WavrecAnnotationStream* info = WAVREC_AnnotationStreamOpen(s, "Info", flags);
        char gain[32];
        std::snprintf(gain, sizeof gain, "%f", card.gain);
        ok = info && WAVREC_AnnotationStreamWriteProfileString(info, "SignalCreator", "RK450", 0) != 0 &&
             WAVREC_AnnotationStreamWriteProfileString(info, "SignalCreatorSN", "4711", 0) != 0 &&
             WAVREC_AnnotationStreamWriteProfileString(info, "Gain", card.gainText.empty() ? gain : card.gainText.c_str(),
                                                       0) != 0;
        if (info) ok = WAVREC_AnnotationStreamClose(info) == 0 && ok;
        for (auto [name, samples] : {std::pair<const char*, const std::vector<std::uint32_t>*>{"Events", &card.events},
                                     {"Pacer", &card.pacer}}) {
            if (std::string(name) == "Pacer" && !card.withPacer) continue;
            WavrecAnnotationStream* a = WAVREC_AnnotationStreamOpen(s, name, flags);
            ok = ok && a != nullptr;
            for (std::uint32_t sample : *samples) ok = ok && WAVREC_AnnotationStreamWrite(a, sample, 1, 0, nullptr) == 0;
            if (a) ok = WAVREC_AnnotationStreamClose(a) == 0 && ok;
        }
    }
    if (s) ok = WAVREC_SignalStreamClose(s) == 0 && ok;
    return WAVREC_RecordClose(record) == 0 && ok;
}

// One channel given as writer values (0..511): the ADU of `bits` bits that give them.
std::vector<std::uint16_t> Adu(const std::vector<int>& values, int bits) {
    std::vector<std::uint16_t> out;
    for (int v : values) out.push_back(static_cast<std::uint16_t>(bits >= 9 ? v << (bits - 9) : v >> (9 - bits)));
    return out;
}

// The blocks of a plain-form recording: channel-1 event offsets and pacemaker positions.
struct BLOCKS {
    std::vector<std::uint32_t> eventOffsets;
    std::vector<std::uint16_t> spikes;
    int minutes = 0;
};

BLOCKS WalkBlocks(const std::string& bytes) {
    BLOCKS b;
    std::size_t at = kFirstSignalBlockOffset;
    while (at + 25 <= bytes.size()) {
        const auto* head = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
        const std::size_t parts = GetU16(head + 5) + GetU16(head + 7);
        if (head[0] == 1) {
            ++b.minutes;
            b.eventOffsets.push_back(GetU32(head + 17));
        }
        if (head[0] == 4)
            for (std::size_t k = 0; k + 1 < GetU16(head + 5); k += 2) b.spikes.push_back(GetU16(head + 25 + k));
        at += 25 + parts;
    }
    return b;
}

class Rk450ImportTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        fs::create_directories(CardFolder());
        fs::create_directories(dir.path() / "base" / "ih_codes");
        std::snprintf(settings->CorventaPath, sizeof settings->CorventaPath, "%s", (dir.str() + "/base/").c_str());
        // The road's journal lines go beside the ini file.
        fs::create_directories(dir.path() / "base" / "params");
        std::snprintf(settings->progPaths.path[kPathIni], sizeof settings->progPaths.path[kPathIni], "%s",
                      (dir.str() + "/base/params/Corventa.ini").c_str());
        plat::SetDriveRoot('E', CardFolder());
        SetCardPath("E:\\");
        RecorderReadCancel = 0;
    }
    void TearDown() override {
        plat::SetDriveRoot('E', "");
        RecordingTest::TearDown();
    }
    std::string CardFolder() const { return dir.str() + "/card"; }
    std::string CardRecord() const { return CardFolder() + "/Stenvik.res"; }
    void SetCardPath(const char* path) {
        SERVICE_INFO_TYPE info = DefaultServiceInfo();
        info.cardFlag = path[0] ? 1 : 0;
        std::snprintf(info.cardPath, sizeof info.cardPath, "%s", path);
        testsupport::WriteWholeFile(dir.path() / "base" / "ih_codes" / "srvinf.v01",
                                    std::string(reinterpret_cast<const char*>(&info), sizeof info));
    }
    int Import() {
        ResetDownloadState(99);
        ReadDialogUp = 1;
        RunDownload();
        return TransferStatus;
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const auto& box : plat::TakeShownMessageBoxes()) texts.push_back(box.text);
        return texts;
    }
    // The data folder holds nothing but the new recording (no "Stenvik.res", no "x.tr").
    std::vector<std::string> DataFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.is_regular_file()) names.push_back(e.path().filename().string());
        return names;
    }
    // A card whose every channel holds `values` (writer values), at `rate` for `frames` frames.
    static CARD Flat(int rate, std::size_t frames, int channels = 2) {
        CARD c;
        c.rate = rate;
        c.channels.assign(static_cast<std::size_t>(channels), Adu(std::vector<int>(frames, 256), 11));
        return c;
    }
};

// Output sample n sits at source position n × rate / 125, interpolated: on a ramp of one
// unit a source sample, sample n is 100 + n × rate / 125 to within half a unit. The last
// output sample is the last whose position is within the stream: 7,680 frames at 128/s
// (and 21,599 at 360/s) give exactly one minute, one frame fewer none.
TEST_F(Rk450ImportTest, PositionsAndTheLastSampleAt128And360) {
    for (int rate : {128, 360}) {
        SCOPED_TRACE(rate);
        const std::size_t frames = rate == 128 ? 7680 : 21599;
        for (std::size_t length : {frames, frames - 1}) {
            CARD card = Flat(rate, length);
            std::vector<int> ramp(length);
            for (std::size_t i = 0; i < length; ++i) ramp[i] = 200 + static_cast<int>(i % 100);
            card.channels[0] = Adu(ramp, 11);
            card.gain = rate == 128 ? 1.0 : 0.5;
            ASSERT_TRUE(WriteCard(CardRecord(), card));
            ASSERT_EQ(Import(), kTransferDone) << ::testing::PrintToString(Texts());
            const std::string output = DownloadTargetPath;
            const std::vector<std::uint16_t> ch1 = ReadChannel(output, 1);
            if (length < frames) {
                EXPECT_TRUE(ch1.empty()) << "one frame short of the minute's last sample";
                fs::remove(output);
                continue;
            }
            ASSERT_EQ(ch1.size(), 7500u);
            int checked = 0;
            for (std::size_t n = 0; n < ch1.size(); ++n) {
                const double position = static_cast<double>(n) * rate / 125.0;
                const std::size_t at = static_cast<std::size_t>(position);
                if (at % 100 >= 99) continue;  // the ramp's wrap lies between the two samples
                if (at >= 100 && at % 100 < 2) continue;  // the wrap's fall, limited to 60 a sample
                EXPECT_NEAR(ch1[n], 200 + std::fmod(position, 100.0), 0.5) << n;
                ++checked;
            }
            EXPECT_GT(checked, 7000 - (rate == 360 ? 700 : 0));
            // The last output sample reads the last source sample.
            EXPECT_NEAR(ch1.back(), 200 + std::fmod(7499.0 * rate / 125.0, 100.0), 0.5);
            EXPECT_EQ(Texts(), std::vector<std::string>{});
            fs::remove(output);
        }
    }
}

// Each source sample enters limited to its channel's previous value ±60 (at 125/s the output
// is the source).
TEST_F(Rk450ImportTest, SourceStepsAreLimitedToSixty) {
    CARD card = Flat(125, 7500);
    std::vector<int> values(7500, 200);
    for (std::size_t i = 100; i < 7500; ++i) values[i] = 330;
    for (std::size_t i = 200; i < 7500; ++i) values[i] = 150;
    card.channels[1] = Adu(values, 11);
    card.gain = 2.0;
    ASSERT_TRUE(WriteCard(CardRecord(), card));
    ASSERT_EQ(Import(), kTransferDone);
    const std::vector<std::uint16_t> ch2 = ReadChannel(DownloadTargetPath, 2);
    ASSERT_EQ(ch2.size(), 7500u);
    EXPECT_EQ(std::vector<std::uint16_t>(ch2.begin() + 99, ch2.begin() + 104),
              (std::vector<std::uint16_t>{200, 260, 320, 330, 330}));
    EXPECT_EQ(std::vector<std::uint16_t>(ch2.begin() + 199, ch2.begin() + 205),
              (std::vector<std::uint16_t>{330, 270, 210, 150, 150, 150}));
}

// A "Pacer" annotation becomes a spike, an "Events" annotation the minute's event, each on
// the first output sample whose source position reaches the annotation's sample or the one
// before it; at 360/s that position may step over both, and the mark still arrives.
TEST_F(Rk450ImportTest, MarksLandOnTheOutputSample) {
    struct Case {
        int rate;
        std::uint32_t pacer;
        std::uint32_t event;
        std::uint16_t spikeAt;
        std::uint32_t eventAt;
    };
    // 128/s: 499.7 (n 488) reaches 499. 360/s: 999.36 (n 347) reaches 999; n 694 is at
    // 1998.72 and n 695 at 2001.6, which steps over 1999 and 2000.
    for (const Case& c : {Case{128, 500, 3000, 488, 2929}, Case{360, 1000, 2000, 347, 695}}) {
        SCOPED_TRACE(c.rate);
        CARD card = Flat(c.rate, c.rate == 128 ? 7680 : 21600, 3);
        card.gain = c.rate == 128 ? 1.0 : 0.5;
        card.pacer = {c.pacer};
        card.events = {c.event};
        ASSERT_TRUE(WriteCard(CardRecord(), card));
        ASSERT_EQ(Import(), kTransferDone);
        const BLOCKS blocks = WalkBlocks(testsupport::ReadWholeFile(DownloadTargetPath));
        EXPECT_EQ(blocks.minutes, 1);
        EXPECT_EQ(blocks.spikes, std::vector<std::uint16_t>{c.spikeAt});
        EXPECT_EQ(blocks.eventOffsets, std::vector<std::uint32_t>{c.eventAt});
        EXPECT_EQ(ReadChannel(DownloadTargetPath, 3).size(), 7500u);
        fs::remove(DownloadTargetPath);
    }
}

// Gains 0.5, 1, 2 and 4 (within 0.001) and the first scale word they give by rate; any other
// gain is refused.
TEST_F(Rk450ImportTest, GainsAndTheirScaleWords) {
    struct Case {
        int rate;
        double gain;
        std::uint16_t word;
    };
    for (const Case& c : {Case{128, 0.5, 97}, Case{128, 1.0, 194}, Case{128, 2.0, 388}, Case{128, 4.0, 200},
                          Case{360, 0.5, 194}, Case{360, 1.0, 388}, Case{360, 2.0, 388}, Case{360, 4.0, 400},
                          Case{250, 1.0009, 388}, Case{128, 0.4995, 97}, Case{128, 3.0, 0}, Case{128, 1.002, 0},
                          Case{360, 0.0, 0}})
        EXPECT_EQ(Rk450ScaleWord(c.rate, c.gain), c.word) << c.rate << " " << c.gain;
    for (double gain : {0.5, 4.0}) {
        CARD card = Flat(360, 21600);
        card.gain = gain;
        ASSERT_TRUE(WriteCard(CardRecord(), card));
        ASSERT_EQ(Import(), kTransferDone);
        const std::string bytes = testsupport::ReadWholeFile(DownloadTargetPath);
        RECORD_HEADER h;
        DecodeRecordHeader(reinterpret_cast<const std::uint8_t*>(bytes.data()), &h);
        EXPECT_EQ(h.scaleWord[0], gain == 0.5 ? 194 : 400);
        EXPECT_EQ(h.scaleWord[1], 512);
        EXPECT_EQ(h.scaleWord[2], 2000);
        EXPECT_EQ(h.recorderNumber, 4711);
        EXPECT_EQ(h.recordNumber, 1);
        fs::remove(DownloadTargetPath);
    }
    CARD card = Flat(128, 7680);
    card.gain = 3.0;
    ASSERT_TRUE(WriteCard(CardRecord(), card));
    EXPECT_EQ(Import(), kTransferBreak);
    EXPECT_EQ(Texts(), std::vector<std::string>{"SignalGain out of range"});
    card.gainText = "none";
    ASSERT_TRUE(WriteCard(CardRecord(), card));
    EXPECT_EQ(Import(), kTransferBreak);
    EXPECT_EQ(Texts(), std::vector<std::string>{"SignalGain out of range"});
    EXPECT_TRUE(DataFiles().empty()) << ::testing::PrintToString(DataFiles());
}

// A record whose writer stopped asks "Recover?": Cancel imports nothing, OK repairs the copy
// and imports it, saying the minute where it is cut (or, when its gain was cut off, that it
// is cut and cannot be imported); the card's own file is never changed. A plain file is no
// record.
TEST_F(Rk450ImportTest, ARecordCutShortIsRecoveredAfterOk) {
    CARD card = Flat(128, 3 * 7680);
    card.gain = 1.0;
    ASSERT_TRUE(WriteCard(CardRecord(), card));
    std::string bytes = testsupport::ReadWholeFile(CardRecord());
    bytes.resize(bytes.size() * 9 / 10);
    testsupport::WriteWholeFile(CardRecord(), bytes);
    plat::QueueMessageBoxAnswer(plat::IDCANCEL);
    EXPECT_EQ(Import(), kTransferBreak);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Do you like to recover the unexpectedly terminated record?"});
    EXPECT_TRUE(DataFiles().empty()) << ::testing::PrintToString(DataFiles());
    plat::QueueMessageBoxAnswer(plat::IDOK);
    EXPECT_EQ(Import(), kTransferDone);
    // The import says where the record is cut (the minute its signal now ends in).
    const std::size_t kept = ReadChannel(DownloadTargetPath, 1).size();
    EXPECT_GE(kept, 7500u);
    const std::string cut = "The card's record \"Stenvik.res\" is cut at minute " + std::to_string(kept / 7500) +
                            ": only the whole minutes before it were imported.";
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Do you like to recover the unexpectedly terminated record?", cut}));
    EXPECT_EQ(DataFiles().size(), 1u) << ::testing::PrintToString(DataFiles());
    EXPECT_TRUE(testsupport::ReadWholeFile(CardRecord()) == bytes);
    fs::remove(DownloadTargetPath);

    // Cut so short that its gain went with the rest: said as a cut, its whole minutes kept at
    // gain 1 (said too), as the other imports keep a cut file's whole minutes.
    bytes.resize(bytes.size() / 3);
    testsupport::WriteWholeFile(CardRecord(), bytes);
    plat::QueueMessageBoxAnswer(plat::IDOK);
    const int cutShort = Import();
    const std::vector<std::string> said = Texts();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1].rfind("The card's record \"Stenvik.res\" is cut at minute ", 0), 0u) << said[1];
    if (said[1].find("cut at minute 0:") != std::string::npos) {
        EXPECT_EQ(cutShort, kTransferBreak) << "no whole minute to keep";
    } else {
        EXPECT_EQ(cutShort, kTransferDone) << said[1];
        EXPECT_NE(said[1].find(" Its gain (the \"Info\" stream) was lost with the rest: they were imported at gain 1"),
                  std::string::npos)
            << said[1];
        fs::remove(DownloadTargetPath);
    }
    EXPECT_TRUE(DataFiles().empty()) << ::testing::PrintToString(DataFiles());

    testsupport::WriteWholeFile(CardRecord(), std::string(5000, 'x'));
    EXPECT_EQ(Import(), kTransferBreak);
    EXPECT_EQ(Texts(), std::vector<std::string>{"The file is not an Wavrec record"});
    EXPECT_TRUE(DataFiles().empty()) << ::testing::PrintToString(DataFiles());
}

// Without a card path, or without the record on the card, nothing is made.
TEST_F(Rk450ImportTest, ACardPathAndItsRecordAreNeeded) {
    SetCardPath("");
    EXPECT_EQ(Import(), kTransferBreak);
    EXPECT_EQ(Texts(), std::vector<std::string>{"CF path is empty!"});
    SetCardPath("E:\\");
    EXPECT_EQ(Import(), kTransferBreak);
    EXPECT_FALSE(Texts().empty());
    fs::remove(dir.path() / "base" / "ih_codes" / "srvinf.v01");
    EXPECT_EQ(Import(), kTransferBreak);
    EXPECT_EQ(Texts(), std::vector<std::string>{"srvinf file can't read!"});
    EXPECT_TRUE(DataFiles().empty()) << ::testing::PrintToString(DataFiles());
}

}  // namespace
