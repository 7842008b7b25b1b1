// The build's install into a scratch prefix, as a site or a program that reads recordings
// meets it: the libraries carry their version and soname, the headers and pkg-config files lie
// where pkg-config looks, a C program built through `pkg-config wavrec` reads a record the
// project wrote, and the installed program starts from its own folder and tells its version.
#include <gtest/gtest.h>

#include <filesystem>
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

}  // namespace

TEST(Install, CProgramReadsARecordThroughPkgConfigAndTheProgramTellsItsVersion) {
    const std::string source = testsupport::SharedDataDir() + "/mitdb/100";
    if (!fs::exists(source + ".hea")) GTEST_SKIP() << "no MIT-BIH records in " << testsupport::SharedDataDir();
    testsupport::ScratchDir dir;
    const fs::path prefix = dir.path() / "prefix";
    const fs::path errors = dir.path() / "stderr.txt";
    for (const char* component : {"Program", "Libraries", "Development"})
        RunOk(std::string("'") + CMAKE_COMMAND_PATH + "' --install '" + HOLDRIX_BINARY_DIR + "' --prefix '" + prefix.string() +
                "' --component " + component + " >/dev/null",
            errors);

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
