// The archive read-back under the automation, on the test server: the record filter 773 with a
// name prefix, the list 774, the waiting dialog 779 and the fetched recording; "Megszakítás"
// during the fetch; "Admission from CVR-DB" filling the admission dialog 748.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "exam_fixture.h"
#include "holdrix/patients/admission_files.h"
#include "holdrix/patients/admission_roads.h"
#include "holdrix/patients/archive_queries.h"
#include "holdrix/patients/archive_readback.h"
#include "holdrix/patients/archive_settings.h"
#include "holdrix/patients/archive_upload.h"
#include "holdrix/patients/db_journal.h"
#include "holdrix/patients/db_setup.h"
#include "holdrix/patients/sql_literal.h"
#include "holdrix/resources/resource_ids.h"
#include "patient_ui_fixture.h"
#include "test_server.h"

namespace {

namespace fs = std::filesystem;
using testsupport::EXAM_SPEC;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

int SilentBox(const char*, const char*) { return 1; }

class ArchiveReadBackTest : public patienttest::PatientUiTest {
protected:
    void SetUp() override {
        PatientUiTest::SetUp();
        REQUIRE_TEST_SERVER();
        root = testsupport::RootConnect();
        ASSERT_NE(root, nullptr);
        testsupport::ResetTestServer(root);
        SetDbMessageBox(SilentBox);
        DBUseUtf8 = 0;
        // The tree beside the settings record: descriptions, code lists, journal and data.
        for (const char* sub : {"desc", "ih_lst"})
            fs::copy(fs::path(HOLDRIX_SOURCE_DIR) / "runtime" / sub, dir.path() / sub, fs::copy_options::recursive);
        for (const char* sub : {"journal", "data", "RELEASE"}) fs::create_directories(dir.path() / sub);
        std::snprintf(settings->DataPath, sizeof settings->DataPath, "%s/data/", dir.str().c_str());
        // The program's journal beside the ini file of the tree.
        std::snprintf(settings->progPaths.path[kPathIni], kIniStringLength, "%s/PARAMS/Corventa.ini", dir.str().c_str());
        ARCHIVE_SETTINGS s;
        s.station = 7;
        s.port = testsupport::TestServerPort();
        s.passwordBase = "pw";
        s.adminPassword = "adm";
        s.chunkSize = 20000;
        ASSERT_TRUE(WriteArchiveSettings((dir.path() / "archive.ini").string(), s));
        // The program's working folder, as the program runs in RELEASE.
        ASSERT_TRUE(getcwd(oldDir, sizeof oldDir));
        ASSERT_EQ(chdir((dir.path() / "RELEASE").c_str()), 0);
        ASSERT_EQ(ArchiveFirstOfAll(s, (dir.path() / "RELEASE").string(), 1), 0);
        // Two examinations stored: Kovacs Janos and Abel Anna.
        spec.rrBlocks = testsupport::SteadyRrBlocks(200);
        spec.databaseCopy = 1;  // as the transfer uploads them
        Upload(spec, "REC00001-0007.X00");
        EXAM_SPEC other = spec;
        other.name = "Abel Anna";
        other.examinationCode = 2603051200u;
        Upload(other, "REC00002-0007.X00");
    }
    void TearDown() override {
        if (root) mysql_close(root);
        SetDbMessageBox(nullptr);
        if (oldDir[0]) chdir(oldDir);
        PatientUiTest::TearDown();
    }
    void Upload(const EXAM_SPEC& s, const std::string& name) {
        fs::create_directories(dir.path() / "cvr_dbo");
        const std::string recording = testsupport::MakeExamRecording(s);
        const fs::path x = dir.path() / "cvr_dbo" / name;
        std::string ident = x.string();
        ident[ident.size() - 3] = 'I';
        WriteWholeFile(x, recording);
        WriteWholeFile(ident, testsupport::MakeIdentFile(recording, s));
        uploaded[name] = recording;
        std::atomic<std::int16_t> percent{0};
        std::atomic<int> cancel{0};
        ASSERT_EQ(FillToCvrDB(ident.c_str(), &percent, &cancel), 0);
    }
    std::vector<std::string> DataFiles() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path() / "data")) names.push_back(e.path().filename().string());
        return names;
    }
    // Runs a road under the script; the script must have run to its end.
    template <typename Road>
    int Drive(const std::string& script, Road road) {
        std::string error;
        EXPECT_TRUE(plat::SetAutomationScript(script, &error)) << error;
        const int result = road();
        record.clear();
        for (const plat::AutomationEntry& e : plat::TakeAutomationRecord()) record += plat::FormatAutomationEntry(e) + "\n";
        EXPECT_TRUE(plat::AutomationFinished()) << script << "---\n" << record;
        return result;
    }

    std::string record;
    MYSQL* root = nullptr;
    char oldDir[4096] = "";
    EXAM_SPEC spec;
    std::map<std::string, std::string> uploaded;
};

