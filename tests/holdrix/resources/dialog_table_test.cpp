// The table of the program's dialog templates: every template well formed (ids unique but
// the labels' -1, every item inside its dialog, every edit with a text limit), no template
// id twice, and every dialog the program's code opens present in the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "holdrix/resources/dialog_templates.h"
#include "holdrix/resources/program_resources.h"
#include "holdrix/resources/resource_ids.h"

namespace {

using namespace plat;

TEST(DialogTable, EveryTemplateIsWellFormed) {
    const std::vector<RES_DIALOG>& dialogs = ProgramDialogs();
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(ProgramResourceTable()->dialogCount, static_cast<int>(dialogs.size()));
    std::set<int> templateIds;
    for (const RES_DIALOG& d : dialogs) {
        SCOPED_TRACE("dialog " + std::to_string(d.id));
        EXPECT_TRUE(templateIds.insert(d.id).second) << "template id twice";
        EXPECT_GT(d.itemCount, 0);
        std::set<int> itemIds;
        for (int i = 0; i < d.itemCount; ++i) {
            const RES_DIALOG_ITEM& item = d.items[i];
            SCOPED_TRACE("item " + std::to_string(i) + " id " + std::to_string(item.id));
            if (item.id != IDC_LABEL) EXPECT_TRUE(itemIds.insert(item.id).second) << "item id twice";
            EXPECT_GE(item.x, 0);
            EXPECT_GE(item.y, 0);
            EXPECT_GT(item.cx, 0);
            EXPECT_GT(item.cy, 0);
            EXPECT_LE(item.x + item.cx, d.cx) << "item runs past the dialog's right edge";
            EXPECT_LE(item.y + item.cy, d.cy) << "item runs past the dialog's bottom";
            if (item.kind == kResEdit) EXPECT_GT(item.textLimit, 0) << "edit without a text limit";
            EXPECT_GE(item.kind, kResStatic);
            EXPECT_LE(item.kind, kResGroupBox);
        }
    }
}

// The ids named by `constexpr int NAME = N;` anywhere in the program's sources.
std::map<std::string, int> NamedIds(const std::vector<std::string>& sources) {
    std::map<std::string, int> ids;
    const std::regex definition(R"(constexpr\s+int\s+(\w+)\s*=\s*(\d+)\s*;)");
    for (const std::string& text : sources)
        for (std::sregex_iterator it(text.begin(), text.end(), definition), end; it != end; ++it)
            ids[(*it)[1]] = std::stoi((*it)[2]);
    return ids;
}

// The template argument of every RunDialog/DialogBoxParam call in the program's sources.
TEST(DialogTable, EveryDialogTheProgramOpensHasItsTemplate) {
    const std::filesystem::path root = std::filesystem::path(HOLDRIX_SOURCE_DIR) / "holdrix";
    std::vector<std::string> sources;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        sources.push_back(text.str());
    }
    const std::map<std::string, int> named = NamedIds(sources);
    std::set<int> present;
    for (const RES_DIALOG& d : ProgramDialogs()) present.insert(d.id);

    const std::regex call(R"((RunDialog|DialogBoxParam)\s*\(\s*[^,()]*(\([^()]*\))?[^,()]*,\s*([^,]+),)");
    const std::regex word(R"([A-Za-z_]\w*|\d+)");
    std::set<int> opened;
    for (const std::string& text : sources)
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
            const std::string argument = (*it)[3];
            for (std::sregex_iterator w(argument.begin(), argument.end(), word), wend; w != wend; ++w) {
                const std::string token = w->str();
                if (std::isdigit(static_cast<unsigned char>(token[0])))
                    opened.insert(std::stoi(token));
                else if (auto found = named.find(token); found != named.end())
                    opened.insert(found->second);
            }
        }
    // The scan found the program's dialogs (the message boxes open through a variable).
    EXPECT_GE(opened.size(), 15u);
    for (int id : opened) EXPECT_TRUE(present.count(id)) << "dialog " << id << " is opened but has no template";
    for (int id : {IDD_MESSAGE_ONE, IDD_MESSAGE_TWO, IDD_PATIENT_ID}) EXPECT_TRUE(present.count(id));
}

}  // namespace
