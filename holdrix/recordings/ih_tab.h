// The admission table IH_TAB: the 6,103 bytes that carry a patient's admission, stored
// behind the 16-byte head of an admission file and inside every recording at file
// offset 1264. This is its codec; the dialogs that fill it come later.
//   CODE_ITEM, DIARY_SLOT, PATIENT_IDENTITY, IH_TAB   the table as plain fields
//   DecodeIhTab / EncodeIhTab                          6,103 bytes <-> IH_TAB
//   ClearAdmissionTable                                a table for a new admission
//   IhTabDiaryMinuteSet / SetIhTabDiaryMinute          one minute bit of a diary slot
//   DiaryMinuteClock / ListDiaryTimes                  the diary's clock times ("%02d:%02d")
//   DiaryStripMinute                                   the event strip's hit test
//   PacemakerSwitchFromTable                           the recording's pacemaker switch
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr std::size_t kIhTabSize = 6103;
constexpr long kIhTabFileOffset = 1264;       // inside a recording file
constexpr std::size_t kIdentityBlockSize = 177;
constexpr std::size_t kIdentityTableOffset = 4;
constexpr int kDiarySlotCount = 20;
constexpr int kDiaryMinutes = 1500;

// One code item: a set flag and a code text of at most 12 characters with its zero.
struct CODE_ITEM {
    std::uint8_t set;
    char text[13];
};
static_assert(sizeof(CODE_ITEM) == 14);

// One diary slot: the checked flag and a bitmap of 1,500 minutes from 07:00, most
// significant bit first.
struct DIARY_SLOT {
    std::uint8_t checked;
    std::uint8_t minutes[188];
};
static_assert(sizeof(DIARY_SLOT) == 189);

// The identity block (table offset 4); the same bytes open an admission index entry.
struct PATIENT_IDENTITY {
    std::uint8_t state;        // 255 in a cleared table, 0 once accepted
    char name[41];
    char secondId[21];
    char address[61];
    char phone[21];
    char birthPlace[21];
    char birthYear[5];
    char birthMonth[3];
    char birthDay[3];
};
static_assert(sizeof(PATIENT_IDENTITY) == kIdentityBlockSize);

struct IH_TAB {
    std::uint32_t completionState;              // 0
    PATIENT_IDENTITY identity;                  // 4
    std::uint8_t recordIdFlag;                  // 181
    std::uint32_t dbPatientCode;                // 182
    std::uint32_t dbExaminationCode;            // 186
    std::uint16_t dbStationCode;                // 190
    std::uint8_t unused192[73];                 // 192
    std::uint8_t emailFlag;                     // 265
    char email[81];                             // 266
    std::uint8_t unused347[194];                // 347
    CODE_ITEM birthYearItem;                    // 541
    CODE_ITEM sex;                              // 555
    CODE_ITEM weight;                           // 569
    CODE_ITEM height;                           // 583
    CODE_ITEM race;                             // 597
    CODE_ITEM collectionId;                     // 611
    CODE_ITEM specialCondition;                 // 625
    CODE_ITEM groupId;                          // 639
    CODE_ITEM dateOfDeath;                      // 653
    CODE_ITEM causeOfDeath;                     // 667
    CODE_ITEM cardiacDisease[16];               // 681
    CODE_ITEM cardiacOperation[6];              // 905
    CODE_ITEM findings[16];                     // 989
    CODE_ITEM dateOfAmi[6];                     // 1213
    CODE_ITEM lvef;                             // 1297
    CODE_ITEM pacemakerType;                    // 1311
    CODE_ITEM otherDisease[16];                 // 1325
    CODE_ITEM bloodPressure[2];                 // 1549
    std::uint8_t unused1577[28];                // 1577
    CODE_ITEM passion[6];                       // 1605
    CODE_ITEM electrodePosition;                // 1689
    CODE_ITEM medicineContinuous[10];           // 1703
    CODE_ITEM medicineBefore[10];               // 1843
    CODE_ITEM medicineDuring[10];               // 1983
    DIARY_SLOT diary[kDiarySlotCount];          // 2123
    std::uint8_t researchConsent;               // 5903: 0 researchable, 1 not
    std::uint8_t patientCodeFlag;               // 5904
    char patientCode[13];                       // 5905
    std::uint8_t unused5918[185];               // 5918
};

void DecodeIhTab(const std::uint8_t* bytes, IH_TAB* table);
void EncodeIhTab(const IH_TAB& table, std::uint8_t* bytes);

// All bytes zero, then the identity state 255.
void ClearAdmissionTable(IH_TAB* table);

// Minute index i (0 = 07:00) of a diary slot: bit 7 - (i mod 8) of byte i div 8.
bool IhTabDiaryMinuteSet(const DIARY_SLOT& slot, int minute);
void SetIhTabDiaryMinute(DIARY_SLOT* slot, int minute, bool set);

// Minute index i as "%02d:%02d": ((i div 60) + 7) mod 24 hours and i mod 60 minutes.
std::string DiaryMinuteClock(int minute);
// Every set minute of a checked slot, in increasing minute order; none for an unchecked one.
std::vector<std::string> ListDiaryTimes(const DIARY_SLOT& slot);

// The minute index under a click at x in an event strip whose client area runs from `left`
// to `right` (exclusive): (x - left - 10) x 1500 / (width - 20); -1 (ignored, with a beep by
// the caller) when x lies within 10 pixels of either end or outside the strip.
int DiaryStripMinute(int x, int left, int right);

// On exactly when the Pacemaker type text does not begin with "-".
bool PacemakerSwitchFromTable(const IH_TAB& table);
