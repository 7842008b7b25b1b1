// What the window layer asks of the drawing layer, which installs it when it is linked in.
//   UI_PAINTING / SetUiPainting / UiPainting
// `paintControl` answers WM_PAINT of a dialog and of each control (static, edit, button,
// check box, radio button, group box, list box, combo box; owner-drawn items through
// WM_DRAWITEM with a DC clipped to the item). `saveWindowPng` writes a window's top-level
// image (the automation's snapshot); `windowShowsColor` looks for a colour in it. Without a
// drawing layer, paints only validate.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ui_types.h"

namespace plat {

struct UI_PAINTING {
    void (*paintControl)(HWND window) = nullptr;
    bool (*saveWindowPng)(HWND window, const std::string& path) = nullptr;
    // The width of a text in the dialogs' font (an edit places its caret by it).
    int (*textWidth)(const std::string& text) = nullptr;
    // The height of a line of the dialogs' font (a list row is this and one pixel).
    int (*textHeight)() = nullptr;
    // The height of a static's text wrapped to a width (a message box grows to it).
    int (*wrappedTextHeight)(const std::string& text, int width) = nullptr;
    // Whether a window's part of its top-level image holds a pixel of the colour (the
    // automation's "shows").
    bool (*windowShowsColor)(HWND window, std::uint32_t color) = nullptr;  // color 0x00BBGGRR
};

void SetUiPainting(const UI_PAINTING& painting);
const UI_PAINTING& UiPainting();

}  // namespace plat
