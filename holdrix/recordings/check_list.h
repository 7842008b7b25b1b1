// The admission check list IH_ADMISS_CHECK_LIST: which admission fields are the "most
// important parameters" that a complete admission must carry, and the station's default
// e-mail address. Stored as 132 one-byte switches in "ih_codes\chklst.v01" under the base
// folder (CorventaPath).
//
//   byte      meaning (1 = required)                               default
//   0-3       Sex, Weight, Height, Race                            1
//   4-6       Findings, Collection ID, Special condition           0
//   7, 8      not used (date and cause of death)                   0
//   9-20      Cardiac disease ... Medicine during the recording    1
//   21-47     not used                                             0
//   48        Group ID                                             0
//   49        Patient diary (all events checked)                   1
//   50        e-mail flag: 1 when the default e-mail is set        0
//   51-131    default e-mail address, at most 80 characters + 0    empty
//
// Switches 0-20 are indexed by the code-list number, so a field's switch is its list's byte.
//
//   IH_ADMISS_CHECK_LIST, kCheck... switch numbers
//   DefaultCheckList                  the record a new station starts with
//   DecodeCheckList / EncodeCheckList 132 bytes <-> record
//   CheckListPath                     the file's path under the base folder
//   ReadCheckList                     reads the file, never creating it
//   LoadCheckList / SaveCheckList / FreeCheckList / AdmissCheckList   the loaded record
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::size_t kCheckListSize = 132;
constexpr int kCheckSwitchCount = 50;  // bytes 0-49; byte 50 is the e-mail flag
constexpr std::size_t kCheckListEmailSize = 81;

// Switch numbers (the code-list numbers for 0-20).
enum CheckSwitch {
    kCheckSex = 0,
    kCheckWeight = 1,
    kCheckHeight = 2,
    kCheckRace = 3,
    kCheckFindings = 4,
    kCheckCollectionId = 5,
    kCheckSpecialCondition = 6,
    kCheckCardiacDisease = 9,
    kCheckCardiacOperation = 10,
    kCheckDateOfAmi = 11,
    kCheckLvef = 12,
    kCheckPacemakerType = 13,
    kCheckElectrodePosition = 14,
    kCheckOtherDisease = 15,
    kCheckBloodPressure = 16,
    kCheckPassion = 17,
    kCheckMedicineContinuous = 18,
    kCheckMedicineBefore = 19,
    kCheckMedicineDuring = 20,
    kCheckGroupId = 48,
    kCheckDiary = 49,
};

struct IH_ADMISS_CHECK_LIST {
    std::uint8_t required[kCheckSwitchCount];  // 0
    std::uint8_t emailFlag;                    // 50
    char email[kCheckListEmailSize];           // 51
};
static_assert(sizeof(IH_ADMISS_CHECK_LIST) == kCheckListSize);

IH_ADMISS_CHECK_LIST DefaultCheckList();
void DecodeCheckList(const std::uint8_t* bytes, IH_ADMISS_CHECK_LIST* list);
void EncodeCheckList(const IH_ADMISS_CHECK_LIST& list, std::uint8_t* bytes);

// CorventaPath + "ih_codes\chklst.v01" (a Windows-form path for the file layer).
std::string CheckListPath();

// 1 when the file was read whole; 0 when it does not exist (nothing shown); -1 when it is
// shorter than 132 bytes (a message under "ERROR" names it; the file is left as it is).
int ReadCheckList(IH_ADMISS_CHECK_LIST* list);

// The loaded record, or null. LoadCheckList creates a missing file with the default record
// through a temporary file ("chklst file can't create!" under "ERROR", -1), then reads it into a fresh buffer
// ("[IH_ADMISS_CHECK_LIST] malloc error!", -1); 1 on success. A record already held is
// freed first, so every load reads the file again. FreeCheckList frees it and clears the
// pointer.
extern IH_ADMISS_CHECK_LIST* AdmissCheckList;
int LoadCheckList();
// Rewrites the file from the held record through a temporary file renamed over it ("chklst
// file can't open!" under "ERROR", -1; also when no record is held) and frees the record; 1.
int SaveCheckList();
void FreeCheckList();
