// Read Recorder through the program's own dialogs against a simulated CVR-5 recorder: the
// record list, READ RECORDER, SELECT PATIENT and READ PATIENT DATA while the download runs,
// the rules of each dialog, and what a cancel or a pulled cable leaves in the data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dispatch_fixture.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/patients/admission_files.h"
#include "holdrix/patients/recorder_programming.h"
#include "holdrix/recordings/check_list.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/download_worker.h"
#include "holdrix/recordings/ih_tab.h"
#include "holdrix/recordings/read_flow_dialogs.h"
#include "holdrix/recordings/recorder_download.h"
#include "platform/devices/device_sim.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/paths.h"
#include "tools/recsim/sim_device.h"
#include "tools/recsim/sim_maker.h"

namespace {

namespace fs = std::filesystem;
using namespace dispatchtest;
using Lines = std::vector<std::string>;

// Slow waves with a beat now and then, as a recorder's channels.
SIM_RECORD Waves(std::size_t samples) {
    SIM_RECORD r;
    for (int c = 0; c < 3; ++c) {
        r.channel[c].resize(samples);
        for (std::size_t i = 0; i < samples; ++i) {
            const int beat = static_cast<int>(i % 100);
            int v = 240 + static_cast<int>(8 * ((i / 7 + static_cast<std::size_t>(c)) % 5));
            if (beat >= 40 && beat < 44) v += (beat - 40) * 20;
            r.channel[c][i] = static_cast<std::int16_t>(v);
        }
    }
    r.start[0] = 2026;
    r.start[1] = 12;
    r.start[2] = 11;
    r.start[3] = 8;
    r.start[4] = 30;
    return r;
}

class ReadRecorderTest : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        plat::InstallRecorderSimulator(SimSerialOps(), SimUsbOps());
        setenv(plat::kRecorderSimEnv, SimFolder().c_str(), 1);
        AdmissionMode = 0;
    }
    void TearDown() override {
        unsetenv(plat::kRecorderSimEnv);
        plat::InstallRecorderSimulator(nullptr, nullptr);
        plat::UseRealClock();
        DispatchTest::TearDown();
    }
    std::string SimFolder() const { return (root_ / "sim").string(); }
    void MakeRecorder(int minutes, int rate, int pullAt = -1) {
        SIM_MAKE_OPTIONS o;
        o.kind = StreamKind::Cvr5;
        o.rate = rate;
        o.pullAtPercent = pullAt;
        std::string error;
        ASSERT_TRUE(MakeSimRecorder(SimFolder(), o, {Waves(static_cast<std::size_t>(minutes) * 7500)}, &error)) << error;
    }
    std::vector<std::string> DataFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(root_ / "data")) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string HeaderText(const std::string& path, int offset) {
        FlushMemoryFiles();
        const std::string bytes = testsupport::ReadWholeFile(plat::NativePath(path));
        EXPECT_GT(bytes.size(), 126u) << path;
        return std::string(bytes.c_str() + offset);
    }
};

const char kChooseCvr5[] = "timeout 20000\ncommand 4092\ndialog 741\nselect 1000 0\nclick 1\ndialog 778\nselect 1000 0\nclick 1\n";

// A new patient named while the transfer runs: OK does nothing until "Transfer Done.", then
// the name, the ID and the pacemaker answer are asked for, the recording opens with the
// patient written into it and is analysed.
TEST_F(ReadRecorderTest, ANewPatientIsNamedWhileTheTransferRuns) {
    MakeRecorder(3, 0);
    const std::vector<std::string> before = DataFiles();
    Run(std::string(kChooseCvr5) +
        "dialog 268\nclick 1033\ndialog 274\nclick 1\n"
        "until 1037 Transfer Done.\nclick 1\ndialog 277\nclick 1\n"
        "set 1040 Kovacs Anna\nset 1041 AB-123\nclick 1\ndialog 277\nclick 1\n"
        "check 1052 1\ncheck 1053 1\nclick 1\ndialog 277\nclick 1\n"
        "check 1052 0\nclick 1\n");
    const std::string record = Record();
    EXPECT_NE(record.find("message-box 277 Warning | Need to set the name and the ID!"), std::string::npos) << record;
    EXPECT_EQ(record.find("message-box 277 Warning | Need to set the name and the ID!"),
              record.rfind("message-box 277 Warning | Need to set the name and the ID!"));
    EXPECT_NE(record.find("message-box 277 Warning | Pacemaker present or no present!"), std::string::npos);
    EXPECT_NE(record.find("end 274 1"), std::string::npos);
    const std::vector<std::string> journal = Journal();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "Start Read CVR-5"), journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "End Read CVR-5"), journal.end());
    std::vector<std::string> after = DataFiles();
    ASSERT_EQ(after.size(), before.size() + 1);
    ASSERT_NE(RecordDoc, nullptr);
    EXPECT_EQ(std::string(RecordDoc->path), std::string(DownloadTargetPath));
    EXPECT_EQ(HeaderText(DownloadTargetPath, 25), "Kovacs Anna");
    EXPECT_EQ(HeaderText(DownloadTargetPath, 46), "AB-123");
    EXPECT_EQ(PacemakerPresent.load(), 0);
    EXPECT_EQ(AnalysisRuns.size(), 1u);
    EXPECT_FALSE(fs::exists(root_ / "data" / "x.tr"));
    EXPECT_EQ(DownloadWorker.load(), nullptr);
}

