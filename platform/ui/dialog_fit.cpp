// FitDialogToItemText: a message box grows with its text.
#include "platform/ui/dialog_fit.h"

#include <algorithm>
#include <string>

#include "platform/ui/painting_hook.h"
#include "platform/ui/window.h"

namespace plat {
namespace {

constexpr int kFitDescentRoom = 2;

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

void Place(HWND window, const RECT& r) { MoveWindow(window, r.left, r.top, Width(r), Height(r), false); }

}  // namespace

bool FitDialogToItemText(HWND dialog, int textId) {
    int (*lines)(const std::string&, int) = UiPainting().wrappedTextHeight;
    // The last line's letters reach a little below its line step (the descent of its cell).
    auto measure = [lines](const std::string& text, int width) { return lines(text, width) + kFitDescentRoom; };
    HWND item = GetDlgItem(dialog, textId);
    RECT box{}, dialogRect{};
    if (!lines || !item || !GetWindowRect(item, &box) || !GetWindowRect(dialog, &dialogRect)) return false;
    const std::string text = GetWindowTextString(item);
    const int width = Width(box), height = Height(box);
    if (width <= 0 || measure(text, width) <= height) return false;

    int screenWidth = 0, screenHeight = 0;
    GetScreenSize(&screenWidth, &screenHeight);
    const int dialogWidth = Width(dialogRect), dialogHeight = Height(dialogRect);
    const int widest = std::min(kFitMaxDialogWidth, screenWidth - 2 * kFitScreenMargin);
    const int textWidest = std::max(width, width + widest - dialogWidth);
    // The narrowest width (in steps) at which the text keeps the template's height; else the widest.
    int fitWidth = textWidest;
    for (int w = width + 20; w < textWidest; w += 20)
        if (measure(text, w) <= height) {
            fitWidth = w;
            break;
        }
    const int tallest = std::max(height, screenHeight - 2 * kFitScreenMargin - (dialogHeight - height));
    const int fitHeight = std::clamp(measure(text, fitWidth), height, tallest);
    const int dw = fitWidth - width, dh = fitHeight - height;

    for (HWND child : ChildWindows(dialog)) {
        if (child == item) continue;
        RECT r{};
        if (!GetWindowRect(child, &r)) continue;
        if (r.top >= box.bottom) {
            // Below the text (the buttons): down by its growth, centred in the wider box.
            r.top += dh;
            r.bottom += dh;
            r.left += dw / 2;
            r.right += dw / 2;
        } else if (r.left <= box.left && r.right >= box.right) {
            r.right += dw;  // as wide as the text (a caption line above it)
        } else if (r.left >= box.right) {
            r.left += dw;
            r.right += dw;
        } else {
            continue;
        }
        Place(child, r);
    }
    Place(item, RECT{box.left, box.top, box.left + fitWidth, box.top + fitHeight});

    // Centred where it stood, and on the screen.
    const int newWidth = dialogWidth + dw, newHeight = dialogHeight + dh;
    const int cx = (dialogRect.left + dialogRect.right) / 2, cy = (dialogRect.top + dialogRect.bottom) / 2;
    const int x = std::clamp(cx - newWidth / 2, 0, std::max(0, screenWidth - newWidth));
    const int y = std::clamp(cy - newHeight / 2, 0, std::max(0, screenHeight - newHeight));
    MoveWindow(dialog, x, y, newWidth, newHeight, true);
    return true;
}

}  // namespace plat
