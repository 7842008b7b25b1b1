// Whether this run of the program did the work it was asked for.
//   NoteRunFailure / RunFailed / ResetRunOutcome
// Work that fails where the operator asked for it (a report print that left no file) is said
// where it fails and noted here; the program's exit code then tells whoever started the run,
// a script or a batch, that it did not do its job.
#pragma once

void NoteRunFailure();
bool RunFailed();
void ResetRunOutcome();  // at start-up
