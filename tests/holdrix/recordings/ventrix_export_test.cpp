// The admission export to the sibling monitor (test clock): the exported copy and the index of
// 4 + n × 191 bytes, the three-day rule in calendar days, an unwritable Ventrix folder that
// changes nothing, an index without exports, and the admission's own buffers left as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include "holdrix/base/settings.h"
#include "holdrix/patients/admission_dialog.h"
#include "holdrix/patients/admission_files.h"
#include "holdrix/patients/admission_roads.h"
#include "holdrix/patients/ventrix_export.h"
#include "holdrix/recordings/ih_tab.h"
#include "holdrix/recordings/service_info.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/paths.h"
#include "platform/ui/system_message_box.h"
#include "recording_fixture.h"

namespace {

namespace fs = std::filesystem;

// Sets up two folders in the test directory: "base" for the program's own files and "monitor" for
// the sibling's, reached as drive W. The export takes the admission from the globals Admission and
// AdmissionFilePath, which point at a table owned by the fixture.
class VentrixExportTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        fs::create_directories(Base() / "ih_codes");
        fs::create_directories(Base() / "params");
        fs::create_directories(Base() / "adm" / "adm-vtx4");
        // The export needs this folder; one test removes it to make the export fail.
        fs::create_directories(Monitor() / "adm");
        std::snprintf(settings->CorventaPath, sizeof settings->CorventaPath, "%s/", Base().string().c_str());
        std::snprintf(settings->progPaths.path[kPathIni], sizeof settings->progPaths.path[kPathIni], "%s",
                      (Base() / "params" / "Corventa.ini").string().c_str());
        // Redirects the "W:\" written to the service info below into the test directory.
        plat::SetDriveRoot('W', Monitor().string());
        SERVICE_INFO_TYPE info = DefaultServiceInfo();
        info.ventrixFlag = 1;
        std::snprintf(info.ventrixPath, sizeof info.ventrixPath, "W:\\");
        // The file is the plain memory image of the structure, so it is written byte for byte.
        testsupport::WriteWholeFile(Base() / "ih_codes" / "srvinf.v01",
                                    std::string(reinterpret_cast<const char*>(&info), sizeof info));
        table = std::make_unique<IH_TAB>();
        // Clears the whole table, so the fields not set below are zero when it is encoded.
        std::memset(table.get(), 0, sizeof(IH_TAB));
        std::strcpy(table->identity.name, "Roe Jane");
        std::strcpy(table->identity.birthPlace, "Pecs");
        std::strcpy(table->identity.birthYear, "1961");
        // Only a borrowed pointer; TearDown clears it before the table is freed.
        Admission.table = table.get();
        // No file is created here: the exported content comes from the table, and the path
        // supplies the name of the copy.
        AdmissionFilePath = (Base() / "adm" / "0314083012.S01").string();
        SetToday(2026, 3, 14);
    }
    void TearDown() override {
        Admission.table = nullptr;
        AdmissionFilePath.clear();
        plat::SetDriveRoot('W', "");
        RecordingTest::TearDown();
    }
    fs::path Base() const { return dir.path() / "base"; }
    fs::path Monitor() const { return dir.path() / "monitor"; }
    fs::path Exports() const { return Base() / "adm" / "adm-vtx4"; }
    static void SetToday(int year, int month, int day) {
        plat::LocalTime t;
        t.year = year;
        t.month = month;
        t.day = day;
        t.hour = 9;
        plat::SetTestClock(t);
    }
    // An exported file of another day: its head's year and day of the year.
    void PutExport(const std::string& name, int year, int month, int day, const char* patient) {
        std::string bytes(kAdmissionFileSize, '\0');
        auto* b = reinterpret_cast<std::uint8_t*>(bytes.data());
        // The year is counted from 1900, so 2026 is stored as 126.
        PutU32(b, static_cast<std::uint32_t>(year - 1900));
        PutU32(b + 4, static_cast<std::uint32_t>(DayOfYear(year, month, day)));
        PutU32(b + 8, kNeverUsed);
        PutU32(b + 12, kNeverUsed);
        // The table begins after the 16-byte head, and the name lies at byte 5 of the table.
        std::strcpy(reinterpret_cast<char*>(b + 16 + 5), patient);
        testsupport::WriteWholeFile(Exports() / name, bytes);
    }
    std::vector<std::string> ExportNames() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Exports())) names.push_back(e.path().filename().string());
        // A directory iterator gives no fixed order, so the names are sorted for comparison.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Reads the patient names in the order of the index. An index of the wrong size gives one
    // telling entry such as "short" or "size 100", so the comparison fails with a readable text
    // and nothing is read past the end.
    std::vector<std::string> IndexNames() const {
        const std::string bytes = testsupport::ReadWholeFile(Monitor() / "adm" / "adm_x.idx");
        std::vector<std::string> names;
        if (bytes.size() < 4) return {"short"};
        const std::uint32_t n = GetU32(reinterpret_cast<const std::uint8_t*>(bytes.data()));
        // The count must match the length exactly: two entries make 4 + 2 x 191 = 386 bytes.
        if (bytes.size() != 4 + n * 191u) return {"size " + std::to_string(bytes.size())};
        // The name starts at byte 1 of an entry and ends at its zero byte.
        for (std::uint32_t i = 0; i < n; ++i) names.push_back(bytes.c_str() + 4 + i * 191 + 1);
        return names;
    }
    std::unique_ptr<IH_TAB> table;
};

