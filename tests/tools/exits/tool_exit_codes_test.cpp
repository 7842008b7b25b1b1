// Every tool that prints an error exits non-zero: a table of the tools over damaged inputs
// made from one small synthetic recording, analysed once for the suite. Each case asserts
// the exit code, the words of the error and that its input files were left as they were.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";

void PutU32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

class ToolExitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testsupport::ScratchDir;
        const fs::path made = dir_->path() / "made";
        fs::create_directories(made);
        const int status = std::system(("cd '" + made.string() + "' && '" + kBin + "hx-synthrec' --minutes 2 . rec >/dev/null && '" +
                                        kBin + "hx-analyse' rec.X00 >/dev/null 2>&1 && '" + kBin +
                                        "hx-synthrec' --minutes 1 . one >/dev/null")
                                           .c_str());
        ready_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(ready_) << "the synthetic recording was not made and analysed"; }

    // A folder `name` holding the analysed recording, with `y` as its result file when given.
    static fs::path Folder(const std::string& name, const std::string* y = nullptr) {
        const fs::path folder = dir_->path() / name;
        fs::create_directories(folder);
        for (const char* file : {"rec.X00", "rec.Y00", "rec.Q00"})
            fs::copy_file(dir_->path() / "made" / file, folder / file, fs::copy_options::overwrite_existing);
        if (y) testsupport::WriteWholeFile(folder / "rec.Y00", *y);
        return folder;
    }
    static std::string Made(const char* file) { return testsupport::ReadWholeFile(dir_->path() / "made" / file); }

    static inline testsupport::ScratchDir* dir_ = nullptr;
    static inline bool ready_ = false;
};

TEST_F(ToolExitTest, EveryToolExitsNonZeroAfterAnErrorItPrints) {
    const std::string y = Made("rec.Y00");
    std::string sectionsOutside = y, cutInsideTheBeatList = y.substr(0, 3000);
    PutU32(sectionsOutside, 173, 0xFFFFFFFFu);  // the spectra section
    PutU32(sectionsOutside, 181, 0xFFFFFFFFu);  // the extremes section
    std::string junk = Made("rec.X00");
    PutU32(junk, 14, 100);  // the first signal block inside the header
    const fs::path outside = Folder("outside", &sectionsOutside), cut = Folder("cut", &cutInsideTheBeatList);
    const fs::path other = dir_->path() / "other";
    fs::create_directories(other);
    testsupport::WriteWholeFile(other / "junk.X00", junk);
    testsupport::WriteWholeFile(other / "p.prg", "not a program");
    const fs::path recorderData = dir_->path() / "recorder-data";
    fs::create_directories(recorderData);
    const std::string o = other.string(), out = outside.string(), c = cut.string();
    const struct {
        const char* name;
        std::string command;
        std::string says;
    } cases[] = {
        {"hx-recdump over a recording that cannot be read", "hx-recdump " + o + "/junk.X00",
         "[ERROR] The recording \"" + o + "/junk.X00\" cannot be read."},
        {"hx-report --list over result sections outside the file", "hx-report --list " + out + "/rec.X00",
         "hx-report: " + out + "/rec.X00's result file cannot be read: "},
        {"hx-report --list over a result cut inside its beat list", "hx-report --list " + c + "/rec.X00",
         "the beat list's offsets do not describe whole blocks inside the file"},
        {"hx-screen over result sections outside the file", "hx-screen " + out + "/rec.X00 6 " + o + "/s.png",
         "hx-screen: " + out + "/rec.X00's result file cannot be read: "},
        {"hx-script run over a cut result", "hx-script run " + o + "/p.prg " + c + "/rec.X00",
         "hx-script: " + c + "/rec.X00's result file cannot be read: "},
        {"hx-analyse --reanalyse event over result sections outside the file",
         "hx-analyse --reanalyse event " + out + "/rec.X00", "cannot be re-analysed: "},
        {"hx-analyse --reanalyse class over a cut result", "hx-analyse --reanalyse class " + c + "/rec.X00",
         "cannot be re-analysed: "},
        {"hx-detect over a recording that cannot be read", "hx-detect " + o + "/junk.X00", "no minutes to read"},
        {"hx-ydump over a cut result", "hx-ydump " + c + "/rec.Y00", "do not describe whole blocks"},
        {"hx-recread with no recorder", "hx-recread brevel-memory " + recorderData.string(), "no Brevel interface is connected"},
        {"hx-synthrec asked for 48 hours", "hx-synthrec --minutes 2880 " + o + " long",
         "hx-synthrec: --minutes 2880 is too long: a recording holds at most 1,500 minutes (25 hours)"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<std::string> before;
        for (const fs::path& f : {outside / "rec.X00", outside / "rec.Y00", cut / "rec.X00", cut / "rec.Y00"})
            before.push_back(testsupport::ReadWholeFile(f));
        const int status = std::system(("cd '" + o + "' && " + kBin + k.command + " > out.txt 2> err.txt").c_str());
        const std::string errors = testsupport::ReadWholeFile(other / "err.txt");
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 0) << errors;
        EXPECT_NE(errors.find(k.says), std::string::npos) << errors;
        // No Windows path of a base folder this machine has not got.
        EXPECT_EQ(errors.find("C:\\"), std::string::npos) << errors;
        std::vector<std::string> after;
        for (const fs::path& f : {outside / "rec.X00", outside / "rec.Y00", cut / "rec.X00", cut / "rec.Y00"})
            after.push_back(testsupport::ReadWholeFile(f));
        EXPECT_TRUE(after == before) << "an input file changed";
        EXPECT_FALSE(fs::exists(outside / "rec.Y00.bad"));
    }
    EXPECT_FALSE(fs::exists(other / "long.X00"));
    // hx-recread keeps its journal line beside the recordings it would have written.
    EXPECT_NE(testsupport::ReadWholeFile(recorderData / "journal.txt").find("\r\n"), std::string::npos);
}

