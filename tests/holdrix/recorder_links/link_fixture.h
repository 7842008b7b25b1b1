// A data folder, a settings record, a test clock and the simulated recorder installed in
// place of the USB libraries, for the link tests.
//   LinkTest, SampleRecord
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/base/file_layer.h"
#include "holdrix/base/settings.h"
#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/recorder_download.h"
#include "platform/devices/device_sim.h"
#include "platform/kernel/clock.h"
#include "platform/ui/system_message_box.h"
#include "scratch_dir.h"
#include "tools/recsim/sim_device.h"
#include "tools/recsim/sim_maker.h"

// A record of `samples` samples a channel: slow waves with a sharp beat now and then, so
// that the frames use runs and deltas (steps stay within the writer's 100); channels listed in `absent` are left out.
inline SIM_RECORD SampleRecord(std::size_t samples, int seed, std::vector<int> absent = {}) {
    SIM_RECORD r;
    for (int c = 0; c < 3; ++c) {
        bool skip = false;
        // Channels in `absent` count from 0 and stay empty vectors, while ReadChannel counts from
        // 1: {2} leaves out the lead read back as channel 3.
        for (int a : absent) skip = skip || a == c;
        if (skip) continue;
        r.channel[c].resize(samples);
        for (std::size_t i = 0; i < samples; ++i) {
            // The seed shifts the beat by 13 samples a step, so records with different seeds
            // differ; seed 5 shifts by 65 and puts the first beat at samples 75 to 78.
            const int beat = static_cast<int>((i + static_cast<std::size_t>(seed) * 13) % 100);
            int v = 255 + static_cast<int>(8 * ((i / 7 + static_cast<std::size_t>(c)) % 5)) - 16;
            // The wave lies between 239 and 271 and the beat adds up to 60, so the steepest fall,
            // from the beat's last sample, is at most 60 + 32 = 92.
            if (beat >= 40 && beat < 44) v += (beat - 40) * 20 - c * 5;
            r.channel[c][i] = static_cast<std::int16_t>(v);
        }
    }
    r.start[0] = 2026;
    r.start[1] = 3;
    r.start[2] = 14;
    r.start[3] = 8;
    r.start[4] = 30;
    return r;
}

// Base of the link tests. A derived fixture with its own SetUp or TearDown must call these too, as
// what they install is shared by the whole process.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxEcho(false);
        SetClock(2026, 3, 14, 8, 30, 0);
        std::filesystem::create_directories(DataFolder());
        // The settings name a file in the scratch folder that nothing here creates; the data path
        // is then set by hand, so downloads land in DataFolder().
        settings = std::make_unique<SETTINGS_TYPE>((dir.str() + "/absent.ini").c_str());
        std::snprintf(settings->DataPath, sizeof settings->DataPath, "%s", DataFolder().c_str());
        Settings = settings.get();
        plat::InstallRecorderSimulator(SimSerialOps(), SimUsbOps());
        setenv(plat::kRecorderSimEnv, SimFolder().c_str(), 1);
        // Cancel flag and last message are globals, cleared here so that an earlier test cannot
        // stop or colour this one.
        RecorderReadCancel = 0;
        RecorderLinkMessage("", "");
    }
    void TearDown() override {
        unsetenv(plat::kRecorderSimEnv);
        plat::InstallRecorderSimulator(nullptr, nullptr);
        // Cleared while `settings` still owns the object, so the global never dangles between
        // tests.
        Settings = nullptr;
        plat::UseRealClock();
        plat::SetMessageBoxEcho(true);
    }
    // Downloads name their files by this clock, so tests move it on before another download into
    // the same folder.
    static void SetClock(int year, int month, int day, int hour, int minute, int second) {
        plat::LocalTime t;
        t.year = year;
        t.month = month;
        t.day = day;
        t.hour = hour;
        t.minute = minute;
        t.second = second;
        plat::SetTestClock(t);
    }
    // Ends in a slash, so file names are appended directly; SimFolder() has none and its users add
    // it.
    std::string DataFolder() const { return dir.str() + "/data/"; }
    std::string SimFolder() const { return dir.str() + "/sim"; }
    void Make(const SIM_MAKE_OPTIONS& o, const std::vector<SIM_RECORD>& records) {
        std::string error;
        // A failed ASSERT leaves only this helper; the calling test runs on, already marked as
        // failed.
        ASSERT_TRUE(MakeSimRecorder(SimFolder(), o, records, &error)) << error;
    }
    // Directory order is unspecified, so a test expecting several files must not rely on their
    // positions.
    std::vector<std::string> DataFiles() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(DataFolder())) names.push_back(e.path().filename().string());
        return names;
    }
    std::string SimFile(const char* name) const {
        std::ifstream in(SimFolder() + "/" + name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // The sectors [first, end) of the simulator's first record (its recorder.ini).
    std::pair<std::uint32_t, std::uint32_t> FirstRecordSectors() const {
        std::ifstream ini(SimFolder() + "/recorder.ini");
        std::string key;
        // Reads word by word and takes the two numbers after the first "record"; without one, the
        // result is the empty range {0, 0}.
        while (ini >> key)
            if (key == "record") {
                std::uint32_t first = 0, end = 0;
                ini >> first >> end;
                return {first, end};
            }
        return {0, 0};
    }
    void PatchSimFile(const char* name, std::size_t offset, const std::vector<std::uint8_t>& bytes) {
        // Opening for both in and out keeps the other bytes and needs an existing file; writing on
        // past its end lengthens it.
        std::fstream f(SimFolder() + "/" + name, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(static_cast<std::streamoff>(offset));
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(f.good());
    }
    // Every sample of channel 1..3 of a recording, through the block readers.
    std::vector<std::int16_t> ReadChannel(const std::string& path, int channel) { return ReadChannelOf(path, channel); }

public:
    // Static and public so that helpers outside the fixture can call it.
    static std::vector<std::int16_t> ReadChannelOf(const std::string& path, int channel) {
        auto index = std::make_unique<BLOCK_INDEX>();
        std::uint8_t header[kOldRecordHeaderSize];
        std::uint32_t spikes = 0;
        const int rows = BuildBlockIndex(index.get(), header, path.c_str(), &spikes);
        std::vector<std::int16_t> out;
        FileHandle h = FileOpen(path.c_str(), "rb");
        auto buffer = std::make_unique<PLAIN_BLOCK_BUFFER>();
        std::vector<std::uint16_t> minute(kPlainValuesPerBlock);
        // A file that gives no rows or does not open yields an empty vector, which callers catch
        // by checking the size.
        for (int r = 0; r < rows && h; ++r) {
            EXPECT_EQ(ReadSignalBlock(index.get(), buffer.get(), r, channel, h, 9, 12, minute.data(), minute.size()), 1);
            // Appends the whole buffer even after a failed read, so later samples keep their
            // index; the cast restores the sign, 0xFFFF becoming -1.
            for (std::uint16_t v : minute) out.push_back(static_cast<std::int16_t>(v));
        }
        if (h) FileClose(h);
        return out;
    }

protected:
    // Declared before `settings`, and therefore destroyed after it.
    testsupport::ScratchDir dir;
    std::unique_ptr<SETTINGS_TYPE> settings;
};
