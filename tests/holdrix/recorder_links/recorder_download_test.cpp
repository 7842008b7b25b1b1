// Downloads from the simulated recorder: samples arrive as sent, damaged frames become a
// stretch marked without signal and every other sample stays at its time, a pulled cable or
// a cancel leaves the data folder as it was, an open record is read to its limit or until 200
// foreign sectors, an empty record makes no recording.
#include <algorithm>
#include <cstring>

#include "holdrix/recordings/cvr4_link.h"
#include "holdrix/recordings/cvr5_link.h"
#include "holdrix/recordings/dated_name.h"
#include "link_fixture.h"
#include "platform/kernel/byte_order.h"

namespace {

struct Kind {
    const char* name;
    StreamKind kind;
    int (*directory)(std::uint8_t**);
    int (*read)(const std::uint8_t*);
};
const Kind kKinds[2] = {{"CVR-4", StreamKind::Cvr4, ReadCvr4Directory, ReadCvr4Recorder},
                        {"CVR-5", StreamKind::Cvr5, ReadCvr5Directory, ReadCvr5Recorder}};

class RecorderDownloadTest : public LinkTest {
protected:
    // Reads the directory and downloads entry i; the link's result.
    int Download(const Kind& k, int i = 0) {
        std::uint8_t* entries = nullptr;
        const int count = k.directory(&entries);
        std::unique_ptr<std::uint8_t[]> owned(entries);
        if (count <= i) return -2;
        return k.read(entries + i * kDirEntrySize);
    }
};

TEST_F(RecorderDownloadTest, SamplesArriveAsSentAndAbsentLeadsAsTheFillPattern) {
    int n = 0;
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        SetClock(2026, 3, 14, 11, n++, 0);
        const SIM_RECORD first = SampleRecord(7500 * 2, 5);
        const SIM_RECORD second = SampleRecord(7500 * 3, 6, {2});  // two leads
        SIM_MAKE_OPTIONS o;
        o.kind = k.kind;
        Make(o, {first, second});
        ASSERT_EQ(Download(k, 1), 1) << LastRecorderLinkMessage();
        const std::string path = DownloadTargetPath;
        EXPECT_EQ(ReadChannel(path, 1), second.channel[0]);
        EXPECT_EQ(ReadChannel(path, 2), second.channel[1]);
        // The absent third lead comes as 192 192 192 320 320; the writer limits each step
        // to 100, so it is stored as the steps it allows.
        const std::vector<std::int16_t> third = ReadChannel(path, 3);
        ASSERT_EQ(third.size(), second.channel[0].size());
        EXPECT_EQ(third[0], 192);
        EXPECT_EQ(third[3], 292);
        EXPECT_EQ(third[4], 320);
        EXPECT_EQ(third[5], 220);
        EXPECT_EQ(third[6], 192);
        SetClock(2026, 3, 14, 11, n++, 0);
        ASSERT_EQ(Download(k, 0), 1) << LastRecorderLinkMessage();
        for (int c = 0; c < 3; ++c) EXPECT_EQ(ReadChannel(DownloadTargetPath, c + 1), first.channel[c]) << c;
    }
}

// Bit 15 of the pacemaker marks of every sample of a recording: the stretches it marks as
// without signal.
std::vector<bool> NoSignalMarks(const std::string& path) {
    auto index = std::make_unique<BLOCK_INDEX>();
    std::uint8_t header[kOldRecordHeaderSize];
    std::uint32_t spikes = 0;
    const int rows = BuildBlockIndex(index.get(), header, path.c_str(), &spikes);
    std::vector<bool> out;
    FileHandle h = FileOpen(path.c_str(), "rb");
    auto buffer = std::make_unique<PLAIN_BLOCK_BUFFER>();
    std::vector<std::uint16_t> ring(8192);
    for (int r = 0; r < rows && h; ++r) {
        std::uint32_t at = 0, mark = 0;
        EXPECT_GE(ReadSignalBlockWithPacer(index.get(), buffer.get(), r, 4, h, &at, 8191, ring.data(), &mark), 0);
        for (int i = 0; i < 7500; ++i) out.push_back((ring[static_cast<std::size_t>(i)] & 0x8000) != 0);
    }
    if (h) FileClose(h);
    return out;
}

// Every frame that came is where it was recorded, every lost one is marked as without signal
// and nothing else is; `lost` lists the frames that could not come.
void ExpectFramesInPlace(const std::string& path, const SIM_RECORD& r, const std::vector<long>& lost) {
    const long frames = static_cast<long>(r.channel[0].size() / 25);
    std::vector<std::int16_t> got[3];
    for (int c = 0; c < 3; ++c) {
        got[c] = LinkTest::ReadChannelOf(path, c + 1);
        ASSERT_EQ(got[c].size(), r.channel[c].size()) << c;
    }
    const std::vector<bool> marks = NoSignalMarks(path);
    ASSERT_EQ(marks.size(), r.channel[0].size());
    long wrong = 0, wrongMarks = 0;
    for (long f = 0; f < frames; ++f) {
        const bool isLost = std::find(lost.begin(), lost.end(), f) != lost.end();
        for (long i = f * 25; i < (f + 1) * 25; ++i) {
            wrongMarks += marks[static_cast<std::size_t>(i)] != isLost;
            if (isLost) continue;
            for (int c = 0; c < 3; ++c) wrong += got[c][static_cast<std::size_t>(i)] != r.channel[c][static_cast<std::size_t>(i)];
        }
    }
    EXPECT_EQ(wrong, 0) << "samples away from their time";
    EXPECT_EQ(wrongMarks, 0) << "samples marked wrongly";
}

