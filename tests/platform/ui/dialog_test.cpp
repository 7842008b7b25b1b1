// Modal dialogs: the loop, owner disabling and held posts, nesting and the open-dialog
// count, the item kinds, owner-drawn items and the quit inside a dialog, the dialog's place
// over its owner, and Alt + a marked letter.
#include "ui_fixture.h"

#include "platform/ui/mnemonic.h"

namespace uitest {
namespace {

// What the dialog procedures leave behind for the test body, which can only look once
// DialogBoxParam has returned and the dialog is gone.
struct Seen {
    std::vector<std::pair<int, int>> commands;  // id, notification
    std::vector<UINT> drawn;
    // Starts at -1, which no count can be, so an inner dialog that never opened is not taken for a
    // count of 0.
    int countInside = -1;
    int innerResult = 0;
};
// Global because a dialog procedure is a plain function and cannot capture a test's locals. It
// outlives each test, so a test that reads it resets it first.
Seen g_seen;

// The common base of the dialogs on template 500: it fills the list (12) and the combo box (13),
// logs commands and draw requests, and ends the dialog. OuterProc and ItemCheckProc pass on to it
// what they do not handle themselves.
INT_PTR ItemsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SendDlgItemMessage(dialog, 12, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("first"));
        SendDlgItemMessage(dialog, 12, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("second"));
        SendDlgItemMessage(dialog, 12, LB_SETHORIZONTALEXTENT, 1000, 0);
        SendDlgItemMessage(dialog, 13, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
        SendDlgItemMessage(dialog, 13, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two"));
        SendDlgItemMessage(dialog, 13, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("three"));
        // Selecting index 0 gives the combo box the text "one", which ItemCheckProc reads back.
        // The list gets no selection, so its LB_GETCURSEL has to answer LB_ERR.
        SendDlgItemMessage(dialog, 13, CB_SETCURSEL, 0, 0);
        return 1;
    case WM_COMMAND:
        // Logged before the id is looked at, so notifications from the items are kept as well as
        // the command that ends the dialog.
        g_seen.commands.push_back({LOWORD(wParam), HIWORD(wParam)});
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            // 77 is not the id of the command, so a test that gets 77 knows it received the value
            // given to EndDialog.
            EndDialog(dialog, LOWORD(wParam) == IDOK ? 77 : 2);
            return 1;
        }
        return 0;
    case WM_DRAWITEM:
        g_seen.drawn.push_back(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->CtlID);
        return 1;
    default:
        return 0;
    }
}

// Opens dialog 501 from inside 500 when asked with command 40.
INT_PTR OuterProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == 40) {
        // The inner call runs a loop of its own and returns only when 501 has ended, so the outer
        // procedure stays on the stack meanwhile. The lambda captures nothing, which lets it
        // convert to a procedure pointer; it reports through g_seen.
        g_seen.innerResult = static_cast<int>(DialogBoxParam(GetModuleHandle(nullptr), 501, dialog,
            [](HWND d, UINT m, WPARAM w, LPARAM) -> INT_PTR {
                if (m == WM_INITDIALOG) {
                    // Read while 500 is still waiting in the call above, so both dialogs are
                    // counted: 2.
                    g_seen.countInside = OpenModalDialogCount();
                    PostMessage(d, WM_COMMAND, IDOK, 0);
                    return 1;
                }
                if (m == WM_COMMAND && LOWORD(w) == IDOK) return EndDialog(d, 5), 1;
                return 0;
            },
            0));
        // Posted only after the inner result is stored. It comes back with IDOK instead of 40,
        // falls through to ItemsProc and ends the outer dialog with 77.
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
        return 1;
    }
    if (message == WM_INITDIALOG) {
        // A post, not a send: the inner dialog must open from the outer dialog's running loop, not
        // in the middle of its WM_INITDIALOG.
        PostMessage(dialog, WM_COMMAND, 40, 0);
        return 1;
    }
    return ItemsProc(dialog, message, wParam, lParam);
}

TEST_F(UiTest, NestedDialogsCountAndReturnTheirResults) {
    g_seen = {};
    EXPECT_EQ(OpenModalDialogCount(), 0);
    INT_PTR result = DialogBoxParam(GetModuleHandle(nullptr), 500, main_, OuterProc, 0);
    EXPECT_EQ(result, 77);
    EXPECT_EQ(g_seen.innerResult, 5);
    EXPECT_EQ(g_seen.countInside, 2);
    EXPECT_EQ(OpenModalDialogCount(), 0);
    // The record proves the order as well as the results: 501 opens after 500 and ends before it.
    std::vector<std::string> record;
    for (const auto& e : TakeAutomationRecord()) record.push_back(FormatAutomationEntry(e));
    EXPECT_EQ(record, (std::vector<std::string>{"dialog 500", "dialog 501", "end 501 5", "end 500 77"}));
}

