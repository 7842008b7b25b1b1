// The build's install into a scratch prefix, as a site or a program that reads recordings
// meets it: the libraries carry their version and soname, the headers and pkg-config files lie
// where pkg-config looks, a C program built through `pkg-config wavrec` reads a record the
// project wrote, and the installed program starts from its own folder and tells its version;
// the installed tools take the runtime template of their own install.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>

#include "scratch_dir.h"
#include "tools/wfdb/wfdb_record.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";

std::string RunOk(const std::string& command, const fs::path& errors) {
    int code = -1;
    const std::string out = testsupport::RunCommand(command, &code, errors);
    EXPECT_EQ(code, 0) << command << "\n" << testsupport::ReadWholeFile(errors);
    return out;
}

// The build's install of the components named into `prefix`.
void Install(const fs::path& prefix, std::initializer_list<const char*> components, const fs::path& errors) {
    for (const char* component : components)
        RunOk(std::string("'") + CMAKE_COMMAND_PATH + "' --install '" + HOLDRIX_BINARY_DIR + "' --prefix '" + prefix.string() +
                "' --component " + component + " >/dev/null",
            errors);
}

}  // namespace

TEST(Install, CProgramReadsARecordThroughPkgConfigAndTheProgramTellsItsVersion) {
    const std::string source = testsupport::SharedDataDir() + "/mitdb/100";
    if (!fs::exists(source + ".hea")) GTEST_SKIP() << "no MIT-BIH records in " << testsupport::SharedDataDir();
    testsupport::ScratchDir dir;
    const fs::path prefix = dir.path() / "prefix";
    const fs::path errors = dir.path() / "stderr.txt";
    Install(prefix, {"Program", "Libraries", "Development"}, errors);

    // The libraries: the versioned file, the soname link the loader takes, the link name.
    const std::string version = PROJECT_VERSION_TEXT, major = PROJECT_VERSION_MAJOR_TEXT;
    for (const std::string library : {"wavrec", "zeliolib"}) {
        const fs::path file = prefix / "lib" / ("lib" + library + ".so." + version);
        ASSERT_TRUE(fs::is_regular_file(file)) << file;
        EXPECT_EQ(fs::read_symlink(prefix / "lib" / ("lib" + library + ".so." + major)), file.filename());
        EXPECT_EQ(fs::read_symlink(prefix / "lib" / ("lib" + library + ".so")), ("lib" + library + ".so." + major));
        const std::string dynamic = RunOk("readelf -d '" + file.string() + "'", errors);
        EXPECT_NE(dynamic.find("Library soname: [lib" + library + ".so." + major + "]"), std::string::npos) << dynamic;
        EXPECT_TRUE(fs::is_regular_file(prefix / "include" / (library + ".h")));
        EXPECT_TRUE(fs::is_regular_file(prefix / "lib" / "pkgconfig" / (library + ".pc")));
    }
    EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "holdrix" / "runtime" / "params" / "Corventa.ini"));

    // A record written by the project's own converter, read by a C program built against the
    // install alone.
    const fs::path record = dir.path() / "100.wrc";
    RunOk("'" + kBin + "hx-wfdb2wavrec' '" + source + "' '" + record.string() + "' >/dev/null", errors);
    const fs::path program = dir.path() / "record_reader";
    const std::string pkgConfig = "PKG_CONFIG_PATH='" + (prefix / "lib" / "pkgconfig").string() + "' pkg-config";
    EXPECT_EQ(RunOk(pkgConfig + " --modversion wavrec", errors), version + "\n");
    RunOk(std::string("'") + C_COMPILER_PATH + "' " + C_SANITIZE_FLAGS + " '" + HOLDRIX_SOURCE_DIR +
            "/tests/install/record_reader.c' -o '" + program.string() + "' $(" + pkgConfig + " --cflags --libs wavrec)",
        errors);
    const std::string read = RunOk("LD_LIBRARY_PATH='" + (prefix / "lib").string() + "' '" + program.string() + "' '" +
                                     record.string() + "'",
                                 errors);
    WFDB_RECORD wfdb;
    std::string error;
    ASSERT_TRUE(ReadWfdbRecord(source, &wfdb, &error)) << error;
    ASSERT_EQ(wfdb.signals.size(), 2u);
    std::string samples = "samples";
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 3; ++i) samples += " " + std::to_string(wfdb.samples[channel][i]);
    EXPECT_NE(read.find("stream default 1\n"), std::string::npos) << read;
    EXPECT_NE(read.find("rate 360 channels 2 length 650000\n" + samples + "\n"), std::string::npos) << read;

    // The installed program takes its libraries from the install, not from the build.
    const std::string libraries = RunOk("ldd '" + (prefix / "bin" / "holdrix").string() + "'", errors);
    EXPECT_EQ(libraries.find(std::string(HOLDRIX_BINARY_DIR) + "/lib/"), std::string::npos) << libraries;
    EXPECT_EQ(RunOk("cd / && '" + (prefix / "bin" / "holdrix").string() + "' --version", errors),
              "holdrix " + version + "\n");
    EXPECT_TRUE(fs::is_regular_file(prefix / "bin" / "lang_1.so"));
}

