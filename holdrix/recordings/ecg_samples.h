// Sample access for the review side: one lead of a recording over any window, in either
// storage form, with a square-wave pattern where the window passes the recorded signal.
//   ReadEcgSamples      the window [from, to) of one lead into a buffer
//   FreeBlockIndex      drops the kept block index (the record changes)
//   RecordedSamples     how many samples a lead of the recording holds (whole minutes)
//   GetSignalLength     the length of the signal data of an open recording
//   EcgSampleIndexBuilds   how often the kept index was built (for tests)
//
// Values: plain form 2 x the stored value (255 zero line -> 510), a minute without signal
// 512 +20/-20 in alternate 25-sample groups; compressed form 2 x the decoded value, a
// minute without signal 531/491 in alternate groups. The kept index belongs to the UI
// thread; the analysis worker builds its own.
#pragma once

#include <cstdint>

#include "holdrix/base/file_layer.h"

// Writes the samples from (inclusive) to (exclusive) of lead 0..2 into buffer, which must
// hold to - from values; returns how many it wrote. 0 when from is negative or above to,
// the lead is above 2, or the recording cannot be opened or a buffer allocated.
int ReadEcgSamples(const char* recording, int lead, std::uint16_t* buffer, long from, long to);
void FreeBlockIndex();
// Samples per lead up to the end of the recorded minutes: a window from there on holds only
// the pattern. -1 when the recording's block index can't be had.
long RecordedSamples(const char* recording);
// -1 after "ih_ptr malloc error!" under "ERROR"; the file position is restored.
long GetSignalLength(FileHandle handle);
int EcgSampleIndexBuilds();
