// The archive database's own journal: one file per day of the month beside the program's
// folder ("..\journal\<host>_<station>_DD.jrn"), a line for every step, statement and error.
//   JournalSetPath     working directory and name give the journal base
//   JournalOpenDay     makes today's file current; a file of today's name left from another
//                      day is deleted first
//   Journal            one line "MM-DD hh:mm:ss text --- detail \n" (universal time); a nonzero
//                      show flag also shows the line in a box titled "db_if / Journal"
//   JournalPath        the current file's path (empty before JournalOpenDay)
//   SetDbMessageBox    the box the layer shows (the program's message box by default)
// Lines of different threads never interleave: each line is appended under one lock with
// a single write. A file that cannot be opened is reported in a box once per run.
#pragma once

#include <string>

void JournalSetPath(const char* workingDir, const char* name);
void JournalOpenDay();
int Journal(const char* text, const char* detail, int show);
std::string JournalPath();

// Shows `text` under `caption` with an OK button and returns the answer (1 = OK).
using DbMessageBoxFunction = int (*)(const char* text, const char* caption);
void SetDbMessageBox(DbMessageBoxFunction function);
int DbMessageBox(const char* text, const char* caption);