namespace {

// The paths under `folder` that a run traced with `strace -e trace=file` names, one a line.
std::string PathsUnder(const fs::path& trace, const std::string& folder) {
    std::string found;
    std::istringstream in(testsupport::ReadWholeFile(trace));
    for (std::string line; std::getline(in, line);)
        if (line.find("\"" + folder + "/") != std::string::npos) found += line + "\n";
    return found;
}

}  // namespace

// An installed copy on a machine without the source tree: the tools that copy the runtime
// tree take the template of their own install, a missing template is said with the variable
// and the folder looked at, and the installed analyse.script on a recording a tool made
// (which names no patient) ends at once saying why; once the recording is named, it analyses it.
TEST(Install, AnInstalledCopyTakesTheRuntimeTemplateOfItsOwnInstall) {
    int code = -1;
    testsupport::RunCommand("command -v strace >/dev/null", &code);
    if (code != 0) GTEST_SKIP() << "strace is not installed (scripts/packages.txt)";
    testsupport::ScratchDir dir;
    const fs::path prefix = dir.path() / "prefix";
    const fs::path errors = dir.path() / "stderr.txt";
    Install(prefix, {"Program", "Tools", "Libraries"}, errors);
    const fs::path bin = prefix / "bin";
    const std::string run = "cd '" + dir.str() + "' && env -u HOLDRIX_RUNTIME ASAN_OPTIONS=detect_leaks=0 ";

    // A recording the project never saw: synthetic, no patient name, analysed.
    const fs::path records = dir.path() / "records";
    fs::create_directories(records);
    RunOk("'" + (bin / "hx-synthrec").string() + "' --minutes 1 '" + records.string() + "' SEEN >/dev/null", errors);
    const fs::path recording = records / "SEEN.X00";
    ASSERT_TRUE(fs::is_regular_file(recording));
    const fs::path station = dir.path() / "station";
    fs::copy(prefix / "share" / "holdrix" / "runtime", station, fs::copy_options::recursive);
    fs::copy_file(recording, station / "data" / "SEEN.X00");
    RunOk("'" + (bin / "hx-analyse").string() + "' '" + recording.string() + "' >/dev/null 2>&1", errors);

    // The report, every file the run names traced: none lies in the source tree (nor in the
    // build folder within it).
    const fs::path trace = dir.path() / "trace.txt";
    RunOk(run + "strace -f -qq -e trace=file -o '" + trace.string() + "' '" + (bin / "hx-report").string() +
              "' --set A '" + recording.string() + "' '" + (dir.path() / "report.pdf").string() + "'",
          errors);
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "report.pdf"));
    const std::string template_ = (prefix / "share" / "holdrix" / "runtime").string();
    EXPECT_NE(PathsUnder(trace, template_), "") << "the run named no file of the install's template";
    EXPECT_EQ(PathsUnder(trace, HOLDRIX_SOURCE_DIR), "");

    // Without the template: the message names the variable and the folder looked at.
    fs::rename(template_, dir.path() / "moved");
    const std::string failed = testsupport::RunCommand(
        run + "'" + (bin / "hx-report").string() + "' --set A '" + recording.string() + "' out.pdf", &code, errors);
    fs::rename(dir.path() / "moved", template_);
    EXPECT_EQ(code, 1);
    const std::string said = testsupport::ReadWholeFile(errors);
    EXPECT_NE(said.find("HOLDRIX_RUNTIME is not set"), std::string::npos) << said;
    EXPECT_NE(said.find(template_ + " holds no params/Corventa.ini"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(dir.path() / "out.pdf"));

    // The installed analyse.script on the unnamed recording: over in well under a minute, with
    // the reason and the fix on stderr, and nothing analysed.
    const std::string program = "cd '" + (station / "RELEASE").string() +
                                "' && env -u DISPLAY ASAN_OPTIONS=detect_leaks=0 timeout 60 '" + (bin / "holdrix").string() +
                                "' --headless --script analyse.script";
    const auto start = std::chrono::steady_clock::now();
    testsupport::RunCommand(program, &code, errors);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string unnamed = testsupport::ReadWholeFile(errors);
    EXPECT_EQ(code, 1) << unnamed;  // 124: still running after a minute
    EXPECT_LT(seconds, 60.0);
    EXPECT_NE(unnamed.find("hx-records tag RECORDING NAME"), std::string::npos) << unnamed;
    EXPECT_FALSE(fs::exists(station / "data" / "SEEN.Y00"));
    // Named, it is analysed.
    RunOk("'" + (bin / "hx-records").string() + "' tag '" + (station / "data" / "SEEN.X00").string() + "' Seen", errors);
    testsupport::RunCommand(program, &code, errors);
    EXPECT_EQ(code, 0) << testsupport::ReadWholeFile(errors);
    EXPECT_TRUE(fs::is_regular_file(station / "data" / "SEEN.Y00"));
}
