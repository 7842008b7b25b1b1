// Feeds arbitrary bytes to the open-record document's load the way a review meets them:
// bit 1 of the first input byte clear, as the analysis file ('Y') beside a small valid
// recording (X form: headers, extremes, mark blocks, event index, class and template
// tables, then beat windows, strip panes with their beats and spikes, extreme strips,
// event strips and class-beat strips); set, as a record of the older single-file form (D
// form: header, mark blocks, stored strips and their heads, section entries and ST
// sections). Bit 0 chooses the form of the rest: set, the sparse form; clear, the file's
// bytes as they stand. Neither the file nor the recording may change.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/result_fuzz_support.h"
#include "holdrix/recordings/ecg_samples.h"
#include "holdrix/recordings/doc_stored.h"
#include "holdrix/recordings/doc_strips.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/recordings/record_file.h"

namespace {

// Allocated once: the fuzzer counts allocations that outlive a run as leaks.
RECORD_DOC_TYPE* Doc() {
    static auto* doc = new RECORD_DOC_TYPE();
    return doc;
}

PANE_SIGNAL* Pane() {
    static auto* pane = new PANE_SIGNAL();
    return pane;
}

STORED_STRIP* Strip() {
    static auto* strip = new STORED_STRIP();
    return strip;
}

// The signal reads behind a strip are the recording's own (fuzzed elsewhere) and cost most
// of a run: few whole windows are read, the beat list under them many times.
void ReadXViews(RECORD_DOC_TYPE* doc) {
    const std::uint32_t samples = kFuzzRecordingMinutes * 60u * 125u;
    for (std::uint32_t from : {0u, 3000u, samples - 100u, 0xFFFFFF00u}) LoadBeatWindow(doc, from);
    for (std::uint32_t from : {0u, 3000u * 8u, 0xFFFFFFF0u}) LoadPaneSignal(doc, Pane(), from, from + 4000u * 8u);
    LoadPaneSignal(doc, Pane(), 0, 0xFFFFFFFFu);
    ReadStripAtPosition(doc, Pane(), 400);
    for (int e = 0; e < kExtremeCount; ++e) ReadExtremeStrip(doc, Pane(), e);
    const int events = static_cast<int>(doc->eventCount < 2 ? doc->eventCount : 2);
    doc->screenMode = 6;
    for (int n = -1; n <= events; ++n) ReadStoredStrip(doc, n, 0, 0, Strip());
    ReadClassBeatStrip(doc, Pane(), 3, 0, 2);
    ReadClassBeatStrip(doc, Pane(), 1, 5, 8);
    FindDominantClass(doc);
}

void ReadDViews(RECORD_DOC_TYPE* doc) {
    const int strips = static_cast<int>(doc->eventCount < 8 ? doc->eventCount : 8);
    for (int n = -1; n <= strips; ++n) {
        ReadStoredStrip(doc, n, 0, 0, Strip());
        std::uint8_t head[kStripHeadBytes];
        ReadStripHead(doc, n, head);
    }
    static auto* section = new std::uint8_t[kStSectionSize];
    for (int n = -1; n <= kSectionCount; ++n) {
        std::uint8_t entry[kSectionEntrySize];
        ReadDocSectionEntry(doc, n, entry);
        ReadStSection(doc, n, section);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ_SCRATCH& s = FuzzScratch();
    if (size < 1) return 0;
    static auto* kept = new std::string();
    InputFileBytes(data, size, kept);
    const std::string& bytes = *kept;
    const bool dForm = (data[0] & 2) != 0;
    const std::string path = dForm ? s.folder + "FUZZ.D00" : s.folder + "FUZZ.Y00";
    WriteFuzzFile(path, bytes);

    RECORD_DOC_TYPE* doc = Doc();
    ConstructRecordDoc(doc, {1024, 768, 340, 270});
    if (LoadRecordDoc(doc, dForm ? path.c_str() : s.recording.c_str())) {
        if (dForm)
            ReadDViews(doc);
        else
            ReadXViews(doc);
    }
    DestroyRecordDoc(doc);
    FreeBlockIndex();
    if (!FuzzFileIs(path, bytes)) std::abort();
    if (!dForm && !FuzzFileIs(s.recording, s.recordingBytes)) std::abort();
    plat::TakeShownMessageBoxes();
    return 0;
}
