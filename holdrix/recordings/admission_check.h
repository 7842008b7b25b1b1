// The admission check of a recording at its first load: the recording's admission table
// is compared with the station's check list once, and the summary head's admission-check
// mark (byte 6) records that it was done.
//   ADMISSION_CHECK             what one comparison found and changed
//   AdmissionFieldGiven         (holdrix/recordings/admission_fields.h)
//   CompareAdmissionFields      the comparison and the table's update, in memory (the codes
//                               looked up in the code lists when they are given)
//   CheckRecordInfoHeader       the whole check on a recording file
#pragma once

#include <string>

#include "holdrix/recordings/admission_fields.h"
#include "holdrix/recordings/code_lists.h"

struct ADMISSION_CHECK {
    int missing[kCheckSwitchCount];  // switch numbers of required fields that are empty, ascending
    int missingCount;
    bool tableChanged;
    // The codes of required fields that their code list does not hold, "NAME:CODE" with a
    // blank between two ("ICDC:X99"); empty when the lists were not given.
    std::string unknownCodes;
};

// Compares the table with the list and brings it up to date:
// - a table that lacks a required field loses its completion state (0: not confirmed), so
//   the confirmation before an analysis asks for the data again;
// - the birth month and day are read as two-digit numbers and a valid one-digit value is
//   stored in its two-digit form ("5" -> "05"); other texts are left as they are;
// - when the list carries a default e-mail address and the table has none, the table takes
//   it (flag 1); an address of the table's own is kept;
// - with the code lists given, each set code item of a required code field (switches 0-3, 5,
//   6, 9-20) is looked up in its list with its letters in upper case: a code the list holds
//   as a choosable line is stored as the list has it ("i25" -> "I25"); one it does not hold
//   stays in the table but answers nothing, so a required field with no code of its list
//   counts as missing (and is named in `unknownCodes`).
ADMISSION_CHECK CompareAdmissionFields(IH_TAB* table, const IH_ADMISS_CHECK_LIST& list,
                                       const CODE_LISTS* codes = nullptr);

// 1 when the mark was already set or the check is done (mark set, table updated; the
// recording is rewritten through a temporary copy). The codes are looked up in the station's
// code lists ("ih_codes\codes.v01"); without a readable file they are not looked up (a
// journal line says so). Codes the lists do not hold are journalled with the recording. -1 when the recording cannot be read,
// is not a current-layout recording, or the check list is missing ("chklst file don't
// exist!" under "ERROR") or damaged; the recording is then left as it was.
int CheckRecordInfoHeader(const char* path);