// Neither an unknown template id nor a null module may open anything. The count has to be 0
// afterwards, so a failed call must not leave a dialog counted.
TEST_F(UiTest, MissingTemplateGivesMinusOne) {
    EXPECT_EQ(DialogBoxParam(GetModuleHandle(nullptr), 999, main_, ItemsProc, 0), -1);
    EXPECT_EQ(DialogBoxParam(nullptr, 500, main_, ItemsProc, 0), -1);
    EXPECT_EQ(OpenModalDialogCount(), 0);
}

// Checks the items from inside the dialog (command 41), then ends it.
INT_PTR ItemCheckProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // The items are filled by ItemsProc first; the checks follow as a posted command, so they run
    // in the dialog's loop with the set-up finished.
    if (message == WM_INITDIALOG) {
        ItemsProc(dialog, message, wParam, lParam);
        PostMessage(dialog, WM_COMMAND, 41, 0);
        return 1;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == 41) {
        EXPECT_EQ(GetDlgItemTextString(dialog, 11), "fixed");
        EXPECT_EQ(SendDlgItemMessage(dialog, 12, LB_GETCOUNT, 0, 0), 2);
        EXPECT_EQ(SendDlgItemMessage(dialog, 12, LB_GETCURSEL, 0, 0), LB_ERR);
        EXPECT_EQ(SendDlgItemMessage(dialog, 12, LB_GETHORIZONTALEXTENT, 0, 0), 1000);
        char text[32];
        // LB_GETTEXT answers the length without the terminator, 6 for "second". With two strings
        // the last index is 1, so index 2 gives LB_ERR.
        EXPECT_EQ(SendDlgItemMessage(dialog, 12, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text)), 6);
        EXPECT_STREQ(text, "second");
        EXPECT_EQ(SendDlgItemMessage(dialog, 12, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text)), LB_ERR);
        EXPECT_EQ(GetDlgItemTextString(dialog, 13), "one");
        // Index 5 lies beyond the three strings. The call fails and also clears the selection, so
        // CB_GETCURSEL no longer answers 0 on the next line.
        EXPECT_EQ(SendDlgItemMessage(dialog, 13, CB_SETCURSEL, 5, 0), CB_ERR);
        EXPECT_EQ(SendDlgItemMessage(dialog, 13, CB_GETCURSEL, 0, 0), CB_ERR);
        SendDlgItemMessage(dialog, 13, CB_DELETESTRING, 0, 0);
        EXPECT_EQ(SendDlgItemMessage(dialog, 13, CB_GETCOUNT, 0, 0), 2);
        CheckDlgButton(dialog, 15, BST_CHECKED);
        CheckDlgButton(dialog, 16, BST_CHECKED);  // same group: 15 goes out
        EXPECT_EQ(IsDlgButtonChecked(dialog, 15), 0u);
        EXPECT_EQ(IsDlgButtonChecked(dialog, 16), 1u);
        SendDlgItemMessage(dialog, 14, BM_CLICK, 0, 0);  // a click toggles a check box and notifies
        EXPECT_EQ(IsDlgButtonChecked(dialog, 14), 1u);
        SendDlgItemMessage(dialog, 20, BM_CLICK, 0, 0);  // disabled: nothing
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 20)));
        SetDlgItemInt(dialog, 10, -12, true);
        bool ok = false;
        EXPECT_EQ(GetDlgItemInt(dialog, 10, &ok, true), -12);
        EXPECT_TRUE(ok);
        // The flag is still true from reading -12, so the false expected below has to be written
        // by the failing call.
        SetDlgItemText(dialog, 10, "abc");
        GetDlgItemInt(dialog, 10, &ok, true);
        EXPECT_FALSE(ok);
        UpdateWindow(GetDlgItem(dialog, 30));  // shown and not yet painted: draws now
        UpdateWindow(GetDlgItem(dialog, 30));  // painted already: nothing more
        EndDialog(dialog, 9);
        return 1;
    }
    // Notifications caused by the checks, such as the click on item 14, arrive here while command
    // 41 is still being handled, and ItemsProc logs them.
    return ItemsProc(dialog, message, wParam, lParam);
}

// Only the command 41 branch ends the dialog with 9, so that result also shows that the checks
// inside the dialog were reached.
TEST_F(UiTest, ItemsKeepTheirStateAndNotify) {
    g_seen = {};
    EXPECT_EQ(DialogBoxParam(GetModuleHandle(nullptr), 500, main_, ItemCheckProc, 0), 9);
    // The check box click arrived as BN_CLICKED from item 14; the disabled button sent nothing.
    bool clicked14 = false, clicked20 = false;
    for (auto [id, note] : g_seen.commands) {
        if (id == 14 && note == static_cast<int>(BN_CLICKED)) clicked14 = true;
        if (id == 20) clicked20 = true;
    }
    EXPECT_TRUE(clicked14);
    EXPECT_FALSE(clicked20);
    // The owner-drawn item asked its dialog to draw it, once.
    EXPECT_EQ(g_seen.drawn, std::vector<UINT>{30u});
}

