// Test set-up of the review screens: the shipped runtime tree as the working folder, its
// settings, the program's resources and window classes, a parent window of a given client
// size and a document whose 30 panes are made by CreateDocPanes (no record is read).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "holdrix/base/frame_state.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/settings.h"
#include "holdrix/base/status_line.h"
#include "holdrix/base/toolbar.h"
#include "holdrix/frame/window_classes.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/resources/program_resources.h"
#include "holdrix/review/doc_panes.h"
#include "holdrix/review/review_services.h"
#include "holdrix/review/view_services.h"
#include "platform/gdi/window_paint.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"
#include "scratch_dir.h"

namespace reviewtest {

// The command ids the panes posted to the main window, in order.
inline std::vector<int> PostedCommands;

// Keeps the low word of WM_COMMAND's wParam, which holds the command id, and drops the high word.
// The message still goes on to DefWindowProc, so recording doesn't change how the parent window
// behaves.
inline plat::LRESULT ParentProc(plat::HWND w, plat::UINT m, plat::WPARAM wp, plat::LPARAM lp) {
    if (m == plat::WM_COMMAND) PostedCommands.push_back(static_cast<int>(plat::LOWORD(wp)));
    return plat::DefWindowProc(w, m, wp, lp);
}

// SetUp builds the surroundings without a document, so a test calls MakeDocument before it uses
// Pane. Members are destroyed in reverse order of declaration, so cwd_ goes before the scratch
// folder dir_ that it points into.
class ReviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ResetThreadUi();
        // The list is global to the process, so ids from an earlier test would otherwise still be
        // in it.
        PostedCommands.clear();
        release_ = testsupport::InstallRuntimeTree(dir_.path());
        // Must come before the settings are made: their path is relative and is resolved against
        // the working folder, one level up from release_ and then into params.
        cwd_ = std::make_unique<testsupport::WorkingDir>(release_);
        settings_ = std::make_unique<SETTINGS_TYPE>("..\\params\\Corventa.ini");
        // The global only borrows the object that settings_ owns. TearDown sets it back to null
        // before the fixture frees the object.
        Settings = settings_.get();
        InstallProgramResources();
        // Window classes outlive a single test in the same process, and a name that is still
        // registered can't be registered again, so the names are removed first.
        for (const char* name : {kMainClassName, kDrawClassName, kPrintClassName, kToolbarClassName, "InfoClass", kStatusLineClass,
                                 "ReviewTestParent"})
            plat::UnregisterClass(name);
        // When this fails, SetUp returns at once and the test body is skipped, but TearDown still
        // runs, possibly with main_ null.
        ASSERT_EQ(RegisterProgramClasses(plat::GetModuleHandle(nullptr)), 1);
        plat::WNDCLASS parent{};
        parent.lpszClassName = "ReviewTestParent";
        parent.lpfnWndProc = ParentProc;
        plat::RegisterClass(parent);
        ProgramInstance = plat::GetModuleHandle(nullptr);
        main_ = plat::CreateWindow("ReviewTestParent", "", 0x10000000u, 0, 0, 1280, 1024, nullptr, nullptr,
                                   ProgramInstance, nullptr);
        ASSERT_NE(main_, nullptr);
        MainWindow = main_;
    }
    void TearDown() override {
        // The document goes first, while the thread's windows, MainWindow and Settings are still
        // in place for the code that closes its panes.
        CloseRecordDocument();
        plat::ResetThreadUi();
        MainWindow = nullptr;
        plat::ForgetWindowSurfaces();
        Settings = nullptr;
    }
    // A document of the record-file (X) or single-file (D) form with its 30 panes.
    RECORD_DOC_TYPE* MakeDocument(bool xForm = true, int channels = 2) {
        // Lets a test ask for a second document; Pane then reads the new one through RecordDoc.
        CloseRecordDocument();
        RecordDoc = new RECORD_DOC_TYPE{};
        // The form is held in two fields and the channel count in two more; each pair has to
        // agree.
        RecordDoc->form = xForm ? kDocFormX : kDocFormD;
        RecordDoc->storageForm = xForm ? 'X' : 'D';
        RecordDoc->channelCount = static_cast<std::uint32_t>(channels);
        RecordDoc->channels = channels;
        CreateDocPanes(RecordDoc, ProgramInstance, main_);
        return RecordDoc;
    }
    DRAW_WIN_TYPE* Pane(int i) { return RecordDoc->panes[i]; }
    // The ids of a toolbar's buttons in order.
    static std::vector<int> ButtonIds(const TOOLBAR_TYPE* toolbar) {
        std::vector<int> ids;
        for (const TOOLBAR_BUTTON* b = toolbar ? toolbar->buttons : nullptr; b; b = b->next) ids.push_back(b->commandId);
        return ids;
    }
    // Gives null for a null toolbar or an id that isn't there, so a caller that dereferences the
    // result must know that the button exists.
    static const TOOLBAR_BUTTON* Button(const TOOLBAR_TYPE* toolbar, int id) {
        for (const TOOLBAR_BUTTON* b = toolbar ? toolbar->buttons : nullptr; b; b = b->next)
            if (b->commandId == id) return b;
        return nullptr;
    }
    static plat::RECT WindowRect(plat::HWND w) {
        plat::RECT r{};
        plat::GetWindowRect(w, &r);
        return r;
    }
    // Runs until the queue is empty, or for 100000 messages at most, so a handler that keeps
    // posting to itself can't hang the test.
    void Drain() {
        plat::MSG msg;
        for (int guard = 0; guard < 100000 && plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE); ++guard) {
            plat::TranslateMessage(&msg);
            plat::DispatchMessage(&msg);
        }
    }

    testsupport::ScratchDir dir_;
    std::filesystem::path release_;
    std::unique_ptr<testsupport::WorkingDir> cwd_;
    std::unique_ptr<SETTINGS_TYPE> settings_;
    plat::HWND main_ = nullptr;
};

inline bool SameRect(const plat::RECT& r, int l, int t, int rr, int b) {
    return r.left == l && r.top == t && r.right == rr && r.bottom == b;
}

}  // namespace reviewtest
