// The recorder tools as a user runs them, the simulator reached through librecsim.so:
// MIT-BIH records 100 and 119 made three-lead, loaded into a simulated CVR-4 and CVR-5
// recorder, downloaded with hx-recread, dumped sample by sample and analysed; a failed
// download; programming a recorder from an admission file.
#include <gtest/gtest.h>


#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "holdrix/recordings/ih_tab.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";

class RecsimToolTest : public ::testing::Test {
protected:
    testsupport::ScratchDir dir_;
    std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }

    // Output and exit code of a command; stderr into *errors when given.
    std::string Shell(const std::string& command, int* code, std::string* errors = nullptr) const {
        const std::string errorFile = Path("recsim_tool_test.err");
        const std::string output = testsupport::RunCommand(command, code, errorFile);
        if (errors) *errors = testsupport::ReadWholeFile(errorFile);
        return output;
    }
    std::string Trimmed(std::string s) const {
        while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
        return s;
    }
    // hx-analyse's figures without the file name and the time taken.
    std::string Figures(const std::string& recording) {
        int code = 0;
        std::string line = Shell("cd " + dir_.str() + " && " + kBin + "hx-analyse " + recording, &code);
        EXPECT_EQ(code, 0) << recording;
        line = line.substr(line.find(' ') + 1);
        return line.substr(0, line.find(" seconds="));
    }
    // A synthetic four-minute three-lead recording in src/ ("" when it cannot be made).
    std::string FourMinuteRecording() const {
        int code = 0;
        const std::string src = Path("src");
        fs::create_directories(src);
        const std::string source = Trimmed(Shell(kBin + "hx-synthrec --minutes 4 --leads 3 " + src + " syn", &code));
        return code == 0 ? source.substr(0, source.find(' ')) : std::string();
    }
    // A simulated `kind` recorder made from `recording` with `options` (its memory then cut to
    // `memoryShare` of its size) read by hx-recread into data-<kind>: the printed path, the
    // exit code and stderr.
    std::string ReadThroughRecorder(const char* kind, const std::string& recording, const std::string& options,
                                    double memoryShare, int* code, std::string* errors) const {
        const std::string sim = Path(std::string("sim-") + kind);
        const std::string data = Path(std::string("data-") + kind);
        fs::create_directories(data);
        Shell(kBin + "hx-recsim make --kind " + kind + " " + options + " " + sim + " " + recording, code);
        if (*code != 0) return "";
        const std::string memory = sim + "/memory.bin";
        fs::resize_file(memory, static_cast<std::uintmax_t>(static_cast<double>(fs::file_size(memory)) * memoryShare));
        return Trimmed(Shell("HOLDRIX_RECORDER_SIM=" + sim + " " + kBin + "hx-recread " + kind + " " + data, code, errors));
    }
    std::vector<std::string> Files(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(RecsimToolTest, RecordsDownloadedFromBothRecordersEqualTheirSource) {
    int code = 0;
    const std::string mitdb = testsupport::SharedDataDir() + "/mitdb/";
    if (!fs::exists(mitdb + "100.hea")) GTEST_SKIP() << "no MIT-BIH data at " << mitdb;
    for (const char* record : {"100", "119"}) {
        SCOPED_TRACE(record);
        const std::string work = Path(std::string("r") + record);
        fs::create_directories(work + "/conv");
        fs::create_directories(work + "/src");
        ASSERT_TRUE(testsupport::ConvertMitdbRecord(record, work + "/conv"));
        const std::string converted = work + "/conv/" + record + ".X00";
        const std::string source =
            Trimmed(Shell(kBin + "hx-synthrec --from " + converted + " --minutes 30 --leads 3 " + work + "/src three", &code));
        ASSERT_EQ(code, 0);
        const std::string samples = Shell(kBin + "hx-recdump --samples " + source, &code);
        ASSERT_EQ(code, 0);
        ASSERT_EQ(std::count(samples.begin(), samples.end(), '\n'), 30 * 7500);
        const std::string figures = Figures(source);
        for (const char* kind : {"cvr4", "cvr5"}) {
            SCOPED_TRACE(kind);
            const std::string sim = work + "/sim-" + kind;
            const std::string data = work + "/data-" + kind;
            fs::create_directories(data);
            Shell(kBin + "hx-recsim make --kind " + kind + " " + sim + " " + source, &code);
            ASSERT_EQ(code, 0);
            std::string errors;
            const std::string downloaded =
                Trimmed(Shell("HOLDRIX_RECORDER_SIM=" + sim + " " + kBin + "hx-recread " + kind + " " + data, &code, &errors));
            ASSERT_EQ(code, 0) << errors;
            ASSERT_EQ(fs::path(downloaded).parent_path(), fs::path(data));
            EXPECT_TRUE(Shell(kBin + "hx-recdump --samples " + downloaded, &code) == samples);
            EXPECT_EQ(Figures(downloaded), figures);
            const std::string state = Shell(kBin + "hx-recsim state " + sim, &code);
            EXPECT_NE(state.find("sectors read "), std::string::npos);
            EXPECT_EQ(state.find("sectors read 0\n"), std::string::npos);
        }
    }
}

TEST_F(RecsimToolTest, FailedDownloadsSayWhyAndLeaveTheDataFolderAsItWas) {
    int code = 0;
    const std::string recording = FourMinuteRecording();
    ASSERT_FALSE(recording.empty());
    const std::string data = Path("data");
    fs::create_directories(data);
    testsupport::WriteWholeFile(data + "/kept.X00", "an earlier recording");
    std::string errors;
    for (const char* kind : {"cvr4", "cvr5"}) {
        SCOPED_TRACE(kind);
        const std::string sim = Path(std::string("sim-") + kind);
        Shell(kBin + "hx-recsim make --kind " + kind + " --pull-at 60 " + sim + " " + recording, &code);
        ASSERT_EQ(code, 0);
        const std::string out = Shell("HOLDRIX_RECORDER_SIM=" + sim + " " + kBin + "hx-recread " + kind + " " + data, &code, &errors);
        EXPECT_EQ(code, 1);
        EXPECT_EQ(out, "");
        EXPECT_NE(errors.find("The recorder stopped answering"), std::string::npos) << errors;
        EXPECT_EQ(Files(data), std::vector<std::string>{"kept.X00"});
    }
    // No recorder folder at all: the recorder is not connected.
    Shell("HOLDRIX_RECORDER_SIM=" + Path("none") + " " + kBin + "hx-recread cvr5 " + data, &code, &errors);
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors.find("CVR-5 nincs csatlakoztatva!"), std::string::npos) << errors;
    Shell("HOLDRIX_RECORDER_SIM=" + Path("sim-cvr4") + " " + kBin + "hx-recread cvr4 --record 2 " + data, &code, &errors);
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors.find("holds 1 record(s)"), std::string::npos) << errors;
}

