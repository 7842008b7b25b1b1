// The platform's own dialog templates, in the module GetModuleHandle(kCommonDialogModule).
//   CommonDialogTable        the file-open dialog (file_dialog.h) and the system message box
//   kSystemMessageBoxId / kSystemMessageText   the box shown at a display (system_message_box.h)
#pragma once

#include "platform/ui/resource_table.h"

namespace plat {

constexpr int kSystemMessageBoxId = 1540;
constexpr int kSystemMessageText = 1541;

const RES_TABLE* CommonDialogTable();

}  // namespace plat
