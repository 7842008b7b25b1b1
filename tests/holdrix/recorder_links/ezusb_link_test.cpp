// The EZ-USB link: device classes by product string, the Oka-I block coding and its
// bounds, the Oka-I recorder and the Brevel memory device against the simulator.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/download_worker.h"
#include "holdrix/recordings/ezusb_link.h"
#include "link_fixture.h"
#include "platform/devices/device_sim.h"
#include "platform/kernel/byte_order.h"
#include "tools/recsim/ezusb_maker.h"
#include "tools/recsim/ezusb_sim.h"

namespace {

namespace fs = std::filesystem;

// Four devices answering only their product string.
const char* g_products[kEzusbSlots] = {};
plat::EzusbHandle FakeOpen(const char* name) {
    const int slot = name[std::strlen(name) - 1] - '0';
    return slot >= 0 && slot < kEzusbSlots && g_products[slot] ? reinterpret_cast<plat::EzusbHandle>(slot + 1) : nullptr;
}
int FakeClose(plat::EzusbHandle) { return 0; }
bool FakeIoControl(plat::EzusbHandle h, std::uint32_t code, const void*, std::uint32_t, void* out, std::uint32_t size,
                   std::uint32_t* returned) {
    *returned = 0;
    if (code != plat::kEzusbGetString) return true;
    const std::string text = g_products[reinterpret_cast<std::intptr_t>(h) - 1];
    std::vector<std::uint8_t> d(2 + 2 * text.size());
    d[0] = static_cast<std::uint8_t>(d.size());
    d[1] = 3;
    for (std::size_t i = 0; i < text.size(); ++i) d[2 + 2 * i] = static_cast<std::uint8_t>(text[i]);
    *returned = std::min<std::uint32_t>(size, static_cast<std::uint32_t>(d.size()));
    std::memcpy(out, d.data(), *returned);
    return true;
}
const plat::EZUSB_OPS kFake = {FakeOpen, FakeClose, FakeIoControl};

class EzusbTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        plat::InstallEzusbSimulator(SimEzusbOps());
        plat::TakeShownMessageBoxes();
    }
    void TearDown() override {
        plat::InstallEzusbSimulator(nullptr);
        LinkTest::TearDown();
    }
    int RunRoad(int type) {
        ResetDownloadState(type);
        ReadDialogUp = 1;
        RunDownload();
        return TransferStatus;
    }
    int Boxes(const std::string& text) {
        int n = 0;
        for (const auto& b : plat::TakeShownMessageBoxes()) n += b.text == text;
        return n;
    }
    std::vector<std::uint8_t> ReadBytes(const std::string& path) {
        const std::string s = testsupport::ReadWholeFile(path);
        return std::vector<std::uint8_t>(s.begin(), s.end());
    }
};

TEST_F(EzusbTest, DevicesAreClassedByTheirWholeProductString) {
    plat::InstallEzusbSimulator(&kFake);
    const struct {
        const char* product;
        int classes;
    } cases[] = {{"Pelvane Interface", 8},          {"EZ-USB Device", 8},        {"Corventa Interface Type-1", 2},
                 {"Corventa Interface Type-1.1", 10}, {"Corventa Interface", 0}, {"Pelvane Interface ", 0}};
    for (const auto& c : cases) {
        g_products[0] = c.product;
        ASSERT_TRUE(OpenEzusbDevice(0, "Ezusb-0"));
        EXPECT_EQ(ClassifyEzusbDevice(0), c.classes) << c.product;
        CloseEzusbDevice(0);
    }
    // The interface of a type is the first slot with its class; the Brevel device is found
    // at start-up only by a device of exactly class 8.
    g_products[0] = nullptr;
    g_products[1] = "Corventa Interface Type-1.1";
    g_products[2] = "Corventa Interface Type-1";
    EXPECT_TRUE(OpenEzusbInterface(kOkaInterface));
    EXPECT_EQ(EzusbInterfaceSlot(kOkaInterface), 1);
    CloseEzusbInterface(kOkaInterface);
    EXPECT_EQ(EzusbInterfaceSlot(kOkaInterface), -1);
    EXPECT_EQ(FindBrevelInterface(), 0);
    g_products[3] = "EZ-USB Device";
    EXPECT_EQ(FindBrevelInterface(), 1);
    g_products[1] = g_products[2] = g_products[3] = nullptr;
    EXPECT_FALSE(OpenEzusbInterface(kBrevelInterface));
}

