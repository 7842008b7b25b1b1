/*
 * Checks wildcard matching on bare names, then a folder search using the same kind of pattern on
 * files created in a scratch folder.
 */
#include "platform/kernel/find.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "scratch_dir.h"

TEST(WildcardMatch, Cases) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"????????.f??", "12081405.F01", true},   {"????????.f??", "1208140.F01", false},
        {"????????.f??", "12081405.X01", false},  {"*.S??", "0000000001.s12", true},
        {"*", "anything", true},                   {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},                {"??????????.S??", "0000000001.S1", false},
    };
    // Each `?` must consume one character, so `0000000001.S1` fails for want of a second character
    // after the S, while letter case is ignored.
    for (const Case& c : cases) EXPECT_EQ(plat::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(FindFiles, ListsMatchesOfThePatternsFolderSorted) {
    testsupport::ScratchDir dir;
    std::filesystem::create_directories(dir.path() / "ADM");
    for (const char* name : {"0000000002.S01", "0000000001.s02", "adm.idx", "x.S01"})
        testsupport::WriteWholeFile(dir.path() / "ADM" / name, "abc");
    testsupport::WorkingDir cwd(dir.path());
    // The lower-case folder still has to find `ADM`; `adm.idx` and `x.S01` drop out because ten
    // characters must precede the dot.
    auto found = plat::FindFiles("adm\\??????????.S??");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "0000000001.s02");
    EXPECT_EQ(found[1].name, "0000000002.S01");
    EXPECT_EQ(found[0].size, 3);
    EXPECT_TRUE(plat::FindFiles("missing\\*").empty());
}
