// hx-db: the settings file, set-up and check, the table list and a dump with a blob's
// length and CRC-32; and the settings file's own rules.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "holdrix/patients/archive_settings.h"
#include "holdrix/patients/archive_tables.h"
#include "holdrix/patients/db_access.h"
#include "holdrix/patients/db_journal.h"
#include "scratch_dir.h"
#include "test_server.h"

namespace {

using testsupport::ReadWholeFile;

class HxDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::InstallRuntimeTree(dir.path());
        // The rows this test stores itself journal into the tree's journal folder.
        JournalSetPath((dir.str() + "/RELEASE").c_str(), "hx-db-test");
        JournalOpenDay();
    }
    // The tool's exit code; its standard output and error in out and err.
    // `input`, when given, is its standard input.
    int Run(const std::string& arguments, const char* input = nullptr) {
        std::string command = std::string(TOOL_FILE) + " --runtime '" + dir.str() + "' " + arguments + " > '" +
                              dir.str() + "/out' 2> '" + dir.str() + "/err'";
        if (input) {
            testsupport::WriteWholeFile(dir.path() / "in", input);
            command += " < '" + dir.str() + "/in'";
        }
        int status = std::system(command.c_str());
        out = ReadWholeFile(dir.path() / "out");
        err = ReadWholeFile(dir.path() / "err");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    testsupport::ScratchDir dir;
    std::string out, err;
};

