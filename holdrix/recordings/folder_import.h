// The folder import: every recorder file ("????????.f??") of the import folder goes through
// the file-import road (code 44), one a turn of the main window's message loop; after each
// file command 2429 is posted for the next. A file that is not imported (its header can't be
// read, its import fails or is cancelled) does not end the loop: it is listed and the next
// file is taken.
//   ImportFirstRecordFile   starts the loop: 1 the first file's import was started; 0 no
//                           folder, no matching file, the file does not open or the import was
//                           not started; -1 the file's header can't be read
//   ImportNextRecordFile    command 2429: the same for the next file; 0 at the end (the search
//                           is closed)
//   CurrentImportFile       the file being imported
//   ImportRunning           1 while a file's import is being started
//   ImportFailedFiles       the files of the running loop that were not imported, in order
//   ImportPartFiles         those imported in part (cut short, or with minutes that cannot
//                           be read), with what the import said of each
#pragma once

#include <string>
#include <vector>

extern char CurrentImportFile[400];
extern int ImportRunning;
extern std::vector<std::string> ImportFailedFiles;
extern std::vector<std::string> ImportPartFiles;

int ImportFirstRecordFile();
int ImportNextRecordFile();
