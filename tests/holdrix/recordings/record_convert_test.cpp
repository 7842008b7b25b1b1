// Conversions of older recordings and admission tables, the first open and the open date.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/admission_table_convert.h"
#include "holdrix/recordings/first_open.h"
#include "holdrix/recordings/ih_tab.h"
#include "holdrix/recordings/info_block.h"
#include "holdrix/recordings/record_convert.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/resources/program_resources.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/memory.h"
#include "platform/ui/automation.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/system_message_box.h"
#include "recording_fixture.h"

using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every byte different from its neighbours and never 0, so moves and clears show.
Bytes Markers(std::size_t size, int seed) {
    // The values run from 1 to 251: with seed 3 the first bytes are 4, 11 and 18. Since 7 and 251
    // share no factor, the pattern repeats only after 251 bytes, so a shift by any distance that
    // is not a multiple of 251 shows up in a comparison.
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(1 + (i * 7 + seed) % 251);
    return b;
}

// The iterator pair carries the length, so zero bytes inside a recording survive the trip in both
// directions.
std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }
Bytes AsBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The expected new table written out move by move from the layout tables.
struct Region {
    int from;  // old offset; -1 = zero
    int to;
    int size;
};

// Builds the expected table in three layers: zeros, then the old table at its old offsets, then
// the regions in list order. Bytes that no region names therefore keep the old value at the same
// offset, and newSize must be at least the old size.
Bytes Apply(const Bytes& old, std::size_t newSize, const std::vector<Region>& regions) {
    Bytes out(newSize, 0);
    std::copy(old.begin(), old.end(), out.begin());
    for (const Region& r : regions) {
        // Copies read from the old table and not from the output, so overlapping moves can't
        // disturb each other. Where two regions overlap in the output, the later one wins.
        if (r.from < 0)
            std::fill(out.begin() + r.to, out.begin() + r.to + r.size, 0);
        else
            std::copy(old.begin() + r.from, old.begin() + r.from + r.size, out.begin() + r.to);
    }
    return out;
}

// Three 14-byte entries are inserted at 1465, which shifts the first 189-byte blocks by 42. Three
// new blocks follow at 2074, making the shift 609, and two more at 4153. Together that is 42 + 567
// + 378 = 987 bytes of growth.
Bytes ExpectedV2(const Bytes& v1) {
    // A new entry or block has only its first byte cleared here. The rest of it keeps whatever the
    // old table held at that offset, which the conversion must reproduce.
    std::vector<Region> r = {{-1, 1465, 1}, {-1, 1479, 1}, {-1, 1493, 1}, {1465, 1507, 189}, {1654, 1696, 189},
                             {1843, 1885, 189}, {-1, 2074, 1}, {-1, 2263, 1}, {-1, 2452, 1}};
    // The eight blocks move from 2032 to 2641, a distance of 609, and end at 4153, where the two
    // new blocks begin.
    for (int i = 0; i < 8; ++i) r.push_back({2032 + 189 * i, 2641 + 189 * i, 189});
    r.push_back({-1, 4153, 1});
    r.push_back({-1, 4342, 1});
    // The last 200 bytes of the new table are expected to be zero, and the tail of the old table
    // is not moved there.
    r.push_back({-1, 4531, 200});
    return Apply(v1, kIhTabV2Size, r);
}

