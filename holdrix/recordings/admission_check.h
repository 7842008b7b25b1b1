// The admission check of a recording at its first load: the recording's admission table
// is compared with the station's check list once, and the summary head's admission-check
// mark (byte 6) records that it was done.
//   ADMISSION_CHECK             what one comparison found and changed
//   AdmissionFieldGiven         (holdrix/patients/admission_fields.h)
//   CompareAdmissionFields      the comparison and the table's update, in memory
//   CheckRecordInfoHeader       the whole check on a recording file
#pragma once

#include "holdrix/patients/admission_fields.h"

struct ADMISSION_CHECK {
    int missing[kCheckSwitchCount];  // switch numbers of required fields that are empty, ascending
    int missingCount;
    bool tableChanged;
};

// Compares the table with the list and brings it up to date:
// - a table that lacks a required field loses its completion state (0: not confirmed), so
//   the confirmation before an analysis asks for the data again;
// - the birth month and day are read as two-digit numbers and a valid one-digit value is
//   stored in its two-digit form ("5" -> "05"); other texts are left as they are;
// - when the list carries a default e-mail address and the table has none, the table takes
//   it (flag 1); an address of the table's own is kept.
ADMISSION_CHECK CompareAdmissionFields(IH_TAB* table, const IH_ADMISS_CHECK_LIST& list);

// 1 when the mark was already set or the check is done (mark set, table updated; the
// recording is rewritten through a temporary copy). -1 when the recording cannot be read,
// is not a current-layout recording, or the check list is missing ("chklst file don't
// exist!" under "ERROR") or damaged; the recording is then left as it was.
int CheckRecordInfoHeader(const char* path);
