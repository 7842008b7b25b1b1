/* Reads a record through the installed Wavrec: the names of its streams, then the rate, the
 * channels, the length and the first three frames of its "default" signal stream. */
#include <stdio.h>

#include <wavrec.h>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    WavrecRecord* record = WAVREC_RecordOpen(argv[1], WAVREC_READ);
    if (!record) {
        printf("open failed: %s\n", WAVREC_GetLastErrorString());
        return 1;
    }
    WavrecDirectory* directory = WAVREC_DirectoryOpen(record);
    while (WAVREC_DirectoryNext(directory))
        printf("stream %s %d\n", WAVREC_DirectoryGetName(directory), WAVREC_DirectoryGetFlags(directory));
    WAVREC_DirectoryClose(directory);
    WavrecSignalStream* signal = WAVREC_SignalStreamOpen(record, "default", WAVREC_READ);
    if (!signal) return 1;
    const int channels = WAVREC_SignalStreamGetNumberOfChannels(signal);
    printf("rate %u channels %d length %u\n", (unsigned)(WAVREC_SignalStreamGetSampleRateX65536(signal) >> 16), channels,
           (unsigned)WAVREC_SignalStreamLength(signal));
    short frames[3 * 16];
    const int read = WAVREC_SignalStreamRead(signal, frames, 3);
    for (int i = 0; i < read * channels; ++i) printf("%s%d", i ? " " : "samples ", frames[i]);
    printf("\n");
    WAVREC_SignalStreamClose(signal);
    return WAVREC_RecordClose(record) == 0 ? 0 : 1;
}
