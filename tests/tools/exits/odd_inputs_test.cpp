// Damaged and odd inputs of the tools, a table of cases per reader (random bytes, empty, cut,
// a folder, a plain file where a folder belongs) with the exit code and the words each must
// give, and names that must work like any other (a backslash, 200 characters, a line break, an
// upper-case stem beside lower-case extensions). All made from one small synthetic
// recording, analysed once for the suite; every input a refusal names is left as it was.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "random_bytes.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";
const fs::path kScripts = fs::path(HOLDRIX_SOURCE_DIR) / "tests" / "tools" / "script";

std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct RUN {
    int code = -1;
    std::string out, err;
};

class OddInputTest : public ::testing::Test {
protected:
    // The files every case starts from: a two-minute recording, its analysis and the V-count
    // program, made in "made" by the tools of this build.
    static void SetUpTestSuite() {
        dir_ = new testsupport::ScratchDir;
        fs::create_directories(dir_->path() / "made");
        ready_ = true;
        for (const std::string& step : {std::string("hx-synthrec --minutes 2 . rec"), std::string("hx-analyse rec.X00"),
                                        "hx-script build " + Quoted((kScripts / "vcount.lst").string()) + " v.prg"})
            ready_ = ready_ && Run(dir_->path() / "made", step).code == 0;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(ready_) << "the synthetic recording was not made and analysed"; }

    static fs::path Dir() { return dir_->path(); }
    static std::string Made(const char* file) { return testsupport::ReadWholeFile(dir_->path() / "made" / file); }
    // A fresh folder `name` holding the analysed recording as `stem` + ".X00" (and its result
    // and QRS-mix files under the same stem, with `extensions` in the case given).
    static fs::path Folder(const std::string& name, const std::string& stem = "rec",
                           const std::vector<std::string>& extensions = {".X00", ".Y00", ".Q00"}) {
        const fs::path folder = dir_->path() / name;
        fs::create_directories(folder);
        const char* files[] = {"rec.X00", "rec.Y00", "rec.Q00"};
        for (int i = 0; i < 3; ++i)
            fs::copy_file(dir_->path() / "made" / files[i], folder / (stem + extensions[static_cast<std::size_t>(i)]),
                          fs::copy_options::overwrite_existing);
        return folder;
    }
    // Runs `command` (the tool's name first) in `folder`, within 60 s.
    static RUN Run(const fs::path& folder, const std::string& command, const std::string& env = "") {
        RUN r;
        const int status = std::system(("cd " + Quoted(folder.string()) + " && " + env + " timeout 60 " + kBin + command +
                                        " > " + Quoted((Dir() / "out.txt").string()) + " 2> " +
                                        Quoted((Dir() / "err.txt").string()))
                                           .c_str());
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = testsupport::ReadWholeFile(Dir() / "out.txt");
        r.err = testsupport::ReadWholeFile(Dir() / "err.txt");
        return r;
    }

    static inline testsupport::ScratchDir* dir_ = nullptr;
    static inline bool ready_ = false;
};

