// hx-import as a user runs it: record 100 made a recorder file, imported with its samples
// kept; a folder of recorder files; what a failure says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foreign_lock.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";

class ImportToolTest : public ::testing::Test {
protected:
    testsupport::ScratchDir dir_;
    std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }
    std::string Shell(const std::string& command, int* code, std::string* errors = nullptr) const {
        const std::string errorFile = Path("import_tool_test.err");
        const std::string output = testsupport::RunCommand(command, code, errorFile);
        if (errors) *errors = testsupport::ReadWholeFile(errorFile);
        return output;
    }
    static std::string Trimmed(std::string s) {
        while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
        return s;
    }
    // A two-lead recording of `minutes` made by hx-synthrec in src/: its path ("" after a failure).
    std::string SynthRecording(int minutes) {
        fs::create_directories(Path("src"));
        int code = 0;
        const std::string made =
            Trimmed(Shell(kBin + "hx-synthrec --minutes " + std::to_string(minutes) + " --leads 2 " + Path("src") + " v", &code));
        if (code != 0) ADD_FAILURE() << "hx-synthrec failed";
        return code == 0 ? made.substr(0, made.find(' ')) : "";
    }
    // Record 100 through hx-wfdb2rec: its recording's path.
    std::string Record100() {
        if (!fs::exists(testsupport::SharedDataDir() + "/mitdb/100.hea")) return "";
        fs::create_directories(Path("conv"));
        if (!testsupport::ConvertMitdbRecord("100", Path("conv"))) {
            ADD_FAILURE() << "hx-wfdb2rec failed on record 100";
            return "";
        }
        return Path("conv/100.X00");
    }
};

TEST_F(ImportToolTest, Record100AsARecorderFileKeepsItsSamples) {
    const std::string made = Record100();
    if (made.empty()) GTEST_SKIP() << "no MIT-BIH data";
    fs::create_directories(Path("card"));
    fs::create_directories(Path("data"));
    fs::copy_file(made, Path("card/12081432.F4m"));
    int code = 0;
    std::string errors;
    const std::string printed = Shell(kBin + "hx-import brevel " + Path("card/12081432.F4m") + " " + Path("data"), &code, &errors);
    ASSERT_EQ(code, 0) << errors;
    EXPECT_EQ(printed, Path("data/12081432.X4m") + "\n");
    const std::string source = Shell(kBin + "hx-recdump --samples " + Path("card/12081432.F4m"), &code);
    ASSERT_EQ(code, 0);
    const std::string copy = Shell(kBin + "hx-recdump --samples " + Path("data/12081432.X4m"), &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(std::count(copy.begin(), copy.end(), '\n'), 30 * 7500);  // the whole minutes of record 100
    EXPECT_TRUE(copy == source);

    // Again: the tool never answers the overwrite question; the import is refused.
    Shell(kBin + "hx-import brevel " + Path("card/12081432.F4m") + " " + Path("data"), &code, &errors);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(errors.find("File already exist! Overwrite?"), std::string::npos) << errors;
    EXPECT_NE(errors.find("A recording named \"12081432.X4m\" (no patient named) is already in the data folder"),
              std::string::npos)
        << errors;
    // A file that is not there: the message and exit 1, nothing made.
    Shell(kBin + "hx-import brevel " + Path("card/absent.F4m") + " " + Path("data"), &code, &errors);
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors.find("is not a file"), std::string::npos) << errors;
    fs::copy_file(Path("card/12081432.F4m"), Path("card/12081433.F4m"));
    fs::resize_file(Path("card/12081433.F4m"), 60);
    Shell(kBin + "hx-import brevel " + Path("card/12081433.F4m") + " " + Path("data"), &code, &errors);
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors.find("not a recorder file"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(Path("data/12081433.X4m")));
}

TEST_F(ImportToolTest, AFolderImportTakesItsRecorderFilesInOrder) {
    const std::string made = Record100();
    if (made.empty()) GTEST_SKIP() << "no MIT-BIH data";
    fs::create_directories(Path("folder"));
    fs::create_directories(Path("data"));
    for (const char* name : {"12081433.f4m", "12081432.F4m", "12081434.X4m", "1208143.F4m"})
        fs::copy_file(made, Path(std::string("folder/") + name));
    int code = 0;
    std::string errors;
    const std::string printed = Shell(kBin + "hx-import folder " + Path("folder") + " " + Path("data"), &code, &errors);
    ASSERT_EQ(code, 0) << errors;
    EXPECT_EQ(printed, Path("data/12081432.X4m") + "\n" + Path("data/12081433.X4m") + "\n");
}

// A folder with damaged recorder files between sound ones: a file cut before its first signal
// block and one shorter than its header are named and not imported, one cut inside its signal
// gives its whole minutes and is named as cut, the sound ones around them are imported, and
// the run ends (within its time) with exit 1 and no copy left behind.
TEST_F(ImportToolTest, AFolderWithDamagedFilesImportsTheSoundOnesAndNamesTheOthers) {
    const std::string made = Record100();
    if (made.empty()) GTEST_SKIP() << "no MIT-BIH data";
    fs::create_directories(Path("folder"));
    fs::create_directories(Path("data"));
    for (const char* name : {"12081431.F4m", "12081432.F4m", "12081433.F4m", "12081434.F4m", "12081435.F4m"})
        fs::copy_file(made, Path(std::string("folder/") + name));
    fs::resize_file(Path("folder/12081432.F4m"), 100000);
    fs::resize_file(Path("folder/12081433.F4m"), 60);
    fs::resize_file(Path("folder/12081434.F4m"), 250000);
    int code = 0;
    std::string errors;
    const std::string printed =
        Shell("timeout 120 " + kBin + "hx-import folder " + Path("folder") + " " + Path("data"), &code, &errors);
    EXPECT_EQ(code, 1) << errors;
    EXPECT_EQ(printed, Path("data/12081431.X4m") + "\n" + Path("data/12081434.X4m") + "\n" + Path("data/12081435.X4m") + "\n");
    for (const char* name : {"12081432.F4m", "12081433.F4m"})
        EXPECT_NE(errors.find("hx-import: " + Path(std::string("folder/") + name) + " was not imported"), std::string::npos)
            << errors;
    EXPECT_NE(errors.find("hx-import: The Brevel file \"12081434.F4m\" is cut at minute "), std::string::npos) << errors;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(Path("data"))) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"12081431.X4m", "12081434.X4m", "12081435.X4m"}));
}

