// Set-up of the tests that drive the patient dialogs through the automation: a scratch base
// folder (adm, ih_codes, PARAMS) behind the settings record, code lists written from the
// shipped code-list text with one list replaced, admissions stored as files, and a procedure
// wrapper that lets a test look at a dialog after it opened and after each command.
#pragma once

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../frame/frame_ui_fixture.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "holdrix/patients/admission_files.h"
#include "holdrix/patients/code_list_text.h"
#include "holdrix/recordings/code_lists.h"
#include "platform/ui/resources.h"
#include "platform/ui/system_message_box.h"
#include "scratch_dir.h"

namespace patienttest {

// The lines of a list or combo box item.
inline std::vector<std::string> ListLines(plat::HWND dialog, int item) {
    using namespace plat;
    std::vector<std::string> lines;
    const bool combo = GetClassName(GetDlgItem(dialog, item)) == "ComboBox";
    const LRESULT n = SendDlgItemMessage(dialog, item, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[512] = {};
        SendDlgItemMessage(dialog, item, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i),
                           reinterpret_cast<LPARAM>(text));
        lines.emplace_back(text);
    }
    return lines;
}

// The procedure a test runs, and what it wants to see after WM_INITDIALOG and each WM_COMMAND.
inline plat::DLGPROC g_inner = nullptr;
inline std::function<void(plat::HWND, plat::UINT, plat::WPARAM)> g_after;
inline plat::INT_PTR Observed(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    const plat::INT_PTR result = g_inner(dialog, message, wParam, lParam);
    if ((message == plat::WM_INITDIALOG || message == plat::WM_COMMAND) && g_after) g_after(dialog, message, wParam);
    return result;
}

inline CODE_LIST_ENTRY Entry(const std::string& code, const std::string& description, int kind = 0, int indent = 0,
                             int listed = 1, int firstPage = 0) {
    CODE_LIST_ENTRY e;
    std::memset(&e, 0, sizeof e);
    std::snprintf(e.code, sizeof e.code, "%s", code.c_str());
    std::snprintf(e.description, sizeof e.description, "%s", description.c_str());
    e.kind = static_cast<std::uint16_t>(kind);
    e.indent = static_cast<std::uint16_t>(indent);
    e.listed = static_cast<std::uint8_t>(listed);
    e.firstPage = static_cast<std::uint8_t>(firstPage);
    return e;
}

inline plat::LocalTime Day(int year, int month, int day, int hour = 10) {
    plat::LocalTime t;
    t.year = year, t.month = month, t.day = day, t.hour = hour;
    return t;
}

class PatientUiTest : public frametest::FrameUiTest {
protected:
    void SetUp() override {
        FrameUiTest::SetUp();
        plat::SetMessageBoxEcho(false);
        ProgramInstance = plat::GetModuleHandle(nullptr);
        settings = std::make_unique<SETTINGS_TYPE>((dir.str() + "/absent.ini").c_str());
        std::snprintf(settings->CorventaPath, sizeof settings->CorventaPath, "%s/", dir.str().c_str());
        std::snprintf(settings->progPaths.path[kPathSelectedPatient], kIniStringLength, "%sPARAMS/selected_pat.dat",
                      settings->CorventaPath);
        Settings = settings.get();
        for (const char* sub : {"adm", "ih_codes", "PARAMS"}) std::filesystem::create_directories(dir.path() / sub);
        g_after = nullptr;
    }
    void TearDown() override {
        FreeCodeLists();
        plat::UseRealClock();
        Settings = nullptr;
        g_after = nullptr;
        plat::SetMessageBoxEcho(true);
        FrameUiTest::TearDown();
    }
    // Runs a dialog under the script through Observed; the script must have run to its end.
    plat::INT_PTR Run(int dialogId, plat::DLGPROC procedure, const std::string& script) {
        std::string error;
        EXPECT_TRUE(plat::SetAutomationScript(script, &error)) << error;
        g_inner = procedure;
        const plat::INT_PTR result = RunDialog(ProgramInstance, dialogId, owner_, Observed);
        EXPECT_TRUE(plat::AutomationFinished()) << script;
        return result;
    }
    // Writes the code lists of the shipped text with list k replaced (when k >= 0) and loads them.
    void UseLists(int k, const std::vector<CODE_LIST_ENTRY>& entries) {
        CODE_LISTS lists;
        std::string error;
        ASSERT_TRUE(ParseCodeListText(testsupport::ReadWholeFile(std::filesystem::path(HOLDRIX_SOURCE_DIR) / "runtime" /
                                                                 "ih_codes" / "codes.txt"),
                                      &lists, &error))
            << error;
        if (k >= 0) lists.list[k] = entries;
        testsupport::WriteWholeFile(dir.path() / "ih_codes" / "codes.v01", EncodeCodeLists(lists));
        ASSERT_EQ(LoadCodeLists(), 1);
    }
    // Stores an admission (created on the given day of December 2026) and rebuilds the index.
    std::string Store(const char* name, const char* year, const char* address, int day, const char* place = "",
                      const IH_TAB* base = nullptr) {
        plat::SetTestClock(Day(2026, 12, day));
        auto t = std::make_unique<IH_TAB>();
        if (base)
            *t = *base;
        else
            ClearAdmissionTable(t.get());
        t->identity.state = 0;
        std::snprintf(t->identity.name, sizeof t->identity.name, "%s", name);
        std::snprintf(t->identity.birthPlace, sizeof t->identity.birthPlace, "%s", place);
        std::snprintf(t->identity.birthYear, sizeof t->identity.birthYear, "%s", year);
        std::snprintf(t->identity.birthMonth, sizeof t->identity.birthMonth, "01");
        std::snprintf(t->identity.birthDay, sizeof t->identity.birthDay, "09");
        std::snprintf(t->identity.address, sizeof t->identity.address, "%s", address);
        std::string path;
        ADMISS_FILE_HEAD head;
        MakeAdmissionFileName(&path, &head);
        EXPECT_EQ(WriteAdmissionFile(path, head, *t), 1);
        EXPECT_EQ(RebuildAdmissionIndex(), 1);
        return path;
    }

    testsupport::ScratchDir dir;
    std::unique_ptr<SETTINGS_TYPE> settings;
};

}  // namespace patienttest
