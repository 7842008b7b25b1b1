// Which admission fields hold a value.
//   AnyItemSet, CodedItemsOfSwitch, AdmissionFieldGiven, IsAdmissionIncomplete
#include "holdrix/recordings/admission_fields.h"

namespace {

// One set entry is enough for a multi-valued field: sixteen items with only the last one set still
// count as given.
bool AnyItemSet(const CODE_ITEM* items, int count) {
    for (int i = 0; i < count; ++i)
        if (items[i].set) return true;
    return false;
}

}  // namespace

// The result points into the caller's table, so a change through it changes the table itself. For
// an array field the count is its full capacity, unset entries included, so callers must test each
// item's set flag.
CODE_ITEM* CodedItemsOfSwitch(IH_TAB* t, int k, int* count) {
    *count = 1;
    switch (k) {
    case kCheckSex: return &t->sex;
    case kCheckWeight: return &t->weight;
    case kCheckHeight: return &t->height;
    case kCheckRace: return &t->race;
    case kCheckCollectionId: return &t->collectionId;
    case kCheckSpecialCondition: return &t->specialCondition;
    case kCheckCardiacDisease: *count = 16; return t->cardiacDisease;
    case kCheckCardiacOperation: *count = 6; return t->cardiacOperation;
    case kCheckDateOfAmi: *count = 6; return t->dateOfAmi;
    case kCheckLvef: return &t->lvef;
    case kCheckPacemakerType: return &t->pacemakerType;
    case kCheckElectrodePosition: return &t->electrodePosition;
    case kCheckOtherDisease: *count = 16; return t->otherDisease;
    case kCheckBloodPressure: *count = 2; return t->bloodPressure;
    case kCheckPassion: *count = 6; return t->passion;
    case kCheckMedicineContinuous: *count = 10; return t->medicineContinuous;
    case kCheckMedicineBefore: *count = 10; return t->medicineBefore;
    case kCheckMedicineDuring: *count = 10; return t->medicineDuring;
    // The null result sends AdmissionFieldGiven on to its own switch for the fields that are not
    // code items.
    default: *count = 0; return nullptr;
    }
}

bool AdmissionFieldGiven(const IH_TAB& t, int k) {
    int count = 0;
    // The const_cast is harmless here because AnyItemSet only reads the items.
    if (const CODE_ITEM* items = CodedItemsOfSwitch(const_cast<IH_TAB*>(&t), k, &count)) return AnyItemSet(items, count);
    switch (k) {
    case kCheckGroupId: return t.groupId.set;
    case kCheckDiary: return t.diary[0].checked;
    // Answering true means a list that requires such a switch cannot make a table incomplete.
    default: return true;  // Findings and the switches without a field
    }
}

bool IsAdmissionIncomplete(const IH_TAB& table, const IH_ADMISS_CHECK_LIST& list) {
    for (int k = 0; k < kCheckSwitchCount; ++k)
        if (list.required[k] && !AdmissionFieldGiven(table, k)) return true;
    return false;
}
