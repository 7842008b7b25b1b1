// The program's dialogs as the operator sees them: the "PATIENT ID" dialog drawn in the loop
// and saved by the automation's snapshot shows every label (they all share id -1), its
// heading and the identity in its edits; the read-flow dialogs show their language texts; the
// script's save box shows its caption and its whole question.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/settings.h"
#include "holdrix/recordings/ih_tab.h"
#include "holdrix/recordings/patient_id_dialog.h"
#include "holdrix/recordings/read_flow_dialogs.h"
#include "scratch_dir.h"
#include "holdrix/resources/dialog_templates.h"
#include "holdrix/resources/program_resources.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/gdi/text_watch.h"
#include "platform/gdi/window_paint.h"
#include "platform/ui/automation.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"

namespace {

using namespace plat;

// Whether the PNG has a dark (text) pixel inside the rectangle.
bool DarkPixelIn(cairo_surface_t* png, const RES_DIALOG_ITEM& item) {
    const int stride = cairo_image_surface_get_stride(png);
    const unsigned char* data = cairo_image_surface_get_data(png);
    for (int y = item.y; y < item.y + item.cy; ++y)
        for (int x = item.x; x < item.x + item.cx; ++x) {
            std::uint32_t p;
            std::memcpy(&p, data + y * stride + x * 4, 4);
            if (((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80) return true;
        }
    return false;
}

TEST(DialogPng, ThePatientIdDialogShowsEveryLabel) {
    ResetThreadUi();
    ForgetWindowSurfaces();
    InstallProgramResources();
    const std::filesystem::path folder = std::filesystem::path(HOLDRIX_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(folder);
    const std::string png = (folder / "patient_id_dialog.png").string();
    std::filesystem::remove(png);
    std::uint8_t block[kIdentityBlockSize] = {};
    std::memcpy(block + 1, "Kovacs Anna", 11);
    std::memcpy(block + 145, "Pecs", 4);
    PatientIdBlock = block;
    std::string error;
    ASSERT_TRUE(SetAutomationScript("dialog 759\nsnapshot " + png + "\nclick 2\n", &error)) << error;
    RunDialog(GetModuleHandle(nullptr), IDD_PATIENT_ID, nullptr, PatientIdDlgProc);
    PatientIdBlock = nullptr;
    ClearAutomationScript();
    ASSERT_TRUE(std::filesystem::exists(png));
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(image);
    const RES_DIALOG* dialog = nullptr;
    for (const RES_DIALOG& d : ProgramDialogs())
        if (d.id == IDD_PATIENT_ID) dialog = &d;
    ASSERT_NE(dialog, nullptr);
    int labels = 0;
    for (int i = 0; i < dialog->itemCount; ++i) {
        const RES_DIALOG_ITEM& item = dialog->items[i];
        if (item.kind != kResStatic) continue;
        ++labels;
        EXPECT_TRUE(DarkPixelIn(image, item)) << "label \"" << item.text << "\" not drawn";
    }
    EXPECT_EQ(labels, 8);  // the heading and seven labels
    // The edits show the identity.
    EXPECT_TRUE(DarkPixelIn(image, dialog->items[2]));
    cairo_surface_destroy(image);
    ResetThreadUi();
}

// The read-flow dialogs with the English language library: every label and button shows
// its text (the marks of its letters underlined, as the images in test-output show).
TEST(DialogPng, TheReadFlowDialogsShowTheirLanguageTexts) {
    testsupport::ScratchDir dir;
    const auto release = testsupport::InstallRuntimeTree(dir.path());
    testsupport::WorkingDir cwd(release);
    Settings = new SETTINGS_TYPE("..\\params\\Corventa.ini");
    ASSERT_EQ(LoadLanguageLibrary(1), 1);
    ResetThreadUi();
    ForgetWindowSurfaces();
    InstallProgramResources();
    const std::filesystem::path folder = std::filesystem::path(HOLDRIX_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(folder);
    const struct {
        int id;
        DLGPROC proc;
    } dialogs[] = {{IDD_READ_PATIENT_DATA, ReadPatientDataDlgProc},
                   {IDD_READ_RECORDER, ReadRecorderDlgProc},
                   {IDD_SELECT_PATIENT, SelectPatientDlgProc},
                   {IDD_IMPORT_DATA, ImportDataDlgProc}};
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.id);
        const std::string png = (folder / ("read_flow_" + std::to_string(d.id) + ".png")).string();
        std::filesystem::remove(png);
        std::string error;
        ASSERT_TRUE(SetAutomationScript("dialog " + std::to_string(d.id) + "\nsnapshot " + png + "\nclose\n", &error))
            << error;
        RunDialog(GetModuleHandle(nullptr), d.id, nullptr, d.proc);
        ClearAutomationScript();
        cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
        ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
        cairo_surface_flush(image);
        const RES_DIALOG* dialog = nullptr;
        for (const RES_DIALOG& t : ProgramDialogs())
            if (t.id == d.id) dialog = &t;
        ASSERT_NE(dialog, nullptr);
        int texts = 0;
        for (int i = 0; i < dialog->itemCount; ++i) {
            const RES_DIALOG_ITEM& item = dialog->items[i];
            if ((item.kind != kResStatic && item.kind != kResButton) || !item.text[0] || item.text == std::string(" ")) continue;
            ++texts;
            EXPECT_TRUE(DarkPixelIn(image, item)) << "\"" << item.text << "\" not drawn";
        }
        EXPECT_GE(texts, 3);
        cairo_surface_destroy(image);
    }
    ResetThreadUi();
    FreeLanguageLibrary();
    delete Settings;
    Settings = nullptr;
}

// The save box of the script editor, its own texts on it: the caption on the first line,
// the question under it and the three buttons, each text whole inside its item.
TEST(DialogPng, TheScriptSaveBoxShowsItsCaptionAndItsWholeQuestion) {
    ResetThreadUi();
    ForgetWindowSurfaces();
    InstallProgramResources();
    const std::filesystem::path folder = std::filesystem::path(HOLDRIX_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(folder);
    const std::string png = (folder / "script_save_box.png").string();
    std::filesystem::remove(png);
    std::string error;
    ASSERT_TRUE(SetAutomationScript("dialog " + std::to_string(IDD_PRG_SAVE) + "\nsnapshot " + png + "\nclick 2\n", &error))
        << error;
    std::vector<DRAWN_TEXT> texts;
    WatchDrawnTexts(&texts);
    RunDialog(GetModuleHandle(nullptr), IDD_PRG_SAVE, nullptr, [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_INITDIALOG) return 1;
        if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 0);
        return 0;
    });
    WatchDrawnTexts(nullptr);
    ClearAutomationScript();
    ASSERT_TRUE(std::filesystem::exists(png));
    std::vector<std::string> shown;
    for (const DRAWN_TEXT& t : texts) {
        shown.push_back(t.text);
        const RECT& b = t.box;
        const RECT& v = t.visible;
        EXPECT_TRUE(b.left >= v.left && b.top >= v.top && b.right <= v.right && t.baseline < v.bottom)
            << "\"" << t.text << "\" at " << b.left << "," << b.top << "-" << b.right << "," << b.bottom
            << " is cut by its item " << v.left << "," << v.top << "-" << v.right << "," << v.bottom;
    }
    for (const char* want : {"Saveing", "Save the program under its name, or under a new one?", "Save", "Save As", "Cancel"})
        EXPECT_NE(std::find(shown.begin(), shown.end(), want), shown.end()) << want;
    ResetThreadUi();
}

}  // namespace