// Lists of 14-byte entries grow from 59 entries to 103, which moves the blocks behind them by 44 *
// 14 = 616 bytes, from 1507 to 2123. Four new 189-byte blocks at 3257 add 756 more, so the later
// blocks shift by 1372, the whole growth of the table.
Bytes ExpectedV3(const Bytes& v2) {
    std::vector<Region> r;
    struct List {
        int from, to, copied, capacity;
    };
    // The lists lie back to back by capacity, so each target follows from the one before: 681 + 16
    // * 14 = 905, then 905 + 6 * 14 = 989, and so on up to 2123. The entry with from -1 is a list
    // that the older table doesn't have.
    const List lists[] = {{681, 681, 6, 16},   {765, 905, 6, 6},    {849, 989, 6, 16},   {933, 1213, 6, 6},
                          {1017, 1297, 2, 2},  {1045, 1325, 6, 16}, {1129, 1549, 2, 2},  {-1, 1577, 0, 2},
                          {1157, 1605, 6, 6},  {1241, 1689, 1, 1},  {1255, 1703, 6, 10}, {1339, 1843, 6, 10},
                          {1423, 1983, 6, 10}};
    for (const List& l : lists) {
        // The clears come before the copy because they cover the whole capacity. In the opposite
        // order they would wipe the first byte of every entry just copied.
        for (int i = 0; i < l.capacity; ++i) r.push_back({-1, l.to + 14 * i, 1});
        if (l.from >= 0) r.push_back({l.from, l.to, 14 * l.copied});
    }
    // Six blocks move together here, the three that version 1 already had and the three added by
    // version 2. The four new ones behind them get only their first byte cleared.
    for (int i = 0; i < 6; ++i) r.push_back({1507 + 189 * i, 2123 + 189 * i, 189});
    for (int i = 0; i < 4; ++i) r.push_back({-1, 3257 + 189 * i, 1});
    for (int i = 0; i < 8; ++i) r.push_back({2641 + 189 * i, 4013 + 189 * i, 189});
    r.push_back({-1, 5525, 1});
    r.push_back({-1, 5714, 1});
    // Everything from 5918 to the end at 6103 is expected to be zero.
    r.push_back({-1, 5918, 6103 - 5918});
    return Apply(v2, kIhTabSize, r);
}

// A recording of an older info-block version: header, summary head, parameter and spare
// pieces, the 32-byte piece with the data end, the table and some signal bytes.
Bytes OldVersionRecording(int version, std::size_t tableSize, std::size_t signalBytes) {
    // The table starts at 132 + 1132 = 1264 in each version, so only its size moves the signal.
    // For version 1 the signal begins at 5008, for version 2 at 5995.
    const std::size_t first = 132 + 1132 + tableSize;
    Bytes file = Markers(first + signalBytes, version);
    // Word 10 is 0 for the current header layout. The old-layout test sets it to 1 instead.
    PutU16(file.data() + 10, 0);
    PutU32(file.data() + 14, static_cast<std::uint32_t>(first));
    PutU16(file.data() + 132, static_cast<std::uint16_t>(version));
    // The data end equals the file size, so a conversion that grows the file has to raise this
    // field by the same amount.
    PutU32(file.data() + 1236, static_cast<std::uint32_t>(file.size()));
    return file;
}

}  // namespace

TEST(AdmissionTable, ConversionsAreByteExactOnMarkerTables) {
    Bytes v1 = Markers(kIhTabV1Size, 3);
    // The output is filled with 0xEE first, so a byte the conversion forgets to write stands out
    // against the expected table.
    Bytes v2(kIhTabV2Size, 0xEE);
    ConvertAdmissionTableV1toV2(v1.data(), v2.data());
    EXPECT_EQ(v2, ExpectedV2(v1));

    Bytes v2in = Markers(kIhTabV2Size, 5);
    Bytes v3(kIhTabSize, 0xEE);
    ConvertAdmissionTableV2toV3(v2in.data(), v3.data());
    EXPECT_EQ(v3, ExpectedV3(v2in));

    // Through both steps the diary keeps its meaning: version 1's first medicine block
    // becomes diary slot 0 and its first event block (Cigarette) diary slot 10.
    Bytes v3from1(kIhTabSize);
    // Uses the converted table v2, not the marker table v2in, so that the two steps are chained.
    // The first medicine block travels 1465, 1507, 2123 and the first event block 2032, 2641,
    // 4013, which is (4013 - 2123) / 189 = 10 slots behind.
    ConvertAdmissionTableV2toV3(v2.data(), v3from1.data());
    EXPECT_TRUE(std::equal(v1.begin() + 1465, v1.begin() + 1465 + 189, v3from1.begin() + 2123));
    EXPECT_TRUE(std::equal(v1.begin() + 2032, v1.begin() + 2032 + 189, v3from1.begin() + 4013));
    EXPECT_EQ(v3from1[6102], 0);
}

