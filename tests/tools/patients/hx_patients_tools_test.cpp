// hx-codes and hx-admission as a user runs them: the shipped code lists dumped, a text built,
// admissions stored, listed, changed and purged in a scratch base folder.
#include <gtest/gtest.h>


#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";
const fs::path kShipped = fs::path(HOLDRIX_SOURCE_DIR) / "runtime" / "ih_codes";

// Output and exit code of a command; stderr goes to `errorFile`.
std::string Shell(const std::string& command, int* code, const fs::path& errorFile) {
    return testsupport::RunCommand(command, code, errorFile);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// A base folder with its admission and code-list folders; its path.
std::string AdmissionBase(const testsupport::ScratchDir& dir) {
    fs::create_directories(dir.path() / "adm");
    fs::create_directories(dir.path() / "ih_codes");
    return dir.str();
}

}  // namespace

TEST(HxCodes, DumpListsAllTwentyOneListsAndBuildGivesTheShippedFile) {
    testsupport::ScratchDir dir;
    const fs::path err = dir.path() / "err";
    int code = -1;
    const std::vector<std::string> lines =
        Lines(Shell(kBin + "hx-codes dump " + (kShipped / "codes.v01").string(), &code, err));
    ASSERT_EQ(code, 0) << testsupport::ReadWholeFile(err);
    const char* names[] = {"SEX", "WEIG", "HEIG", "RACE", "FIND", "COLL", "COND", "DOFD", "COFD", "ICDC", "COPE",
                           "AMI", "EF",   "PM",   "ELPOS", "ICDO", "BP",  "PASS", "ATC",  "BEFR", "DURR"};
    std::vector<std::string> heads;
    for (const std::string& l : lines)
        if (!l.empty() && l[0] != ' ') heads.push_back(l.substr(0, l.find(':')));
    ASSERT_EQ(heads.size(), 21u);
    for (int k = 0; k < 21; ++k) EXPECT_EQ(heads[k], std::to_string(k) + " " + names[k]);
    // One list by name: its chooser lines, an unlisted entry left out.
    const std::string icdc = Shell(kBin + "hx-codes dump " + (kShipped / "codes.v01").string() + " icdc", &code, err);
    EXPECT_EQ(code, 0);
    EXPECT_NE(icdc.find("\n  I20              Angina pectoris\n"), std::string::npos) << icdc;
    EXPECT_EQ(icdc.find("I34.0"), std::string::npos);
    Shell(kBin + "hx-codes dump " + (kShipped / "codes.v01").string() + " 21", &code, err);
    EXPECT_EQ(code, 2);

    const fs::path out = dir.path() / "codes.v01";
    Shell(kBin + "hx-codes build " + (kShipped / "codes.txt").string() + " " + out.string(), &code, err);
    ASSERT_EQ(code, 0) << testsupport::ReadWholeFile(err);
    EXPECT_EQ(testsupport::ReadWholeFile(out), testsupport::ReadWholeFile(kShipped / "codes.v01"));
    testsupport::WriteWholeFile(dir.path() / "bad.txt", "[0 SEX]\nM | 0 | 0 | 1 | Male\n");
    Shell(kBin + "hx-codes build " + (dir.path() / "bad.txt").string() + " " + out.string(), &code, err);
    EXPECT_EQ(code, 1);
    EXPECT_NE(testsupport::ReadWholeFile(err).find("line 2:"), std::string::npos);
    EXPECT_EQ(testsupport::ReadWholeFile(out), testsupport::ReadWholeFile(kShipped / "codes.v01"));  // kept
}

