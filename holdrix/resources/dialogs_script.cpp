// The dialogs of the script editor: the program list (3101) and a program's name (3102), the
// save choice (3103), a new user variable (3104), the function's titles (3105), a constant
// (3106) and the definitions of the display's plots (3107 to 3110).
#include <iterator>

#include "holdrix/resources/dialog_templates.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/messages.h"

using namespace plat;

namespace {

// A labelled field on row k of a column at x: its label, then an edit of `limit` characters
// or a check box (limit 0).
#define HX_PRG_EDIT(x, k, n, label, limit)                                                       \
    {kResStatic, IDC_LABEL, label, 0, (x), 12 + 22 * (k), 130, 12, 0, 0},                        \
    {kResEdit, IDC_PRG_FIELD + (n), "", 0, (x) + 134, 10 + 22 * (k), 90, 14, (limit), 0}
// The label belongs to the check box itself, so no separate static is needed. It takes its id from
// the same IDC_PRG_FIELD run as the edits, so n must not repeat within a dialog. Its width of 224
// equals an edit row's 134 + 90, which keeps the columns even.
#define HX_PRG_CHECK(x, k, n, label) \
    {kResCheckBox, IDC_PRG_FIELD + (n), label, 0, (x), 10 + 22 * (k), 224, 14, 0, 0}

// The function name, axis names and dimensions that head the scatter and bar definitions.
#define HX_PRG_PLOT_TEXTS                                \
    HX_PRG_EDIT(10, 0, 0, "Function name:", 8),          \
    HX_PRG_EDIT(10, 1, 1, "X axis name:", 8),            \
    HX_PRG_EDIT(10, 2, 2, "Y axis name:", 8),            \
    HX_PRG_EDIT(10, 3, 3, "X axis dimension:", 8),       \
    HX_PRG_EDIT(10, 4, 4, "Y axis dimension:", 8)

// The list takes the id of field 0, though it is no edit. New has an id of its own, so the caller
// can tell it from OK, which stands for the selected program.
const RES_DIALOG_ITEM kProgramList[] = {
    {kResListBox, IDC_PRG_FIELD, "", 0, 10, 10, 180, 150, 0, 0},
    {kResButton, IDOK, "OK", kResDefault, 200, 10, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 200, 32, 60, 16, 0, 0},
    {kResButton, IDC_PRG_NEW, "New", 0, 200, 70, 60, 16, 0, 0},
};

// The [12] in the label and the edit's limit of 12 state the same rule; change them together.
const RES_DIALOG_ITEM kProgramName[] = {
    {kResStatic, IDC_LABEL, "Enter the program name[12]:", 0, 10, 12, 170, 12, 0, 0},
    {kResEdit, IDC_PRG_FIELD, "", 0, 184, 10, 100, 14, 12, 0},
    {kResButton, IDOK, "OK", kResDefault, 60, 36, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 170, 36, 60, 16, 0, 0},
};

// The box's caption stands on its first line, as the message boxes show theirs.
const RES_DIALOG_ITEM kSaveChoice[] = {
    {kResStatic, IDC_CAPTION_TEXT, "Saveing", 0, 10, 8, 300, 14, 0, 0},
    {kResStatic, IDC_LABEL, "Save the program under its name, or under a new one?", 0, 10, 26, 300, 14, 0, 0},
    {kResButton, IDOK, "Save", kResDefault, 45, 48, 70, 16, 0, 0},
    {kResButton, IDC_PRG_SAVE_AS, "Save As", 0, 125, 48, 70, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 205, 48, 70, 16, 0, 0},
};

// Field 0 is the name, 1 the size and 2 the type: a clear box means Integer, as its label says.
// Row 2 ends at 68, above the buttons at 80.
const RES_DIALOG_ITEM kUserVariable[] = {
    HX_PRG_EDIT(10, 0, 0, "Name:", 20),
    HX_PRG_EDIT(10, 1, 1, "Size:", 6),
    HX_PRG_CHECK(10, 2, 2, "Double      (default: Integer)"),
    {kResButton, IDOK, "OK", kResDefault, 40, 80, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 140, 80, 60, 16, 0, 0},
};

// Two fields of ten characters, numbered 0 and 1 in the order of the title lines.
const RES_DIALOG_ITEM kFunctionTitles[] = {
    HX_PRG_EDIT(10, 0, 0, "1. line of title:", 10),
    HX_PRG_EDIT(10, 1, 1, "2. line of title:", 10),
    {kResButton, IDOK, "OK", kResDefault, 40, 58, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 140, 58, 60, 16, 0, 0},
};

// Eleven characters are enough for the longest 32-bit integer, -2147483648.
const RES_DIALOG_ITEM kConstValue[] = {
    HX_PRG_EDIT(10, 0, 0, "Enter the (i)Const value:", 11),
    {kResButton, IDOK, "OK", kResDefault, 40, 36, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 140, 36, 60, 16, 0, 0},
};

// Field 0 is an edit and field 1 a check box, so the two are read in different ways although their
// ids are neighbours.
const RES_DIALOG_ITEM kLegend[] = {
    HX_PRG_EDIT(10, 0, 0, "Maximal value:", 9),
    HX_PRG_CHECK(10, 1, 1, "Autorange:"),
    {kResButton, IDOK, "OK", kResDefault, 40, 58, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 140, 58, 60, 16, 0, 0},
};

// Field numbers run down the left column and then the right, so they are not screen rows. The
// warning takes row 2 of the right column, which is why field 9 starts on row 3. It is only a
// text: 30 units of 6 pixels give 180 and just meet it, 40 units of 5 pixels give 200 and do not.
const RES_DIALOG_ITEM kScatter[] = {
    HX_PRG_PLOT_TEXTS,
    HX_PRG_EDIT(10, 5, 5, "Number of X units:", 9),
    HX_PRG_EDIT(10, 6, 6, "Number of Y units:", 9),
    HX_PRG_EDIT(250, 0, 7, "Pixels of an X unit:", 9),
    HX_PRG_EDIT(250, 1, 8, "Pixels of a Y unit:", 9),
    {kResStatic, IDC_LABEL, "Warning: (unit * pixel) <= 180 !!!", 0, 250, 56, 224, 12, 0, 0},
    HX_PRG_EDIT(250, 3, 9, "Value of X origin:", 9),
    HX_PRG_EDIT(250, 4, 10, "Value of Y origin:", 9),
    HX_PRG_EDIT(250, 5, 11, "Maximum of X value:", 9),
    HX_PRG_EDIT(250, 6, 12, "Maximum of Y value:", 9),
    HX_PRG_CHECK(10, 8, 13, "Calculate regression:"),
    HX_PRG_EDIT(10, 9, 14, "Name of value_1:", 5),
    HX_PRG_EDIT(250, 9, 15, "Name of value_2:", 5),
    {kResButton, IDOK, "OK", kResDefault, 130, 236, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 290, 236, 60, 16, 0, 0},
};

// Fields 0 to 5 mean the same as in kScatter, but from 6 on the numbers part: 6 is the X origin
// here and the number of Y units there, and 9 is a check box here and an edit there. Code that
// reads one dialog cannot be reused for the other past field 5.
const RES_DIALOG_ITEM kBar[] = {
    HX_PRG_PLOT_TEXTS,
    HX_PRG_EDIT(10, 5, 5, "Number of X units:", 9),
    HX_PRG_EDIT(10, 6, 6, "Value of X origin:", 9),
    HX_PRG_EDIT(250, 0, 7, "Value of an X unit:", 9),
    HX_PRG_EDIT(250, 1, 8, "Step of X grid:", 9),
    HX_PRG_CHECK(250, 2, 9, "Autoscale:"),
    HX_PRG_EDIT(250, 3, 10, "Maximum of Y value:", 9),
    HX_PRG_EDIT(250, 4, 11, "Value of Y origin:", 9),
    HX_PRG_EDIT(250, 5, 12, "Name of value_1:", 5),
    HX_PRG_EDIT(250, 6, 13, "Name of value_2:", 5),
    {kResButton, IDOK, "OK", kResDefault, 130, 170, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 290, 170, 60, 16, 0, 0},
};

// One curve's column: Y axis name, dimension, origin, maximum and autoscale.
#define HX_PRG_CURVE(x, c)                                       \
    HX_PRG_EDIT(x, 1, 5 * (c), "Y axis name:", 8),               \
    HX_PRG_EDIT(x, 2, 5 * (c) + 1, "Y axis dimension:", 8),      \
    HX_PRG_EDIT(x, 3, 5 * (c) + 2, "Value of Y origin:", 9),     \
    HX_PRG_EDIT(x, 4, 5 * (c) + 3, "Maximum of Y value:", 9),    \
    HX_PRG_CHECK(x, 5, 5 * (c) + 4, "Autoscale:")

// Each curve owns five fields from 5 * c on: R has 0 to 4, G 5 to 9 and B 10 to 14, so the Y
// maximum of G is field 5 + 3 = 8. The curve rows start at 1 because row 0 holds the letter
// headings.
const RES_DIALOG_ITEM kTrend[] = {
    {kResStatic, IDC_LABEL, "R", kResCentre, 10, 12, 224, 12, 0, 0},
    {kResStatic, IDC_LABEL, "G", kResCentre, 250, 12, 224, 12, 0, 0},
    {kResStatic, IDC_LABEL, "B", kResCentre, 490, 12, 224, 12, 0, 0},
    HX_PRG_CURVE(10, 0),
    HX_PRG_CURVE(250, 1),
    HX_PRG_CURVE(490, 2),
    {kResButton, IDOK, "OK", kResDefault, 250, 150, 60, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 410, 150, 60, 16, 0, 0},
};

// The widths follow from the columns: one ends at x + 224, so columns at 10, 250 and 490 end at
// 234, 474 and 714, and the dialogs are 244, 484 and 724 wide. A further column or row needs the
// size here changed by hand.
const RES_DIALOG kDialogs[] = {
    HOLDRIX_DIALOG(IDD_PRG_LIST, "Program List", 272, 170, kProgramList),
    HOLDRIX_DIALOG(IDD_PRG_NAME, "Program Name", 294, 62, kProgramName),
    HOLDRIX_DIALOG(IDD_PRG_SAVE, "Saveing", 320, 74, kSaveChoice),
    HOLDRIX_DIALOG(IDD_PRG_VARIABLE, "Insert User Variable", 244, 106, kUserVariable),
    HOLDRIX_DIALOG(IDD_PRG_TITLES, "Save the Function", 244, 84, kFunctionTitles),
    HOLDRIX_DIALOG(IDD_PRG_CONST, "(i)Const value", 244, 62, kConstValue),
    HOLDRIX_DIALOG(IDD_PRG_LEGEND, "Scatter Legend", 244, 84, kLegend),
    HOLDRIX_DIALOG(IDD_PRG_SCATTER, "Scatter Display", 484, 262, kScatter),
    HOLDRIX_DIALOG(IDD_PRG_BAR, "Bar Display", 484, 196, kBar),
    HOLDRIX_DIALOG(IDD_PRG_TREND, "Trend Display", 724, 176, kTrend),
};

}  // namespace

// Only the dialogs listed in kDialogs reach the set, so a new item array also needs its row there.
HOLDRIX_DIALOG_SET(ScriptDialogs, kDialogs)
