/*
 * Stands in for the program's surroundings: message boxes are answered from a script and recorded,
 * the global settings come from a scratch runtime tree, and a mixer is fed one synthetic beat
 * shape over and over. A MixerRun goes from construction through its Detect calls to a single
 * Finish, which closes the file before reading it back by path.
 */
#include "mixer_fixture.h"

#include <cmath>
#include <filesystem>

#include "holdrix/resources/program_resources.h"
#include "holdrix/resources/resource_ids.h"
#include "headless_ui.h"
#include "platform/kernel/clock.h"
#include "platform/ui/automation.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"

void HeadlessBoxTest::SetUp() {
    testsupport::ResetHeadlessUi();
    InstallProgramResources();
    owner_ = testsupport::CreateOwnerWindow("MixerTestOwner", plat::DefWindowProc);
    ASSERT_NE(owner_, nullptr);
}

void HeadlessBoxTest::TearDown() {
    plat::ClearAutomationScript();
    plat::ResetThreadUi();
}

std::vector<std::string> HeadlessBoxTest::Boxes() {
    std::vector<std::string> out;
    for (const auto& e : plat::TakeAutomationRecord())
        if (e.kind == "message-box") {
            std::string line = plat::FormatAutomationEntry(e);
            // Keeps what follows the second space, which drops the entry's first two words and
            // leaves the caption and text.
            out.push_back(line.substr(line.find(' ', line.find(' ') + 1) + 1));
        }
    return out;
}

void HeadlessBoxTest::ExpectBoxes(int count) {
    std::string script;
    for (int i = 0; i < count; ++i) script += "dialog " + std::to_string(IDD_MESSAGE_ONE) + "\nclick 1\n";
    ASSERT_TRUE(plat::SetAutomationScript(script, nullptr));
}

void AnalysisRuntimeTest::SetUp() {
    HeadlessBoxTest::SetUp();
    const std::filesystem::path release = testsupport::InstallRuntimeTree(runtime_.path());
    cwd_ = std::make_unique<testsupport::WorkingDir>(release);
    // The ini path is relative to the RELEASE folder, so the working folder has to change before
    // this.
    settings_ = std::make_unique<SETTINGS_TYPE>("..\\params\\Corventa.ini");
    Settings = settings_.get();
}

void AnalysisRuntimeTest::TearDown() {
    // The global points into settings_, which dies with the fixture, so it is cleared first.
    Settings = nullptr;
    cwd_.reset();
    HeadlessBoxTest::TearDown();
}

MixerRun::MixerRun(bool thirdLead, std::size_t itemCapacity) {
    SetUpDetectionChannel(ch.get(), 350.0f, 2500000.0f, 512.0f, thirdLead, false);
    PrepareBeatTables(tables.get());
    InitBeatMatching(ch.get(), tables.get(), 200, 200);
    // One beat at ring position 500 on every lead: a narrow R wave over a flat baseline.
    for (int l = 0; l < 3; ++l)
        for (int k = -120; k <= 120; ++k) {
            const int p = (500 + k) & kRingMask;
            // The peak is 255 + 80 = 335 at k = 0 and has fallen to 284 at k = 2.
            ch->rings.raw[l][p] = static_cast<std::uint16_t>(std::lround(255 + 80 * std::exp(-0.5 * k * k / 2.0)));
            ch->rings.baseline[l][p] = 255;
            ch->rings.qrs[l][p] = static_cast<std::uint16_t>(std::lround(40 * std::exp(-0.5 * k * k / 4.0)));
        }
    items.resize(itemCapacity);
    spikes.entries.resize(64);
    path = (dir.path() / "mix.tmp").string();
    file = FileOpen(path.c_str(), "w+b");
    header = NewAnalysisHeader();
    EXPECT_TRUE(StartAnalysisFile(file, &header));
    InitQrsMixer(mixer.get(), ch.get(), file, nullptr, &items, &spikes, 30);
}

MixerRun::~MixerRun() {
    if (file) FileClose(file);
}

void MixerRun::Detect(std::uint32_t position) {
    DETECTION d{};
    d.peakPos = 500;
    // peakPos stays at 500 so that each detection meets the stored shape, while the sample index
    // moves: position 1400 gives 1392, and the tests expect the beat written at 1400.
    d.peakSample = position - 8;
    d.rr[0] = 100;
    DetectionHandoff(ch.get(), d, mixer.get());
}

std::vector<BEAT_LIST_ENTRY> MixerRun::Finish() {
    EXPECT_TRUE(EndBeatList(mixer.get(), &header, 7));
    FileClose(file);
    // Keeps the destructor from closing the file a second time.
    file = 0;
    std::vector<BEAT_LIST_ENTRY> beats;
    std::string error;
    ANALYSIS_FILE_HEADER read;
    EXPECT_TRUE(ReadBeatList(path, &read, &beats, &error)) << error;
    header = read;
    return beats;
}
