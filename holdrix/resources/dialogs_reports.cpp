// The dialogs of the reports: the print options, the print selection and the pages of the
// full disclosure.
#include <iterator>

#include "holdrix/resources/dialog_templates.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/messages.h"

using namespace plat;

namespace {

const RES_DIALOG kDialogs[] = {
    HOLDRIX_DIALOG(IDD_PRINT_OPTION_D, "Print Option", 280, 64, kOkCancelItems),
    HOLDRIX_DIALOG(IDD_PRINT_SELECTION, "Print Option", 280, 64, kOkCancelItems),
    HOLDRIX_DIALOG(IDD_FULL_DISCLOSURE_PAGES, "Full Disclosure", 280, 64, kOkCancelItems),
    HOLDRIX_DIALOG(IDD_STRIP_SAVE, "EKG mentés", 280, 64, kOkCancelItems),
};

}  // namespace

HOLDRIX_DIALOG_SET(ReportDialogs, kDialogs)
