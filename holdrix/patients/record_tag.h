// Giving a recording its patient's name (and ID) in the header's patient texts, through
// WritePatientIdBlock (a recorder file of the file import, "*.f??", in its recording header,
// where the file import's list reads it); the other texts stay, the hide mark is cleared. For
// the tools and the demo, whose recordings come without a patient and so would not be listed.
//   TagRecordingPatient   1, or 0 when the header cannot be read or written
//   RecordingListed       true when the header names a patient and is not hidden
//   TaggedRecordingHeader the first 126 bytes of a recording ('X') as the tag would leave them
//                         (false when they cannot be read): for a tool that names the copy it
//                         makes as it makes it
#pragma once

#include <cstdint>

constexpr int kTaggedHeaderSize = 126;

bool TaggedRecordingHeader(const char* path, const char* nameUtf8, const char* idUtf8,
                           std::uint8_t header[kTaggedHeaderSize]);
int TagRecordingPatient(const char* path, const char* nameUtf8, const char* idUtf8);
bool RecordingListed(const char* path);
