/*
 * Gives recording tests a fixed clock and a settings object whose data path is the scratch folder,
 * then drives the writer and the readers against it. Write feeds samples through CompressOpen,
 * CompressWrite and CompressClose and hands back the path; ReadChannel rebuilds the block index
 * from such a path and joins the decoded minutes. SetUp has to run first, because it points the
 * global Settings at the test's own object. The index is one shared member, so a later Index call
 * overwrites what an earlier reference shows.
 */
#include "recording_fixture.h"

#include <cstring>

#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/record_writer.h"
#include "platform/kernel/clock.h"
#include "platform/ui/system_message_box.h"

std::vector<std::uint16_t> ExpectedStored(const std::vector<std::uint16_t>& samples) {
    std::vector<std::uint16_t> out;
    // The step limit applies to the first sample too, measured from 255: a channel starting 511,
    // 511, 511 is expected back as 355, 455, 511.
    int previous = 255;
    for (std::uint16_t s : samples) {
        int v = s > 511 ? 511 : s;
        if (v > previous + 100) v = previous + 100;
        if (v < previous - 100) v = previous - 100;
        out.push_back(static_cast<std::uint16_t>(v));
        previous = v;
    }
    return out;
}

void RecordingTest::SetUp() {
    plat::SetMessageBoxEcho(false);
    plat::TakeShownMessageBoxes();
    plat::LocalTime t;
    t.year = 2026;
    t.month = 3;
    t.day = 14;
    t.hour = 8;
    t.minute = 30;
    plat::SetTestClock(t);
    settings = std::make_unique<SETTINGS_TYPE>((dir.str() + "/absent.ini").c_str());
    std::snprintf(settings->DataPath, sizeof settings->DataPath, "%s", DataFolder().c_str());
    Settings = settings.get();
}

void RecordingTest::TearDown() {
    // Cleared while the object still exists; the fixture's unique_ptr frees it only after
    // TearDown, and the global would then dangle.
    Settings = nullptr;
    plat::UseRealClock();
    plat::SetMessageBoxEcho(true);
}

std::string RecordingTest::Write(const SYNTH_RECORDING& r) {
    COMPRESS_PARAMS p{};
    p.streamFlags[0] = p.streamFlags[1] = 1;
    p.streamFlags[2] = r.channels.size() > 2 ? 1 : 0;
    p.streamFlags[3] = r.pacer ? 1 : 0;
    p.stateByte = 0xFF;
    p.recorderNumber = 6100;
    p.recordNumber = 7;
    p.recordingParams[0] = 350;
    p.recordingParams[1] = 512;
    p.recordingParams[2] = 2500;
    p.start[0] = 2026;
    p.start[1] = 3;
    p.start[2] = 14;
    p.start[3] = 8;
    p.start[4] = 30;
    p.formatMark = kFormatMarkDownload;
    EXPECT_EQ(CompressOpen(&p), 1);
    std::string path = DownloadTargetPath;
    std::size_t n = r.channels[0].size();
    for (std::size_t i = 0; i < n; ++i) {
        // An empty mark vector reads as 0 throughout. A filled one is indexed without a check, so
        // it must be as long as channel 0.
        auto at = [&](const std::vector<std::uint8_t>& v) -> std::uint8_t { return v.empty() ? 0 : v[i]; };
        CompressWrite(r.channels[0][i], r.channels[1][i], r.channels.size() > 2 ? r.channels[2][i] : 0, at(r.spike),
                      at(r.event), 0, 0, at(r.status));
    }
    CompressClose();
    plat::AdvanceTestClock(10000);
    return path;
}

BLOCK_INDEX& RecordingTest::Index(const std::string& path) {
    std::uint8_t header[126];
    BuildBlockIndex(index.get(), header, path.c_str(), &pacemakerTotal);
    return *index;
}

std::vector<std::uint16_t> RecordingTest::ReadChannel(const std::string& path, int channel) {
    BLOCK_INDEX& idx = Index(path);
    std::vector<std::uint16_t> out;
    auto buffer = std::make_unique<PLAIN_BLOCK_BUFFER>();
    std::vector<std::uint16_t> minute(kSamplesPerMinute);
    FileHandle h = FileOpen(path.c_str(), "rb");
    EXPECT_NE(h, 0);
    for (int row = 0; row < idx.rowCount; ++row) {
        // A failed read is reported but does not end the loop, since ASSERT macros need a void
        // function. The result therefore still gains one minute per row.
        EXPECT_EQ(ReadSignalBlock(&idx, buffer.get(), row, channel, h, 9, 12, minute.data(), minute.size()), 1);
        out.insert(out.end(), minute.begin(), minute.end());
    }
    FileClose(h);
    return out;
}
