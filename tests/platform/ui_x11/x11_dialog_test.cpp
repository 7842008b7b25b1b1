// A dialog driven by the operator's real keys and pointer on the display: an edit box with
// its caret, Backspace and text limit, Tab to the next item, a combo entry picked from its
// dropped list with the mouse, Enter for the default button; the dialog procedure hears the
// same commands as when the automation fills the dialog, and the owner takes no input
// while the dialog is open; the dialog stands where the window layer says.
#include <string>

#include "platform/gdi/dialog_paint.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/resources.h"
#include "platform/ui/system_message_box.h"
#include "x11_fixture.h"

namespace x11test {
namespace {

constexpr int kDialog = 900;
constexpr int kName = 10;
constexpr int kKind = 11;
const RES_DIALOG_ITEM kItems[] = {
    {kResStatic, -1, "Name:", 0, 10, 10, 46, 12, 0, 0},
    {kResEdit, kName, "", 0, 60, 8, 120, 14, 6, 0},
    {kResStatic, -1, "Kind:", 0, 10, 32, 46, 12, 0, 0},
    {kResComboBox, kKind, "", 0, 60, 30, 120, 14, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 40, 120, 60, 18, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 110, 120, 60, 18, 0, 0},
};
// Three fields of six characters: two edits and an editable combo box.
constexpr int kLimited = 901;
const RES_DIALOG_ITEM kLimitedItems[] = {
    {kResEdit, 20, "", 0, 10, 8, 120, 14, 6, 0},
    {kResEdit, 21, "", 0, 10, 28, 120, 14, 6, 0},
    {kResComboBox, 22, "", kResEditable, 10, 48, 120, 14, 6, 0},
    {kResButton, IDOK, "OK", kResDefault, 40, 120, 60, 18, 0, 0},
};
const RES_DIALOG kDialogs[] = {{kDialog, "Entry", 200, 150, kItems, static_cast<int>(std::size(kItems))},
                               {kLimited, "Limits", 200, 150, kLimitedItems, static_cast<int>(std::size(kLimitedItems))}};
const RES_TABLE kTable = {kDialogs, 2, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};

struct Outcome {
    std::vector<std::pair<int, int>> commands;  // (item, notification), repeats folded
    std::string name;
    LRESULT kind = -1;
};
Outcome g_outcome;
std::atomic<HWND> g_dialog{nullptr};

INT_PTR EntryProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        g_dialog = dialog;
        for (const char* kind : {"alpha", "beta", "gamma", "delta"})
            SendDlgItemMessage(dialog, kKind, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
        SendDlgItemMessage(dialog, kKind, CB_SETCURSEL, 0, 0);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    const std::pair<int, int> command{LOWORD(wParam), HIWORD(wParam)};
    if (g_outcome.commands.empty() || g_outcome.commands.back() != command) g_outcome.commands.push_back(command);
    if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        g_outcome.name = GetDlgItemTextString(dialog, kName);
        g_outcome.kind = SendDlgItemMessage(dialog, kKind, CB_GETCURSEL, 0, 0);
        EndDialog(dialog, LOWORD(wParam));
    }
    return 1;
}

// The dialog once it is shown on the display (null after 5 s without).
HWND WaitForDialog(RECT* place) {
    for (int i = 0; i < 500; ++i) {
        if (HWND dialog = g_dialog.load(); dialog && X11WindowPlace(dialog, place, nullptr)) return dialog;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

std::string At(const RECT& place, int x, int y) {
    return std::to_string(place.left + x) + " " + std::to_string(place.top + y);
}

class X11DialogTest : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        if (IsSkipped()) return;
        SetProgramResources(&kTable);
        g_outcome = Outcome{};
        g_dialog = nullptr;
        owner_ = CreateWindow("X11Picture", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                              nullptr);
        SetAutomationMainWindow(owner_);
        PlaceOf(owner_);
    }
    HWND owner_ = nullptr;
};

TEST_F(X11DialogTest, TypedTextTabAndAComboPickedWithTheMouseGiveTheCommandsOfTheAutomation) {
    // The same dialog filled by the automation.
    ASSERT_TRUE(SetAutomationScript("dialog 900\nset 10 abcXde\nselect 11 2\nclick 1\n", nullptr));
    EXPECT_EQ(DialogBoxParam(GetModuleHandle(nullptr), kDialog, owner_, EntryProc, 0), IDOK);
    const Outcome scripted = g_outcome;
    ClearAutomationScript();
    g_outcome = Outcome{};
    g_dialog = nullptr;
    TakeLog();

    int ownerInput = -1;
    int differ = -1;
    testsupport::Screen shot;
    RECT dialogPlace{};
    Operator op([&] {
        const HWND dialog = WaitForDialog(&dialogPlace);
        if (!dialog) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // A click on the owner beside the dialog: the owner is held by the modal dialog.
        testsupport::Xdotool("mousemove 5 5 click 1");
        // The edit has the focus: eight letters against a limit of six, Backspace, the caret
        // two to the left, one more letter.
        testsupport::Xdotool("mousemove " + At(dialogPlace, 150, 60));
        testsupport::Xdotool("type --delay 40 abcdefgh");
        testsupport::Xdotool("key --delay 40 BackSpace Left Left");
        testsupport::Xdotool("type --delay 40 X");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ownerInput = static_cast<int>(Of(TakeLog(), WM_LBUTTONDOWN).size());
        std::string error;
        if (testsupport::CaptureScreen(&shot, &error)) differ = DifferingPixels(shot, dialog, dialogPlace, 0);
        // Tab to the combo box, drop it with the mouse and pick "gamma", Enter for OK.
        testsupport::Xdotool("key Tab");
        testsupport::Xdotool("mousemove " + At(dialogPlace, 100, 37) + " click 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        testsupport::Screen dropped;
        if (testsupport::CaptureScreen(&dropped, &error))
            SaveScreenPng(dropped, dialogPlace, "x11_dialog_combo_dropped.png");
        const int row = ListRowHeight();
        testsupport::Xdotool("mousemove " + At(dialogPlace, 100, 44 + 2 + 2 * row + row / 2) + " click 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        testsupport::Xdotool("key Return");
        // A dialog that did not end by now never will: end it so the test reports.
        for (int i = 0; i < 300 && IsWindow(dialog); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (IsWindow(dialog)) EndDialog(dialog, 99);
    });
    EXPECT_EQ(DialogBoxParam(GetModuleHandle(nullptr), kDialog, owner_, EntryProc, 0), IDOK);
    while (!op.done()) std::this_thread::sleep_for(std::chrono::milliseconds(10));

    EXPECT_EQ(ownerInput, 0);
    EXPECT_EQ(differ, 0);  // the dialog on the screen is its kept image, caret and all
    EXPECT_TRUE(SaveScreenPng(shot, dialogPlace, "x11_dialog.png"));
    EXPECT_EQ(g_outcome.name, "abcXde");
    EXPECT_EQ(g_outcome.kind, 2);
    EXPECT_EQ(g_outcome.name, scripted.name);
    EXPECT_EQ(g_outcome.kind, scripted.kind);
    const std::vector<std::pair<int, int>> want = {{kName, EN_CHANGE}, {kKind, CBN_SELCHANGE}, {IDOK, BN_CLICKED}};
    EXPECT_EQ(scripted.commands, want);
    EXPECT_EQ(g_outcome.commands, want);
}

TEST_F(X11DialogTest, TheDialogStandsWhereTheWindowLayerSaysAndAClickThereHitsTheItem) {
    // The owner away from the screen's corner: the dialog stands in its middle on the display
    // and in the window layer alike, so a click at ClientToScreen of the Cancel button
    // presses it.
    MoveWindow(owner_, 200, 100, 640, 480, true);
    RECT onScreen{}, layer{};
    POINT cancel{4, 4};
    Operator op([&] {
        const HWND dialog = WaitForDialog(&onScreen);
        if (!dialog) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        GetWindowRect(dialog, &layer);
        ClientToScreen(GetDlgItem(dialog, IDCANCEL), &cancel);
        testsupport::Xdotool("mousemove " + std::to_string(cancel.x) + " " + std::to_string(cancel.y) + " click 1");
        for (int i = 0; i < 300 && IsWindow(dialog); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (IsWindow(dialog)) EndDialog(dialog, 99);
    });
    EXPECT_EQ(DialogBoxParam(GetModuleHandle(nullptr), kDialog, owner_, EntryProc, 0), IDCANCEL);
    while (!op.done()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(onScreen.left, layer.left);
    EXPECT_EQ(onScreen.top, layer.top);
    EXPECT_NEAR((layer.left + layer.right) / 2, 200 + 320, 1);
    EXPECT_NEAR((layer.top + layer.bottom) / 2, 100 + 240, 1);
}

TEST_F(X11DialogTest, EscapeCancelsAndTheFocusComesBackToTheOwner) {
    Operator op([&] {
        RECT place{};
        const HWND dialog = WaitForDialog(&place);
        if (!dialog) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        testsupport::Xdotool("key Escape");
        for (int i = 0; i < 300 && IsWindow(dialog); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (IsWindow(dialog)) EndDialog(dialog, 99);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        testsupport::Xdotool("key q");
    });
    EXPECT_EQ(DialogBoxParam(GetModuleHandle(nullptr), kDialog, owner_, EntryProc, 0), IDCANCEL);
    PumpUntil([&] { return op.done() && !Of(g_log, WM_CHAR).empty(); });
    const auto chars = Of(TakeLog(), WM_CHAR);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].hwnd, owner_);
    EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('q'));
}

TEST_F(X11DialogTest, TheSystemMessageBoxIsADialogTheOperatorAnswers) {
    SetMessageBoxEcho(false);
    int before = -1;
    Operator op([&] {
        // Up on the screen under its caption, until Enter answers it.
        before = testsupport::Xdotool("search --sync --onlyvisible --name '^Disk full$'");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        testsupport::Xdotool("key Return");
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SystemMessageBox("The recording could not be written.", "Disk full"), IDOK);
    while (!op.done()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(before, 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    const auto shown = TakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Disk full");
    // While a script drives the program the box answers itself, as headless.
    ASSERT_TRUE(SetAutomationScript("wait 10000\n", nullptr));
    EXPECT_EQ(SystemMessageBox("scripted", "Note"), IDOK);
    SetMessageBoxEcho(true);
}

// A long message in the plain box is read whole at the display: the box grows with its wrapped
// text (its X window too, pixel for pixel the kept image), and the text's last line stands
// inside the text item, above the OK button. (The box of the template cut it after four lines.)
TEST_F(X11DialogTest, TheSystemMessageBoxGrowsWithALongMessage) {
    SetMessageBoxEcho(false);
    const std::string text =
        "Params file can't created!\n\"/home/operator/holdrix/PARAMS/parms.dat\" cannot be written: its folder "
        "\"/home/operator/holdrix/PARAMS\" is read-only for this user (error 13). The recording \"/home/operator/"
        "holdrix/data/KOVACS_JANOS_20261214.X00\" is being analysed by another run; it was not changed. The Brevel "
        "file \"HOLTER_2026_12_14_KOVACS.BRV\" is damaged: 14 of its 1411 minutes cannot be read whole (minutes 3, "
        "17, 101 to 109, 500, 877, 1200). The whole minutes were imported as they stand.";
    RECT place{}, layer{}, item{}, ok{};
    int needed = 0, differing = -1, darkInLastLine = 0;
    bool saved = false;
    std::string error;
    Operator op([&] {
        if (testsupport::Xdotool("search --sync --onlyvisible --name '^ERROR$'") != 0) return;
        HWND dialog = nullptr;
        for (int i = 0; i < 300 && !dialog; ++i) {
            for (HWND d : ModalDialogsOfAllThreads())
                if (ModalDialogTemplateId(d) == kSystemMessageBoxId) dialog = d;
            if (!dialog) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (dialog && X11WindowPlace(dialog, &place, nullptr)) {
            GetWindowRect(dialog, &layer);
            GetWindowRect(GetDlgItem(dialog, kSystemMessageText), &item);
            GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
            needed = DialogTextWrappedHeight(text, item.right - item.left);
            testsupport::Screen screen;
            if (testsupport::CaptureSettled(
                    &screen, [&](const testsupport::Screen& s) { return DifferingPixels(s, dialog, place, 0) == 0; },
                    3000, &error) ||
                !screen.pixels.empty()) {
                differing = DifferingPixels(screen, dialog, place, 0);
                saved = SaveScreenPng(screen, place, "x11_system_message_box_long.png");
                // Letters in the band of the text's last line.
                const int lineHeight = DialogTextHeight();
                for (int y = item.top + needed - lineHeight; y < item.top + needed; ++y)
                    for (int x = item.left; x < item.right; ++x)
                        darkInLastLine += (screen.at(place.left + x, place.top + y) & 0xFF) < 80;
            }
        }
        testsupport::Xdotool("key Return");
    });
    EXPECT_EQ(SystemMessageBox(text, "ERROR"), IDOK);
    while (!op.done()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    SetMessageBoxEcho(true);
    TakeShownMessageBoxes();
    ASSERT_GT(needed, 0) << "the box was not seen on the display";
    EXPECT_EQ(place.right - place.left, layer.right - layer.left);
    EXPECT_EQ(place.bottom - place.top, layer.bottom - layer.top);
    EXPECT_GE(item.bottom - item.top, needed);
    EXPECT_LE(item.bottom, layer.bottom - layer.top);
    EXPECT_GE(ok.top, item.bottom);
    EXPECT_LE(ok.bottom, layer.bottom - layer.top);
    EXPECT_GT(darkInLastLine, 0);
    EXPECT_EQ(differing, 0) << error;
    EXPECT_TRUE(saved);
}

TEST_F(X11DialogTest, AWorkersModalDialogTakesTheOperatorsKeysWhileTheUiThreadRuns) {
    // The print and database workers run dialogs of their own: one connection serves both threads.
    std::atomic<INT_PTR> result{-100};
    std::thread worker([&] {
        result = DialogBoxParam(GetModuleHandle(nullptr), kDialog, owner_, EntryProc, 0);
        ResetThreadUi();
    });
    Operator op([&] {
        RECT place{};
        const HWND dialog = WaitForDialog(&place);
        if (!dialog) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        testsupport::Xdotool("type --delay 40 w1");
        testsupport::Xdotool("key Return");
        for (int i = 0; i < 300 && IsWindow(dialog); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (IsWindow(dialog)) EndDialog(dialog, 99);
    });
    // The UI thread keeps painting and handling its own window meanwhile.
    PumpUntil([&] { return op.done() && result.load() != -100; }, 15000);
    worker.join();
    EXPECT_EQ(result.load(), IDOK);
    EXPECT_EQ(g_outcome.name, "w1");
}

// Typed text respects a field's limit in characters: two-byte characters typed into a full
// field of six are refused whole (they used to leave stray bytes that showed as other
// characters), and into a field with two places left exactly two of them are taken, never
// half a character. The editable combo box holds to its limit the same way.
std::atomic<HWND> g_limited{nullptr};
std::string g_texts[3];
INT_PTR LimitedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        g_limited = dialog;
        return 1;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        for (int i = 0; i < 3; ++i) g_texts[i] = GetDlgItemTextString(dialog, 20 + i);
        EndDialog(dialog, IDOK);
        return 1;
    }
    return 0;
}

TEST_F(X11DialogTest, TypedTextKeepsToTheFieldsLimitInCharactersAndNeverSplitsOne) {
    for (std::string& t : g_texts) t.clear();
    g_limited = nullptr;
    Operator op([&] {
        RECT place{};
        HWND dialog = nullptr;
        for (int i = 0; i < 500 && !(dialog = g_limited.load()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!dialog || !X11WindowPlace(dialog, &place, nullptr)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        testsupport::Xdotool("mousemove " + At(place, 150, 60));
        testsupport::Xdotool("type --delay 40 'abcdef\xc3\xa1\xc3\xa9\xc3\x96\xc3\xb6'");
        testsupport::Xdotool("key Tab");
        testsupport::Xdotool("type --delay 40 'abcd\xc3\xa1\xc3\xa9\xc3\x96\xc3\xb6'");
        testsupport::Xdotool("key Tab");
        testsupport::Xdotool("type --delay 40 'abcde\xc3\xa1\xc3\xa9\xc3\x96'");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        testsupport::Xdotool("key Return");
        for (int i = 0; i < 300 && IsWindow(dialog); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (IsWindow(dialog)) EndDialog(dialog, 99);
    });
    EXPECT_EQ(DialogBoxParam(GetModuleHandle(nullptr), kLimited, owner_, LimitedProc, 0), IDOK);
    while (!op.done()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(g_texts[0], "abcdef");
    EXPECT_EQ(g_texts[1], "abcd\xc3\xa1\xc3\xa9");
    EXPECT_EQ(g_texts[2], "abcde\xc3\xa1");
}

}  // namespace
}  // namespace x11test
