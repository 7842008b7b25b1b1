// The print-preview host and review pane window procedures.
//   PrintWndProc, DrawWndProc
#include "holdrix/frame/child_windows.h"

#include "holdrix/analysis/rhythm/hrt.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/run_control.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/print_preview.h"
#include "holdrix/review/hrt_screen.h"
#include "holdrix/review/review_services.h"
#include "holdrix/script/prg_editor.h"
#include "platform/gdi/window_paint.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

namespace {

constexpr int kWaitCursorId = 167;

// The cast to a signed 16-bit value keeps negative coordinates: a low word of 0xFFFB gives -5, not
// 65531.
int MouseX(plat::LPARAM lParam) { return static_cast<std::int16_t>(plat::LOWORD(static_cast<plat::WPARAM>(lParam))); }
int MouseY(plat::LPARAM lParam) { return static_cast<std::int16_t>(plat::HIWORD(static_cast<plat::WPARAM>(lParam))); }

}  // namespace

plat::LRESULT PrintWndProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        // BeginPaint validates the update region; without the pair, WM_PAINT would keep coming.
        // The early return keeps the painted message from DefWindowProc.
        BeginPaint(window, &paint);
        UpdatePrintPreview(1, 0);
        EndPaint(window, &paint);
        return 0;
    }
    if (message == WM_MOUSEMOVE) {
        MarkUserActivity(window, lParam);
        HCURSOR wait = LoadCursor(GetModuleHandle(nullptr), kWaitCursorId);
        // The cursor is set only when it differs, as mouse moves arrive in quick succession.
        if (GetCursor() != wait) SetCursor(wait);
    } else if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) {
        MarkUserActivity(window, lParam);
        // Press and release share this call, so the message goes along to tell them apart.
        PreviewClick(window, MouseX(lParam), MouseY(lParam), message);
    }
    return DefWindowProc(window, message, wParam, lParam);
}

plat::LRESULT DrawWndProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_DESTROY:
        // This posts WM_QUIT to the thread's queue, so destroying a window of this class ends the
        // message loop and not just the pane.
        PostQuitMessage(0);
        break;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        PaintPane(window, dc);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        // Each mouse message is offered to all three handlers in this order; no result is checked,
        // so none can keep it from the next. The break then hands it to DefWindowProc as well.
        MarkUserActivity(window, lParam);
        HandlePanelMouse(window, message, wParam, lParam);
        HandleHrtPaneMouse(window, message, wParam, lParam);
        HandlePrgMouse(window, message, wParam, lParam);
        break;
    default:
        break;
    }
    return DefWindowProc(window, message, wParam, lParam);
}