// Recorder files that hold no minute of signal that can be read: random bytes, a header of
// random bytes, and signal blocks whose every minute has bytes flipped. Each import says so
// and exits 1, and leaves nothing in the data folder.
TEST_F(ImportToolTest, ARecorderFileWithoutAReadableMinuteIsRefused) {
    const std::string made = Record100();
    if (made.empty()) GTEST_SKIP() << "no MIT-BIH data";
    const std::string sound = testsupport::ReadWholeFile(made);
    std::uint32_t seed = 4321;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<char>(seed >> 16);
    };
    std::string random(sound.size(), '\0'), header = sound, flipped = sound;
    for (char& c : random) c = next();
    for (std::size_t i = 0; i < 126; ++i) header[i] = next();
    // 300 signal bytes flipped, spread over the blocks behind the first one's offset.
    const std::size_t first = static_cast<unsigned char>(sound[14]) | static_cast<unsigned char>(sound[15]) << 8 |
                              static_cast<unsigned char>(sound[16]) << 16;
    for (int i = 0; i < 300; ++i) {
        const std::size_t at = first + 40 + (sound.size() - first - 40) * static_cast<std::size_t>(i) / 300;
        flipped[at] = static_cast<char>(~flipped[at]);
    }
    const struct {
        const char* name;
        const std::string* bytes;
    } files[] = {{"12081441.F4m", &random}, {"12081442.F4m", &header}, {"12081443.F4m", &flipped}};
    fs::create_directories(Path("card"));
    fs::create_directories(Path("data"));
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        testsupport::WriteWholeFile(Path(std::string("card/") + f.name), *f.bytes);
        int code = 0;
        std::string errors;
        const std::string printed =
            Shell("timeout 60 " + kBin + "hx-import brevel " + Path(std::string("card/") + f.name) + " " + Path("data"), &code, &errors);
        EXPECT_EQ(code, 1) << errors;
        EXPECT_EQ(printed, "");
        EXPECT_NE(errors.find("hx-import: the import failed; no recording was made"), std::string::npos) << errors;
        EXPECT_TRUE(errors.find("holds no minute of signal that can be read") != std::string::npos ||
                    errors.find("is not a recorder file") != std::string::npos)
            << errors;
        EXPECT_TRUE(fs::is_empty(Path("data")));
    }
}

// An RK450 card made from record 119 (gain 0.5 at 360/s: the scale words of the direct
// conversion): its recording has every whole minute; a card holding a plain file gives the
// library's refusal and exit 1; neither leaves the card record's copy in the data folder.
TEST_F(ImportToolTest, AnRk450CardBecomesARecording) {
    const std::string mitdb = testsupport::SharedDataDir() + "/mitdb/";
    if (!fs::exists(mitdb + "119.hea")) GTEST_SKIP() << "no MIT-BIH data";
    fs::create_directories(Path("card"));
    fs::create_directories(Path("data"));
    int code = 0;
    std::string errors;
    Shell(kBin + "hx-wfdb2wavrec --gain 0.5 " + mitdb + "119 " + Path("card/Stenvik.res"), &code);
    ASSERT_EQ(code, 0);
    const std::string printed = Trimmed(Shell(kBin + "hx-import rk450 " + Path("card") + " " + Path("data"), &code, &errors));
    ASSERT_EQ(code, 0) << errors;
    ASSERT_EQ(fs::path(printed).parent_path(), fs::path(Path("data")));
    const std::string dump = Shell(kBin + "hx-recdump " + printed, &code);
    EXPECT_NE(dump.find("amplitude scale     194 512 2000"), std::string::npos) << dump;
    EXPECT_NE(dump.find("start               2000-01-01 10:00"), std::string::npos) << dump;
    const std::string samples = Shell(kBin + "hx-recdump --samples " + printed, &code);
    EXPECT_EQ(std::count(samples.begin(), samples.end(), '\n'), 30 * 7500);
    EXPECT_FALSE(fs::exists(Path("data/Stenvik.res")));

    testsupport::WriteWholeFile(Path("card/Stenvik.res"), std::string(4000, 'x'));
    Shell(kBin + "hx-import rk450 " + Path("card") + " " + Path("data"), &code, &errors);
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors.find("The file is not an Wavrec record"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(Path("data/Stenvik.res")));
}

// Record 100 as a closed stream of the sibling monitor in slot 2: hx-ventrix lists it,
// hx-import takes day 1 through dialogs 770 and 771 into "<stream name>.X02" with the
// record's samples, and the stream's files are then marked imported.
TEST_F(ImportToolTest, ARecordAsAVentrixStreamIsImportedWithItsSamples) {
    const std::string made = Record100();
    if (made.empty()) GTEST_SKIP() << "no MIT-BIH data";
    fs::create_directories(Path("data"));
    int code = 0;
    std::string errors;
    const std::string files = Shell(kBin + "hx-ventrix make " + Path("vtx") + " 2 'Kovács Anna,Szeged,1950-03-04' --closed " +
                                        made, &code, &errors);
    ASSERT_EQ(code, 0) << errors;
    EXPECT_EQ(std::count(files.begin(), files.end(), '\n'), 3);
    const std::string first = files.substr(0, files.find('\n'));
    const std::string stem = fs::path(first).stem().string();
    std::string list = Shell(kBin + "hx-ventrix list " + Path("vtx"), &code);
    ASSERT_EQ(code, 0);
    EXPECT_NE(list.find("stream 2\n  Kovács Anna "), std::string::npos) << list;
    EXPECT_NE(list.find("minutes=30 imported=0 closed=1"), std::string::npos) << list;
    const std::string printed =
        Shell(kBin + "hx-import ventrix " + Path("vtx") + " 2 1 1 " + Path("data"), &code, &errors);
    ASSERT_EQ(code, 0) << errors;
    EXPECT_EQ(printed, Path("data/" + stem + ".X02") + "\n");
    const std::string source = Shell(kBin + "hx-recdump --samples " + made, &code);
    const std::string copy = Shell(kBin + "hx-recdump --samples " + Path("data/" + stem + ".X02"), &code);
    EXPECT_TRUE(copy == source);
    list = Shell(kBin + "hx-ventrix list " + Path("vtx"), &code);
    EXPECT_NE(list.find("minutes=30 imported=1 closed=1"), std::string::npos) << list;
    // There is no day 2.
    Shell(kBin + "hx-import ventrix " + Path("vtx") + " 2 1 2 " + Path("data"), &code, &errors);
    EXPECT_EQ(code, 1);
}