// Takes one file from version 1 to 3 and compares it piece by piece after each step: header, info
// block, table and signal. The first signal byte goes from 5008 to 5995 to 7367.
TEST_F(RecordingTest, VersionConversionsMoveSignalAndDataEnd) {
    const std::string path = DataFolder() + "03140830.X0m";
    Bytes v1 = OldVersionRecording(1, kIhTabV1Size, 10000);
    WriteWholeFile(path, AsString(v1));
    ASSERT_EQ(ConvertRecordV2toV3(path.c_str()), -1);  // version 1 must go to 2 first
    // The refused conversion must leave every byte of the file as it was.
    EXPECT_EQ(ReadWholeFile(path), AsString(v1));
    plat::TakeShownMessageBoxes();

    ASSERT_EQ(ConvertRecordV1toV2(path.c_str()), 1);
    Bytes v2 = AsBytes(ReadWholeFile(path));
    ASSERT_EQ(v2.size(), v1.size() + 987);
    EXPECT_EQ(GetU32(v2.data() + 14), 5008u + 987);
    EXPECT_EQ(GetU16(v2.data() + 132), 2);
    EXPECT_EQ(GetU32(v2.data() + 1236), v2.size());
    // Only bytes 0 to 13 are compared, because the signal offset at 14 changes. The next
    // comparison likewise starts behind the version word at 132 and stops before the data end at
    // 1236.
    EXPECT_TRUE(std::equal(v1.begin(), v1.begin() + 14, v2.begin()));
    EXPECT_TRUE(std::equal(v1.begin() + 134, v1.begin() + 1236, v2.begin() + 134));
    Bytes table(v1.begin() + 1264, v1.begin() + 1264 + kIhTabV1Size);
    EXPECT_TRUE(std::equal(v2.begin() + 1264, v2.begin() + 1264 + kIhTabV2Size, ExpectedV2(table).begin()));
    EXPECT_TRUE(std::equal(v1.begin() + 5008, v1.end(), v2.begin() + 5995));
    ASSERT_EQ(ConvertRecordV1toV2(path.c_str()), 1);  // nothing more to do
    EXPECT_EQ(AsBytes(ReadWholeFile(path)), v2);

    // Continues with the file the first step wrote, so version 2 is tested as the program produces
    // it and not only as the fixture builds it.
    ASSERT_EQ(ConvertRecordV2toV3(path.c_str()), 1);
    Bytes v3 = AsBytes(ReadWholeFile(path));
    ASSERT_EQ(v3.size(), v2.size() + 1372);
    EXPECT_EQ(GetU32(v3.data() + 14), 5995u + 1372);
    EXPECT_EQ(GetU16(v3.data() + 132), 3);
    EXPECT_EQ(GetU32(v3.data() + 1236), v3.size());
    Bytes table2(v2.begin() + 1264, v2.begin() + 1264 + kIhTabV2Size);
    EXPECT_TRUE(std::equal(v3.begin() + 1264, v3.begin() + 1264 + kIhTabSize, ExpectedV3(table2).begin()));
    EXPECT_TRUE(std::equal(v2.begin() + 5995, v2.end(), v3.begin() + 7367));
    ASSERT_EQ(ConvertRecordV2toV3(path.c_str()), 1);
    EXPECT_EQ(AsBytes(ReadWholeFile(path)), v3);
    EXPECT_FALSE(std::filesystem::exists(DataFolder() + "x_tmp.tmp"));

    // A data end that was never recorded stays unrecorded.
    Bytes unrecorded = OldVersionRecording(2, kIhTabV2Size, 500);
    // Zero stands for a data end that was never recorded. Adding the growth of 1372 to it would
    // turn it into a false position.
    PutU32(unrecorded.data() + 1236, 0);
    WriteWholeFile(path, AsString(unrecorded));
    ASSERT_EQ(ConvertRecordV2toV3(path.c_str()), 1);
    EXPECT_EQ(GetU32(AsBytes(ReadWholeFile(path)).data() + 1236), 0u);
}

