/*
 * Gives tests throwaway folders, runs the build's command-line tools through the shell, and shares
 * the tools' slow results between test processes. A record maker builds a key from the record, the
 * start and the stamps of the tools, and passes it to FromFixtureCache with a function that runs
 * them. The cache either copies a finished folder or calls that function, whose commands go
 * through RunCommand. The state shared between processes is on disk, under test-fixtures in the
 * build tree, with one lock file per key. Paths are placed in shell commands without escaping, so
 * they must hold no quote characters.
 */
#include "scratch_dir.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

ScratchDir::ScratchDir() {
    // mkdtemp replaces the six X characters in place, so the template must be a writable string,
    // and its final content is the folder's name.
    std::string tmpl = (std::filesystem::temp_directory_path() / "holdrix-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

ScratchDir::~ScratchDir() {
    // The error_code form keeps a failed removal from throwing out of the destructor, which would
    // end the test program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path InstallRuntimeTree(const std::filesystem::path& dir) {
    std::filesystem::copy(std::filesystem::path(HOLDRIX_SOURCE_DIR) / "runtime", dir,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    // Creates the working folder when the copied tree has none; an existing one is left as it is.
    std::filesystem::create_directories(dir / "RELEASE");
    return dir / "RELEASE";
}

// An empty HOLDRIX_SHARED_DATA counts as unset. Next comes the environment variable
// HOLDRIX_SOURCE_DIR, and last the macro of the same name fixed at build time.
std::string SharedDataDir() {
    if (const char* dir = std::getenv("HOLDRIX_SHARED_DATA"); dir && *dir) return dir;
    const char* source = std::getenv("HOLDRIX_SOURCE_DIR");
    return std::string(source ? source : HOLDRIX_SOURCE_DIR) + "/../shared/data";
}

std::string RunCommand(const std::string& command, int* exitCode, const std::filesystem::path& errorFile) {
    std::string output;
    // The redirection binds to the last command of the line only: in "a && b" the errors of a are
    // not caught.
    const std::string line = errorFile.empty() ? command : command + " 2>'" + errorFile.string() + "'";
    FILE* pipe = popen(line.c_str(), "r");
    *exitCode = -1;
    if (!pipe) return output;
    // Output is appended as C strings, so it is expected to be text; lines longer than the buffer
    // arrive in pieces and join up again.
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // pclose waits for the command and returns a wait status, not the exit code, so it has to be
    // decoded.
    const int status = pclose(pipe);
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

// A missing file reads as an empty string, the same as an empty file.
std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces earlier content; the folder must already exist, since opening the stream creates only
// the file.
void WriteWholeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

namespace {

std::string ToolPath(const char* tool) { return std::string(HOLDRIX_BINARY_DIR) + "/bin/" + tool; }

}  // namespace

namespace {

// Joins size, seconds and nanoseconds with dots. A missing file gives "none", so a key can still
// be formed.
std::string FileStamp(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return "none";
    return std::to_string(st.st_size) + "." + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

}  // namespace

std::string ToolStamp(const char* tool) {
    // The tools keep their work in the build's shared libraries (the analysis in
    // libholdrix_analysis.so): a library built anew changes what the tool makes while the
    // tool itself is not linked again.
    namespace fs = std::filesystem;
    std::vector<std::string> libraries;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(HOLDRIX_BINARY_DIR) / "lib", ec))
        if (e.path().filename().string().find(".so") != std::string::npos) libraries.push_back(e.path().string());
    // Directory order is unspecified; without sorting, one and the same build could give different
    // stamps and miss the cache.
    std::sort(libraries.begin(), libraries.end());
    std::string stamp = FileStamp(ToolPath(tool));
    for (const std::string& library : libraries) stamp += "-" + FileStamp(library);
    return stamp;
}

// Under the key's lock, looks for a finished folder and makes it if absent, then copies its files
// into dir.
bool FromFixtureCache(const std::string& key, const std::filesystem::path& dir,
                      const std::function<bool(const std::filesystem::path&)>& make) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(HOLDRIX_BINARY_DIR) / "test-fixtures";
    std::error_code ec;
    fs::create_directories(root, ec);
    char name[32];
    // The name relies on std::hash giving the same value in every test program of the build. Its
    // 16 hex digits and the terminator fit the buffer.
    std::snprintf(name, sizeof name, "%016zx", std::hash<std::string>{}(key));
    const fs::path cached = root / name;
    // The lock is a file beside the folder, because the folder does not exist until it is
    // complete. It is left in place: deleting it would let two processes hold locks on different
    // files of one name.
    const int lock = open((root / (std::string(name) + ".lock")).c_str(), O_CREAT | O_RDWR, 0644);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) {
        if (lock >= 0) close(lock);
        return make(dir);  // no lock to be had: the case makes its own
    }
    // Checked only once the lock is held, as another process may have made the folder during the
    // wait. If it exists it is complete, since it appears by rename.
    bool ok = fs::is_directory(cached);
    if (!ok) {
        // Made where every case made it before (a short scratch path: the tools take paths of
        // limited length), then put in place whole.
        const ScratchDir made;
        const fs::path temporary = root / (std::string(name) + ".making");
        // Clears what an interrupted run left. The create_directories call below returns true only
        // for a new folder, so a leftover would make it fail.
        fs::remove_all(temporary, ec);
        ok = make(made.path()) && fs::create_directories(temporary, ec);
        for (const auto& entry : fs::directory_iterator(made.path()))
            if (ok) ok = fs::copy_file(entry.path(), temporary / entry.path().filename(), ec);
        // Both names lie under root, so the rename stays on one file system, which a scratch
        // folder need not share. It returns nothing, so its failure is read from ec.
        if (ok) fs::rename(temporary, cached, ec);
        ok = ok && !ec;
        if (!ok) fs::remove_all(temporary, ec);
    }
    // The copying below needs no lock, as nothing here changes a folder once it is in place.
    flock(lock, LOCK_UN);
    close(lock);
    if (!ok) return false;
    fs::create_directories(dir, ec);
    for (const auto& entry : fs::directory_iterator(cached))
        fs::copy_file(entry.path(), dir / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
    return !ec;
}

namespace {

bool ConvertMitdbRecordNow(const std::string& record, const std::filesystem::path& dir, const std::string& start) {
    // The trailing space separates the option from the record: "08:30" gives --start '08:30' and a
    // space.
    const std::string from = start.empty() ? "" : "--start '" + start + "' ";
    int code = 0;
    RunCommand(ToolPath("hx-wfdb2rec") + " " + from + "'" + record + "' '" + dir.string() + "' 2>/dev/null", &code);
    return code == 0;
}

}  // namespace

bool ConvertMitdbRecord(const std::string& name, const std::filesystem::path& dir, const std::string& start) {
    const std::string record = SharedDataDir() + "/mitdb/" + name;
    // Checked before the cache, so missing data creates no lock or folder.
    if (!std::filesystem::exists(record + ".hea")) return false;
    // The hash of the record's path keeps different data folders apart. The path counts, not the
    // contents of the record.
    const std::string key = "converted-" + name + "-" + start + "-" + std::to_string(std::hash<std::string>{}(record)) +
                            "-" + ToolStamp("hx-wfdb2rec");
    return FromFixtureCache(key, dir, [&](const std::filesystem::path& into) {
        return ConvertMitdbRecordNow(record, into, start);
    });
}

// The cd affects only the shell's own process, not the test's working folder. The binary folder
// must be an absolute path, as it is resolved after the cd.
bool AnalyseRecording(const std::filesystem::path& dir, const std::string& file) {
    int code = 0;
    RunCommand("cd '" + dir.string() + "' && " + HOLDRIX_BINARY_DIR + "/bin/hx-analyse '" + file + "' 2>/dev/null",
               &code);
    return code == 0;
}

bool AnalyseMitdbRecord(const std::string& name, const std::filesystem::path& dir, const std::string& start) {
    const std::string record = SharedDataDir() + "/mitdb/" + name;
    if (!std::filesystem::exists(record + ".hea")) return false;
    // Both tools' stamps are in the key, so rebuilding either one makes the result anew.
    const std::string key = "analysed-" + name + "-" + start + "-" + std::to_string(std::hash<std::string>{}(record)) +
                            "-" + ToolStamp("hx-wfdb2rec") + "-" + ToolStamp("hx-analyse");
    return FromFixtureCache(key, dir, [&](const std::filesystem::path& into) {
        return ConvertMitdbRecordNow(record, into, start) && AnalyseRecording(into, name + ".X00");
    });
}

bool AnalyseMitdbDay(const std::string& name, const std::filesystem::path& dir) {
    const std::string key = "analysed-day-" + name + "-" + SharedDataDir() + "-" + ToolStamp("hx-wfdb2rec") + "-" +
                            ToolStamp("hx-synthrec") + "-" + ToolStamp("hx-analyse");
    return FromFixtureCache(key, dir, [&name](const std::filesystem::path& into) {
        const std::filesystem::path source = into / "source";
        std::filesystem::create_directories(source);
        // Takes the record's own cache lock while the day's lock is held. Converting never asks
        // for a day's lock, so the two cannot wait on each other.
        if (!ConvertMitdbRecord(name, source)) return false;
        int code = -1;
        RunCommand(ToolPath("hx-synthrec") + " --minutes 1440 --from " +
                       (source / (name + ".X00")).string() + " " + into.string() + " day" + name + " 2>/dev/null",
                   &code);
        // Removed before returning, because the cache copies plain files only and a subfolder
        // would make it fail.
        std::filesystem::remove_all(source);
        return code == 0 && AnalyseRecording(into, "day" + name + ".X00");
    });
}

// The working folder belongs to the whole process, so nested objects must end in reverse order.
// Declared after a ScratchDir, this object leaves the folder before it is removed.
WorkingDir::WorkingDir(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
}

WorkingDir::~WorkingDir() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
}

}  // namespace testsupport

std::string testsupport::FilesEndingIn(const std::filesystem::path& dir, const std::string& suffix) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // The length test comes first, or the unsigned subtraction would wrap for names shorter
        // than the suffix.
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::string out;
    // Names are joined by single spaces, as in "a.tmp b.tmp"; no match gives an empty string.
    for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
}
