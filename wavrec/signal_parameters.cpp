// Codecs of a signal stream's parameter block and close block.
//   EncodeSignalParameters, DecodeSignalParameters, EncodeSignalClose, DecodeSignalClose
#include "wavrec/signal_parameters.h"

#include "wavrec/record_layout.h"

namespace wavrec {

// Converts the parameter block and the close payload field by field at fixed offsets, so struct
// padding never reaches the file. Each encoder and its decoder must keep the same offsets.
void EncodeSignalParameters(const SignalParameters& p, uint8_t out[kSignalParametersSize]) {
    PutU32(out + 0, p.rate_x65536);
    out[4] = p.resolution;
    out[5] = p.channels;
    PutU32(out + 6, p.method);
    PutU32(out + 10, p.max_error);
    PutU32(out + 14, p.max_bytes);
    PutU32(out + 18, p.max_samples);
}

bool DecodeSignalParameters(const uint8_t* in, size_t size, SignalParameters& p) {
    // Tested before any read, so a wrong size leaves p unchanged.
    if (size != kSignalParametersSize) return false;
    p.rate_x65536 = GetU32(in + 0);
    p.resolution = in[4];
    p.channels = in[5];
    p.method = GetU32(in + 6);
    p.max_error = GetU32(in + 10);
    p.max_bytes = GetU32(in + 14);
    p.max_samples = GetU32(in + 18);
    return true;
}

// RebuildTail in the repair writes this same layout with its own code, so the two must change
// together.
void EncodeSignalClose(uint32_t length, uint16_t annotation_streams, uint8_t out[kSignalCloseSize]) {
    PutU32(out, length);
    PutU16(out + 4, annotation_streams);
}

bool DecodeSignalClose(const uint8_t* in, size_t size, uint32_t& length, uint16_t& annotation_streams) {
    // On a wrong size both outputs keep their earlier values.
    if (size != kSignalCloseSize) return false;
    length = GetU32(in);
    annotation_streams = GetU16(in + 4);
    return true;
}

}  // namespace wavrec
