// The file imports through the program's own commands and dialogs: the Import command's file
// road (the data source, the file dialog, the record browser on the import folder, "Import
// Data" ending by itself, the analysis), and the folder import (command 2428, then one file a
// command 2429).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "dispatch_fixture.h"
#include "holdrix/base/frame_hooks.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/folder_import.h"
#include "holdrix/recordings/download_worker.h"
#include "holdrix/recordings/recorder_download.h"
#include "holdrix/resources/resource_ids.h"
#include "headless_ui.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/memory.h"
#include "platform/kernel/paths.h"
#include "platform/ui/dialog.h"

namespace {

namespace fs = std::filesystem;
using namespace dispatchtest;

class FileImportTest : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        AdmissionMode = 0;
        RecorderReadCancel = 0;
        fs::create_directories(Imports());
    }
    fs::path Imports() const { return root_ / "imports"; }
    std::vector<std::string> Files(const fs::path& folder, const std::string& letters) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (name.size() > 3 && letters.find(name[name.size() - 3]) != std::string::npos) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    int Count(const std::string& record, const std::string& entry) const {
        int n = 0;
        for (std::size_t at = record.find(entry); at != std::string::npos; at = record.find(entry, at + 1)) ++n;
        return n;
    }
    static std::string ChooseFile(const fs::path& file) {
        return "dialog 358\nselect 1000 1\nclick 1\ndialog 1536\nset 1152 " + file.string() + "\nclick 1\n";
    }
};

// Import, file road: the chosen recorder file becomes its 'X' recording in the data folder,
// which is opened and analysed.
TEST_F(FileImportTest, TheImportCommandTakesTheChosenRecorderFile) {
    WriteRecording(Imports() / "03140830.F3b");
    Run("timeout 20000\ncommand 2423\n" + ChooseFile(Imports() / "03140830.F3b") + "dialog 744\nclick 1\nended 278\n");
    const std::string record = Record();
    EXPECT_EQ(Files(root_ / "data", "Xx"), std::vector<std::string>{"03140830.X3b"}) << record;
    ASSERT_NE(RecordDoc, nullptr) << record;
    EXPECT_EQ(fs::path(plat::NativePath(RecordDoc->recordingPath)).filename(), "03140830.X3b");
    EXPECT_EQ(AnalysisRuns.size(), 1u);
    EXPECT_EQ(Count(record, "end 278 1"), 1) << record;
    FlushMemoryFiles();
    const std::string source = testsupport::ReadWholeFile(Imports() / "03140830.F3b");
    const std::string copy = testsupport::ReadWholeFile(root_ / "data" / "03140830.X3b");
    EXPECT_EQ(copy.size(), source.size());
}

// Import, file road, a recorder file whose second minute (minute 1, from 0) does not decode:
// the recording holds every minute, that one without signal, and is opened, and the operator
// is told in a box and in the journal which minute was damaged.
TEST_F(FileImportTest, TheImportTellsWhichMinutesCannotBeRead) {
    SYNTHETIC_OPTIONS options;
    options.minutes = 3;
    std::vector<SYNTHETIC_BEAT> beats;
    std::string error;
    ASSERT_TRUE(WriteSyntheticRecording(options, Imports().string(), "three", &beats, &error)) << error;
    std::string bytes = testsupport::ReadWholeFile(Imports() / "three.X00");
    fs::remove(Imports() / "three.X00");
    // Opened before, admission checked, a patient's name: as WriteRecording makes them.
    bytes[0] = 'Q';
    bytes[132 + 6] = 1;
    bytes[24] = 0;
    bytes.replace(25, 13, std::string("Test Patient") + '\0');
    // The data part of minute 2's first block (the second head of type 1), all ones.
    const auto word = [&](std::size_t at) { return GetU16(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at); };
    std::size_t at = word(14) | static_cast<std::size_t>(word(16)) << 16;
    for (int minutes = 0; at + 25 < bytes.size(); at += 25 + word(at + 5) + word(at + 7))
        if (bytes[at] == 1 && ++minutes == 2) break;
    ASSERT_LT(at + 25, bytes.size());
    bytes.replace(at + 25, word(at + 5), word(at + 5), '\xFF');
    testsupport::WriteWholeFile(Imports() / "03140830.F3b", bytes);
    Run("timeout 20000\ncommand 2423\n" + ChooseFile(Imports() / "03140830.F3b") +
        "dialog 744\nclick 1\ndialog 277\nclick 1\nended 278\n");
    const std::string record = Record();
    const std::string told = "The Brevel file \"03140830.F3b\" is damaged: 1 of its 3 minutes has a damaged block (minute 1): "
                             "it is kept as a minute without signal (no data), every minute behind it at its own time.";
    EXPECT_NE(record.find("message-box 277 Warning! | " + told), std::string::npos) << record;
    const std::vector<std::string> journal = Journal();
    EXPECT_NE(std::find(journal.begin(), journal.end(), told), journal.end()) << ::testing::PrintToString(journal);
    EXPECT_EQ(Files(root_ / "data", "Xx"), std::vector<std::string>{"03140830.X3b"}) << record;
    ASSERT_NE(RecordDoc, nullptr) << record;
    EXPECT_EQ(fs::path(plat::NativePath(RecordDoc->recordingPath)).filename(), "03140830.X3b");
    EXPECT_EQ(AnalysisRuns.size(), 1u);
}