TEST_F(RecsimToolTest, ADownloadWithDamagedFramesSaysWhatWasLostAndKeepsTheTime) {
    int code = 0;
    const std::string recording = FourMinuteRecording();
    ASSERT_FALSE(recording.empty());
    const std::string samples = Shell(kBin + "hx-recdump --samples " + recording, &code);
    ASSERT_EQ(code, 0);
    for (const char* kind : {"cvr4", "cvr5"}) {
        SCOPED_TRACE(kind);
        std::string errors;
        const std::string downloaded = ReadThroughRecorder(kind, recording, "--damage 20", 1.0, &code, &errors);
        ASSERT_EQ(code, 0) << errors;
        EXPECT_NE(errors.find("hx-recread: 20 damaged frames (500 samples, 4.0 seconds) could not be read"), std::string::npos)
            << errors;
        // All four minutes are there, and the samples behind the last damaged frame are the
        // source's, line for line (position included).
        const std::string got = Shell(kBin + "hx-recdump --samples " + downloaded, &code);
        ASSERT_EQ(code, 0);
        ASSERT_EQ(std::count(got.begin(), got.end(), '\n'), 4 * 7500);
        const std::size_t tail = samples.size() - 1000;
        EXPECT_EQ(got.substr(got.size() - (samples.size() - tail)), samples.substr(tail));
    }
}

