// The archive read-back's dialogs: the record filter 773, the database list 774 and the
// waiting dialog 779.
#include <iterator>

#include "holdrix/resources/dialog_templates.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/messages.h"

using namespace plat;

namespace {

// The yyyy, mm and dd captions, the From edits and the To edits share the columns x 54, 96 and
// 138, so moving a column means changing four rows. The ninth value of the date edits, 4, 2 and 2,
// matches the digits those captions ask for.
const RES_DIALOG_ITEM kRecordFilter[] = {
    {kResStatic, IDC_FILTER_NAME_LABEL, "Name:", 0, 10, 12, 40, 12, 0, 0},
    {kResEdit, IDC_FILTER_NAME, "", 0, 54, 10, 200, 14, 40, 0},
    {kResStatic, IDC_FILTER_YEAR_LABEL, "yyyy", 0, 54, 30, 36, 12, 0, 0},
    {kResStatic, IDC_FILTER_MONTH_LABEL, "mm", 0, 96, 30, 36, 12, 0, 0},
    {kResStatic, IDC_FILTER_DAY_LABEL, "dd", 0, 138, 30, 36, 12, 0, 0},
    {kResStatic, IDC_FILTER_FROM_LABEL, "From:", 0, 10, 46, 40, 12, 0, 0},
    {kResEdit, IDC_FROM_YEAR, "", 0, 54, 44, 36, 14, 4, 0},
    {kResEdit, IDC_FROM_MONTH, "", 0, 96, 44, 36, 14, 2, 0},
    {kResEdit, IDC_FROM_DAY, "", 0, 138, 44, 36, 14, 2, 0},
    {kResStatic, IDC_FILTER_YEAR_LABEL_2, "yyyy", 0, 54, 64, 36, 12, 0, 0},
    {kResStatic, IDC_FILTER_MONTH_LABEL_2, "mm", 0, 96, 64, 36, 12, 0, 0},
    {kResStatic, IDC_FILTER_DAY_LABEL_2, "dd", 0, 138, 64, 36, 12, 0, 0},
    {kResStatic, IDC_FILTER_TO_LABEL, "To:", 0, 10, 80, 40, 12, 0, 0},
    {kResEdit, IDC_TO_YEAR, "", 0, 54, 78, 36, 14, 4, 0},
    {kResEdit, IDC_TO_MONTH, "", 0, 96, 78, 36, 14, 2, 0},
    {kResEdit, IDC_TO_DAY, "", 0, 138, 78, 36, 14, 2, 0},
    {kResCheckBox, IDC_FILTER_BY_TIME, "List of Time", 0, 54, 100, 200, 14, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 60, 124, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 150, 124, 60, 16, 0, 0},
};

// The list gets no lines and the dialog no title here; both have to be supplied at run time.
const RES_DIALOG_ITEM kArchiveList[] = {
    {kResListBox, IDC_ARCHIVE_LIST, "", 0, 10, 10, 560, 180, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 190, 200, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 330, 200, 60, 16, 0, 0},
};

// Caption, message and even the OK button start without text, so whoever opens this dialog must
// fill all three. There is no Cancel button to press.
const RES_DIALOG_ITEM kDbWait[] = {
    {kResStatic, IDC_CAPTION_TEXT, "", kResCentre, 10, 8, 200, 14, 0, 0},
    {kResStatic, IDC_MESSAGE_TEXT, "", kResCentre, 10, 26, 200, 24, 0, 0},
    {kResButton, IDOK, "", kResDefault, 70, 56, 80, 16, 0, 0},
};

// Each width and height must enclose its items: the list ends at 10 + 560 = 570 inside 580.
const RES_DIALOG kDialogs[] = {
    HOLDRIX_DIALOG(IDD_RECORD_FILTER, "Record Filter", 280, 150, kRecordFilter),
    HOLDRIX_DIALOG(IDD_ARCHIVE_LIST, "", 580, 226, kArchiveList),
    HOLDRIX_DIALOG(IDD_DB_WAIT, "", 220, 80, kDbWait),
};

}  // namespace

// Stands outside the unnamed namespace because kDialogs itself cannot be named from another source
// file.
HOLDRIX_DIALOG_SET(ArchiveDialogs, kDialogs)