TEST_F(RecorderDownloadTest, DamagedFramesKeepEveryLaterSampleAtItsTrueTimeAndAreMarkedWithoutSignal) {
    int n = 0;
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        SetClock(2026, 3, 14, 12, n++, 0);
        const SIM_RECORD r = SampleRecord(7500 * 3, 7);
        SIM_MAKE_OPTIONS o;
        o.kind = k.kind;
        o.damage = 20;
        long frames = 0;
        std::string error;
        ASSERT_TRUE(MakeSimRecorder(SimFolder(), o, {r}, &error, &frames)) << error;
        ASSERT_EQ(Download(k), 1) << LastRecorderLinkMessage();
        std::vector<long> damaged;
        for (long d = 0; d < 20; ++d) damaged.push_back((2 * d + 1) * frames / 40);
        ExpectFramesInPlace(DownloadTargetPath, r, damaged);
        EXPECT_EQ(LastDownloadLostFrames(), 20);
        EXPECT_EQ(LastRecorderLinkMessage(), LostFramesText(20));
        EXPECT_EQ(LostFramesText(20),
                  "20 damaged frames (500 samples, 4.0 seconds) could not be read; the recording marks that time as "
                  "without signal.");
        std::ifstream in(DownloadTargetPath, std::ios::binary);
        EXPECT_EQ(in.get(), 'R');  // the state whose segment words the readers honour
    }
}

TEST_F(RecorderDownloadTest, AForeignSectorInTheRecordIsATimedGapAndAWholeDownloadIsUnmarked) {
    int n = 0;
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        SetClock(2026, 3, 14, 15, n++, 0);
        const SIM_RECORD r = SampleRecord(7500 * 2, 8);
        SIM_MAKE_OPTIONS o;
        o.kind = k.kind;
        Make(o, {r});
        ASSERT_EQ(Download(k), 1) << LastRecorderLinkMessage();
        EXPECT_EQ(LastDownloadLostFrames(), 0);
        ExpectFramesInPlace(DownloadTargetPath, r, {});
        {
            std::ifstream in(DownloadTargetPath, std::ios::binary);
            EXPECT_EQ(in.get(), 'Q');
        }
        // A sector in the middle of the record carries another record's number: its frames
        // (and the two it cuts) are lost, the rest stays at its time.
        const std::uint32_t middle = (FirstRecordSectors().first + FirstRecordSectors().second) / 2;
        PatchSimFile("memory.bin", static_cast<std::size_t>(middle) * kSectorSize, {0x77, 0x77});
        SetClock(2026, 3, 14, 15, n++, 0);
        ASSERT_EQ(Download(k), 1) << LastRecorderLinkMessage();
        const long lost = LastDownloadLostFrames();
        EXPECT_GE(lost, 2);
        const std::vector<bool> marks = NoSignalMarks(DownloadTargetPath);
        long marked = 0;
        for (bool m : marks) marked += m;
        EXPECT_EQ(marked, lost * 25);
        // The frames that came are where they were recorded.
        const std::vector<std::int16_t> got = ReadChannelOf(DownloadTargetPath, 1);
        ASSERT_EQ(got.size(), r.channel[0].size());
        long wrong = 0;
        for (std::size_t i = 0; i < got.size(); ++i) wrong += !marks[i] && got[i] != r.channel[0][i];
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(RecorderDownloadTest, PulledCableFailsAndLeavesTheDataFolderAsItWas) {
    std::ofstream(DataFolder() + "kept.X00") << "an earlier recording";
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        SIM_MAKE_OPTIONS o;
        o.kind = k.kind;
        o.pullAtPercent = 50;
        Make(o, {SampleRecord(7500 * 4, 8)});
        EXPECT_EQ(Download(k), -1);
        EXPECT_EQ(LastRecorderLinkMessage(), "The recorder stopped answering; the download failed.");
        EXPECT_EQ(DataFiles(), std::vector<std::string>{"kept.X00"});
    }
}