TEST(HxAdmission, NewListSetShowAndPurge) {
    testsupport::ScratchDir dir;
    const fs::path err = dir.path() / "err";
    const std::string base = AdmissionBase(dir);
    int code = -1;
    const std::string first = Shell(kBin + "hx-admission new " + base +
                                        " --date 2026-11-02T08:15:00 'name=Kovács Éva' place=Győr year=1961 month=02"
                                        " day=03 sex=F icdc=I20,I48",
                                    &code, err);
    ASSERT_EQ(code, 0) << testsupport::ReadWholeFile(err);
    EXPECT_EQ(first, base + "/adm/2611020815.S00\n");
    // Stored Windows-1250: "á" is 0xE1, "É" 0xC9.
    const std::string bytes = testsupport::ReadWholeFile(dir.path() / "adm" / "2611020815.S00");
    ASSERT_EQ(bytes.size(), 6119u);
    EXPECT_EQ(bytes.substr(16 + 5, 10), "Kov\xE1" "cs \xC9va");
    Shell(kBin + "hx-admission new " + base + " --date 2026-11-02T08:15:00 'name=Nagy Pál'", &code, err);
    ASSERT_EQ(code, 0);
    const std::vector<std::string> list = Lines(Shell(kBin + "hx-admission list " + base, &code, err));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].rfind("Nagy Pál", 0), 0u);
    EXPECT_EQ(list[1], "Kovács Éva" + std::string(10, ' ') + "  19610203" + std::string(7, ' ') + "  " +
                           std::string(40, ' '));

    const std::string file = (dir.path() / "adm" / "2611020815.S00").string();
    Shell(kBin + "hx-admission set " + file + " pm=- consent=1 icdc=", &code, err);
    ASSERT_EQ(code, 0) << testsupport::ReadWholeFile(err);
    const std::string shown = Shell(kBin + "hx-admission show " + file, &code, err);
    EXPECT_NE(shown.find("created=2026-11-02\nfirstuse=never\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\nname=Kovács Éva\n"), std::string::npos);
    EXPECT_NE(shown.find("\nsex=F\n"), std::string::npos);
    EXPECT_NE(shown.find("\nicdc=\n"), std::string::npos);
    EXPECT_NE(shown.find("\npm=-\n"), std::string::npos);
    EXPECT_NE(shown.find("\nconsent=1\n"), std::string::npos);
    Shell(kBin + "hx-admission set " + file + " nosuchfield=1", &code, err);
    EXPECT_EQ(code, 2);

    // Unused: day 30 stays, day 31 goes, one file per call.
    EXPECT_EQ(Shell(kBin + "hx-admission purge " + base + " --today 2026-12-02", &code, err), "nothing to purge\n");
    EXPECT_EQ(Shell(kBin + "hx-admission purge " + base + " --today 2026-12-03", &code, err),
              "deleted " + file + "\n");
    EXPECT_EQ(Shell(kBin + "hx-admission purge " + base + " --today 2026-12-03", &code, err),
              "deleted " + base + "/adm/2611020815.S01\n");
    EXPECT_EQ(Shell(kBin + "hx-admission list " + base, &code, err), "");
    EXPECT_EQ(code, 0);
}

// A relative BASE given from another folder: the index names the file as the program reads
// it, from the tree's RELEASE folder, so that the list read there has its row.
TEST(HxAdmission, ARelativeBaseGivesTheIndexTheProgramReads) {
    testsupport::ScratchDir dir;
    const fs::path err = dir.path() / "err";
    const fs::path tree = dir.path() / "tree";
    fs::create_directories(tree / "adm");
    fs::create_directories(tree / "ih_codes");
    fs::create_directories(tree / "RELEASE");
    int code = -1;
    Shell("cd '" + dir.str() + "' && " + kBin + "hx-admission new tree --date 2026-11-02T08:15:00 'name=Kiss Anna'",
          &code, err);
    ASSERT_EQ(code, 0) << testsupport::ReadWholeFile(err);
    const std::string index = testsupport::ReadWholeFile(tree / "adm" / "adm.idx");
    ASSERT_EQ(index.size(), 4u + 577u);
    EXPECT_EQ(std::string(index.c_str() + 4 + 177), "..\\adm\\2611020815.S00");
    const std::vector<std::string> list =
        Lines(Shell("cd '" + (tree / "RELEASE").string() + "' && " + kBin + "hx-admission list ..", &code, err));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].rfind("Kiss Anna", 0), 0u) << list[0];
    EXPECT_EQ(testsupport::ReadWholeFile(err), "");
}

