// Annotation objects, their stored form and the code table.
#include "wavrec/annotation.h"
#include "wavrec/include/wavrec.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace wavrec;

namespace {

// Gives the stored bytes of an annotation. EncodeAnnotation gets no buffer size, so the vector
// must first be made as long as StoredAnnotationSize says.
std::vector<uint8_t> Stored(const WavrecAnnotation& a) {
    std::vector<uint8_t> bytes(StoredAnnotationSize(a));
    EncodeAnnotation(a, bytes.data());
    return bytes;
}

// Lets unique_ptr release annotations through the library's own close function, also when an
// ASSERT leaves the test early.
struct AnnotationDeleter {
    void operator()(WavrecAnnotation* a) const { WAVREC_AnnotationClose(a); }
};
using AnnotationPtr = std::unique_ptr<WavrecAnnotation, AnnotationDeleter>;

}  // namespace

// Encodes annotations with different fields set, checks the size and decodes them again. Six bytes
// are fixed, each nonzero channel, subtype or num adds one, and an aux adds 2 plus its length;
// with all of them and "ab" that is 6 + 3 + 2 + 3 = 14.
TEST(AnnotationStoredForm, SizesFollowThePresentFields) {
    struct Case {
        uint8_t channel, subtype, num;
        const char* aux;
        size_t size;
    } cases[] = {
        {0, 0, 0, nullptr, 6},     {1, 0, 0, nullptr, 7},    {0, 3, 0, nullptr, 7},  {0, 0, 9, nullptr, 7},
        {2, 3, 4, nullptr, 9},     {0, 0, 0, "ab", 6 + 2 + 3}, {5, 6, 7, "ab", 9 + 2 + 3},
    };
    for (const Case& c : cases) {
        // Counts the NUL as part of the aux, so the decoded copy is terminated and can be compared
        // as a string.
        const uint16_t aux_length = c.aux == nullptr ? 0 : static_cast<uint16_t>(std::strlen(c.aux) + 1);
        AnnotationPtr a(WAVREC_AnnotationCreate(100, 1, c.channel, c.subtype, c.num, aux_length, c.aux));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(StoredAnnotationSize(*a), c.size);
        const std::vector<uint8_t> bytes = Stored(*a);
        size_t used = 0;
        AnnotationPtr back(DecodeAnnotation(bytes.data(), bytes.size(), used));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(used, c.size);
        EXPECT_EQ(back->sample, 100u);
        EXPECT_EQ(back->channel, c.channel);
        EXPECT_EQ(back->subtype, c.subtype);
        EXPECT_EQ(back->num, c.num);
        ASSERT_EQ(back->aux_length, aux_length);
        if (aux_length != 0) {
            EXPECT_STREQ(reinterpret_cast<const char*>(back->aux), c.aux);
        }
        // A stored form cut anywhere does not parse.
        for (size_t n = 0; n < bytes.size(); ++n) EXPECT_EQ(SkipAnnotation(bytes.data(), n), 0u);
    }
}

// Pins the byte layout, which existing files depend on: flags, sample with the low byte first,
// type, then the optional fields.
TEST(AnnotationStoredForm, PlainBeatIsFlagsSampleType) {
    AnnotationPtr a(WAVREC_AnnotationCreate(100, 1, 0, 0, 0, 0, nullptr));
    EXPECT_EQ(Stored(*a), (std::vector<uint8_t>{0, 100, 0, 0, 0, 1}));
    AnnotationPtr b(WAVREC_AnnotationCreate(0x01020304, 5, 2, 0, 7, 1, "x"));
    // Flags 2, 4 and 8 stand for the three fields present: channel 2, num 7 and the aux, whose
    // length 1 is stored as the bytes 1, 0. The subtype is 0 and takes no byte, which makes 11 in
    // all.
    EXPECT_EQ(Stored(*b), (std::vector<uint8_t>{2 | 4 | 8, 4, 3, 2, 1, 5, 2, 7, 1, 0, 'x'}));
}

TEST(Annotation, FieldsAndChannels) {
    // The zero in the middle shows that the aux is copied by its length and not as a C string.
    const char aux[] = {'a', 0, 'b'};
    AnnotationPtr a(WAVREC_AnnotationCreate(42, 5, 3, 0, 0, sizeof aux, aux));
    EXPECT_EQ(WAVREC_AnnotationGetSample(a.get()), 42u);
    EXPECT_EQ(WAVREC_AnnotationGetType(a.get()), 5);
    EXPECT_EQ(WAVREC_AnnotationGetMITType(a.get()), 5);
    ASSERT_EQ(WAVREC_AnnotationGetAuxLength(a.get()), 3);
    EXPECT_EQ(std::memcmp(WAVREC_AnnotationGetAux(a.get()), aux, 3), 0);
    EXPECT_NE(WAVREC_AnnotationGetAux(a.get()), static_cast<const void*>(aux));  // its own copy
    EXPECT_EQ(WAVREC_AnnotationIsChannel(a.get(), 3), 1);
    // Channel 0 works as a wildcard on both sides: asking for 0 matches an annotation on channel
    // 3, and an annotation on channel 0 matches a question for 9.
    EXPECT_EQ(WAVREC_AnnotationIsChannel(a.get(), 0), 1);
    EXPECT_EQ(WAVREC_AnnotationIsChannel(a.get(), 2), 0);
    AnnotationPtr all(WAVREC_AnnotationCreate(0, 1, 0, 0, 0, 0, nullptr));
    EXPECT_EQ(WAVREC_AnnotationIsChannel(all.get(), 9), 1);
    // 200 does not fit a signed char, so this fails if the channel is ever sign-extended.
    AnnotationPtr high(WAVREC_AnnotationCreate(0, 1, 200, 0, 0, 0, nullptr));
    EXPECT_EQ(WAVREC_AnnotationIsChannel(high.get(), 200), 1);
    EXPECT_EQ(WAVREC_AnnotationIsChannel(high.get(), 199), 0);
    // An aux length without aux bytes makes no aux.
    AnnotationPtr none(WAVREC_AnnotationCreate(0, 1, 0, 0, 0, 5, nullptr));
    EXPECT_EQ(WAVREC_AnnotationGetAuxLength(none.get()), 0);
    EXPECT_EQ(WAVREC_AnnotationGetAux(none.get()), nullptr);
}

