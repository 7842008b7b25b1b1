// The commands of the program's run itself: Exit and the idle timer's write-back, upload
// and database connect. The other commands reach their owners once those are built.
//   PendingViewCommand, ExitAfterAnalysis, DispatchCommand
#include "holdrix/frame/command_dispatcher.h"

#include "holdrix/frame/journal.h"
#include "holdrix/frame/memory_files.h"
#include "holdrix/frame/message_box.h"
#include "holdrix/patients/db_services.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

int PendingViewCommand = kStartViewCommand;
int ExitAfterAnalysis = 0;

namespace {

// Exit: the working files go back to disk, a running upload is broken off only when the
// operator agrees, and the main window is destroyed, which ends the message loop.
void ExitProgram(plat::HWND window) {
    if (ExitAfterAnalysis) return;
    WriteJournalEntry("  -> EXIT");
    // Changes that could not be written back are lost by quitting: the operator decides.
    if (FlushMemoryFiles() < 0 &&
        ShowMessageBox(window, "The working files could not be saved. Quit and lose the changes?", "Warning", 1) != 1)
        return;
    if (IsDBTransferBusy()) {
        if (ShowMessageBox(window, "Megszakítja az adatbázisba töltést?", "Figyelem!", 1) != 1) return;
        CancelDBTransfer();
        while (IsDBTransferBusy()) plat::SleepHandlingSends(100);
    }
    plat::DestroyWindow(window);
}

}  // namespace

plat::LRESULT DispatchCommand(plat::HWND window, plat::WPARAM wParam, plat::LPARAM) {
    switch (plat::LOWORD(wParam)) {
    case kCmdExit:
        ExitProgram(window);
        break;
    case 2454:
        FlushMemoryFiles();
        break;
    case 2489:
        if (!IsDBTransferBusy()) {
            PurgeOldAdmissions();
            CheckAndSendToDB(window);
        }
        break;
    case 2491:
        ConnectArchiveDB();
        break;
    default:
        break;
    }
    return 0;
}
