// The print option file: the default record byte for byte, the all-zero file of earlier
// builds, a short file, the reload at each record and the save through a temporary file.
#include "holdrix/reports/print_options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "holdrix/base/lang_strings.h"
#include "holdrix/base/settings.h"
#include "holdrix/recordings/print_page_list.h"
#include "holdrix/resources/program_resources.h"
#include "platform/ui/system_message_box.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

class PrintOptionFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxEcho(false);
        plat::TakeShownMessageBoxes();
        release_ = testsupport::InstallRuntimeTree(dir_.path());
        cwd_ = std::make_unique<testsupport::WorkingDir>(release_);
        settings_ = std::make_unique<SETTINGS_TYPE>("..\\params\\Corventa.ini");
        Settings = settings_.get();
        InstallProgramResources();
        ASSERT_EQ(LoadLanguageLibrary(1), 1);
        file_ = dir_.path() / "params" / "prn_opt.dat";
        fs::remove(file_);
        std::memset(&PrintOptions, 0, sizeof PrintOptions);
        ClearPrintListEdited();
    }
    void TearDown() override {
        PrintListDestroy(PrintPageList);
        PrintPageList = nullptr;
        ClearPrintListEdited();
        FreeLanguageLibrary();
        Settings = nullptr;
        cwd_.reset();
        plat::SetMessageBoxEcho(true);
    }
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const auto& m : plat::TakeShownMessageBoxes()) texts.push_back(m.text + " / " + m.caption);
        return texts;
    }
    testsupport::ScratchDir dir_;
    fs::path release_;
    fs::path file_;
    std::unique_ptr<testsupport::WorkingDir> cwd_;
    std::unique_ptr<SETTINGS_TYPE> settings_;
};

// The 362 bytes of a fresh start, written out from the table of sets: the nine section
// switches, bytes 9 to 12, the 21 event kinds (Patient marker first, USER last), byte 34.
std::string DefaultBytes() {
    std::string bytes(362, '\0');
    const std::string institute = "- Empty -";
    bytes.replace(2, institute.size(), institute);
    const char* sets[8] = {
        "111000011" "0000" "000000000000000000001" "0",  // A
        "111111111" "1111" "100000000000000000001" "0",  // B
        "111000000" "0000" "000000000000000000000" "0",  // C
        "111000011" "0000" "000000000000000000001" "0",  // D to H as A
        "111000011" "0000" "000000000000000000001" "0",
        "111000011" "0000" "000000000000000000001" "0",
        "111000011" "0000" "000000000000000000001" "0",
        "111000011" "0000" "000000000000000000001" "0",
    };
    for (int s = 0; s < 8; ++s) {
        EXPECT_EQ(std::string(sets[s]).size(), 35u);
        for (int b = 0; b < 35; ++b) bytes[82 + 35 * s + b] = sets[s][b] == '1' ? 1 : 0;
    }
    return bytes;
}

std::string RecordBytes(const PRINT_OPTION_TYPE& o) {
    return std::string(reinterpret_cast<const char*>(&o), sizeof o);
}

TEST_F(PrintOptionFileTest, FreshStartWritesTheDefaultRecordAndReadsIt) {
    ASSERT_EQ(CreatePrintOptionFile(), 1);
    EXPECT_EQ(ReadWholeFile(file_), DefaultBytes());
    EXPECT_EQ(RecordBytes(PrintOptions), DefaultBytes());
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(fs::exists(file_.string() + ".tmp"));
}

