// The record title in status item 3 and the main window's title: the patient and the date the
// recording started, from its header's date words, or from its dated name for older layouts.
#include <gtest/gtest.h>

#include <string>

#include "dispatch_fixture.h"
#include "holdrix/base/status_line.h"
#include "holdrix/frame/record_load.h"
#include "platform/ui/window.h"

namespace dispatchtest {
namespace {

class MainTitleTest : public DispatchTest {};

TEST_F(MainTitleTest, TheDateComesFromTheRecordingsOwnStart) {
    struct Case {
        const char* name;
        char format;        // header byte 0
        int year, month, day;  // header words at 126, 128 and 130
        const char* date;   // what follows the patient's name
    };
    const Case cases[] = {
        // A recording of the current layout: its header's date, whatever its name says.
        {"12131000.X0m", 'Q', 2026, 1, 2, "02-01-2026"},
        {"119.X00", 'Q', 2025, 11, 30, "30-11-2025"},
        // An older layout: the dated name MMDDhhmm.Xdy, the year from its last character.
        {"01021030.X0c", 20, 0, 0, 0, "01-02-2010"},
        {"07041530.X19", 20, 0, 0, 0, "07-04-1999"},
        // An older layout under a name that is no dated name has no date to show.
        {"119.X00", 20, 0, 0, 0, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" format ") + std::to_string(static_cast<int>(c.format)));
        if (RecordDoc) CloseRecordDocument();
        Drain();
        for (const auto& e : fs::directory_iterator(root_ / "data"))
            if (e.is_regular_file()) fs::remove(e.path());
        const fs::path file = root_ / "data" / c.name;
        WriteRecording(file);
        std::string bytes = testsupport::ReadWholeFile(file);
        bytes[0] = 'Q';
        for (int k = 0; k < 3; ++k) {
            const int v = k == 0 ? c.year : k == 1 ? c.month : c.day;
            bytes[126 + 2 * k] = static_cast<char>(v & 0xFF);
            bytes[127 + 2 * k] = static_cast<char>(v >> 8);
        }
        testsupport::WriteWholeFile(file, bytes);
        std::string y = c.name;
        y[y.size() - 3] = 'Y';
        WriteTrendAnalysis(root_ / "data" / y);
        Run("command 4091\ndialog 744\nclick 1\n");
        ASSERT_NE(RecordDoc, nullptr) << Record();
        if (c.format < 24) {
            // A recording's first open marks its header byte as opened; the title of an
            // older layout is asked for as that byte would leave it.
            RecordDoc->recordingHeader[0] = static_cast<std::uint8_t>(c.format);
            SetMainTitle();
        }
        const std::string expected = std::string(" Test Patient       ") + c.date;
        EXPECT_EQ(GetStatusItemText(3), expected);
        EXPECT_EQ(plat::GetWindowTextString(main_), expected);
    }
}

}  // namespace
}  // namespace dispatchtest
