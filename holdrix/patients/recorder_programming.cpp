// Programming a recorder with an admission.
//   BuildRecorderPatientEntry, ProgramRecorderWithAdmission, ProgramCvr4WithAdmission, ProgramCvr5WithAdmission
#include "holdrix/patients/recorder_programming.h"

#include <cstring>

#include "holdrix/recordings/cvr4_link.h"
#include "holdrix/recordings/cvr5_link.h"
#include "holdrix/recordings/recorder_download.h"

// Packs an admission's identity into a fixed 72-byte entry and hands it, with the clock value, to
// the CVR-4 or the CVR-5 link. The clock is taken first, so a refused PC date ends the call with 0
// before anything is sent or copied out.
static_assert(kRecorderPatientEntrySize == kPatientEntrySize);

namespace {

void CopyText(std::uint8_t* to, const char* from, std::size_t width) {
    // The width is tested before the byte is read, so a text that fills its field needs no
    // terminator.
    std::size_t n = 0;
    while (n < width && from[n]) ++n;
    std::memcpy(to, from, n);
}

}  // namespace

int ProgramRecorderWithAdmission(const IH_TAB& table, bool cvr5, std::uint8_t* clockSent, std::uint8_t* entrySent) {
    std::uint8_t clock[kClockValueSize];
    if (!RecorderClockValue(clock)) return 0;
    std::uint8_t entry[kRecorderPatientEntrySize];
    BuildRecorderPatientEntry(table, entry);
    if (cvr5)
        ProgramCvr5Recorder(clock, entry);  // the link reports its own failures
    else
        ProgramCvr4Recorder(clock, entry);
    // Result 1 means that both blocks were handed to the link, even if the transfer itself failed.
    if (clockSent) std::memcpy(clockSent, clock, sizeof clock);
    if (entrySent) std::memcpy(entrySent, entry, sizeof entry);
    return 1;
}

void BuildRecorderPatientEntry(const IH_TAB& table, std::uint8_t* entry) {
    const PATIENT_IDENTITY& p = table.identity;
    // CopyText writes no padding, so the zeros behind short texts come from here.
    std::memset(entry, 0, kRecorderPatientEntrySize);
    CopyText(entry + 0, p.name, 41);
    CopyText(entry + 41, p.birthPlace, 21);
    CopyText(entry + 62, p.birthYear, 5);
    CopyText(entry + 67, p.birthMonth, 3);
    CopyText(entry + 70, p.birthDay, 2);
}

int ProgramCvr4WithAdmission(const IH_TAB& table) { return ProgramRecorderWithAdmission(table, false, nullptr, nullptr); }
int ProgramCvr5WithAdmission(const IH_TAB& table) { return ProgramRecorderWithAdmission(table, true, nullptr, nullptr); }
