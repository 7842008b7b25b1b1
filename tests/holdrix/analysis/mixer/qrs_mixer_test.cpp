#include "holdrix/analysis/beats/qrs_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "holdrix/base/settings.h"

#include "mixer_fixture.h"

namespace {

std::uint32_t Rr(const BEAT_RECORD& r) { return (r.rrWord >> 1) & 1023; }
bool IsFiller(const BEAT_RECORD& r) { return r.label == 0x1000 && Rr(r) == 1000 && r.classIndex == 1023; }

// Detections 1..4 of a run are never emitted (the ring of eight fills first), the last
// three stay in the ring and the one before them is held: detections 5 .. n-4 are written.
std::vector<std::uint32_t> Written(const std::vector<std::uint32_t>& detections) {
    if (detections.size() < 9) return {};
    return std::vector<std::uint32_t>(detections.begin() + 4, detections.end() - 4);
}

}  // namespace

TEST(QrsMixerTest, SaturatesDifferencesToASignedByte) {
    const struct {
        int in;
        int out;
    } cases[] = {{0, 0}, {119, 119}, {120, 125}, {500, 125}, {-119, -119}, {-120, -125}, {-4000, -125}};
    for (const auto& c : cases) EXPECT_EQ(SaturateSigned(c.in), c.out) << c.in;
}

TEST(QrsMixerTest, WritesBeatsThreeBehindInBlocksOfAHundred) {
    MixerRun run;
    std::vector<std::uint32_t> detections;
    for (std::uint32_t i = 0; i < 250; ++i) detections.push_back(1000 + 100 * i);
    for (std::uint32_t p : detections) run.Detect(p);
    const auto beats = run.Finish();

    const auto expected = Written(detections);
    ASSERT_EQ(beats.size(), expected.size());
    for (std::size_t i = 0; i < beats.size(); ++i) {
        EXPECT_EQ(beats[i].position, expected[i]) << i;
        EXPECT_EQ(beats[i].record.rrWord & 0xF801, 0) << i;
    }
    // 242 records: blocks of 100, 100 and 42.
    EXPECT_EQ(run.header.beatListEnd - run.header.beatListStart, 3u * kBeatBlockSize);
    EXPECT_EQ(beats[99].block, 0);
    EXPECT_EQ(beats[100].block, 1);
    EXPECT_EQ(beats.back().block, 2);
    EXPECT_EQ(run.header.spikeTotal, 7u);
    EXPECT_EQ(run.header.sectionsStart, run.header.beatListEnd);  // no spikes attached
    // One QRS-mix item for every decided beat (the held one included).
    EXPECT_EQ(run.mixer->mixCount, expected.size() + 1);
    EXPECT_EQ(run.items[0].position, expected[0]);
    EXPECT_EQ(run.items[0].classCode, 0x2000);
    // The template sums of lead 1 hold every decided beat.
    std::uint32_t templated = 0;
    for (const TEMPLATE_ENTRY& e : run.tables->templates[0]) templated += e.count;
    EXPECT_EQ(templated, expected.size() + 1);
}

TEST(QrsMixerTest, AnEmptyRunWritesOneEmptyBlock) {
    MixerRun run;
    for (std::uint32_t p : {1000u, 1100u, 1200u}) run.Detect(p);
    const auto beats = run.Finish();
    EXPECT_TRUE(beats.empty());
    EXPECT_EQ(run.header.beatListStart, static_cast<std::uint32_t>(kBeatListStart));
    EXPECT_EQ(run.header.beatListEnd, kBeatListStart + kBeatBlockSize);
    EXPECT_EQ(run.header.mark, '3');
    EXPECT_EQ(run.header.minuteRecordsOffset, 726u);
    EXPECT_EQ(run.header.creationBlockOffset, 338u);
}

TEST(QrsMixerTest, GapsAboveAThousandSamplesGetFillers) {
    const struct {
        std::uint32_t gap;
        int fillers;
        std::uint32_t rrAfter;
    } cases[] = {{1000, 0, 1000}, {1001, 1, 1}, {2000, 1, 1000}, {2001, 2, 1}, {5500, 5, 500}};
    for (const auto& c : cases) {
        MixerRun run;
        std::vector<std::uint32_t> detections;
        std::uint32_t p = 1000;
        for (int i = 0; i < 20; ++i) {
            detections.push_back(p);
            p += i == 9 ? c.gap : 100;
        }
        for (std::uint32_t d : detections) run.Detect(d);
        const auto beats = run.Finish();
        int fillers = 0;
        std::vector<std::uint32_t> real;
        for (const auto& b : beats) {
            EXPECT_GE(Rr(b.record), 1u);
            EXPECT_LE(Rr(b.record), 1000u);
            if (IsFiller(b.record)) {
                ++fillers;
                EXPECT_EQ(b.record.leadWord[0], 1023);
            } else {
                real.push_back(b.position);
            }
        }
        EXPECT_EQ(fillers, c.fillers) << c.gap;
        EXPECT_EQ(real, Written(detections)) << c.gap;
        // The beat after the gap.
        for (const auto& b : beats) {
            if (b.position == detections[10]) {
                EXPECT_EQ(Rr(b.record), c.rrAfter) << c.gap;
            }
        }
    }
}