TEST_F(HxDbTest, SettingsFileKeepsPasswordsScrambledAndPrivate) {
    for (const char* text : {"", "a", "s3cr'et w\xF5rd", "0123456789012345678"}) {
        EXPECT_EQ(UnscrambleText(ScrambleText(text)), text);
        if (*text) {
            EXPECT_EQ(ScrambleText(text).find(text), std::string::npos);
        }
    }
    EXPECT_EQ(UnscrambleText("XYZ"), "");

    ASSERT_EQ(Run("config Station=9 Port=3307 AdminPassword=s3cr3t PasswordBase=pw ChunkSize=50000"), 0) << err;
    const auto ini = dir.path() / "params" / "archive.ini";
    std::string text = ReadWholeFile(ini);
    EXPECT_EQ(text.find("s3cr3t"), std::string::npos) << text;
    EXPECT_NE(text.find("Station=9\n"), std::string::npos) << text;
    struct stat info {};
    ASSERT_EQ(stat(ini.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ARCHIVE_SETTINGS s = ReadArchiveSettings(ini.string());
    EXPECT_EQ(s.station, 9);
    EXPECT_EQ(s.port, 3307);
    EXPECT_EQ(s.adminPassword, "s3cr3t");
    EXPECT_EQ(s.passwordBase, "pw");
    EXPECT_EQ(s.chunkSize, 50000);
    EXPECT_EQ(s.privateDB, "hx_private");

    // A bad key or value changes nothing.
    EXPECT_EQ(Run("config Port=70000"), 2);
    EXPECT_EQ(Run("config Colour=red"), 2);
    EXPECT_EQ(ReadWholeFile(ini), text);
    EXPECT_EQ(Run("frobnicate"), 2);
}

// A password read from standard input, or from a file, lands in archive.ini (0600) and
// never stands on the command line, where every account of the machine may read it; --help
// says so. A value with a line break or another control character is refused before anything
// is written (a second "Port=" line would win over the real one), and a key is set once.
TEST_F(HxDbTest, PasswordsComeFromStandardInputOrAFileAndControlCharactersAreRefused) {
    const auto ini = dir.path() / "params" / "archive.ini";
    ASSERT_EQ(Run("config PasswordBase=- Port=3307 AdminPassword=-", "s3cr3t pw\nadm1n\n"), 0) << err;
    ARCHIVE_SETTINGS s = ReadArchiveSettings(ini.string());
    EXPECT_EQ(s.passwordBase, "s3cr3t pw");
    EXPECT_EQ(s.adminPassword, "adm1n");
    EXPECT_EQ(s.port, 3307);
    struct stat info {};
    ASSERT_EQ(stat(ini.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    testsupport::WriteWholeFile(dir.path() / "secrets", "AdminPassword=fr0m file\r\n\nPasswordBase=b4se\n");
    ASSERT_EQ(Run("config --password-file '" + dir.str() + "/secrets' Station=4", ""), 0) << err;
    s = ReadArchiveSettings(ini.string());
    EXPECT_EQ(s.adminPassword, "fr0m file");
    EXPECT_EQ(s.passwordBase, "b4se");
    EXPECT_EQ(s.station, 4);
    EXPECT_EQ(ReadWholeFile(ini).find("b4se"), std::string::npos);
    int code = -1;
    const std::string help = testsupport::RunCommand(std::string(TOOL_FILE) + " --help", &code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(help.find("visible to every account"), std::string::npos) << help;

    const std::string kept = ReadWholeFile(ini);
    struct Refused {
        const char* arguments;
        const char* said;
    } const refused[] = {
        {"config 'PrivateHost=a\nPort=1'", "hx-db: the value of PrivateHost holds a control character (U+000A)"},
        {"config 'UserBase=u\tx'", "hx-db: the value of UserBase holds a control character (U+0009)"},
        {"config AdminPassword=- ", "hx-db: the value of AdminPassword holds a control character (U+000D)"},
        {"config Port=3308 port=3309", "hx-db: port is given twice"},
        {"config PasswordBase=-", "hx-db: PasswordBase=- reads the password from standard input, which gave"},
        {"config --password-file /nonexistent/secrets", "hx-db: the password file /nonexistent/secrets can't be read"},
    };
    // The third case's password line holds a carriage return before its end.
    const char* inputs[] = {"", "", "pw\rPort=1\n", "", "", ""};
    for (std::size_t i = 0; i < std::size(refused); ++i) {
        const Refused& r = refused[i];
        EXPECT_EQ(Run(r.arguments, inputs[i]), 2) << r.arguments;
        EXPECT_EQ(err.rfind(r.said, 0), 0u) << r.arguments << ": " << err;
        EXPECT_EQ(ReadWholeFile(ini), kept) << r.arguments;
    }
}

TEST_F(HxDbTest, SetUpCheckTablesAndDump) {
    REQUIRE_TEST_SERVER();
    MYSQL* root = testsupport::RootConnect();
    ASSERT_NE(root, nullptr);
    testsupport::ResetTestServer(root);
    const std::string port = std::to_string(testsupport::TestServerPort());
    ASSERT_EQ(Run("config Station=5 Port=" + port + " AdminPassword=adm PasswordBase=pw"), 0) << err;
    ASSERT_EQ(Run("setup"), 0) << out << err;
    EXPECT_EQ(out, "result=0\n");
    ASSERT_EQ(Run("check"), 0) << out << err;
    EXPECT_EQ(out, "result=0\n");
    EXPECT_EQ(err, "");

    // A row with a blob, stored through the library as the station's user.
    std::string bytes(6103, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    {
        MYSQL* priv = nullptr;
        ASSERT_EQ(DBOpen(&priv, "127.0.0.1", "hxuser5", "pw5", "hx_private5", testsupport::TestServerPort(), 0), 0);
        TABLE_DESC_TYPE desc;
        SetDescDir((dir.str() + "/RELEASE").c_str());
        ASSERT_GT(ReadTableDesc("HIDDEN", &desc), 0);
        HIDDEN_REC_TYPE row{};
        row.key.DB_P_CODE = 77;
        row.key.DB_S_CODE = 5;
        std::strcpy(row.DB_ID_NAME2, "Kov\xE1" "cs");
        row.DB_IH_TAB = {static_cast<std::uint32_t>(bytes.size()), reinterpret_cast<unsigned char*>(bytes.data())};
        ASSERT_EQ(InsertRec(priv, &row, &desc), 0);
        DBClose(priv, 0);
    }

    ASSERT_EQ(Run("tables"), 0) << err;
    EXPECT_NE(out.find("hx_private5.HIDDEN 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("hx_public.CODE "), std::string::npos) << out;
    EXPECT_NE(out.find("hx_public.XFILE 0\n"), std::string::npos) << out;
    int lines = 0;
    for (char c : out) lines += c == '\n';
    EXPECT_EQ(lines, 10);

    ASSERT_EQ(Run("dump HIDDEN"), 0) << err;
    char blob[64];
    std::snprintf(blob, sizeof blob, "6103 bytes crc32=%08lx",
                  crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    EXPECT_NE(out.find("\t77\t1900-01-00 00:00:00\t5\tKov\xC3\xA1" "cs\t"), std::string::npos) << out;
    EXPECT_NE(out.find(blob), std::string::npos) << out;
    EXPECT_NE(out.find("1 row(s)\n"), std::string::npos);

    // A wrong password: the box is answered and echoed, the result is 20000.
    ASSERT_EQ(Run("config PasswordBase=wrong"), 0);
    EXPECT_EQ(Run("check"), 1);
    EXPECT_EQ(out, "result=20000\n");
    EXPECT_NE(err.find("db_if / Journal: *** DBOpen error --- Error: Access denied"), std::string::npos) << err;
    mysql_close(root);
}

}  // namespace
