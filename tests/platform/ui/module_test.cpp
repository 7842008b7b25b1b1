// Loading resource modules by the names the program writes: ".dll" becomes ".so", the
// settings path first, then the program's own folder; a module without a resource table
// or a file that is no module is refused.
#include <filesystem>

#include "platform/kernel/module.h"
#include "scratch_dir.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

namespace fs = std::filesystem;

TEST_F(UiTest, ModuleNamesMapToSharedModules) {
    testsupport::ScratchDir dir;
    fs::create_directories(dir.path() / "RELEASE");
    fs::create_directories(dir.path() / "work");
    testsupport::WorkingDir cwd(dir.path() / "work");
    std::string beside = ProgramFolder() + "lang_1.so";
    ASSERT_TRUE(fs::exists(beside)) << "the language libraries are built beside the test programs";
    // Not at the settings path: the program's folder.
    EXPECT_EQ(ModulePathFor("..\\RELEASE\\lang_1.dll"), beside);
    EXPECT_EQ(ModulePathFor("..\\RELEASE\\LANG_1.DLL"), beside);
    // At the settings path (the name found ignoring case): that file.
    testsupport::WriteWholeFile(dir.path() / "RELEASE" / "Lang_1.so", "x");
    EXPECT_EQ(ModulePathFor("..\\release\\lang_1.dll"), "../RELEASE/Lang_1.so");
    testsupport::WriteWholeFile(dir.path() / "work" / "lang_9.so", "x");
    EXPECT_EQ(ModulePathFor("lang_9.dll"), "./lang_9.so");
    // Nowhere: the translated name, which then fails to load.
    EXPECT_EQ(ModulePathFor("..\\RELEASE\\lang_7.dll"), "../RELEASE/lang_7.so");
    EXPECT_EQ(LoadModule("..\\RELEASE\\lang_7.dll"), nullptr);
    EXPECT_FALSE(LastModuleError().empty());
}

TEST_F(UiTest, LanguageLibrariesLoadAndOthersAreRefused) {
    HINSTANCE hungarian = LoadLibrary("lang_2.dll");
    ASSERT_NE(hungarian, nullptr) << LastModuleError();
    char text[32];
    EXPECT_GT(LoadString(hungarian, 52, text, sizeof text), 0);
    EXPECT_STREQ(text, "Mégse");
    EXPECT_NE(FindMenuTemplate(hungarian, 105), nullptr);
    EXPECT_EQ(FindDialogTemplate(hungarian, 277), nullptr);  // dialogs are the program's own
    EXPECT_TRUE(FreeLibrary(hungarian));
    EXPECT_FALSE(FreeLibrary(GetModuleHandle(nullptr)));  // the program module stays
    EXPECT_EQ(LoadLibrary("libc.so.6"), nullptr);          // a module without a resource table
    testsupport::ScratchDir dir;
    testsupport::WriteWholeFile(dir.path() / "lang_1.so", std::string(64, '\x7f'));
    EXPECT_EQ(LoadLibrary((dir.path() / "lang_1.dll").string().c_str()), nullptr);  // no module at all
}

}  // namespace
}  // namespace uitest