TEST_F(VentrixExportTest, TheAdmissionIsExportedAndIndexed) {
    // Encoded before the export, to serve both as the expected content of the copy and as proof
    // that the table did not change.
    std::vector<std::uint8_t> before(kIhTabSize);
    EncodeIhTab(*table, before.data());
    // The streamed text is evaluated only on failure, so after a success the message boxes are
    // still there for the check at the end.
    ASSERT_EQ(ExportAdmissionsToVentrix(), 1) << ::testing::PrintToString(plat::TakeShownMessageBoxes().size());
    const std::string copy = testsupport::ReadWholeFile(Exports() / "0314083012.S01");
    ASSERT_EQ(copy.size(), kAdmissionFileSize);
    const auto* c = reinterpret_cast<const std::uint8_t*>(copy.data());
    // The head is four 32-bit words: the year from 1900, the day of the year and two words of
    // kNeverUsed. The encoded table follows at byte 16.
    EXPECT_EQ(GetU32(c), 126u);
    EXPECT_EQ(GetU32(c + 4), static_cast<std::uint32_t>(DayOfYear(2026, 3, 14)));
    EXPECT_EQ(GetU32(c + 8), kNeverUsed);
    EXPECT_EQ(GetU32(c + 12), kNeverUsed);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), c + 16));
    EXPECT_EQ(IndexNames(), std::vector<std::string>{"Roe Jane"});
    const std::string index = testsupport::ReadWholeFile(Monitor() / "adm" / "adm_x.idx");
    EXPECT_EQ(index.substr(4 + 145, 4), "Pecs");
    // An entry joins two pieces of the encoded table: 177 bytes from offset 4 and 14 bytes from
    // offset 5904, together 191. The 4 on the index side skips the count.
    EXPECT_EQ(index.substr(4, 177), std::string(reinterpret_cast<const char*>(before.data()) + 4, 177));
    EXPECT_EQ(index.substr(4 + 177, 14), std::string(reinterpret_cast<const char*>(before.data()) + 5904, 14));
    // The admission's own table and path are as they were.
    std::vector<std::uint8_t> after(kIhTabSize);
    EncodeIhTab(*table, after.data());
    EXPECT_EQ(after, before);
    EXPECT_EQ(fs::path(AdmissionFilePath).filename(), "0314083012.S01");
    // No vtx4path.tst may remain in the monitor's folder after the export.
    EXPECT_FALSE(fs::exists(Monitor() / "adm" / "vtx4path.tst"));
    EXPECT_TRUE(plat::TakeShownMessageBoxes().empty());
}