// The file ends at 3000, but a version 1 table needs bytes up to 5008. The conversion has to fail,
// keep the original intact and remove its temporary file.
TEST_F(RecordingTest, VersionConversionOfACutFileKeepsTheFile) {
    const std::string path = DataFolder() + "03140830.X0m";
    Bytes v1 = OldVersionRecording(1, kIhTabV1Size, 0);
    v1.resize(3000);  // cut inside the table
    WriteWholeFile(path, AsString(v1));
    EXPECT_EQ(ConvertRecordV1toV2(path.c_str()), -1);
    EXPECT_EQ(AsBytes(ReadWholeFile(path)), v1);
    auto shown = plat::TakeShownMessageBoxes();
    // Stops the test here if no box was shown, since back() on an empty list is undefined.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, "malloc error!");
    EXPECT_FALSE(std::filesystem::exists(DataFolder() + "x_tmp.tmp"));
    EXPECT_EQ(ConvertRecordV1toV2((DataFolder() + "missing.X0m").c_str()), -1);
    EXPECT_EQ(plat::TakeShownMessageBoxes().back().text, "from-file not exist!(2)");
}

// Formats 20 and 32 have a 126-byte header without a date, which is then taken from the file name.
// Format 50 has 132 bytes, the last six of which are kept. All of them get a full header and info
// block, with the signal starting at 147817.
TEST_F(RecordingTest, OldLayoutFilesGetHeaderAndInfoBlock) {
    struct Case {
        std::uint8_t format;
        bool dateFromName;
    };
    for (const Case& c : {Case{20, true}, Case{32, true}, Case{50, false}}) {
        const std::string path = DataFolder() + "03141230.X3b";
        Bytes old = Markers(126 + 20000, c.format);
        old[0] = c.format;
        // A 1 in this word marks the old layout. The conversion sets it to 0, which is why a
        // second run over the result changes nothing.
        PutU16(old.data() + 10, 1);
        // The counts include the terminating zero. Without it the marker bytes, which are never 0,
        // would run on as part of the text.
        std::memcpy(old.data() + 25, "Doe John\0", 9);
        std::memcpy(old.data() + 46, "ID-42\0", 6);
        std::memcpy(old.data() + 59, "Main Street 1\0", 14);
        std::memcpy(old.data() + 90, "555-0100 555-0101 555-0102 555-01\0", 34);  // longer than the phone field
        WriteWholeFile(path, AsString(old));
        ASSERT_EQ(ConvertOldRecordFile(path.c_str()), 1) << int(c.format);
        Bytes now = AsBytes(ReadWholeFile(path));
        // Bytes 126 to 131 are signal in formats 20 and 32 but header in format 50. The expected
        // size is therefore 147817 + 20126 - 126 = 167817 or 147817 + 20126 - 132 = 167811.
        const std::size_t kept = c.dateFromName ? 126 : 132;
        ASSERT_EQ(now.size(), 147817 + old.size() - kept) << int(c.format);
        RECORD_HEADER h;
        DecodeRecordHeader(now.data(), &h);
        EXPECT_EQ(h.oldLayoutMarker, 0);
        EXPECT_EQ(h.firstBlockOffset, 147817u);
        // Bytes 10 to 17 are left out of the comparison because the conversion rewrites the layout
        // marker and the first block offset there.
        EXPECT_TRUE(std::equal(old.begin(), old.begin() + 10, now.begin()));
        EXPECT_TRUE(std::equal(old.begin() + 18, old.begin() + 126, now.begin() + 18));
        if (c.dateFromName) {
            // The name 03141230.X3b supplies month 03 and day 14 from its first four digits and
            // the year from the last letter of its extension.
            EXPECT_EQ(h.year, 2009);  // year code 'b' under both formats
            EXPECT_EQ(h.month, 3);
            EXPECT_EQ(h.day, 14);
        } else {
            EXPECT_TRUE(std::equal(old.begin() + 126, old.begin() + 132, now.begin() + 126));
        }
        EXPECT_TRUE(std::equal(old.begin() + kept, old.end(), now.begin() + 147817));
        SUMMARY_HEAD s;
        DecodeSummaryHead(now.data() + 132, &s);
        EXPECT_EQ(s.version, 3);
        EXPECT_EQ(GetU32(now.data() + 1236), now.size());
        IH_TAB t;
        DecodeIhTab(now.data() + 1264, &t);
        EXPECT_STREQ(t.identity.name, "Doe John");
        EXPECT_STREQ(t.identity.secondId, "ID-42");
        EXPECT_STREQ(t.identity.address, "Main Street 1");
        // The long phone text is cut, so 21 characters are compared by count without relying on a
        // terminator.
        EXPECT_EQ(std::string(t.identity.phone, 21), std::string("555-0100 555-0101 555", 21));
        // The old header has no source for the birth place and year, so they must come out empty
        // and not filled with marker bytes.
        EXPECT_EQ(t.identity.birthPlace[0], 0);
        EXPECT_EQ(t.identity.birthYear[0], 0);
        EXPECT_FALSE(std::filesystem::exists(DataFolder() + "xtmp.tmp"));
        // A current-layout file passes unchanged.
        ASSERT_EQ(ConvertOldRecordFile(path.c_str()), 1);
        EXPECT_EQ(AsBytes(ReadWholeFile(path)), now);
        std::filesystem::remove(path);
    }
}