// A closed 30-minute stream of three files whose middle file is missing, or is cut: the
// import names the missing minutes and exits 3 without a recording; agreed to
// (--accept-short), it imports the whole minutes before the gap, each at its time, and leaves
// the stream not taken over.
TEST_F(ImportToolTest, AVentrixStreamThatIsNotWholeSaysWhichMinutesAreMissing) {
    int code = 0;
    std::string errors;
    const std::string recording = SynthRecording(30);
    ASSERT_FALSE(recording.empty());
    const std::string source = Shell(kBin + "hx-recdump --samples " + recording, &code);
    ASSERT_EQ(code, 0);
    struct Case {
        const char* what;
        bool cut;
    };
    for (const Case c : {Case{"missing", false}, Case{"cut", true}}) {
        SCOPED_TRACE(c.what);
        const std::string vtx = Path(std::string("vtx-") + c.what);
        const std::string data = Path(std::string("data-") + c.what);
        fs::create_directories(data);
        const std::string files = Shell(kBin + "hx-ventrix make " + vtx + " 1 'Kiss Pal' --closed " + recording, &code, &errors);
        ASSERT_EQ(code, 0) << errors;
        const std::string first = files.substr(0, files.find('\n'));
        std::string second = files.substr(first.size() + 1);
        second = second.substr(0, second.find('\n'));
        if (c.cut)
            fs::resize_file(second, fs::file_size(second) / 2);
        else
            fs::remove(second);
        const std::string printed = Shell(kBin + "hx-import ventrix " + vtx + " 1 1 1 " + data, &code, &errors);
        EXPECT_EQ(code, 3) << errors;
        EXPECT_EQ(printed, "");
        EXPECT_TRUE(fs::is_empty(data));
        const std::string said = c.cut ? "\" is cut after minute 1" : "minutes 10 to 19 are missing (the file \"" +
                                                                          fs::path(second).filename().string() + "\" is missing)";
        EXPECT_NE(errors.find("hx-import: The Ventrix stream is not whole: minutes 1"), std::string::npos) << errors;
        EXPECT_NE(errors.find(said), std::string::npos) << errors;

        const std::string imported =
            Trimmed(Shell(kBin + "hx-import ventrix --accept-short " + vtx + " 1 1 1 " + data, &code, &errors));
        ASSERT_EQ(code, 1) << errors;  // imported in part
        ASSERT_FALSE(imported.empty());
        const std::size_t at = errors.find("Only the ");
        ASSERT_NE(at, std::string::npos) << errors;
        const int minutes = std::atoi(errors.c_str() + at + 9);
        if (c.cut) {
            EXPECT_GT(minutes, 10);
            EXPECT_LT(minutes, 20);
        } else {
            EXPECT_EQ(minutes, 10);
        }
        const std::string copy = Shell(kBin + "hx-recdump --samples " + imported, &code);
        EXPECT_EQ(std::count(copy.begin(), copy.end(), '\n'), minutes * 7500);
        EXPECT_TRUE(copy == source.substr(0, copy.size()));
        const std::string list = Shell(kBin + "hx-ventrix list " + vtx, &code);
        EXPECT_NE(list.find("imported=0 closed=1"), std::string::npos) << list;
    }
}

// A stream of two days (1,470 minutes: 48 half hours of one recording, then another): the
// second day is imported from its own files into a recording named after its own start, and
// importing the first day then leaves it as it was.
TEST_F(ImportToolTest, TheSecondDayOfAVentrixStreamIsItsOwnRecording) {
    int code = 0;
    std::string errors;
    fs::create_directories(Path("src"));
    const std::string a = Trimmed(Shell(kBin + "hx-synthrec --minutes 30 --leads 2 --rate 60 " + Path("src") + " a", &code));
    ASSERT_EQ(code, 0);
    const std::string b = Trimmed(Shell(kBin + "hx-synthrec --minutes 30 --leads 2 --rate 90 " + Path("src") + " b", &code));
    ASSERT_EQ(code, 0);
    std::string recordings;
    for (int i = 0; i < 48; ++i) recordings += " " + a.substr(0, a.find(' '));
    recordings += " " + b.substr(0, b.find(' '));
    Shell(kBin + "hx-ventrix make " + Path("vtx") + " 1 'Nagy Eva' --closed" + recordings, &code, &errors);
    ASSERT_EQ(code, 0) << errors;
    const std::string list = Shell(kBin + "hx-ventrix list " + Path("vtx"), &code);
    ASSERT_NE(list.find("day 2 2026.01.03. 03:04 minutes=30"), std::string::npos) << list;
    fs::create_directories(Path("data"));
    const std::string second = Trimmed(Shell(kBin + "hx-import ventrix " + Path("vtx") + " 1 1 2 " + Path("data"), &code, &errors));
    ASSERT_EQ(code, 0) << errors;
    EXPECT_EQ(second, Path("data/01030304.X01"));
    const std::string samples = Shell(kBin + "hx-recdump --samples " + second, &code);
    EXPECT_TRUE(samples == Shell(kBin + "hx-recdump --samples " + b.substr(0, b.find(' ')), &code)) << "not the second day's";
    const std::string first = Trimmed(Shell(kBin + "hx-import ventrix " + Path("vtx") + " 1 1 1 " + Path("data"), &code, &errors));
    ASSERT_EQ(code, 0) << errors;
    EXPECT_EQ(first, Path("data/01020304.X01"));
    EXPECT_TRUE(Shell(kBin + "hx-recdump --samples " + second, &code) == samples) << "the second day's recording changed";
}

