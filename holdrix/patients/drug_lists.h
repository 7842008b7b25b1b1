// The drug and diagnosis catalogues narrowed to the station's lists: medicines (list 18,
// ATC), cardiac diseases (9, ICDC) and other diseases (15, ICDO). Entry byte 17 puts a code
// in the system list (shown in the choosers), byte 18 on the first page of the admission
// form. Each catalogue also has a selection file under the base folder, applied to
// "codes.v01" before every edit: "ih_codes\atc_pa1.cod", "icdc_pa1.cod", "icdo_pa1.cod",
// 14-byte records (bytes 0-12 the code, zero-terminated; byte 13 = 1 on the first page).
//
//   SELECT_MODE                        total list -> system (byte 17), system -> first page (18)
//   IsDrugOrDiagnosisList, SelectionFilePath
//   ApplySelectionRecords / SelectionRecords   the records <-> bytes 17 and 18, in memory
//   ApplySelectionFile / WriteSelectionFile    the same on the files
//   ReadCodeListFile / WriteCodeListFile       the whole "codes.v01" for an edit
//   SourceEntries / ChosenEntries, ChosenLine  what dialog 755 lists
//   SelectAdd / SelectDelete / SelectAddAll / SelectDeleteAll   its buttons' changes
//   FirstPageLines / FirstPageFullMessages     the first-page capacity
#pragma once

#include <string>
#include <vector>

#include "holdrix/recordings/code_lists.h"

enum SELECT_MODE { kTotalToSystem = 1, kSystemToFirstPage = 2 };

constexpr std::size_t kSelectionRecordSize = 14;

bool IsDrugOrDiagnosisList(int k);  // 9, 15, 18
std::string SelectionFilePath(int k);

// Clears bytes 17 and 18 of every entry, then for each record sets byte 17 (and byte 18 when
// its byte 13 is nonzero) of the first entry with the same code; codes not in the list are
// ignored, and so is a last record that is not whole.
void ApplySelectionRecords(std::vector<CODE_LIST_ENTRY>* list, const std::string& records);
// One record per entry with byte 17 set, in list order.
std::string SelectionRecords(const std::vector<CODE_LIST_ENTRY>& list);

// The whole code-list file, checked (messages under "ERROR": "ih_codes file (codes.v] not
// present!" or the damage); 1 or -1.
int ReadCodeListFile(CODE_LISTS* lists);
// Rewrites "codes.v01" through a temporary file; 1, or -1 after "ih_codes file (codes.v]
// not present!" under "ERROR".
int WriteCodeListFile(const CODE_LISTS& lists);

// Applies the list's selection file to "codes.v01": 1 when applied, 0 when the station has
// no selection file yet (nothing changes), -1 on a failure after its message.
int ApplySelectionFile(int k);
// Rewrites the list's selection file from "codes.v01" ("file open(w) error (fn_pg_1)!"
// under "ERROR", -1); 1.
int WriteSelectionFile(int k);

// Entry indices of the lines of the source list (first mode: every entry; second mode: the
// entries of the system list) and of the chosen list (entries with the mode's byte set).
std::vector<int> SourceEntries(const std::vector<CODE_LIST_ENTRY>& list, SELECT_MODE mode);
std::vector<int> ChosenEntries(const std::vector<CODE_LIST_ENTRY>& list, SELECT_MODE mode);
// A chosen line: the code padded to 13, indented by 4, 12, 20 or 28 blanks for indent
// levels 1 (or any other), 2, 3, 4, then the description.
std::string ChosenLine(const CODE_LIST_ENTRY& entry);

// "Add" on source line n: false when the line's entry is a comment line (nothing changes).
bool SelectAdd(std::vector<CODE_LIST_ENTRY>* list, SELECT_MODE mode, int sourceLine);
void SelectDelete(std::vector<CODE_LIST_ENTRY>* list, SELECT_MODE mode, int chosenLine);
void SelectAddAll(std::vector<CODE_LIST_ENTRY>* list, SELECT_MODE mode);
void SelectDeleteAll(std::vector<CODE_LIST_ENTRY>* list, SELECT_MODE mode);

// Printed lines of the first page's fields: each first-page entry one line, one more when its
// description is longer than the field's width (38 cardiac diseases, 42 other diseases, 30
// medicines). Medicines: a code beginning with "C" counts in the cardiac field, "?" or "-" in
// both, any other in the other field.
struct FIRST_PAGE_LINES {
    int cardiac = 0;
    int other = 0;
};
FIRST_PAGE_LINES FirstPageLines(const std::vector<CODE_LIST_ENTRY>& list, int k);
// The "full" messages of list k's fields (more than 108 cardiac, 80 other lines).
std::vector<std::string> FirstPageFullMessages(const std::vector<CODE_LIST_ENTRY>& list, int k);
