// The dialogs of the analysis: the analysis progress dialog, the criterion dialogs and the
// event classification.
#include <iterator>

#include "holdrix/resources/dialog_templates.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/messages.h"

using namespace plat;

namespace {

// Lays out the analysis dialogs as constant tables and hands them out through AnalysisDialogs. The
// two criterion dialogs are built from shared macros, each expanding to a run of item rows, so a
// control changed in a macro changes in both. The item arrays feed kDialogs, which records each
// array's address and length, and the function at the end returns that table with its own length.
const RES_DIALOG_ITEM kAnalysis[] = {
    {kResStatic, IDC_ANAL_STAGE, "", 0, 10, 8, 200, 12, 0, 0},
    {kResStatic, IDC_ANAL_MINUTES, "", 0, 10, 24, 200, 12, 0, 0},
    {kResStatic, IDC_ANAL_SUM, "", 0, 10, 40, 200, 12, 0, 0},
    {kResStatic, IDC_ANAL_PERCENT, "", 0, 10, 56, 200, 12, 0, 0},
    {kResEdit, IDC_ANAL_VERSION, "", kResReadOnly, 10, 72, 200, 12, 40, 0},
    {kResButton, IDC_ANAL_BREAK, "BREAK Analysis", 0, 10, 92, 90, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 120, 92, 90, 16, 0, 0},
    {kResButton, IDC_ANAL_STARTED, "x", kResHidden, 0, 0, 1, 1, 0, 0},
};

// The criterion dialogs: a column of labelled drop-down lists, the three switches and the
// artefact percentages. Template 359 (QRS-MIX classification off) has the switches under the
// artefact rows, 745 above them.
#define CRITERION_COMBO(label, labelText, combo, y)                      \
    {kResStatic, label, labelText, kResRight, 8, (y) + 3, 66, 12, 0, 0}, \
    {kResComboBox, combo, "", 0, 80, y, 110, 16, 0, 0}
// The argument is the top of the first box, and the others follow at steps of 20: 28 gives 28, 48
// and 68. There is no trailing comma, because the commas between blocks stand where the macros are
// used. The doubled ampersand shows as a single one under the Windows label convention.
#define CRITERION_SWITCHES(y)                                                                          \
    {kResCheckBox, IDC_CRIT_PACEMAKER, "  pacemaker analysis", 0, 210, y, 200, 14, 0, 0},             \
    {kResCheckBox, IDC_CRIT_QRS_MIX, "  QRS-MIX classification", 0, 210, (y) + 20, 200, 14, 0, 0},    \
    {kResCheckBox, IDC_CRIT_PT_FILTER, "  intensive P- && T-wave filter", 0, 210, (y) + 40, 200, 14, 0, 0}
// The argument is the top of the "new" and "old" headings; the channel rows start 16 and 38 below
// it. This block and the switches both end 54 below their argument, so the two can trade places at
// 28 and 100 without overlap. A change in the height of either has to keep that fit.
#define CRITERION_ARTEFACTS(y)                                                                    \
    {kResStatic, 1136, "new", 0, 290, y, 40, 12, 0, 0},                                          \
    {kResStatic, 1135, "old", 0, 366, y, 40, 12, 0, 0},                                          \
    {kResStatic, 1127, "artef. ch1:", 0, 210, (y) + 19, 76, 12, 0, 0},                           \
    {kResEdit, IDC_CRIT_ARTEF1, "", kResReadOnly, 290, (y) + 16, 40, 16, 8, 0},                  \
    {kResButton, IDC_CRIT_TAKE1, "<<", 0, 334, (y) + 16, 28, 16, 0, 0},                          \
    {kResEdit, IDC_CRIT_ARTEF1_OLD, "", kResReadOnly, 366, (y) + 16, 40, 16, 8, 0},              \
    {kResStatic, 1131, "artef. ch2:", 0, 210, (y) + 41, 76, 12, 0, 0},                           \
    {kResEdit, IDC_CRIT_ARTEF2, "", kResReadOnly, 290, (y) + 38, 40, 16, 8, 0},                  \
    {kResButton, IDC_CRIT_TAKE2, "<<", 0, 334, (y) + 38, 28, 16, 0, 0},                          \
    {kResEdit, IDC_CRIT_ARTEF2_OLD, "", kResReadOnly, 366, (y) + 38, 40, 16, 8, 0}
// Eleven rows, 22 apart, from 28 to 248. The lists end at x 190, clear of the right-hand column,
// which starts at 210.
#define CRITERION_COMBOS                                                  \
    {kResStatic, 1211, "CRITERION", 0, 8, 6, 200, 14, 0, 0},              \
    CRITERION_COMBO(1107, "SVES:", IDC_CRIT_SVES, 28),                    \
    CRITERION_COMBO(1105, "SVT:", IDC_CRIT_SVT, 50),                      \
    CRITERION_COMBO(1106, "VES:", IDC_CRIT_VES, 72),                      \
    CRITERION_COMBO(1108, "VT:", IDC_CRIT_VT, 94),                        \
    CRITERION_COMBO(1109, "RonT:", IDC_CRIT_RONT, 116),                   \
    CRITERION_COMBO(1110, "ASY:", IDC_CRIT_ASY, 138),                     \
    CRITERION_COMBO(1111, "Long:", IDC_CRIT_LONG, 160),                   \
    CRITERION_COMBO(1112, "Brady:", IDC_CRIT_BRADY, 182),                 \
    CRITERION_COMBO(1113, "Elevatio:", IDC_CRIT_ELEVATION, 204),          \
    CRITERION_COMBO(1114, "Depressio:", IDC_CRIT_DEPRESSION, 226),        \
    CRITERION_COMBO(1126, "  QRS class:", IDC_CRIT_QRS_CLASS, 248)
// At y 262 the buttons lie below either arrangement of the right-hand blocks, which end at 154,
// and stay inside the dialog height of 292.
#define CRITERION_BUTTONS                                                 \
    {kResButton, IDOK, "OK", kResDefault, 250, 262, 70, 20, 0, 0},        \
    {kResButton, IDCANCEL, "Cancel", 0, 336, 262, 70, 20, 0, 0}

const RES_DIALOG_ITEM kCriterion[] = {CRITERION_COMBOS, CRITERION_SWITCHES(28), CRITERION_ARTEFACTS(100),
                                      CRITERION_BUTTONS};
// Holds the same controls and ids as kCriterion, so code that addresses items by id can serve
// both.
const RES_DIALOG_ITEM kCriterionMix[] = {CRITERION_COMBOS, CRITERION_ARTEFACTS(28), CRITERION_SWITCHES(100),
                                         CRITERION_BUTTONS};

// The macro takes the row count with std::size, so its last argument must be a true array of known
// length; a pointer would not compile. kOkCancelItems qualifies because its declaration gives the
// bound.
const RES_DIALOG kDialogs[] = {
    HOLDRIX_DIALOG(IDD_ANALYSIS, "Analysis", 220, 116, kAnalysis),
    HOLDRIX_DIALOG(IDD_EVENT_CLASSIFICATION, "Event Classification", 280, 64, kOkCancelItems),
    HOLDRIX_DIALOG(IDD_CRITERION_MIX, "CRITERION", 420, 292, kCriterionMix),
    HOLDRIX_DIALOG(IDD_CRITERION, "CRITERION", 420, 292, kCriterion),
};

}  // namespace

// Stands outside the unnamed namespace so that the function has the external linkage its header
// declares. The returned pointer stays valid for the whole run, as kDialogs has static storage.
HOLDRIX_DIALOG_SET(AnalysisDialogs, kDialogs)