// hx-ventrix index reads the export index as 4 + n × 191 bytes and refuses any other size.
TEST_F(ImportToolTest, TheExportIndexIsReadEntryByEntry) {
    fs::create_directories(Path("vtx/adm"));
    std::string index(4 + 2 * 191, '\0');
    index[0] = 2;
    index.replace(4 + 1, 8, "Roe Jane");
    index.replace(4 + 145, 4, "Pecs");
    index.replace(4 + 166, 4, "1961");
    index.replace(4 + 191 + 1, 7, "Doe Jim");
    index[4 + 191 + 177] = static_cast<char>(0xAB);
    testsupport::WriteWholeFile(Path("vtx/adm/adm_x.idx"), index);
    int code = 0;
    std::string errors;
    const std::string printed = Shell(kBin + "hx-ventrix index " + Path("vtx"), &code, &errors);
    ASSERT_EQ(code, 0) << errors;
    EXPECT_EQ(printed.substr(0, printed.find('\n')), "entries 2 size 386");
    EXPECT_NE(printed.find("1\tRoe Jane\tPecs\t1961--\t"), std::string::npos) << printed;
    EXPECT_NE(printed.find("2\tDoe Jim\t\t--\tab00"), std::string::npos) << printed;
    testsupport::WriteWholeFile(Path("vtx/adm/adm_x.idx"), index.substr(0, 4 + 191));
    Shell(kBin + "hx-ventrix index " + Path("vtx"), &code, &errors);
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors.find("do not hold 4 + 2 x 191"), std::string::npos) << errors;
}

}  // namespace

namespace {

// The offset of the first block head of a recording's bytes.
std::size_t FirstBlock(const std::string& file) {
    std::size_t at = 0;
    for (int i = 3; i >= 0; --i) at = at << 8 | static_cast<unsigned char>(file[14 + i]);
    return at;
}

// The offset of the head of block n (from 0) of plain-form blocks from `first` on.
std::size_t BlockAt(const std::string& file, int n, std::size_t first) {
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(file[at]) | static_cast<unsigned char>(file[at + 1]) << 8);
    };
    std::size_t at = first;
    for (int i = 0; i < n; ++i) at += 25 + u16(at + 5) + u16(at + 7);
    return at;
}
std::size_t BlockAt(const std::string& file, int n) { return BlockAt(file, n, FirstBlock(file)); }

// The data part of block n set to all ones: it no longer decodes into a minute.
void SpoilBlock(std::string& file, int n, std::size_t first) {
    const std::size_t at = BlockAt(file, n, first);
    const std::size_t data = static_cast<unsigned char>(file[at + 5]) | static_cast<unsigned char>(file[at + 6]) << 8;
    file.replace(at + 25, data, data, '\xFF');
}
void SpoilBlock(std::string& file, int n) { SpoilBlock(file, n, FirstBlock(file)); }

}  // namespace

