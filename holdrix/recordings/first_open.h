// Marking a recording at its first open, with the patient-ID dialog, and stamping the
// date it was opened.
//   FirstOpenRecord        state byte 'Q' ('R' for '*'), patient identity through dialog 759
//   StampRecordOpenDate    the open date in the summary head
//   PatientIdDialogRunner  the one dialog step (dialog 759, "PATIENT ID") behind a pointer
#pragma once

#include <cstdint>

// Runs dialog 759 on the 177-byte identity block; 1 when it ended with OK. The program's
// runner shows the dialog through RunDialog (the automation answers it headless); tests
// may put another runner in its place.
using PatientIdDialogRunner = int (*)(std::uint8_t* identity);
extern PatientIdDialogRunner RunPatientIdDialog;

int FirstOpenRecord(const char* path, bool askPatientId);
int StampRecordOpenDate(const char* path);
