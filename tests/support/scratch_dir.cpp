#include "scratch_dir.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

ScratchDir::ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "holdrix-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path InstallRuntimeTree(const std::filesystem::path& dir) {
    std::filesystem::copy(std::filesystem::path(HOLDRIX_SOURCE_DIR) / "runtime", dir,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    std::filesystem::create_directories(dir / "RELEASE");
    return dir / "RELEASE";
}

std::string SharedDataDir() {
    if (const char* dir = std::getenv("HOLDRIX_SHARED_DATA"); dir && *dir) return dir;
    const char* source = std::getenv("HOLDRIX_SOURCE_DIR");
    return std::string(source ? source : HOLDRIX_SOURCE_DIR) + "/../shared/data";
}

std::string RunCommand(const std::string& command, int* exitCode, const std::filesystem::path& errorFile) {
    std::string output;
    const std::string line = errorFile.empty() ? command : command + " 2>'" + errorFile.string() + "'";
    FILE* pipe = popen(line.c_str(), "r");
    *exitCode = -1;
    if (!pipe) return output;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = pclose(pipe);
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteWholeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool ConvertMitdbRecord(const std::string& name, const std::filesystem::path& dir, const std::string& start) {
    const std::string record = SharedDataDir() + "/mitdb/" + name;
    if (!std::filesystem::exists(record + ".hea")) return false;
    const std::string from = start.empty() ? "" : "--start '" + start + "' ";
    int code = 0;
    RunCommand(std::string(HOLDRIX_BINARY_DIR) + "/bin/hx-wfdb2rec " + from + "'" + record + "' '" + dir.string() +
                   "' 2>/dev/null",
               &code);
    return code == 0;
}

bool AnalyseRecording(const std::filesystem::path& dir, const std::string& file) {
    int code = 0;
    RunCommand("cd '" + dir.string() + "' && " + HOLDRIX_BINARY_DIR + "/bin/hx-analyse '" + file + "' 2>/dev/null",
               &code);
    return code == 0;
}

bool AnalyseMitdbRecord(const std::string& name, const std::filesystem::path& dir, const std::string& start) {
    return ConvertMitdbRecord(name, dir, start) && AnalyseRecording(dir, name + ".X00");
}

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
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
}