// The Brevel import over damaged recorder files made from a four-minute recording: what each
// says, its exit code, the recording it prints and leaves, and that its messages name the
// folders given, never the drives the tool maps them to.
TEST_F(ImportToolTest, EachDamagedRecorderFileIsSaidWithItsExitCode) {
    int code = 0;
    std::string errors;
    fs::create_directories(Path("src"));
    const std::string made = Trimmed(Shell(kBin + "hx-synthrec --minutes 4 --leads 2 " + Path("src") + " r", &code));
    ASSERT_EQ(code, 0);
    const std::string sound = testsupport::ReadWholeFile(made.substr(0, made.find(' ')));
    std::string damaged = sound, cut = sound.substr(0, BlockAt(sound, 4) + 25 + 100), random(sound.size(), '\0'),
                signal = sound;
    SpoilBlock(damaged, 2);  // minute 1 (from 0), channel 1
    SpoilBlock(damaged, 7);  // minute 3, channel 2
    std::uint32_t seed = 79;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<char>(seed >> 16);
    };
    for (char& c : random) c = next();
    for (std::size_t i = BlockAt(sound, 0); i < signal.size(); ++i) signal[i] = next();
    const std::string empty;
    fs::create_directories(Path("card/12081438.F4m"));
    const struct {
        const char* name;
        const std::string* bytes;  // null: no file written
        int exit;
        std::string says;
        bool kept;
    } cases[] = {
        {"12081431.F4m", &sound, 0, "", true},
        {"12081432.F4m", &damaged, 1,
         "hx-import: The Brevel file \"12081432.F4m\" is damaged: 2 of its 4 minutes have a damaged block (minutes 1, 3): "
         "they are kept as minutes without signal (no data), every minute behind them at its own time.",
         true},
        {"12081433.F4m", &cut, 1,
         "hx-import: The Brevel file \"12081433.F4m\" is cut at minute 2: only the 2 whole minutes before it were imported.",
         true},
        {"12081434.F4m", &random, 1, "holds no minute of signal that can be read", false},
        {"12081435.F4m", &signal, 1, "holds no minute of signal that can be read", false},
        {"12081436.F4m", nullptr, 1, "hx-import: " + Path("card/12081436.F4m") + " is not a file", false},
        {"12081437.F4m", &empty, 1, "BrevelImport: the file is not a recorder file (its header does not fit it)", false},
        {"12081438.F4m", nullptr, 1, "hx-import: " + Path("card/12081438.F4m") + " is not a file", false},
    };
    fs::create_directories(Path("data"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Path(std::string("card/") + c.name);
        if (c.bytes) testsupport::WriteWholeFile(file, *c.bytes);
        const std::string printed =
            Shell("timeout 60 " + kBin + "hx-import brevel " + file + " " + Path("data"), &code, &errors);
        EXPECT_EQ(code, c.exit) << errors;
        if (c.says.empty()) {
            EXPECT_EQ(errors.find("hx-import:"), std::string::npos) << errors;
        }
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        EXPECT_EQ(errors.find(":\\"), std::string::npos) << errors;
        std::string recording = Path("data/") + c.name;
        recording[recording.size() - 3] = 'X';
        EXPECT_EQ(printed, c.kept ? recording + "\n" : "");
        EXPECT_EQ(fs::exists(recording), c.kept);
    }
    // The folder import says the same of each file and exits 1.
    fs::remove_all(Path("data"));
    fs::create_directories(Path("data"));
    fs::create_directories(Path("folder"));
    for (const char* name : {"12081432.F4m", "12081433.F4m"})
        fs::copy_file(Path(std::string("card/") + name), Path(std::string("folder/") + name));
    Shell("timeout 120 " + kBin + "hx-import folder " + Path("folder") + " " + Path("data"), &code, &errors);
    EXPECT_EQ(code, 1);
    for (const char* said : {"hx-import: The Brevel file \"12081432.F4m\" is damaged: 2 of its 4 minutes",
                             "hx-import: The Brevel file \"12081433.F4m\" is cut at minute 2"})
        EXPECT_NE(errors.find(said), std::string::npos) << errors;
    EXPECT_EQ(errors.find(":\\"), std::string::npos) << errors;

    // Another run writing into the data folder: the refusal names the folder given.
    const testsupport::FOREIGN_LOCK lock(testsupport::StandingLock(Path("data"), "folder"));
    ASSERT_TRUE(lock.held());
    Shell("timeout 60 " + kBin + "hx-import brevel " + Path("card/12081431.F4m") + " " + Path("data"), &code, &errors);
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors.find("is writing into the folder \"" + Path("data") + "/\" now"), std::string::npos) << errors;
    EXPECT_EQ(errors.find(":\\"), std::string::npos) << errors;
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A recording whose three channel blocks (minutes 1 and 3, from 0) no longer decode on its disk
// (an import keeps such minutes without signal, so they are spoilt after it). Its analysis
// reads them as minutes without signal and says so once, by their minutes (one box, one
// journal line; no box a block, no "was not changed" of a recording it writes into): it
// analysed the recording whole, exit 0. The full-disclosure page that draws them says it once
// too.
TEST_F(ImportToolTest, TheAnalysisOfADamagedImportSaysItsMinutesOnce) {
    const std::string made = SynthRecording(4);
    ASSERT_FALSE(made.empty());
    std::string damaged = testsupport::ReadWholeFile(made);
    int code = 0;
    std::string errors;
    fs::create_directories(Path("card"));
    fs::create_directories(Path("data"));
    testsupport::WriteWholeFile(Path("card/12081432.F4m"), damaged);
    Shell("timeout 60 " + kBin + "hx-import brevel " + Path("card/12081432.F4m") + " " + Path("data"), &code, &errors);
    ASSERT_EQ(code, 0) << errors;
    damaged = testsupport::ReadWholeFile(Path("data/12081432.X4m"));
    for (int block : {2, 3, 7}) SpoilBlock(damaged, block);  // minute 1, both channels; minute 3, channel 2
    testsupport::WriteWholeFile(Path("data/12081432.X4m"), damaged);
    Shell("cd " + Path("data") + " && timeout 60 " + kBin + "hx-analyse 12081432.X4m", &code, &errors);
    EXPECT_EQ(code, 0) << errors;
    const std::string said = "The recording \"12081432.X4m\" is damaged: 2 of its 4 minutes cannot be read whole "
                             "(minutes 1, 3): their channels that do not decode were analysed as holding no signal (no data).";
    EXPECT_EQ(Occurrences(errors, said), 1u) << errors;
    EXPECT_EQ(errors.find("ERROR"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("was not changed"), std::string::npos) << errors;
    const std::string journal = testsupport::ReadWholeFile(Path("data/journal.txt"));
    EXPECT_EQ(Occurrences(journal, said), 1u) << journal;
    EXPECT_EQ(Occurrences(journal, "is damaged"), 1u) << journal;

    Shell("cd " + Path("data") + " && timeout 60 " + kBin + "hx-screen 12081432.X4m 31 " + Path("fd.png"), &code, &errors);
    EXPECT_EQ(code, 0) << errors;
    EXPECT_EQ(Occurrences(errors, "is damaged"), 1u) << errors;
    EXPECT_NE(errors.find("a channel of its minute 1 does not decode. It is shown without signal, as is every such minute."),
              std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("ERROR"), std::string::npos) << errors;
}

// The files of a recording with their bytes, to see that nothing of them changed.
std::map<std::string, std::string> FolderBytes(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder))
        files[e.path().filename().string()] = testsupport::ReadWholeFile(e.path().string());
    return files;
}

std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : FolderBytes(folder)) names.push_back(name);
    return names;
}