// A recorder whose memory ends inside its record (the simulated memory cut at half, the
// directory entry still giving the whole record): the recording keeps what was read, the
// tool prints it and says the minutes read and the minutes the recorder announced, on
// stderr and in the journal, and exits 1 (no whole download).
TEST_F(RecsimToolTest, ARecordTheRecordersMemoryEndsInsideIsKeptAndToldAsShort) {
    int code = 0;
    const std::string recording = FourMinuteRecording();
    ASSERT_FALSE(recording.empty());
    const std::string samples = Shell(kBin + "hx-recdump --samples " + recording, &code);
    ASSERT_EQ(code, 0);
    for (const char* kind : {"cvr4", "cvr5"}) {
        SCOPED_TRACE(kind);
        const std::string data = Path(std::string("data-") + kind);
        std::string errors;
        const std::string downloaded = ReadThroughRecorder(kind, recording, "", 0.5, &code, &errors);
        EXPECT_EQ(code, 1) << errors;
        ASSERT_EQ(fs::path(downloaded).parent_path(), fs::path(data)) << errors;
        const std::string got = Shell(kBin + "hx-recdump --samples " + downloaded, &code);
        ASSERT_EQ(code, 0);
        const long minutes = static_cast<long>(std::count(got.begin(), got.end(), '\n')) / 7500;
        ASSERT_GE(minutes, 1);
        ASSERT_LT(minutes, 4);
        EXPECT_EQ(got, samples.substr(0, got.size())) << "the minutes read are the source's";
        const std::string told = "The recording keeps the " + std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes") +
                                 " read of the 4 minutes the recorder announced";
        EXPECT_NE(errors.find("hx-recread: The download is short: the recorder's memory ends inside the record"),
                  std::string::npos)
            << errors;
        EXPECT_NE(errors.find(told), std::string::npos) << errors;
        EXPECT_NE(testsupport::ReadWholeFile(data + "/journal.txt").find(told), std::string::npos);
    }
}

