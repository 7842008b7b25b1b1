// The 21 code lists that fill the coded admission fields, kept in "ih_codes\codes.v01" under
// the base folder (CorventaPath) and loaded whole for one operation.
//
// File:
//   offset       width          content
//   0            u32            not interpreted by the program
//   4 + 8 k      u32            number of entries of list k (k = 0..20)
//   8 + 8 k      u32            file offset of the first entry of list k
//   list offset  count x 160    the list's entries
//
// Entry (160 bytes):
//   0    13 bytes   code, at most 12 characters, zero-terminated (what a code item stores)
//   13   u16        line kind: 2 = comment line (shown, never chosen)
//   15   u16        indent level: 2, 3, 4 indent the description by 4, 8, 12 blanks
//   17   u8         listed: shown in the choosers only when nonzero
//   18   u8         on the first page of the admission form (drug and diagnosis lists)
//   19   141 bytes  description, zero-terminated
//
//   CODE_LIST_HEAD, CODE_LIST_ENTRY and their codecs; kCodeListNames
//   CODE_LISTS, ParseCodeLists / EncodeCodeLists   a whole file <-> its lists
//   CodeListsPath
//   LoadCodeLists / GetCodeListHead / GetCodeList / FreeCodeLists   the loaded lists
//   CodeListLine, ListedEntryIndex, ListedLineCount, FindCodeEntry  what the choosers show
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kCodeListCount = 21;
constexpr std::size_t kCodeListHeadSize = 172;
constexpr std::size_t kCodeEntrySize = 160;
constexpr std::size_t kCodeSize = 13;
constexpr std::size_t kCodeDescriptionSize = 141;
constexpr std::uint16_t kCommentLine = 2;

// List numbers (the numbers of the check-list switches 0-20, too).
enum CodeListNumber {
    kListSex = 0, kListWeight, kListHeight, kListRace, kListFindings, kListCollection, kListCondition,
    kListDeathDate, kListDeathCause, kListCardiacDisease, kListCardiacOperation, kListAmi, kListLvef,
    kListPacemaker, kListElectrode, kListOtherDisease, kListBloodPressure, kListPassion, kListAtc,
    kListBefore, kListDuring,
};

// "SEX", "WEIG", ... "DURR": the name of list k in its allocation message.
extern const char* const kCodeListNames[kCodeListCount];

struct CODE_LIST_HEAD {
    std::uint32_t reserved;
    std::uint32_t count[kCodeListCount];
    std::uint32_t offset[kCodeListCount];
};

struct CODE_LIST_ENTRY {
    char code[kCodeSize];
    std::uint16_t kind;
    std::uint16_t indent;
    std::uint8_t listed;
    std::uint8_t firstPage;
    char description[kCodeDescriptionSize];
};

void DecodeCodeListHead(const std::uint8_t* bytes, CODE_LIST_HEAD* head);
void EncodeCodeListHead(const CODE_LIST_HEAD& head, std::uint8_t* bytes);
void DecodeCodeEntry(const std::uint8_t* bytes, CODE_LIST_ENTRY* entry);
void EncodeCodeEntry(const CODE_LIST_ENTRY& entry, std::uint8_t* bytes);

struct CODE_LISTS {
    CODE_LIST_HEAD head;
    std::vector<CODE_LIST_ENTRY> list[kCodeListCount];
};

// Checks the head against the file's size (every list inside the file, behind the head)
// and decodes the lists; false with the reason when the file is damaged.
bool ParseCodeLists(const std::string& file, CODE_LISTS* lists, std::string* why);
// The file of the lists: the head (its reserved word as it stands) and the lists one after
// the other from offset 172.
std::string EncodeCodeLists(const CODE_LISTS& lists);

// CorventaPath + "ih_codes\codes.v01".
std::string CodeListsPath();

// Loads the check list first, then every list: 1, or -1 after "ih_codes file (codes.v] not
// present!" (missing), a message naming a damaged file, or "[NAME] malloc error!", each
// under "ERROR". FreeCodeLists frees the lists, the check list and the database parameters.
int LoadCodeLists();
const CODE_LIST_HEAD* GetCodeListHead();  // null while nothing is loaded
const std::vector<CODE_LIST_ENTRY>& GetCodeList(int k);  // empty while nothing is loaded
void FreeCodeLists();

// The code padded with blanks to 13 characters, the indent blanks, the description.
std::string CodeListLine(const CODE_LIST_ENTRY& entry);
// The entry of chooser line n (lines number only the listed entries, in file order); -1.
int ListedEntryIndex(const std::vector<CODE_LIST_ENTRY>& list, int line);
int ListedLineCount(const std::vector<CODE_LIST_ENTRY>& list);
// The first entry whose code equals `code` exactly; -1.
int FindCodeEntry(const std::vector<CODE_LIST_ENTRY>& list, const char* code);
