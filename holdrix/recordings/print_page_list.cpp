// The print page list and its operations.
//   PrintPageList, EncodePageEntry, DecodePageEntry, PrintListCreate, PrintListDestroy,
//   PrintListInsert, PrintListUpdate, PrintListRemove, PrintListClear, PrintListGet,
//   PrintListGetPage, PrintListPageCount, PrintListEntryCount, the head moves,
//   ClearPrintListEdited, IsPrintListEdited, PrintListAwaitsLength, DefaultPrintEntry,
//   BuildDefaultPrintList
#include "holdrix/recordings/print_page_list.h"

#include <algorithm>
#include <cstring>
#include <new>

// Keeps the stretches to print as linked nodes under three heads that may share nodes, and packs
// an entry into a fixed byte image. Lookups, edits and counts walk the chain under the current
// head; the select, mark, forget and keep calls only move heads and copy no nodes. Ownership lies
// apart from the links, in the list's node vector, so a removal must check the other heads before
// it frees. The two file-level flags live outside the list object and survive its replacement.
PRINT_PAGE_LIST* PrintPageList = nullptr;

namespace {

// Raised by insert and update, lowered only by ClearPrintListEdited. BuildDefaultPrintList goes
// through insert, so it raises the flag too.
int ListEdited = 0;
// The list is the default one built while the recording's length was unknown (0), and no
// insert or update has touched it since.
int ListAwaitsLength = 0;

constexpr std::uint32_t kHourSamples = 60 * kSamplesPerMinute;  // 450,000

// Low byte first by shifts, so the image does not depend on the machine's byte order.
void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Get32(const std::uint8_t* p) {
    // The top byte is widened to unsigned before its shift; as a plain int, a value of 128 or more
    // would be shifted into the sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Node `index` of the current chain and the node before it (null for the head).
PRINT_PAGE_NODE* NodeAt(int index, PRINT_PAGE_NODE** before) {
    // On this early return *before is left unwritten, so a caller that reads it sets it first.
    if (!PrintPageList || index < 0) return nullptr;
    PRINT_PAGE_NODE* prev = nullptr;
    PRINT_PAGE_NODE* node = PrintPageList->current;
    for (int i = 0; node && i < index; ++i) {
        prev = node;
        node = node->next;
    }
    if (before) *before = prev;
    return node;
}

bool Reaches(const PRINT_PAGE_NODE* head, const PRINT_PAGE_NODE* node) {
    for (; head; head = head->next)
        if (head == node) return true;
    return false;
}

// A node unlinked from the current chain is freed unless the edited or default chain, or
// another node, still leads to it.
void Release(PRINT_PAGE_NODE* node) {
    // Call only after the unlink, or the current chain still reaches the node and it stays.
    PRINT_PAGE_LIST& l = *PrintPageList;
    if (Reaches(l.current, node) || Reaches(l.edited, node) || Reaches(l.defaults, node)) return;
    // A node cut off from the heads stays in the vector with its old link; freeing its successor
    // would leave that link dangling.
    for (const auto& other : l.nodes)
        if (other->next == node) return;
    auto it = std::find_if(l.nodes.begin(), l.nodes.end(), [node](const auto& p) { return p.get() == node; });
    if (it != l.nodes.end()) l.nodes.erase(it);
}

}  // namespace

// Equality is that of the packed images: struct padding plays no part, and speed compares by its
// bits, so 0.0 and -0.0 differ.
bool operator==(const PRINT_PAGE_ENTRY& a, const PRINT_PAGE_ENTRY& b) {
    std::uint8_t x[kPageEntryImageSize], y[kPageEntryImageSize];
    EncodePageEntry(a, x);
    EncodePageEntry(b, y);
    return std::memcmp(x, y, sizeof x) == 0;
}

void EncodePageEntry(const PRINT_PAGE_ENTRY& e, std::uint8_t image[kPageEntryImageSize]) {
    std::memset(image, 0, kPageEntryImageSize);  // link field 0
    Put32(image + 4, e.firstSample);
    for (int c = 0; c < 3; ++c) Put16(image + 8 + 2 * c, e.channel[c]);
    Put16(image + 14, e.gain);
    Put16(image + 16, e.minutes);
    Put16(image + 18, e.pages);
    Put16(image + 20, e.rows);
    std::uint32_t speed;
    // The float travels as its raw 32 bits, so decoding restores exactly the same value.
    std::memcpy(&speed, &e.speed, 4);
    Put32(image + 22, speed);
    Put32(image + 26, e.lastSample);
}

PRINT_PAGE_ENTRY DecodePageEntry(const std::uint8_t image[kPageEntryImageSize]) {
    PRINT_PAGE_ENTRY e;
    e.firstSample = Get32(image + 4);
    for (int c = 0; c < 3; ++c) e.channel[c] = Get16(image + 8 + 2 * c);
    e.gain = Get16(image + 14);
    e.minutes = Get16(image + 16);
    e.pages = Get16(image + 18);
    e.rows = Get16(image + 20);
    std::uint32_t speed = Get32(image + 22);
    std::memcpy(&e.speed, &speed, 4);
    e.lastSample = Get32(image + 26);
    return e;
}

PRINT_PAGE_LIST* PrintListCreate() { return new (std::nothrow) PRINT_PAGE_LIST; }

// Nodes go with the vector that owns them, so chains sharing nodes free each one once.
// PrintPageList is not reset here; a caller destroying that list must replace the pointer.
void PrintListDestroy(PRINT_PAGE_LIST* list) { delete list; }

int PrintListInsert(const PRINT_PAGE_ENTRY& entry, int index) {
    if (!PrintPageList) return 0;
    std::unique_ptr<PRINT_PAGE_NODE> made(new (std::nothrow) PRINT_PAGE_NODE);
    if (!made) return 0;
    PRINT_PAGE_LIST& l = *PrintPageList;
    try {
        // Room is made before anything is linked: the push_back below then cannot throw, and a
        // failure here leaves the chains as they were while `made` frees the node.
        l.nodes.reserve(l.nodes.size() + 1);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    PRINT_PAGE_NODE* node = made.get();
    node->entry = entry;
    l.nodes.push_back(std::move(made));
    // index 0 makes the head; a negative index or one past the end appends.
    PRINT_PAGE_NODE* prev = nullptr;
    PRINT_PAGE_NODE* at = l.current;
    for (int i = 0; at && (index < 0 || i < index); ++i) {
        prev = at;
        at = at->next;
    }
    node->next = at;
    if (prev)
        prev->next = node;
    else
        l.current = node;
    // The chain just changed becomes the edited one, whichever head it was selected from.
    l.edited = l.current;
    ListEdited = 1;
    ListAwaitsLength = 0;
    return 1;
}

int PrintListUpdate(const PRINT_PAGE_ENTRY& entry, int index) {
    PRINT_PAGE_NODE* node = NodeAt(index, nullptr);
    if (!node) return 0;
    // Written in place, so another chain that shares this node shows the new entry too.
    node->entry = entry;
    ListEdited = 1;
    ListAwaitsLength = 0;
    return 1;
}

int PrintListRemove(int index) {
    PRINT_PAGE_NODE* prev = nullptr;
    PRINT_PAGE_NODE* node = NodeAt(index, &prev);
    if (!node) return 0;
    if (prev)
        prev->next = node->next;
    else
        PrintPageList->current = node->next;
    // If edited or defaults still starts at a removed head, the node survives for that chain.
    // Neither flag changes on a removal.
    Release(node);
    return 1;
}

int PrintListClear() {
    if (!PrintPageList) return 1;
    while (PrintPageList->current) PrintListRemove(0);
    return 1;
}

int PrintListGet(PRINT_PAGE_ENTRY* out, int index) {
    PRINT_PAGE_NODE* node = NodeAt(index, nullptr);
    if (!node) return 0;
    *out = node->entry;
    return 1;
}

int PrintListGetPage(PRINT_PAGE_ENTRY* out, int page) {
    if (!PrintPageList || page < 0) return 0;
    int before = 0;
    for (PRINT_PAGE_NODE* node = PrintPageList->current; node; node = node->next) {
        int pages = node->entry.pages;
        if (page < before + pages) {
            *out = node->entry;
            // With entries of 2 and 3 pages, page 3 is the second entry's page 1; at 60 minutes a
            // page its start moves by 1 * 60 * 7500 = 450,000 samples. lastSample stays that of
            // the whole entry.
            out->firstSample += static_cast<std::uint32_t>(page - before) * node->entry.minutes * kSamplesPerMinute;
            return 1;
        }
        before += pages;
    }
    return 0;
}

int PrintListPageCount() {
    int pages = 0;
    if (PrintPageList)
        for (PRINT_PAGE_NODE* node = PrintPageList->current; node; node = node->next) pages += node->entry.pages;
    return pages;
}

int PrintListEntryCount() {
    int count = 0;
    if (PrintPageList)
        for (PRINT_PAGE_NODE* node = PrintPageList->current; node; node = node->next) ++count;
    return count;
}

void PrintListSelectDefault() {
    if (PrintPageList) PrintPageList->current = PrintPageList->defaults;
}
void PrintListSelectEdited() {
    if (PrintPageList) PrintPageList->current = PrintPageList->edited;
}
void PrintListMarkEdited() {
    if (PrintPageList) PrintPageList->edited = PrintPageList->current;
}
void PrintListForgetEdited() {
    if (PrintPageList) PrintPageList->edited = nullptr;
}
void PrintListKeepAsDefault() {
    if (!PrintPageList) return;
    // defaults must take the chain before current is overwritten. With edited forgotten, current
    // ends up empty until a head is selected or an entry inserted.
    PrintPageList->defaults = PrintPageList->current;
    PrintPageList->current = PrintPageList->edited;
}

int ClearPrintListEdited() {
    ListEdited = 0;
    return 1;
}
int IsPrintListEdited() { return ListEdited; }
int PrintListAwaitsLength() { return ListAwaitsLength; }

PRINT_PAGE_ENTRY DefaultPrintEntry(std::uint32_t recordingSeconds) {
    PRINT_PAGE_ENTRY e;
    e.firstSample = 0;
    e.channel[0] = 1;
    e.gain = 1;
    e.minutes = 60;
    e.rows = 60;
    e.speed = 2.5f;
    std::uint64_t last = static_cast<std::uint64_t>(recordingSeconds) * 125;
    // The product is formed in 64 bits so that it cannot wrap before the clamp. The lower bound
    // gives a recording of 0 seconds one full hour, hence one page.
    e.lastSample = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(last, kHourSamples, UINT32_MAX));
    // Rounded up to whole hours: 5000 seconds are 625,000 samples, which take 2 pages.
    e.pages = static_cast<std::uint16_t>((e.lastSample + kHourSamples - 1) / kHourSamples);
    return e;
}

void BuildDefaultPrintList(std::uint32_t recordingSeconds) {
    PrintListDestroy(PrintPageList);
    PrintPageList = PrintListCreate();
    if (!PrintPageList) return;
    PrintListInsert(DefaultPrintEntry(recordingSeconds), -1);
    // Insert has just made the new chain the edited one; forgetting it first leaves the entry
    // under defaults alone, with current and edited null.
    PrintListForgetEdited();
    PrintListKeepAsDefault();
    // Set last, because the insert above clears it.
    ListAwaitsLength = recordingSeconds == 0 ? 1 : 0;
}
