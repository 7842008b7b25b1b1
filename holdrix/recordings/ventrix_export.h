// The admissions' export to the sibling monitor's exchange folder, until the file imports
// and exports are built.
//   ExportAdmissionsToVentrix   1 when exported; 0: nothing was written
#pragma once

int ExportAdmissionsToVentrix();
