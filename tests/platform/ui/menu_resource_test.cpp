// Menus and accelerators by resource id, string lookup, cursors and window properties.
#include <cstring>

#include "ui_fixture.h"

namespace uitest {
namespace {

// The calls build on each other: EnableMenuItem and CheckMenuItem answer the state before the
// change, and GetMenuState then reads the new one. Moving a line changes what the following ones
// must expect.
TEST_F(UiTest, MenuItemsAreFoundInTheTreeAndChangeState) {
    HMENU menu = LoadMenu(GetModuleHandle(nullptr), 600);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemTotal(menu), 7);  // File, Open, Read, More, Exit, Help, Content
    EXPECT_EQ(GetMenuItemText(menu, 4093), "E&xit");  // in the cascaded pop-up
    EXPECT_EQ(GetMenuState(menu, 4092, MF_BYCOMMAND), static_cast<int>(MF_GRAYED));
    // Item 4092 starts grayed, so enabling it answers MF_GRAYED, and the state read next is 0.
    EXPECT_EQ(EnableMenuItem(menu, 4092, MF_BYCOMMAND | MF_ENABLED), static_cast<int>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(menu, 4092, MF_BYCOMMAND), 0);
    EXPECT_EQ(EnableMenuItem(menu, 4091, MF_GRAYED), 0);
    EXPECT_EQ(GetMenuState(menu, 4091, 0), static_cast<int>(MF_GRAYED));
    EXPECT_EQ(CheckMenuItem(menu, 4052, MF_UNCHECKED), static_cast<int>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(menu, 4052, 0), 0);
    // An unknown id gives -1, which keeps it apart from 0, the state of an enabled, unchecked
    // item.
    EXPECT_EQ(EnableMenuItem(menu, 9999, MF_GRAYED), -1);
    EXPECT_EQ(GetMenuState(menu, 9999, 0), -1);
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_EQ(LoadMenu(GetModuleHandle(nullptr), 601), nullptr);
    EXPECT_EQ(LoadMenu(nullptr, 600), nullptr);
}

TEST_F(UiTest, AcceleratorsTranslateKeysWithTheirModifiers) {
    HACCEL table = LoadAccelerators(GetModuleHandle(nullptr), 700);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(LoadAccelerators(GetModuleHandle(nullptr), 701), nullptr);
    MSG key{main_, WM_KEYDOWN, VK_F1, 0, 0};
    // taken is the value TranslateAccelerator must return; command is the id expected in
    // WM_COMMAND and counts only when taken is 1.
    struct Case {
        bool ctrl, alt;
        UINT key;
        int taken;
        int command;
    } cases[] = {
        {false, false, VK_F1, 0, 0},       // F1 alone is no accelerator
        {true, false, VK_F1, 1, 4091},     // Ctrl+F1
        {true, true, VK_F1, 0, 0},         // Ctrl+Alt+F1 is not Ctrl+F1
        {true, true, VK_F1 + 8, 1, 4112},  // Ctrl+Alt+F9
        {false, true, VK_F1 + 8, 0, 0},
    };
    for (const Case& c : cases) {
        // The modifiers are read from the key state, not from the message, so they have to be set
        // before the key is translated.
        SetKeyStateForTest(VK_CONTROL, c.ctrl);
        SetKeyStateForTest(VK_MENU, c.alt);
        key.wParam = c.key;
        // Cases with Alt arrive as WM_SYSKEYDOWN, so the table has to match that message as well
        // as WM_KEYDOWN.
        key.message = c.alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
        {
            // Emptied for each case so that an earlier command is not counted again. The block
            // releases the lock before the translation, which leads to new log entries.
            std::lock_guard<std::mutex> lock(g_logMutex);
            g_log.clear();
        }
        EXPECT_EQ(TranslateAccelerator(main_, table, &key), c.taken) << c.key << " ctrl " << c.ctrl << " alt " << c.alt;
        auto commands = LoggedFrom(WM_COMMAND);
        // LoggedFrom also returns messages with higher numbers; only the commands are of interest.
        std::erase_if(commands, [](const LoggedMessage& m) { return m.message != WM_COMMAND; });
        if (c.taken) {
            ASSERT_EQ(commands.size(), 1u);
            EXPECT_EQ(LOWORD(commands[0].wParam), c.command);
            // A high word of 1 tells the window that the command came from an accelerator; a menu
            // choice has 0 there.
            EXPECT_EQ(HIWORD(commands[0].wParam), 1);
        } else {
            EXPECT_TRUE(commands.empty());
        }
    }
    // The last case leaves Alt down, and the state outlasts the loop, so both keys are let go
    // here.
    SetKeyStateForTest(VK_CONTROL, false);
    SetKeyStateForTest(VK_MENU, false);
    MSG character{main_, WM_CHAR, 'a', 0, 0};
    EXPECT_EQ(TranslateAccelerator(main_, table, &character), 0);
    DestroyAcceleratorTable(table);
}

TEST_F(UiTest, StringsLoadWholeCharactersAndEmptyWhenMissing) {
    char buffer[64];
    HINSTANCE program = GetModuleHandle(nullptr);
    // The result counts bytes without the terminator, not characters, hence strlen on the UTF-8
    // text.
    EXPECT_EQ(LoadString(program, 60, buffer, sizeof buffer), static_cast<int>(std::strlen("Árvíztűrő tükörfúrógép")));
    EXPECT_STREQ(buffer, "Árvíztűrő tükörfúrógép");
    // Room for "Árvízt" plus half of 'ű': the half character is left out.
    EXPECT_EQ(LoadString(program, 60, buffer, 10), 8);
    // Ten bytes leave nine for text beside the terminator. "Árvízt" takes eight, and the two bytes
    // of the next letter no longer fit.
    EXPECT_STREQ(buffer, "Árvízt");
    // Old text in the buffer shows that a failed load writes an empty string and does not just
    // return 0.
    std::strcpy(buffer, "stale");
    EXPECT_EQ(LoadString(program, 61, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    std::strcpy(buffer, "stale");
    EXPECT_EQ(LoadString(nullptr, 51, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(LoadLibrary("no_such_lang.dll"), nullptr);
}

TEST_F(UiTest, WindowsKeepTreeExtraBytesAndSize) {
    HWND child = CreateWindow("LogClass", "c", WS_CHILD, 1, 1, 2, 2, main_,
                              reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(77)), nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), main_);
    EXPECT_EQ(GetDlgItem(main_, 77), child);
    EXPECT_EQ(GetDlgCtrlID(child), 77);
    // The previous value is returned, and 0 shows that the extra bytes start out cleared.
    EXPECT_EQ(SetWindowLongPtr(main_, 0, 1234), 0);
    EXPECT_EQ(GetWindowLongPtr(main_, 0), 1234);
    EXPECT_EQ(GetWindowLongPtr(main_, 4), 0);  // 8 extra bytes: offset 4 holds no whole value
    ShowWindow(main_, SW_SHOWMAXIMIZED);
    int w = 0, h = 0;
    GetScreenSize(&w, &h);
    RECT rect;
    GetClientRect(main_, &rect);
    EXPECT_EQ(rect.right, w);
    EXPECT_EQ(rect.bottom, h);
    EXPECT_TRUE(IsZoomed(main_));
    MoveWindow(main_, 0, 0, 600, 400, true);
    // Earlier size changes, such as the maximizing above, may be logged too, so the last WM_SIZE
    // is the one compared: width in the low word, height in the high word.
    auto sizes = LoggedFrom(WM_SIZE);
    std::erase_if(sizes, [](const LoggedMessage& m) { return m.message != WM_SIZE; });
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(sizes.back().lParam)), 600);
    EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(sizes.back().lParam)), 400);
    SetWindowText(main_, " Corventa ");
    EXPECT_EQ(GetWindowTextString(main_), " Corventa ");
    // Everything that needs the main window has to stand before this line; the cursor checks below
    // need only the module.
    DestroyWindow(main_);
    EXPECT_FALSE(IsWindow(child));  // children go with their parent
    EXPECT_EQ(LoadCursor(GetModuleHandle(nullptr), 243) != nullptr, true);
    EXPECT_EQ(CursorId(LoadCursor(GetModuleHandle(nullptr), 243)), 243);
    EXPECT_EQ(LoadCursor(GetModuleHandle(nullptr), 244), nullptr);
}

}  // namespace
}  // namespace uitest
