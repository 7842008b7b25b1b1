// Test support: the shell of a signal stream (descriptor, parameter block, close block) made
// through the record's own block writer, so annotation streams can hang under it.
//   BeginSignalStream, EndSignalStream      a signal stream being written
//   OpenSignalShell, CloseSignalShell       a signal stream of a record opened for reading
//   WriteSampleRecord                       a record with signal "default", its "Info" and "Events"
#pragma once

#include "wavrec/include/wavrec.h"

#include <cstdint>
#include <string>

namespace wavtest {

WavrecSignalStream* BeginSignalStream(WavrecRecord* record, const char* name);
// Appends the close block (length, number of annotation streams) and frees the handle.
bool EndSignalStream(WavrecSignalStream* signal, uint32_t length);

WavrecSignalStream* OpenSignalShell(WavrecRecord* record, const char* name);
void CloseSignalShell(WavrecSignalStream* signal);

// A record with one signal stream "default" whose "Info" holds "SignalCreator=Holter 3" and
// "SignalCreatorSN=SN-0042", and an annotation stream "Events" with event_count annotations
// (sample i * 7, type 1 + i % 41, text "event i" every third one). Returns false on a failure.
bool WriteSampleRecord(const std::string& path, uint32_t event_count);

}  // namespace wavtest
