// What the signal stream's writer, reader and handle calls share.
//   CreateForWriting          a new stream appended to a written record
//   FlushPending              codes and appends the pending frames as one data block
//   CloseWritten              the last block, the close block and "MaxObservedError"
//   OpenForReading            a stream of a record opened for reading
//   CloseRead                 closes its "Info" stream
//   FreeSignalStream          frees the coder and the handle
#pragma once

#include "wavrec/signal_stream.h"

namespace wavrec {

WavrecSignalStream* CreateForWriting(WavrecRecord* record, const char* name, const SignalParameters& parameters,
                                     uint8_t flags);
bool FlushPending(WavrecSignalStream* stream);
bool CloseWritten(WavrecSignalStream* stream);

WavrecSignalStream* OpenForReading(WavrecRecord* record, const char* name, uint8_t flags);
void CloseRead(WavrecSignalStream* stream);

void FreeSignalStream(WavrecSignalStream* stream);

}  // namespace wavrec
