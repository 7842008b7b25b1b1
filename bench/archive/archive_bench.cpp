// hx-bench-archive [--minutes N]: the archive transfer on the test server (scripts/testdb:
// HOLDRIX_DB_PORT and HOLDRIX_DB_SOCKET; the server is set up afresh, as the tests leave it).
// A synthetic 3-lead recording of N minutes (1440 unless given) with an accepted admission is
// sent through the archive manager's check and its worker, then fetched back and compared with
// the uploaded copy; then 10,000 examinations are listed with no row limit. Prints the times
// and exits 1 when a figure misses its goal (send and fetch under 10 s, the list under 1 s) or
// a step fails.
#include <mysql.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/base/settings.h"
#include "holdrix/patients/archive_queries.h"
#include "holdrix/patients/archive_settings.h"
#include "holdrix/patients/archive_transfer.h"
#include "holdrix/patients/db_journal.h"
#include "holdrix/patients/db_setup.h"
#include "tools/synthrec/synthetic_recording.h"
#include "tools/tool_options.h"

namespace {

double Since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Writes the message to stderr and answers 1 at once, so a message raised during the run does not
// wait for anybody.
int SilentBox(const char* text, const char* caption) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return 1;
}

// Reads in binary mode, byte for byte. A file that cannot be opened gives an empty string, not an
// error.
std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs one statement and drops its rows. A result set has to be fetched and freed before the
// connection takes the next statement; statements without rows, such as DROP or GRANT, give a null
// result and skip that step.
bool Query(MYSQL* root, const std::string& sql) {
    if (mysql_query(root, sql.c_str()) == 0) {
        if (MYSQL_RES* r = mysql_store_result(root)) mysql_free_result(r);
        return true;
    }
    std::fprintf(stderr, "hx-bench-archive: %s: %s\n", sql.c_str(), mysql_error(root));
    return false;
}

// Back to a fresh server (no database or account but root), as scripts/testdb leaves it.
bool ResetServer(MYSQL* root) {
    // The statements are gathered first and run in one loop at the end, databases before accounts;
    // the first that fails ends the reset.
    std::vector<std::string> drops;
    if (mysql_query(root, "SHOW DATABASES") != 0) return false;
    if (MYSQL_RES* r = mysql_store_result(root)) {
        while (MYSQL_ROW row = mysql_fetch_row(r)) {
            std::string db = row[0];
            if (db != "mysql" && db != "information_schema" && db != "performance_schema" && db != "sys")
                drops.push_back("DROP DATABASE `" + db + "`");
        }
        mysql_free_result(r);
    }
    if (mysql_query(root, "SELECT CONCAT('''', user, '''@''', host, '''') FROM mysql.user WHERE NOT (user IN "
                          "('root', 'mariadb.sys') AND host = 'localhost')") != 0)
        return false;
    if (MYSQL_RES* r = mysql_store_result(root)) {
        while (MYSQL_ROW row = mysql_fetch_row(r)) drops.push_back(std::string("DROP USER ") + row[0]);
        mysql_free_result(r);
    }
    for (const std::string& sql : drops)
        if (!Query(root, sql)) return false;
    return Query(root, "CREATE USER 'root'@'127.0.0.1'") &&
           Query(root, "GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION") &&
           Query(root, "FLUSH PRIVILEGES");
}

// Stores v at offset at, lowest byte first: 0x1234 becomes 34 12 00 00. The caller makes sure that
// four bytes exist there.
void PutU32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

const ToolUsage kUsage = {"usage: hx-bench-archive [--minutes N]",
                          "Times the archive transfer of a synthetic recording to the test server and back."};

