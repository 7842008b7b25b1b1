// ExportAdmissionsToVentrix: no exchange folder is written yet; the export fails and changes
// nothing.
#include "holdrix/recordings/ventrix_export.h"

int ExportAdmissionsToVentrix() { return 0; }
