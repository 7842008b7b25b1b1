// The English interface speaks English: the English language module's strings and menus, the
// program's dialog templates, and the texts the program's code shows hold no Hungarian text.
// Hungarian texts live in the language modules; the few the code itself holds are shown only
// on a Hungarian station (Language 2), before or beside the language module.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "holdrix/resources/language_texts.h"
#include "holdrix/resources/dialog_templates.h"

namespace {

using namespace plat;

// A text a reader takes for Hungarian: one of the language's accented letters, or one of its
// words the program's Hungarian texts use without accents.
bool LooksHungarian(const std::string& text) {
    static const char* const kLetters[] = {"á", "é", "í", "ó", "ö", "ő", "ú", "ü", "ű",
                                           "Á", "É", "Í", "Ó", "Ö", "Ő", "Ú", "Ü", "Ű"};
    for (const char* letter : kLetters)
        if (text.find(letter) != std::string::npos) return true;
    static const std::regex kWords(R"(\b(Figyelem|HIBA|Hiba|Megse|Mentes|Kilepes|felvetel|Felvetel|Adatbazis|beteg)\b)");
    return std::regex_search(text, kWords);
}

TEST(EnglishInterface, TheEnglishModulesStringsAndMenusHoldNoHungarianText) {
    const LANGUAGE_TEXTS& english = EnglishTexts();
    ASSERT_GT(english.stringCount, 250);
    for (int i = 0; i < english.stringCount; ++i)
        EXPECT_FALSE(LooksHungarian(english.strings[i].text)) << "string " << english.strings[i].id << ": "
                                                              << english.strings[i].text;
    for (int m = 0; m < english.menuCount; ++m)
        for (int i = 0; i < english.menus[m].itemCount; ++i) {
            const RES_MENU_ITEM& item = english.menus[m].items[i];
            if (item.text) {
                EXPECT_FALSE(LooksHungarian(item.text)) << "menu item " << item.id << ": " << item.text;
            }
        }
    // The toolbar's hover labels are among them (the QRS-mix and import buttons).
    auto text = [&](int id) -> std::string {
        for (int i = 0; i < english.stringCount; ++i)
            if (english.strings[i].id == id) return english.strings[i].text;
        return "";
    };
    EXPECT_EQ(text(385), "QRS classification");
    EXPECT_EQ(text(378), "Import recording");
    EXPECT_EQ(text(150), "Warning");
}

TEST(EnglishInterface, TheDialogTemplatesHoldNoHungarianText) {
    for (const RES_DIALOG& d : ProgramDialogs()) {
        if (d.caption) {
            EXPECT_FALSE(LooksHungarian(d.caption)) << "dialog " << d.id << ": " << d.caption;
        }
        for (int i = 0; i < d.itemCount; ++i)
            if (d.items[i].text) {
                EXPECT_FALSE(LooksHungarian(d.items[i].text)) << "dialog " << d.id << " item " << d.items[i].id << ": "
                                                              << d.items[i].text;
            }
    }
}

// Every string literal of the program's code outside the language tables, comments left out.
TEST(EnglishInterface, TheProgramsCodeShowsNoHungarianTextButOnAHungarianStation) {
    // The literals a Hungarian station alone shows, each beside its English one: the stops
    // before the language module is loaded, the missing help file and the archive filter's
    // labels (chosen by the station's Language).
    const std::vector<std::string> hungarianStationOnly = {
        "\"W8 már fut a számítógépen!\"", "Hungarian() ? \"Figyelem!\"", "\"HELP fájl hiányzik!\", \"Figyelem!\"",
        "const FilterLabels hungarian{"};
    const std::filesystem::path root = std::filesystem::path(HOLDRIX_SOURCE_DIR) / "holdrix";
    const std::regex literal(R"("(?:[^"\\\n]|\\.)*")");
    int files = 0;
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        const std::string name = entry.path().filename().string();
        if (ext != ".cpp" && ext != ".h" && ext != ".inc") continue;
        // The language tables: both languages' columns.
        if (name == "string_texts.inc" || name == "menu_texts.inc") continue;
        ++files;
        std::ifstream in(entry.path());
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            const std::string code = line.substr(0, line.find("//"));
            bool allowed = false;
            for (const std::string& a : hungarianStationOnly) allowed = allowed || code.find(a) != std::string::npos;
            if (allowed) continue;
            for (std::sregex_iterator it(code.begin(), code.end(), literal), end; it != end; ++it)
                if (LooksHungarian(it->str())) found.push_back(name + ":" + std::to_string(number) + ": " + it->str());
        }
    }
    EXPECT_GT(files, 200);
    EXPECT_TRUE(found.empty()) << [&] {
        std::string all;
        for (const std::string& f : found) all += f + "\n";
        return all;
    }();
}

}  // namespace
