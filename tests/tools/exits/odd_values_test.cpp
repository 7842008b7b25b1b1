// The tools over what they must read as its format says, writes that fail, inputs larger than
// their format holds, option values they do not take or would store as others: a table of cases each, with the exit
// code and the words each must give and the files left as they were (nothing written, nothing
// made). All made from one small synthetic recording and one small WFDB record of zeros.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";

struct RUN {
    int code = -1;
    std::string out, err;
};

std::string Word(int code, int value) {
    const int w = (code << 10) | value;
    return {static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)};
}

// An annotation file as the public writer makes it: the time-resolution header (a NOTE at 0
// with its aux, SKIP -1 and a code-0 word of interval 1), then N at 100, V at 400, N at 760.
std::string WrannFile(const std::string& resolution) {
    const std::string note = "## time resolution: " + resolution;
    std::string b = Word(22, 0) + Word(63, static_cast<int>(note.size())) + note;
    if (note.size() % 2) b += '\0';
    b += std::string("\x00\xEC\xFF\xFF\xFF\xFF\x01\x00", 8);
    return b + Word(1, 100) + Word(5, 300) + Word(1, 360) + Word(0, 0);
}

// Every file and folder under `folder`, with the bytes of each file below 1 MB.
std::vector<std::string> Contents(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(e.path(), folder).string() +
                        (e.is_regular_file() && e.file_size() < 1000000 ? " " + testsupport::ReadWholeFile(e.path()) : ""));
    std::sort(names.begin(), names.end());
    return names;
}

class OddValueTest : public ::testing::Test {
protected:
    // A two-minute synthetic recording and its analysis in "made", and "t", a WFDB record of two
    // signals of 70 s at 360 samples a second, all zero.
    static void SetUpTestSuite() {
        dir_ = new testsupport::ScratchDir;
        const fs::path made = dir_->path() / "made";
        fs::create_directories(made);
        testsupport::WriteWholeFile(made / "t.hea", "t 2 360 25200\nt.dat 212 200 11 1024 0 0 0 I\n"
                                                    "t.dat 212 200 11 1024 0 0 0 II\n");
        testsupport::WriteWholeFile(made / "t.dat", std::string(25200 * 3, '\0'));
        ready_ = Run(made, "hx-synthrec --minutes 2 . rec").code == 0 && Run(made, "hx-analyse rec.X00").code == 0;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(ready_) << "the synthetic recording was not made and analysed"; }