TEST_F(EzusbTest, OkaBlocksDecodeWithinTheirBounds) {
    std::vector<std::int16_t> samples(kOkaSamples);
    // Minute value 0x0102, start value 300; a run of count 0 (16 samples) with base -2 and
    // steps 3: +1 each; then a single delta of -128.
    std::vector<std::uint8_t> block = {0x02, 0x01, 0, 0x2C, 0x01};
    std::vector<int> bits = {0, 0, 0, 0, 0, 1, 1, 1, 0};
    for (int k = 0; k < 16; ++k) bits.insert(bits.end(), {1, 1});
    bits.insert(bits.end(), {1, 1, 0, 0, 0, 0, 0, 0, 0});
    std::uint8_t byte = 0;
    int used = 0;
    for (int b : bits) {
        byte = static_cast<std::uint8_t>(byte << 1 | b);
        if (++used == 8) {
            block.push_back(byte);
            byte = 0;
            used = 0;
        }
    }
    if (used) block.push_back(static_cast<std::uint8_t>(byte << (8 - used)));
    // The last byte's unused low bits are zeros: a flag 0 then no whole count, so the codes end.
    EXPECT_EQ(DecodeOkaBlock(block.data(), block.size(), samples.data()), 0x0102);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(samples[static_cast<std::size_t>(k)], 301 + k) << k;
    EXPECT_EQ(samples[16], 316 - 128);
    EXPECT_EQ(samples.back(), 316 - 128);  // the rest of the minute holds the last value
    // The value is 16 bits wide: a start of 0 and a delta of -1 read as -1.
    const std::uint8_t wrap[] = {0, 0, 0, 0, 0, 0xFF, 0x80};
    DecodeOkaBlock(wrap, sizeof wrap, samples.data());
    EXPECT_EQ(samples[0], -1);
    // A block shorter than its head decodes to a flat minute without reading past it.
    DecodeOkaBlock(wrap, 3, samples.data());
    EXPECT_EQ(samples[0], 0);
    // Runs of 16 with base +1 that pass the 7,500th sample end the minute there.
    std::vector<int> runs;
    for (int r = 0; r < 470; ++r) {
        runs.insert(runs.end(), {0, 0, 0, 0, 0, 0, 0, 0, 1});
        runs.insert(runs.end(), 32, 0);
    }
    std::vector<std::uint8_t> many = {0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (i % 8 == 0) many.push_back(0);
        many.back() = static_cast<std::uint8_t>(many.back() | runs[i] << (7 - i % 8));
    }
    DecodeOkaBlock(many.data(), many.size(), samples.data());
    EXPECT_EQ(samples[0], 1);
    EXPECT_EQ(samples.back(), kOkaSamples);
}

// Channels 1 and 2 of a 12-minute record come back sample for sample (blocks cross 64 KiB
// boundaries on the way); a bad check byte is said once and the download goes on.
TEST_F(EzusbTest, TheOkaRecorderGivesItsRecordSampleForSample) {
    const SIM_RECORD source = SampleRecord(12 * 7500, 5, {2});
    EZ_MAKE_OPTIONS o;
    std::string error;
    int minutes = 0;
    ASSERT_TRUE(MakeOkaRecorder(SimFolder(), o, source, &error, &minutes)) << error;
    ASSERT_EQ(minutes, 12);
    // Two blocks whose check bytes are wrong.
    std::string memory = SimFile("memory.bin");
    int crossing = 0;
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < 12; ++i) {
            const auto* table = reinterpret_cast<const std::uint8_t*>(memory.data()) + (s == 0 ? 8192 : s == 1 ? 16384 : 32768);
            crossing += GetU32(table + 4 * i) >> 16 != GetU32(table + 4 * i + 4) >> 16;
        }
    ASSERT_GT(crossing, 0);
    PatchSimFile("memory.bin", 14336 + 3, {static_cast<std::uint8_t>(memory[14336 + 3] + 1)});
    PatchSimFile("memory.bin", 22528 + 7, {static_cast<std::uint8_t>(memory[22528 + 7] + 1)});
    EXPECT_EQ(RunRoad(66), kTransferDone);
    EXPECT_EQ(Boxes("Checksum Error"), 1);
    for (int c = 0; c < 2; ++c) {
        const std::vector<std::int16_t> got = ReadChannel(DownloadTargetPath, c + 1);
        ASSERT_EQ(got.size(), source.channel[c].size()) << c;
        EXPECT_TRUE(got == source.channel[c]) << "channel " << c + 1;
    }
    EXPECT_FALSE(fs::exists(DataFolder() + "x.tr"));
}