// Old Patient: SELECT PATIENT lists the data folder's recordings; READ PATIENT DATA starts
// from the chosen one with name and ID read-only. An empty folder leaves the patient as it was.
TEST_F(ReadRecorderTest, AnOldPatientComesFromTheDataFolder) {
    MakeRecorder(2, 0);
    std::memset(SelectedPatient, 0, sizeof SelectedPatient);
    std::strcpy(reinterpret_cast<char*>(SelectedPatient + kPidName), "Kept");
    Run(std::string(kChooseCvr5) + "dialog 268\nclick 3\ndialog 275\nclick 1\ndialog 274\nclick 2\n");
    EXPECT_STREQ(reinterpret_cast<const char*>(SelectedPatient + kPidName), "Kept");
    EXPECT_EQ(RecordDoc, nullptr);
    EXPECT_FALSE(fs::exists(root_ / "data" / "x.tr"));

    // A recording of an earlier patient in the folder.
    WriteRecording(root_ / "data" / "01020304.X01");
    {
        std::string bytes = testsupport::ReadWholeFile(root_ / "data" / "01020304.X01");
        std::memcpy(bytes.data() + 25, "Nagy Lajos\0", 11);
        std::memcpy(bytes.data() + 46, "NL-77\0", 6);
        std::memcpy(bytes.data() + 111, "male\0", 5);
        testsupport::WriteWholeFile(root_ / "data" / "01020304.X01", bytes);
    }
    Run(std::string(kChooseCvr5) +
        "dialog 268\nclick 3\ndialog 275\nclick 1\ndialog 274\n"
        "until 1037 Transfer Done.\ncheck 1053 1\nclick 1\n");
    EXPECT_NE(Record().find("end 274 1"), std::string::npos);
    ASSERT_NE(RecordDoc, nullptr);
    EXPECT_EQ(HeaderText(DownloadTargetPath, 25), "Nagy Lajos");
    EXPECT_EQ(HeaderText(DownloadTargetPath, 46), "NL-77");
    EXPECT_EQ(HeaderText(DownloadTargetPath, 111), "male");
}

// A cancel mid-transfer and a pulled cable leave the data folder as it was; the worker stops
// within a second of the cancel. The record takes about 4.5 s at 400 sectors a second, well
// past the cancel about 1.5 s into the transfer (after the worker's 2.3 s wait for a dialog).
TEST_F(ReadRecorderTest, ACancelOrAPulledCableLeavesTheDataFolderAsItWas) {
    MakeRecorder(60, 400);
    const std::vector<std::string> before = DataFiles();
    Run(std::string(kChooseCvr5) + "dialog 268\nclick 1033\ndialog 274\nuntil 1037 Transfer Run.\nwait 3500\nclick 2\n");
    EXPECT_EQ(DataFiles(), before);
    EXPECT_GE(LastCancelStopMs(), 0);
    EXPECT_LT(LastCancelStopMs(), 1000);
    EXPECT_LT(TransferPercent.load(), 100);  // the cancel came mid-transfer
    std::printf("the worker stopped %d ms after the cancel, at %d %%\n", LastCancelStopMs(), TransferPercent.load());
    EXPECT_EQ(AnalysisRuns.size(), 0u);
    EXPECT_EQ(RecordDoc, nullptr);

    MakeRecorder(3, 0, 50);
    Run(std::string(kChooseCvr5) +
        "dialog 268\nclick 1033\ndialog 274\ndialog 277\nclick 1\nuntil 1037 Transfer Break !\nclick 1\nclick 2\n");
    EXPECT_NE(Record().find("The recorder stopped answering; the download failed."), std::string::npos);
    EXPECT_EQ(DataFiles(), before);
    EXPECT_EQ(RecordDoc, nullptr);
}