TEST_F(RecordingTest, FirstOpenMarksTheRecordAndTakesThePatientId) {
    SYNTH_RECORDING r;
    r.channels = {std::vector<std::uint16_t>(7500, 255), std::vector<std::uint16_t>(7500, 255)};
    const std::string path = Write(r);
    const std::string written = ReadWholeFile(path);
    // The writer's 'Q' is above 80: nothing to do.
    ASSERT_EQ(FirstOpenRecord(path.c_str(), true), 1);
    EXPECT_EQ(ReadWholeFile(path), written);

    // Static, so that the lambdas below can count without a capture. It is set to 0 separately
    // because a static keeps its value when the test is repeated in one process.
    static int dialogs;
    dialogs = 0;
    // The runner is a global shared with the other tests, so the program's own one is saved here
    // and put back before the end.
    const PatientIdDialogRunner programRunner = RunPatientIdDialog;
    RunPatientIdDialog = [](std::uint8_t* identity) {
        ++dialogs;
        // Byte 0 of the identity block is its state, so the name starts at byte 1. The nine bytes
        // include the terminator.
        std::memcpy(identity + 1, "Roe Jane", 9);
        return 1;
    };
    // Both start values are at or below 80 and count as not yet opened. The value '*' (42) gets
    // its own mark 'R', while 50 becomes 'Q'.
    for (auto [before, after] : {std::pair<std::uint8_t, std::uint8_t>{50, 'Q'}, {'*', 'R'}}) {
        std::string bytes = written;
        bytes[0] = static_cast<char>(before);
        WriteWholeFile(path, bytes);
        ASSERT_EQ(FirstOpenRecord(path.c_str(), true), 1);
        std::string now = ReadWholeFile(path);
        EXPECT_EQ(static_cast<std::uint8_t>(now[0]), after);
        EXPECT_EQ(now.substr(1268 + 1, 8), "Roe Jane");
        // Nothing else changed.
        now[0] = bytes[0];
        // The identity block takes 177 bytes from 1268, four bytes into the table at 1264. With it
        // and byte 0 put back, comparing the whole file proves that nothing else was touched.
        now.replace(1268, 177, bytes.substr(1268, 177));
        EXPECT_EQ(now, bytes);
    }
    EXPECT_EQ(dialogs, 2);
    // A cancelled dialog leaves the identity; no dialog when it is not asked for.
    RunPatientIdDialog = [](std::uint8_t* identity) {
        ++dialogs;
        // Changes the buffer and still returns 0, which shows that the result decides whether the
        // identity is written, not the state of the buffer.
        identity[1] = 'X';
        return 0;
    };
    std::string bytes = written;
    bytes[0] = 40;
    WriteWholeFile(path, bytes);
    ASSERT_EQ(FirstOpenRecord(path.c_str(), true), 1);
    // The comparison starts at byte 1 because a cancelled dialog still leaves the record marked as
    // opened.
    EXPECT_EQ(ReadWholeFile(path).substr(1, std::string::npos), bytes.substr(1, std::string::npos));
    WriteWholeFile(path, bytes);
    ASSERT_EQ(FirstOpenRecord(path.c_str(), false), 1);
    // Two dialogs from the loop and the cancelled one make three, so the call with false ran none.
    EXPECT_EQ(dialogs, 3);
    EXPECT_EQ(ReadWholeFile(path)[0], 'Q');
    RunPatientIdDialog = programRunner;
    EXPECT_EQ(FirstOpenRecord((DataFolder() + "missing.X0m").c_str(), true), -1);
}