TEST_F(ArchiveReadBackTest, APrefixChoosesTheRecordingThatIsFetchedIntoTheDataFolder) {
    char path[300];
    std::vector<std::string> lines;
    patienttest::g_after = nullptr;
    const int fetched = Drive("dialog 773\nset 1731 kov\nclick 1\ndialog 774\nselect 1748 0\nclick 1\n",
                              [&] { return GetRecordFromDB(owner_, path, sizeof path); });
    ASSERT_EQ(fetched, 1);
    EXPECT_EQ(std::string(path), (dir.path() / "data").string() + "/REC00001-0007.X00");
    std::string file = ReadWholeFile(path);
    // The database copy mark of the head is set as fetched; the rest is what was uploaded.
    ASSERT_EQ(file.size(), uploaded["REC00001-0007.X00"].size());
    EXPECT_EQ(file[132 + 14], 1);
    file[132 + 14] = uploaded["REC00001-0007.X00"][132 + 14];
    EXPECT_TRUE(file == uploaded["REC00001-0007.X00"]);
    EXPECT_EQ(DataFiles(), std::vector<std::string>{"REC00001-0007.X00"});
    for (const char* seen : {"dialog 773", "dialog 774", "end 774 5", "dialog 779", "end 773 5"})
        EXPECT_NE(record.find(seen), std::string::npos) << seen << "\n" << record;
}

// "Megszakítás" while the fetch waits for the server: no file is left in the data folder.
TEST_F(ArchiveReadBackTest, BreakingTheFetchLeavesNoFile) {
    MYSQL* locker = testsupport::RootConnect();
    ASSERT_NE(locker, nullptr);
    ASSERT_TRUE(testsupport::RootQuery(locker, "LOCK TABLES hx_public.XFILE WRITE"));
    std::atomic<bool> done{false};
    std::thread release([&] {
        while (!done && DbReadJob.cancel == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        testsupport::RootQuery(locker, "UNLOCK TABLES");
    });
    char path[300];
    const int fetched = Drive("dialog 773\nclick 1\ndialog 774\nselect 1748 1\nclick 1\ndialog 779\nclick 1\n",
                              [&] { return GetRecordFromDB(owner_, path, sizeof path); });
    done = true;
    release.join();
    mysql_close(locker);
    EXPECT_EQ(fetched, 0);
    EXPECT_EQ(std::string(path), "");
    EXPECT_EQ(DataFiles(), std::vector<std::string>{});
}

// An empty answer or a cancelled list ends the filter as a cancel.
TEST_F(ArchiveReadBackTest, NoRowOrNoChoiceFetchesNothing) {
    char path[300];
    EXPECT_EQ(Drive("dialog 773\nset 1731 zzz\nclick 1\n", [&] { return GetRecordFromDB(owner_, path, sizeof path); }),
              0);
    EXPECT_EQ(Drive("dialog 773\nclick 1\ndialog 774\nclick 1\ndialog 277\nclick 1\nclick 2\n",
                    [&] { return GetRecordFromDB(owner_, path, sizeof path); }),
              0);
    EXPECT_EQ(DataFiles(), std::vector<std::string>{});
}

// "Admission from CVR-DB": the chosen row's admission fills the admission dialog, its
// birth-year item cleared; no recording is fetched.
TEST_F(ArchiveReadBackTest, AdmissionFromTheDatabaseFillsTheAdmissionDialog) {
    UseLists(-1, {});
    const int stored = Drive("dialog 750\nclick 1703\ndialog 773\nset 1731 kov\nclick 1\ndialog 774\nselect 1748 0\n"
                             "click 1\ndialog 748\nuntil 1021 Kovacs Janos\nclick 1\n",
                             [&] { return PatientAdmissionMenu(owner_); });
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(DataFiles(), std::vector<std::string>{});
    int files = 0;
    for (const auto& f : fs::directory_iterator(dir.path() / "adm")) {
        if (f.path().filename().string().find(".S") != 10) continue;
        ++files;
        ADMISS_FILE_HEAD head;
        IH_TAB table;
        ASSERT_EQ(ReadAdmissionFile(f.path().string(), &head, &table), 1);
        EXPECT_STREQ(table.identity.name, "Kovacs Janos");
        EXPECT_STREQ(table.identity.birthYear, "1950");
        EXPECT_EQ(table.birthYearItem.set, 0);
        EXPECT_EQ(table.sex.set, 1);
        EXPECT_EQ(table.dbPatientCode, 4711u);
    }
    EXPECT_EQ(files, 1);
}

}  // namespace
