// The dialogs of the recordings: the recorder types of Read Recorder,
// the data source of Import and Read Data.
#include <iterator>

#include "holdrix/resources/dialog_templates.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/ui/messages.h"

using namespace plat;

namespace {

// The recorder types of Read Recorder: each button ends the dialog with its own id.
const RES_DIALOG_ITEM kRecorderType[] = {
    {kResButton, 6, "CVR-5", 0, 10, 8, 90, 16, 0, 0},     {kResButton, 7, "CVR-4", 0, 110, 8, 90, 16, 0, 0},
    {kResButton, 8, "Brevel", 0, 10, 28, 90, 16, 0, 0},   {kResButton, 9, "RK-450", 0, 110, 28, 90, 16, 0, 0},
    {kResButton, 10, "OKA-I", 0, 10, 48, 90, 16, 0, 0},   {kResButton, 11, "Tamsel", 0, 110, 48, 90, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 60, 72, 90, 16, 0, 0},
};

// The data source of Import: the sibling monitor (5) or a file (6).
const RES_DIALOG_ITEM kDataSource[] = {
    {kResButton, 5, "Ventrix", 0, 10, 8, 90, 16, 0, 0},
    {kResButton, 6, "File", 0, 110, 8, 90, 16, 0, 0},
    {kResButton, IDCANCEL, "Cancel", 0, 60, 32, 90, 16, 0, 0},
};

const RES_DIALOG kDialogs[] = {
    HOLDRIX_DIALOG(IDD_RECORDER_TYPE, "READ RECORDER", 210, 94, kRecorderType),
    HOLDRIX_DIALOG(IDD_DATA_SOURCE, "Import", 210, 54, kDataSource),
    HOLDRIX_DIALOG(IDD_READ_DATA, "Read Data", 280, 64, kOkCancelItems),
};

}  // namespace

HOLDRIX_DIALOG_SET(RecordingDialogs, kDialogs)