// While the dialog runs, a post to its (disabled) owner waits, a send reaches it at once.
HWND g_owner = nullptr;

// Works in two steps: command 42 posts and sends to the owner, command 43 looks at what has
// arrived by then.
INT_PTR OwnerProbeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        PostMessage(dialog, WM_COMMAND, 42, 0);
        return 1;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == 42) {
        HWND main = g_owner;
        EXPECT_FALSE(IsWindowEnabled(main));
        PostMessage(main, WM_USER + 20, 0, 0);
        SendMessage(main, WM_USER + 21, 0, 0);
        // This is queued behind the owner's post. If the dialog's loop did not hold that post
        // back, it would be in the log by the time 43 is handled.
        PostMessage(dialog, WM_COMMAND, 43, 0);  // after the post above
        return 1;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == 43) {
        // LoggedFrom takes the lowest message number wanted, so this covers both the post (+20)
        // and the send (+21).
        auto log = LoggedFrom(WM_USER + 20);
        EXPECT_EQ(log.size(), 1u);  // only the send
        if (!log.empty()) {
            EXPECT_EQ(log[0].message, WM_USER + 21);
        }
        EndDialog(dialog, 1);
        return 1;
    }
    return 0;
}

TEST_F(UiTest, PostsToTheDisabledOwnerWaitUntilTheDialogEnds) {
    g_owner = main_;
    EXPECT_EQ(DialogBoxParam(GetModuleHandle(nullptr), 501, main_, OwnerProbeProc, 0), 1);
    EXPECT_TRUE(IsWindowEnabled(main_));
    // The held post is delivered only now, which is why the log reads +21 first and +20 second
    // although the post was made first.
    Pump();
    auto log = LoggedFrom(WM_USER + 20);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].message, WM_USER + 20);
}

