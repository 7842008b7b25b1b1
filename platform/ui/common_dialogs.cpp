// The templates of the platform's own dialogs.
//   CommonDialogTable
#include "platform/ui/common_dialogs.h"

#include <iterator>

#include "platform/ui/file_dialog.h"
#include "platform/ui/messages.h"

namespace plat {
namespace {

// Describes two dialogs as constant arrays and hands them out through one table: the item arrays
// feed the templates, and the table points at the templates without copying them.
const RES_DIALOG_ITEM kFileDialogItems[] = {
    {kResStatic, kFileDialogFolderText, "", 0, 8, 6, 260, 12, 0, 0},
    {kResEdit, kFileDialogName, "", 0, 8, 22, 180, 14, 255, 0},
    {kResListBox, kFileDialogFiles, "", 0, 8, 40, 130, 100, 0, 0},
    {kResListBox, kFileDialogFolders, "", 0, 144, 40, 124, 100, 0, 0},
    {kResComboBox, kFileDialogFilter, "", 0, 8, 146, 180, 60, 0, 0},
    {kResButton, IDOK, "Open", 0, 200, 22, 68, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 200, 146, 68, 16, 0, 0},
    {kResButton, kFileDialogHelp, "Help", kResHidden, 200, 166, 68, 16, 0, 0},
};
// The button is centred in the 320-wide box: (320 - 70) / 2 = 125, so changing either width means
// recomputing its x.
const RES_DIALOG_ITEM kMessageBoxItems[] = {
    {kResStatic, kSystemMessageText, "", 0, 12, 12, 296, 64, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 125, 84, 70, 20, 0, 0},
};
// Item counts come from the arrays, so adding an item needs no edit here.
const RES_DIALOG kDialogs[] = {
    {kFileDialogId, "Open", 276, 186, kFileDialogItems, static_cast<int>(std::size(kFileDialogItems))},
    {kSystemMessageBoxId, "", 320, 114, kMessageBoxItems, static_cast<int>(std::size(kMessageBoxItems))},
};

}  // namespace

const RES_TABLE* CommonDialogTable() {
    // Built on the first call, once even with concurrent callers; later calls return the same
    // pointer, which callers must not free.
    static const RES_TABLE table = [] {
        RES_TABLE t{};
        t.dialogs = kDialogs;
        t.dialogCount = static_cast<int>(std::size(kDialogs));
        return t;
    }();
    return &table;
}

}  // namespace plat