// The first written beat a minute or more into the recording (its first minute without
// signal) follows fillers from the recording's start, so that the list's clock counts from
// there (base position 0); an earlier first beat keeps its RR within 1,000 samples and the
// block's base position takes up the rest, as always.
TEST(QrsMixerTest, AFirstBeatAMinuteIntoTheRecordingFollowsFillersFromItsStart) {
    const struct {
        std::uint32_t first;  // the first written beat (the fifth detection)
        int fillers;
        std::uint32_t rrFirst;  // the RR of the first written beat
    } cases[] = {{1400, 0, 1000}, {7499, 0, 1000}, {7500, 7, 500}, {9400, 9, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        MixerRun run;
        std::vector<std::uint32_t> detections;
        for (std::uint32_t i = 0; i < 20; ++i) detections.push_back(c.first - 400 + 100 * i);
        for (std::uint32_t d : detections) run.Detect(d);
        const auto beats = run.Finish();
        ASSERT_EQ(beats.size(), Written(detections).size() + c.fillers);
        for (int k = 0; k < c.fillers; ++k) {
            EXPECT_TRUE(IsFiller(beats[k].record)) << k;
            EXPECT_EQ(beats[k].position, 1000u * (k + 1)) << k;
        }
        EXPECT_EQ(beats[c.fillers].position, c.first);
        EXPECT_EQ(Rr(beats[c.fillers].record), c.rrFirst);
        EXPECT_FALSE(IsFiller(beats[c.fillers].record));
    }
}

TEST(QrsMixerTest, SpikesAttachToTheNextBeatAndTheRestStays) {
    MixerRun run;
    std::vector<std::uint32_t> detections;
    for (std::uint32_t i = 0; i < 20; ++i) detections.push_back(1000 + 100 * i);
    // Spikes 10 samples before beats 6 and 7 (both written), and one after the last
    // written beat (never attached).
    const std::uint32_t spikeAt[] = {detections[6] - 10, detections[7] - 10, detections[7] - 4,
                                     detections[17] - 10};
    for (std::uint32_t s : spikeAt) run.spikes.entries[run.spikes.count++] = s | 0x08000000u;
    for (std::uint32_t p : detections) run.Detect(p);
    const auto beats = run.Finish();
    int attached = 0;
    for (const auto& b : beats) {
        if (b.position == detections[6]) {
            EXPECT_EQ(b.record.spikeCount, 1);
        }
        if (b.position == detections[7]) {
            EXPECT_EQ(b.record.spikeCount, 2);
            EXPECT_EQ(b.record.spikeIndex, 1u);
        }
        attached += b.record.spikeCount;
    }
    EXPECT_EQ(attached, 3);
    EXPECT_EQ(run.spikes.readIndex, 3u);
    // Three 16-bit entries behind the beat list: the distance in bits 0-10, flags above.
    ASSERT_EQ(run.header.sectionsStart - run.header.beatListEnd, 6u);
    const std::string bytes = testsupport::ReadWholeFile(run.path);
    auto word = [&](int i) {
        const std::size_t at = run.header.beatListEnd + 2 * static_cast<std::size_t>(i);
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                          (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
    };
    EXPECT_EQ(word(0), 10 | (1 << 11));
    EXPECT_EQ(word(1), 10 | (1 << 11));
    EXPECT_EQ(word(2), 4 | (1 << 11));
}

TEST(QrsMixerTest, APacemakerMarkFlagsTheNextBeatOnly) {
    MixerRun run;
    std::vector<std::uint32_t> detections;
    for (std::uint32_t i = 0; i < 20; ++i) detections.push_back(1000 + 100 * i);
    for (std::size_t i = 0; i < detections.size(); ++i) {
        // The mark lies between the beats written as 8 and 9; the beat at 9 is emitted
        // three detections later.
        if (i == 12) run.mixer->pacerMarker = detections[8] + 50;
        run.Detect(detections[i]);
    }
    const auto beats = run.Finish();
    for (const auto& b : beats)
        EXPECT_EQ((b.record.rrWord & 0x0800) != 0, b.position == detections[9]) << b.position;
    EXPECT_EQ(run.mixer->pacerMarker, kNoMarker);
}

TEST(QrsMixerTest, ThreeLeadRecordsCarryTheThirdLead) {
    MixerRun two(false), three(true);
    for (std::uint32_t i = 0; i < 12; ++i) {
        two.Detect(1000 + 100 * i);
        three.Detect(1000 + 100 * i);
    }
    const auto a = two.Finish();
    const auto b = three.Finish();
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].record.leadWord[2], 1023);
        EXPECT_EQ(a[i].record.levels[2].isoelectric, 126);
        if (b[i].record.label & 0x1000) continue;
        EXPECT_NE(b[i].record.morphology[2], 0);
        EXPECT_EQ(b[i].record.leadWord[2] & 1023, 0);
        EXPECT_NE(b[i].record.levels[2].isoelectric, 126);
    }
}

