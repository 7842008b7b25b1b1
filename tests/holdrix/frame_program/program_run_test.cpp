// The holdrix program itself, started in a scratch copy of the runtime tree with an
// automation script, as scripts/demo runs it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "program_run.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

using testsupport::RunProgram;

TEST(HoldrixProgram, ShippedIdleScriptRunsFromStartToStop) {
    testsupport::ScratchDir dir;
    fs::path release = testsupport::InstallRuntimeTree(dir.path());
    EXPECT_EQ(RunProgram(release, "--script idle.script"), 0) << testsupport::ReadWholeFile(release / "program.out");
    std::string journal = testsupport::ReadWholeFile(dir.path() / "params" / "journal.txt");
    EXPECT_NE(journal.find("W8 start (4.57)"), std::string::npos);
    EXPECT_NE(journal.find("--->   -> EXIT\r\n"), std::string::npos);
    std::string stop = "| | | | | | | W8 stop  | | | | | | | |\r\n";
    ASSERT_GE(journal.size(), stop.size());
    EXPECT_EQ(journal.substr(journal.size() - stop.size()), stop);
}

// A new user admits a patient in the shipped runtime tree: PATIENT ADMISSION, "Admission of
// NEW patient", the admission dialog filled (the year refused once) and OK; the admission file
// and the index are written and hx-admission lists the patient.
TEST(HoldrixProgram, AdmitsANewPatientFromTheMenu) {
    testsupport::ScratchDir dir;
    fs::path release = testsupport::InstallRuntimeTree(dir.path());
    testsupport::WriteWholeFile(release / "admit.script",
                                "command 2453\ndialog 750\nclick 1701\ndialog 748\n"
                                "set 1021 Kiss Péter\nset 1491 Debrecen\nset 1492 1889\nset 1493 5\nset 1494 17\n"
                                "set 1033 Piac utca 20.\nclick 1\ndialog 277\nclick 1\nset 1492 1956\nclick 1\n"
                                "ended 750\ncommand 4093\n");
    EXPECT_EQ(RunProgram(release, "--script admit.script"), 0) << testsupport::ReadWholeFile(release / "program.out");
    int files = 0;
    for (const auto& f : fs::directory_iterator(dir.path() / "adm"))
        if (f.path().filename().string().find(".S") == 10) ++files;
    EXPECT_EQ(files, 1);
    EXPECT_TRUE(fs::exists(dir.path() / "adm" / "adm.idx"));
    int code = -1;
    const std::string listed = testsupport::RunCommand(
        "cd '" + release.string() + "' && " + std::string(HOLDRIX_BINARY_DIR) + "/bin/hx-admission list ..", &code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(listed.find("Kiss P\xC3\xA9ter"), std::string::npos) << listed;
    EXPECT_NE(listed.find("1956517 "), std::string::npos) << listed;
    const std::string journal = testsupport::ReadWholeFile(dir.path() / "params" / "journal.txt");
    EXPECT_NE(journal.find("  -> ADMISSION"), std::string::npos);
}

// A message box that opens after the script's last step has no one to answer it headless:
// the run ends with the time-out's code 1 once the script's timeout has passed (it used to
// wait for ever, a core spinning), and the record and stderr name the box.
TEST(HoldrixProgram, AMessageBoxAfterTheScriptEndedEndsTheRunInsteadOfHanging) {
    testsupport::ScratchDir dir;
    fs::path release = testsupport::InstallRuntimeTree(dir.path());
    fs::remove_all(dir.path() / "data");  // Open Data then says that it cannot read it
    testsupport::WriteWholeFile(release / "late.script", "timeout 2000\ncommand 4091\n");
    EXPECT_EQ(RunProgram(release, "--script late.script --record record.txt"), 1)
        << testsupport::ReadWholeFile(release / "program.out");
    EXPECT_NE(testsupport::ReadWholeFile(release / "program.out")
                  .find("holdrix: automation: dialog 277 opened after the script had ended and nothing answered it"),
              std::string::npos);
    const std::string record = testsupport::ReadWholeFile(release / "record.txt");
    EXPECT_NE(record.find("dialog 277\nmessage-box 277 ERROR | The data folder"), std::string::npos) << record;
    EXPECT_NE(record.find("error dialog 277 opened after the script had ended and nothing answered it\n"),
              std::string::npos)
        << record;
}

// Root passes over file modes: a run drops that power, as an operator's account lacks it
// (setpriv then starts the env command that RunProgram gives).
std::string WithoutPowerOverFileModes() {
    return geteuid() == 0 ? "setpriv --bounding-set=-dac_override,-dac_read_search,-fowner --inh-caps=-all -- env" : "";
}

// A settings folder that cannot be written (params/ and its files read-only, the program run
// by an account that may not override that): every rewrite that fails is said (the journal's
// once), but parms.dat is read as it stands, so the analysis runs and is stored (it used to
// stop every analysis with "Invalid PARMS!", since the file was opened for writing only to be
// read).
TEST(HoldrixProgram, AReadOnlySettingsFolderIsSaidAndTheAnalysisStillRuns) {
    testsupport::ScratchDir dir;
    fs::path release = testsupport::InstallRuntimeTree(dir.path());
    const fs::path params = dir.path() / "params";
    testsupport::WriteWholeFile(release / "first.script", "command 4093\n");
    ASSERT_EQ(RunProgram(release, "--script first.script"), 0) << testsupport::ReadWholeFile(release / "program.out");
    ASSERT_TRUE(fs::exists(params / "parms.dat"));
    int code = -1;
    const std::string bin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";
    const std::string data = (dir.path() / "data").string();
    testsupport::RunCommand(bin + "hx-synthrec --minutes 3 '" + data + "' rec && " + bin + "hx-records tag '" + data +
                                "/rec.X00' Kept 1",
                            &code);
    ASSERT_EQ(code, 0);
    // The operator's own criteria (pacemaker analysis switched): the start writes the defaults
    // over them, which this folder refuses. (A file that holds the defaults is not written.)
    std::string criteria = testsupport::ReadWholeFile(params / "parms.dat");
    ASSERT_EQ(criteria.size(), 92u);
    criteria[82] = static_cast<char>(criteria[82] ^ 1);
    testsupport::WriteWholeFile(params / "parms.dat", criteria);
    std::string before;
    for (const auto& f : fs::directory_iterator(params)) before += f.path().filename().string() + testsupport::ReadWholeFile(f.path());
    ASSERT_EQ(std::system(("chmod -R a-w '" + params.string() + "'").c_str()), 0);
    const int status = RunProgram(release, "--script analyse.script --record record.txt", WithoutPowerOverFileModes());
    std::system(("chmod -R u+w '" + params.string() + "'").c_str());
    const std::string out = testsupport::ReadWholeFile(release / "program.out");
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(fs::exists(dir.path() / "data" / "rec.Y00")) << out;
    EXPECT_EQ(out.find("Invalid PARMS!"), std::string::npos) << out;
    EXPECT_NE(out.find("[ERROR] Params file can't created!"), std::string::npos) << out;
    // Where the file is and why: the folder the account may not write in.
    const std::string folder = fs::absolute(params).lexically_normal().string();
    EXPECT_NE(out.find("\"" + folder + "/parms.dat\" cannot be written: its folder \"" + folder +
                       "\" is read-only for this user (error 5)"),
              std::string::npos)
        << out;
    // The journal beside it cannot take its lines: said once, not line by line.
    const std::string lost = "cannot be written (error 13); its lines are lost";
    EXPECT_NE(out.find(lost), std::string::npos) << out;
    EXPECT_EQ(out.find(lost), out.rfind(lost)) << out;
    std::string after;
    for (const auto& f : fs::directory_iterator(params)) after += f.path().filename().string() + testsupport::ReadWholeFile(f.path());
    EXPECT_EQ(after, before) << "the settings folder changed";
}

// A read-only settings folder without the lock file: the start stops, and the message names
// the file where it is and the real cause (the folder refused the file, error 5), not the
// "not found" of the open that followed.
TEST(HoldrixProgram, ALockFileAReadOnlyFolderRefusesIsToldByItsCause) {
    testsupport::ScratchDir dir;
    fs::path release = testsupport::InstallRuntimeTree(dir.path());
    const fs::path params = dir.path() / "params";
    fs::remove(params / "holdrix.lock");
    testsupport::WriteWholeFile(release / "exit.script", "command 4093\n");
    ASSERT_EQ(std::system(("chmod a-w '" + params.string() + "'").c_str()), 0);
    const int status = RunProgram(release, "--script exit.script", WithoutPowerOverFileModes());
    std::system(("chmod u+w '" + params.string() + "'").c_str());
    const std::string out = testsupport::ReadWholeFile(release / "program.out");
    EXPECT_EQ(status, 1) << out;
    const std::string lock = fs::absolute(params / "holdrix.lock").lexically_normal().string();
    EXPECT_NE(out.find("The lock file \"" + lock + "\" can't be created or opened: Permission denied (error 5)."),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("error 2"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(params / "holdrix.lock"));
}

TEST(HoldrixProgram, ScriptThatCannotBeReadStopsBeforeStartUp) {
    testsupport::ScratchDir dir;
    fs::path release = testsupport::InstallRuntimeTree(dir.path());
    testsupport::WriteWholeFile(release / "bad.script", "jump 12\n");
    EXPECT_EQ(RunProgram(release, "--script bad.script"), 2);
    EXPECT_EQ(RunProgram(release, "--script missing.script"), 2);
    EXPECT_EQ(RunProgram(release, "--other"), 2);
    EXPECT_FALSE(fs::exists(dir.path() / "params" / "journal.txt"));
}

// Headless with no script nothing would ever end the run: the program says so on stderr once
// it is up, with the process id to stop it by, and Ctrl-C (SIGINT) ends it.
TEST(HoldrixProgram, HeadlessWithoutAScriptSaysHowItEnds) {
    testsupport::ScratchDir dir;
    fs::path release = testsupport::InstallRuntimeTree(dir.path());
    testsupport::WriteWholeFile(release / "lsan.supp", "leak:libfontconfig.so\n");
    // A program that never says it is ended after two minutes, and the test fails.
    const std::string command = "cd '" + release.string() +
                                "' && exec timeout 120 env -u DISPLAY LSAN_OPTIONS=suppressions=lsan.supp '" +
                                HOLDRIX_BINARY_DIR + "/bin/holdrix' --headless 2>&1 >/dev/null </dev/null";
    FILE* said = popen(command.c_str(), "r");
    ASSERT_NE(said, nullptr);
    char line[1024] = {};
    bool read = false;  // each line waited for as the program writes it
    while (!read && std::fgets(line, sizeof line, said)) read = std::strstr(line, "running headless") != nullptr;
    long pid = 0;
    const char* kill = std::strstr(line, "kill ");
    if (kill) pid = std::strtol(kill + 5, nullptr, 10);
    if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGINT);
    pclose(said);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(line).rfind("holdrix: running headless with no script: nothing drives the program", 0), 0u)
        << line;
    EXPECT_NE(std::strstr(line, "--script FILE"), nullptr) << line;
    EXPECT_GT(pid, 0) << line;
}

}  // namespace