namespace {

// Codes 0..49 of the public MIT-BIH table: code -> {mnemonic, description}.
std::map<int, std::pair<std::string, std::string>> ReadPublicCodeTable(const std::filesystem::path& file) {
    std::map<int, std::pair<std::string, std::string>> table;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // Skips blank lines, comments and the heading; rfind with position 0 tests for a prefix.
        if (line.empty() || line[0] == '#' || line.rfind("code\t", 0) == 0) continue;
        std::istringstream fields(line);
        std::string code, mnemonic, description;
        std::getline(fields, code, '\t');
        std::getline(fields, mnemonic, '\t');
        std::getline(fields, description, '\t');
        table[std::stoi(code)] = {mnemonic, description};
    }
    return table;
}

}  // namespace

// Compares mnemonic, description and QRS flag of codes 0 .. 55 with a shared table file, corrected
// by the library's own entries, and looks each mnemonic up in the reverse direction.
TEST(AnnotationCodeTable, AllFiftySixCodes) {
    const std::filesystem::path file =
        std::filesystem::path(testsupport::SharedDataDir()) / "annotation-codes.tsv";
    // Without the shared file there is nothing to compare with, so the test is skipped and does
    // not fail.
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "public annotation code table not found at " << file;
    const auto table = ReadPublicCodeTable(file);
    ASSERT_EQ(table.size(), 50u);

    // Entries that take precedence over the public table: codes 0 and 12 differ from it, and 50 ..
    // 55 lie beyond its 50 rows.
    const std::map<int, std::pair<std::string, std::string>> own = {
        {0, {" ", "<< Invalid Annotation >>"}},
        {12, {"P", "Paced beat"}},
        {50, {"Ev", "Patient-activated event marker"}},
        {51, {"[Info]", "[Info]"}},
        {52, {":", "Pacemaker spike"}},
        {53, {"[Profile String]", "[Profile string]"}},
        {54, {"{", "Cable loss onset"}},
        {55, {"}", "Cable loss end"}},
    };
    const std::vector<int> qrs = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 25, 30, 34, 35, 38, 41};
    for (int code = 0; code < 56; ++code) {
        std::string mnemonic, description;
        // The order of the branches matters. The library's own entries come first, so code >= 42
        // is left with 42 .. 49, which like 15 and 17 show their number in brackets; table.at
        // serves the rest.
        if (own.count(code) != 0) {
            std::tie(mnemonic, description) = own.at(code);
        } else if (code == 15 || code == 17 || code >= 42) {
            mnemonic = description = "[" + std::to_string(code) + "]";
        } else {
            std::tie(mnemonic, description) = table.at(code);
        }
        AnnotationPtr a(WAVREC_AnnotationCreate(0, static_cast<uint8_t>(code), 0, 0, 0, 0, nullptr));
        EXPECT_EQ(WAVREC_AnnotationGetMnemonic(a.get()), mnemonic) << code;
        EXPECT_EQ(WAVREC_AnnotationGetDescription(a.get()), description) << code;
        // The lookup between code and mnemonic works without a stream, so null is passed here and
        // below.
        EXPECT_EQ(WAVREC_AnnotationStreamTypeToMnemonic(nullptr, static_cast<uint16_t>(code)), mnemonic) << code;
        const bool is_qrs = std::find(qrs.begin(), qrs.end(), code) != qrs.end();
        EXPECT_EQ(WAVREC_AnnotationIsQRS(a.get()), is_qrs ? 1 : 0) << code;
        // Every mnemonic but code 0's finds its own code (no two codes share one).
        if (code != 0) {
            EXPECT_EQ(WAVREC_AnnotationStreamMnemonicToType(nullptr, mnemonic.c_str()), code);
        }
    }
}

TEST(AnnotationCodeTable, LookupsAtTheEdges) {
    EXPECT_EQ(WAVREC_AnnotationStreamMnemonicToType(nullptr, "N"), 1);
    EXPECT_EQ(WAVREC_AnnotationStreamMnemonicToType(nullptr, "P"), 12);
    // "/" is the public table's mnemonic for a paced beat; here code 12 has "P" instead, so "/" is
    // unknown and gives 0.
    EXPECT_EQ(WAVREC_AnnotationStreamMnemonicToType(nullptr, "/"), 0);
    EXPECT_EQ(WAVREC_AnnotationStreamMnemonicToType(nullptr, "n "), 0);  // exact text only
    EXPECT_EQ(WAVREC_AnnotationStreamMnemonicToType(nullptr, nullptr), 0);
    // 56 is the first code past the table. It gets the same blank mnemonic as code 0, and so does
    // 200, which an annotation can still be created with.
    EXPECT_STREQ(WAVREC_AnnotationStreamTypeToMnemonic(nullptr, 56), " ");
    AnnotationPtr beyond(WAVREC_AnnotationCreate(0, 200, 0, 0, 0, 0, nullptr));
    EXPECT_STREQ(WAVREC_AnnotationGetMnemonic(beyond.get()), " ");
    EXPECT_STREQ(WAVREC_AnnotationGetDescription(beyond.get()), "<< Invalid Annotation >>");
    EXPECT_EQ(WAVREC_AnnotationIsQRS(beyond.get()), 0);
}