// Two recorders started in the same minute: record 208 imported as 12081432.F4m, tagged and
// analysed, then record 200's recorder file of the same name. The brevel road and the folder
// road refuse it, name the recording there and its patient, exit 1, and leave every file of
// 208 as it was; the tool never answers the program's overwrite question.
TEST_F(ImportToolTest, ASameNameImportNeverReplacesAnotherPatient) {
    if (!fs::exists(testsupport::SharedDataDir() + "/mitdb/200.hea")) GTEST_SKIP() << "no MIT-BIH data";
    fs::create_directories(Path("conv"));
    ASSERT_TRUE(testsupport::ConvertMitdbRecord("208", Path("conv")));
    ASSERT_TRUE(testsupport::ConvertMitdbRecord("200", Path("conv")));
    for (const char* folder : {"first", "second", "folder", "data"}) fs::create_directories(Path(folder));
    fs::copy_file(Path("conv/208.X00"), Path("first/12081432.F4m"));
    fs::copy_file(Path("conv/200.X00"), Path("second/12081432.F4m"));
    fs::copy_file(Path("conv/200.X00"), Path("folder/12081432.F4m"));
    int code = 0;
    std::string errors;
    Shell(kBin + "hx-import brevel " + Path("first/12081432.F4m") + " " + Path("data"), &code, &errors);
    ASSERT_EQ(code, 0) << errors;
    Shell(kBin + "hx-records tag " + Path("data/12081432.X4m") + " 'Doe Jane' 4711", &code, &errors);
    ASSERT_EQ(code, 0) << errors;
    ASSERT_TRUE(testsupport::AnalyseRecording(Path("data"), "12081432.X4m"));
    const auto before = FolderBytes(Path("data"));
    ASSERT_GE(before.size(), 3u) << ::testing::PrintToString(FolderNames(Path("data")));
    const std::string named = "A recording named \"12081432.X4m\" (patient \"Doe Jane\", ID \"4711\") is already in the "
                              "data folder \"" + Path("data") + "/\": \"12081432.F4m\" was not imported";
    const std::string printed = Shell(kBin + "hx-import brevel " + Path("second/12081432.F4m") + " " + Path("data"), &code, &errors);
    EXPECT_EQ(code, 1) << errors;
    EXPECT_EQ(printed, "");
    EXPECT_NE(errors.find(named), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Overwrite?"), std::string::npos) << errors;
    EXPECT_TRUE(FolderBytes(Path("data")) == before);

    Shell(kBin + "hx-import folder " + Path("folder") + " " + Path("data"), &code, &errors);
    EXPECT_EQ(code, 1) << errors;
    EXPECT_NE(errors.find(named), std::string::npos) << errors;
    EXPECT_NE(errors.find("hx-import: " + Path("folder/12081432.F4m") + " was not imported"), std::string::npos) << errors;
    EXPECT_TRUE(FolderBytes(Path("data")) == before);
}

// The same two recorder files imported at once into an empty folder, round after round: one
// import makes the recording and exits 0, the other is refused (exit 1), and the recording is
// the one of the import that made it, whichever came first.
TEST_F(ImportToolTest, TwoSameNameImportsAtOnceLoseNeitherPatient) {
    if (!fs::exists(testsupport::SharedDataDir() + "/mitdb/200.hea")) GTEST_SKIP() << "no MIT-BIH data";
    fs::create_directories(Path("conv"));
    ASSERT_TRUE(testsupport::ConvertMitdbRecord("208", Path("conv")));
    ASSERT_TRUE(testsupport::ConvertMitdbRecord("200", Path("conv")));
    fs::create_directories(Path("a"));
    fs::create_directories(Path("b"));
    fs::copy_file(Path("conv/208.X00"), Path("a/12081432.F4m"));
    fs::copy_file(Path("conv/200.X00"), Path("b/12081432.F4m"));
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        fs::remove_all(Path("data"));
        fs::create_directories(Path("data"));
        // Both start together; each one's exit code goes into a file of its own.
        const std::string one = kBin + "hx-import brevel " + Path("a/12081432.F4m") + " " + Path("data");
        const std::string two = kBin + "hx-import brevel " + Path("b/12081432.F4m") + " " + Path("data");
        int code = 0;
        Shell("(" + one + " >/dev/null 2>&1; echo $? >" + Path("a.code") + ") & (" + two + " >/dev/null 2>&1; echo $? >" +
                  Path("b.code") + ") & wait",
              &code);
        const int a = std::atoi(testsupport::ReadWholeFile(Path("a.code")).c_str());
        const int b = std::atoi(testsupport::ReadWholeFile(Path("b.code")).c_str());
        ASSERT_EQ(a + b, 1) << a << " " << b;
        const std::string made = testsupport::ReadWholeFile(Path("data/12081432.X4m"));
        ASSERT_GT(made.size(), 10u);
        const int record = static_cast<unsigned char>(made[8]) | static_cast<unsigned char>(made[9]) << 8;
        EXPECT_EQ(record, a == 0 ? 208 : 200);
        EXPECT_FALSE(fs::exists(Path("data/i.tr")));
    }
}

