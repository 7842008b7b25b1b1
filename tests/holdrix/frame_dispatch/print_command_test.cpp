// The Print command on an open record: the question with the page count, and a declined
// print that leaves the page list as the operator edited it.
#include <gtest/gtest.h>

#include <string>

#include "dispatch_fixture.h"
#include "holdrix/base/status_line.h"
#include "holdrix/recordings/print_page_list.h"
#include "holdrix/reports/print_options.h"
#include "holdrix/reports/print_preview.h"

namespace dispatchtest {
namespace {

class PrintCommandTest : public DispatchTest {};

TEST_F(PrintCommandTest, DecliningPrintAllWithSetBKeepsTheEditedList) {
    OpenRecord();
    PrintOptions.currentSet = 1;  // 'B' prints the default page list
    PRINT_PAGE_ENTRY edited;
    edited.channel[0] = 1;
    edited.gain = 2;
    edited.minutes = 5;
    edited.pages = 1;
    edited.rows = 10;
    edited.speed = 5.0f;
    edited.lastSample = 37500;
    ASSERT_EQ(PrintListInsert(edited, -1), 1);
    Run("command 4096\ndialog 262\nclick 2\n");
    const std::string record = Record();
    EXPECT_NE(record.find("PRINT | Print all ("), std::string::npos) << record;
    EXPECT_EQ(record.find("dialog 272"), std::string::npos) << record;
    PRINT_PAGE_ENTRY current;
    ASSERT_EQ(PrintListGet(&current, 0), 1);
    EXPECT_EQ(current.lastSample, 37500u);
    EXPECT_EQ(PrintListGet(&current, 1), 0);
    EXPECT_EQ(RecordDoc->previewState, 0);
    EXPECT_EQ(PrintJob.state, 0);  // no worker ran
}

// The status line says "Printing N. page." while a print runs; when it ends (done or
// cancelled) the line shows again what it showed when the print began, the command's
// "FILE PRINT" (it kept the last page's text until the screen changed).
TEST_F(PrintCommandTest, TheStatusLineIsRestoredWhenThePrintEnds) {
    OpenRecord();
    const struct {
        const char* name;
        const char* answers;
    } cases[] = {
        {"done", "dialog 272\nended 272\n"},
        {"cancelled", "dialog 272\nclick 2\nended 272\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SetStatusItem(1, "View Long Time"), 1);  // the screen's title, before Print
        Run(std::string("command 4096\ndialog 262\nclick 1\n") + c.answers);
        const std::string record = Record();
        EXPECT_NE(record.find("dialog 272"), std::string::npos) << record;
        EXPECT_STREQ(GetStatusItemText(1), "FILE PRINT") << record;
    }
}

}  // namespace
}  // namespace dispatchtest
