// TaggedRecordingHeader, TagRecordingPatient, RecordingListed
#include "holdrix/patients/record_tag.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "holdrix/base/analysis_claim.h"
#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/patients/sql_literal.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/record_list.h"
#include "holdrix/recordings/stored_bytes.h"
#include "holdrix/review/view_services.h"

namespace {

bool ReadPatientBlock(const char* path, std::uint8_t* block) {
    FileHandle f = FileOpen(path, "rb");
    if (!f) return false;
    std::uint8_t header[126];
    const bool read = FileRead(header, sizeof header, 1, f) == 1;
    FileClose(f);
    if (read) std::memcpy(block, header + 24, kPatientBlockSize);
    return read;
}

// A text into its field: stored in Windows-1250, cut to the field, zeros behind it.
void PutField(std::uint8_t* block, int offset, int size, const char* utf8) {
    const std::string stored = Utf8ToAnsi(utf8);
    std::memset(block + offset, 0, static_cast<std::size_t>(size));
    std::memcpy(block + offset, stored.data(), std::min(stored.size(), static_cast<std::size_t>(size - 1)));
}

// The patient block with the name (and ID) put in.
void NameBlock(std::uint8_t* block, const char* nameUtf8, const char* idUtf8) {
    // A block never written holds 0xFF marks and "-" placeholders in its texts.
    if (block[kPatientHideMark] == 0xFF) {
        std::memset(block, 0, kPatientBlockSize);
    }
    PutField(block, kPatientName, kPatientNameSize, nameUtf8);
    if (idUtf8) PutField(block, kPatientId, kPatientIdSize, idUtf8);
}

// Whether the name's three-letter extension begins with 'F' (a recorder file of the file import).
bool RecorderFileName(const char* path) {
    const char* dot = std::strrchr(path, '.');
    return dot && std::strlen(dot) == 4 && (dot[1] == 'F' || dot[1] == 'f');
}

}  // namespace

bool TaggedRecordingHeader(const char* path, const char* nameUtf8, const char* idUtf8,
                           std::uint8_t header[kTaggedHeaderSize]) {
    if (!path || !nameUtf8) return false;
    FileHandle f = FileOpen(path, "rb");
    if (!f) return false;
    const bool read = FileRead(header, kTaggedHeaderSize, 1, f) == 1;
    FileClose(f);
    if (!read) return false;
    NameBlock(header + 24, nameUtf8, idUtf8);
    header[24] = 0;  // as the block is written: its first byte cleared
    return true;
}

int TagRecordingPatient(const char* path, const char* nameUtf8, const char* idUtf8) {
    if (!path || !nameUtf8) return 0;
    // Held from the read of the block to its write: another run's change meanwhile (an
    // admission written by a tool) is waited for, not written over.
    const CLAIM_SCOPE claim(path, kRewriteWaitMilliseconds);
    if (!claim.held) {
        ReportRecordError(claim.refusal);
        return 0;
    }
    std::uint8_t block[kPatientBlockSize];
    if (!ReadPatientBlock(path, block)) return 0;
    // A recorder file of the file import ('F') carries its patient in its recording header,
    // where the file import's list and the import itself read it; the patient dialogs' road
    // would write any name but an 'X' one at a D-form record's paged place.
    if (RecorderFileName(path)) {
        std::uint8_t header[kTaggedHeaderSize];
        return TaggedRecordingHeader(path, nameUtf8, idUtf8, header) && PatchStoredFile(path, 0, header, sizeof header)
                   ? 1
                   : 0;
    }
    NameBlock(block, nameUtf8, idUtf8);
    char savedPath[sizeof CurrentRecordPath];
    std::memcpy(savedPath, CurrentRecordPath, sizeof savedPath);
    const std::uint8_t savedIntake = RecordIntakeActive;
    std::snprintf(CurrentRecordPath, sizeof CurrentRecordPath, "%s", path);
    RecordIntakeActive = 1;
    const int written = WritePatientIdBlock(nullptr, block);
    std::memcpy(CurrentRecordPath, savedPath, sizeof savedPath);
    RecordIntakeActive = savedIntake;
    return written == 1 ? 1 : 0;
}

bool RecordingListed(const char* path) {
    std::uint8_t block[kPatientBlockSize];
    return ReadPatientBlock(path, block) && block[kPatientHideMark] != 0xFF && block[kPatientName] != 0;
}
