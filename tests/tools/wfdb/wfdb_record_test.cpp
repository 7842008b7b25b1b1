// The WFDB reader on hand-made records: format-212 packing, header fields, checksums and
// truncated files; MIT annotation files with skips, fields carried over and aux bytes.
#include "scratch_dir.h"

#include "tools/wfdb/wfdb_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using testsupport::ScratchDir;
using testsupport::WriteWholeFile;

namespace {

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// Two signals of three frames: (0x123, -1), (0x7FF, -2048), (5, 6).
std::string Format212Frames() {
    return Bytes({0x23, 0xF1, 0xFF, 0xFF, 0x87, 0x00, 0x05, 0x00, 0x06});
}

}  // namespace

TEST(WfdbRecord, Format212SignalsAndHeaderFields) {
    ScratchDir dir;
    WriteWholeFile(dir.path() / "r.dat", Format212Frames());
    // Checksums: 0x123 + 0x7FF + 5 = 2343; -1 - 2048 + 6 = -2043.
    WriteWholeFile(dir.path() / "r.hea", "# comment\nr 2 250 3\n"
                                         "r.dat 212 100(10)/uV 12 0 291 2343 0 lead I\n"
                                         "r.dat 212 0 12 7 -1 -2043 0 V\n");
    WFDB_RECORD r;
    std::string error;
    ASSERT_TRUE(ReadWfdbRecord((dir.path() / "r").string(), &r, &error)) << error;
    EXPECT_EQ(r.name, "r");
    EXPECT_EQ(r.frequency, 250.0);
    EXPECT_EQ(r.sampleCount, 3);
    ASSERT_EQ(r.signals.size(), 2u);
    EXPECT_EQ(r.samples[0], (std::vector<int>{0x123, 0x7FF, 5}));
    EXPECT_EQ(r.samples[1], (std::vector<int>{-1, -2048, 6}));
    EXPECT_EQ(r.signals[0].gain, 100.0);
    EXPECT_EQ(r.signals[0].baseline, 10);
    EXPECT_EQ(r.signals[0].units, "uV");
    EXPECT_EQ(r.signals[0].description, "lead I");
    EXPECT_EQ(r.signals[1].gain, 200.0);    // 0 means the default
    EXPECT_EQ(r.signals[1].baseline, 7);    // the adc zero
}