// A text Windows-1250 has no place for is refused with the characters named, and nothing is
// written: no new admission, no change to a stored one. A '?' typed as such and the letters
// of the code page are kept as they are.
TEST(HxAdmission, ATextOutsideTheStoredCodePageIsRefused) {
    testsupport::ScratchDir dir;
    const fs::path err = dir.path() / "err";
    const std::string base = AdmissionBase(dir);
    int code = -1;
    std::string out = Shell(kBin + "hx-admission new " + base + " --date 2026-11-02T08:15:00 'name=日本語'", &code, err);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(out, "");
    EXPECT_NE(testsupport::ReadWholeFile(err).find("name \"日本語\" holds characters that can't be stored (日 本 語)"),
              std::string::npos)
        << testsupport::ReadWholeFile(err);
    EXPECT_EQ(testsupport::FilesEndingIn(dir.path() / "adm", ".S00"), "");

    out = Shell(kBin + "hx-admission new " + base + " --date 2026-11-02T08:15:00 'name=Kő Ödön?'", &code, err);
    ASSERT_EQ(code, 0) << testsupport::ReadWholeFile(err);
    const fs::path file = dir.path() / "adm" / "2611020815.S00";
    const std::string before = testsupport::ReadWholeFile(file);
    EXPECT_EQ(before.substr(16 + 5, 9), std::string("K\xF5 \xD6" "d\xF6n?", 9));
    for (const char* field : {"'address=Fő utca 😀'", "'name=Søren Ünal'", "place=Ｔｏｋｙｏ"}) {
        Shell(kBin + "hx-admission set " + file.string() + " year=1960 " + field, &code, err);
        EXPECT_EQ(code, 2) << field;
        EXPECT_NE(testsupport::ReadWholeFile(err).find("nothing was written"), std::string::npos) << field;
        EXPECT_TRUE(testsupport::ReadWholeFile(file) == before) << field;
    }
    EXPECT_NE(Shell(kBin + "hx-admission show " + file.string(), &code, err).find("\nname=Kő Ödön?\n"), std::string::npos);
}

// A name stored from a tool is one line of text the stored code page holds: hx-records tag and
// hx-admission refuse a character Windows-1250 has no place for, a line break and a tab
// (which split the lines of every list that shows the name), naming them; nothing is written.
TEST(HxRecords, ATagOrAdmissionTextThatCannotBeStoredAsOneLineIsRefused) {
    testsupport::ScratchDir dir;
    const fs::path err = dir.path() / "err";
    const std::string base = AdmissionBase(dir);
    int code = -1;
    Shell(kBin + "hx-synthrec --minutes 1 " + dir.str() + " rec", &code, err);
    ASSERT_EQ(code, 0) << testsupport::ReadWholeFile(err);
    const fs::path recording = dir.path() / "rec.X00";
    Shell(kBin + "hx-admission new " + base + " --date 2026-11-02T08:15:00 'name=Kő Ödön'", &code, err);
    ASSERT_EQ(code, 0) << testsupport::ReadWholeFile(err);
    const fs::path admission = dir.path() / "adm" / "2611020815.S00";
    const std::string recordingBefore = testsupport::ReadWholeFile(recording);
    const std::string admissionBefore = testsupport::ReadWholeFile(admission);
    const struct {
        std::string command;
        std::string says;
    } cases[] = {
        {"hx-records tag " + recording.string() + " '日本語'", "hx-records: the name \"日本語\" holds characters that can't be stored (日 本 語)"},
        {"hx-records tag " + recording.string() + " 'Kiss\nPal'", "hx-records: the name holds control characters (U+000A)"},
        {"hx-records tag " + recording.string() + " 'Kiss\tPal'", "hx-records: the name holds control characters (U+0009)"},
        {"hx-records tag " + recording.string() + " 'Kiss Pal' '12\r3'", "hx-records: the ID holds control characters (U+000D)"},
        {"hx-admission set " + admission.string() + " 'name=Kiss\tPal'", "hx-admission: name holds control characters (U+0009)"},
        {"hx-admission set " + admission.string() + " 'place=Pécs\n'", "hx-admission: place holds control characters (U+000A)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Shell(kBin + c.command, &code, err);
        EXPECT_EQ(code, 2);
        const std::string errors = testsupport::ReadWholeFile(err);
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        EXPECT_NE(errors.find("nothing was written"), std::string::npos) << errors;
        EXPECT_TRUE(testsupport::ReadWholeFile(recording) == recordingBefore);
        EXPECT_TRUE(testsupport::ReadWholeFile(admission) == admissionBefore);
    }
    // A name of the code page's letters is stored and listed on one line.
    Shell(kBin + "hx-records tag " + recording.string() + " 'Kő Ödön' 123", &code, err);
    ASSERT_EQ(code, 0) << testsupport::ReadWholeFile(err);
    const std::vector<std::string> listed = Lines(Shell(kBin + "hx-records " + dir.str(), &code, err));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].rfind("Kő Ödön\t123\t", 0), 0u) << listed[0];
}