// The record that can't be written (its name a folder) is said with its reason, exit 1, and
// leaves no temporary file behind; a script larger than any file of the station is refused
// by its size, unread, before the program starts (exit 2).
TEST(HoldrixProgram, ARecordThatCantBeWrittenLeavesNothingAndAHugeScriptIsRefusedUnread) {
    testsupport::ScratchDir dir;
    fs::path release = testsupport::InstallRuntimeTree(dir.path());
    fs::create_directories(release / "record");
    EXPECT_EQ(RunProgram(release, "--script idle.script --record record"), 1)
        << testsupport::ReadWholeFile(release / "program.out");
    EXPECT_NE(testsupport::ReadWholeFile(release / "program.out")
                  .find("holdrix: cannot write the record: record is a folder, not a file"),
              std::string::npos)
        << testsupport::ReadWholeFile(release / "program.out");
    for (const auto& f : fs::directory_iterator(release))
        EXPECT_EQ(f.path().filename().string().rfind("record.tmp", 0), std::string::npos) << f.path();

    testsupport::WriteWholeFile(release / "huge.script", "");
    fs::resize_file(release / "huge.script", std::uintmax_t{1} << 31);
    EXPECT_EQ(RunProgram(release, "--script huge.script"), 2);
    EXPECT_NE(testsupport::ReadWholeFile(release / "program.out")
                  .find("holdrix: automation script huge.script is 2147483648 bytes: more than any file of the "
                        "station holds (2147483647 at most); it was not read"),
              std::string::npos)
        << testsupport::ReadWholeFile(release / "program.out");
}
