// The sibling monitor's streams: the scan of the eight stream folders, the one-week table,
// dialogs 770 and 771 through Import with the day's heart-rate curve, the import of a day
// sample for sample, an imported day's REWRITE question and the open recording's refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <cairo.h>

#include "dispatch_fixture.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/service_info.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/recorder_download.h"
#include "holdrix/recordings/block_index.h"
#include "holdrix/recordings/plain_decoder.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/ventrix_select.h"
#include "holdrix/recordings/ventrix_stream.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/paths.h"
#include "tools/ventrix/ventrix_maker.h"

namespace {

namespace fs = std::filesystem;
using namespace dispatchtest;

class VentrixTest : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        AdmissionMode = 0;
        RecorderReadCancel = 0;
        fs::create_directories(Monitor() / "stream" / "rec_1");
        plat::SetDriveRoot('V', Monitor().string());
        SERVICE_INFO_TYPE info = DefaultServiceInfo();
        info.ventrixFlag = 1;
        std::snprintf(info.ventrixPath, sizeof info.ventrixPath, "V:\\");
        testsupport::WriteWholeFile(root_ / "ih_codes" / "srvinf.v01",
                                    std::string(reinterpret_cast<const char*>(&info), sizeof info));
    }
    void TearDown() override {
        FreeVentrixSelection();
        plat::SetDriveRoot('V', "");
        DispatchTest::TearDown();
    }
    fs::path Monitor() const { return root_ / "monitor"; }
    // `minutes` one-minute recordings as one patient's stream in slot 2, two minutes a file.
    std::vector<std::string> MakeStream(bool imported, bool closed, int minutes = 3) {
        std::vector<std::string> sources;
        for (int i = 0; i < minutes; ++i) {
            const fs::path r = root_ / ("source" + std::to_string(i) + ".X00");
            WriteRecording(r);
            sources.push_back(r.string());
        }
        VENTRIX_MAKE make;
        make.folder = Monitor().string();
        make.slot = 2;
        make.name = "Kov\xE1" "cs Anna";
        make.place = "Szeged";
        make.birth[0] = 1950;
        make.birth[1] = 3;
        make.birth[2] = 4;
        make.perFile = 2;
        make.imported = imported;
        make.closed = closed;
        make.recordings = sources;
        std::vector<std::string> files;
        std::string error;
        EXPECT_TRUE(MakeVentrixStream(make, &files, &error)) << error;
        return files;
    }
    std::vector<std::string> Files(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename() != ".keep") names.push_back(e.path().filename().string());
        return names;
    }
    static std::vector<std::uint16_t> Channel(const std::string& path, int channel) {
        auto index = std::make_unique<BLOCK_INDEX>();
        std::uint8_t header[kOldRecordHeaderSize];
        std::uint32_t spikes = 0;
        const int rows = BuildBlockIndex(index.get(), header, path.c_str(), &spikes);
        std::vector<std::uint16_t> out;
        FileHandle h = FileOpen(path.c_str(), "rb");
        auto buffer = std::make_unique<PLAIN_BLOCK_BUFFER>();
        std::vector<std::uint16_t> minute(kPlainValuesPerBlock);
        for (int r = 0; r < rows && h; ++r)
            if (ReadSignalBlock(index.get(), buffer.get(), r, channel, h, 9, 12, minute.data(), minute.size()) == 1)
                out.insert(out.end(), minute.begin(), minute.end());
        if (h) FileClose(h);
        return out;
    }
    std::string ChooseVentrix(int day = 1) {
        std::string script = "command 2423\ndialog 358\nselect 1000 0\nclick 1\ndialog 770\nclick 1602\nselect 1610 0\n"
                             "click 1\ndialog 771\n";
        for (int d = 1; d < day; ++d) script += "click 1616\n";
        return script;
    }
    // A stream file of the monitor's own: header and patient block, no signal.
    static void PutStreamFile(const fs::path& path, int minute, int hour, int day, int count, bool first) {
        std::string bytes(132 + 389, '\0');
        auto* b = reinterpret_cast<std::uint8_t*>(bytes.data());
        b[12] = static_cast<std::uint8_t>(minute);
        b[13] = static_cast<std::uint8_t>(hour);
        PutU16(b + 126, 126);
        PutU16(b + 128, 3);
        PutU16(b + 130, static_cast<std::uint16_t>(day));
        PutU32(b + 132 + 4, static_cast<std::uint32_t>(count));
        if (first) b[132 + 12] = 'U';
        std::memcpy(b + 132 + 13, "Week Patient", 12);
        for (int k = 0; k < 10; ++k) PutU32(b + 132 + 189 + 4 * k, 70);
        testsupport::WriteWholeFile(path, bytes);
    }
};

// 'U' files are listed with their name and start; a name whose twentieth character is 'T'
// and a file without 'U' are not. A Ventrix path without the test file's folder fails "(1)".
TEST_F(VentrixTest, TheScanListsTheFilesThatStartARecording) {
    const std::vector<std::string> files = MakeStream(false, false);
    const fs::path rec2 = Monitor() / "stream" / "rec_2";
    fs::copy_file(files[0], rec2 / "0314083000000000000T.00001");
    fs::copy_file(files[1], rec2 / "03140900.00001");  // its block has no 'U'
    ASSERT_EQ(ScanVentrixStreams("V:\\"), 1);
    EXPECT_EQ(VentrixSlots[0].inUse, 0);
    ASSERT_EQ(VentrixSlots[1].patients.size(), 1u);
    const VENTRIX_PATIENT& p = VentrixSlots[1].patients[0];
    EXPECT_EQ(fs::path(plat::NativePath(p.path)).filename(), fs::path(files[0]).filename());
    EXPECT_EQ(VentrixPatientLine(p).substr(0, 36), std::string("Kov\xE1" "cs Anna") + std::string(25, ' '));
    FreeVentrixSelection();

    fs::remove_all(Monitor() / "stream" / "rec_1");
    Run("command 2423\ndialog 358\nselect 1000 0\nclick 1\ndialog 277\nclick 1\n");
    EXPECT_NE(Record().find("ERROR | Ventrix stream path can't find(1)!"), std::string::npos);
    EXPECT_TRUE(Files(root_ / "data").empty());
}