// An Oka-I recorder that is not there: "Transfer Error !". From then on READ RECORDER takes
// neither New Patient nor Old Patient, and READ PATIENT DATA no OK: only Cancel ends them.
TEST_F(ReadRecorderTest, OnlyCancelEndsTheDialogsAfterATransferError) {
    const std::vector<std::string> before = DataFiles();
    const std::string chooseOka = "timeout 20000\ncommand 4092\ndialog 741\nselect 1000 4\nclick 1\ndialog 268\n";
    Run(chooseOka + "until 1037 Transfer Error !\nclick 1033\nclick 3\nclick 2\n");
    std::string record = Record();
    EXPECT_NE(record.find("end 268 0"), std::string::npos) << record;  // Cancel
    EXPECT_EQ(record.find("dialog 274"), std::string::npos) << record;
    EXPECT_EQ(record.find("dialog 275"), std::string::npos) << record;
    // New Patient while the transfer still runs, then the error: OK does nothing.
    Run(chooseOka + "click 1033\ndialog 274\nuntil 1037 Transfer Error !\nclick 1\nclick 2\n");
    record = Record();
    EXPECT_NE(record.find("end 274 0"), std::string::npos) << record;  // Cancel
    EXPECT_EQ(record.find("end 274 1"), std::string::npos) << record;
    EXPECT_EQ(TransferStatus.load(), kTransferError);
    EXPECT_EQ(DataFiles(), before);
    EXPECT_TRUE(AnalysisRuns.empty());
    EXPECT_EQ(RecordDoc, nullptr);
    EXPECT_EQ(DownloadWorker.load(), nullptr);
}

// Admission mode: the admissions take the place of the read-flow dialogs while the download
// runs. The patient the recorder's entry brings finds its admission by the five fields; an
// entry without one offers the admission list. OK of INFO-HEADER SETTING once "Transfer Done."
// writes the admission into the recording, which is analysed; Cancel in the list cancels the
// download and leaves the data folder as it was.
TEST_F(ReadRecorderTest, InAdmissionModeTheAdmissionsNameThePatient) {
    AdmissionMode = 1;
    // A check list that requires nothing: any admission is complete.
    IH_ADMISS_CHECK_LIST required = DefaultCheckList();
    std::memset(required.required, 0, sizeof required.required);
    std::uint8_t list[kCheckListSize];
    EncodeCheckList(required, list);
    testsupport::WriteWholeFile(root_ / "ih_codes" / "chklst.v01", std::string(reinterpret_cast<char*>(list), sizeof list));
    const auto admit = [](const char* name, const char* place, const char* year) {
        auto t = std::make_unique<IH_TAB>();
        ClearAdmissionTable(t.get());
        std::snprintf(t->identity.name, sizeof t->identity.name, "%s", name);
        std::snprintf(t->identity.birthPlace, sizeof t->identity.birthPlace, "%s", place);
        std::snprintf(t->identity.birthYear, sizeof t->identity.birthYear, "%s", year);
        std::snprintf(t->identity.birthMonth, sizeof t->identity.birthMonth, "01");
        std::snprintf(t->identity.birthDay, sizeof t->identity.birthDay, "09");
        std::string path;
        ADMISS_FILE_HEAD head;
        MakeAdmissionFileName(&path, &head);
        EXPECT_EQ(WriteAdmissionFile(path, head, *t), 1);
        return path;
    };
    admit("Alpha Anna", "Pecs", "1950");
    const std::string beta = admit("Beta Bela", "Gyor", "1960");
    ASSERT_EQ(RebuildAdmissionIndex(), 1);
    const auto patientOf = [](const std::string& path) {
        const std::string bytes = testsupport::ReadWholeFile(plat::NativePath(path));
        IH_TAB t;
        DecodeIhTab(reinterpret_cast<const std::uint8_t*>(bytes.data()) + kIhTabFileOffset, &t);
        return std::make_pair(std::string(t.identity.name), static_cast<int>(t.completionState));
    };
    const std::vector<std::string> before = DataFiles();

    // The recorder was programmed with Beta Bela's admission: its record's entry brings her.
    MakeRecorder(2, 0);
    {
        ADMISS_FILE_HEAD head;
        auto t = std::make_unique<IH_TAB>();
        ASSERT_EQ(ReadAdmissionFile(beta, &head, t.get()), 1);
        std::uint8_t patient[kPatientEntrySize + 1] = {};
        patient[0] = 1;  // entry byte 26: a patient is stored
        BuildRecorderPatientEntry(*t, patient + 1);
        std::fstream memory(SimFolder() + "/memory.bin", std::ios::binary | std::ios::in | std::ios::out);
        memory.seekp(kDirPatientFlag);
        memory.write(reinterpret_cast<const char*>(patient), sizeof patient);
        ASSERT_TRUE(memory.good());
    }
    Run(std::string(kChooseCvr5) + "dialog 776\nuntil 1037 Transfer Done.\nclick 1\n");
    std::string record = Record();
    EXPECT_EQ(record.find("dialog 752"), std::string::npos) << record;
    EXPECT_EQ(record.find("dialog 268"), std::string::npos) << record;
    EXPECT_NE(record.find("end 776 1"), std::string::npos) << record;
    ASSERT_NE(RecordDoc, nullptr) << record;
    EXPECT_EQ(std::string(RecordDoc->path), std::string(DownloadTargetPath));
    EXPECT_EQ(patientOf(DownloadTargetPath), std::make_pair(std::string("Beta Bela"), 1));
    ADMISS_FILE_HEAD head;
    auto stored = std::make_unique<IH_TAB>();
    ASSERT_EQ(ReadAdmissionFile(beta, &head, stored.get()), 1);
    EXPECT_NE(head.firstUseYear, kNeverUsed);  // the admission is marked as used
    EXPECT_EQ(AnalysisRuns.size(), 1u);
    const std::vector<std::string> journal = Journal();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "End Read CVR-5"), journal.end());

    // An entry without a patient: the list; its second line is the earlier admission. (The
    // first recording goes: a read within the same ten seconds takes the same dated name.)
    CloseRecordDocument();
    AnalysisRuns.clear();
    fs::remove(plat::NativePath(DownloadTargetPath));
    MakeRecorder(2, 0);
    Run(std::string(kChooseCvr5) + "dialog 752\nselect 1387 1\nclick 1\ndialog 776\nuntil 1037 Transfer Done.\nclick 1\n");
    record = Record();
    ASSERT_NE(RecordDoc, nullptr) << record;
    EXPECT_EQ(patientOf(DownloadTargetPath), std::make_pair(std::string("Alpha Anna"), 1));
    EXPECT_EQ(AnalysisRuns.size(), 1u);

    // Cancel in the list while the transfer runs: nothing new in the data folder.
    CloseRecordDocument();
    AnalysisRuns.clear();
    fs::remove(plat::NativePath(DownloadTargetPath));
    MakeRecorder(20, 400);
    Run(std::string(kChooseCvr5) + "dialog 752\nuntil 1037 Transfer Run.\nclick 2\n");
    EXPECT_NE(Record().find("end 752 0"), std::string::npos) << Record();
    EXPECT_EQ(DataFiles(), before);
    EXPECT_TRUE(AnalysisRuns.empty());
    EXPECT_EQ(RecordDoc, nullptr);
    EXPECT_EQ(DownloadWorker.load(), nullptr);
}

