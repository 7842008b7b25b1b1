// The archive read-back in the program itself, on the test server: a runtime tree set up with
// hx-db, a recording sent with hx-archive, then holdrix headless: command 2490 connects, the
// filter 773 takes a name prefix, the list 774 shows the examination, the waiting dialog 779
// runs while it is fetched, and the fetched recording opens and is analysed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "program_run.h"
#include "scratch_dir.h"
#include "test_server.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadWholeFile;
using testsupport::RunCommand;

std::string Tool(const std::string& line, int* code) {
    return RunCommand(std::string(HOLDRIX_BINARY_DIR) + "/bin/" + line, code);
}

// A fresh server and station 7 of the runtime tree `tree` ("--runtime DIR ") set up on it.
void SetUpStationSeven(const std::string& tree) {
    MYSQL* root = testsupport::RootConnect();
    ASSERT_NE(root, nullptr);
    testsupport::ResetTestServer(root);
    mysql_close(root);
    int code = -1;
    std::string out = Tool("hx-db " + tree + "config Station=7 PasswordBase=pw AdminPassword=adm Port=" +
                               std::to_string(testsupport::TestServerPort()),
                           &code);
    ASSERT_EQ(code, 0) << out;
    out = Tool("hx-db " + tree + "setup", &code);
    ASSERT_EQ(code, 0) << out;
}