// The program's own dialog 759, answered by the automation as an operator would.
TEST_F(RecordingTest, FirstOpenRunsThePatientIdDialog) {
    // Drops windows, script steps and record entries that earlier tests may have left, since they
    // would mix with this dialog's run.
    plat::ResetThreadUi();
    plat::ClearAutomationScript();
    plat::TakeAutomationRecord();
    InstallProgramResources();
    SYNTH_RECORDING r;
    r.channels = {std::vector<std::uint16_t>(10, 255), std::vector<std::uint16_t>(10, 255)};
    const std::string path = Write(r);
    std::string bytes = ReadWholeFile(path);
    bytes[0] = 60;
    // The state starts at 255 so that the 0 expected after OK is known to have been written by the
    // dialog.
    bytes[1268] = static_cast<char>(255);
    // The length is given explicitly because a string built from the bare literal would end before
    // its zero byte.
    bytes.replace(1268 + 63, 9, std::string("Old Road\0", 9));
    WriteWholeFile(path, bytes);

    // Cancel keeps the identity.
    ASSERT_TRUE(plat::SetAutomationScript("dialog 759\nset 1021 Nobody\nclick 2\n", nullptr));
    ASSERT_EQ(FirstOpenRecord(path.c_str(), true), 1);
    EXPECT_TRUE(plat::AutomationFinished());
    std::string now = ReadWholeFile(path);
    EXPECT_EQ(now[0], 'Q');
    EXPECT_EQ(now.substr(1268, 177), bytes.substr(1268, 177));

    // OK with a birth year out of range is refused under "Warning"; corrected, it is kept.
    WriteWholeFile(path, bytes);
    // Discards the entries of the cancelled run, so that the list compared below holds only this
    // one.
    plat::TakeAutomationRecord();
    // The year 1889 brings up message box 277. After it is closed the same dialog 759 is still
    // open, so the script corrects the year and clicks OK again without a new dialog line.
    ASSERT_TRUE(plat::SetAutomationScript("dialog 759\n"
                                          "set 1021 Roe Jane\nset 1491 Szeged\nset 1492 1889\n"
                                          "set 1493 5\nset 1494 6\nset 1035 555-0100\n"
                                          "click 1\n"
                                          "dialog 277\nclick 1\n"
                                          "set 1492 1970\nclick 1\n",
                                          nullptr));
    ASSERT_EQ(FirstOpenRecord(path.c_str(), true), 1);
    EXPECT_TRUE(plat::AutomationFinished());
    std::vector<std::string> record;
    for (const auto& e : plat::TakeAutomationRecord()) record.push_back(plat::FormatAutomationEntry(e));
    EXPECT_EQ(record, (std::vector<std::string>{"dialog 759", "dialog 277",
                                                "message-box 277 Warning | The 'year' parameter is out of range!",
                                                "end 277 1", "end 759 1"}));
    now = ReadWholeFile(path);
    IH_TAB t;
    DecodeIhTab(reinterpret_cast<const std::uint8_t*>(now.data()) + 1264, &t);
    EXPECT_EQ(t.identity.state, 0);
    EXPECT_STREQ(t.identity.name, "Roe Jane");
    EXPECT_STREQ(t.identity.birthPlace, "Szeged");
    EXPECT_STREQ(t.identity.birthYear, "1970");
    EXPECT_STREQ(t.identity.birthMonth, "5");
    EXPECT_STREQ(t.identity.birthDay, "6");
    EXPECT_STREQ(t.identity.address, "Old Road");  // shown and kept
    EXPECT_STREQ(t.identity.phone, "555-0100");
    // Nothing outside the identity block changed.
    now.replace(1268, 177, bytes.substr(1268, 177));
    now[0] = bytes[0];
    EXPECT_EQ(now, bytes);

    // A text the stored code page can't hold is refused with its characters named (not kept
    // as '?'); typed again in Latin letters, it is kept.
    WriteWholeFile(path, bytes);
    ASSERT_TRUE(plat::SetAutomationScript("dialog 759\n"
                                          "set 1021 Roe Jane\nset 1491 Москва\nset 1492 1970\nset 1493 5\nset 1494 6\n"
                                          "click 1\ndialog 277\nclick 1\nset 1491 Moszkva\nclick 1\n",
                                          nullptr));
    ASSERT_EQ(FirstOpenRecord(path.c_str(), true), 1);
    EXPECT_TRUE(plat::AutomationFinished());
    record.clear();
    for (const auto& e : plat::TakeAutomationRecord()) record.push_back(plat::FormatAutomationEntry(e));
    // The run must give the same five entries as the refused year did. The check also guards the
    // access to record[2] below.
    ASSERT_EQ(record.size(), 5u);
    // Searching backwards from position 0 and expecting 0 is a prefix test, so text after the
    // listed characters is not checked.
    EXPECT_EQ(record[2].rfind("message-box 277 Warning | The birth place \"Москва\" holds characters that can't be "
                              "stored (М о с к в а)",
                              0),
              0u)
        << record[2];
    DecodeIhTab(reinterpret_cast<const std::uint8_t*>(ReadWholeFile(path).data()) + 1264, &t);
    EXPECT_STREQ(t.identity.birthPlace, "Moszkva");
    plat::ClearAutomationScript();
    plat::ResetThreadUi();
}

