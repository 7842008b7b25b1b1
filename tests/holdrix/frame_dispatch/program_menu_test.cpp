// The holdrix program run headless with a script that chooses every menu command of the four
// menus with no record open: the commands that need a record do nothing, the others open
// their dialogs (answered by the script) and write their journal lines; Exit ends the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_run.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

using testsupport::RunProgram;

std::vector<std::string> CommandLines(const std::string& journal) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while ((at = journal.find("--->   -> ", at)) != std::string::npos) {
        at += 5;
        std::size_t end = journal.find("\r\n", at);
        lines.push_back(journal.substr(at, end - at));
        at = end;
    }
    return lines;
}

TEST(HoldrixMenus, EveryMenuCommandWithoutARecordRunsOrIsRefused) {
    testsupport::ScratchDir dir;
    fs::path release = testsupport::InstallRuntimeTree(dir.path());
    std::string script = "timeout 5000\n";
    // Commands that open a dialog, with the answer that closes it.
    const struct {
        int id;
        const char* answer;
    } dialogs[] = {
        {4092, "dialog 741\nclick 2\n"}, {4091, "dialog 744\nclick 2\n"}, {4090, "dialog 1536\nclick 2\n"},
        {4133, "dialog 263\nclick 2\n"}, {4140, "dialog 751\nclick 2\n"}, {4070, "dialog 777\nclick 2\n"},
        {4138, "dialog 281\nclick 1\n"}, {4052, "dialog 277\nclick 1\n"},
    };
    for (const auto& d : dialogs) script += "command " + std::to_string(d.id) + "\n" + d.answer;
    // Every other item of the main, preview, start-up and class-page menus.
    const int others[] = {4094, 4097, 4096, 4101, 4098, 4099, 4100, 4102, 4126, 4121, 4123, 4134, 4136, 4108,
                          4104, 4105, 4106, 4107, 4127, 4128, 4013, 4014, 4109, 4110, 4015, 4020, 4060, 4085,
                          4086, 4087, 4114, 4042, 4056, 4043, 4030, 4031, 4032, 4033, 4034, 4039, 4035, 4036,
                          4037, 4038, 4135, 4130, 4137, 4131, 4132, 4073, 4074, 4075, 4079, 4116, 4117, 4118,
                          4062, 4063, 4065, 4066, 4119, 4120, 4064};
    for (int id : others) script += "command " + std::to_string(id) + "\n";
    script += "wait 600\ncommand 4093\n";
    testsupport::WriteWholeFile(release / "menus.script", script);

    EXPECT_EQ(RunProgram(release, "--script menus.script"), 0) << testsupport::ReadWholeFile(release / "program.out");
    std::string journal = testsupport::ReadWholeFile(dir.path() / "params" / "journal.txt");
    // The preview's own commands need no record: they only page the (empty) preview.
    const std::vector<std::string> expected = {
        "  -> AC",     "  -> SERVICE", "  -> HELP",   "  -> REPORT_CLOSE", "  -> P_SUMM", "  -> P_TREND",
        "  -> P_EXTR", "  -> P_HRVT",  "  -> P_ST",   "  -> P_HRVF",       "  -> P_PM",   "  -> P_EVENT",
        "  -> P_FD",   "  -> QRXMIX_CLOSE", "  -> EXIT"};
    EXPECT_EQ(CommandLines(journal), expected) << journal;
    EXPECT_EQ(journal.find("anal"), std::string::npos);  // no analysis was started
    std::string stop = "| | | | | | | W8 stop  | | | | | | | |\r\n";
    ASSERT_GE(journal.size(), stop.size());
    EXPECT_EQ(journal.substr(journal.size() - stop.size()), stop);
}

}  // namespace