// The PC clock before 2005: "PC date fault!" and the recorder is not read.
TEST_F(ReadRecorderTest, APcClockBefore2005ReadsNothing) {
    MakeRecorder(1, 0);
    plat::LocalTime t;
    t.year = 2004;
    t.month = 5;
    t.day = 6;
    plat::SetTestClock(t);
    Run("command 4092\ndialog 741\nselect 1000 0\nclick 1\ndialog 277\nclick 1\n");
    std::string record = Record();
    EXPECT_NE(record.find("message-box 277 ERROR | PC date fault!"), std::string::npos) << record;
    EXPECT_EQ(record.find("dialog 778"), std::string::npos);
    Run("command 4092\ndialog 741\nselect 1000 1\nclick 1\ndialog 277\nclick 1\n");
    EXPECT_NE(Record().find("message-box 277 ERROR | PC date fault!"), std::string::npos);
}

// RECORD LIST: OK without a chosen line asks for one and stays.
TEST_F(ReadRecorderTest, TheRecordListAsksForALine) {
    MakeRecorder(1, 0);
    Run("command 4092\ndialog 741\nselect 1000 0\nclick 1\ndialog 778\nclick 1\ndialog 277\nclick 1\nclick 2\n");
    const std::string record = Record();
    EXPECT_NE(record.find("message-box 277 Warning | Please select the record!"), std::string::npos) << record;
    EXPECT_TRUE(Journal() == (Lines{"  -> READREC", "read CVR-5"}));
}

// The cancel's delete: a recovery file that will not go is tried 1 + 10 times, no more.
TEST_F(ReadRecorderTest, TheCancelTriesTheDeleteAtMostElevenTimes) {
    const fs::path stuck = root_ / "data" / "x.tr";
    fs::create_directories(stuck / "inside");
    std::snprintf(DownloadRecoveryPath, sizeof DownloadRecoveryPath, "%s", stuck.string().c_str());
    EXPECT_EQ(CancelRecorderRead(), 1);
    EXPECT_EQ(LastCancelDeleteTries(), 11);
    EXPECT_TRUE(fs::exists(stuck));
    fs::remove_all(stuck);
    testsupport::WriteWholeFile(stuck, "partial");
    EXPECT_EQ(CancelRecorderRead(), 1);
    EXPECT_EQ(LastCancelDeleteTries(), 1);
    EXPECT_FALSE(fs::exists(stuck));
}

}  // namespace
