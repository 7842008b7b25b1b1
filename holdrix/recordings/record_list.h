// The record lists of the archive manager and the record browser: the recordings of one
// folder by patient name, ID and date, in the collation of record_collation.h, shown in
// three combo boxes.
//   RECORD_LIST_ENTRY / RECORD_LIST_TYPE    one recording / one folder's list
//   kPatient...                             the patient texts within the entry's 102 bytes
//   BuildRecordList       the folder's recordings of the current file family
//   FreeRecordList        frees the entries
//   SortRecordList        the three sort orders: each a stable sort of every entry
//   FillRecordCombos      the three sort orders on first use, the name and ID combos refilled;
//                         the entry to select
//   SelectRecordInCombos  an entry chosen by its place in one combo: the other combos follow
//   GetSelectedRecordPath 1 with the path of the chosen recording, 0 when none is chosen
//   TypeAheadInCombo      the first entry in name order whose name begins with the typed text
//   EntryText             a patient text of an entry, bounded to its field (stored bytes)
//   RecordListFamily      the file family (the dispatcher's RecordListMode)
// Texts are kept as the recordings store them (Windows-1250); the combos show them in UTF-8.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ui_types.h"

constexpr int kRecordListHdSide = 1;
constexpr int kRecordListZipSide = 2;
constexpr int kHdNameCombo = 1016, kHdIdCombo = 1017, kHdDateCombo = 1018;
constexpr int kZipNameCombo = 1019, kZipIdCombo = 1020, kZipDateCombo = 1021;

// The patient texts: header bytes 24..125, at these offsets within the copy, with their
// field sizes (the terminator included where the recording has room for it).
constexpr int kPatientBlockSize = 102;
constexpr int kPatientHideMark = 0;       // 0xFF: not listed
constexpr int kPatientName = 1, kPatientNameSize = 21;
constexpr int kPatientId = 22, kPatientIdSize = 13;
constexpr int kPatientAddress = 35, kPatientAddressSize = 30;
constexpr int kPatientBlankMark = 65;     // nonzero: phone .. weight not given
constexpr int kPatientPhone = 66, kPatientPhoneSize = 17;
constexpr int kPatientAge = 83, kPatientAgeSize = 4;
constexpr int kPatientSex = 87, kPatientSexSize = 7;
constexpr int kPatientHeight = 94, kPatientHeightSize = 4;
constexpr int kPatientWeight = 98, kPatientWeightSize = 4;

enum RecordSortKey { kSortName = 0, kSortId = 1, kSortDate = 2 };

struct RECORD_LIST_ENTRY {
    std::uint8_t patient[kPatientBlockSize];
    char dateText[20];
    char fileName[60];
    char path[200];
    std::int32_t order[3];      // 1..count per sort key, 0 until computed
    std::int32_t comboPos[3];   // place in the name, ID and date combo; -1 when not shown
    std::int32_t dateValid;     // the header bytes of the date were read
    std::int32_t analysed;      // the companion file exists
};

struct RECORD_LIST_TYPE {
    std::uint32_t count = 0;
    std::uint32_t side = kRecordListHdSide;
    char folder[200] = {};
    RECORD_LIST_ENTRY* entries = nullptr;
    // Entry indexes in each sort order (count each), made with the order numbers.
    std::int32_t* sorted[3] = {nullptr, nullptr, nullptr};
    std::int32_t selected = -1;  // the entry chosen last
};

// The family of files a list takes: 1 recordings ("*.x??" and the older form "*.d??",
// analysed with a 'Y' file), 0 the recorder files of the file import ("*.f??", with an 'A'
// file).
int RecordListFamily();

RECORD_LIST_TYPE* BuildRecordList(RECORD_LIST_TYPE* list, const char* folder);
void FreeRecordList(RECORD_LIST_TYPE* list);
// 1 when the list has entries and its orders (list->sorted, order numbers) are made.
int SortRecordList(RECORD_LIST_TYPE* list);
int FillRecordCombos(RECORD_LIST_TYPE* list, plat::HWND dialog, const char* name, const char* id, const char* date);
int SelectRecordInCombos(RECORD_LIST_TYPE* list, plat::HWND dialog, int namePos, int idPos, int datePos,
                         RECORD_LIST_ENTRY* out);
int GetSelectedRecordPath(const RECORD_LIST_TYPE* list, plat::HWND dialog, char* path, const RECORD_LIST_ENTRY* selected);
int TypeAheadInCombo(RECORD_LIST_TYPE* list, plat::HWND combo, const char* typed);

// The stored text at `offset` of the entry's patient block, at most `size` bytes.
std::string EntryText(const RECORD_LIST_ENTRY& entry, int offset, int size);
// The same in UTF-8, for the dialogs and the tools.
std::string EntryTextUtf8(const RECORD_LIST_ENTRY& entry, int offset, int size);
// The combo items of a side: name, ID, date.
void RecordListCombos(const RECORD_LIST_TYPE* list, int items[3]);