// A stream of nine days (10 minutes a file) fills seven day entries, each new day beginning
// after the file that brought its count to 1,440; the series ends at file 999.
TEST_F(VentrixTest, NineDaysOfStreamFillSeven) {
    const fs::path rec3 = Monitor() / "stream" / "rec_3";
    fs::create_directories(rec3);
    for (int n = 1; n <= 999; ++n) {
        const int minutes = (n - 1) * 10;
        char name[32];
        std::snprintf(name, sizeof name, "03010000.%05d", n);
        PutStreamFile(rec3 / name, minutes % 60, (minutes / 60) % 24, 1 + minutes / 1440, 10, n == 1);
    }
    ASSERT_EQ(ScanVentrixStreams("V:\\"), 1);
    ASSERT_EQ(LoadOneWeekTable(2, 0), 1);
    const ONE_WEEK_TYPE& week = *OneWeek;
    EXPECT_EQ(week.lastDay, 6u);
    for (int d = 0; d < 6; ++d) {
        EXPECT_EQ(week.days[d].present, 1u) << d;
        EXPECT_EQ(week.days[d].minutes, 1440u) << d;
        EXPECT_EQ(week.days[d].start[2], 1 + d) << d;  // file 144 d + 1 starts day d
        EXPECT_EQ(week.days[d].series[0][1439], 70u);
        EXPECT_EQ(week.days[d].series[0][1440], 0u);
    }
    EXPECT_EQ(week.days[6].minutes, 999u * 10 - 6 * 1440);
    EXPECT_EQ(fs::path(plat::NativePath(week.days[1].path)).filename(), "03010000.00145");
}

TEST_F(VentrixTest, ADayIsChosenInTheDialogsAndImportedSampleForSample) {
    // An hour of minutes, so that the day's curve shows in the picture of 771.
    const int minutes = 60;
    const std::vector<std::string> files = MakeStream(false, true, minutes);
    const fs::path png = fs::path(HOLDRIX_BINARY_DIR) / "test-output" / "ventrix-771-day.png";
    fs::create_directories(png.parent_path());
    fs::remove(png);
    // The new recording names its patient (the stream's header text) with its admission not
    // complete: the analysis first shows its info header, left here with Cancel.
    Run("timeout 20000\n" + ChooseVentrix() + "snapshot " + png.string() + "\nclick 1\nended 278\ndialog 742\nclick 2\n");
    const std::string record = Record();
    EXPECT_NE(record.find("end 770 1"), std::string::npos) << record;
    const std::string output = (root_ / "data" / (fs::path(files[0]).stem().string() + ".X02")).string();
    ASSERT_TRUE(fs::exists(output)) << record;
    ASSERT_NE(RecordDoc, nullptr);
    FlushMemoryFiles();
    for (int channel : {1, 2}) {
        std::vector<std::uint16_t> stream;
        for (int i = 0; i < minutes; ++i) {
            const std::vector<std::uint16_t> minute = Channel((root_ / ("source" + std::to_string(i) + ".X00")).string(), channel);
            stream.insert(stream.end(), minute.begin(), minute.end());
        }
        EXPECT_EQ(Channel(output, channel), stream) << channel;
    }
    // A closed stream's files are marked taken over.
    for (const std::string& f : files) EXPECT_EQ(testsupport::ReadWholeFile(f)[132], 1) << f;
    // The snapshot of 771 shows the day's curve (settings colour 9 + 9) above its axis.
    ASSERT_TRUE(fs::exists(png));
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.string().c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_GT(cairo_image_surface_get_width(image), 500);
    cairo_surface_destroy(image);

    // Again, now that the recording is open in the document: refused.
    fs::remove(root_ / "data" / "i.tr");
    for (const std::string& f : files) {
        std::string bytes = testsupport::ReadWholeFile(f);
        bytes[132] = 0;
        testsupport::WriteWholeFile(f, bytes);
    }
    Run("timeout 20000\n" + ChooseVentrix() + "click 1\ndialog 277\nclick 1\n");
    EXPECT_NE(Record().find("The OPENED patient can't update! | Please to select other patient!"), std::string::npos);
}

// An imported day asks "REWRITE?": Cancel ends the day's dialog, and the stream list's
// Cancel then imports nothing.
TEST_F(VentrixTest, AnImportedDayAsksBeforeItIsRewritten) {
    MakeStream(true, false);
    Run("timeout 20000\n" + ChooseVentrix() + "click 1\ndialog 262\nclick 2\nclick 2\n");
    const std::string record = Record();
    EXPECT_NE(record.find("This record already loaded! Do you like to REWRITE?"), std::string::npos) << record;
    EXPECT_NE(record.find("end 771 0"), std::string::npos) << record;
    EXPECT_EQ(record.find("dialog 278"), std::string::npos) << record;
    EXPECT_TRUE(Files(root_ / "data").empty());
}

}  // namespace
