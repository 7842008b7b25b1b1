// ReadPatientIdBlock, WritePatientIdBlock.
#include "holdrix/recordings/patient_block.h"

#include <cctype>
#include <cstring>

#include "holdrix/base/dispatch_state.h"
#include "holdrix/recordings/recording_patient.h"
#include "holdrix/recordings/stored_bytes.h"

namespace {

// The first letter of a path's three-letter extension.
char ExtensionLetter(const char* path) {
    const char* dot = std::strrchr(path, '.');
    // The length of 4 includes the dot, so "a.xml" gives 'X', while "a.db" or a path without a dot
    // gives 0. The cast is needed because toupper is undefined for negative char values.
    return dot && std::strlen(dot) == 4 ? static_cast<char>(std::toupper(static_cast<unsigned char>(dot[1]))) : 0;
}

}  // namespace

void ReadPatientIdBlock(RECORD_DOC_TYPE* doc, std::uint8_t out[102]) {
    std::memset(out, 0, kPatientIdBlockSize);
    if (!doc) return;
    if (!IsDForm(doc)) {
        std::memcpy(out, doc->recordingHeader + 24, kPatientIdBlockSize);
    } else {
        FileHandle file = OpenDocFile(doc) ? doc->file : 0;
        if (!file || !ReadWithin(file, kDFormPatientBlockOffset, out, kPatientIdBlockSize)) {
            // A failed read may have filled part of the buffer, so it is cleared again.
            std::memset(out, 0, kPatientIdBlockSize);
            return;
        }
    }
    // The halves start at bytes 0 and 65, each with its own flag byte.
    const bool first = out[0] == 255, second = out[65] == 255;
    if (first && second) {
        std::memset(out, 0, kPatientIdBlockSize);
    } else if (first) {
        // Zeroing the first byte of each text is enough to make it read as empty; the flag and the
        // remaining bytes stay in the buffer.
        for (int at : {1, 22, 35}) out[at] = 0;
    } else if (second) {
        for (int at : {66, 83, 87, 94, 98}) out[at] = 0;
    }
}

int WritePatientIdBlock(RECORD_DOC_TYPE* doc, const std::uint8_t block[102]) {
    std::uint8_t written[kPatientIdBlockSize];
    std::memcpy(written, block, sizeof written);
    // Marks the first half as shown, since 255 here would make ReadPatientIdBlock hide it. The
    // change is made in a copy, so the caller's block stays as it was.
    written[0] = 0;
    // The record that the patient dialogs chose while a new record is taken in.
    if (RecordIntakeActive && CurrentRecordPath[0]) {
        const char* path = CurrentRecordPath;
        // An extension starting with X selects the layout with the block in the header; any other
        // path, even one without an extension, is patched at the D-form offset.
        if (ExtensionLetter(path) != 'X')
            return PatchStoredFile(path, kDFormPatientBlockOffset, written, sizeof written) ? 1 : 0;
        std::uint8_t header[kDocRecordingHeaderSize];
        // The whole header is read and written back, so the bytes around the block keep their
        // stored values.
        if (!ReadStoredBytes(path, 0, header, sizeof header)) return 0;
        std::memcpy(header + 24, written, sizeof written);
        return PatchStoredFile(path, 0, header, sizeof header) ? 1 : 0;
    }
    if (!doc) return 0;
    if (!IsDForm(doc)) {
        std::uint8_t header[kDocRecordingHeaderSize];
        std::memcpy(header, doc->recordingHeader, sizeof header);
        std::memcpy(header + 24, written, sizeof written);
        if (!PatchStoredFile(doc->recordingPath, 0, header, sizeof header)) return 0;
        // The header in memory follows only after the file was written, so a failed write leaves
        // the document showing what is stored.
        std::memcpy(doc->recordingHeader, header, sizeof header);
        return 1;
    }
    // The document's own handle would keep reading the file the rewrite replaces.
    CloseDocFile(doc);
    return PatchStoredFile(doc->ownPath, kDFormPatientBlockOffset, written, sizeof written) ? 1 : 0;
}
