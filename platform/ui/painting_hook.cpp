// The drawing layer's painter of dialogs and controls, as it installed it.
//   SetUiPainting, UiPainting, detail::PaintControlWindow
#include "platform/ui/painting_hook.h"

#include <mutex>

#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"

namespace plat {
namespace {

std::mutex g_mutex;
UI_PAINTING g_painting;

}  // namespace

void SetUiPainting(const UI_PAINTING& painting) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_painting = painting;
}

const UI_PAINTING& UiPainting() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_painting;
}

namespace detail {

void PaintControlWindow(HWND hwnd) {
    void (*paint)(HWND) = UiPainting().paintControl;
    if (paint)
        paint(hwnd);
    else
        ValidateRect(hwnd, nullptr);
}

}  // namespace detail
}  // namespace plat
