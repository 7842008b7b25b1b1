// Test support for recordings: a scratch data folder with the settings and a fixed clock,
// recordings written through the writer, and channels read back through the readers.
//   SYNTH_RECORDING, ExpectedStored, RecordingTest
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/base/settings.h"
#include "holdrix/recordings/block_index.h"
#include "scratch_dir.h"

struct SYNTH_RECORDING {
    std::vector<std::vector<std::uint16_t>> channels;  // 2 or 3, all of one length
    bool pacer = false;
    std::vector<std::uint8_t> spike;   // per sample, may be empty
    std::vector<std::uint8_t> event;   // per sample, may be empty
    std::vector<std::uint8_t> status;  // per sample, may be empty
};

// What the writer keeps of a channel: samples within 0..511, steps of at most 100.
std::vector<std::uint16_t> ExpectedStored(const std::vector<std::uint16_t>& samples);

class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string DataFolder() const { return dir.str() + "/"; }
    // Writes the recording and returns its path; the clock moves on so names never repeat.
    std::string Write(const SYNTH_RECORDING& recording);
    // Every minute of one channel, read through the block index and ReadSignalBlock.
    std::vector<std::uint16_t> ReadChannel(const std::string& path, int channel);
    BLOCK_INDEX& Index(const std::string& path);

    testsupport::ScratchDir dir;
    std::unique_ptr<SETTINGS_TYPE> settings;
    std::unique_ptr<BLOCK_INDEX> index = std::make_unique<BLOCK_INDEX>();
    std::uint32_t pacemakerTotal = 0;
};
