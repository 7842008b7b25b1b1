// The patient of a recording as the admission dialogs write it: the 102-byte patient
// identity block in the header (from offset 24; its first byte, the header's byte 24, is 0)
// and the 6,103-byte admission table at file offset 1264.
//   kPatientIdBlockSize, kPatientIdBlockOffset
//   WriteRecordingPatient   the block and/or the table into a recording, whole or not at all
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kPatientIdBlockSize = 102;
constexpr long kPatientIdBlockOffset = 24;

// Writes `block` (when not null) into the header and `table` (when not null) at 1264. With
// `viaWorkingFiles` the open record's working files take the write when they hold the
// recording; otherwise a whole copy of the file is changed and renamed over it, so a failure
// leaves the recording as it was. 1 when written; 0 when the file cannot be opened, is too
// short to hold its admission table, or a write fails.
int WriteRecordingPatient(const char* path, const std::uint8_t* block, const std::uint8_t* table, bool viaWorkingFiles);