TEST_F(RecordingTest, OpenDateStamp) {
    SYNTH_RECORDING r;
    r.channels = {std::vector<std::uint16_t>(10, 255), std::vector<std::uint16_t>(10, 255)};
    const std::string path = Write(r);
    const std::string before = ReadWholeFile(path);
    ASSERT_EQ(StampRecordOpenDate(path.c_str()), 1);
    std::string after = ReadWholeFile(path);
    SUMMARY_HEAD s;
    DecodeSummaryHead(reinterpret_cast<const std::uint8_t*>(after.data()) + 132, &s);
    EXPECT_EQ(s.openYear, 126);  // 2026
    // 31 days of January, 28 of February and 13 full days of March make 72. The year is counted
    // from 1900.
    EXPECT_EQ(s.openDay, 72);    // 14 March, 0-based
    // Year and day take four bytes at offset 9 of the summary head. With the old ones put back,
    // the rest of the file must be identical.
    after.replace(132 + 9, 4, before.substr(132 + 9, 4));
    EXPECT_EQ(after, before);
    EXPECT_EQ(StampRecordOpenDate((DataFolder() + "missing.X0m").c_str()), -1);
}

// A record loaded in the working files already (the reload after its analysis) takes the
// stamp in its working copy: the write-back, which replaces the disk file with that copy,
// keeps it together with what the analysis changed there.
TEST_F(RecordingTest, OpenDateStampOfALoadedRecordReachesTheDiskThroughTheWriteBack) {
    plat::ResetThreadUi();
    InstallProgramResources();
    // The memory size and the buffer sizes have to be set before AllocMemoryFiles, which works
    // from them.
    plat::SetPhysicalMemoryOverride(512ull << 20);
    SetMemoryFileSizes(1 << 20, 1 << 20, 1 << 20);
    AllocMemoryFiles();
    ASSERT_EQ(MemFiles.available, 1);
    SYNTH_RECORDING r;
    r.channels = {std::vector<std::uint16_t>(10, 255), std::vector<std::uint16_t>(10, 255)};
    const std::string path = Write(r);
    const std::string before = ReadWholeFile(path);
    ASSERT_EQ(LoadMemoryFiles(path.c_str()), 1);
    // The path is the same as on disk, but for a loaded record the open yields a handle into the
    // working copy. The write below therefore doesn't reach the disk file.
    FileHandle h = xFileOpen(path.c_str(), "r+b");
    ASSERT_TRUE(IsMemoryFileHandle(h));
    ASSERT_EQ(xFileSeek(h, 161, 0), 0);
    ASSERT_EQ(f_FileWrite("\x01", 1, 1, h), 1u);  // the analysis's parameter block marker
    xFileClose(h);

    ASSERT_EQ(StampRecordOpenDate(path.c_str()), 1);
    EXPECT_EQ(ReadWholeFile(path), before);  // nothing written beside the working copy
    // Only the write-back brings both changes to the disk: the stamp and the marker at 161. Had
    // the stamp gone to the disk file, this step would have overwritten it.
    ASSERT_EQ(FlushMemoryFiles(), 1);
    std::string after = ReadWholeFile(path);
    SUMMARY_HEAD s;
    DecodeSummaryHead(reinterpret_cast<const std::uint8_t*>(after.data()) + 132, &s);
    EXPECT_EQ(s.openYear, 126);
    EXPECT_EQ(s.openDay, 72);
    EXPECT_EQ(after[161], 1);
    // The buffers are released before the default sizes and the real memory size return, so later
    // tests start from the normal state.
    FreeMemoryFiles();
    SetMemoryFileSizes(kDefaultXBufferSize, kDefaultYBufferSize, kDefaultQBufferSize);
    plat::SetPhysicalMemoryOverride(0);
    plat::ResetThreadUi();
}

