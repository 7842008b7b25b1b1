// Test set-up of the command dispatcher: the shipped runtime tree in a scratch folder as the
// working folder, the settings read from it, the program's resources and window classes, a
// main window, and a headless loop that runs an automation script to its end and then
// handles whatever the commands posted.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/analysis/run/analysis_run.h"
#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/run_control.h"
#include "holdrix/base/settings.h"
#include "holdrix/base/status_line.h"
#include "holdrix/frame/main_window.h"
#include "holdrix/frame/run_start.h"
#include "holdrix/frame/window_classes.h"
#include "holdrix/patients/archive_transfer.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/print_options.h"
#include "holdrix/resources/program_resources.h"
#include "holdrix/review/review_services.h"
#include "platform/gdi/window_paint.h"
#include "platform/kernel/clock.h"
#include "platform/ui/automation.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/resources.h"
#include "platform/ui/system_message_box.h"
#include "platform/ui/window.h"
#include "result_file_builder.h"
#include "scratch_dir.h"
#include "tools/synthrec/synthetic_recording.h"

namespace dispatchtest {

namespace fs = std::filesystem;

// A recording file that the record load takes as it is and the analysis accepts: one
// minute written by the recording writer, its state byte saying it was opened before ('Q'),
// its admission check done, a patient's name (the record browser lists it). Made once per
// test program (the writer's close waits) and copied.
inline void WriteRecording(const fs::path& file) {
    static const std::string bytes = [&] {
        SYNTHETIC_OPTIONS options;
        options.minutes = 1;
        std::vector<SYNTHETIC_BEAT> beats;
        std::string error;
        const fs::path folder = file.parent_path();
        const bool written = WriteSyntheticRecording(options, folder.string(), "fixture-minute", &beats, &error);
        EXPECT_TRUE(written) << error;
        std::string made = testsupport::ReadWholeFile(folder / "fixture-minute.X00");
        fs::remove(folder / "fixture-minute.X00");
        if (made.size() > 138) {
            made[0] = 'Q';
            made[132 + 6] = 1;
            made[24] = 0;
            made.replace(25, 13, std::string("Test Patient") + '\0');
        }
        return made;
    }();
    testsupport::WriteWholeFile(file, bytes);
}

// A finished analysis of a few beats with its trend part laid out, as the ST trend screen
// reads it (an all-zero parameter copy).
inline void WriteTrendAnalysis(const fs::path& file) {
    const std::uint8_t parms[92] = {};
    BuildResultFile(file.string(), Beats(20, BuiltBeat{}), 0, parms);
    FileHandle f = FileOpen(file.string().c_str(), "r+b");
    const std::vector<std::uint8_t> header = TestRecordingHeader(0);
    BuildTrends(f, header.data(), 1, "");
    FileClose(f);
}

// An analysis result file whose header says analysed ('3': a sound result of a few beats,
// as a record load checks it) or not.
inline void WriteAnalysis(const fs::path& file, bool analysed) {
    if (analysed) {
        const std::uint8_t parms[92] = {};
        BuildResultFile(file.string(), Beats(20, BuiltBeat{}), 0, parms);
        return;
    }
    std::string bytes(400, '\0');
    bytes[0] = '1';
    testsupport::WriteWholeFile(file, bytes);
}

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ResetThreadUi();
        plat::UseRealClock();
        plat::ClearAutomationScript();
        plat::TakeAutomationRecord();
        plat::SetMessageBoxEcho(false);
        plat::TakeShownMessageBoxes();
        release_ = testsupport::InstallRuntimeTree(dir_.path());
        root_ = dir_.path();
        cwd_ = std::make_unique<testsupport::WorkingDir>(release_);
        settings_ = std::make_unique<SETTINGS_TYPE>("..\\params\\Corventa.ini");
        Settings = settings_.get();
        InstallProgramResources();
        ASSERT_EQ(LoadLanguageLibrary(1), 1);
        LoadLanguageMenus();
        ASSERT_EQ(CreatePrintOptionFile(), 1);  // as at start-up: every record load reads it
        QrsMixOpen = 0;
        for (const char* name : {kMainClassName, kDrawClassName, kPrintClassName, kToolbarClassName, "InfoClass",
                                 kStatusLineClass})
            plat::UnregisterClass(name);
        ASSERT_EQ(RegisterProgramClasses(plat::GetModuleHandle(nullptr)), 1);
        ProgramInstance = plat::GetModuleHandle(nullptr);
        ResetDispatchState();
        ResetMainWindowState();
        // The start-up's one archive connect (the fifth timer tick) is the archive tests'
        // matter: a dispatcher test that waits on a dialog long enough would see its line.
        DbConnectPosted = 1;
        AnalysisMode = 0;
        AnalysisRunning = 0;
        AnalysisRuns.clear();
        // The runs end at once, as a worker's END report ends them, without a worker.
        AnalysisRunner = [](const char*) {
            if (MainWindow) plat::SendMessage(MainWindow, 2424, 10, 0);
            return 1;
        };
        CurrentRecordPath[0] = 0;
        main_ = plat::CreateWindow(kMainClassName, kMainClassName, 0x80040000u, 0, 0, 1024, 768, nullptr, nullptr,
                                   ProgramInstance, nullptr);
        ASSERT_NE(main_, nullptr);
        plat::SetAutomationMainWindow(main_);
        Drain();
    }
    void TearDown() override {
        AnalysisRunner = RunAnalysisThread;
        plat::ClearAutomationScript();
        CloseRecordDocument();
        DBTransferBusy = 0;
        AnalysisMode = 0;
        plat::ResetThreadUi();
        MainWindow = nullptr;
        plat::ForgetWindowSurfaces();
        DestroyLanguageMenus();
        FreeLanguageLibrary();
        Settings = nullptr;
        plat::SetMessageBoxEcho(true);
    }

    // Handles every queued message (the commands and what they post).
    void Drain() {
        plat::MSG msg;
        for (int guard = 0; guard < 10000 && plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE); ++guard) {
            plat::TranslateMessage(&msg);
            plat::DispatchMessage(&msg);
        }
    }
    // Runs a script (a "timeout" keeps a wrong one from hanging) and then the posted chain.
    void Run(const std::string& script) {
        std::string error;
        ASSERT_TRUE(plat::SetAutomationScript("timeout 3000\n" + script, &error)) << error;
        plat::MSG msg;
        while (!plat::AutomationFinished() && !plat::AutomationFailed()) {
            if (plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
                if (msg.message == plat::WM_QUIT) break;
                plat::TranslateMessage(&msg);
                plat::DispatchMessage(&msg);
            } else {
                plat::RunAutomationStep();
            }
        }
        Drain();
        EXPECT_FALSE(plat::AutomationFailed()) << Record();
    }
    void Command(int id, plat::LPARAM lParam = 0) {
        plat::SendMessage(main_, plat::WM_COMMAND, static_cast<plat::WPARAM>(id), lParam);
        Drain();
    }
    std::string Record() {
        std::string out;
        for (const auto& e : plat::TakeAutomationRecord()) out += plat::FormatAutomationEntry(e) + "\n";
        return out;
    }
    // The journal's texts after the arrow "---> ", oldest first; the ones already taken are skipped.
    std::vector<std::string> Journal() {
        std::string text = testsupport::ReadWholeFile(root_ / "params" / "journal.txt");
        std::vector<std::string> lines;
        std::size_t at = 0;
        while ((at = text.find("---> ", at)) != std::string::npos) {
            at += 5;
            std::size_t end = text.find("\r\n", at);
            lines.push_back(text.substr(at, end - at));
            at = end;
        }
        std::vector<std::string> fresh(lines.begin() + static_cast<long>(std::min(taken_, lines.size())), lines.end());
        taken_ = lines.size();
        return fresh;
    }
    // Opens a record the way Open Data does, and takes the journal lines it wrote.
    void OpenRecord(const std::string& name = "01020304.X01", bool analysed = true) {
        WriteRecording(root_ / "data" / name);
        std::string y = name;
        y[y.size() - 3] = 'Y';
        if (analysed) WriteTrendAnalysis(root_ / "data" / y);
        Run("command 4091\ndialog 744\nclick 1\n");
        ASSERT_NE(RecordDoc, nullptr) << Record();
        Journal();
    }

    testsupport::ScratchDir dir_;
    fs::path root_;
    fs::path release_;
    std::unique_ptr<testsupport::WorkingDir> cwd_;
    std::unique_ptr<SETTINGS_TYPE> settings_;
    plat::HWND main_ = nullptr;
    std::size_t taken_ = 0;
};

}  // namespace dispatchtest
