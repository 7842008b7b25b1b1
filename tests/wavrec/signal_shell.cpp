// Test support: signal stream shells and a sample record.
//   BeginSignalStream, EndSignalStream, OpenSignalShell, CloseSignalShell, WriteSampleRecord
#include "signal_shell.h"

#include "wavrec/signal_stream.h"
#include "wavrec/stream_lookup.h"

#include <cstdio>

namespace wavtest {

WavrecSignalStream* BeginSignalStream(WavrecRecord* record, const char* name) {
    auto* s = new WavrecSignalStream;
    s->record = record;
    s->write = s->create = true;
    s->descriptor.name = name;
    s->descriptor.kind = wavrec::kKindSignal;
    s->descriptor.parent = wavrec::kNoParent;
    const uint8_t parameters[22] = {};
    if (!wavrec::RecordNewStreamNumber(record, wavrec::kKindSignal, s->descriptor.number) ||
        !wavrec::RecordAppendDescriptor(record, s->descriptor) ||
        !wavrec::RecordAppendBlock(record, s->descriptor.number, parameters, sizeof parameters, 0, 0)) {
        delete s;
        return nullptr;
    }
    return s;
}

bool EndSignalStream(WavrecSignalStream* s, uint32_t length) {
    uint8_t payload[6];
    wavrec::PutU32(payload, length);
    wavrec::PutU16(payload + 4, s->annotation_stream_count);
    const bool ok = wavrec::RecordAppendBlock(s->record, s->descriptor.number, payload, sizeof payload, 0,
                                              wavrec::kTagSignalClose);
    delete s;
    return ok;
}

WavrecSignalStream* OpenSignalShell(WavrecRecord* record, const char* name) {
    const int number = wavrec::FindStream(record, name, wavrec::kNoParent);
    if (number == wavrec::kNoEntry) return nullptr;
    auto* s = new WavrecSignalStream;
    s->record = record;
    s->read = true;
    s->descriptor = record->streams[number];
    return s;
}

void CloseSignalShell(WavrecSignalStream* s) { delete s; }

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
        ok = WAVREC_AnnotationStreamWrite(events, i * 7, static_cast<uint8_t>(1 + i % 41), 0,
                                          i % 3 == 0 ? text : nullptr) == 0;
    }
    ok = WAVREC_AnnotationStreamClose(events) == 0 && ok;
    ok = WAVREC_AnnotationStreamClose(info) == 0 && ok;
    ok = EndSignalStream(signal, 0) && ok;
    return WAVREC_RecordClose(record) == 0 && ok;
}

}  // namespace wavtest
