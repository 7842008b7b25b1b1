// The frame's dialogs: the message boxes 277, 262 and 287, the print and copy progress dialogs,
// the database check, the service password and the port address.
#include <iterator>

#include "holdrix/resources/dialog_templates.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/messages.h"

using namespace plat;

// Also used by the patients' dialog table, so it stays outside the unnamed namespace. A const
// array has internal linkage unless an extern declaration comes first, so its header must stay
// included; the bound 2 has to follow the number of items.
const RES_DIALOG_ITEM kOkCancelItems[2] = {
    {kResButton, IDOK, "OK", kResDefault, 70, 40, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 150, 40, 60, 16, 0, 0},
};

namespace {

// Caption and message are blank and filled per use; their ids and places are the same in the next
// two boxes.
const RES_DIALOG_ITEM kMessageOne[] = {
    {kResStatic, IDC_CAPTION_TEXT, "", 0, 10, 8, 260, 14, 0, 0},
    {kResStatic, IDC_MESSAGE_TEXT, "", 0, 10, 26, 260, 40, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 110, 74, 60, 16, 0, 0},
};

// Differs from the single-button box in its button row alone.
const RES_DIALOG_ITEM kMessageTwo[] = {
    {kResStatic, IDC_CAPTION_TEXT, "", 0, 10, 8, 260, 14, 0, 0},
    {kResStatic, IDC_MESSAGE_TEXT, "", 0, 10, 26, 260, 40, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 70, 74, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 150, 74, 60, 16, 0, 0},
};

// Three answers come back under three ids: Save is IDOK, Discard has its own id and Cancel is
// IDCANCEL.
const RES_DIALOG_ITEM kMessageSave[] = {
    {kResStatic, IDC_CAPTION_TEXT, "", 0, 10, 8, 260, 14, 0, 0},
    {kResStatic, IDC_MESSAGE_TEXT, "", 0, 10, 26, 260, 40, 0, 0},
    {kResButton, IDOK, "Save", kResDefault, 30, 74, 60, 16, 0, 0},
    {kResButton, IDC_MESSAGE_DISCARD, "Discard", 0, 110, 74, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 190, 74, 60, 16, 0, 0},
};

// Shares the caption and message ids with the message boxes, in a narrower frame.
const RES_DIALOG_ITEM kDbCheck[] = {
    {kResStatic, IDC_CAPTION_TEXT, "", 0, 10, 8, 200, 14, 0, 0},
    {kResStatic, IDC_MESSAGE_TEXT, "", 0, 10, 26, 200, 24, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 80, 56, 60, 16, 0, 0},
};

// Has no button at all, and the bar is owner-drawn, so it shows nothing until its owner paints it.
const RES_DIALOG_ITEM kCopyProgress[] = {
    {kResStatic, IDC_HEADING, "FILE COPY", 0, 10, 8, 200, 12, 0, 0},
    {kResStatic, IDC_COPY_BAR, "", kResOwnerDraw, 10, 26, 200, 12, 0, 0},
    {kResStatic, IDC_COPY_TEXT, "", 0, 10, 44, 200, 12, 0, 0},
};

// Cancel is the one button; heading and both text lines start blank.
const RES_DIALOG_ITEM kPrintProgress[] = {
    {kResStatic, IDC_HEADING, "", 0, 10, 8, 200, 12, 0, 0},
    {kResStatic, IDC_PRINT_TEXT_1, "", 0, 10, 24, 200, 12, 0, 0},
    {kResStatic, IDC_PRINT_TEXT_2, "", 0, 10, 40, 200, 12, 0, 0},
    {kResStatic, IDC_PERCENT_BAR, "", kResOwnerDraw, 10, 56, 200, 12, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 75, 74, 60, 16, 0, 0},
};

// One array per id; the three message boxes keep one size, 280 by 98, because their buttons all
// end at y 90.
const RES_DIALOG kDialogs[] = {
    HOLDRIX_DIALOG(IDD_MESSAGE_TWO, "", 280, 98, kMessageTwo),
    HOLDRIX_DIALOG(IDD_PRINT_PROGRESS, "", 220, 98, kPrintProgress),
    HOLDRIX_DIALOG(IDD_MESSAGE_ONE, "", 280, 98, kMessageOne),
    HOLDRIX_DIALOG(IDD_MESSAGE_SAVE, "", 280, 98, kMessageSave),
    HOLDRIX_DIALOG(IDD_COPY_PROGRESS, "", 220, 64, kCopyProgress),
    HOLDRIX_DIALOG(IDD_DB_CHECK, "", 220, 80, kDbCheck),
};

}  // namespace

// Makes the table reachable from outside; kDialogs repeats as a name in other files without a
// clash.
HOLDRIX_DIALOG_SET(FrameDialogs, kDialogs)
