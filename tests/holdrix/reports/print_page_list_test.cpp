// The print page list: the entry image, the list operations on the current chain, the
// three heads and the default entry over the whole recording.
#include "holdrix/recordings/print_page_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

PRINT_PAGE_ENTRY Entry(std::uint32_t first, std::uint16_t pages, std::uint16_t minutes = 30) {
    PRINT_PAGE_ENTRY e;
    e.firstSample = first;
    e.channel[0] = e.channel[1] = 1;
    e.gain = 2;
    e.minutes = minutes;
    e.pages = pages;
    e.rows = 30;
    e.speed = 2.5f;
    e.lastSample = first + pages * minutes * kSamplesPerMinute;
    return e;
}

// The first samples of the current chain, in order.
std::vector<std::uint32_t> Chain() {
    std::vector<std::uint32_t> firsts;
    PRINT_PAGE_ENTRY e;
    for (int i = 0; PrintListGet(&e, i); ++i) firsts.push_back(e.firstSample);
    return firsts;
}

class PageListTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrintPageList = PrintListCreate();
        ClearPrintListEdited();
    }
    void TearDown() override {
        PrintListDestroy(PrintPageList);
        PrintPageList = nullptr;
        ClearPrintListEdited();
    }
};

TEST(PageEntryImage, FieldsSitAtTheirOffsetsAndTheLinkIsZero) {
    PRINT_PAGE_ENTRY e;
    e.firstSample = 0x01020304;
    e.channel[0] = 1;
    e.channel[2] = 1;
    e.gain = 10;
    e.minutes = 5;
    e.pages = 3;
    e.rows = 10;
    e.speed = 12.5f;
    e.lastSample = 0xA0B0C0D0;
    std::uint8_t image[kPageEntryImageSize];
    std::memset(image, 0xEE, sizeof image);
    EncodePageEntry(e, image);
    const std::uint8_t expected[30] = {0, 0, 0, 0, 4, 3, 2, 1, 1, 0, 0, 0, 1, 0, 10, 0, 5, 0, 3, 0, 10, 0,
                                       0x00, 0x00, 0x48, 0x41,  // 12.5f
                                       0xD0, 0xC0, 0xB0, 0xA0};
    EXPECT_EQ(std::memcmp(image, expected, 30), 0);
    EXPECT_EQ(DecodePageEntry(image), e);
    // A link in an image coming in is ignored.
    image[0] = image[1] = image[2] = image[3] = 0x77;
    EXPECT_EQ(DecodePageEntry(image), e);
}

TEST_F(PageListTest, InsertPlacesByIndexAndMarksTheListEdited) {
    struct Case {
        int index;
        std::vector<std::uint32_t> after;
    } cases[] = {
        {0, {100}},                 // into the empty chain: the head
        {5, {100, 200}},            // beyond the end: appended
        {-1, {100, 200, 300}},      // negative: appended
        {0, {400, 100, 200, 300}},  // at 0: the new head
        {2, {400, 100, 500, 200, 300}},
    };
    std::uint32_t first = 100;
    for (const Case& c : cases) {
        ASSERT_EQ(PrintListInsert(Entry(first, 1), c.index), 1);
        EXPECT_EQ(Chain(), c.after) << c.index;
        EXPECT_EQ(PrintPageList->edited, PrintPageList->current);
        first += 100;
    }
    EXPECT_EQ(IsPrintListEdited(), 1);
    EXPECT_EQ(ClearPrintListEdited(), 1);
    EXPECT_EQ(IsPrintListEdited(), 0);
}

TEST_F(PageListTest, UpdateRemoveAndGetRefuseMissingNodes) {
    for (std::uint32_t f : {100u, 200u, 300u}) PrintListInsert(Entry(f, 1), -1);
    ClearPrintListEdited();
    // Node 3 of a chain of 3: nothing changes.
    EXPECT_EQ(PrintListUpdate(Entry(900, 1), 3), 0);
    EXPECT_EQ(PrintListUpdate(Entry(900, 1), -1), 0);
    EXPECT_EQ(Chain(), (std::vector<std::uint32_t>{100, 200, 300}));
    EXPECT_EQ(IsPrintListEdited(), 0);
    // Node 2: overwritten, the link kept.
    EXPECT_EQ(PrintListUpdate(Entry(900, 4), 2), 1);
    EXPECT_EQ(Chain(), (std::vector<std::uint32_t>{100, 200, 900}));
    EXPECT_EQ(IsPrintListEdited(), 1);
    PRINT_PAGE_ENTRY got;
    EXPECT_EQ(PrintListGet(&got, 2), 1);
    EXPECT_EQ(got, Entry(900, 4));
    EXPECT_EQ(PrintListGet(&got, 3), 0);
    EXPECT_EQ(PrintListGet(&got, -1), 0);
    // Remove leaves "list edited" as it is.
    ClearPrintListEdited();
    EXPECT_EQ(PrintListRemove(-1), 0);
    EXPECT_EQ(PrintListRemove(3), 0);
    EXPECT_EQ(PrintListRemove(1), 1);
    EXPECT_EQ(Chain(), (std::vector<std::uint32_t>{100, 900}));
    EXPECT_EQ(PrintListRemove(0), 1);
    EXPECT_EQ(Chain(), (std::vector<std::uint32_t>{900}));
    EXPECT_EQ(IsPrintListEdited(), 0);
    EXPECT_EQ(PrintListClear(), 1);
    EXPECT_TRUE(Chain().empty());
    EXPECT_EQ(PrintListUpdate(Entry(1, 1), 0), 0);  // the empty chain
}