// The folder import takes the "????????.f??" files of the chosen file's folder in listing
// order, the first in command 2428 and each further one in a command 2429 of its own; a
// recording ('x') and a seven-character name are not taken.
TEST_F(FileImportTest, TheFolderImportTakesOneRecorderFileACommand) {
    for (const char* name : {"03140831.f3b", "03140830.F3b", "03140832.X3b", "0314083.F3b"})
        WriteRecording(Imports() / name);
    std::string error;
    ASSERT_TRUE(plat::SetAutomationScript("timeout 20000\ncommand 2428\n" + ChooseFile(Imports() / "03140832.X3b"), &error));
    plat::MSG msg;
    while (!plat::AutomationFinished() && !plat::AutomationFailed()) {
        if (plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
            plat::TranslateMessage(&msg);
            plat::DispatchMessage(&msg);
        } else {
            plat::RunAutomationStep();
        }
    }
    ASSERT_FALSE(plat::AutomationFailed()) << Record();
    // The command has taken the first file and posted 2429 for the next.
    EXPECT_EQ(Files(root_ / "data", "Xx"), std::vector<std::string>{"03140830.X3b"});
    ASSERT_TRUE(plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE));
    EXPECT_EQ(msg.message, plat::WM_COMMAND);
    EXPECT_EQ(plat::LOWORD(msg.wParam), 2429);
    plat::DispatchMessage(&msg);
    EXPECT_EQ(Files(root_ / "data", "Xx"), (std::vector<std::string>{"03140830.X3b", "03140831.X3b"}));
    Drain();
    EXPECT_EQ(Files(root_ / "data", "Xx"), (std::vector<std::string>{"03140830.X3b", "03140831.X3b"}));
    const std::string record = Record();
    EXPECT_EQ(Count(record, "end 278 1"), 2) << record;
    EXPECT_EQ(Files(Imports(), "Ff").size(), 3u);
    EXPECT_EQ(ImportRunning, 0);
    // The import mark of the record open while the second file was taken.
    ASSERT_NE(RecordDoc, nullptr);
    EXPECT_EQ(RecordDoc->importMark, 1u);
}

// A folder without recorder files starts nothing.
TEST_F(FileImportTest, AFolderWithoutRecorderFilesStartsNothing) {
    WriteRecording(Imports() / "03140832.X3b");
    std::snprintf(ImportFolder, sizeof ImportFolder, "%s", Imports().string().c_str());
    ImportFolderMode = 1;
    EXPECT_EQ(ImportFirstRecordFile(), 0);
    EXPECT_EQ(ImportNextRecordFile(), 0);
    std::snprintf(ImportFolder, sizeof ImportFolder, "%s", (root_ / "absent").string().c_str());
    EXPECT_EQ(ImportFirstRecordFile(), 0);
    Drain();
    EXPECT_TRUE(Files(root_ / "data", "Xx").empty());
    EXPECT_EQ(Record().find("dialog 278"), std::string::npos);
}

// The record load that "Import Data" starts runs the copy-progress dialog's loop, in which
// the main window's timer asks the read dialog to repaint its bar (the frame's step 7). That
// repaint must not open the recording a second time inside the first opening: the second
// load refilled the copy job under the first one's worker, and the first copy dialog waited
// for ever (seen once with hx-import under load). Here the repaint request is a message
// posted to a probe window as the import's load starts: the first loop that takes posted
// messages is the copy dialog's, and it takes the message ahead of the OK its worker posts
// once the bytes are moved (a timer, which a loop takes only when nothing else waits, could
// miss the dialog on a busy machine). A copy dialog still up after 5 s is ended and said.
std::function<void()> g_importRepaint;
std::function<void(plat::HWND)> g_importGuard;
int (*g_loadEcgRecord)(plat::HWND) = nullptr;
plat::HWND g_importProbeWindow = nullptr;
bool g_importArmed = false;

