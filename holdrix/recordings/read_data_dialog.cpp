// "Read Data" (783): the outside reader program "qmrv" runs in a thread of its own over the
// dialog, and what it leaves ("*.sd91") is converted once it has ended.
//   OUTSIDE_READER / g_reader   the dialog, the reader thread, the running flag, place and size
//   CaptureScreenDib / SaveScreenSnapshot   the main window's image for the reader
//   RunOutsideReader            the reader thread's body
//   ReadDataDlgProc, RunOutsideReaderRoad
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/base/file_layer.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/read_flow_common.h"
#include "holdrix/recordings/read_flow_dialogs.h"
#include "holdrix/recordings/sd91_convert.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/window_paint.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/module.h"
#include "platform/kernel/process.h"
#include "platform/kernel/thread.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace {

constexpr int kReaderOffsetX = 80;
constexpr int kReaderOffsetY = 135;
constexpr int kReaderStartMs = 200;
constexpr int kDibHeadSize = 44;

struct OUTSIDE_READER {
    std::atomic<plat::HWND> dialog{nullptr};
    std::unique_ptr<plat::Thread> thread;
    std::atomic<int> running{0};
    int x = 0, y = 0, width = 0, height = 0;
};

OUTSIDE_READER g_reader;

// The main window's image as a device-independent bitmap: a 40-byte info header (24 bits a
// pixel, bottom-up rows padded to 4 bytes) and 4 zero bytes, then the rows; the buffer is
// (height + 1) x (width + 1) x 4 + 44 bytes.
std::vector<std::uint8_t> CaptureScreenDib() {
    plat::HSURFACE surface = MainWindow ? plat::WindowSurface(MainWindow) : nullptr;
    if (!surface) return {};
    const plat::SIZE size = plat::SurfaceSize(surface);
    const int width = size.cx, height = size.cy;
    std::vector<std::uint8_t> dib(static_cast<std::size_t>(height + 1) * static_cast<std::size_t>(width + 1) * 4 + kDibHeadSize);
    PutU32(dib.data(), 40);
    PutU32(dib.data() + 4, static_cast<std::uint32_t>(width));
    PutU32(dib.data() + 8, static_cast<std::uint32_t>(height));
    PutU16(dib.data() + 12, 1);
    PutU16(dib.data() + 14, 24);
    const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = dib.data() + kDibHeadSize + static_cast<std::size_t>(height - 1 - y) * row;
        for (int x = 0; x < width; ++x) {
            const plat::COLORREF c = plat::SurfacePixel(surface, x, y);
            out[3 * x] = static_cast<std::uint8_t>(c >> 16);     // blue
            out[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);  // green
            out[3 * x + 2] = static_cast<std::uint8_t>(c);       // red
        }
    }
    return dib;
}

int SaveScreenSnapshot() {
    const std::vector<std::uint8_t> dib = CaptureScreenDib();
    if (dib.empty()) return 0;
    const std::string path = plat::ProgramFolder() + "parent_bmp.dat";
    FileHandle f = FileOpen(path.c_str(), "wb");
    if (!f) return 0;
    const bool written = FileWrite(dib.data(), dib.size(), 1, f) == 1;
    FileClose(f);
    return written ? 1 : 0;
}

std::uint32_t RunOutsideReader(plat::Thread&) {
    // Kept: the outside reader draws over the dialog and takes a picture of the screen, so the
    // dialog is given time to paint first (a paint of another program's window signals nothing).
    plat::Sleep(kReaderStartMs);
    g_reader.running = 1;
    const int snapshot = SaveScreenSnapshot();
    std::string folder = plat::ProgramFolder();
    if (!folder.empty() && folder.back() == '/') folder.pop_back();
    char command[600];
    std::snprintf(command, sizeof command, "%s\\qmrv.exe 0 1 %d %d %d %d %d", folder.c_str(), g_reader.x, g_reader.y,
                  g_reader.width, g_reader.height, snapshot);
    int error = 0;
    if (plat::RunProcessAndWait(command, &error) < 0 && error != 0) {
        char text[80];
        std::snprintf(text, sizeof text, ">> createprocess failed: <%d> ", error);
        ShowMessageBox(MainWindow, text, "Error", 0);
        g_reader.running = 0;
        return 0;
    }
    if (plat::HWND dialog = g_reader.dialog) plat::PostMessage(dialog, plat::WM_COMMAND, plat::IDCANCEL, 0);
    g_reader.running = 0;
    return 0;
}

}  // namespace

plat::INT_PTR ReadDataDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG: {
        RECT area{};
        GetClientRect(GetDlgItem(dialog, IDC_READER_AREA), &area);
        g_reader.x = area.left + kReaderOffsetX;
        g_reader.y = area.top + kReaderOffsetY;
        g_reader.width = area.right - area.left;
        g_reader.height = area.bottom - area.top;
        g_reader.dialog = dialog;
        g_reader.running = 0;
        g_reader.thread = std::make_unique<plat::Thread>(RunOutsideReader);
        g_reader.thread->Resume();
        return 1;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            g_reader.dialog = nullptr;
            EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 0);
            return 1;
        }
        return 0;
    default:
        return ReadDialogTail(dialog, message, wParam, lParam);
    }
}

int RunOutsideReaderRoad(plat::HWND owner) {
    const plat::INT_PTR result = RunDialog(ProgramInstance, IDD_READ_DATA, owner, ReadDataDlgProc);
    // The conversion reads what the reader leaves: it waits until the reader has ended.
    if (g_reader.thread) {
        plat::WaitHandlingSends([] { return g_reader.thread->Finished(); });
        g_reader.thread->Join();
        g_reader.thread.reset();
    }
    ConvertSd91Files();
    return result == 1 ? 1 : 0;
}
