// The program's dialog templates, one file per subsystem, joined into the one table of the
// program's resources.
//   DIALOG_SET                  the templates of one subsystem
//   FrameDialogs / RecordingDialogs / AnalysisDialogs / ReportDialogs / PatientDialogs / ArchiveDialogs /
//   ScriptDialogs
//   ProgramDialogs              all of them, in that order
//   kOkCancelItems              OK and Cancel, the items of a dialog whose contents come with
//                               its subsystem
// Item rows: kind, id, text, flags, x, y, width, height, text limit, radio group. Labels that
// nobody addresses share id -1 (IDC_LABEL); every other id is unique in its dialog.
#pragma once

#include <vector>

#include "platform/ui/resource_table.h"

struct DIALOG_SET {
    const plat::RES_DIALOG* dialogs;
    int count;
};

DIALOG_SET FrameDialogs();
DIALOG_SET RecordingDialogs();
DIALOG_SET AnalysisDialogs();
DIALOG_SET ReportDialogs();
DIALOG_SET PatientDialogs();
DIALOG_SET ArchiveDialogs();
DIALOG_SET ScriptDialogs();
const std::vector<plat::RES_DIALOG>& ProgramDialogs();

extern const plat::RES_DIALOG_ITEM kOkCancelItems[2];

#define HOLDRIX_DIALOG(id, caption, cx, cy, items) {id, caption, cx, cy, items, static_cast<int>(std::size(items))}
#define HOLDRIX_DIALOG_SET(name, table) \
    DIALOG_SET name() { return {table, static_cast<int>(std::size(table))}; }
