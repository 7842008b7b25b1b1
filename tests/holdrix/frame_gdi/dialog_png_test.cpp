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
#include "platform/ui/window.h"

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

// The program's dialogs with the English language library of an installed runtime tree, for
// as long as it lives.
class EnglishDialogs {
public:
    EnglishDialogs() : release_(testsupport::InstallRuntimeTree(dir_.path())), cwd_(release_) {
        Settings = new SETTINGS_TYPE("..\\params\\Corventa.ini");
        loaded_ = LoadLanguageLibrary(1) == 1;
        ResetThreadUi();
        ForgetWindowSurfaces();
        InstallProgramResources();
    }
    ~EnglishDialogs() {
        ResetThreadUi();
        FreeLanguageLibrary();
        delete Settings;
        Settings = nullptr;
    }
    EnglishDialogs(const EnglishDialogs&) = delete;
    EnglishDialogs& operator=(const EnglishDialogs&) = delete;
    bool loaded() const { return loaded_; }

private:
    testsupport::ScratchDir dir_;
    std::filesystem::path release_;
    testsupport::WorkingDir cwd_;
    bool loaded_ = false;
};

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
    const EnglishDialogs english;
    ASSERT_TRUE(english.loaded());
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

// The longest message of each road, as the program words it with long paths, is read whole:
// the box grows with its text, every line of it stands inside its item and the box stays on
// the screen. (The box of the template shows three and a half lines: the end of each was cut.)
TEST(DialogPng, TheMessageBoxShowsTheLongestMessageOfEachRoadWhole) {
    const std::string data = "/home/operator/holdrix/data/";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"qrs-mix-refused",
         "The QRS-mix file \"" + data + "KOVACS_JANOS_20261214.Q00\" is not this analysis's: of its 103447 items, "
         "1882 beats of the analysis find none at their position (the first: beat 51210). It is not shown; the "
         "recording is analysed again, which makes it anew."},
        {"brevel-damage",
         "The Brevel file \"HOLTER_2026_12_14_KOVACS.BRV\" is cut at minute 1412: only the 1411 whole minutes before "
         "it were imported. The Brevel file \"HOLTER_2026_12_14_KOVACS.BRV\" is damaged: 14 of its 1411 minutes cannot "
         "be read whole (minutes 3, 17, 101 to 109, 500, 877, 1200), and the 1 234 567 bytes of signal behind its "
         "minute 1411 cannot be read. The whole minutes were imported as they stand."},
        {"damaged-block",
         "The recording is damaged: the signal block at offset 123456789 is longer than any block the writer makes. "
         "The recording was not changed."},
        {"parameter-file",
         "Params file can't created!\n\"/home/operator/holdrix/PARAMS/parms.dat\" cannot be written: its folder "
         "\"/home/operator/holdrix/PARAMS\" is read-only for this user (error 13)"},
        {"folder-lock",
         "Another run (the import of a recorder) is writing into the folder \"" + data +
             "import/2026-12-14\" now; this one was not started and nothing was changed. Try again when it has ended."},
        {"recording-lock",
         "The recording \"" + data + "KOVACS_JANOS_20261214.X00\" is being analysed by another run; it was not changed."},
        {"leftovers",
         "An analysis or a write-back of this recording was cut short; its temporary files were removed: \"" + data +
             "ytmp.tmp\" \"" + data + "qtmp.tmp\" \"" + data + "xtmp.tmp\".\nThe earlier result \"" + data +
             "KOVACS_JANOS_20261214.Y00\" was put back beside its QRS-mix file.\nThe recording \"" + data +
             "KOVACS_JANOS_20261214.X00\" has a result file without its QRS-mix file \"" + data +
             "KOVACS_JANOS_20261214.Q00\": it is analysed again, which makes it anew."},
        {"printer",
         "Printer DC\nNo printer is set up: the file \"/home/operator/holdrix/params/win.ini\" is missing; its "
         "[windows] section must name one in a line device=NAME,DRIVER,FOLDER (FOLDER: where its PDF files go)."},
        // One word longer than the box is broken inside, never cut.
        {"long-word", "Missing: " + data + "a/very/deep/folder/of/the/archive/that/has/no/blank/in/it/at/all/KOVACS.X00"},
    };
    const EnglishDialogs english;  // the buttons' texts
    ASSERT_TRUE(english.loaded());
    int screenWidth = 0, screenHeight = 0;
    GetScreenSize(&screenWidth, &screenHeight);
    const std::filesystem::path folder = std::filesystem::path(HOLDRIX_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(folder);
    auto squeezed = [](const std::string& text) {
        std::string out;
        for (char c : text)
            if (c != ' ' && c != '\n') out += c;
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png = (folder / ("message_box_" + std::string(c.name) + ".png")).string();
        std::filesystem::remove(png);
        std::string error;
        ASSERT_TRUE(SetAutomationScript("dialog 277\nsnapshot " + png + "\nclick 1\n", &error)) << error;
        std::vector<DRAWN_TEXT> texts;
        WatchDrawnTexts(&texts);
        EXPECT_EQ(ShowMessageBox(nullptr, c.text.c_str(), "Error!", 0), 1);
        WatchDrawnTexts(nullptr);
        ClearAutomationScript();
        ASSERT_TRUE(std::filesystem::exists(png));
        cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
        ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
        const int width = cairo_image_surface_get_width(image), height = cairo_image_surface_get_height(image);
        cairo_surface_destroy(image);
        EXPECT_LE(width, screenWidth);
        EXPECT_LE(height, screenHeight);
        // The message's lines, in order, are its whole text; each stands inside its item.
        std::string lines;
        int lastBottom = 0;
        for (const DRAWN_TEXT& t : texts) {
            const RECT& b = t.box;
            const RECT& v = t.visible;
            EXPECT_TRUE(b.left >= v.left && b.top >= v.top && b.right <= v.right && b.bottom <= v.bottom)
                << "\"" << t.text << "\" at " << b.left << "," << b.top << "-" << b.right << "," << b.bottom
                << " is cut by its item " << v.left << "," << v.top << "-" << v.right << "," << v.bottom;
            EXPECT_LE(b.bottom, height);
            if (t.text == "Error!" || t.text == "OK" || t.text == "Cancel") continue;
            lines += t.text;
            lastBottom = std::max(lastBottom, static_cast<int>(b.bottom));
        }
        EXPECT_EQ(squeezed(lines), squeezed(c.text));
        // The OK button stands below the text's last line, inside the box.
        int okTop = -1;
        for (const DRAWN_TEXT& t : texts)
            if (t.text == "OK") okTop = t.box.top;
        EXPECT_GT(okTop, lastBottom);
        EXPECT_LT(okTop, height);
    }
}

}  // namespace
