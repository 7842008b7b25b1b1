// Test support: signal streams under test and a sample record.
//   BeginSignalStream, EndSignalStream, OpenSignalShell, CloseSignalShell, WriteSampleRecord
#include "signal_shell.h"

#include <cstdio>

namespace wavtest {

// Builds small records for tests that need an annotation stream to hang somewhere.
// WriteSampleRecord opens a record, gets its signal stream from BeginSignalStream, hangs two
// annotation streams under it and closes everything from the innermost handle outwards. Results
// gather in one flag, so a failed write still runs through the closes.
WavrecSignalStream* BeginSignalStream(WavrecRecord* record, const char* name) {
    return WAVREC_SignalStreamCreate(record, name, 250u << 16, 12, 1, 0, 0, 0, 0, WAVREC_WRITE | WAVREC_CREATE);
}

// The length is read first because the close ends the handle. A wrong length still closes the
// stream and shows in the result alone.
bool EndSignalStream(WavrecSignalStream* s, uint32_t length) {
    const bool same = WAVREC_SignalStreamLength(s) == length;
    return WAVREC_SignalStreamClose(s) == 0 && same;
}

WavrecSignalStream* OpenSignalShell(WavrecRecord* record, const char* name) {
    return WAVREC_SignalStreamOpen(record, name, WAVREC_READ);
}

void CloseSignalShell(WavrecSignalStream* s) { WAVREC_SignalStreamClose(s); }

bool WriteSampleRecord(const std::string& path, uint32_t event_count) {
    WavrecRecord* record = WAVREC_RecordOpen(path.c_str(), WAVREC_WRITE | WAVREC_CREATE);
    if (record == nullptr) return false;
    bool ok = true;
    WavrecSignalStream* signal = BeginSignalStream(record, "default");
    if (signal == nullptr) {
        WAVREC_RecordClose(record);
        return false;
    }
    WavrecAnnotationStream* info = WAVREC_AnnotationStreamOpen(signal, "Info", WAVREC_WRITE | WAVREC_CREATE);
    ok = ok && info != nullptr;
    ok = ok && WAVREC_AnnotationStreamWriteProfileString(info, "SignalCreator", "Holter 3", 0) != 0;
    ok = ok && WAVREC_AnnotationStreamWriteProfileString(info, "SignalCreatorSN", "SN-0042", 0) != 0;
    WavrecAnnotationStream* events = WAVREC_AnnotationStreamOpen(signal, "Events", WAVREC_WRITE | WAVREC_CREATE);
    ok = ok && events != nullptr;
    for (uint32_t i = 0; ok && i < event_count; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "event %u", i);
        // Event 42 gets sample 294, type 2 and the text "event 42"; types run from 1 to 41.
        ok = WAVREC_AnnotationStreamWrite(events, i * 7, static_cast<uint8_t>(1 + i % 41), 0,
                                          i % 3 == 0 ? text : nullptr) == 0;
    }
    // Each close stands left of the && so that it runs even when ok is already false.
    ok = WAVREC_AnnotationStreamClose(events) == 0 && ok;
    ok = WAVREC_AnnotationStreamClose(info) == 0 && ok;
    ok = EndSignalStream(signal, 0) && ok;
    return WAVREC_RecordClose(record) == 0 && ok;
}

}  // namespace wavtest