// Every field takes only what its place in the table holds and what show reads back: the
// research consent and the completion state 0 or 1 (a word or a number past a byte once stored
// 0, "researchable", or the number cut to a byte), the birth date digits in its ranges (letters
// or a sign once stored made the file one that show, set and the recorder programming refuse).
// Anything else is a usage error that names the field and the value; an admission file and a
// recording are left byte for byte, and new writes no file.
TEST(HxAdmission, AFieldValueOutOfItsRangeIsRefusedAndNothingIsWritten) {
    testsupport::ScratchDir dir;
    const fs::path err = dir.path() / "err";
    const std::string base = AdmissionBase(dir);
    int code = -1;
    Shell(kBin + "hx-admission new " + base + " --date 2026-11-02T08:15:00 'name=Kiss Pál' year=1950 month=02 day=03",
          &code, err);
    ASSERT_EQ(code, 0) << testsupport::ReadWholeFile(err);
    Shell(kBin + "hx-synthrec --minutes 1 " + dir.str() + " rec", &code, err);
    ASSERT_EQ(code, 0) << testsupport::ReadWholeFile(err);
    const fs::path admission = dir.path() / "adm" / "2611020815.S00", recording = dir.path() / "rec.X00";
    const std::string admissionBefore = testsupport::ReadWholeFile(admission);
    const std::string recordingBefore = testsupport::ReadWholeFile(recording);
    const std::time_t now = std::time(nullptr);
    const int thisYear = std::localtime(&now)->tm_year + 1900;
    const std::string nextYear = std::to_string(thisYear + 1);
    const std::string consent = "consent takes 0 (researchable) or 1 (not researchable), not ";
    const std::string completion = "completion takes 0 (not confirmed) or 1 (confirmed), not ";
    const std::string year = "year takes a number from 1890 to ";
    const struct {
        std::string value;
        std::string says;
    } cases[] = {
        {"consent=no", consent + "\"no\""},    {"consent=yes", consent + "\"yes\""},
        {"consent=x", consent + "\"x\""},      {"consent=256", consent + "\"256\""},
        {"consent=300", consent + "\"300\""},  {"consent=2x", consent + "\"2x\""},
        {"consent=2", consent + "\"2\""},      {"consent=", consent + "\"\""},
        {"completion=yes", completion + "\"yes\""}, {"completion=-1", completion + "\"-1\""},
        {"year=abc", year}, {"year=-5", year}, {"year=1889", year}, {"year=" + nextYear, year},
        {"year=+1950", year}, {"birthyear=19x0", "birthyear takes a number from 1890 to "},
        {"month=13", "month takes a number from 1 to 12 (or nothing, to clear it), not \"13\""},
        {"month=0", "month takes a number from 1 to 12"},
        {"day=0", "day takes a number from 1 to 31 (or nothing, to clear it), not \"0\""},
        {"day=40", "day takes a number from 1 to 31"},
        {"day=x", "day takes a number from 1 to 31 (or nothing, to clear it), not \"x\""},
        {"'day= 3'", "day takes a number from 1 to 31"},
        // A sound field before the bad one is not written either.
        {"'name=Nagy Pál' consent=no", consent + "\"no\""},
    };
    // Every value on the admission file; a few on a recording and on new, which take the
    // fields the same way.
    const std::vector<std::string> everywhere = {"consent=no", "consent=300", "year=-5", "day=40"};
    for (const auto& c : cases) {
        const bool all = std::find(everywhere.begin(), everywhere.end(), c.value) != everywhere.end();
        for (const fs::path& file : {admission, recording}) {
            if (file == recording && !all) continue;
            SCOPED_TRACE(c.value + " on " + file.filename().string());
            Shell(kBin + "hx-admission set " + file.string() + " " + c.value, &code, err);
            EXPECT_EQ(code, 2);
            const std::string errors = testsupport::ReadWholeFile(err);
            EXPECT_EQ(errors.rfind("hx-admission: ", 0), 0u) << errors;
            EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
            EXPECT_NE(errors.find("nothing was written"), std::string::npos) << errors;
        }
        EXPECT_TRUE(testsupport::ReadWholeFile(admission) == admissionBefore) << c.value;
        EXPECT_TRUE(testsupport::ReadWholeFile(recording) == recordingBefore) << c.value;
        if (!all) continue;
        // new stores no admission with it.
        Shell(kBin + "hx-admission new " + base + " --date 2026-11-02T08:16:00 name=Uj " + c.value, &code, err);
        EXPECT_EQ(code, 2) << c.value;
        EXPECT_NE(testsupport::ReadWholeFile(err).find(c.says), std::string::npos) << testsupport::ReadWholeFile(err);
        EXPECT_EQ(testsupport::FilesEndingIn(dir.path() / "adm", ".S00"), "2611020815.S00") << c.value;
    }
    Shell(kBin + "hx-admission new " + base + " --date 2026-11-02T08:16:00 name=Uj year=-1", &code, err);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(testsupport::FilesEndingIn(dir.path() / "adm", ".S00"), "2611020815.S00");

    // The ends of the ranges are taken, an empty birth date clears it, and show reads back
    // what set stored.
    Shell(kBin + "hx-admission set " + admission.string() + " consent=1 completion=1 year=1890 month=12 day=31", &code,
          err);
    ASSERT_EQ(code, 0) << testsupport::ReadWholeFile(err);
    std::string shown = Shell(kBin + "hx-admission show " + admission.string(), &code, err);
    EXPECT_EQ(code, 0) << testsupport::ReadWholeFile(err);
    for (const char* line : {"\ncompletion=1\n", "\nconsent=1\n", "\nyear=1890\n", "\nmonth=12\n", "\nday=31\n"})
        EXPECT_NE(shown.find(line), std::string::npos) << line << shown;
    Shell(kBin + "hx-admission set " + recording.string() + " consent=0 month=1 day= birthyear=" +
              std::to_string(thisYear),
          &code, err);
    ASSERT_EQ(code, 0) << testsupport::ReadWholeFile(err);
    shown = Shell(kBin + "hx-admission show " + recording.string(), &code, err);
    EXPECT_EQ(code, 0) << testsupport::ReadWholeFile(err);
    for (const std::string line : {"\nconsent=0\n", "\nmonth=1\n", "\nday=\n"})
        EXPECT_NE(shown.find(line), std::string::npos) << line << shown;
}