TEST(WfdbRecord, DamagedRecordsAreRefusedWithAReason) {
    using namespace std::string_literals;
    struct Case {
        std::string header;
        std::string data;
        const char* reason;
    } cases[] = {
        {"r 2 250 3\nr.dat 212 200 12 0 291 2343\nr.dat 212 200 12 0 -1 -2043\n", Format212Frames().substr(0, 6),
         "holds 2 frames"},
        {"r 2 250 3\nr.dat 212 200 12 0 291 2346\nr.dat 212 200 12 0 -1 -2043\n", Format212Frames(), "checksum"},
        {"r 2 250 3\nr.dat 16 200 12 0 291 2343\nr.dat 16 200 12 0 -1 -2043\n", Format212Frames(), "format 16"},
        {"r 3 250 3\nr.dat 212 200 12 0 291 2343\n", Format212Frames(), "signal lines missing"},
        {"# only a comment\n", Format212Frames(), "no record line"},
        {"r 2 1e9 3\nr.dat 212 200 12 0 291 2343\nr.dat 212 200 12 0 -1 -2043\n", Format212Frames(),
         "bad frequency or length in"},
        {"r 2 nan 3\nr.dat 212 200 12 0 291 2343\nr.dat 212 200 12 0 -1 -2043\n", Format212Frames(),
         "(nan samples a second)"},
        // A signal file that is the record's folder, or whose name a zero byte cuts short.
        {"r 2 250 3\n. 212 200 12 0 291 2343\n. 212 200 12 0 -1 -2043\n", Format212Frames(),
         "can't open the signal file"},
        {"r 2 250 3\n\0r.dat 212 200 12 0 291 2343\n\0r.dat 212 200 12 0 -1 -2043\n"s, Format212Frames(),
         "can't open the signal file"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        WriteWholeFile(dir.path() / "r.hea", c.header);
        WriteWholeFile(dir.path() / "r.dat", c.data);
        WFDB_RECORD r;
        std::string error;
        EXPECT_FALSE(ReadWfdbRecord((dir.path() / "r").string(), &r, &error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    WFDB_RECORD r;
    std::string error;
    EXPECT_FALSE(ReadWfdbRecord("/nonexistent/r", &r, &error));
    // Folders where the header and the annotation file should be are refused, not read.
    ScratchDir dir;
    std::filesystem::create_directories(dir.path() / "f.hea");
    std::filesystem::create_directories(dir.path() / "f.atr");
    EXPECT_FALSE(ReadWfdbHeader((dir.path() / "f").string(), &r, &error));
    EXPECT_NE(error.find("can't open the header"), std::string::npos) << error;
    std::vector<WFDB_ANNOTATION> list;
    EXPECT_FALSE(ReadMitAnnotations((dir.path() / "f.atr").string(), &list, &error));
    EXPECT_NE(error.find("can't open the annotation file"), std::string::npos) << error;
}

TEST(MitAnnotations, SkipsFieldsAndAux) {
    ScratchDir dir;
    auto word = [](int code, int value) { return Bytes({value & 0xFF, (code << 2) | (value >> 8)}); };
    std::string file;
    file += word(1, 18);                                  // N at 18
    file += word(62, 1);                                  // chan 1
    file += word(5, 300);                                 // V at 318, chan carried over
    file += word(61, 2);                                  // subtype 2
    file += word(60, 3);                                  // num 3
    file += word(59, 0) + Bytes({0x01, 0x00, 0x00, 0x00});  // skip 65,536 (high word first)
    file += word(28, 4);                                  // rhythm at 318 + 65,536 + 4
    file += word(63, 3) + "(N" + Bytes({0, 0});            // aux of 3 bytes, padded
    file += word(1, 1);
    file += word(61, 1023);                               // subtype -1 (10-bit two's complement)
    file += word(0, 0);
    WriteWholeFile(dir.path() / "r.atr", file);
    std::vector<WFDB_ANNOTATION> list;
    std::string error;
    ASSERT_TRUE(ReadMitAnnotations((dir.path() / "r.atr").string(), &list, &error)) << error;
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].sample, 18);
    EXPECT_EQ(list[0].chan, 1);
    EXPECT_EQ(list[1].sample, 318);
    EXPECT_EQ(list[1].code, 5);
    EXPECT_EQ(list[1].chan, 1);
    EXPECT_EQ(list[1].subtype, 2);
    EXPECT_EQ(list[1].num, 3);
    EXPECT_EQ(list[2].sample, 318 + 65536 + 4);
    EXPECT_EQ(list[2].subtype, 0);  // not carried over
    EXPECT_EQ(list[2].num, 3);      // carried over
    EXPECT_EQ(list[2].aux, std::string("(N") + '\0');
    EXPECT_EQ(list[3].sample, 318 + 65536 + 5);
    EXPECT_TRUE(list[3].aux.empty());
    EXPECT_EQ(list[3].subtype, -1);

    // Truncated inside an aux field, inside a skip, inside a word.
    for (const std::string& damaged : {word(1, 1) + word(63, 8) + "ab", word(1, 1) + word(59, 0) + "x",
                                       word(1, 1) + "x", word(62, 1)}) {
        WriteWholeFile(dir.path() / "d.atr", damaged);
        EXPECT_FALSE(ReadMitAnnotations((dir.path() / "d.atr").string(), &list, &error));
    }
}

// The writer's file read back by the reader gives the list written: intervals up to 1023
// in the annotation word, longer ones through a skip, fields only where they change.
TEST(MitAnnotations, WrittenFilesReadBackAsWritten) {
    ScratchDir dir;
    auto annotation = [](long sample, int code, int subtype, int chan, int num, std::string aux) {
        WFDB_ANNOTATION a;
        a.sample = sample;
        a.code = code;
        a.subtype = subtype;
        a.chan = chan;
        a.num = num;
        a.aux = std::move(aux);
        return a;
    };
    const std::vector<WFDB_ANNOTATION> list = {
        annotation(0, 28, 0, 0, 0, "(N"),            // at sample 0, aux of even length after padding
        annotation(1023, 1, 0, 0, 0, ""),            // the largest interval of a word
        annotation(2047, 5, 2, 1, 0, ""),            // 1,024 on: a skip; subtype and chan
        annotation(2047, 14, 0, 1, 7, "noise"),      // same sample, num and an odd aux
        annotation(2047 + 3000000, 12, 0, 0, 7, ""), // a skip beyond 16 bits, chan back to 0
        annotation(2047 + 3000001, 14, -1, 0, 7, ""), // a noise annotation's subtype -1
        annotation(2047 + 3000002, 14, -512, 0, 7, ""), // the least subtype 10 bits hold
    };
    const std::string path = (dir.path() / "w.hx").string();
    std::string error;
    ASSERT_TRUE(WriteMitAnnotations(path, list, &error)) << error;
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    std::vector<WFDB_ANNOTATION> back;
    ASSERT_TRUE(ReadMitAnnotations(path, &back, &error)) << error;
    ASSERT_EQ(back.size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i].sample, list[i].sample);
        EXPECT_EQ(back[i].code, list[i].code);
        EXPECT_EQ(back[i].subtype, list[i].subtype);
        EXPECT_EQ(back[i].chan, list[i].chan);
        EXPECT_EQ(back[i].num, list[i].num);
        EXPECT_EQ(back[i].aux, list[i].aux);
    }
    // The words as they lie: an N at 1023 is one word, 1023 | 1 << 10; the end is a 0 word.
    const std::string bytes = testsupport::ReadWholeFile(path);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), Bytes({0, 0}));
    EXPECT_NE(bytes.find(Bytes({0xFF, 0x07})), std::string::npos);

    // Refused lists leave the file as it was.
    const std::vector<std::vector<WFDB_ANNOTATION>> refused = {
        {annotation(10, 1, 0, 0, 0, ""), annotation(9, 1, 0, 0, 0, "")},  // out of time order
        {annotation(10, 0, 0, 0, 0, "")},                                 // code 0
        {annotation(10, 50, 0, 0, 0, "")},                                // code beyond the table
        {annotation(10, 1, 512, 0, 0, "")},                               // subtype beyond 10 signed bits
        {annotation(10, 1, -513, 0, 0, "")},                              // and below them
        {annotation(10, 1, 0, -1, 0, "")},                                // negative chan
        {annotation(10, 1, 0, 0, 0, std::string(256, 'x'))},              // aux too long
    };
    for (const auto& bad : refused) {
        EXPECT_FALSE(WriteMitAnnotations(path, bad, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(testsupport::ReadWholeFile(path), bytes);
    }
    EXPECT_FALSE(WriteMitAnnotations((dir.path() / "no-folder" / "w.hx").string(), list, &error));
}

// A reference annotation file of a real record, read and written again, comes out byte
// for byte as it was: the writer follows the layout the public tools write (record 208 with
// its noise annotation of subtype -1).
TEST(MitAnnotations, RealReferenceFileWrittenAgainIsTheSame) {
    for (const char* record : {"100", "208"}) {
        SCOPED_TRACE(record);
        const std::string atr = testsupport::SharedDataDir() + "/mitdb/" + record + ".atr";
        if (!std::filesystem::exists(atr)) GTEST_SKIP() << "no MIT-BIH record " << record << " at " << atr;
        std::vector<WFDB_ANNOTATION> list;
        std::string error;
        ASSERT_TRUE(ReadMitAnnotations(atr, &list, &error)) << error;
        ASSERT_GT(list.size(), 2000u);
        EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const WFDB_ANNOTATION& a) { return a.subtype < 0; }),
                  std::string(record) == "208" ? 1 : 0);
        ScratchDir dir;
        const std::string copy = (dir.path() / (std::string(record) + ".atr")).string();
        ASSERT_TRUE(WriteMitAnnotations(copy, list, &error)) << error;
        EXPECT_EQ(testsupport::ReadWholeFile(copy), testsupport::ReadWholeFile(atr));
    }
}
