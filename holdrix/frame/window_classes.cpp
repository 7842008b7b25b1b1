// Registration of the main window's class and its five child classes.
//   RegisterWindowClass, RegisterProgramClasses
#include "holdrix/frame/window_classes.h"

#include <cstdio>

#include "holdrix/base/info_window.h"
#include "holdrix/base/settings.h"
#include "holdrix/base/status_line.h"
#include "holdrix/base/toolbar.h"
#include "holdrix/frame/child_windows.h"
#include "holdrix/frame/main_window.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/system_message_box.h"

// Describes the main window's class and its child classes in one local table, then builds a
// WNDCLASS from each row and registers them in order, stopping at the first refusal. The refusal
// is shown to the user where it happens, so a caller only has to test the result for 0. Classes
// registered before a failure stay registered, since nothing here takes them back.
int RegisterWindowClass(const plat::WNDCLASS& cls) {
    if (plat::RegisterClass(cls)) return 1;
    char text[160];
    std::snprintf(text, sizeof text, "Registration Class: %s", cls.lpszClassName ? cls.lpszClassName : "");
    plat::SystemMessageBox(text, "FATAL ERROR !");
    return 0;
}

int RegisterProgramClasses(plat::HINSTANCE instance) {
    // Loaded once and shared by the rows that ask for it; the print class has false there and gets
    // a null cursor.
    plat::HCURSOR cursor = plat::LoadCursor(instance, IDCUR_PROGRAM);
    struct {
        const char* name;
        plat::WNDPROC procedure;
        int icon;
        bool cursor;
        std::uint32_t brush;
    } const classes[] = {
        {kMainClassName, MainWndProc, IDI_PROGRAM, true, SettingsColor(69)},
        {kDrawClassName, DrawWndProc, 0, true, SettingsColor(18)},
        {kPrintClassName, PrintWndProc, 0, false, plat::kStockWhiteBrush},
        {kToolbarClassName, ToolbarWndProc, 0, true, SettingsColor(75)},
        {kInfoWindowClass, InfoWndProc, 0, true, SettingsColor(19)},
        {kStatusLineClass, StatusLineWndProc, 0, true, SettingsColor(19)},
    };
    for (const auto& c : classes) {
        plat::WNDCLASS cls;
        cls.style = 0;
        cls.lpfnWndProc = c.procedure;
        cls.cbClsExtra = 0;
        // Every class reserves the same 4 extra bytes in each of its windows.
        cls.cbWndExtra = 4;
        cls.hInstance = instance;
        cls.iconId = c.icon;
        cls.hCursor = c.cursor ? cursor : nullptr;
        cls.background = c.brush;
        cls.lpszClassName = c.name;
        if (!RegisterWindowClass(cls)) return 0;
    }
    return 1;
}
