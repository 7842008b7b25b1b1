// Test support: signal streams for annotation streams to hang under (one channel of 12 bits at
// 250 samples a second, made and opened by the library's own signal stream calls).
//   BeginSignalStream, EndSignalStream      a signal stream being written
//   OpenSignalShell, CloseSignalShell       a signal stream of a record opened for reading
//   WriteSampleRecord                       a record with signal "default", its "Info" and "Events"
#pragma once

#include "wavrec/include/wavrec.h"

#include <cstdint>
#include <string>

namespace wavtest {

WavrecSignalStream* BeginSignalStream(WavrecRecord* record, const char* name);
// Closes the stream; false when that fails or its length is not the one given.
bool EndSignalStream(WavrecSignalStream* signal, uint32_t length);

WavrecSignalStream* OpenSignalShell(WavrecRecord* record, const char* name);
void CloseSignalShell(WavrecSignalStream* signal);

// A record with one signal stream "default" whose "Info" holds "SignalCreator=Holter 3" and
// "SignalCreatorSN=SN-0042", and an annotation stream "Events" with event_count annotations
// (sample i * 7, type 1 + i % 41, text "event i" every third one). Returns false on a failure.
bool WriteSampleRecord(const std::string& path, uint32_t event_count);

}  // namespace wavtest
