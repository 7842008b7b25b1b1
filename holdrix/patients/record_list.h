// The record list of a folder, as far as the read flow's SELECT PATIENT uses it: the
// recordings of a folder with their patient texts, in the name and ID combos 1016 and 1017.
// The archive manager's sort orders, date combo and collation are not built yet: entries
// stand in folder order, one combo line each.
//   RECORD_LIST_ENTRY    header bytes 24..125 (the 102-byte patient block), file name, path
//   RECORD_LIST_TYPE     the entries of one folder
//   BuildRecordList      the "????????.x??" recordings of a folder; a hide mark 0xFF or an
//                        empty name leaves a recording out
//   FillRecordCombos     refills the name and ID combos; returns 0
//   SelectRecordInCombos the entry at a name (or, with -1, an ID) combo position: selects it
//                        in both combos and copies its 102 bytes out; -1 when none is there
//   FreeRecordList       empties the list
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "holdrix/patients/record_services.h"
#include "platform/ui/ui_types.h"

constexpr int kRecordListBlockSize = 102;
constexpr int kRecordListHeaderFrom = 24;
constexpr int kRecordIdCombo = 1017;

struct RECORD_LIST_ENTRY {
    std::uint8_t block[kRecordListBlockSize];
    std::string fileName;
    std::string path;
};

struct RECORD_LIST_TYPE {
    std::string folder;
    std::vector<RECORD_LIST_ENTRY> entries;
};

RECORD_LIST_TYPE* BuildRecordList(RECORD_LIST_TYPE* list, const char* folder);
int FillRecordCombos(RECORD_LIST_TYPE* list, plat::HWND dialog, const char* name, const char* id, const char* date);
int SelectRecordInCombos(RECORD_LIST_TYPE* list, plat::HWND dialog, int namePosition, int idPosition, int datePosition,
                         std::uint8_t* out);
void FreeRecordList(RECORD_LIST_TYPE* list);