    static fs::path Dir() { return dir_->path(); }
    // A fresh folder `name` holding copies of the files made for the suite.
    static fs::path Folder(const std::string& name) {
        const fs::path folder = Dir() / name;
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const char* file : {"rec.X00", "rec.Y00", "rec.Q00", "t.hea", "t.dat"})
            fs::copy_file(Dir() / "made" / file, folder / file);
        return folder;
    }
    static std::vector<std::string> Files(const fs::path& folder) {
        std::vector<std::string> names;
        for (const fs::directory_entry& e :
             fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied))
            names.push_back(fs::relative(e.path(), folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Runs `command` (the tool's name first) in `folder` after `shell` (a shell's commands, as
    // "ulimit -f 2;"), within 30 s.
    static RUN Run(const fs::path& folder, const std::string& command, const std::string& shell = "") {
        RUN r;
        const std::string out = (Dir() / "out.txt").string(), err = (Dir() / "err.txt").string();
        const int status = std::system(("cd '" + folder.string() + "' && " + shell + " timeout 30 " + kBin + command +
                                        " > '" + out + "' 2> '" + err + "'")
                                           .c_str());
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = testsupport::ReadWholeFile(out);
        r.err = testsupport::ReadWholeFile(err);
        return r;
    }

    static inline testsupport::ScratchDir* dir_ = nullptr;
    static inline bool ready_ = false;
};

// An annotation file the public writer made with a time resolution begins with its header:
// both converters read the annotations behind it, at the times they give; a header naming
// another resolution than the record's rate, or none, is refused by both, nothing written.
TEST_F(OddValueTest, TheWfdbConvertersReadATimeResolutionHeader) {
    const struct {
        const char* name;
        std::string atr;
        int code;
        const char* says;
    } cases[] = {
        {"the record's rate", WrannFile("360"), 0, ""},
        {"a rate with decimals", WrannFile("360.000"), 0, ""},
        {"another rate", WrannFile("1000"), 1,
         "t.atr counts its times in 1000 ticks a second, not in the record's 360 samples a second: not read"},
        {"no rate", WrannFile("fast"), 1, "t.atr's time-resolution note \"fast\" names no rate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = Folder("wfdb");
        testsupport::WriteWholeFile(folder / "t.atr", c.atr);
        fs::create_directories(folder / "out");
        const RUN wavrec = Run(folder, "hx-wfdb2wavrec t out/t.wrc");
        EXPECT_EQ(wavrec.code, c.code) << wavrec.err;
        const RUN rec = Run(folder, "hx-wfdb2rec t out");
        EXPECT_EQ(rec.code, c.code) << rec.err;
        if (c.code != 0) {
            EXPECT_NE(wavrec.err.find(c.says), std::string::npos) << wavrec.err;
            EXPECT_NE(rec.err.find(c.says), std::string::npos) << rec.err;
            EXPECT_TRUE(fs::is_empty(folder / "out")) << "something was written";
            continue;
        }
        // The three annotations behind the header, at 100, 400 and 760 of 360 a second.
        EXPECT_NE(wavrec.out.find(" 3 reference annotations -> out/t.wrc"), std::string::npos) << wavrec.out;
        EXPECT_EQ(testsupport::ReadWholeFile(folder / "out" / "t.ref"), "35 N\n139 V\n264 N\n");
    }
}

// A write that fails (the file size limit standing for a full disk, a device for a file) is
// told with its reason, exit 1; the file it was to change is left as it was, and nothing
// else is left behind.
TEST_F(OddValueTest, AWriteThatFailsIsToldAndChangesNothing) {
    const std::string pool(4000, '\n');  // more than the size limit lets be written
    const std::string vendor(3000, 'v');
    const std::string full = "trap '' XFSZ; ulimit -f 2;";
    const struct {
        std::string command, shell;
        const char* says;
    } cases[] = {
        {"hx-afcmp --pool pool.txt rec.Y00 t", full,
         "hx-afcmp: can't write pool.txt: File too large; the pool was left as it was and the line not added"},
        {"hx-afcmp --pool /dev/full rec.Y00 t", "", "hx-afcmp: the pool /dev/full is not a file; nothing was compared"},
        {"hx-afcmp --pool . rec.Y00 t", "", "hx-afcmp: the pool . is a folder, not a file; nothing was compared"},
        {"hx-zelmass --device dev --vendor " + vendor, full, "hx-zelmass: can't write dev/vendor: File too large; no device was made"},
        {"hx-zelmass --device /dev/full/dev --vendor x", "", "hx-zelmass: can't make the folder /dev/full/dev"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command.substr(0, 60));
        const fs::path folder = Folder("full");
        testsupport::WriteWholeFile(folder / "t.atr", WrannFile("360"));
        testsupport::WriteWholeFile(folder / "pool.txt", pool);
        const std::vector<std::string> before = Files(folder);
        const RUN r = Run(folder, c.command, c.shell);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(Files(folder), before);
        EXPECT_TRUE(testsupport::ReadWholeFile(folder / "pool.txt") == pool) << "the pool was changed";
    }
    // Without the limit the same writes are made.
    const fs::path folder = Folder("written");
    testsupport::WriteWholeFile(folder / "t.atr", WrannFile("360"));
    testsupport::WriteWholeFile(folder / "pool.txt", "t 1 2 3 4\n");
    EXPECT_EQ(Run(folder, "hx-afcmp --pool pool.txt rec.Y00 t").code, 0);
    EXPECT_EQ(testsupport::ReadWholeFile(folder / "pool.txt"), "t 1 2 3 4\nrec.Y00 0 0 0 0\n");
    EXPECT_EQ(Run(folder, "hx-zelmass --device dev --vendor " + vendor).code, 0);
    EXPECT_EQ(testsupport::ReadWholeFile(folder / "dev" / "vendor"), vendor);
    EXPECT_TRUE(fs::exists(folder / "dev" / "verify.log"));
}

// A write that fails (the file size limit standing for a full disk) is told with its reason,
// exit 1; the result, the simulated recorder's memory and settings and the stream that were
// there are left as they were, and no file is left half-written beside them.
TEST_F(OddValueTest, AWriteThatFailsLeavesEveryFileAsItWas) {
    const std::string full = "trap '' XFSZ; ulimit -f 2;";
    const struct {
        std::string command;
        std::vector<std::string> there;  // the files there before, each holding its name
        const char* says;
    } cases[] = {
        {"hx-detect --classes out.Y00 rec.X00", {"out.Y00"},
         "hx-detect: a stage of the beat list failed on out.Y00; out.Y00 was left as it was"},
        {"hx-recsim make --kind cvr5 sim rec.X00", {"sim/memory.bin", "sim/recorder.ini", "sim/state.txt"},
         "; the recorder folder sim was left as it was"},
        {"hx-recsim make --kind cvr4 sim rec.X00", {"sim/memory.bin", "sim/recorder.ini", "sim/bytes.bin"},
         "; the recorder folder sim was left as it was"},
        {"hx-recsim make --kind brevel sim rec.X00", {"sim/memory.bin", "sim/recorder.ini"},
         "; the recorder folder sim was left as it was"},
        {"hx-ventrix make vx 1 Name rec.X00", {"vx/stream/rec_1/old.00001"}, "; the stream was left as it was"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const fs::path folder = Folder("full");
        for (int n = 1; n <= 8; ++n) fs::create_directories(folder / "vx" / "stream" / ("rec_" + std::to_string(n)));
        for (const std::string& file : c.there) {
            fs::create_directories((folder / file).parent_path());
            testsupport::WriteWholeFile(folder / file, file);
        }
        const std::vector<std::string> before = Contents(folder);
        const RUN r = Run(folder, c.command, full);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(Contents(folder), before);
    }
}

// A text read a line at a time (a reference beat file, a pool, an answers script) larger than
// any file of the station can be is refused by its size before it is read, as are the result
// files hx-screen would copy; hx-preview copies no result file at all, so a Y of any size
// (here one larger than the file size limit lets be written) leaves its browser as it was.
TEST_F(OddValueTest, ATextLargerThanAFileCanBeIsRefusedUnreadAndAYNeverReadIsNotCopied) {
    const fs::path folder = Folder("large");
    const std::uintmax_t two = std::uintmax_t{1} << 31;
    testsupport::WriteWholeFile(folder / "two.txt", "");
    fs::resize_file(folder / "two.txt", two);
    fs::create_directories(folder / "q");
    for (const char* file : {"rec.X00", "rec.Y00", "rec.Q00"}) fs::copy_file(folder / file, folder / "q" / file);
    fs::resize_file(folder / "q" / "rec.Q00", two);
    const std::string past = " is 2147483648 bytes: more than any file of the station holds (2147483647 at most); it "
                             "was not read";
    const struct {
        std::string command, says;
    } cases[] = {
        {"hx-detect rec.X00 two.txt", "hx-detect: two.txt" + past},
        {"hx-beatcmp rec.Y00 two.txt", "hx-beatcmp: two.txt" + past},
        {"hx-afcmp --pooled two.txt", "hx-afcmp: two.txt" + past},
        {"hx-screen --answers two.txt rec.X00 6 s.png", "hx-screen: the answers two.txt: two.txt" + past},
        {"hx-screen q/rec.X00 6 s.png", "q/rec.Q00" + past},
    };
    const std::vector<std::string> before = Contents(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const RUN r = Run(folder, c.command);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(Contents(folder), before);
    }
    fs::resize_file(folder / "q" / "rec.Y00", two);
    const RUN preview = Run(folder, "hx-preview q/rec.X00 p.png", "trap '' XFSZ; ulimit -f 65536;");
    EXPECT_EQ(preview.code, 0) << preview.err;
    EXPECT_TRUE(fs::is_regular_file(folder / "p.png"));
}

// A value the tool would store as another (a gain of 0, a date the clock carries into the next
// month, minutes beyond the recording), an empty name, a NAME too long for its file, or two
// modes of which one would be printed: refused with what it takes, nothing written.
TEST_F(OddValueTest, AValueStoredAsAnotherIsRefusedBeforeAnythingIsWritten) {
    const fs::path folder = Folder("values");
    fs::create_directories(folder / "base" / "adm");
    testsupport::WriteWholeFile(folder / "zeros.X00", std::string(200000, '\0'));
    testsupport::WriteWholeFile(folder / "t.atr", WrannFile("360"));
    const std::string name252(252, 'n');
    const std::string date = "--date 2026-03-01T10:00:00 name=Kiss ";
    const struct {
        std::string command;
        int code;
        std::string says;
    } cases[] = {
        {"hx-wfdb2wavrec --gain 1e-300 t t.wrc", 2,
         "hx-wfdb2wavrec: --gain takes a number from 0.000001 to 1000 (the record keeps it with six decimals), not "
         "\"1e-300\""},
        {"hx-synthrec --minutes 2 --af 0-99999 . x", 2,
         "hx-synthrec: --af takes FROM-TO minutes of the recording's 2, TO at most 2, not \"0-99999\""},
        {"hx-synthrec --minutes 2 --af 0-1x . x", 2, "hx-synthrec: --af takes FROM-TO minutes, FROM below TO"},
        {"hx-synthrec --minutes 2 --st-shift 100:0-5 . x", 2,
         "hx-synthrec: --st-shift takes UV:FROM-TO with minutes of the recording's 2, TO at most 1, not \"100:0-5\""},
        {"hx-synthrec --minutes 2 --st-shift 99999:0-1 . x", 2, "hx-synthrec: --st-shift takes UV from -3000 to 3000 microvolts"},
        {"hx-synthrec --minutes 1 . " + name252, 2,
         "hx-synthrec: NAME is 252 characters, more than the 239 its files' names leave room for"},
        {"hx-ydump --layout --events rec.Y00", 2, "hx-ydump: --layout and --events are two modes: give one"},
        {"hx-recdump --rr-buffer zeros.X00", 1, "hx-recdump: zeros.X00 holds no RR buffer"},
        {"hx-ventrix make vx 1 '' rec.X00", 2, "hx-ventrix: NAME is empty"},
        {"hx-ventrix make vx 1 'Nagy Eva,Pecs,1960-13-45' rec.X00", 2,
         "hx-ventrix: the birth date takes YYYY-MM-DD, a date of the calendar from 1890 up to today, not "
         "\"1960-13-45\""},
        {"hx-ventrix make vx 1 'Nagy Eva,Pecs,1960-02-30' rec.X00", 2, "not \"1960-02-30\""},
        {"hx-ventrix make vx 1 'Nagy Eva,Pecs,2999-01-01' rec.X00", 2, "not \"2999-01-01\""},
        {"hx-admission new base --date 2026-02-30T10:00:00 name=Kiss", 2,
         "hx-admission: --date wants YYYY-MM-DDThh:mm:ss (a real month and day), not \"2026-02-30T10:00:00\""},
        {"hx-admission purge base --today 2026-02-30", 2,
         "hx-admission: --today wants YYYY-MM-DD (a real month and day), not \"2026-02-30\""},
        {"hx-admission new base " + date + "year=1960 month=2 day=31", 2,
         "hx-admission: the birth date 1960-02-31 is no date of the calendar"},
        {"hx-admission new base " + date + "year=2026 month=3 day=2", 2,
         "hx-admission: the birth date 2026-03-02 lies after today (2026-03-01)"},
        {"hx-admission new base " + date + "year=2026 month=4", 2,
         "hx-admission: the birth date 2026-04 lies after today"},
    };
    const std::vector<std::string> before = Contents(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command.substr(0, 80));
        const RUN r = Run(folder, c.command);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(Contents(folder), before);
    }
    // The same values within their range are taken.
    EXPECT_EQ(Run(folder, "hx-wfdb2wavrec --gain 0.000001 t t.wrc").code, 0);
    EXPECT_EQ(Run(folder, "hx-synthrec --minutes 2 --af 0-2 --st-shift 3000:0-1 . x").code, 0);
    EXPECT_EQ(Run(folder, "hx-synthrec --minutes 1 . " + name252.substr(0, 239)).code, 0);
    EXPECT_TRUE(fs::is_regular_file(folder / (name252.substr(0, 239) + ".ref")));
}

// A file that is no annotation file (a picture, a file of zeros, an end mark alone) is refused
// by the WFDB converters, nothing written, not read as a few odd annotations or none.
TEST_F(OddValueTest, AFileThatIsNoAnnotationFileIsRefused) {
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x02\0\0\0", 29);
    const struct {
        const char* name;
        std::string atr, says;
    } cases[] = {
        {"a picture", png,
         "t.atr holds " + std::to_string(png.size() - 10) + " bytes behind its end mark at byte 8: it is no annotation file"},
        {"zeros", std::string(4096, '\0'), "t.atr holds 4094 bytes behind its end mark at byte 0: it is no annotation file"},
        {"an end mark alone", std::string(2, '\0'), "t.atr holds no annotation (its end mark alone)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = Folder("atr");
        testsupport::WriteWholeFile(folder / "t.atr", c.atr);
        fs::create_directories(folder / "out");
        for (const std::string command : {"hx-wfdb2wavrec t out/t.wrc", "hx-wfdb2rec t out"}) {
            const RUN r = Run(folder, command);
            EXPECT_EQ(r.code, 1) << command << r.err;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << command << r.err;
            EXPECT_TRUE(fs::is_empty(folder / "out")) << command << ": something was written";
        }
    }
}

// An input larger than any file of the station can be (sparse files of 2 GiB and 4 GiB: a
// result file, a recording, a listing, a memory image, an annotation file) is refused by its
// size before it is read, in the time of a refusal; nothing is written.
TEST_F(OddValueTest, AnInputLargerThanAFileCanBeIsRefusedUnread) {
    const fs::path folder = Folder("large");
    fs::create_directories(folder / "out");
    const std::uintmax_t two = std::uintmax_t{1} << 31, four = std::uintmax_t{1} << 32;
    const struct {
        const char* file;
        const char* from;  // the file it starts as, resized
        std::uintmax_t size;
    } files[] = {
        {"two.Y00", "rec.Y00", two}, {"four.Y00", "rec.Y00", four}, {"four.X00", "rec.X00", four},
        {"two.lst", nullptr, two},   {"two.atr", nullptr, two},
    };
    for (const auto& f : files) {
        if (f.from) fs::copy_file(folder / f.from, folder / f.file);
        else testsupport::WriteWholeFile(folder / f.file, "");
        fs::resize_file(folder / f.file, f.size);
    }
    fs::copy_file(folder / "t.hea", folder / "two.hea");
    fs::copy_file(folder / "t.dat", folder / "two.dat");
    testsupport::WriteWholeFile(folder / "t.atr", WrannFile("360"));
    const std::string past = " bytes: more than any file of the station holds (2147483647 at most); it was not read";
    const struct {
        std::string command, says;
    } cases[] = {
        {"hx-ydump --layout two.Y00", "hx-ydump: two.Y00 is 2147483648" + past},
        {"hx-ydump --events four.Y00", "hx-ydump: four.Y00 is 4294967296" + past},
        {"hx-script build two.lst out/p.prg", "hx-script: two.lst is 2147483648" + past},
        {"hx-codes build two.lst out/c.v01", "hx-codes: two.lst is 2147483648" + past},
        {"hx-recprogram cvr5 four.X00", "hx-recprogram: four.X00 is 4294967296" + past},
        {"hx-ventrix make out/vtx 1 Name four.X00", "hx-ventrix: four.X00 is 4294967296" + past},
        {"hx-recsim make --kind brevel out/sim two.lst", "hx-recsim: two.lst is 2147483648" + past},
        {"hx-wfdb2wavrec two out/two.wrc", "hx-wfdb2wavrec: two.atr is 2147483648" + past},
        {"hx-wfdb2rec two out", "hx-wfdb2rec: two.atr is 2147483648" + past},
        // The result file's beat list is read a block at a time, but the file is no result file.
        {"hx-y2wfdb two.Y00 t.hea hx", "hx-y2wfdb: two.Y00 is 2147483648 bytes, larger than an analysis file can be "
                                       "(2147483647 at most)"},
        {"hx-afcmp four.Y00 t", "hx-afcmp: four.Y00 is 4294967296 bytes, larger than an analysis file can be"},
    };
    const std::vector<std::string> before = Files(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const RUN r = Run(folder, c.command);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(Files(folder), before);
    }
}

// A value a tool does not take is refused before anything is served or written: a drive of
// two letters, a negative size, a ready file in a missing folder, an empty name or one with a
// folder in it, a rate of nothing; a result file cut short gives no annotation file.
TEST_F(OddValueTest, AValueAToolDoesNotTakeIsRefusedBeforeAnythingIsDone) {
    const fs::path folder = Folder("values");
    fs::create_directories(folder / "a");
    fs::create_directories(folder / "dev");
    const std::string y = testsupport::ReadWholeFile(folder / "rec.Y00");
    testsupport::WriteWholeFile(folder / "cut.Y00", y.substr(0, y.size() / 2));
    const struct {
        std::string command;
        int code;
        std::string says;
    } cases[] = {
        {"hx-zelserver --session odd-values --drive EE --device dev --ready ready", 2, "hx-zelserver: --drive wants one drive letter, A to Z, not \"EE\""},
        {"hx-zelserver --session odd-values --drive E --device dev --max-file-bytes -1 --ready ready", 2,
         "hx-zelserver: --max-file-bytes wants a number of bytes, not \"-1\""},
        {"hx-zelserver --session odd-values --drive E --device dev --ready missing/ready", 2,
         "hx-zelserver: --ready missing/ready: the folder missing does not exist"},
        {"hx-synthrec --minutes 1 . ''", 2, "hx-synthrec: NAME takes a file name without a folder, not \"\"; nothing was written"},
        {"hx-synthrec --minutes 1 . a/b", 2, "hx-synthrec: NAME takes a file name without a folder, not \"a/b\""},
        {"hx-synthrec --minutes 1 . ..", 2, "not \"..\""},
        {"hx-recsim make --kind cvr5 --rate 0 sim rec.X00", 2, "hx-recsim: --rate needs a number from 1 to 100000000, not \"0\""},
        {"hx-y2wfdb cut.Y00 t.hea hx", 1, "section (offset "},
        {"hx-y2wfdb cut.Y00 t.hea hx", 1, ") does not lie inside the file of " + std::to_string(y.size() / 2) + " bytes"},
    };
    const std::vector<std::string> before = Files(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const RUN r = Run(folder, c.command);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(Files(folder), before);
    }
    const RUN whole = Run(folder, "hx-y2wfdb rec.Y00 t.hea hx");
    EXPECT_EQ(whole.code, 0) << whole.err;
    EXPECT_TRUE(fs::exists(folder / "t.hx"));
}

// The simulated driver server refuses before serving what it could not serve as asked: a
// view folder that is missing or a file, a session name that is empty or holds a folder, a
// device folder it may not read (as another account where the tests run as root), a log
// that takes no line (a full disk). Each run is cut after 5 s: a server that served anyway
// would never end by itself.
TEST_F(OddValueTest, TheSimulatedServerRefusesWhatItCouldNotServeBeforeServing) {
    const fs::path folder = Folder("server");
    fs::create_directories(folder / "dev");
    fs::create_directories(folder / "locked");
    fs::permissions(folder / "locked", fs::perms::none);
    testsupport::WriteWholeFile(folder / "file.txt", "x");
    const bool root = geteuid() == 0;
    const std::string asOther = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    const std::string serve = "hx-zelserver --drive E --ready ready ";
    const struct {
        std::string shell, command;
        int code;
        std::string says;
    } cases[] = {
        {"", serve + "--session odd-values --device dev --view missing", 1,
         "hx-zelserver: the view folder missing does not exist"},
        {"", serve + "--session odd-values --device dev --view file.txt", 1,
         "hx-zelserver: the view folder file.txt is not a folder"},
        {"", serve + "--session '' --device dev", 2, "hx-zelserver: --session wants a name without \"/\", not \"\""},
        {"", serve + "--session a/b --device dev", 2, "hx-zelserver: --session wants a name without \"/\", not \"a/b\""},
        {root ? asOther : "", serve + "--session odd-values --device locked", 1,
         "hx-zelserver: the device folder locked can't be read: Permission denied"},
        {"", serve + "--session odd-values --device dev --log /dev/full", 1,
         "hx-zelserver: can't write the log /dev/full: No space left on device"},
    };
    const std::vector<std::string> before = Files(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        if (!c.shell.empty() && std::system((c.shell + "test -x " + kBin + "hx-zelserver").c_str()) != 0) {
            std::printf("the build folder is closed to another account: %s not tried\n", c.command.c_str());
            continue;
        }
        const RUN r = Run(folder, c.command, c.shell + "timeout -s KILL 5");
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(Files(folder), before);
    }
    fs::permissions(folder / "locked", fs::perms::owner_all);
}

}  // namespace
