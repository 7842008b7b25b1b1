// Which admission fields hold a value.
//   AnyItemSet, AdmissionFieldGiven, IsAdmissionIncomplete
#include "holdrix/patients/admission_fields.h"

namespace {

// False when the run is empty or no item in it has its mark. The count comes from the caller and
// must not exceed the array's length, as nothing here checks it.
bool AnyItemSet(const CODE_ITEM* items, int count) {
    for (int i = 0; i < count; ++i)
        if (items[i].set) return true;
    return false;
}

}  // namespace

// The case numbers are the same ones that index the required list in IsAdmissionIncomplete. A run
// counts as given once one item is set, so a single reading of the two in bloodPressure is enough.
bool AdmissionFieldGiven(const IH_TAB& t, int k) {
    switch (k) {
    case kCheckSex: return t.sex.set;
    case kCheckWeight: return t.weight.set;
    case kCheckHeight: return t.height.set;
    case kCheckRace: return t.race.set;
    case kCheckCollectionId: return t.collectionId.set;
    case kCheckSpecialCondition: return t.specialCondition.set;
    case kCheckCardiacDisease: return AnyItemSet(t.cardiacDisease, 16);
    case kCheckCardiacOperation: return AnyItemSet(t.cardiacOperation, 6);
    case kCheckDateOfAmi: return AnyItemSet(t.dateOfAmi, 6);
    case kCheckLvef: return t.lvef.set;
    case kCheckPacemakerType: return t.pacemakerType.set;
    case kCheckElectrodePosition: return t.electrodePosition.set;
    case kCheckOtherDisease: return AnyItemSet(t.otherDisease, 16);
    case kCheckBloodPressure: return AnyItemSet(t.bloodPressure, 2);
    case kCheckPassion: return AnyItemSet(t.passion, 6);
    case kCheckMedicineContinuous: return AnyItemSet(t.medicineContinuous, 10);
    case kCheckMedicineBefore: return AnyItemSet(t.medicineBefore, 10);
    case kCheckMedicineDuring: return AnyItemSet(t.medicineDuring, 10);
    case kCheckGroupId: return t.groupId.set;
    // Only the first strip is looked at; marks on the later strips do not count.
    case kCheckDiary: return t.diary[0].checked;
    // Answering true here means that a required switch without a field can never hold an admission
    // up.
    default: return true;  // Findings and the switches without a field
    }
}

// Stops at the first required field without a value; a list with nothing required gives false.
bool IsAdmissionIncomplete(const IH_TAB& table, const IH_ADMISS_CHECK_LIST& list) {
    for (int k = 0; k < kCheckSwitchCount; ++k)
        if (list.required[k] && !AdmissionFieldGiven(table, k)) return true;
    return false;
}