TEST_F(RecordingTest, AdmissionFilesOfTheOldSizeAreConverted) {
    std::filesystem::create_directories(dir.path() / "adm");
    std::snprintf(settings->CorventaPath, sizeof settings->CorventaPath, "%s/", dir.str().c_str());
    // An admission file is 16 leading bytes followed by the table. The marker bytes hold no valid
    // version, so the length is what tells the old file from the current one.
    Bytes oldFile = Markers(16 + kIhTabV2Size, 9);
    Bytes current = Markers(16 + kIhTabSize, 4);
    WriteWholeFile(dir.path() / "adm" / "2603141230.S05", AsString(oldFile));
    WriteWholeFile(dir.path() / "adm" / "2603141231.S10", AsString(current));
    WriteWholeFile(dir.path() / "adm" / "notes.txt", "x");
    ASSERT_EQ(ConvertAdmissionFiles(), 1);
    Bytes converted = AsBytes(ReadWholeFile(dir.path() / "adm" / "2603141230.S05"));
    ASSERT_EQ(converted.size(), 16 + kIhTabSize);
    // The 16 leading bytes pass through unchanged, and only the table behind them is converted
    // from version 2 to 3.
    EXPECT_TRUE(std::equal(oldFile.begin(), oldFile.begin() + 16, converted.begin()));
    Bytes table(oldFile.begin() + 16, oldFile.end());
    EXPECT_TRUE(std::equal(converted.begin() + 16, converted.end(), ExpectedV3(table).begin()));
    // A file of the current size and one with a foreign name must both stay byte for byte as they
    // were.
    EXPECT_EQ(AsBytes(ReadWholeFile(dir.path() / "adm" / "2603141231.S10")), current);
    EXPECT_EQ(ReadWholeFile(dir.path() / "adm" / "notes.txt"), "x");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "adm" / "s_tmp.tmp"));
}
