// Giving a recording its patient's name (and ID) in the header's patient texts, through
// WritePatientIdBlock; the other texts stay, the hide mark is cleared. For the tools and the
// demo, whose recordings come without a patient and so would not be listed.
//   TagRecordingPatient   1, or 0 when the header cannot be read or written
//   RecordingListed       true when the header names a patient and is not hidden
#pragma once

int TagRecordingPatient(const char* path, const char* nameUtf8, const char* idUtf8);
bool RecordingListed(const char* path);
