// The QRS class page's class lists and its grid (screen modes 33 and 34, view 30).
//   CLASS_LIST_ENTRY / ClassListA / ClassListB   the grid's lists: A the classes of the
//          analysis (a joint group of class records is one class), B the class records of
//          the class chosen in A; each with its two keys (code word, number within its
//          kind from 1), record (1-based), offset, check value (population), count, mark
//   BuildClassListA / BuildClassListB    filled from the result file's class table
//   LookupClassA / LookupClassB / LookupTemplate   an entry by its keys, its record read
//   AnyClassMarked / ChangeMarkedClasses (view_services.h) / RelabelMarkedClassesInFile
//   DrawClassGrid          view 30: the two grids, the picks, the button states
#pragma once

#include <cstdint>
#include <vector>

#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/draw_pane.h"
#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

struct CLASS_LIST_ENTRY {
    std::uint16_t key1 = 0;        // the class's code word (its label)
    std::uint16_t key2 = 0;        // its number among the entries of that code, from 1
    std::uint16_t group = 0xFFFF;  // the joint group (class key), 0xFFFF none
    int record = 0;                // class record, from 1
    std::uint32_t offset = 0;      // of the record in the result file
    std::uint32_t check = 0;       // the record's population (its first word)
    std::uint32_t count = 0;       // beats of the class
    int mark = 0;                  // marked by the operator
};

extern std::vector<CLASS_LIST_ENTRY> ClassListA;
extern std::vector<CLASS_LIST_ENTRY> ClassListB;

// Both lists are rebuilt from the file; marks of list A stay with their records.
int BuildClassListA(RECORD_DOC_TYPE* doc);
// The members of list A's entry (its joint group, or its one record).
int BuildClassListB(RECORD_DOC_TYPE* doc, const CLASS_LIST_ENTRY& chosen);

// kind 5 only. The entry number + 1 (A) or the entry's record (B); 0 when none matches,
// the read is short or the record's first word is not the entry's check value.
int LookupClassA(RECORD_DOC_TYPE* doc, int kind, int key1, int key2, std::uint8_t record[484], int* mark, int toggle);
int LookupClassB(RECORD_DOC_TYPE* doc, int kind, int key1, int key2, std::uint8_t record[484], int* mark, int toggle);
// The template of channel 0 or 1 whose code word is key1 and number key2: its index + 1.
int LookupTemplate(RECORD_DOC_TYPE* doc, int channel, int key1, int key2, std::uint8_t record[242]);

// Class code 0 N, 1 B, 2 F, 3 V, 4 P, 6 A, any other undefined: the marked classes' label.
int RelabelMarkedClassesInFile(RECORD_DOC_TYPE* doc, int classCode);

int DrawClassGrid(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc);