TEST(ArchiveProgram, CommandDbReadFetchesAndOpensTheChosenRecording) {
    REQUIRE_TEST_SERVER();
    testsupport::ScratchDir dir;
    const fs::path release = testsupport::InstallRuntimeTree(dir.path());
    const std::string tree = "--runtime '" + dir.str() + "' ";
    ASSERT_NO_FATAL_FAILURE(SetUpStationSeven(tree));
    int code = -1;
    std::string out;

    const fs::path data = dir.path() / "data";
    out = Tool("hx-synthrec --minutes 12 --leads 2 --v-every 9 '" + data.string() + "' PROG0001", &code);
    ASSERT_EQ(code, 0) << out;
    out = Tool("hx-admission set '" + (data / "PROG0001.X00").string() + "' completion=1 'name=Prog Patient' year=1961",
               &code);
    ASSERT_EQ(code, 0) << out;
    out = Tool("hx-archive " + tree + "send '" + (data / "PROG0001.X00").string() + "'", &code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_EQ(out, "check=1 upload=0\n");
    EXPECT_FALSE(fs::exists(data / "PROG0001.X00"));
    out = Tool("hx-archive " + tree + "list --name prog", &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out.substr(0, 2 + 21), "1 Prog Patient         ") << out;

    testsupport::WriteWholeFile(release / "read.script",
                                "timeout 120000\ncommand 2490\ndialog 773\nset 1731 prog\nclick 1\ndialog 774\n"
                                "select 1748 0\nclick 1\ndialog 101\nwait 1500\ncommand 4093\n");
    EXPECT_EQ(testsupport::RunProgram(release, "--script read.script --record record.txt"), 0)
        << ReadWholeFile(release / "program.out") << "\n---\n" << ReadWholeFile(release / "record.txt");
    const std::string record = ReadWholeFile(release / "record.txt");
    // The fetched copy's admission was confirmed before it was sent: it is analysed at once,
    // without the info header asking for the identity the anonymisation blanked.
    for (const char* seen : {"dialog 773", "dialog 774", "end 774 5", "dialog 779", "dialog 101"})
        EXPECT_NE(record.find(seen), std::string::npos) << seen << "\n" << record;
    EXPECT_EQ(record.find("dialog 742"), std::string::npos) << record;
    EXPECT_EQ(record.find("message-box"), std::string::npos) << record;
    const fs::path fetched = data / "PROG0001-0007.X00";
    ASSERT_TRUE(fs::exists(fetched));
    const std::string copy = ReadWholeFile(fetched);
    ASSERT_GT(copy.size(), 132u + 29u);
    EXPECT_EQ(copy[132 + 8], 1);   // a database copy
    EXPECT_EQ(copy[132 + 14], 1);  // marked as read back
    out = Tool("hx-admission show '" + fetched.string() + "'", &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("completion=1"), std::string::npos) << out;
    EXPECT_NE(out.find("DB-"), std::string::npos) << out;  // still anonymised
    const std::string result = ReadWholeFile(data / "PROG0001-0007.Y00");
    ASSERT_FALSE(result.empty());
    EXPECT_EQ(result[0], '3');  // analysed
    EXPECT_TRUE(fs::exists(data / "PROG0001-0007.Q00"));
    out = Tool("hx-ydump '" + (data / "PROG0001-0007.Y00").string() + "'", &code);
    EXPECT_EQ(code, 0) << out;
    const std::string journal = ReadWholeFile(dir.path() / "params" / "journal.txt");
    for (const char* line : {"  -> DB_READ start", "\t__ DB_RD > founded record:<1>", "  -> DB_READ end",
                             "  ->-> anal:<", "  ->-> anal_end"})
        EXPECT_NE(journal.find(line), std::string::npos) << line;
}

// The tools' road: two patients recorded in the same minute, neither with a typed code, are
// both sent and fetched back; two who were typed the same code collide, and the second send
// says on stderr that its recording went to the trouble folder and exits 1.
TEST(ArchiveTools, SameMinuteRecordingsAndATroubleUploadAreTold) {
    REQUIRE_TEST_SERVER();
    testsupport::ScratchDir dir;
    testsupport::InstallRuntimeTree(dir.path());
    const std::string tree = "--runtime '" + dir.str() + "' ";
    ASSERT_NO_FATAL_FAILURE(SetUpStationSeven(tree));
    int code = -1;
    std::string out;

    const fs::path data = dir.path() / "data";
    const struct {
        const char* name;
        const char* every;
        const char* patient;
        const char* typed;
    } recordings[] = {{"TWIN0001", "7", "Elso Beteg", ""}, {"TWIN0002", "9", "Masodik Beteg", ""},
                      {"TWIN0003", "11", "Harmadik Beteg", "77"}, {"TWIN0004", "13", "Negyedik Beteg", "77"}};
    for (const auto& r : recordings) {
        out = Tool(std::string("hx-synthrec --minutes 2 --leads 2 --start 10:30 --v-every ") + r.every + " '" +
                       data.string() + "' " + r.name,
                   &code);
        ASSERT_EQ(code, 0) << out;
        out = Tool("hx-admission set '" + (data / (std::string(r.name) + ".X00")).string() +
                       "' completion=1 'name=" + r.patient + "' patientcode=" + r.typed,
                   &code);
        ASSERT_EQ(code, 0) << out;
    }
    const fs::path errors = dir.path() / "stderr.txt";
    for (const char* name : {"TWIN0001", "TWIN0002", "TWIN0003"}) {
        out = testsupport::RunCommand(std::string(HOLDRIX_BINARY_DIR) + "/bin/hx-archive " + tree + "send '" +
                                          (data / (std::string(name) + ".X00")).string() + "'",
                                      &code, errors);
        EXPECT_EQ(code, 0) << name << ": " << out << ReadWholeFile(errors);
        EXPECT_EQ(out, "check=1 upload=0\n") << name;
        EXPECT_EQ(ReadWholeFile(errors), "") << name;
    }
    out = testsupport::RunCommand(std::string(HOLDRIX_BINARY_DIR) + "/bin/hx-archive " + tree + "send '" +
                                      (data / "TWIN0004.X00").string() + "'",
                                  &code, errors);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(out, "check=1 upload=10001\n");
    const std::string told = ReadWholeFile(errors);
    EXPECT_NE(told.find("hx-archive: The upload of the recording"), std::string::npos) << told;
    EXPECT_NE(told.find("another examination with the same key (patient 77, station 7) is stored already): it was "
                        "moved to"),
              std::string::npos)
        << told;
    EXPECT_TRUE(fs::exists(dir.path() / "cvr_db_trouble" / "TWIN0004.X00"));

    out = Tool("hx-archive " + tree + "list", &code);
    EXPECT_EQ(code, 0) << out;
    for (const char* patient : {"Elso Beteg", "Masodik Beteg", "Harmadik Beteg"})
        EXPECT_NE(out.find(patient), std::string::npos) << patient << "\n" << out;
    const fs::path fetched = dir.path() / "fetched";
    fs::create_directories(fetched);
    for (const char* line : {"1", "2", "3"}) {
        out = Tool("hx-archive " + tree + "fetch " + line + " '" + fetched.string() + "'", &code);
        EXPECT_EQ(code, 0) << out;
    }
    // Each fetched recording is its own: as long as its safety copy, and not the other's.
    for (const char* name : {"TWIN0001", "TWIN0002", "TWIN0003"}) {
        const std::string back = ReadWholeFile(fetched / (std::string(name) + "-0007.X00"));
        const std::string saved = ReadWholeFile(dir.path() / "cvr_db_save" / (std::string(name) + ".X00"));
        ASSERT_FALSE(back.empty()) << name;
        EXPECT_EQ(back.size(), saved.size()) << name;
        // Past the header, info block and admission table the signal is the recording's own.
        EXPECT_TRUE(back.substr(147817) == saved.substr(147817)) << name;
    }
}

// A runtime tree restored without its station serial file draws serial 1 again for a
// recording of the same start minute as one stored under it: the send finds the key held by
// another examination, draws a key past the station's stored serials and archives the
// recording; both are listed and fetched back as their own.
TEST(ArchiveTools, AStationSerialBehindTheDatabaseDrawsAFreeKey) {
    REQUIRE_TEST_SERVER();
    testsupport::ScratchDir dir;
    testsupport::InstallRuntimeTree(dir.path());
    const std::string tree = "--runtime '" + dir.str() + "' ";
    ASSERT_NO_FATAL_FAILURE(SetUpStationSeven(tree));
    const fs::path data = dir.path() / "data", serial = dir.path() / "params" / "archive.serial";
    const fs::path errors = dir.path() / "stderr.txt";
    int code = -1;
    std::string out;
    const struct {
        const char* name;
        const char* every;
        const char* patient;
    } recordings[] = {{"REST0001", "7", "Elso Beteg"}, {"REST0002", "9", "Masodik Beteg"}};
    for (const auto& r : recordings) {
        SCOPED_TRACE(r.name);
        out = Tool(std::string("hx-synthrec --minutes 2 --leads 2 --start 09:00 --v-every ") + r.every + " '" +
                       data.string() + "' " + r.name,
                   &code);
        ASSERT_EQ(code, 0) << out;
        const std::string path = (data / (std::string(r.name) + ".X00")).string();
        out = Tool("hx-admission set '" + path + "' completion=1 'name=" + r.patient + "'", &code);
        ASSERT_EQ(code, 0) << out;
        fs::remove(serial);  // the tree as restored from before its first send
        out = RunCommand(std::string(HOLDRIX_BINARY_DIR) + "/bin/hx-archive " + tree + "send '" + path + "'", &code,
                         errors);
        EXPECT_EQ(code, 0) << out << ReadWholeFile(errors);
        EXPECT_EQ(out, "check=1 upload=0\n");
        EXPECT_EQ(ReadWholeFile(errors), "");
        EXPECT_FALSE(fs::exists(path));
    }
    EXPECT_FALSE(fs::exists(dir.path() / "cvr_db_trouble" / "REST0002.X00"));
    EXPECT_EQ(ReadWholeFile(serial), "2\n");

    out = Tool("hx-archive " + tree + "list", &code);
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    const fs::path fetched = dir.path() / "fetched";
    fs::create_directories(fetched);
    for (const char* line : {"1", "2"}) {
        out = Tool("hx-archive " + tree + "fetch " + line + " '" + fetched.string() + "'", &code);
        EXPECT_EQ(code, 0) << out;
    }
    for (const auto& r : recordings) {
        const std::string back = ReadWholeFile(fetched / (std::string(r.name) + "-0007.X00"));
        const std::string saved = ReadWholeFile(dir.path() / "cvr_db_save" / (std::string(r.name) + ".X00"));
        ASSERT_FALSE(back.empty()) << r.name;
        EXPECT_EQ(back.size(), saved.size()) << r.name;
        EXPECT_TRUE(back.substr(147817) == saved.substr(147817)) << r.name;
    }
}

// The tools name a damaged archive.ini and its fault, exit 1 and touch nothing.
// A recording the archive manager's check does not take is not sent, and send says why and
// exits 1: an admission not confirmed (check 0), a patient marked not researchable (check 0);
// the recording stays in the data folder as it was, and nothing is archived.
TEST(ArchiveTools, ARecordingTheCheckDoesNotTakeIsToldAndNotASuccess) {
    REQUIRE_TEST_SERVER();
    testsupport::ScratchDir dir;
    testsupport::InstallRuntimeTree(dir.path());
    const std::string tree = "--runtime '" + dir.str() + "' ";
    ASSERT_NO_FATAL_FAILURE(SetUpStationSeven(tree));
    const fs::path data = dir.path() / "data", errors = dir.path() / "stderr.txt";
    const struct {
        const char* name;
        const char* admission;
        const char* says;
    } cases[] = {
        {"OPEN0001", "completion=0 'name=Open Patient'", "was not sent: its admission is not complete"},
        {"SHUT0001", "completion=1 consent=1 'name=Shut Patient'", "was not sent: its patient is marked not researchable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int code = -1;
        std::string out = Tool(std::string("hx-synthrec --minutes 2 --leads 2 '") + data.string() + "' " + c.name, &code);
        ASSERT_EQ(code, 0) << out;
        const std::string path = (data / (std::string(c.name) + ".X00")).string();
        out = Tool("hx-admission set '" + path + "' " + c.admission, &code);
        ASSERT_EQ(code, 0) << out;
        const std::string before = ReadWholeFile(path);
        out = RunCommand(std::string(HOLDRIX_BINARY_DIR) + "/bin/hx-archive " + tree + "send '" + path + "'", &code,
                         errors);
        EXPECT_EQ(code, 1) << out << ReadWholeFile(errors);
        EXPECT_EQ(out, "check=0 upload=-\n");
        EXPECT_NE(ReadWholeFile(errors).find("hx-archive: " + path + " " + c.says), std::string::npos)
            << ReadWholeFile(errors);
        EXPECT_TRUE(ReadWholeFile(path) == before) << "the recording was changed";
    }
    int code = -1;
    const std::string listed = Tool("hx-archive " + tree + "list", &code);
    EXPECT_EQ(listed, "") << listed;
}

// The tools' paths and dates, as a user types them: with a relative --runtime the recording
// and fetch's folder are named from the caller's folder and sent and fetched; a file that is
// missing, a folder, empty or no recording is not checked (check=-1, the reason, exit 1, the
// file as it was, nothing saved); a filter date that is no date YYYY[-MM[-DD]] is a usage
// error that lists, fetches and removes nothing (once a date read as no filter at all, so
// "remove 1 --to 2O25" removed the newest examination), and so is a line number that is not
// digits only (once read as far as it went, so "remove ' 1'" removed line 1).
TEST(ArchiveTools, RelativePathsAreTheCallersAndAMalformedDateRemovesNothing) {
    REQUIRE_TEST_SERVER();
    testsupport::ScratchDir dir;
    testsupport::InstallRuntimeTree(dir.path() / "rt");
    ASSERT_NO_FATAL_FAILURE(SetUpStationSeven("--runtime '" + (dir.path() / "rt").string() + "' "));
    const fs::path data = dir.path() / "rt" / "data", errors = dir.path() / "stderr.txt";
    const std::string inDir = "cd '" + dir.str() + "' && " + std::string(HOLDRIX_BINARY_DIR) + "/bin/";
    int code = -1;
    std::string out = Tool("hx-synthrec --minutes 2 --leads 2 '" + data.string() + "' RELA0001", &code);
    ASSERT_EQ(code, 0) << out;
    out = Tool("hx-admission set '" + (data / "RELA0001.X00").string() + "' completion=1 'name=Relativ Utas'", &code);
    ASSERT_EQ(code, 0) << out;

    fs::create_directories(dir.path() / "folder.X00");
    testsupport::WriteWholeFile(dir.path() / "empty.X00", "");
    std::string noise(200000, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    testsupport::WriteWholeFile(dir.path() / "noise.X00", noise);
    const struct {
        const char* file;
        const char* says;
    } refused[] = {
        {"missing.X00", "hx-archive: missing.X00 was not sent: it does not exist\n"},
        {"folder.X00", "hx-archive: folder.X00 was not sent: it is a folder, not a recording\n"},
        {"empty.X00", "hx-archive: empty.X00 was not sent: it is empty\n"},
        {"noise.X00", "hx-archive: noise.X00 was not sent: it is no recording (noise.X00 "},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.file);
        const bool there = fs::is_regular_file(dir.path() / r.file);
        const std::string before = there ? ReadWholeFile(dir.path() / r.file) : "";
        out = RunCommand(inDir + "hx-archive --runtime rt send " + r.file, &code, errors);
        EXPECT_EQ(code, 1);
        EXPECT_EQ(out, "check=-1 upload=-\n");
        EXPECT_NE(ReadWholeFile(errors).find(r.says), std::string::npos) << ReadWholeFile(errors);
        if (there) {
            EXPECT_TRUE(ReadWholeFile(dir.path() / r.file) == before) << "the file was changed";
        }
    }
    EXPECT_EQ(testsupport::FilesEndingIn(dir.path() / "rt" / "cvr_db_save", ".X00"), "");
    out = RunCommand(inDir + "hx-archive --runtime rt send rt/data/RELA0001.X00", &code, errors);
    EXPECT_EQ(code, 0) << ReadWholeFile(errors);
    EXPECT_EQ(out, "check=1 upload=0\n");
    EXPECT_FALSE(fs::exists(data / "RELA0001.X00"));

    const std::string date = "takes a date YYYY[-MM[-DD]] (a year from 1971 to 2099, a real month and day), not ";
    const struct {
        const char* command;
        const char* says;
    } dates[] = {
        {"remove 1 --to 2O25", "--to "}, {"remove 1 --from 12/14/2026", "--from "},
        {"remove 1 --from 2026-1-x", "--from "}, {"remove 1 --from 2026-13-40", "--from "},
        {"remove 1 --to 2026-02-29", "--to "}, {"remove 1 --to 1970", "--to "},
        {"remove 1 --to 20261", "--to "}, {"remove 1 --to 2026-", "--to "},
        {"list --from 2026-13-40", "--from "}, {"fetch 1 . --to 2O25", "--to "},
    };
    for (const auto& d : dates) {
        SCOPED_TRACE(d.command);
        out = RunCommand(inDir + "hx-archive --runtime rt " + d.command, &code, errors);
        EXPECT_EQ(code, 2);
        EXPECT_EQ(out, "");
        const std::string told = ReadWholeFile(errors);
        EXPECT_EQ(told.rfind(std::string("hx-archive: ") + d.says + date, 0), 0u) << told;
    }
    // A line number is digits only: any other N is refused before the database is asked.
    for (const char* line : {"2x", "' 1'", "''", "-1", "1e3", "+1", "99999999999999999999", "0x1"}) {
        for (const std::string command : {"remove ", "fetch "}) {
            SCOPED_TRACE(command + line);
            out = RunCommand(inDir + "hx-archive --runtime rt " + command + line + (command == "fetch " ? " ." : ""),
                             &code, errors);
            EXPECT_EQ(code, 2);
            EXPECT_EQ(out, "");
            const std::string told = ReadWholeFile(errors);
            EXPECT_EQ(told.rfind("hx-archive: " + command.substr(0, command.size() - 1) +
                                     " takes a line number of the list (a whole number, digits only), not ",
                                 0),
                      0u)
                << told;
        }
    }
    EXPECT_EQ(std::count_if(fs::directory_iterator(dir.path()), fs::directory_iterator(),
                            [](const fs::directory_entry& e) { return e.path().extension() == ".X00"; }),
              3);  // nothing fetched
    out = RunCommand(inDir + "hx-archive --runtime rt list --from 1971-01-01 --to 2099-12-31", &code, errors);
    EXPECT_EQ(code, 0) << ReadWholeFile(errors);
    EXPECT_EQ(out.substr(0, 2 + 12), "1 Relativ Utas") << out;  // still there

    // The folder to fetch into is the caller's too.
    fs::create_directories(dir.path() / "fetched");
    out = RunCommand(inDir + "hx-archive --runtime rt fetch 1 fetched", &code, errors);
    EXPECT_EQ(code, 0) << ReadWholeFile(errors);
    EXPECT_EQ(out, "fetched/RELA0001-0007.X00\n");
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "fetched" / "RELA0001-0007.X00"));
}