TEST_F(RecorderDownloadTest, ShortReadsAreRetriedTwiceThenTheDownloadFails) {
    int n = 0;
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        const SIM_RECORD r = SampleRecord(7500 * 2, 12);
        SIM_MAKE_OPTIONS o;
        o.kind = k.kind;
        // Two short answers in a row: the third try brings the sectors, and nothing of the
        // short ones is decoded again.
        SetClock(2026, 3, 14, 14, n++, 0);
        Make(o, {r});
        std::ofstream(SimFolder() + "/recorder.ini", std::ios::app) << "fail-reads 2\n";
        ASSERT_EQ(Download(k), 1) << LastRecorderLinkMessage();
        for (int c = 0; c < 3; ++c) EXPECT_EQ(ReadChannel(DownloadTargetPath, c + 1), r.channel[c]) << c;
        const std::vector<SIM_READ> reads = SimReadLog();
        ASSERT_GE(reads.size(), 4u);
        EXPECT_EQ(reads[1].first, reads[2].first);
        EXPECT_EQ(reads[2].first, reads[3].first);
        // Three: the download fails and leaves nothing.
        SetClock(2026, 3, 14, 14, n++, 0);
        Make(o, {r});
        std::ofstream(SimFolder() + "/recorder.ini", std::ios::app) << "fail-reads 3\n";
        const auto before = DataFiles();
        EXPECT_EQ(Download(k), -1);
        EXPECT_EQ(LastRecorderLinkMessage(), "The recorder stopped answering; the download failed.");
        EXPECT_EQ(DataFiles(), before);
    }
}

TEST_F(RecorderDownloadTest, CancelStopsBetweenReadsAndLeavesNoRecording) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        SIM_MAKE_OPTIONS o;
        o.kind = k.kind;
        Make(o, {SampleRecord(7500 * 2, 9)});
        RecorderReadCancel = 1;
        EXPECT_EQ(Download(k), -1);
        RecorderReadCancel = 0;
        EXPECT_TRUE(DataFiles().empty());
        EXPECT_EQ(SimReadLog().size(), 1u);  // sector 0 only
    }
}

TEST_F(RecorderDownloadTest, RecordWithoutSectorsMakesNoRecording) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        SIM_MAKE_OPTIONS o;
        o.kind = k.kind;
        Make(o, {SampleRecord(7500, 9)});
        std::uint8_t* entries = nullptr;
        ASSERT_EQ(k.directory(&entries), 1);
        std::unique_ptr<std::uint8_t[]> owned(entries);
        PutU32(entries + kDirEndSector, GetU32(entries + kDirFirstSector));
        EXPECT_EQ(k.read(entries), -1);
        EXPECT_EQ(LastRecorderLinkMessage(), "The record holds no data!");
        EXPECT_EQ(TransferPercent.load(), 100);
        EXPECT_TRUE(DataFiles().empty());
    }
}

TEST_F(RecorderDownloadTest, OpenRecordStopsAfter200ForeignSectors) {
    int n = 0;
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        SetClock(2026, 3, 14, 13, n++, 0);
        const SIM_RECORD r = SampleRecord(7500 * 2, 10);
        SIM_MAKE_OPTIONS o;
        o.kind = k.kind;
        o.openLast = true;
        o.firstSector = 230000;
        Make(o, {r});
        ASSERT_EQ(Download(k), 1) << LastRecorderLinkMessage();
        for (int c = 0; c < 3; ++c) EXPECT_EQ(ReadChannel(DownloadTargetPath, c + 1), r.channel[c]);
        // The record's own sectors, then foreign ones (record number 0): the read that
        // brings the 201st foreign sector is the last.
        const auto [first, end] = FirstRecordSectors();
        ASSERT_EQ(first, 230000u);
        const std::uint32_t own = end - first;
        const std::uint32_t per = k.kind == StreamKind::Cvr5 ? 32 : 64;
        const std::vector<SIM_READ> reads = SimReadLog();
        ASSERT_GE(reads.size(), 2u);
        EXPECT_EQ(reads.back().first, 230000 + (own + 200) / per * per);
        EXPECT_EQ(reads.size() - 1, (own + 200) / per + 1);
    }
}

TEST_F(RecorderDownloadTest, OpenRecordIsReadUpTo250000) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        SIM_MAKE_OPTIONS o;
        o.kind = k.kind;
        o.openLast = true;
        o.firstSector = 230000;
        Make(o, {SampleRecord(7500, 11)});
        // The recorder went on writing: every sector to 260,000 is the record's (flags only
        // behind the first minute).
        std::vector<std::uint8_t> sector(kSectorSize, kStreamFlag);
        sector[0] = 1;
        sector[1] = 0;
        const std::uint32_t from = FirstRecordSectors().second;
        ASSERT_GT(from, 230000u);
        std::vector<std::uint8_t> tail;
        for (std::uint32_t s = from; s < 260000; ++s) tail.insert(tail.end(), sector.begin(), sector.end());
        PatchSimFile("memory.bin", static_cast<std::size_t>(from) * kSectorSize, tail);
        ASSERT_EQ(Download(k), 1) << LastRecorderLinkMessage();
        const std::vector<SIM_READ> reads = SimReadLog();
        ASSERT_GE(reads.size(), 2u);
        EXPECT_EQ(reads[1].first, 230000u);
        EXPECT_EQ(reads.back().first + static_cast<std::uint32_t>(reads.back().count), 250000u);
        std::uint64_t total = 0;
        for (std::size_t i = 1; i < reads.size(); ++i) total += static_cast<std::uint64_t>(reads[i].count);
        EXPECT_EQ(total, 20000u);
        EXPECT_EQ(ReadChannel(DownloadTargetPath, 1).size(), 7500u);
        std::filesystem::remove(DownloadTargetPath);
    }
}

}  // namespace
