// The beat list as WFDB annotations: the label table, the rate scaling, and the tool's file
// read back through the project's WFDB reader.
#include "tools/y2wfdb/beat_annotations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "scratch_dir.h"

namespace {

BEAT_RECORD Record(std::uint16_t label, int rr = 100) {
    BEAT_RECORD r{};
    r.label = label;
    r.rrWord = static_cast<std::uint16_t>(rr << 1);
    return r;
}

}  // namespace

TEST(BeatAnnotations, LabelsTakeTheirMitCodes) {
    struct CASE {
        std::uint16_t label;
        int rr;
        const char* mnemonic;  // nullptr: left out
    };
    const CASE cases[] = {
        {0x0002, 100, "N"},  {0x0010, 100, "N"}, {0x0008, 100, "V"},  {0x0040, 100, "/"},
        {0x0020, 100, "F"},  {0x0004, 100, "A"}, {0x9000, 100, "Q"},  {0x1000, 100, "Q"},
        {0x1008, 100, "Q"},  {0x0009, 100, "V"}, {0x0003, 100, "N"},  {0x0001, 100, "Q"},
        {0x1000, 1000, nullptr},  // a filler record stands for no beat
        {0x9000, 1000, "Q"},      // an artefact beat after a long pause is a beat
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.label << " rr " << std::dec << c.rr);
        EXPECT_EQ(AnnotationCodeOf(Record(c.label, c.rr)), c.mnemonic ? MitCode(c.mnemonic) : 0);
    }
    EXPECT_EQ(MitCode("V"), 5);
    EXPECT_EQ(MitCode("/"), 12);
    EXPECT_EQ(MitCode("no such"), 0);
}

TEST(BeatAnnotations, PositionsScaleToTheRecordRate) {
    std::vector<BEAT_LIST_ENTRY> beats = {
        {1, 0, Record(0x0002)}, {125, 0, Record(0x1000, 1000)}, {37500, 0, Record(0x0008)}, {37501, 0, Record(0x0002)}};
    const std::vector<WFDB_ANNOTATION> at360 = BeatListAnnotations(beats, 360.0);
    ASSERT_EQ(at360.size(), 3u);
    EXPECT_EQ(at360[0].sample, 3);       // 2.88
    EXPECT_EQ(at360[1].sample, 108000);
    EXPECT_EQ(at360[1].code, 5);
    EXPECT_EQ(at360[2].sample, 108003);  // 108,002.88
    EXPECT_EQ(BeatListAnnotations(beats, 125.0)[2].sample, 37501);
}

// An analysed synthetic recording with ventricular beats, written by the tool for a record
// of 360 samples a second and read back: one annotation per beat that is no filler, at
// the scaled position, with the beat's code.
TEST(Y2WfdbTool, WritesTheBeatListThatTheReaderReadsBack) {
    testsupport::ScratchDir dir;
    const std::string bin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";
    const std::string cd = "cd '" + dir.str() + "' && ";
    int status = -1;
    testsupport::RunCommand(cd + bin + "hx-synthrec --minutes 3 --v-every 6 . syn 2>&1", &status);
    ASSERT_EQ(status, 0);
    std::string output = testsupport::RunCommand(cd + bin + "hx-analyse syn.X00 2>&1", &status);
    ASSERT_EQ(status, 0) << output;
    testsupport::WriteWholeFile(dir.path() / "syn.hea", "syn 2 360 64800\n"
                                                        "syn.dat 212 200 11 1024 0 0 0 MLII\n"
                                                        "syn.dat 212 200 11 1024 0 0 0 V5\n");
    output = testsupport::RunCommand(cd + bin + "hx-y2wfdb syn.Y00 syn.hea hx 2>&1", &status);
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(output, "syn.hx\n");

    ANALYSIS_FILE_HEADER h;
    std::vector<BEAT_LIST_ENTRY> beats;
    std::vector<WFDB_ANNOTATION> back;
    std::string error;
    ASSERT_TRUE(ReadBeatList((dir.path() / "syn.Y00").string(), &h, &beats, &error)) << error;
    ASSERT_TRUE(ReadMitAnnotations((dir.path() / "syn.hx").string(), &back, &error)) << error;
    std::size_t i = 0, ventricular = 0;
    for (const BEAT_LIST_ENTRY& b : beats) {
        const int code = AnnotationCodeOf(b.record);
        if (code == 0) continue;
        ASSERT_LT(i, back.size());
        EXPECT_EQ(back[i].sample, std::lround(b.position * 360.0 / 125.0)) << i;
        EXPECT_EQ(back[i].code, code) << i;
        if (code == MitCode("V")) ++ventricular;
        ++i;
    }
    EXPECT_EQ(i, back.size());
    EXPECT_GT(i, 150u);
    EXPECT_GT(ventricular, 20u);

    // Refused: no header, no result file, an annotator name that is no extension.
    testsupport::RunCommand(cd + bin + "hx-y2wfdb syn.Y00 none.hea hx 2>&1", &status);
    EXPECT_EQ(status, 1);
    testsupport::RunCommand(cd + bin + "hx-y2wfdb none.Y00 syn.hea hx 2>&1", &status);
    EXPECT_EQ(status, 1);
    testsupport::RunCommand(cd + bin + "hx-y2wfdb syn.Y00 syn.hea a/b 2>&1", &status);
    EXPECT_EQ(status, 2);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "syn.a"));
}
