// The language libraries: loading lang_N by the settings path, their texts and menus,
// and the lookups with a missing or broken library.
#include "holdrix/base/lang_strings.h"

#include <cstdlib>
#include <filesystem>

#include "frame_ui_fixture.h"
#include "holdrix/base/settings.h"
#include "platform/kernel/module.h"
#include "platform/ui/menu.h"
#include "platform/ui/system_message_box.h"
#include "scratch_dir.h"

namespace frametest {
namespace {

namespace fs = std::filesystem;

// Adds a runtime tree, the working folder and the settings to the headless UI, since the language
// libraries are found by way of the settings. Each test starts with no message boxes recorded.
class LangTest : public FrameUiTest {
protected:
    void SetUp() override {
        FrameUiTest::SetUp();
        release_ = testsupport::InstallRuntimeTree(dir_.path());
        cwd_ = std::make_unique<testsupport::WorkingDir>(release_);
        Settings = new SETTINGS_TYPE("..\\params\\Corventa.ini");
        plat::SetMessageBoxEcho(false);
        // Empties the list of shown boxes, so that the tests count only their own.
        plat::TakeShownMessageBoxes();
    }
    // Undoes the set-up from the top down: menus and library first, then the settings, then the
    // working folder, and the base class's UI reset last.
    void TearDown() override {
        DestroyLanguageMenus();
        FreeLanguageLibrary();
        delete Settings;
        Settings = nullptr;
        cwd_.reset();
        plat::SetMessageBoxEcho(true);
        FrameUiTest::TearDown();
    }
    testsupport::ScratchDir dir_;
    fs::path release_;
    std::unique_ptr<testsupport::WorkingDir> cwd_;
};

// Turns DupLangString's result into a string that can be compared. The copy is the caller's to
// free, and a null result becomes "(null)", which keeps a missing text apart from an empty one.
std::string Dup(int id) {
    char* copy = DupLangString(id);
    if (!copy) return "(null)";
    std::string text = copy;
    std::free(copy);
    return text;
}

TEST_F(LangTest, EachLanguageLibraryGivesItsTextsAndMenus) {
    // Languages 1 and 3 are expected to give the same English texts, language 2 Hungarian ones.
    // The first three texts are looked up by number (52, 150, 186); the exit text is read from
    // menu item 4093.
    struct Case {
        int language;
        const char* cancel;
        const char* warning;
        const char* exit;
        const char* extremes;
    } cases[] = {
        {1, "Cancel", "Warning", "E&xit", "Exremes"},
        {2, "Mégse", "Figyelem!", "&Kilépés", "Szélsőértékek"},
        {3, "Cancel", "Warning", "E&xit", "Exremes"},
    };
    for (const Case& c : cases) {
        // Each round loads over the library of the round before, without freeing it in between.
        ASSERT_EQ(LoadLanguageLibrary(c.language), 1) << plat::LastModuleError();
        EXPECT_STREQ(LoadLangString(52), c.cancel);
        EXPECT_EQ(Dup(150), c.warning);
        EXPECT_EQ(Dup(186), c.extremes);
        // An unknown number answers differently by function: null from the duplicating lookup, an
        // empty string from the plain one.
        EXPECT_EQ(Dup(9999), "(null)");
        EXPECT_STREQ(LoadLangString(9999), "");
        LoadLanguageMenus();
        for (plat::HMENU menu : {MainMenu, StartMenu, PreviewMenu, ClassPageMenu}) EXPECT_NE(menu, nullptr);
        EXPECT_EQ(plat::GetMenuItemText(MainMenu, 4093), c.exit);
        EXPECT_EQ(plat::GetMenuState(MainMenu, 4092, 0), static_cast<int>(plat::MF_GRAYED));
        EXPECT_EQ(plat::GetMenuState(StartMenu, 4070, 0), static_cast<int>(plat::MF_GRAYED));
        // GetMenuState gives -1 for an item that is not in the menu, so this only asks whether the
        // item is there.
        EXPECT_NE(plat::GetMenuState(PreviewMenu, 4132, 0), -1);
        EXPECT_NE(plat::GetMenuState(ClassPageMenu, 4064, 0), -1);
        // The next round fills the same four menu variables, so the handles of this language are
        // destroyed first.
        DestroyLanguageMenus();
    }
    EXPECT_TRUE(plat::TakeShownMessageBoxes().empty());
}

TEST_F(LangTest, LanguageOutsideOneToThreeLoadsNothingAndSaysNothing) {
    // The nearest values on either side of the valid range 1 to 3.
    for (int language : {0, 4}) {
        EXPECT_EQ(LoadLanguageLibrary(language), 0);
        EXPECT_EQ(LangInstance, nullptr);
        EXPECT_STREQ(LoadLangString(51), "");
        EXPECT_EQ(Dup(51), "(null)");
        LoadLanguageMenus();
        EXPECT_EQ(MainMenu, nullptr);
    }
    EXPECT_TRUE(plat::TakeShownMessageBoxes().empty());
}

TEST_F(LangTest, BrokenLibraryWarnsAndLeavesTheTextsEmpty) {
    // A working library is loaded first, so that there is a text which could wrongly survive the
    // failed load below.
    ASSERT_EQ(LoadLanguageLibrary(1), 1);
    EXPECT_STREQ(LoadLangString(51), "OK");
    // A file that is no library where the settings put lang_2.
    testsupport::WriteWholeFile(release_ / "lang_2.so", "not a library");
    EXPECT_EQ(LoadLanguageLibrary(2), 0);
    auto shown = plat::TakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "ERROR");
    EXPECT_EQ(shown[0].text, "lang_2 DLL Resource can't loaded !");
    EXPECT_STREQ(LoadLangString(51), "");  // the earlier library's text does not linger
    EXPECT_EQ(Dup(51), "(null)");
}

}  // namespace
}  // namespace frametest