TEST(QrsMixerTest, SwitchOverKeepsTheDetectionSetOfTheRun) {
    // A recording of more than 41 blocks: the counter runs through its seven calls and the
    // banks keep the set they started with.
    MixerRun run;
    run.mixer->blockCountOfRun = 1440;
    for (int i = 0; i < 20; ++i) SwitchOverFilterSet(run.mixer.get());
    EXPECT_EQ(run.mixer->switchCounter, 9128u);
    EXPECT_EQ(run.ch->mainBank.detectSet, kDetectStandard);
    EXPECT_EQ(run.ch->plainBank.detectSet, kDetectStandard);
}

class QrsMixerBoxTest : public HeadlessBoxTest {};

TEST_F(QrsMixerBoxTest, TooManyQrsIsShownOncePerRun) {
    // The program's tree, so that the journal line has its folder.
    testsupport::ScratchDir runtime;
    const std::filesystem::path release = testsupport::InstallRuntimeTree(runtime.path());
    testsupport::WorkingDir cwd(release);
    auto settings = std::make_unique<SETTINGS_TYPE>("..\\params\\Corventa.ini");
    Settings = settings.get();
    MixerRun run(false, kQrsMixCapacity);
    run.mixer->owner = owner_;
    run.mixer->mixCount = kQrsMixFullCount - 2;
    ExpectBoxes(1);
    for (std::uint32_t i = 0; i < 30; ++i) run.Detect(1000 + 100 * i);
    run.Finish();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Copy QrsMix | Too many QRS detected!"}));
    EXPECT_EQ(run.mixer->mixCount, kQrsMixCapacity);
    const std::string journal = testsupport::ReadWholeFile(runtime.path() / "params" / "journal.txt");
    std::size_t lines = 0;
    for (std::size_t at = journal.find("Too many QRS detected! /QRS_MIX/"); at != std::string::npos;
         at = journal.find("Too many QRS detected! /QRS_MIX/", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u);
    Settings = nullptr;
}

TEST(QrsMixerTest, AReservedListGrowsWithTheBeatsUpToItsReserve) {
    // Sized lists are filled in place (the tests above); a list only reserved takes an item a
    // beat and stops at its reserve without moving.
    for (const std::size_t reserve : {std::size_t{40}, std::size_t{500}}) {
        MixerRun run;
        QRSMIX_LIST().swap(run.items);
        run.items.reserve(reserve);
        const QRSMIX_ITEM* const first = run.items.data();
        for (std::uint32_t i = 0; i < 250; ++i) run.Detect(1000 + 100 * i);
        run.Finish();
        const std::size_t expected = std::min<std::size_t>(reserve, Written(std::vector<std::uint32_t>(250)).size() + 1);
        EXPECT_EQ(run.mixer->mixCount, expected) << reserve;
        EXPECT_EQ(run.items.size(), expected);
        EXPECT_EQ(run.items.data(), first);
        EXPECT_EQ(run.items[0].position, 1400u);
        EXPECT_EQ(run.items[expected - 1].classCode, 0x2000);
    }
}

TEST(QrsMixerTest, TheMixFileHoldsEveryItemInOrderWhateverTheBlocks) {
    testsupport::ScratchDir dir;
    // Counts around the write block (512 items), and a count below the list's size.
    for (const std::uint32_t count : {0u, 1u, 511u, 512u, 513u, 1300u}) {
        QRSMIX_LIST items(1301);
        for (std::size_t i = 0; i < items.size(); ++i) {
            items[i].classIndex = static_cast<std::uint32_t>(i * 7);
            items[i].classCode = static_cast<std::uint16_t>(0x2000 + i);
            items[i].mark = static_cast<std::uint16_t>(i % 3);
            items[i].position = static_cast<std::uint32_t>(1000 + 97 * i);
            for (int l = 0; l < 2; ++l)
                for (int k = 0; k < 50; ++k) items[i].wave[l][k] = static_cast<std::uint8_t>(i + 31 * l + k);
        }
        const std::string path = (dir.path() / ("mix" + std::to_string(count))).string();
        FileHandle f = FileOpen(path.c_str(), "w+b");
        ASSERT_TRUE(f);
        EXPECT_TRUE(WriteQrsMixItems(f, items, count));
        FileClose(f);
        const std::string bytes = testsupport::ReadWholeFile(path);
        ASSERT_EQ(bytes.size(), count * kQrsMixItemSize) << count;
        std::uint8_t one[kQrsMixItemSize];
        for (std::uint32_t i = 0; i < count; ++i) {
            EncodeQrsMixItem(items[i], one);
            ASSERT_EQ(std::memcmp(bytes.data() + i * kQrsMixItemSize, one, kQrsMixItemSize), 0) << count << " item " << i;
        }
    }
}
