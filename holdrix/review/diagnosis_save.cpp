// DiagnosisFormChanged, SaveDiagnosisForm.
#include "holdrix/review/diagnosis_save.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "holdrix/base/journal.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "holdrix/review/view_readers.h"
#include "platform/ui/end_signals.h"

namespace {

// The places of a record the page shows: the ten lines without their spare places, and the
// doctor's field.
void KeepShownPlaces(std::uint8_t* record) {
    std::memset(record, 0, 4);
    for (int l = 0; l < kDiagnosisLines; ++l) record[kDiagnosisTextAt + l * kDiagnosisLineSize + kDiagnosisColumns] = 0;
    record[kDiagnosisRecordSize - 1] = 0;
}

}  // namespace

bool DiagnosisFormChanged(const RECORD_DOC_TYPE* doc) {
    if (!doc) return false;
    std::uint8_t stored[kDiagnosisRecordSize], shown[kDiagnosisRecordSize];
    ReadDiagnosisRecord(stored);  // all 0 when unread or never filled, as the page opens then
    DiagnosisFormRecord(doc, shown);
    KeepShownPlaces(stored);
    KeepShownPlaces(shown);
    return std::memcmp(stored, shown, sizeof stored) != 0;
}

int SaveDiagnosisForm(RECORD_DOC_TYPE* doc, plat::HWND owner) {
    if (!doc || !StoreDiagnosisForm(doc)) {
        ShowMessageBox(owner, "The diagnosis could not be written into the recording!", "ERROR", 0);
        return 0;
    }
    doc->diagnosisFlag = 1;
    ReadDiagnosisRecord(doc->diagnosisRecord);
    // The recording is held in the working files: the diagnosis reaches the disk now, not
    // only when the record is closed.
    if (FlushMemoryFiles() >= 0) return 1;
    if (plat::EndSignal() != 0) {
        // A signal asked the program to end during the write: nobody may be there to answer a
        // box. The diagnosis is in the working files, which the end of the run writes back (and
        // says so on stderr where it cannot).
        WriteJournal("  ->-> DIAGNOSIS kept in the working files for the end of the run's write-back");
    } else {
        ShowMessageBox(owner,
                       "The diagnosis could not be written to the disk now; it is kept and written when the record "
                       "is closed.",
                       "Warning!", 0);
    }
    return 1;
}