// A coded field takes only codes of its list in the station's code lists (those of the base
// folder, or of the runtime tree the file lies in): a code no list holds (sex=999, a
// description, a comment line) is a usage error naming the field, the list and the code, and
// nothing is written; a code of the station's own list is taken in the list's form. Without
// code lists a coded field is refused with that reason.
TEST(HxAdmission, ACodeTheStationsListDoesNotHoldIsRefused) {
    testsupport::ScratchDir dir;
    const fs::path err = dir.path() / "err";
    const std::string base = AdmissionBase(dir);
    std::string text = testsupport::ReadWholeFile(kShipped / "codes.txt");
    const std::string female = "F | 0 | 0 | 1 | 0 | Female\r\n";  // the text has CR LF lines
    ASSERT_NE(text.find(female), std::string::npos);
    text.insert(text.find(female) + female.size(), "U | 0 | 0 | 1 | 0 | Unknown\r\n");
    testsupport::WriteWholeFile(dir.path() / "codes.txt", text);
    const std::string lists = base + "/ih_codes/codes.v01";
    int code = -1;
    Shell(kBin + "hx-codes build " + dir.str() + "/codes.txt " + lists, &code, err);
    ASSERT_EQ(code, 0) << testsupport::ReadWholeFile(err);
    Shell(kBin + "hx-admission new " + base + " --date 2026-11-02T08:15:00 'name=Kiss Pál'", &code, err);
    ASSERT_EQ(code, 0) << testsupport::ReadWholeFile(err);
    fs::create_directories(dir.path() / "data");
    Shell(kBin + "hx-synthrec --minutes 1 " + dir.str() + "/data rec", &code, err);
    ASSERT_EQ(code, 0) << testsupport::ReadWholeFile(err);
    const fs::path admission = dir.path() / "adm" / "2611020815.S00", recording = dir.path() / "data" / "rec.X00";
    const std::string admissionBefore = testsupport::ReadWholeFile(admission);
    const std::string recordingBefore = testsupport::ReadWholeFile(recording);
    const std::string a = admission.string();
    const struct {
        std::string command, says;
    } cases[] = {
        {"set " + a + " sex=999", "sex takes a code of the SEX list of " + lists + ", and \"999\" is none"},
        {"set " + a + " sex=Male", "and \"Male\" is none of its codes (hx-codes dump " + lists + " SEX"},
        {"set " + a + " icdc=I20,XX", "icdc takes a code of the ICDC list of " + lists + ", and \"XX\""},
        {"set " + a + " pm=NONE", "pm takes a code of the PM list"},
        {"set " + recording.string() + " sex=999 'name=Nagy Pál'", "sex takes a code of the SEX list of " + lists},
        {"new " + base + " --date 2026-11-02T08:16:00 name=Uj sex=999", "sex takes a code of the SEX list of " + lists},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Shell(kBin + "hx-admission " + c.command, &code, err);
        EXPECT_EQ(code, 2);
        const std::string errors = testsupport::ReadWholeFile(err);
        EXPECT_EQ(errors.rfind("hx-admission: ", 0), 0u) << errors;
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        EXPECT_NE(errors.find("nothing was written"), std::string::npos) << errors;
        EXPECT_TRUE(testsupport::ReadWholeFile(admission) == admissionBefore);
        EXPECT_TRUE(testsupport::ReadWholeFile(recording) == recordingBefore);
        EXPECT_EQ(testsupport::FilesEndingIn(dir.path() / "adm", ".S00"), "2611020815.S00");
    }
    // The station's own code, in the list's form; the pacemaker's "-" and the group's own text.
    Shell(kBin + "hx-admission set " + admission.string() + " sex=u pm=- 'group=Csoport 1' icdc=i20", &code, err);
    ASSERT_EQ(code, 0) << testsupport::ReadWholeFile(err);
    const std::string shown = Shell(kBin + "hx-admission show " + admission.string(), &code, err);
    for (const char* line : {"\nsex=U\n", "\npm=-\n", "\ngroup=Csoport 1\n", "\nicdc=I20\n"})
        EXPECT_NE(shown.find(line), std::string::npos) << line << shown;

    // A base without code lists, and none named: a coded field can't be looked up.
    fs::create_directories(dir.path() / "bare" / "adm");
    const std::string bare = (dir.path() / "bare").string();
    Shell("HOLDRIX_RUNTIME=" + dir.str() + "/none " + kBin + "hx-admission new " + bare +
              " --date 2026-11-02T08:15:00 name=Uj sex=F",
          &code, err);
    EXPECT_EQ(code, 2);
    EXPECT_NE(testsupport::ReadWholeFile(err).find("hx-admission: sex takes a code of the SEX list, but there are no "
                                                   "code lists to look it up in (none at " +
                                                   bare + "/ih_codes/codes.v01, " + dir.str() +
                                                   "/none/ih_codes/codes.v01); nothing was written"),
              std::string::npos)
        << testsupport::ReadWholeFile(err);
    EXPECT_EQ(testsupport::FilesEndingIn(dir.path() / "bare" / "adm", ".S00"), "");
}