// The Brevel memory through hx-recread: a pulled cable leaves nothing in the data folder (no
// "f.tr" that the next read would take for an image to recover); the next read copies the
// memory image whole into a dated 'F' file.
TEST_F(RecsimToolTest, APulledBrevelCableLeavesNothingAndTheNextReadCopiesTheImage) {
    const std::string image = Path("image.bin");
    std::string bytes(200000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
    testsupport::WriteWholeFile(image, bytes);
    const std::string data = Path("data");
    fs::create_directories(data);
    int code = 0;
    std::string errors;
    for (int pull : {10, 50, 90}) {
        SCOPED_TRACE(pull);
        Shell(kBin + "hx-recsim make --kind brevel --pull-at " + std::to_string(pull) + " " + Path("sim") + " " + image, &code);
        ASSERT_EQ(code, 0);
        const std::string out = Shell("HOLDRIX_RECORDER_SIM=" + Path("sim") + " " + kBin + "hx-recread brevel-memory " + data,
                                      &code, &errors);
        EXPECT_EQ(code, 1) << errors;
        EXPECT_EQ(out, "");
        EXPECT_EQ(Files(data), std::vector<std::string>{"journal.txt"});
    }
    Shell(kBin + "hx-recsim make --kind brevel " + Path("sim") + " " + image, &code);
    ASSERT_EQ(code, 0);
    const std::string copied =
        Trimmed(Shell("HOLDRIX_RECORDER_SIM=" + Path("sim") + " " + kBin + "hx-recread brevel-memory " + data, &code, &errors));
    ASSERT_EQ(code, 0) << errors;
    EXPECT_EQ(errors.find("recovered"), std::string::npos) << errors;
    EXPECT_EQ(fs::path(copied).parent_path(), fs::path(data));
    EXPECT_EQ(fs::path(copied).extension().string().substr(0, 2), ".F");
    EXPECT_EQ(Files(data).size(), 2u);  // the image and the journal
    const std::string got = testsupport::ReadWholeFile(copied);
    ASSERT_EQ(got.size(), bytes.size());
    // Bytes 24 and 89 of the header are set by the copy; the rest is the memory's.
    EXPECT_EQ(got.substr(90), bytes.substr(90));
}

TEST_F(RecsimToolTest, ProgrammingFromAnAdmissionFilePrintsBothBlocks) {
    int code = 0;
    const std::string src = Path("src");
    fs::create_directories(src);
    const std::string source = Trimmed(Shell(kBin + "hx-synthrec --minutes 1 --leads 3 " + src + " syn", &code));
    const std::string sim = Path("sim");
    Shell(kBin + "hx-recsim make --kind cvr5 " + sim + " " + source.substr(0, source.find(' ')), &code);
    ASSERT_EQ(code, 0);
    IH_TAB t;
    ClearAdmissionTable(&t);
    std::strcpy(t.identity.name, "Roe Jane");
    std::strcpy(t.identity.birthPlace, "Szeged");
    std::vector<std::uint8_t> file(16 + kIhTabSize, 0);
    EncodeIhTab(t, file.data() + 16);
    testsupport::WriteWholeFile(Path("adm.dat"), std::string(file.begin(), file.end()));
    const std::string out = Shell("HOLDRIX_RECORDER_SIM=" + sim + " " + kBin + "hx-recprogram cvr5 " + Path("adm.dat"), &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(out.find("time block    "), 0u) << out;
    // "Roe Jane" and, at byte 41, "Szeged".
    EXPECT_NE(out.find("patient entry 52 6F 65 20 4A 61 6E 65 00"), std::string::npos) << out;
    EXPECT_NE(out.find("53 7A 65 67 65 64"), std::string::npos) << out;
    const std::string state = Shell(kBin + "hx-recsim state " + sim, &code);
    EXPECT_NE(state.find("patient      526F65204A616E6500"), std::string::npos) << state;
    EXPECT_EQ(state.find("clock        not set"), std::string::npos) << state;
    // A file that is neither an admission nor a recording.
    testsupport::WriteWholeFile(Path("short.dat"), "short");
    std::string errors;
    Shell("HOLDRIX_RECORDER_SIM=" + sim + " " + kBin + "hx-recprogram cvr5 " + Path("short.dat"), &code, &errors);
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors.find("neither an admission file nor a recording"), std::string::npos) << errors;
    // A folder, random bytes or zeros of an admission file's size, zeros of a recording's:
    // refused with the reason, and the recorder keeps the patient it was given.
    std::string random(16 + kIhTabSize, '\0');
    std::uint32_t seed = 99;
    for (char& c : random) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    testsupport::WriteWholeFile(Path("random.dat"), random);
    testsupport::WriteWholeFile(Path("zeros.dat"), std::string(16 + kIhTabSize, '\0'));
    testsupport::WriteWholeFile(Path("zeros.X00"), std::string(kIhTabFileOffset + kIhTabSize + 1000, '\0'));
    const struct {
        std::string path;
        const char* says;
    } refused[] = {{src, "is not a file"},
                   {Path("random.dat"), "holds no admission: "},
                   {Path("zeros.dat"), "holds no admission: it is all zeros; the recorder was not programmed"},
                   {Path("zeros.X00"), "holds no admission: its admission table is all zeros"}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.path);
        Shell("HOLDRIX_RECORDER_SIM=" + sim + " timeout 30 " + kBin + "hx-recprogram cvr5 " + r.path, &code, &errors);
        EXPECT_EQ(code, 1);
        EXPECT_NE(errors.find(r.says), std::string::npos) << errors;
    }
    EXPECT_NE(Shell(kBin + "hx-recsim state " + sim, &code).find("patient      526F65204A616E6500"), std::string::npos);
}

}  // namespace