TEST(ArchiveTools, ADamagedArchiveIniIsNamed) {
    REQUIRE_TEST_SERVER();
    testsupport::ScratchDir dir;
    testsupport::InstallRuntimeTree(dir.path());
    const std::string tree = "--runtime '" + dir.str() + "' ";
    ASSERT_NO_FATAL_FAILURE(SetUpStationSeven(tree));
    const fs::path ini = dir.path() / "params" / "archive.ini", errors = dir.path() / "stderr.txt";
    const fs::path path = dir.path() / "data" / "DAMG0001.X00";
    int code = -1;
    std::string out = Tool("hx-synthrec --minutes 2 --leads 2 '" + path.parent_path().string() + "' DAMG0001", &code);
    ASSERT_EQ(code, 0) << out;
    out = Tool("hx-admission set '" + path.string() + "' completion=1 'name=Hibas Beallitas'", &code);
    ASSERT_EQ(code, 0) << out;
    std::string text = ReadWholeFile(ini);
    const std::size_t port = text.find("Port=");
    ASSERT_NE(port, std::string::npos);
    text.replace(port, text.find('\n', port) - port, "Port=abc");
    testsupport::WriteWholeFile(ini.string(), text);
    const std::string fault = "are damaged: Port=abc is not a number from 1 to 65535.\n";
    out = RunCommand(std::string(HOLDRIX_BINARY_DIR) + "/bin/hx-archive " + tree + "send '" + path.string() + "'",
                     &code, errors);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(out, "");
    std::string told = ReadWholeFile(errors);
    EXPECT_EQ(told.rfind("hx-archive: The archive settings \""), 0u) << told;
    EXPECT_NE(told.find("archive.ini\" " + fault), std::string::npos) << told;
    EXPECT_TRUE(fs::exists(path));
    out = RunCommand(std::string(HOLDRIX_BINARY_DIR) + "/bin/hx-db " + tree + "check", &code, errors);
    EXPECT_EQ(code, 1) << out;
    told = ReadWholeFile(errors);
    EXPECT_EQ(told.rfind("hx-db: The archive settings \""), 0u) << told;
    EXPECT_NE(told.find("archive.ini\" " + fault), std::string::npos) << told;
}

}  // namespace
