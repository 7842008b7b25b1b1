// ShowReadProgress: the transfer state text in item 1037 of the read dialog and a repaint
// of its bar, item 1039.
//   ReadDialogWindow, TransferStatus, ReadDialogUp, DownloadedIdentity, ShowReadProgress
#include "holdrix/recordings/read_progress.h"

#include "holdrix/frame/lang_strings.h"
#include "platform/ui/dialog.h"

plat::HWND ReadDialogWindow = nullptr;
int TransferStatus = 0;
int ReadDialogUp = 0;
std::uint8_t DownloadedIdentity[kDownloadedIdentitySize] = {};

int ShowReadProgress() {
    if (!ReadDialogWindow) return 1;
    const char* text = TransferStatus >= 1 && TransferStatus <= 4 ? LoadLangString(157 + TransferStatus) : " ";
    plat::SetDlgItemText(ReadDialogWindow, 1037, text);
    plat::SetDlgItemText(ReadDialogWindow, 1039, " ");
    return 1;
}
