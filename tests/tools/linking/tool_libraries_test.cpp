// The analysis tools load no display, drawing or database library: a machine that only
// analyses needs no X server's client libraries, no cairo, pango or fonts, no MariaDB client.
// The loader's own list (ldd: every library loaded, libraries of libraries included) is read
// for each tool; the program, which draws and archives, is read the same way to show that the
// list names those libraries where they are linked.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace {

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";

// A library of the display, the drawing or the database, as the loader names its file.
// (the names of some carry a version before ".so": libpango-1.0.so.0)
const std::regex kForbidden(R"((^|/)lib(X|xcb|cairo|pango|fontconfig|freetype|mariadb|mysqlclient)[A-Za-z0-9.-]*\.so)");

// The file names of the libraries the loader loads for the program, one a line of ldd.
std::vector<std::string> LoadedLibraries(const std::string& program) {
    int code = -1;
    const std::string out = testsupport::RunCommand("ldd '" + kBin + program + "'", &code);
    EXPECT_EQ(code, 0) << program << ": ldd failed";
    std::vector<std::string> names;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string name;
        if (words >> name) names.push_back(name);
        EXPECT_EQ(line.find("not found"), std::string::npos) << program << ": " << line;
    }
    return names;
}

std::vector<std::string> Forbidden(const std::vector<std::string>& names) {
    std::vector<std::string> found;
    for (const std::string& name : names)
        if (std::regex_search(name, kForbidden)) found.push_back(name);
    return found;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += name + " ";
    return text;
}

TEST(ToolLibrariesTest, TheAnalysisToolsLoadNoDisplayDrawingOrDatabaseLibrary) {
    const char* const tools[] = {"hx-analyse", "hx-synthrec", "hx-beatcmp", "hx-detect", "hx-recdump",
                                 "hx-wfdb2rec", "hx-y2wfdb", "hx-afcmp",  "hx-evaluate", "hx-recread"};
    for (const char* tool : tools) {
        SCOPED_TRACE(tool);
        ASSERT_TRUE(std::filesystem::exists(kBin + tool));
        const std::vector<std::string> names = LoadedLibraries(tool);
        EXPECT_FALSE(names.empty());
        EXPECT_TRUE(Forbidden(names).empty()) << Joined(Forbidden(names));
    }
}

TEST(ToolLibrariesTest, TheProgramLoadsTheLibrariesTheToolsGoWithout) {
    // The same reading of the program's list finds the display, the drawing and the database.
    const std::string found = Joined(Forbidden(LoadedLibraries("holdrix")));
    for (const char* library : {"libX11.so", "libxcb.so", "libcairo.so", "libpango-1.0.so", "libfontconfig.so",
                                "libfreetype.so", "libmariadb.so"})
        EXPECT_NE(found.find(library), std::string::npos) << library << " not in: " << found;
}

}  // namespace
