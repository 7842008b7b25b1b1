// The print page list: the full-disclosure stretches of the report.
//   PRINT_PAGE_ENTRY        one stretch (first and last sample at 125 per second, channels,
//                           gain, minutes and rows per page, paper speed, pages)
//   EncodePageEntry / DecodePageEntry   the entry's 30-byte packed image (link field 0)
//   PRINT_PAGE_LIST         three chains: current (what the pages use and the operations
//                           edit), edited (as the operator last edited it) and default (the
//                           whole recording); the object owns every node of the three
//   PrintPageList           the one list object, null before the first record load
//   PrintListCreate / PrintListDestroy, PrintListInsert / Update / Remove / Clear / Get /
//   GetPage, PrintListSelectDefault / SelectEdited / MarkEdited / ForgetEdited /
//   KeepAsDefault, PrintListPageCount
//   ClearPrintListEdited / IsPrintListEdited   the "list edited" flag (insert and update set it)
//   PrintListAwaitsLength  the list is the default one built over a length of 0 (a recording
//                           opened before its analysis), untouched since
//   DefaultPrintEntry / BuildDefaultPrintList   the whole-recording entry and the list rebuilt
//                           around it at a record load
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

constexpr std::uint32_t kSamplesPerMinute = 7500;  // 125 samples per second
constexpr int kPageEntryImageSize = 30;

struct PRINT_PAGE_ENTRY {
    std::uint32_t firstSample = 0;
    std::uint16_t channel[3] = {};  // 0/1
    std::uint16_t gain = 0;         // mm/mV
    std::uint16_t minutes = 0;      // of signal per page
    std::uint16_t pages = 0;
    std::uint16_t rows = 0;         // per page
    float speed = 0;                // paper speed, mm/s
    std::uint32_t lastSample = 0;
};
bool operator==(const PRINT_PAGE_ENTRY& a, const PRINT_PAGE_ENTRY& b);

void EncodePageEntry(const PRINT_PAGE_ENTRY& entry, std::uint8_t image[kPageEntryImageSize]);
PRINT_PAGE_ENTRY DecodePageEntry(const std::uint8_t image[kPageEntryImageSize]);

struct PRINT_PAGE_NODE {
    PRINT_PAGE_ENTRY entry;
    PRINT_PAGE_NODE* next = nullptr;
};

struct PRINT_PAGE_LIST {
    PRINT_PAGE_NODE* current = nullptr;
    PRINT_PAGE_NODE* edited = nullptr;
    PRINT_PAGE_NODE* defaults = nullptr;
    // Every node made for this list; a node unlinked from the current chain is freed at once
    // unless another head still reaches it.
    std::vector<std::unique_ptr<PRINT_PAGE_NODE>> nodes;
};

extern PRINT_PAGE_LIST* PrintPageList;

PRINT_PAGE_LIST* PrintListCreate();
// Frees the list object and every node it made.
void PrintListDestroy(PRINT_PAGE_LIST* list);

// Each works on the current chain of PrintPageList; 0 when there is no list object.
int PrintListInsert(const PRINT_PAGE_ENTRY& entry, int index);
int PrintListUpdate(const PRINT_PAGE_ENTRY& entry, int index);
int PrintListRemove(int index);
int PrintListClear();
int PrintListGet(PRINT_PAGE_ENTRY* out, int index);
// The entry of full-disclosure page `page` (from 0 over the chain), its first sample moved
// to the page's start; 0 when the chain holds fewer pages.
int PrintListGetPage(PRINT_PAGE_ENTRY* out, int page);
// The pages of all entries of the current chain.
int PrintListPageCount();
int PrintListEntryCount();
void PrintListSelectDefault();
void PrintListSelectEdited();
void PrintListMarkEdited();
void PrintListForgetEdited();
void PrintListKeepAsDefault();

int ClearPrintListEdited();
int IsPrintListEdited();
int PrintListAwaitsLength();

PRINT_PAGE_ENTRY DefaultPrintEntry(std::uint32_t recordingSeconds);
void BuildDefaultPrintList(std::uint32_t recordingSeconds);
