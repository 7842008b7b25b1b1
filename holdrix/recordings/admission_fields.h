// Which admission fields hold a value, measured against the check list.
//   AdmissionFieldGiven     whether the field of one check-list switch holds a value
//   CodedItemsOfSwitch      the code items of a switch's field
//   IsAdmissionIncomplete   whether a required field is empty
#pragma once

#include "holdrix/recordings/check_list.h"
#include "holdrix/recordings/ih_tab.h"

// Switches 0-3, 5, 6 and 9-20 test their field's code items (any item of a multi-valued
// field with its set flag), 48 the Group ID item, 49 the checked flag of diary slot 0.
// Findings (4) come from the analysis and never count as missing; switches without a
// field (7, 8, 21-47) are never missing.
bool AdmissionFieldGiven(const IH_TAB& table, int switchNumber);
// The code items of the field of a switch with a coded field (0-3, 5, 6, 9-20: the switch is
// its code list's number) and their count; null (count 0) for any other switch.
CODE_ITEM* CodedItemsOfSwitch(IH_TAB* table, int switchNumber, int* count);

// True when the field of any required switch is empty (the same test as the admission
// check at a record's first load, so the two always agree).
bool IsAdmissionIncomplete(const IH_TAB& table, const IH_ADMISS_CHECK_LIST& list);