TEST_F(PageListTest, GetPageWalksThePagesOfTheChain) {
    PRINT_PAGE_ENTRY got;
    EXPECT_EQ(PrintListGetPage(&got, 0), 0);  // empty chain
    PrintListInsert(Entry(1000, 3, 30), -1);
    PrintListInsert(Entry(900000, 2, 5), -1);
    EXPECT_EQ(PrintListPageCount(), 5);
    struct Case {
        int page;
        int found;
        std::uint32_t first;
    } cases[] = {
        {-1, 0, 0},
        {0, 1, 1000},
        {2, 1, 1000 + 2 * 30 * 7500},
        {3, 1, 900000},  // the pages of the first entry: the second at its own first sample
        {4, 1, 900000 + 5 * 7500},
        {5, 0, 0},       // the total
    };
    for (const Case& c : cases) {
        PRINT_PAGE_ENTRY out{};
        EXPECT_EQ(PrintListGetPage(&out, c.page), c.found) << c.page;
        if (c.found) {
            EXPECT_EQ(out.firstSample, c.first) << c.page;
        }
    }
}

TEST_F(PageListTest, HeadsMoveWithoutCopyingNodes) {
    PrintListInsert(Entry(100, 1), -1);
    PRINT_PAGE_NODE* edited = PrintPageList->current;
    PrintListForgetEdited();
    EXPECT_EQ(PrintPageList->edited, nullptr);
    PrintListMarkEdited();
    EXPECT_EQ(PrintPageList->edited, edited);
    PrintListKeepAsDefault();  // default = current, current = edited
    EXPECT_EQ(PrintPageList->defaults, edited);
    EXPECT_EQ(PrintPageList->current, edited);
    PrintPageList->current = nullptr;
    PrintListSelectDefault();
    EXPECT_EQ(PrintPageList->current, edited);
    PrintPageList->current = nullptr;
    PrintListSelectEdited();
    EXPECT_EQ(PrintPageList->current, edited);
}

// A node removed from the current chain that the edited chain still starts with stays
// readable; it goes with the list object.
TEST_F(PageListTest, RemovedNodeStillReachedByAnotherHeadStaysValid) {
    PrintListInsert(Entry(100, 1), -1);
    PrintListInsert(Entry(200, 1), -1);
    PRINT_PAGE_NODE* head = PrintPageList->edited;
    EXPECT_EQ(PrintListRemove(0), 1);
    EXPECT_EQ(Chain(), (std::vector<std::uint32_t>{200}));
    ASSERT_EQ(PrintPageList->edited, head);
    EXPECT_EQ(head->entry.firstSample, 100u);  // under the address sanitizer: no use after free
    EXPECT_EQ(PrintPageList->nodes.size(), 2u);
    // Not reached by any head: freed at once.
    PrintPageList->edited = PrintPageList->current;
    PrintListInsert(Entry(300, 1), -1);
    EXPECT_EQ(PrintListRemove(1), 1);
    EXPECT_EQ(PrintPageList->nodes.size(), 2u);  // 100 (no head reaches it: freed with the list) and 200
}

TEST(DefaultPrintEntry, CoversTheRecordingInHourPages) {
    struct Case {
        std::uint32_t seconds;
        std::uint32_t last;
        int pages;
    } cases[] = {
        {0, 450000, 1},
        {1800, 450000, 1},     // 30 minutes: raised to one hour
        {3600, 450000, 1},
        {3601, 450125, 2},
        {86400, 10800000, 24},
        {86401, 10800125, 25},
    };
    for (const Case& c : cases) {
        PRINT_PAGE_ENTRY e = DefaultPrintEntry(c.seconds);
        EXPECT_EQ(e.firstSample, 0u);
        EXPECT_EQ(e.lastSample, c.last) << c.seconds;
        EXPECT_EQ(e.pages, c.pages) << c.seconds;
        EXPECT_EQ(e.channel[0], 1);
        EXPECT_EQ(e.channel[1], 0);
        EXPECT_EQ(e.channel[2], 0);
        EXPECT_EQ(e.gain, 1);
        EXPECT_EQ(e.minutes, 60);
        EXPECT_EQ(e.rows, 60);
        EXPECT_EQ(e.speed, 2.5f);
    }
}

TEST(DefaultPrintList, OnlyTheDefaultHeadHoldsTheWholeRecordEntry) {
    ClearPrintListEdited();
    BuildDefaultPrintList(3601);
    ASSERT_NE(PrintPageList, nullptr);
    EXPECT_EQ(PrintPageList->current, nullptr);
    EXPECT_EQ(PrintPageList->edited, nullptr);
    ASSERT_NE(PrintPageList->defaults, nullptr);
    EXPECT_EQ(PrintPageList->defaults->next, nullptr);
    EXPECT_EQ(PrintPageList->defaults->entry, DefaultPrintEntry(3601));
    EXPECT_EQ(IsPrintListEdited(), 1);
    PrintListSelectDefault();
    EXPECT_EQ(PrintListPageCount(), 2);
    BuildDefaultPrintList(1800);  // the old object and its nodes go
    PrintListSelectDefault();
    EXPECT_EQ(PrintListPageCount(), 1);
    PrintListDestroy(PrintPageList);
    PrintPageList = nullptr;
    ClearPrintListEdited();
}

}  // namespace