// The procedure never calls EndDialog, so IDCANCEL is the dialog loop's own answer to the quit.
// The quit must then still be there for the next loop: GetMessage returns 0 with the exit code 4
// in wParam.
TEST_F(UiTest, QuitInsideADialogEndsItAndReachesTheOuterLoop) {
    INT_PTR result = DialogBoxParam(GetModuleHandle(nullptr), 501, main_,
        [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR {
            if (m == WM_INITDIALOG) PostQuitMessage(4);
            return m == WM_INITDIALOG;
        },
        0);
    EXPECT_EQ(result, IDCANCEL);
    MSG msg;
    ASSERT_EQ(GetMessage(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.wParam, 4u);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// Positions taken while the dialog is open, since its windows no longer exist when DialogBoxParam
// returns.
struct Placed {
    RECT dialog{};
    RECT item{};         // the OK button's rectangle in the dialog
    POINT itemOrigin{};  // ClientToScreen of the OK button's (0, 0)
};

Placed PlacedDialog(HWND owner) {
    // Static so that the lambda can reach it without a capture, which would stop it from
    // converting to a procedure pointer. It is cleared on each call and returned as a copy.
    static Placed seen;
    seen = {};
    DialogBoxParam(GetModuleHandle(nullptr), 501, owner,
                   [](HWND d, UINT m, WPARAM w, LPARAM) -> INT_PTR {
                       if (m == WM_INITDIALOG) {
                           GetWindowRect(d, &seen.dialog);
                           GetWindowRect(GetDlgItem(d, IDOK), &seen.item);
                           ClientToScreen(GetDlgItem(d, IDOK), &seen.itemOrigin);
                           PostMessage(d, WM_COMMAND, IDOK, 0);
                           return 1;
                       }
                       if (m == WM_COMMAND && LOWORD(w) == IDOK) return EndDialog(d, 1), 1;
                       return 0;
                   },
                   0);
    return seen;
}

TEST_F(UiTest, ADialogStandsInTheMiddleOfItsOwnerAndItsItemsAreWhereTheLayerSays) {
    int screenWidth = 0, screenHeight = 0;
    GetScreenSize(&screenWidth, &screenHeight);
    // The owner's rectangle; the last case has no owner and stands on the screen.
    const RECT cases[] = {{0, 0, 640, 480}, {100, 50, 900, 650}, {0, 0, 0, 0}};
    for (const RECT& o : cases) {
        SCOPED_TRACE(std::to_string(o.left) + "," + std::to_string(o.top));
        HWND owner = nullptr;
        RECT around{0, 0, screenWidth, screenHeight};
        // A right edge of 0 marks the case without an owner; the dialog is then measured against
        // the whole screen.
        if (o.right > 0) {
            MoveWindow(main_, o.left, o.top, o.right - o.left, o.bottom - o.top, false);
            owner = main_;
            around = o;
        }
        const Placed p = PlacedDialog(owner);
        const int width = p.dialog.right - p.dialog.left, height = p.dialog.bottom - p.dialog.top;
        ASSERT_GT(width, 0);
        // The tolerance of 1 is for integer halving: a dialog 201 wide over an owner 640 wide
        // stands at 219 to 420, whose middle comes out as 319, not 320.
        EXPECT_NEAR((p.dialog.left + p.dialog.right) / 2, (around.left + around.right) / 2, 1);
        EXPECT_NEAR((p.dialog.top + p.dialog.bottom) / 2, (around.top + around.bottom) / 2, 1);
        EXPECT_GT(p.dialog.left, 0);
        // ClientToScreen puts the item's corner where the dialog (placed on the display at
        // its layer position) shows it: the dialog's corner plus the item's place in it.
        EXPECT_EQ(p.itemOrigin.x, p.dialog.left + p.item.left);
        EXPECT_EQ(p.itemOrigin.y, p.dialog.top + p.item.top);
    }
}

struct MarkSeen {
    HWND focusAfterName = nullptr;
    HWND edit = nullptr;
    std::vector<int> clicked;
};
MarkSeen g_marks;

// Queues the whole key sequence at once and lets the dialog's loop work through it in order. The
// keys are addressed to the OK button, so the marked item has to be found from another item of the
// dialog.
INT_PTR MarksProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        g_marks.edit = GetDlgItem(dialog, 10);
        // Alt+N, then Alt+W (the check box), Alt+L (the button), a letter that marks nothing
        // (Alt+X), and the end.
        for (int key : {int{'N'}, 0, int{'W'}, int{'L'}, int{'X'}, 1}) {
            // 0 and 1 are steps, not letters: 0 asks for the focus to be noted, 1 ends the dialog.
            if (key == 0)
                PostMessage(dialog, WM_USER + 5, 0, 0);
            else if (key == 1)
                PostMessage(dialog, WM_COMMAND, IDOK, 0);
            else
                PostMessage(GetDlgItem(dialog, IDOK), WM_SYSKEYDOWN, static_cast<WPARAM>(key), 0);
        }
        return 1;
    case WM_USER + 5:
        // Noted through a posted message, so it is read after Alt+N has been handled and before
        // the later keys can move the focus.
        g_marks.focusAfterName = GetFocus();
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) return EndDialog(dialog, 1), 1;
        // The id is kept whatever the notification code, so an unexpected command from another
        // item would make the final comparison fail.
        g_marks.clicked.push_back(LOWORD(wParam));
        return 1;
    default:
        return 0;
    }
}

TEST_F(UiTest, AltAndAMarkedLetterGoesToItsItem) {
    g_marks = {};
    EXPECT_EQ(DialogBoxParam(GetModuleHandle(nullptr), 502, main_, MarksProc, 0), 1);
    // The label "&Name:" hands the focus to the edit after it; "P- && T-&wave" and "&Load" are
    // clicked; X marks nothing.
    EXPECT_EQ(g_marks.focusAfterName, g_marks.edit);
    EXPECT_EQ(g_marks.clicked, (std::vector<int>{14, 3}));
}

TEST(MnemonicTest, MarksAreTakenOutAndTheLetterFound) {
    // underline is a byte position in the shown text, -1 when nothing is marked; key is 0 when no
    // key belongs to the text.
    struct Case {
        const char* text;
        const char* shown;
        int underline;
        int key;
    };
    // In "P- && T-&wave" the pair shrinks to one '&', which puts the w at 7. In "&&&x" the first
    // two make '&' and the third marks the x at 1. A trailing '&' marks nothing and stays. "&Ár"
    // is underlined at 0 but has no key.
    const Case cases[] = {
        {"&Name:", "Name:", 0, 'N'},          {"P- && T-&wave", "P- & T-wave", 7, 'W'},
        {"P- && T-wave", "P- & T-wave", -1, 0}, {"Save &1", "Save 1", 5, '1'},
        {"A&", "A&", -1, 0},                   {"&&&x", "&x", 1, 'X'},
        {"", "", -1, 0},                       {"&Ár", "Ár", 0, 0},
    };
    for (const Case& c : cases) {
        // -2 is neither a position nor the -1 for no mark, so a call that leaves the variable
        // unwritten is noticed.
        int underline = -2;
        EXPECT_EQ(SplitMnemonic(c.text, &underline), c.shown) << c.text;
        EXPECT_EQ(underline, c.underline) << c.text;
        EXPECT_EQ(MnemonicKey(c.text), c.key) << c.text;
    }
}

}  // namespace
}  // namespace uitest
