// Test support for the QRS mixer and the analysis driver: the program's message box runs
// headless with the automation answering and recording it; analysis runs work in a scratch
// copy of the runtime tree; a mixer writes into a scratch result file and feeds it
// detections of one synthetic beat shape at chosen positions.
//   HeadlessBoxTest, AnalysisRuntimeTest, MixerRun
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "holdrix/analysis/beats/beat_list_reader.h"
#include "holdrix/analysis/beats/qrs_mixer.h"
#include "holdrix/base/settings.h"
#include "platform/ui/ui_types.h"
#include "scratch_dir.h"

class HeadlessBoxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // "caption | text" of the message boxes shown since the last call.
    std::vector<std::string> Boxes();
    // Lets `count` message boxes be answered with OK.
    void ExpectBoxes(int count);
    plat::HWND owner_ = nullptr;
};

// A headless box test in a scratch copy of the program's runtime tree: its RELEASE folder is
// the working folder (so the journal has its folder) and the settings come from its ini
// file; dir_ is a scratch folder for recordings.
class AnalysisRuntimeTest : public HeadlessBoxTest {
protected:
    void SetUp() override;
    void TearDown() override;
    testsupport::ScratchDir runtime_;
    testsupport::ScratchDir dir_;
    std::unique_ptr<testsupport::WorkingDir> cwd_;
    std::unique_ptr<SETTINGS_TYPE> settings_;
};

// A mixer over a channel whose rings hold one beat at ring position 500 on every lead.
struct MixerRun {
    testsupport::ScratchDir dir;
    std::unique_ptr<DETECTION_CHANNEL> ch = std::make_unique<DETECTION_CHANNEL>();
    std::unique_ptr<BEAT_TABLES> tables = std::make_unique<BEAT_TABLES>();
    std::unique_ptr<QRS_MIXER> mixer = std::make_unique<QRS_MIXER>();
    QRSMIX_LIST items;
    PACER_SPIKE_LIST spikes;
    ANALYSIS_FILE_HEADER header{};
    std::string path;
    FileHandle file = 0;

    explicit MixerRun(bool thirdLead = false, std::size_t itemCapacity = 1000);
    ~MixerRun();
    // One detection at sample index `position`.
    void Detect(std::uint32_t position);
    // Ends the beat list, closes the file and reads the list back.
    std::vector<BEAT_LIST_ENTRY> Finish();
};
