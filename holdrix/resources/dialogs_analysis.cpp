// The dialogs of the analysis: the analysis progress dialog, the criterion dialogs and the
// event classification.
#include <iterator>

#include "holdrix/resources/dialog_templates.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/messages.h"

using namespace plat;

namespace {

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

const RES_DIALOG kDialogs[] = {
    HOLDRIX_DIALOG(IDD_ANALYSIS, "Analysis", 220, 116, kAnalysis),
    HOLDRIX_DIALOG(IDD_EVENT_CLASSIFICATION, "Event Classification", 280, 64, kOkCancelItems),
    HOLDRIX_DIALOG(IDD_CRITERION_MIX, "Criterion", 280, 64, kOkCancelItems),
    HOLDRIX_DIALOG(IDD_CRITERION, "Criterion", 280, 64, kOkCancelItems),
};

}  // namespace

HOLDRIX_DIALOG_SET(AnalysisDialogs, kDialogs)