plat::LRESULT ImportProbeProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (message == plat::WM_USER && g_importRepaint) g_importRepaint();
    if (message == plat::WM_TIMER && g_importGuard) g_importGuard(plat::CurrentModalDialog());
    return plat::DefWindowProc(hwnd, message, wParam, lParam);
}

int LoadPostingTheRepaint(plat::HWND window) {
    if (g_importArmed) {
        g_importArmed = false;
        plat::PostMessage(g_importProbeWindow, plat::WM_USER, 0, 0);
    }
    return g_loadEcgRecord(window);
}

TEST_F(FileImportTest, TheImportedRecordingOpensOnceWhenTheBarRepaintsDuringItsLoad) {
    plat::SetPhysicalMemoryOverride(512ull << 20);
    SetMemoryFileSizes(1 << 22, 1 << 22, 1 << 20);
    AllocMemoryFiles();
    ASSERT_EQ(MemFiles.available, 1);
    WriteRecording(Imports() / "03140830.F3b");
    bool repainted = false, insideCopy = false, stuck = false;
    g_importRepaint = [&] {
        const plat::HWND dialog = plat::CurrentModalDialog();
        insideCopy = dialog && plat::ModalDialogTemplateId(dialog) == IDD_COPY_PROGRESS;
        repainted = true;
        ShowReadProgress();  // what the main window's timer does on each tick
    };
    plat::HWND watched = nullptr;
    auto since = std::chrono::steady_clock::now();
    g_importGuard = [&](plat::HWND dialog) {
        if (!dialog || plat::ModalDialogTemplateId(dialog) != IDD_COPY_PROGRESS) return;
        if (dialog != watched) watched = dialog, since = std::chrono::steady_clock::now();
        if (std::chrono::steady_clock::now() - since > std::chrono::seconds(5)) {
            stuck = true;
            plat::PostMessage(dialog, plat::WM_COMMAND, plat::IDCANCEL, 0);
        }
    };
    g_importProbeWindow = testsupport::CreateOwnerWindow("ImportProbeClass", ImportProbeProc);
    plat::SetAutomationMainWindow(main_);
    plat::SetTimer(g_importProbeWindow, 1, 100, nullptr);
    g_loadEcgRecord = FrameHooks.loadEcgRecord;
    FrameHooks.loadEcgRecord = LoadPostingTheRepaint;
    g_importArmed = true;
    Run("timeout 20000\ncommand 2423\n" + ChooseFile(Imports() / "03140830.F3b") + "dialog 744\nclick 1\nended 278\n");
    FrameHooks.loadEcgRecord = g_loadEcgRecord;
    g_importArmed = false;
    g_importRepaint = nullptr;
    g_importGuard = nullptr;
    plat::KillTimer(g_importProbeWindow, 1);
    const std::string record = Record();
    EXPECT_TRUE(repainted) << record;
    EXPECT_TRUE(insideCopy) << "the repaint request was not taken inside the copy dialog\n" << record;
    EXPECT_FALSE(stuck) << "a copy dialog never got its OK\n" << record;
    EXPECT_EQ(Count(record, "dialog 357\ndialog 357"), 0) << record;
    EXPECT_EQ(Count(record, "dialog 357\n"), Count(record, "end 357 1\n")) << record;
    EXPECT_EQ(Count(record, "end 278 1"), 1) << record;
    std::string loads;
    for (const std::string& line : Journal())
        if (line.find("load ECG record") != std::string::npos) loads += line + "\n";
    EXPECT_EQ(Count(loads, "03140830.X3b"), 2) << loads;  // the import's opening and the analysis end's
    ASSERT_NE(RecordDoc, nullptr) << record;
    EXPECT_EQ(fs::path(plat::NativePath(RecordDoc->recordingPath)).filename(), "03140830.X3b");
    EXPECT_EQ(MemFiles.ramMode, 1);
    EXPECT_EQ(testsupport::ReadWholeFile(Imports() / "03140830.F3b").size(),
              static_cast<std::size_t>(MemFiles.file[kMemX].dataEnd - MemFiles.file[kMemX].start));
    FlushMemoryFiles();
    FreeMemoryFiles();
    plat::SetPhysicalMemoryOverride(0);
}

}  // namespace
