// The admissions' export to the sibling monitor: the admission just stored is copied into
// "adm\adm-vtx4\" of the base folder, exports older than three days are deleted, and the
// Ventrix folder's "adm\adm_x.idx" lists what is left (u32 count, then 191 bytes an export:
// the identity block of its table and the 14 bytes at table offset 5,904).
//   ExportAdmissionsToVentrix   1 after a complete export; 0 when the service information
//                               can't be read, names no Ventrix path or its test fails; -1
//                               after any later failure (said and journalled)
#pragma once

int ExportAdmissionsToVentrix();