// A recording that is no recording (random bytes, empty, cut to 1,000 bytes) or does not
// match its result (a one-minute recording beside the two-minute one's result), each beside a
// valid result: the tools that show, print or dump it refuse it with the reason and a non-zero
// exit, within their time, and leave the files as they were.
TEST_F(ToolExitTest, ARecordingThatIsNoneOrDoesNotMatchItsResultIsRefused) {
    std::string random(Made("rec.X00").size(), '\0');
    std::uint32_t seed = 12345;
    for (char& c : random) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    const struct {
        const char* name;
        std::string recording;
        const char* says;
        bool matchOnly;  // a sound recording: only the tools that compare it with its result refuse it
    } recordings[] = {
        {"random", random, "holds no whole minute of signal", false},
        {"empty", "", "too short for a recording", false},
        {"cut1000", Made("rec.X00").substr(0, 1000), "holds no whole minute of signal", false},
        {"mismatch", Made("one.X00"), "does not match it: a beat lies at sample", true},
    };
    for (const auto& r : recordings) {
        const fs::path folder = Folder(r.name);
        testsupport::WriteWholeFile(folder / "rec.X00", r.recording);
        const std::string f = folder.string();
        std::vector<std::string> commands = {"hx-screen " + f + "/rec.X00 6 " + f + "/s.png",
                                             "hx-report --set A " + f + "/rec.X00 " + f + "/r.pdf"};
        if (!r.matchOnly) commands.insert(commands.end(), {"hx-preview " + f + "/rec.X00 " + f + "/p.png", "hx-recdump " + f + "/rec.X00"});
        for (const std::string& command : commands) {
            SCOPED_TRACE(std::string(r.name) + ": " + command);
            const std::string y = testsupport::ReadWholeFile(folder / "rec.Y00");
            const int status = std::system(("cd '" + f + "' && timeout 60 " + kBin + command + " > out.txt 2> err.txt").c_str());
            const std::string errors = testsupport::ReadWholeFile(folder / "err.txt");
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 1) << errors;
            EXPECT_NE(errors.find(r.says), std::string::npos) << errors;
            EXPECT_TRUE(testsupport::ReadWholeFile(folder / "rec.X00") == r.recording);
            EXPECT_TRUE(testsupport::ReadWholeFile(folder / "rec.Y00") == y);
            for (const char* out : {"s.png", "r.pdf", "p.png"}) EXPECT_FALSE(fs::exists(folder / out)) << out;
        }
    }
}

// A sound recording and result: the same tools exit 0 and say no error.
TEST_F(ToolExitTest, TheSameToolsOverSoundInputsExitZero) {
    const fs::path sound = Folder("sound");
    const std::string s = sound.string();
    for (const std::string& command :
         {"hx-recdump " + s + "/rec.X00", "hx-report --list " + s + "/rec.X00", "hx-analyse --reanalyse event " + s + "/rec.X00",
          "hx-ydump " + s + "/rec.Y00"}) {
        SCOPED_TRACE(command);
        const int status = std::system(("cd '" + s + "' && " + kBin + command + " > out.txt 2> err.txt").c_str());
        const std::string errors = testsupport::ReadWholeFile(sound / "err.txt");
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
        EXPECT_EQ(errors.find("ERROR"), std::string::npos) << errors;
    }
}

}  // namespace
