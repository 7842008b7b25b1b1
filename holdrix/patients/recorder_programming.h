// Programming a CVR-4 or CVR-5 recorder with an admission: the PC clock and the patient's
// identity go to the recorder, so that its recording carries them.
//   RECORDER_PATIENT_ENTRY layout (72 bytes): name 41 at 0, place of birth 21 at 41, year
//                           of birth 5 at 62, month 3 at 67, day 2 at 70 (no terminator)
//   BuildRecorderPatientEntry   the entry from an admission table
//   ProgramCvr4WithAdmission / ProgramCvr5WithAdmission / ProgramRecorderWithAdmission   1, or 0 when the PC clock is
//                           before 2005 ("PC date fault!"); the recorder's own failures are
//                           reported by its link
#pragma once

#include <cstdint>

#include "holdrix/recordings/ih_tab.h"

constexpr int kRecorderPatientEntrySize = 72;

// Each text is copied up to its terminator within its width; the bytes behind it are 0.
void BuildRecorderPatientEntry(const IH_TAB& table, std::uint8_t* entry);
int ProgramCvr4WithAdmission(const IH_TAB& table);
int ProgramCvr5WithAdmission(const IH_TAB& table);
// The same for either recorder; clockSent (6 bytes) and entrySent (72) receive the blocks
// handed to the recorder when the result is 1.
int ProgramRecorderWithAdmission(const IH_TAB& table, bool cvr5, std::uint8_t* clockSent, std::uint8_t* entrySent);
