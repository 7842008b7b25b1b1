// The file imports that the download worker runs, as far as they are built: the Brevel
// import of a memory image, the sibling-monitor stream import and the RK450 card.
//   BrevelSourcePath       the file the Brevel import reads (the memory download sets it)
//   BrevelImport           1 done, -1 failure or refusal, 0 no memory
//   ImportVentrixFile      1, or -1
//   ImportRk450Card        1 done, 0 or -1 failure
//   ImportVentrixPatient   the sibling-monitor stream choice; 0 when nothing was chosen
// None of the three imports makes a recording yet: each says so and leaves its source as
// it was (the Brevel memory image stays as its 'F' file).
#pragma once

#include "holdrix/recordings/dated_name.h"

extern char BrevelSourcePath[kDownloadPathSize];

int BrevelImport();
int ImportVentrixFile();
int ImportRk450Card();
int ImportVentrixPatient();