static int BenchMain(int argc, char** argv) {
    int minutes = 1440;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--minutes") == 0 && i + 1 < argc) minutes = std::atoi(argv[++i]);
        else {
            return UsageError(kUsage);
        }
    }
    const char* port = std::getenv("HOLDRIX_DB_PORT");
    const char* socket = std::getenv("HOLDRIX_DB_SOCKET");
    if (!port || !socket) {
        std::fprintf(stderr, "hx-bench-archive: no test server (scripts/testdb start DIR; . DIR/env)\n");
        return 1;
    }
    SetDbMessageBox(SilentBox);
    MYSQL* root = mysql_init(nullptr);
    // The order matters: the reset runs only on an open connection. It drops all databases but the
    // four system ones, so the socket must belong to a server kept for tests.
    if (!mysql_real_connect(root, "localhost", "root", "", nullptr, 0, socket, 0) || !ResetServer(root)) {
        std::fprintf(stderr, "hx-bench-archive: root connection: %s\n", mysql_error(root));
        return 1;
    }

    // A runtime tree in the temporary folder.
    const char* source = std::getenv("HOLDRIX_SOURCE_DIR");
    // The environment variable wins over the path compiled in under the same name. The bench works
    // on a copy, so the settings it writes do not land in the source tree.
    std::filesystem::path runtime = std::filesystem::path(source ? source : HOLDRIX_SOURCE_DIR) / "runtime";
    std::filesystem::path tree = std::filesystem::temp_directory_path() / ("hx-bench-archive-" + std::to_string(getpid()));
    std::filesystem::remove_all(tree);
    std::filesystem::copy(runtime, tree, std::filesystem::copy_options::recursive);
    // The relative ../params paths below start from this folder, so the change of folder comes
    // before them.
    std::filesystem::current_path(tree / "RELEASE");
    auto settings = std::make_unique<SETTINGS_TYPE>("..\\params\\Corventa.ini");
    Settings = settings.get();
    ARCHIVE_SETTINGS archive;
    // The listing step below names the database hx_private3; change the station number and that
    // name together.
    archive.station = 3;
    archive.port = std::atoi(port);
    archive.passwordBase = "bench";
    archive.adminPassword = "admin";
    // From here on a failure only clears ok: later steps are skipped, but the figures are still
    // printed and the tree is still removed.
    bool ok = WriteArchiveSettings("../params/archive.ini", archive) &&
              ArchiveFirstOfAll(archive, (tree / "RELEASE").string(), 1) == 0;
    if (!ok) std::fprintf(stderr, "hx-bench-archive: the station's set-up failed\n");

    // The recording, with an accepted, researchable admission.
    SYNTHETIC_OPTIONS o;
    o.minutes = minutes;
    o.leads = 3;
    o.ventricularEvery = 7;
    std::vector<SYNTHETIC_BEAT> beats;
    std::string error;
    const std::filesystem::path data = tree / "data";
    ok = ok && WriteSyntheticRecording(o, data.string(), "BENCH001", &beats, &error);
    const std::filesystem::path recording = data / "BENCH001.X00";
    std::string bytes = ok ? FileBytes(recording) : std::string();
    // Both writes below index straight into the string, so the length is tested first. The last
    // byte touched is 1264 + 5 + 12 = 1281, well inside the 7367 bytes that must be exceeded.
    if (ok && bytes.size() > 1264 + 6103) {
        PutU32(bytes, 1264, 1);
        std::memcpy(&bytes[1264 + 5], "Bench Patient", 13);
        // The stream is a temporary, closed at the end of this statement, so the changed recording
        // is complete on disk before CheckTheFile reads it.
        std::ofstream(recording, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    double send = 0, fetch = 0, list = 0;
    // A step that never ran keeps -9, which shows in the printed line and matches none of the
    // values the goals ask for.
    int check = -9, upload = -9, fetched = -9;
    bool same = false;
    if (ok) {
        auto t0 = std::chrono::steady_clock::now();
        check = CheckTheFile(recording.c_str(), 0, nullptr);
        // The result is read only after the wait, once the worker has ended; the send time thus
        // covers the check and the whole transfer.
        WaitDBTransferEnd();
        upload = LastTransferResult();
        send = Since(t0);
        // The uploaded copy is the recording with its key set, anonymised.
        std::filesystem::copy_file(tree / "cvr_db_save" / "BENCH001.X00", tree / "expected.X00");
        // Done after the send time is taken and before the fetch clock starts, so preparing the
        // comparison counts in neither.
        AnonymiseRecordingCopy((tree / "expected.X00").c_str(), nullptr);
        ARCH_FILTER_TYPE filter{};
        // The server was fresh and one recording was sent, so exactly one record must be found;
        // its key then names the file to fetch.
        if (GetArchRecord(&filter) == 0 && filter.found == 1) {
            char name[81];
            std::atomic<std::int16_t> percent{0};
            std::atomic<int> cancel{0};
            std::filesystem::create_directories(tree / "fetched");
            t0 = std::chrono::steady_clock::now();
            fetched = GetArchXFile(filter.records[0].key, (tree / "fetched").c_str(), name, sizeof name, &percent, &cancel);
            fetch = Since(t0);
            // The test of fetched comes first because name is not initialised here and is only
            // used after a successful fetch.
            same = fetched == 0 && FileBytes(tree / "fetched" / name) == FileBytes(tree / "expected.X00");
        }
        FreeArchFilter(&filter);
    }
    // 10,000 examinations: the one stored and 9,999 copies of its identity row under other codes.
    int found = 0;
    if (ok && upload == 0) {
        const std::string db = "hx_private3";
        // Joining with the sequence 1 to 9999 turns the single row into 9,999 more, 10,000 in all.
        // Adding s.seq keeps the codes apart: a stored code of 5 gives 6 to 10004. The connection
        // has no default database, so each table is named with its own.
        ok = Query(root, "INSERT INTO " + db + ".HIDDEN SELECT DB_UPD, DB_P_CODE + s.seq, DB_T_CODE, DB_S_CODE, "
                         "CONCAT('Patient ', s.seq), DB_ID_ADDR2, DB_ID_PHONE2, DB_ID_PLACE_OFB, DB_ID_DATE_OFB, DB_IH_TAB "
                         "FROM " + db + ".HIDDEN, " + db + ".seq_1_to_9999 s");
        ARCH_FILTER_TYPE filter{};
        filter.mostRows = 0;
        auto t0 = std::chrono::steady_clock::now();
        int result = GetArchRecord(&filter);
        list = Since(t0);
        // A failed listing stores its result negated, so the printed line shows the code in place
        // of a count.
        found = result == 0 ? filter.found : -result;
        FreeArchFilter(&filter);
    }
    std::printf("minutes=%d leads=3 bytes=%zu check=%d upload=%d send=%.2fs fetched=%d same=%d fetch=%.2fs\n", minutes,
                bytes.size(), check, upload, send, fetched, same ? 1 : 0, fetch);
    std::printf("list: %d examinations in %.3fs (no row limit)\n", found, list);
    // The times alone are not enough: a skipped step leaves its time at 0, which is under the
    // limit, so the results of the steps are tested as well.
    const bool met = ok && check == 1 && upload == 0 && same && send < 10 && fetch < 10 && found == 10000 && list < 1;
    std::printf("%s\n", met ? "goals met" : "GOAL MISSED");
    Settings = nullptr;
    mysql_close(root);
    // The working folder is still inside the tree, so the process steps out before the tree is
    // removed.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(tree);
    return met ? 0 : 1;
}

int main(int argc, char** argv) { return RunTool(argc, argv, kUsage, BenchMain); }