// Record 208 as a recorder file starting at 08:00 with 8 bytes of minute 10's channel-1 head
// zeroed: all 30 minutes are kept, each at its own clock time (the last at 08:29), the
// damaged one as a minute without signal, and the import says so and exits 1; the recording
// is then analysed.
TEST_F(ImportToolTest, AZeroedBlockHeadInRecord208LosesOnlyItsMinute) {
    if (!fs::exists(testsupport::SharedDataDir() + "/mitdb/208.hea")) GTEST_SKIP() << "no MIT-BIH data";
    fs::create_directories(Path("conv"));
    ASSERT_TRUE(testsupport::ConvertMitdbRecord("208", Path("conv"), "08:00"));
    std::string bytes = testsupport::ReadWholeFile(Path("conv/208.X00"));
    std::size_t at = 0;
    for (int i = 3; i >= 0; --i) at = at << 8 | static_cast<unsigned char>(bytes[14 + i]);
    // Two blocks a minute: block 20 is minute 10's channel 1 (08:10).
    for (int block = 0; block < 20; ++block)
        at += 25 + (static_cast<unsigned char>(bytes[at + 5]) | static_cast<unsigned char>(bytes[at + 6]) << 8) +
              (static_cast<unsigned char>(bytes[at + 7]) | static_cast<unsigned char>(bytes[at + 8]) << 8);
    ASSERT_EQ(bytes[at], 1);
    bytes.replace(at, 8, 8, '\0');
    fs::create_directories(Path("card"));
    fs::create_directories(Path("data"));
    testsupport::WriteWholeFile(Path("card/12081432.F4m"), bytes);
    int code = 0;
    std::string errors;
    const std::string printed =
        Trimmed(Shell("timeout 60 " + kBin + "hx-import brevel " + Path("card/12081432.F4m") + " " + Path("data"), &code, &errors));
    EXPECT_EQ(code, 1) << errors;
    ASSERT_EQ(printed, Path("data/12081432.X4m"));
    EXPECT_NE(errors.find("hx-import: The Brevel file \"12081432.F4m\" is damaged: 1 of its 30 minutes has a damaged "
                          "block (minute 10): it is kept as a minute without signal (no data), every minute behind "
                          "it at its own time."),
              std::string::npos)
        << errors;
    const std::string dump = Shell(kBin + "hx-recdump " + printed, &code);
    EXPECT_NE(dump.find("  minutes             30 "), std::string::npos) << dump;
    EXPECT_NE(dump.find("\n      29  08:29        217500 "), std::string::npos) << dump;
    const std::string source = Shell(kBin + "hx-recdump --samples " + Path("conv/208.X00"), &code);
    const std::string copy = Shell(kBin + "hx-recdump --samples " + printed, &code);
    ASSERT_EQ(copy.size(), source.size());
    // Minutes 1 to 10 and 12 to 30 are the record's, sample for sample.
    std::size_t minute11 = 0, minute12 = 0;
    for (int line = 0; line < 11 * 7500; ++line) {
        if (line == 10 * 7500) minute11 = minute12;
        minute12 = source.find('\n', minute12) + 1;
    }
    EXPECT_TRUE(source.compare(0, minute11, copy, 0, minute11) == 0);
    EXPECT_TRUE(source.compare(minute12, std::string::npos, copy, minute12, std::string::npos) == 0);
    // The copy's data end is its own: the recording is analysed like any other.
    ASSERT_TRUE(testsupport::AnalyseRecording(Path("data"), "12081432.X4m"));
    ASSERT_TRUE(fs::exists(Path("data/12081432.Y4m")));

    // Minute 11 (place 10, 08:10) is a minute without signal in the result: no beat of its own
    // (the minute list names only minutes with beats), no rate, no ST; its neighbours hold theirs.
    const std::string minutes = Shell(kBin + "hx-ydump --minutes " + Path("data/12081432.Y4m"), &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(minutes.find("\n10 "), std::string::npos) << minutes;
    EXPECT_NE(minutes.find("\n9 "), std::string::npos) << minutes;
    EXPECT_NE(minutes.find("\n11 "), std::string::npos) << minutes;
    for (const char* word : {"9", "13", "17"}) {
        const std::string row = Shell(kBin + "hx-ydump --trends " + word + " " + Path("data/12081432.Y4m"), &code);
        EXPECT_NE(row.find("\n10 0\n"), std::string::npos) << "row " << word;
    }
    // Only the fillers that carry the clock over the gap lie in it: no beat is found on the zero line.
    const std::string beats = Shell(kBin + "hx-ydump " + Path("data/12081432.Y4m"), &code);
    int inGap = 0;
    std::istringstream lines(beats);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        long n = 0, position = 0;
        if (line.empty() || line[0] == '#' || !(fields >> n >> position)) continue;
        if (position < 10 * 7500 || position >= 11 * 7500) continue;
        ++inGap;
        EXPECT_NE(line.find(" 0x1000 "), std::string::npos) << line;
    }
    EXPECT_GT(inGap, 0);
    // The full-disclosure page of 08:09 to 08:12 shows the minute flat, to look at.
    const fs::path output = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(output);
    std::string reportErrors;
    Shell(kBin + "hx-report --fd 08:09-08:12 --preview 5 " + (output / "hx-report-208-damaged-minute.png").string() +
              " --list " + Path("data/12081432.X4m"),
          &code, &reportErrors);
    EXPECT_EQ(code, 0) << reportErrors;
}

// Record 208 with 300 bits flipped past its header, three seeds (scripts/import-damage runs
// more, timed): an import never keeps a minute that does not decode as signal (it keeps it
// without signal, says it and exits 1), and what it says agrees with what the recording
// holds (hx-recdump's minutes and the blocks it finds damaged: none).
TEST_F(ImportToolTest, FlippedBitsInRecord208AreNeverImportedSilently) {
    if (!fs::exists(testsupport::SharedDataDir() + "/mitdb/208.hea")) GTEST_SKIP() << "no MIT-BIH data";
    fs::create_directories(Path("conv"));
    ASSERT_TRUE(testsupport::ConvertMitdbRecord("208", Path("conv")));
    const std::string sound = testsupport::ReadWholeFile(Path("conv/208.X00"));
    fs::create_directories(Path("card"));
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        std::string bytes = sound;
        std::uint32_t state = seed;
        for (int i = 0; i < 300; ++i) {
            state = state * 1103515245u + 12345u;
            const std::uint32_t high = state >> 8;
            state = state * 1103515245u + 12345u;
            const std::size_t bit = (static_cast<std::size_t>(high) << 8 ^ (state >> 16)) % ((bytes.size() - 126) * 8);
            bytes[126 + bit / 8] = static_cast<char>(bytes[126 + bit / 8] ^ (1 << (bit % 8)));
        }
        const std::string name = "1208143" + std::to_string(seed) + ".F4m";
        testsupport::WriteWholeFile(Path("card/" + name), bytes);
        fs::remove_all(Path("data"));
        fs::create_directories(Path("data"));
        int code = 0;
        std::string errors, dumpErrors;
        const std::string printed =
            Trimmed(Shell("timeout 60 " + kBin + "hx-import brevel " + Path("card/" + name) + " " + Path("data"), &code, &errors));
        const int imported = code;
        if (printed.empty()) {
            EXPECT_EQ(imported, 1) << errors;
            continue;
        }
        const std::string dump = Shell(kBin + "hx-recdump " + printed, &code, &dumpErrors);
        std::size_t damagedBlocks = 0;
        for (std::size_t at = dumpErrors.find("does not decode"); at != std::string::npos;
             at = dumpErrors.find("does not decode", at + 1))
            ++damagedBlocks;
        const std::size_t minutesAt = dump.find("  minutes             ");
        ASSERT_NE(minutesAt, std::string::npos) << dump;
        const int minutes = std::atoi(dump.c_str() + minutesAt + 22);
        EXPECT_EQ(damagedBlocks, 0u) << "a minute that does not decode kept as signal\n" << errors;
        if (minutes == 30 && errors.find(" is damaged") == std::string::npos) continue;  // nothing that matters hit
        EXPECT_EQ(imported, 1) << "minutes " << minutes << "\n" << errors;
        EXPECT_NE(errors.find(" a damaged block (minute"), std::string::npos) << errors;
    }
}

