// ShowMessageBox kinds and results under the automation, its item texts, per-thread texts,
// RunDialog's open-dialog counter through nested dialogs, and the database check dialog.
#include "holdrix/base/message_box.h"

#include <algorithm>
#include <atomic>

#include "frame_ui_fixture.h"
#include "holdrix/base/db_check_dialog.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/kernel/thread.h"
#include "platform/ui/resources.h"

namespace frametest {
namespace {

using namespace plat;

// Runs each kind of box once per scripted answer and compares the result with the automation's
// record. OK gives 1, while Cancel and closing the window both give 2, even in the one-button box,
// which has no Cancel.
TEST_F(FrameUiTest, MessageBoxKindsAndResultsFollowTheScript) {
    // Kind 0 takes the one-button dialog, 1 and 2 the two-button one. 257 is 256 + 1 and also gets
    // the two-button dialog.
    struct Case {
        int kind;
        const char* answer;
        int dialog;
        int result;
    } cases[] = {
        {0, "click 1", IDD_MESSAGE_ONE, 1},  {0, "close", IDD_MESSAGE_ONE, 2},
        {1, "click 1", IDD_MESSAGE_TWO, 1},  {1, "click 2", IDD_MESSAGE_TWO, 2},
        {1, "close", IDD_MESSAGE_TWO, 2},    {2, "click 1", IDD_MESSAGE_TWO, 1},
        {2, "close", IDD_MESSAGE_TWO, 2},    {257, "click 2", IDD_MESSAGE_TWO, 2},
    };
    for (const Case& c : cases) {
        std::string script = "dialog " + std::to_string(c.dialog) + "\n" + c.answer + "\n";
        ASSERT_TRUE(SetAutomationScript(script, nullptr));
        EXPECT_EQ(ShowMessageBox(owner_, "x", "y", c.kind), c.result) << c.kind << " " << c.answer;
        EXPECT_TRUE(AutomationFinished()) << c.kind << " " << c.answer;
        std::string id = std::to_string(c.dialog);
        // The text is passed before the caption, but the record puts the caption first: "x", "y"
        // is listed as "y | x". For kind 1 and "click 2" the last entry is "end 262 2".
        EXPECT_EQ(Record(), (std::vector<std::string>{"dialog " + id, "message-box " + id + " y | x",
                                                      "end " + id + " " + std::to_string(c.result)}));
        // The owner is disabled while a modal box is open and must be usable again afterwards.
        EXPECT_TRUE(IsWindowEnabled(owner_));
    }
    EXPECT_EQ(OpenDialogCount.load(), 0);
}

TEST_F(FrameUiTest, MessageBoxShowsCaptionTextAndLanguageButtonTexts) {
    std::string caption, text, ok, cancel;
    // No real count is negative, so a probe that never ran cannot pass for one that did.
    int count = -1;
    int beeps = BeepCount();
    HWND focused = nullptr;
    StartProbe([&](HWND dialog) {
        // The probe runs on every timer tick, also when no dialog is open, so anything but the
        // expected box is passed over.
        if (!dialog || ModalDialogTemplateId(dialog) != IDD_MESSAGE_TWO) return;
        caption = GetDlgItemTextString(dialog, IDC_CAPTION_TEXT);
        text = GetDlgItemTextString(dialog, IDC_MESSAGE_TEXT);
        ok = GetDlgItemTextString(dialog, IDOK);
        cancel = GetDlgItemTextString(dialog, IDCANCEL);
        count = OpenDialogCount.load();
        // The focus request: beep, and the focus goes to the window in wParam.
        SendMessage(dialog, kFocusRequestMessage, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDCANCEL)), 0);
        focused = GetFocus();
        // Posted, not sent: the box handles it only after the probe has returned with everything
        // read.
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    ASSERT_FALSE(LangInstance);  // no language library: the button texts are empty
    EXPECT_EQ(ShowMessageBox(owner_, "Árvíztűrő szöveg", "Figyelem!", 2), 1);
    EXPECT_EQ(caption, "Figyelem!");
    EXPECT_EQ(text, "Árvíztűrő szöveg");
    EXPECT_EQ(ok, "");
    EXPECT_EQ(cancel, "");
    EXPECT_EQ(count, 1);
    // One more beep than before also means that the probe's body ran just once.
    EXPECT_EQ(BeepCount(), beeps + 1);
    EXPECT_NE(focused, nullptr);
}

// Two workers show boxes at the same moment; each box carries its own texts.
TEST_F(FrameUiTest, BoxesOfTwoThreadsKeepTheirOwnTexts) {
    // Which thread's box meets which half of the script is open, so both halves are the same.
    ASSERT_TRUE(SetAutomationScript("dialog 277\nclick 1\ndialog 277\nclick 1\n", nullptr));
    std::atomic<int> ready{0};
    auto body = [&](const char* text, const char* caption) {
        // The text and caption are captured by value because the returned lambda outlives this
        // call's parameters; ready is shared by reference.
        return [&, text, caption](plat::Thread&) {
            ++ready;
            while (ready.load() < 2) std::this_thread::yield();
            return static_cast<std::uint32_t>(ShowMessageBox(nullptr, text, caption, 0));
        };
    };
    plat::Thread a(body("text A", "caption A"));
    plat::Thread b(body("text B", "caption B"));
    a.Resume();
    // Both threads must be running before the first Join: each spins until ready reaches 2, so
    // waiting for one alone would never end.
    b.Resume();
    EXPECT_EQ(a.Join(), 1u);
    EXPECT_EQ(b.Join(), 1u);
    std::vector<std::string> boxes;
    for (const auto& e : TakeAutomationRecord())
        if (e.kind == "message-box") boxes.push_back(e.caption + "|" + e.text);
    // The boxes may be recorded in either order, so they are sorted before comparing.
    std::sort(boxes.begin(), boxes.end());
    EXPECT_EQ(boxes, (std::vector<std::string>{"caption A|text A", "caption B|text B"}));
}

// The probe re-enters itself. Its first tick finds the check dialog (count 1) and opens a message
// box, whose own modal loop lets the timer tick again, now with the box as innermost dialog (count
// 2). That inner call posts OK to the box; only then does the outer call go on and close the check
// dialog.
TEST_F(FrameUiTest, RunDialogCountsNestedDialogs) {
    std::vector<int> counts;
    StartProbe([&](HWND dialog) {
        if (!dialog) return;
        counts.push_back(OpenDialogCount.load());
        if (ModalDialogTemplateId(dialog) == IDD_DB_CHECK) {
            // A message box over the wait dialog, then both close.
            ShowMessageBox(dialog, "inner", "ERROR", 0);
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
        } else {
            PostMessage(dialog, WM_COMMAND, IDOK, 0);
        }
    });
    EXPECT_EQ(RunDialog(GetModuleHandle(nullptr), IDD_DB_CHECK, owner_, DBCheckDlgProc), 1);
    EXPECT_EQ(OpenDialogCount.load(), 0);
    // At least two, as further ticks may come before the dialogs are gone.
    ASSERT_GE(counts.size(), 2u);
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 2);
    // No dialog has the number 9999: RunDialog gives -1, and the counter must return to 0 on this
    // path too.
    EXPECT_EQ(RunDialog(GetModuleHandle(nullptr), 9999, owner_, DBCheckDlgProc), -1);
    EXPECT_EQ(OpenDialogCount.load(), 0);
}

// DBCheckDialog holds the window only while the dialog is open, which is how other code can close
// it: the probe finds it equal to the innermost dialog, and after the end it is null again.
// WM_CLOSE ends the dialog with 2.
TEST_F(FrameUiTest, DatabaseCheckDialogShowsItsTextsAndKeepsItsWindow) {
    std::string caption, text;
    HWND seen = nullptr;
    StartProbe([&](HWND dialog) {
        if (!dialog) return;
        caption = GetDlgItemTextString(dialog, IDC_CAPTION_TEXT);
        text = GetDlgItemTextString(dialog, IDC_MESSAGE_TEXT);
        seen = DBCheckDialog;
        EXPECT_EQ(seen, dialog);
        PostMessage(dialog, WM_CLOSE, 0, 0);  // the database code closes it
    });
    EXPECT_EQ(RunDialog(GetModuleHandle(nullptr), IDD_DB_CHECK, owner_, DBCheckDlgProc), 2);
    EXPECT_EQ(caption, "Warning");
    EXPECT_EQ(text, "Checking the database connection.");
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(DBCheckDialog, nullptr);
}

}  // namespace
}  // namespace frametest