// Three days old stays, four go, counted in calendar days: on 3 January 2029 the export of
// 30 December 2028 (a leap year) is four days old.
TEST_F(VentrixExportTest, ExportsOlderThanThreeDaysGo) {
    struct Case {
        int today[3];
        int exported[3];
        bool stays;
    };
    // The rows come in pairs around the limit, within a month and across two year ends. With 366
    // days in 2028, 30 December is 3 + 366 - 365 = 4 days before 3 January; counting 365 would
    // give 3 and keep the file.
    for (const Case& c : {Case{{2026, 3, 14}, {2026, 3, 11}, true}, Case{{2026, 3, 14}, {2026, 3, 10}, false},
                          Case{{2027, 1, 2}, {2026, 12, 30}, true}, Case{{2027, 1, 2}, {2026, 12, 29}, false},
                          Case{{2029, 1, 3}, {2028, 12, 31}, true}, Case{{2029, 1, 3}, {2028, 12, 30}, false}}) {
        SCOPED_TRACE(std::to_string(c.exported[0]) + "-" + std::to_string(c.exported[1]) + "-" + std::to_string(c.exported[2]));
        SetToday(c.today[0], c.today[1], c.today[2]);
        PutExport("0101010101.S02", c.exported[0], c.exported[1], c.exported[2], "Old Export");
        ASSERT_EQ(ExportAdmissionsToVentrix(), 1);
        EXPECT_EQ(fs::exists(Exports() / "0101010101.S02"), c.stays);
        // The export named 0101010101 is expected ahead of 0314083012. The admission's own export
        // has the same name in each round, so it appears once.
        EXPECT_EQ(IndexNames(), c.stays ? (std::vector<std::string>{"Old Export", "Roe Jane"})
                                        : (std::vector<std::string>{"Roe Jane"}));
        // Where the export has already deleted the file, fs::remove just returns false.
        fs::remove(Exports() / "0101010101.S02");
    }
}

// A Ventrix folder that can't be written fails with "(1)" before the export folder changes.
TEST_F(VentrixExportTest, AnUnwritableVentrixFolderChangesNothing) {
    // More than three days old on 14 March, so it would be deleted if the old exports were cleared
    // before the folder is checked.
    PutExport("0101010101.S02", 2026, 1, 1, "Old Export");
    fs::remove_all(Monitor() / "adm");
    EXPECT_EQ(ExportAdmissionsToVentrix(), 0);
    const auto shown = plat::TakeShownMessageBoxes();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, "VTX4 admission path can't find(1)!");
    // The old file is still there and no copy of the current admission was added.
    EXPECT_EQ(ExportNames(), std::vector<std::string>{"0101010101.S02"});
    // The message is also written to the journal, not only shown.
    const std::string journal = testsupport::ReadWholeFile(Base() / "params" / "journal.txt");
    EXPECT_NE(journal.find("VTX4 admission path can't find(1)!"), std::string::npos);
    // No Ventrix path at all.
    SERVICE_INFO_TYPE info = DefaultServiceInfo();
    // The default service info replaces the one from SetUp. The monitor's folder is still missing,
    // yet the message is now about the empty path.
    testsupport::WriteWholeFile(Base() / "ih_codes" / "srvinf.v01", std::string(reinterpret_cast<const char*>(&info), sizeof info));
    EXPECT_EQ(ExportAdmissionsToVentrix(), 0);
    EXPECT_EQ(plat::TakeShownMessageBoxes().back().text, "Ventrix path is empty!");
}

// With no export left under the pattern the index holds 0 entries, not the earlier list.
TEST_F(VentrixExportTest, AnIndexWithoutExportsHoldsNoEntry) {
    // The first export puts an entry in the index, so the empty index below must come from
    // rewriting it.
    ASSERT_EQ(ExportAdmissionsToVentrix(), 1);
    EXPECT_EQ(IndexNames(), std::vector<std::string>{"Roe Jane"});
    fs::remove(Exports() / "0314083012.S01");
    AdmissionFilePath = (Base() / "adm" / "short.S01").string();  // outside the pattern
    // The export still succeeds with 1, although its file name keeps it out of the index.
    ASSERT_EQ(ExportAdmissionsToVentrix(), 1);
    EXPECT_EQ(testsupport::ReadWholeFile(Monitor() / "adm" / "adm_x.idx"), std::string(4, '\0'));
}

}  // namespace