// A Ventrix stream whose second minute's channel-1 block does not decode: the stream import
// keeps every minute, that one without signal, says which and exits 1 with the recording
// printed.
TEST_F(ImportToolTest, AVentrixStreamWithAMinuteThatDoesNotDecodeSaysWhich) {
    int code = 0;
    std::string errors;
    fs::create_directories(Path("src"));
    fs::create_directories(Path("data"));
    const std::string made = Trimmed(Shell(kBin + "hx-synthrec --minutes 4 --leads 2 " + Path("src") + " v", &code));
    ASSERT_EQ(code, 0);
    const std::string files = Shell(kBin + "hx-ventrix make " + Path("vtx") + " 2 'Kovács Anna,Szeged,1950-03-04' --closed " +
                                        made.substr(0, made.find(' ')),
                                    &code, &errors);
    ASSERT_EQ(code, 0) << errors;
    const std::string first = files.substr(0, files.find('\n'));
    std::string bytes = testsupport::ReadWholeFile(first);
    SpoilBlock(bytes, 2, 132 + 389);  // behind the stream file's header and patient block
    testsupport::WriteWholeFile(first, bytes);
    const std::string printed =
        Trimmed(Shell("timeout 60 " + kBin + "hx-import ventrix " + Path("vtx") + " 2 1 1 " + Path("data"), &code, &errors));
    EXPECT_EQ(code, 1) << errors;
    EXPECT_NE(errors.find("hx-import: The Ventrix stream \"" + fs::path(first).filename().string() +
                          "\" is damaged: 1 of its 4 minutes has a damaged block (minute 1): it is kept as a minute "
                          "without signal (no data), every minute behind it at its own time."),
              std::string::npos)
        << errors;
    ASSERT_FALSE(printed.empty()) << errors;
    EXPECT_TRUE(fs::exists(printed));
}

// A Ventrix stream whose minute 1 or 3 (from 0; 3 is its last) has its channel-1 head zeroed
// (8 bytes): the stream import finds the next minute that stands whole (or, for the last,
// the minute the file's header still owes), keeps all four minutes at their times, the
// damaged one without signal, and says so (exit 1).
TEST_F(ImportToolTest, AVentrixStreamWithADamagedBlockHeadKeepsItsLaterMinutes) {
    int code = 0;
    std::string errors;
    const std::string recording = SynthRecording(4);
    ASSERT_FALSE(recording.empty());
    const std::string source = Shell(kBin + "hx-recdump --samples " + recording, &code);
    for (const int minute : {1, 3}) {
        SCOPED_TRACE(minute);
        const std::string vtx = Path("vtx" + std::to_string(minute)), data = Path("data" + std::to_string(minute));
        fs::create_directories(data);
        const std::string files = Shell(kBin + "hx-ventrix make " + vtx + " 2 'Kiss Pal' --closed " + recording, &code, &errors);
        ASSERT_EQ(code, 0) << errors;
        const std::string first = files.substr(0, files.find('\n'));
        std::string bytes = testsupport::ReadWholeFile(first);
        const std::size_t at = BlockAt(bytes, 2 * minute, 132 + 389);  // behind the header and patient block
        ASSERT_EQ(bytes[at], 1);
        bytes.replace(at, 8, 8, '\0');
        testsupport::WriteWholeFile(first, bytes);
        const std::string name = fs::path(first).filename().string();
        const std::string printed =
            Trimmed(Shell("timeout 60 " + kBin + "hx-import ventrix " + vtx + " 2 1 1 " + data, &code, &errors));
        EXPECT_EQ(code, 1) << errors;
        EXPECT_EQ(errors.find(" is cut "), std::string::npos) << errors;
        EXPECT_NE(errors.find("hx-import: The Ventrix stream \"" + name + "\" is damaged: 1 of its 4 minutes has a "
                              "damaged block (minute " + std::to_string(minute) + "): it is kept as a minute without signal (no data), every "
                              "minute behind it at its own time."),
                  std::string::npos)
            << errors;
        ASSERT_FALSE(printed.empty()) << errors;
        const std::string copy = Shell(kBin + "hx-recdump --samples " + printed, &code);
        ASSERT_EQ(copy.size() > 0, true);
        // The other minutes are the recording's, sample for sample, at their places.
        std::vector<std::size_t> sourceAt = {0}, copyAt = {0};
        for (int line = 0, a = 0, b = 0; line < 4 * 7500; ++line) {
            a = static_cast<int>(source.find('\n', a) + 1);
            b = static_cast<int>(copy.find('\n', b) + 1);
            if ((line + 1) % 7500 == 0) {
                sourceAt.push_back(static_cast<std::size_t>(a));
                copyAt.push_back(static_cast<std::size_t>(b));
            }
        }
        for (int m = 0; m < 4; ++m)
            EXPECT_EQ(source.substr(sourceAt[m], sourceAt[m + 1] - sourceAt[m]) ==
                          copy.substr(copyAt[m], copyAt[m + 1] - copyAt[m]),
                      m != minute)
                << "minute " << m;
    }
}