// hx-records: a folder that is not there, a plain file, an installed copy without its settings
// each say so with exit 1 (an empty folder is an empty list, exit 0); "tag" writes only into
// a recording.
TEST_F(OddInputTest, HxRecordsSaysWhatItCannotListAndTagsOnlyARecording) {
    const fs::path folder = Dir() / "records";
    fs::create_directories(folder / "empty");
    fs::create_directories(folder / "no-runtime");
    testsupport::WriteWholeFile(folder / "plain", "plain");
    const std::string f = folder.string();
    const struct {
        const char* name;
        std::string command, env;
        int code;
        std::string says;
    } lists[] = {
        {"a missing folder", "hx-records " + f + "/missing", "", 1, "hx-records: " + f + "/missing does not exist"},
        {"a plain file", "hx-records " + f + "/plain", "", 1, "hx-records: " + f + "/plain is not a folder"},
        {"an installed copy without its settings", "hx-records " + f + "/empty", "HOLDRIX_RUNTIME=" + f + "/no-runtime", 1,
         "hx-records: HOLDRIX_RUNTIME=" + f + "/no-runtime is not a runtime tree (it holds no params/Corventa.ini)"},
        {"an empty folder", "hx-records " + f + "/empty", "", 0, ""},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        const RUN r = Run(folder, l.command, l.env);
        EXPECT_EQ(r.code, l.code) << r.err;
        EXPECT_EQ(r.out, "");
        if (l.says.empty()) EXPECT_EQ(r.err, "");
        else EXPECT_NE(r.err.find(l.says), std::string::npos) << r.err;
    }

    const struct {
        const char* name;
        std::string bytes;
        bool folder;
        const char* says;
    } tags[] = {
        {"random bytes", testsupport::RandomBytes(Made("rec.X00").size(), 7), false, "holds no whole minute of signal"},
        {"empty", "", false, "too short for a recording's header"},
        {"cut to 1,000 bytes", Made("rec.X00").substr(0, 1000), false, "holds no whole minute of signal"},
        {"a text file", "name,id\n", false, "too short for a recording's header"},
        {"a folder", "", true, "no recording"},
    };
    for (const auto& t : tags) {
        SCOPED_TRACE(t.name);
        const fs::path file = folder / "tagged.X00";
        fs::remove_all(file);
        if (t.folder) fs::create_directory(file);
        else testsupport::WriteWholeFile(file, t.bytes);
        const RUN r = Run(folder, "hx-records tag " + file.string() + " Name 12");
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find(t.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
        if (!t.folder) {
            EXPECT_TRUE(testsupport::ReadWholeFile(file) == t.bytes) << "the file was changed";
        }
    }
    const fs::path sound = Folder("records-sound");
    const RUN tagged = Run(sound, "hx-records tag rec.X00 Name 12");
    EXPECT_EQ(tagged.code, 0) << tagged.err;
    const RUN listed = Run(sound, "hx-records .");
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_EQ(listed.out.rfind("Name\t12\t", 0), 0u) << listed.out;
}

// hx-admission show and set take only a file that holds an admission.
TEST_F(OddInputTest, HxAdmissionShowsAndChangesOnlyAnAdmission) {
    const fs::path base = Dir() / "admission";
    fs::create_directories(base / "adm");
    const RUN made = Run(base, "hx-admission new " + base.string() + " --date 2026-12-14T09:00:00 name=Kovacs year=1950");
    ASSERT_EQ(made.code, 0) << made.err;
    const fs::path admission = fs::path(made.out.substr(0, made.out.find('\n')));
    ASSERT_TRUE(fs::is_regular_file(admission)) << made.out;
    const std::string sound = testsupport::ReadWholeFile(admission);
    const std::string name = admission.filename().string();  // ??????????.S??
    const struct {
        const char* name;
        std::string file;
        std::string bytes;
        bool folder;
        const char* says;
    } cases[] = {
        {"random bytes of an admission file's size", name, testsupport::RandomBytes(sound.size(), 11), false, "holds no admission: its "},
        {"random bytes named as a recording", "r.X00", testsupport::RandomBytes(Made("rec.X00").size(), 13), false,
         "holds no admission: r.X00 holds no whole minute of signal"},
        {"an admission file cut", name, sound.substr(0, sound.size() - 1), false,
         "holds no admission: it is shorter than an admission table"},
        {"an admission file with more behind it", name, sound + "more", false,
         "holds no admission: it is longer than an admission file"},
        {"empty", name, "", false, "holds no admission: it is shorter than an admission table"},
        {"a folder", name, "", true, "is not a file"},
        {"an identity of control characters", name,
         [&] {
             std::string b = sound;
             b[16 + 5] = '\x01';  // the name's first character
             return b;
         }(),
         false, "holds no admission: the name holds control characters"},
    };
    const fs::path other = Dir() / "admission-cases";
    fs::create_directories(other);
    for (const auto& c : cases) {
        for (const char* command : {"show", "set"}) {
            SCOPED_TRACE(std::string(c.name) + ": " + command);
            const fs::path file = other / c.file;
            fs::remove_all(file);
            if (c.folder) fs::create_directory(file);
            else testsupport::WriteWholeFile(file, c.bytes);
            const RUN r = Run(other, std::string("hx-admission ") + command + " " + c.file + (command[1] == 'e' ? " name=X" : ""));
            EXPECT_EQ(r.code, 1) << r.err;
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
            if (!c.folder) {
                EXPECT_TRUE(testsupport::ReadWholeFile(file) == c.bytes) << "the file was changed";
            }
        }
    }
    // The sound admission file and the sound recording are shown.
    const RUN shown = Run(other, "hx-admission show " + admission.string());
    EXPECT_EQ(shown.code, 0) << shown.err;
    EXPECT_NE(shown.out.find("Kovacs"), std::string::npos) << shown.out;
    const fs::path rec = Folder("admission-recording");
    EXPECT_EQ(Run(rec, "hx-admission show rec.X00").code, 0);
}

// Inputs that once aborted, crashed, ran without end or ended 0 with nothing done: a missing
// file, a folder, an empty or all-zero file where a tool wants one, an unreadable folder, a
// window larger than its image holds. Each ends with its exit code and the words it must give,
// no signal, and leaves nothing behind it (no output, no scratch tree).
TEST_F(OddInputTest, EveryBadInputEndsWithItsReasonAndNoSuccess) {
    const fs::path base = Dir() / "bad";
    fs::create_directories(base / "folder");
    fs::create_directories(base / "empty-folder");
    fs::create_directories(base / "adm");
    fs::create_directories(base / "vx" / "adm" / "adm_x.idx");  // an export index that is a folder
    fs::create_directories(base / "tmp");
    testsupport::WriteWholeFile(base / "empty", "");
    testsupport::WriteWholeFile(base / "comments", "# a script of comments only\n\n");
    testsupport::WriteWholeFile(base / "zeros", std::string(200000, '\0'));
    testsupport::WriteWholeFile(base / "short.ref", "300 N\n400 N\n");  // all within the first five minutes
    testsupport::WriteWholeFile(base / "zz.hea", "zz 2 360 1000\n");
    testsupport::WriteWholeFile(base / "zz.atr", std::string(2000, '\0'));  // its end mark first
    testsupport::WriteWholeFile(base / "pool.txt", "no record's line here\n");
    // An admission made by the tool, under its own name and under another.
    const RUN made = Run(base, "hx-admission new " + base.string() + " --date 2026-12-14T09:00:00 name=Kovacs year=1950");
    ASSERT_EQ(made.code, 0) << made.err;
    const fs::path admission = fs::path(made.out.substr(0, made.out.find('\n')));
    fs::copy_file(admission, base / "renamed.dat");
    testsupport::WriteWholeFile(base / "2612140901.S00", std::string(admission.empty() ? 0 : fs::file_size(admission), '\0'));
    const fs::path rec = Folder("bad-recording");
    const std::string r = rec.string() + "/rec.";
    const std::string b = base.string() + "/";
    const struct {
        std::string command;
        int code;
        std::string says;
        std::string leaves;  // a file that must not be made
    } cases[] = {
        // Once an abort (an exception let through), a crash, a run without end.
        {"hx-report --options " + b + "missing " + r + "X00 " + b + "r.pdf", 1, b + "missing does not exist", b + "r.pdf"},
        {"hx-report --options " + b + "folder " + r + "X00 " + b + "r.pdf", 1, b + "folder is a folder, not a file", b + "r.pdf"},
        {"hx-screen --size 40000x100 " + r + "X00 6 " + b + "s.png", 2, "--size takes WxH, each side 100 to 8192 pixels, not \"40000x100\"", b + "s.png"},
        {"hx-screen --size 9000x9000 " + r + "X00 6 " + b + "s.png", 2, "not \"9000x9000\"", b + "s.png"},
        {"hx-screen --size 100x8193 " + r + "X00 6 " + b + "s.png", 2, "not \"100x8193\"", b + "s.png"},
        {"hx-ventrix make " + b + "vtx 1 Name " + b + "folder", 1, b + "folder is a folder, not a file; no stream file was made", b + "vtx"},
        {"hx-ventrix index " + b + "vx", 1, "can't read the index: " + b + "vx/adm/adm_x.idx is a folder, not a file", ""},
        {"holdrix --headless --script " + b + "empty", 2, "it holds no step (it is empty, or only comments)", ""},
        {"holdrix --headless --script " + b + "comments", 2, "it holds no step", ""},
        {"holdrix --headless --script " + b + "folder", 2, "cannot open it: it is a folder, not a file", ""},
        // Once nothing done and exit 0.
        {"hx-import folder " + b + "empty-folder " + b + "folder", 1, b + "empty-folder holds no file to import", ""},
        {"hx-screen --answers " + b + "folder " + r + "X00 6 " + b + "s.png", 1, "the answers " + b + "folder: cannot open it: it is a folder", b + "s.png"},
        {"hx-screen --answers " + b + "empty " + r + "X00 6 " + b + "s.png", 1, "the answers " + b + "empty: it holds no step", b + "s.png"},
        {"hx-script build " + b + "folder " + b + "p.prg", 1, b + "folder is a folder, not a file: no listing; no program was written", b + "p.prg"},
        {"hx-codes dump " + b + "zeros", 1, b + "zeros holds no code list: its 21 lists are all empty (the file is all zeros)", ""},
        {"hx-admission show " + b + "2612140901.S00", 1, "holds no admission: it is all zeros; nothing was shown", ""},
        {"hx-admission show " + b + "renamed.dat", 1, "holds no admission under this name: it has an admission file's 6119 bytes, but an admission file is named ??????????.S??", ""},
        {"hx-recprogram cvr5 " + b + "2612140901.S00", 1, "holds no admission: it is all zeros; the recorder was not programmed", ""},
        // The test tools.
        {"hx-beatcmp " + r + "Y00 " + b + "empty", 1, b + "empty holds no reference beat", ""},
        {"hx-beatcmp " + r + "Y00 " + b + "folder", 1, b + "folder is a folder, not a file", ""},
        {"hx-beatcmp " + r + "Y00 " + b + "short.ref", 1, b + "short.ref holds no beat after the first five minutes: nothing was compared", ""},
        {"hx-detect " + r + "X00 " + b + "empty", 1, b + "empty holds no reference beat", ""},
        {"hx-detect " + b + "folder", 1, b + "folder is a folder, not a file", ""},
        {"hx-afcmp " + r + "Y00 " + b + "zz", 1, b + "zz.atr holds 1998 bytes behind its end mark at byte 0: it is no annotation file", ""},
        {"hx-afcmp --pooled " + b + "pool.txt", 1, b + "pool.txt holds no record's line", ""},
        {"hx-afcmp --pooled " + b + "folder", 1, b + "folder is a folder, not a file", ""},
        {"hx-zelmass --device " + b + "missing --state", 1, b + "missing is no simulated recorder's device folder", ""},
        {"hx-zelmass --device " + b + "folder --state", 1, b + "folder is no simulated recorder's device folder", ""},
        {"hx-zelserver --drive E --device " + b + "missing", 1, "the device folder " + b + "missing does not exist", ""},
        {"hx-recsim make --kind brevel " + b + "sim " + b + "folder", 1, b + "folder is a folder, not a file; no device was made", b + "sim"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const RUN run = Run(base, c.command, "TMPDIR=" + (base / "tmp").string());
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        if (!c.leaves.empty()) {
            EXPECT_FALSE(fs::exists(c.leaves)) << c.leaves;
        }
        EXPECT_TRUE(fs::is_empty(base / "tmp")) << "a scratch tree was left";
        fs::remove_all(base / "tmp");
        fs::create_directories(base / "tmp");
    }
    // A folder that can't be listed is told, not listed or imported as an empty one (as
    // root, through another user, whom the folder's mode keeps out).
    const bool root = geteuid() == 0;
    if (root && !fs::exists("/usr/bin/setpriv")) return;
    const std::string asOther = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
    fs::create_directories(base / "closed");
    fs::permissions(Dir(), fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    fs::permissions(base / "closed", fs::perms::none);
    const struct {
        std::string command, says;
    } closed[] = {
        {"hx-records " + b + "closed", "hx-records: " + b + "closed can't be read (Permission denied)"},
        {"hx-import folder " + b + "closed " + b + "folder", "hx-import: " + b + "closed can't be read (Permission denied); nothing was imported"},
    };
    for (const auto& c : closed) {
        SCOPED_TRACE(c.command);
        const RUN run = Run(base, c.command, asOther);
        EXPECT_EQ(run.code, 1) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    fs::permissions(base / "closed", fs::perms::owner_all);
}

// An option value a tool does not take is a usage error (exit 2) with the values it takes,
// and nothing is written.
TEST_F(OddInputTest, AnOptionValueAToolDoesNotTakeIsAUsageError) {
    const fs::path folder = Folder("options");
    const std::string y = folder.string() + "/rec.Y00";
    const struct {
        std::string command;
        const char* says;
    } cases[] = {
        {"hx-synthrec --leads 5 . s", "--leads takes 2 or 3, not \"5\""},
        {"hx-synthrec --minutes 0 . s", "--minutes takes a number of minutes from 1"},
        {"hx-synthrec --minutes ten . s", "not \"ten\""},
        {"hx-synthrec --rate 7 . s", "--rate takes beats a minute, 20 to 250"},
        {"hx-synthrec --rate 80x . s", "not \"80x\""},
        {"hx-synthrec --v-every -1 . s", "--v-every takes a number of beats from 0"},
        {"hx-ydump --trends 10 " + y, "--trends takes a row's header word: 9, 13, 17, .. 169"},
        {"hx-ydump --trends 173 " + y, "--trends takes a row's header word"},
        {"hx-ydump --trends nine " + y, "--trends takes a row's header word"},
        {"hx-ydump --st 4 " + y, "--st takes LEAD 1, 2 or 3"},
        {"hx-ydump --st x " + y, "--st takes LEAD 1, 2 or 3"},
        {"hx-ydump --spectra 1500 " + y, "--spectra takes ROW 0 .. 1499"},
        {"hx-ydump --spectra abc " + y, "--spectra takes ROW 0 .. 1499, not \"abc\""},
        {"hx-ydump --spectra -5 " + y, "--spectra takes ROW 0 .. 1499, not \"-5\""},
        {"hx-synthrec --start 25:00 . s", "--start takes HH:MM, 00:00 to 23:59, not \"25:00\""},
        {"hx-synthrec --start noon . s", "--start takes HH:MM, 00:00 to 23:59, not \"noon\""},
        {"hx-synthrec --st-shift 100:5-2 . s", "--st-shift takes UV:FROM-TO, microvolts and minutes, FROM not above TO, "
                                                "not \"100:5-2\""},
        {"hx-synthrec --st-shift 100 . s", "--st-shift takes UV:FROM-TO"},
        {"hx-synthrec --rr-sine 0:50 . s", "--rr-sine takes SECONDS:MS, a period above 0 seconds and a swing of 0 to 400 "
                                            "ms, not \"0:50\""},
        {"hx-synthrec --rr-sine 10:500 . s", "not \"10:500\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const RUN r = Run(folder, c.command);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(folder / "s.X00"));
    }
    // Every fourth word from 9 is a row; 169 the last.
    for (const char* word : {"9", "13", "33", "169"}) {
        SCOPED_TRACE(word);
        const RUN r = Run(folder, std::string("hx-ydump --trends ") + word + " " + y);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out.rfind("0 ", 0), 0u);
    }
}

// A refusal names what it refuses: the file that is not there, the argument, the tree.
TEST_F(OddInputTest, ARefusalNamesTheFileTheArgumentOrTheTreeItRefuses) {
    const fs::path folder = Dir() / "refusals";
    fs::create_directories(folder);
    const struct {
        std::string command;
        int code;
        const char* says;
    } cases[] = {
        {"hx-script dump nothere.prg", 1, "hx-script: nothere.prg does not exist\n"},
        {"holdrix --bogus", 2, "holdrix: unknown argument \"--bogus\"\n"},
        {"holdrix --headless --display wayland", 2, "holdrix: --display takes x11, not \"wayland\"\n"},
        {"holdrix --headless --script", 2, "holdrix: --script needs a value\n"},
        {"hx-db --runtime nothere check", 1, "hx-db: nothere is no runtime tree: nothere/RELEASE is missing\n"},
        {"hx-db check", 1, "hx-db: the current folder is no runtime tree's RELEASE folder: ./../params is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const RUN r = Run(folder, c.command);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

// A tool given a folder to write in that is not there says so, naming it, and exits 1 before
// it does anything; the folder is not made.
TEST_F(OddInputTest, AToolSaysWhenTheFolderItWritesInIsMissing) {
    const fs::path folder = Folder("outputs");
    const std::string gone = (Dir() / "gone").string();
    const std::string codes = (fs::path(HOLDRIX_SOURCE_DIR) / "runtime" / "ih_codes" / "codes.txt").string();
    const std::string listing = Quoted((kScripts / "vcount.lst").string());
    const std::string commands[] = {
        "hx-synthrec --minutes 1 " + gone + " s",
        "hx-screen rec.X00 8 " + gone + "/s.png",
        "hx-report --set C rec.X00 " + gone + "/r.pdf",
        "hx-report --preview 1 " + gone + "/p.png rec.X00",
        "hx-report --form diary " + gone + "/d.pdf",
        "hx-preview rec.X00 " + gone + "/p.png",
        "hx-script build " + listing + " " + gone + "/v.prg",
        "hx-codes build " + Quoted(codes) + " " + gone + "/codes.v01",
        "hx-admission new " + gone + " 'name=Nagy Pál'",
        "hx-import folder . " + gone,
        "hx-recread cvr5 " + gone,
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const RUN r = Run(folder, command);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find("the folder " + gone + " does not exist; make it first (mkdir -p " + gone + ")"),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(gone));
    }
    const std::string mitdb = testsupport::SharedDataDir() + "/mitdb/100";
    if (!fs::exists(mitdb + ".hea")) GTEST_SKIP() << "no MIT-BIH data at " << mitdb;
    for (const std::string& command : {"hx-wfdb2rec " + mitdb + " " + gone, "hx-wfdb2wavrec " + mitdb + " " + gone + "/100.wrc"}) {
        SCOPED_TRACE(command);
        const RUN r = Run(folder, command);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find("the folder " + gone + " does not exist"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(gone));
    }
}

// A script program cut short of what its header describes is refused by dump and run, as
// the program's open refuses it, and left as it was; the whole one runs.
TEST_F(OddInputTest, ACutScriptProgramIsRefused) {
    const fs::path folder = Folder("script");
    const std::string whole = Made("v.prg");
    ASSERT_GT(whole.size(), 100000u);
    const struct {
        const char* name;
        std::string bytes;
        std::string says;
    } cases[] = {
        {"cut to 100 bytes", whole.substr(0, 100), "its 100 bytes are shorter than a program's 646-byte header"},
        {"cut by one byte", whole.substr(0, whole.size() - 1),
         "it holds " + std::to_string(whole.size() - 1) + " of the " + std::to_string(whole.size()) + " bytes its header describes"},
        {"cut inside the grid", whole.substr(0, whole.size() / 2),
         "it holds " + std::to_string(whole.size() / 2) + " of the " + std::to_string(whole.size()) + " bytes"},
    };
    for (const auto& c : cases) {
        for (const std::string& command : {std::string("dump p.prg"), std::string("run p.prg rec.X00")}) {
            SCOPED_TRACE(std::string(c.name) + ": " + command);
            testsupport::WriteWholeFile(folder / "p.prg", c.bytes);
            const RUN r = Run(folder, "hx-script " + command);
            EXPECT_EQ(r.code, 1) << r.err;
            EXPECT_NE(r.err.find("can't be opened: it is cut: "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
            EXPECT_TRUE(testsupport::ReadWholeFile(folder / "p.prg") == c.bytes);
        }
    }
    testsupport::WriteWholeFile(folder / "p.prg", whole);
    const RUN r = Run(folder, "hx-script run p.prg rec.X00");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("qrs_num "), std::string::npos) << r.out;
}

// A temporary folder (TMPDIR) that is missing or a file is said, naming TMPDIR and why, with
// exit 1, by every tool that makes a scratch tree or temporary files, and nothing is written;
// hx-db says a runtime tree it cannot look into the same way.
TEST_F(OddInputTest, AMissingTemporaryFolderIsSaidByEveryToolThatNeedsOne) {
    const fs::path folder = Folder("temporary");
    fs::copy_file(folder / "rec.X00", folder / "12081432.F4m");
    fs::create_directories(folder / "imported");
    fs::copy_file(Dir() / "made" / "v.prg", folder / "v.prg");
    testsupport::WriteWholeFile(folder / "plain", "a file, not a folder\n");
    const std::string mitdb = testsupport::SharedDataDir() + "/mitdb";
    const struct {
        std::string command;
        std::string writes;  // what it must not write
    } tools[] = {
        {"hx-screen rec.X00 6 s.png", "s.png"},
        {"hx-report --set C rec.X00 r.pdf", "r.pdf"},
        {"hx-report --form diary d.pdf", "d.pdf"},
        {"hx-preview rec.X00 p.png", "p.png"},
        {"hx-script run v.prg rec.X00", ""},
        {"hx-import brevel 12081432.F4m imported", "imported/12081432.X4m"},
        {"hx-evaluate " + mitdb + " 100", ""},
    };
    for (const std::string& temporary : {(Dir() / "no-such-folder").string(), (folder / "plain").string()}) {
        const bool file = fs::exists(temporary);
        for (const auto& t : tools) {
            SCOPED_TRACE(t.command + " with TMPDIR=" + temporary);
            const RUN r = Run(folder, t.command, "TMPDIR=" + temporary);
            EXPECT_EQ(r.code, 1) << r.err;
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find("TMPDIR=" + temporary + " names no folder for temporary files: " +
                                 (file ? "it is not a folder" : "it does not exist") + "; nothing was made\n"),
                      std::string::npos)
                << r.err;
            if (!t.writes.empty()) {
                EXPECT_FALSE(fs::exists(folder / t.writes));
            }
            EXPECT_FALSE(fs::exists(Dir() / "no-such-folder"));
            EXPECT_EQ(testsupport::ReadWholeFile(folder / "plain"), "a file, not a folder\n");
        }
    }
    EXPECT_TRUE(fs::is_empty(folder / "imported"));

    // A runtime tree hx-db cannot look into (as root, through another user, whom the folder's
    // mode keeps out).
    const bool root = geteuid() == 0;
    if (root && !fs::exists("/usr/bin/setpriv")) return;
    const fs::path closed = Dir() / "closed-tree";
    fs::create_directories(closed / "T" / "RELEASE");
    fs::create_directories(closed / "T" / "params");
    fs::permissions(Dir(), fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    fs::permissions(closed, fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    fs::permissions(closed / "T", fs::perms::none);
    const RUN r = Run(closed, "hx-db --runtime T check", root ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "");
    fs::permissions(closed / "T", fs::perms::owner_all);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("hx-db: T is no runtime tree: T/RELEASE can't be read (Permission denied)"), std::string::npos)
        << r.err;
}

// A station prints its own recordings: hx-report and hx-script run take a recording that lies
// in the runtime tree's own data folder, and leave the rest of that folder out of their
// scratch tree (a link there to an archive disk that is not plugged in is no matter); the
// data folder stays as it was.
TEST_F(OddInputTest, TheRuntimeTreesOwnRecordingIsPrintedWithoutItsDataFolder) {
    const fs::path station = Dir() / "station";
    fs::copy(fs::path(HOLDRIX_SOURCE_DIR) / "runtime", station, fs::copy_options::recursive);
    for (const char* file : {"rec.X00", "rec.Y00", "rec.Q00"}) fs::copy_file(Dir() / "made" / file, station / "data" / file);
    const fs::path outside = Folder("station-outside");
    fs::copy_file(Dir() / "made" / "v.prg", outside / "v.prg");
    const auto data = [&] {
        std::string listing;
        for (const fs::directory_entry& e : fs::directory_iterator(station / "data"))
            listing += e.path().filename().string() + ":" +
                       (e.is_symlink() ? "link" : testsupport::ReadWholeFile(e.path())) + "\n";
        return listing;
    };
    const std::string env = "HOLDRIX_RUNTIME=" + station.string();
    const std::string own = (station / "data" / "rec.X00").string();
    std::string before = data();
    // The tree's own recording; then, with the link, it and one from elsewhere.
    for (const std::string& recording : {own, std::string("link"), own, outside.string() + "/rec.X00"}) {
        if (recording == "link") {
            fs::create_symlink(Dir() / "unplugged-archive-disk", station / "data" / "archive");
            before = data();
            continue;
        }
        SCOPED_TRACE(recording + (fs::is_symlink(station / "data" / "archive") ? " beside the link" : ""));
        fs::remove(outside / "r.pdf");
        const RUN report = Run(outside, "hx-report --set C " + recording + " r.pdf", env);
        EXPECT_EQ(report.code, 0) << report.err;
        EXPECT_EQ(report.out, "1 Summary\n2 Trends\n3 Extremes\n4 Turbulence\npages=4\n" + (outside / "r.pdf").string() + "\n");
        EXPECT_TRUE(fs::exists(outside / "r.pdf"));
        const RUN script = Run(outside, "hx-script run v.prg " + recording, env);
        EXPECT_EQ(script.code, 0) << script.err;
        EXPECT_EQ(script.out.rfind("qrs_num ", 0), 0u) << script.out;
    }
    EXPECT_TRUE(testsupport::ReadWholeFile(outside / "r.pdf").rfind("%PDF-", 0) == 0);
    EXPECT_TRUE(data() == before) << "the station's data folder was changed";
}

// hx-records tag writes a recorder file's patient where the lists read it, so the file
// import's list shows it; an empty name, which the lists leave out, is refused with the file
// left as it was; a file that bears a recording's name but is none is said and not listed.
TEST_F(OddInputTest, HxRecordsTagsWhereTheListsReadAndListsOnlyRecordings) {
    const fs::path folder = Folder("records-family");
    fs::copy_file(folder / "rec.X00", folder / "12081432.F4m");
    const RUN unnamed = Run(folder, "hx-records --family f .");
    EXPECT_EQ(unnamed.code, 0) << unnamed.err;
    EXPECT_EQ(unnamed.out, "") << "a recording without a name is listed";
    const RUN tagged = Run(folder, "hx-records tag 12081432.F4m Kovacs 12");
    EXPECT_EQ(tagged.code, 0) << tagged.err;
    const RUN listed = Run(folder, "hx-records --family f .");
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_EQ(listed.out.rfind("Kovacs\t12\t", 0), 0u) << listed.out;
    EXPECT_NE(listed.out.find("\t12081432.F4m\n"), std::string::npos) << listed.out;
    // The rest of the recorder file is as it was: only its header's patient texts changed.
    const std::string f = testsupport::ReadWholeFile(folder / "12081432.F4m"), x = Made("rec.X00");
    ASSERT_EQ(f.size(), x.size());
    EXPECT_TRUE(f.substr(126) == x.substr(126));

    const std::string sound = Made("rec.X00");
    const RUN empty = Run(folder, "hx-records tag rec.X00 '' 12");
    EXPECT_EQ(empty.code, 2) << empty.err;
    EXPECT_NE(empty.err.find("hx-records: the name is empty: the record lists leave out a recording without a name; "
                             "nothing was written"),
              std::string::npos)
        << empty.err;
    EXPECT_TRUE(testsupport::ReadWholeFile(folder / "rec.X00") == sound);

    // Random bytes whose header places hold no hide mark and a name, beside a named recording.
    std::string junk = testsupport::RandomBytes(sound.size(), 23);
    ASSERT_TRUE(static_cast<unsigned char>(junk[24]) != 0xFF && junk[25] != 0) << "the seed gives no listable header";
    testsupport::WriteWholeFile(folder / "junk.X01", junk);
    ASSERT_EQ(Run(folder, "hx-records tag rec.X00 Nagy 7").code, 0);
    const RUN recordings = Run(folder, "hx-records .");
    EXPECT_EQ(recordings.code, 0) << recordings.err;
    EXPECT_EQ(recordings.out.rfind("Nagy\t7\t", 0), 0u) << recordings.out;
    EXPECT_EQ(std::count(recordings.out.begin(), recordings.out.end(), '\n'), 1) << recordings.out;
    EXPECT_NE(recordings.err.find("hx-records: ./junk.X01 holds no whole minute of signal: it is no recording, or it "
                                  "was cut; it is not listed"),
              std::string::npos)
        << recordings.err;
    EXPECT_TRUE(testsupport::ReadWholeFile(folder / "junk.X01") == junk);
}

// hx-report --options takes only a print option file as the program writes one: random bytes
// of its size, a report type beyond 'H', a choice that is neither 0 nor 1, an institute name
// without its end or with a line break are refused with the reason, nothing is printed and
// the file stays as it was.
TEST_F(OddInputTest, HxReportTakesOnlyAPrintOptionFile) {
    const fs::path folder = Folder("print-options");
    // current type, default type, the institute (80 bytes), 8 types of 35 choices.
    std::string sound(362, '\0');
    sound.replace(2, 4, "Ward");
    for (int set = 0; set < 8; ++set)
        for (int choice : {0, 1, 2}) sound[static_cast<std::size_t>(82 + set * 35 + choice)] = 1;
    const auto with = [&](std::size_t at, const std::string& bytes) { return std::string(sound).replace(at, bytes.size(), bytes); };
    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"random bytes of its size", testsupport::RandomBytes(362, 29), "is no print option file: "},
        {"a current type beyond 'H'", with(0, "\x08"), "its current report type is 8 (the types are 0 to 7, 'A' to 'H')"},
        {"a default type beyond 'H'", with(1, "\xC8"), "its default report type is 200 (the types are 0 to 7"},
        {"a choice of 2", with(82 + 2 * 35 + 5, "\x02"), "byte 5 of its report type 'C' is 2 (a choice is 0 or 1)"},
        {"an institute without its end", with(2, std::string(80, 'W')), "its institute name is not ended within its 80 bytes"},
        {"an institute with a line break", with(2, "Wa\nrd"), "its institute name holds control characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteWholeFile(folder / "options.dat", c.bytes);
        const RUN r = Run(folder, "hx-report --options options.dat rec.X00 r.pdf");
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("hx-report: options.dat is no print option file: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("; nothing was printed"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(folder / "r.pdf"));
        EXPECT_TRUE(testsupport::ReadWholeFile(folder / "options.dat") == c.bytes);
    }
    testsupport::WriteWholeFile(folder / "options.dat", sound);
    const RUN r = Run(folder, "hx-report --options options.dat --list rec.X00");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "1 Summary\n2 Trends\n3 Extremes\n4 Turbulence\npages=4\n");
}

// Screen mode 37 shows only the analysis's own QRS-mix file: random bytes (of the file's own
// size and of another), empty, cut, a folder in its place are refused with the message and
// a non-zero exit, in the run's time; a missing one is said as missing (not as a refused file
// of no items that could not be set aside); the files stay as they were.
TEST_F(OddInputTest, ModeThirtySevenRefusesAQrsMixFileThatIsNotTheAnalysesOwn) {
    const std::string q = Made("rec.Q00");
    enum Kind { kFile, kFolder, kMissing };
    const struct {
        const char* name;
        std::string bytes;
        Kind kind;
        const char* says;
    } cases[] = {
        {"random bytes of its size", testsupport::RandomBytes(q.size(), 17), kFile, "beats of the analysis find none at their position"},
        {"random bytes, 1,000", testsupport::RandomBytes(1000, 19), kFile, "beats of the analysis find none at their position"},
        {"empty", "", kFile, "of its 0 items"},
        {"cut to half", q.substr(0, q.size() / 2), kFile, "beats of the analysis find none at their position"},
        // The scratch tree takes files only: it holds no QRS-mix file then.
        {"a folder", "", kFolder, "\"..\\data\\rec.Q00\" is missing. The recording is analysed again at its next open"},
        {"missing", "", kMissing, "\"..\\data\\rec.Q00\" is missing. The recording is analysed again at its next open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = Folder(std::string("mix-") + (c.kind == kFolder    ? "folder"
                                                             : c.kind == kMissing ? "missing"
                                                                                  : std::to_string(c.bytes.size())));
        fs::remove(folder / "rec.Q00");
        if (c.kind == kFolder) fs::create_directory(folder / "rec.Q00");
        else if (c.kind == kFile) testsupport::WriteWholeFile(folder / "rec.Q00", c.bytes);
        const std::string y = testsupport::ReadWholeFile(folder / "rec.Y00");
        const RUN r = Run(folder, "hx-screen rec.X00 37 s.png");
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find("The QRS-mix file"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("error 2"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("mode 37 not entered"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(folder / "s.png"));
        if (c.kind == kFile) {
            EXPECT_TRUE(testsupport::ReadWholeFile(folder / "rec.Q00") == c.bytes);
        }
        EXPECT_EQ(fs::exists(folder / "rec.Q00"), c.kind != kMissing);
        EXPECT_TRUE(testsupport::ReadWholeFile(folder / "rec.Y00") == y);
    }
    const fs::path sound = Folder("mix-sound");
    const RUN r = Run(sound, "hx-screen rec.X00 37 s.png");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(sound / "s.png"));
}

// A name is a name: with a backslash, with a line break, or an upper-case stem whose result
// files have lower-case extensions (as an earlier analysis left them), a recording is
// analysed (into those files), dumped, previewed, shown and printed like any other, and the
// line hx-analyse prints stays one line. A file name longer than the program's record lists
// hold (59 characters) is analysed and dumped, and refused with that reason by the tools that
// open it as the program does, never half opened.
TEST_F(OddInputTest, OddFileNamesWorkInEveryToolOrAreRefusedAlike) {
    const struct {
        const char* name;
        std::string stem;
        std::vector<std::string> extensions;
        std::string printed;  // the result file's name as hx-analyse prints it
        bool listed;          // the program's record lists hold the name
    } names[] = {
        {"a backslash", "back\\slash", {".X00", ".Y00", ".Q00"}, "back\\slash.Y00", true},
        {"a line break", "line\nbreak", {".X00", ".Y00", ".Q00"}, "line\\nbreak.Y00", true},
        {"upper-case stem, lower-case extensions", "UPPER", {".x00", ".y00", ".q00"}, "UPPER.y00", true},
        {"59 characters", std::string(55, 'n'), {".X00", ".Y00", ".Q00"}, std::string(55, 'n') + ".Y00", true},
        {"200 characters", std::string(200, 'n'), {".X00", ".Y00", ".Q00"}, std::string(200, 'n') + ".Y00", false},
    };
    int n = 0;
    for (const auto& name : names) {
        SCOPED_TRACE(name.name);
        const fs::path folder = Folder("names-" + std::to_string(n++), name.stem, name.extensions);
        const std::string x = Quoted(name.stem + name.extensions[0]);
        const RUN analysed = Run(folder, "hx-analyse " + x);
        EXPECT_EQ(analysed.code, 0) << analysed.err;
        EXPECT_EQ(std::count(analysed.out.begin(), analysed.out.end(), '\n'), 1) << analysed.out;
        EXPECT_EQ(analysed.out.rfind(name.printed + " minutes=2 ", 0), 0u) << analysed.out;
        int files = 0;
        for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
            EXPECT_TRUE(e.is_regular_file()) << "a folder was made: " << e.path();
            ++files;
        }
        EXPECT_EQ(files, 4) << "X, Y, Q and the journal, no second result under another name";
        const std::string y = Quoted(name.stem + name.extensions[1]);
        for (const std::string& command : {"hx-recdump " + x, "hx-ydump --layout " + y}) {
            SCOPED_TRACE(command);
            const RUN r = Run(folder, command);
            EXPECT_EQ(r.code, 0) << r.err;
        }
        for (const std::string& command :
             {"hx-preview " + x + " p.png", "hx-report --list " + x, "hx-screen " + x + " 6 s.png"}) {
            SCOPED_TRACE(command);
            const RUN r = Run(folder, command);
            if (name.listed) {
                EXPECT_EQ(r.code, 0) << r.err;
                EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
            } else {
                EXPECT_EQ(r.code, 1) << r.err;
                EXPECT_NE(r.err.find("'s file name is 204 characters long: the program's record lists hold 59 at most"),
                          std::string::npos)
                    << r.err;
            }
        }
        EXPECT_EQ(fs::exists(folder / "p.png"), name.listed);
        EXPECT_EQ(fs::exists(folder / "s.png"), name.listed);
    }
}

}  // namespace