TEST_F(PrintOptionFileTest, StartUpKeepsAnOperatorsFileAndReplacesOnlyTheAllZeroOne) {
    // An edited file is read as it stands.
    std::string edited = DefaultBytes();
    edited[0] = 2;
    edited[1] = 2;
    edited[82 + 35 * 3 + kOptSt] = 1;
    WriteWholeFile(file_, edited);
    ASSERT_EQ(CreatePrintOptionFile(), 1);
    EXPECT_EQ(ReadWholeFile(file_), edited);
    EXPECT_EQ(PrintOptions.currentSet, 2);
    EXPECT_EQ(PrintOptions.sets[3].bytes[kOptSt], 1);
    // The all-zero record of earlier builds chose no page at all: the defaults replace it.
    WriteWholeFile(file_, std::string(362, '\0'));
    ASSERT_EQ(CreatePrintOptionFile(), 1);
    EXPECT_EQ(ReadWholeFile(file_), DefaultBytes());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PrintOptionFileTest, ShortFileIsKeptAndReported) {
    WriteWholeFile(file_, std::string(100, '\1'));
    EXPECT_EQ(CreatePrintOptionFile(), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Print Option file can't created! / ERROR"});
    EXPECT_EQ(ReadWholeFile(file_), std::string(100, '\1'));
    EXPECT_EQ(RecordBytes(PrintOptions), std::string(362, '\0'));
}

TEST_F(PrintOptionFileTest, RecordLoadRereadsTheFileAndTakesTheDefaultSet) {
    std::string bytes = DefaultBytes();
    bytes[0] = 0;
    bytes[1] = 4;  // default set 'E'
    WriteWholeFile(file_, bytes);
    ASSERT_EQ(CreatePrintOptionFile(), 1);
    PrintOptions.currentSet = 2;  // chosen in the dialog
    LoadPrintOptions(1800);
    EXPECT_EQ(PrintOptions.currentSet, 4);
    ASSERT_NE(PrintPageList, nullptr);
    EXPECT_EQ(PrintPageList->current, nullptr);
    EXPECT_EQ(PrintPageList->edited, nullptr);
    ASSERT_NE(PrintPageList->defaults, nullptr);
    EXPECT_EQ(PrintPageList->defaults->entry, DefaultPrintEntry(1800));
    EXPECT_EQ(IsPrintListEdited(), 1);  // until a loader clears it

    // While the list is edited, a record load keeps the record and the list as they are.
    PRINT_PAGE_LIST* list = PrintPageList;
    PrintOptions.currentSet = 2;
    LoadPrintOptions(7200);
    EXPECT_EQ(PrintOptions.currentSet, 2);
    EXPECT_EQ(PrintPageList, list);
    EXPECT_EQ(PrintPageList->defaults->entry, DefaultPrintEntry(1800));

    // A file gone: the message, the record kept, the list rebuilt anyway.
    ClearPrintListEdited();
    fs::remove(file_);
    LoadPrintOptions(7200);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Print Option file can't open! / ERROR"});
    EXPECT_EQ(PrintOptions.currentSet, 2);
    ASSERT_NE(PrintPageList->defaults, nullptr);
    EXPECT_EQ(PrintPageList->defaults->entry.pages, 2);
}

// A recording opened before its analysis has no length yet: its default list (one hour) is
// built again at the load that follows the analysis, with the set chosen meanwhile kept; once
// the operator has edited such a list, or the list was built over a known length, a load
// keeps it. (The list of one hour used to stay: a day printed one hour of full disclosure.)
TEST_F(PrintOptionFileTest, AListBuiltBeforeTheLengthWasKnownIsBuiltAgainOverTheLength) {
    ASSERT_EQ(CreatePrintOptionFile(), 1);
    LoadPrintOptions(0);
    ASSERT_NE(PrintPageList, nullptr);
    ASSERT_NE(PrintPageList->defaults, nullptr);
    EXPECT_EQ(PrintPageList->defaults->entry.pages, 1);
    EXPECT_EQ(PrintListAwaitsLength(), 1);
    PrintOptions.currentSet = 1;  // 'B', chosen in the dialog
    LoadPrintOptions(86400);
    ASSERT_NE(PrintPageList->defaults, nullptr);
    EXPECT_EQ(PrintPageList->defaults->entry, DefaultPrintEntry(86400));
    EXPECT_EQ(PrintPageList->defaults->entry.pages, 24);
    EXPECT_EQ(PrintPageList->current, nullptr);
    EXPECT_EQ(PrintOptions.currentSet, 1);
    EXPECT_EQ(IsPrintListEdited(), 1);
    EXPECT_EQ(PrintListAwaitsLength(), 0);
    // Built over a length, the list stays at the next load.
    LoadPrintOptions(3600);
    EXPECT_EQ(PrintPageList->defaults->entry, DefaultPrintEntry(86400));

    // An operator's edit of the list built over no length is kept.
    ClearPrintListEdited();
    LoadPrintOptions(0);
    PRINT_PAGE_ENTRY stretch = DefaultPrintEntry(0);
    stretch.minutes = 10;
    ASSERT_EQ(PrintListInsert(stretch, 0), 1);
    EXPECT_EQ(PrintListAwaitsLength(), 0);
    PRINT_PAGE_LIST* list = PrintPageList;
    LoadPrintOptions(86400);
    EXPECT_EQ(PrintPageList, list);
    EXPECT_EQ(PrintPageList->defaults->entry, DefaultPrintEntry(0));
    ASSERT_NE(PrintPageList->current, nullptr);
    EXPECT_EQ(PrintPageList->current->entry, stretch);
}

TEST_F(PrintOptionFileTest, SaveRewritesTheWholeRecord) {
    ASSERT_EQ(CreatePrintOptionFile(), 1);
    PrintOptions.defaultSet = 7;
    std::strcpy(PrintOptions.institute, "Cardiology ward 3");
    PrintOptions.sets[7].bytes[kOptFirstEventKind + 7] = 1;  // VES strips in 'H'
    ASSERT_EQ(SavePrintOptions(), 1);
    std::string saved = ReadWholeFile(file_);
    EXPECT_EQ(saved, RecordBytes(PrintOptions));
    EXPECT_EQ(saved[1], 7);
    EXPECT_EQ(saved.substr(2, 18), std::string("Cardiology ward 3\0", 18));
    EXPECT_EQ(saved[82 + 35 * 7 + 20], 1);
    EXPECT_FALSE(fs::exists(file_.string() + ".tmp"));
    // A folder that cannot take the file: the message, the old file untouched.
    fs::remove_all(dir_.path() / "params");
    EXPECT_EQ(SavePrintOptions(), 0);
    auto messages = Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Print Option file can't open! / ERROR");
}

TEST_F(PrintOptionFileTest, SetBOnlyPrintsTheDefaultList) {
    PrintOptions = DefaultPrintOptions("x");
    for (int set = 0; set < 8; ++set) {
        PrintOptions.currentSet = static_cast<std::uint8_t>(set);
        EXPECT_EQ(PrintOptionsUseDefaultList(), set == 1 ? 1 : 0) << set;
    }
}

}  // namespace