// A record with one block address and then 0xFFFFFFFF has no minute: no empty recording.
TEST_F(EzusbTest, AnOkaRecordWithoutAMinuteLeavesNoRecording) {
    const SIM_RECORD source = SampleRecord(7500, 6, {2});
    std::string error;
    ASSERT_TRUE(MakeOkaRecorder(SimFolder(), EZ_MAKE_OPTIONS{}, source, &error)) << error;
    PatchSimFile("memory.bin", 8192 + 4, {0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(RunRoad(66), kTransferBreak);
    EXPECT_EQ(Boxes("The recorder holds no minute of recording; no recording was made."), 1);
    EXPECT_TRUE(DataFiles().empty());
    // A header with a wrong check byte: nothing is read.
    ASSERT_TRUE(MakeOkaRecorder(SimFolder(), EZ_MAKE_OPTIONS{}, source, &error)) << error;
    PatchSimFile("memory.bin", 2 + 19, {0});
    EXPECT_EQ(RunRoad(66), kTransferBreak);
    EXPECT_TRUE(DataFiles().empty());
    // A block table that goes backwards at its first block gives no minute either.
    const SIM_RECORD three = SampleRecord(3 * 7500, 7, {2});
    ASSERT_TRUE(MakeOkaRecorder(SimFolder(), EZ_MAKE_OPTIONS{}, three, &error)) << error;
    PatchSimFile("memory.bin", 8192 + 4, {0, 0, 0, 0});
    EXPECT_EQ(RunRoad(66), kTransferBreak);
    EXPECT_EQ(Boxes("The recorder holds no minute of recording; no recording was made."), 1);
    EXPECT_TRUE(DataFiles().empty());
    // A block table that goes backwards later ends the recording with the last whole minute.
    ASSERT_TRUE(MakeOkaRecorder(SimFolder(), EZ_MAKE_OPTIONS{}, three, &error)) << error;
    PatchSimFile("memory.bin", 8192 + 8, {0, 0, 0, 0});
    EXPECT_EQ(RunRoad(66), kTransferDone);
    EXPECT_EQ(ReadChannel(DownloadTargetPath, 1).size(), 7500u);
}

// The full memory: 0xFFFC00 bytes from 0x10000 (status 0x8900) or 0xFDFC00 from 0x20000
// (status 0x8915). The 'F' file is the image with header bytes 24 and 89 set to 0xFF.
TEST_F(EzusbTest, TheBrevelMemoryIsCopiedWhole) {
    const struct {
        unsigned status;
        bool full;
        std::size_t length;
    } cases[] = {{0x8900, true, 0xFFFC00}, {0x8915, true, 0xFDFC00}, {0x8915, false, 40000}, {0x8900, false, 16384}};
    for (const auto& c : cases) {
        std::vector<std::uint8_t> image(c.full ? 5000 : c.length);
        for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 3);
        EZ_MAKE_OPTIONS o;
        o.status = c.status;
        o.full = c.full;
        std::vector<std::uint8_t> stored;
        std::string error;
        ASSERT_TRUE(MakeBrevelDevice(SimFolder(), o, image, &error, &stored)) << error;
        ASSERT_EQ(stored.size(), c.length);
        plat::AdvanceTestClock(60000);
        ResetDownloadState(67);
        ASSERT_EQ(ReadBrevelMemoryRoad(), 0) << std::hex << c.status;
        const std::vector<std::uint8_t> file = ReadBytes(DownloadTargetPath);
        ASSERT_EQ(file.size(), c.length);
        stored[24] = stored[89] = 0xFF;
        EXPECT_TRUE(file == stored) << std::hex << c.status;
        EXPECT_EQ(TransferPercent.load(), 100);
        EXPECT_FALSE(fs::exists(DataFolder() + "f.tr"));
    }
}

// Makes an image the Brevel import refuses: the newer layout, its first block past any end.
void RefusedByTheImport(std::vector<std::uint8_t>& image) {
    image[10] = image[11] = 0;
    image[14] = image[15] = image[16] = 0xFF;
    image[17] = 0x7F;
}

TEST_F(EzusbTest, ABrevelImageThatCannotBeCopiedLeavesNothing) {
    std::vector<std::uint8_t> image(100000, 0x11);
    EZ_MAKE_OPTIONS o;
    std::string error;
    // The cable pulled half-way.
    o.pullAtPercent = 50;
    ASSERT_TRUE(MakeBrevelDevice(SimFolder(), o, image, &error)) << error;
    EXPECT_EQ(RunRoad(67), kTransferBreak);
    EXPECT_TRUE(DataFiles().empty());
    // An end address below the base (0x8915: base 0x20000).
    o.pullAtPercent = -1;
    ASSERT_TRUE(MakeBrevelDevice(SimFolder(), o, image, &error)) << error;
    PatchSimFile("memory.bin", 0x20000 + 1, {0x00, 0x00, 0x01, 0x00});
    EXPECT_EQ(RunRoad(67), kTransferBreak);
    EXPECT_EQ(Boxes("The Brevel memory holds no readable recording; nothing was copied."), 1);
    EXPECT_TRUE(DataFiles().empty());
    // Past the memory's top.
    PatchSimFile("memory.bin", 0x20000 + 1, {0x00, 0x00, 0x00, 0x01});
    EXPECT_EQ(RunRoad(67), kTransferBreak);
    EXPECT_TRUE(DataFiles().empty());
    // A whole image whose import fails (its first block lies past its end) keeps its 'F' file.
    RefusedByTheImport(image);
    ASSERT_TRUE(MakeBrevelDevice(SimFolder(), o, image, &error)) << error;
    EXPECT_EQ(RunRoad(67), kTransferBreak);
    ASSERT_EQ(DataFiles().size(), 1u);
    EXPECT_EQ(fs::path(DataFiles()[0]).extension().string().substr(0, 2), ".F");
}

// A whole image that cannot take its dated 'F' name (a file already has it) stays as "f.tr"
// and is not imported; the next read recovers it and hands it to the import.
TEST_F(EzusbTest, AWholeImageThatCannotTakeItsNameStaysForRecovery) {
    std::vector<std::uint8_t> image(30000);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 5 + 1);
    RefusedByTheImport(image);
    std::string error;
    std::vector<std::uint8_t> stored;
    ASSERT_TRUE(MakeBrevelDevice(SimFolder(), EZ_MAKE_OPTIONS{}, image, &error, &stored)) << error;
    char dated[13];
    DatedRecordName(plat::GetLocalTime(), 'F', dated);
    const std::string taken = DataFolder() + dated, recovery = DataFolder() + "f.tr";
    testsupport::WriteWholeFile(taken, "someone else's");
    EXPECT_EQ(RunRoad(67), kTransferBreak);
    EXPECT_EQ(testsupport::ReadWholeFile(taken), "someone else's");
    stored[24] = stored[89] = 0xFF;
    EXPECT_TRUE(ReadBytes(recovery) == stored);
    const auto imports = [] {
        int n = 0;
        for (const auto& b : plat::TakeShownMessageBoxes()) n += b.text.rfind("BrevelImport: the file is not a recorder file", 0) == 0;
        return n;
    };
    EXPECT_EQ(imports(), 0);  // not imported
    plat::AdvanceTestClock(60000);
    ASSERT_TRUE(MakeBrevelDevice(SimFolder(), EZ_MAKE_OPTIONS{}, std::vector<std::uint8_t>(1000, 0x22), &error)) << error;
    EXPECT_EQ(RunRoad(67), kTransferBreak);  // the import refuses the recovered image
    EXPECT_FALSE(fs::exists(recovery));
    // The recovered image took the next dated 'F' name beside the one that was in the way.
    const auto files = DataFiles();
    ASSERT_EQ(files.size(), 2u);
    const std::string kept = DataFolder() + fs::path(files[0] == dated ? files[1] : files[0]).filename().string();
    EXPECT_NE(kept, taken);
    EXPECT_TRUE(ReadBytes(kept) == stored);
    EXPECT_EQ(imports(), 1);
}

}  // namespace
