// libFuzzer target: a whole record read through the exported calls.
//   LLVMFuzzerTestOneInput
// The input is written as a record file and opened; every signal stream is read to its end
// from the start and from its middle, and every annotation stream under it is read whole.
#include "wavrec/include/wavrec.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/wavrec_fuzz_" + std::to_string(getpid()) + ".wrc";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    WavrecRecord* record = WAVREC_RecordOpen(path.c_str(), WAVREC_READ);
    if (record == nullptr) return 0;
    WavrecDirectory* d = WAVREC_DirectoryOpen(record);
    std::vector<std::string> signals;
    while (d != nullptr && WAVREC_DirectoryNext(d)) {
        if (WAVREC_DirectoryGetFlags(d) == 1) signals.push_back(WAVREC_DirectoryGetName(d));
    }
    WAVREC_DirectoryClose(d);
    for (const std::string& name : signals) {
        WavrecSignalStream* s = WAVREC_SignalStreamOpen(record, name.c_str(), WAVREC_READ);
        if (s == nullptr) continue;
        std::vector<short> buffer(size_t{WAVREC_SignalStreamGetNumberOfChannels(s)} * 1000 + 1);
        while (WAVREC_SignalStreamRead(s, buffer.data(), 1000) > 0) {
        }
        WAVREC_SignalStreamSeek(s, static_cast<int>(WAVREC_SignalStreamLength(s) / 2), 1);
        WAVREC_SignalStreamRead(s, buffer.data(), 1000);
        char text[64];
        WAVREC_SignalStreamSampleToTOD(s, 12345, text, sizeof text);
        for (const char* stream : {"Info", "Events", "Pacer", "atr"}) {
            WavrecAnnotationStream* a = WAVREC_AnnotationStreamOpen(s, stream, WAVREC_READ);
            while (WavrecAnnotation* annotation = WAVREC_AnnotationStreamRead(a)) WAVREC_AnnotationClose(annotation);
            WAVREC_AnnotationStreamClose(a);
        }
        WAVREC_SignalStreamClose(s);
    }
    WAVREC_RecordClose(record);
    return 0;
}
