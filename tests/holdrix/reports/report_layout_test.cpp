// The report's page sequence: sections by option set and channels, the strip pages' rows
// and captions, the full-disclosure pages of the page list, and the menu's sections.
#include "holdrix/reports/report_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "holdrix/reports/report_services.h"

namespace {

// The event kind sits in copied[6]. With inByte7 set, copied[6] gets 219 and the kind moves to
// copied[3]; the layout must then read it from there, so Strip(1, false, true) has to come out
// under the same caption as Strip(1).
EVENT_ITEM Strip(int kind, bool marked = false, bool inByte7 = false) {
    EVENT_ITEM item{};
    item.kind = 2;
    item.copied[6] = static_cast<std::uint8_t>(inByte7 ? 219 : kind);
    item.copied[3] = static_cast<std::uint8_t>(inByte7 ? kind : 0);
    item.copied[7] = marked ? 1 : 0;
    return item;
}

// Returns a copy, so a test can switch bytes on or off without changing the defaults for the next
// one. The letter is used as an index with no range check: 'C' is sets[2].
PRINT_OPTION_SET Set(char letter) { return DefaultPrintOptions("").sets[letter - 'A']; }

std::vector<int> Slots(const REPORT_LAYOUT& l) {
    std::vector<int> slots;
    for (const auto& p : l.pages) slots.push_back(p.slot);
    return slots;
}

// "c@top" for captions, "s@top" for strips, "T" for the section title, per page.
std::string Boxes(const REPORT_PAGE_PLAN& p) {
    std::string text;
    // A box of some other kind would add only a blank after earlier text, which is enough to make
    // the comparison fail.
    for (const REPORT_BOX& b : p.boxes) {
        if (!text.empty()) text += ' ';
        if (b.kind == kBoxSectionTitle) text += "T";
        if (b.kind == kBoxKindCaption) text += "c" + std::to_string(b.eventKind) + "@" + std::to_string(b.top);
        if (b.kind == kBoxStrip) text += "s@" + std::to_string(b.top);
    }
    return text;
}

class ReportLayoutTest : public ::testing::Test {
protected:
    // The page list is a global that the layout reads, so each test starts from a new one and
    // TearDown also clears the edited mark.
    void SetUp() override { PrintPageList = PrintListCreate(); }
    void TearDown() override {
        PrintListDestroy(PrintPageList);
        PrintPageList = nullptr;
        ClearPrintListEdited();
    }
    // REPORT_INPUT keeps pointers to the set and the events. A temporary such as {} is still good
    // here, because it lives until the caller's full expression ends, after LayoutReport has
    // returned.
    REPORT_LAYOUT Layout(const PRINT_OPTION_SET& set, int channels, const std::vector<EVENT_ITEM>& events,
                         bool dForm = false) {
        REPORT_INPUT in;
        in.set = &set;
        in.channels = channels;
        in.events = &events;
        in.dForm = dForm;
        return LayoutReport(in);
    }
};

TEST_F(ReportLayoutTest, SetCWithoutStripsHasFourPages) {
    REPORT_LAYOUT l = Layout(Set('C'), 2, {});
    EXPECT_EQ(Slots(l), (std::vector<int>{kSlotSummary, kSlotTrends, kSlotExtremes, kSlotTurbulence}));
    // Indexed by slot, as {pages, firstPage}, with pages counted from 0. The entries left as {}
    // are slots that print nothing.
    const int expected[kReportSlots][2] = {{1, 0}, {1, 1}, {1, 2}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {1, 3}};
    for (int s = 0; s < kReportSlots; ++s) {
        EXPECT_EQ(l.slots[s].pages, expected[s][0]) << s;
        EXPECT_EQ(l.slots[s].firstPage, expected[s][1]) << s;
    }
}

TEST_F(ReportLayoutTest, StPagesFollowTheChannels) {
    PRINT_OPTION_SET set = Set('C');
    set.bytes[kOptSt] = 1;
    REPORT_LAYOUT two = Layout(set, 2, {});
    EXPECT_EQ(Slots(two), (std::vector<int>{kSlotSummary, kSlotTrends, kSlotExtremes, kSlotSt1, kSlotSt2,
                                            kSlotTurbulence}));
    // An absent slot has firstPage 0, the same as a slot that opens the report, so only the page
    // count tells them apart.
    EXPECT_EQ(two.slots[kSlotSt3].pages, 0);
    EXPECT_EQ(two.slots[kSlotSt3].firstPage, 0);
    REPORT_LAYOUT three = Layout(set, 3, {});
    EXPECT_EQ(three.slots[kSlotSt3].pages, 1);
    // Summary, trends and extremes take pages 0 to 2 and the first two ST pages 3 and 4, so the
    // third is page 5 and turbulence page 6, seven in all.
    EXPECT_EQ(three.slots[kSlotSt3].firstPage, 5);
    EXPECT_EQ(three.pages.size(), 7u);
}

TEST_F(ReportLayoutTest, StripRowsAndPages) {
    // On the first page the caption is at 29 mm and its strip 9 mm lower at 38. Strips then step
    // by 53 mm: 38, 91, 144, 197. A fifth doesn't fit, so it opens a page without the section
    // title, where the repeated caption is at 20 mm and the strip at 29.
    PRINT_OPTION_SET set{};
    set.bytes[kOptFirstEventKind + 7] = 1;  // VES
    set.bytes[kOptFirstEventKind + 1] = 1;  // SVES
    set.bytes[kOptFirstEventKind + 2] = 1;  // S_COU
    struct Case {
        const char* name;
        std::vector<EVENT_ITEM> events;
        std::vector<std::string> pages;
    } cases[] = {
        {"five of one kind: the fifth on page 2 at 29 mm",
         {Strip(7), Strip(7), Strip(7), Strip(7), Strip(7)},
         {"T c7@29 s@38 s@91 s@144 s@197", "c7@20 s@29"}},
        {"exactly four: one page, no empty page after it",
         {Strip(7), Strip(7), Strip(7), Strip(7)},
         {"T c7@29 s@38 s@91 s@144 s@197"}},
        // 1 SVES and 2 S_COU leave the next row at 206 mm: the VES caption and its strip
        // would reach the footer, so they go to a new page.
        {"a caption at 206 mm starts a new page",
         {Strip(1), Strip(2), Strip(2), Strip(7)},
         {"T c1@29 s@38 c2@91 s@100 s@153", "c7@20 s@29"}},
        {"kinds in kind order, the kind held in byte 7 too",
         {Strip(7), Strip(1, false, true)},
         {"T c1@29 s@38 c7@91 s@100"}},
        {"other kinds and items that are no strips are passed over",
         {Strip(3), Strip(7)},
         {"T c7@29 s@38"}},
    };
    for (const Case& c : cases) {
        REPORT_LAYOUT l = Layout(set, 2, c.events);
        // Turbulence is always there and comes before the strips.
        ASSERT_FALSE(l.pages.empty());
        EXPECT_EQ(l.pages[0].slot, kSlotTurbulence);
        std::vector<std::string> pages;
        // Starts at 1 to pass over the turbulence page.
        for (std::size_t p = 1; p < l.pages.size(); ++p) {
            EXPECT_EQ(l.pages[p].slot, kSlotEvents) << c.name;
            pages.push_back(Boxes(l.pages[p]));
        }
        EXPECT_EQ(pages, c.pages) << c.name;
        EXPECT_EQ(l.slots[kSlotEvents].firstPage, 1) << c.name;
        EXPECT_EQ(l.slots[kSlotEvents].pages, static_cast<int>(c.pages.size())) << c.name;
    }
}

TEST_F(ReportLayoutTest, MarkedStripsNeedSelectedEvents) {
    // With every byte zero, neither the kind nor the mark lets a strip through. Selected events
    // then admits the marked strip of kind 7, while the unmarked one of kind 8 stays out.
    PRINT_OPTION_SET set{};
    std::vector<EVENT_ITEM> events = {Strip(7, true), Strip(8, false)};
    EXPECT_EQ(Layout(set, 2, events).slots[kSlotEvents].pages, 0);
    set.bytes[kOptSelectedEvents] = 1;
    REPORT_LAYOUT l = Layout(set, 2, events);
    ASSERT_EQ(l.slots[kSlotEvents].pages, 1);
    EXPECT_EQ(Boxes(l.pages[1]), "T c7@29 s@38");
    // Box 0 is the title and box 1 the caption, so box 2 is the strip; eventIndex is its place in
    // the events passed in.
    EXPECT_EQ(l.pages[1].boxes[2].eventIndex, 0);
}

TEST_F(ReportLayoutTest, FullDisclosurePagesComeFromTheCurrentList) {
    PRINT_OPTION_SET set{};
    set.bytes[kOptFullDisclosure] = 1;
    REPORT_LAYOUT empty = Layout(set, 2, {});
    EXPECT_EQ(empty.pages.size(), 1u);  // turbulence only
    EXPECT_EQ(empty.slots[kSlotFullDisclosure].pages, 0);
    EXPECT_EQ(empty.slots[kSlotFullDisclosure].firstPage, 0);
    // 3601 is one past 3600, just enough for a second page, which starts at sample 450000, that is
    // 3600 × 125.
    BuildDefaultPrintList(3601);
    PrintListSelectDefault();
    REPORT_LAYOUT l = Layout(set, 2, {});
    ASSERT_EQ(l.pages.size(), 3u);
    EXPECT_EQ(l.slots[kSlotFullDisclosure].pages, 2);
    EXPECT_EQ(l.slots[kSlotFullDisclosure].firstPage, 1);
    EXPECT_EQ(l.pages[2].entry.firstSample, 450000u);
    // The list is still selected, so this shows that the option byte alone can drop its pages.
    set.bytes[kOptFullDisclosure] = 0;
    EXPECT_EQ(Layout(set, 2, {}).pages.size(), 1u);
}

TEST_F(ReportLayoutTest, DFormPrintsOnlyTheStrips) {
    PRINT_OPTION_SET set = Set('B');
    // Set B prints full disclosure in the ordinary form, so a filled list is needed to show that
    // the D form leaves it out, along with turbulence.
    BuildDefaultPrintList(7200);
    PrintListSelectDefault();
    REPORT_LAYOUT l = Layout(set, 2, {Strip(0), Strip(20)}, true);
    EXPECT_EQ(Slots(l), (std::vector<int>{kSlotEvents}));
    EXPECT_EQ(Boxes(l.pages[0]), "T c0@29 s@38 c20@91 s@100");
}

TEST_F(ReportLayoutTest, CountFillsTheMenusSections) {
    PrintOptions = DefaultPrintOptions("");
    PrintOptions.currentSet = 1;  // 'B': every section, ST on two channels (no open record)
    BuildDefaultPrintList(3601);
    PrintListSelectDefault();
    // Page -1 with no page and no DC only counts: it returns the total and fills ReportSections
    // and ReportSlots.
    EXPECT_EQ(RenderReportPage(nullptr, nullptr, -1), 11);
    // As {pages, firstPage} by section. The two ST slots share one section, {2, 3}, covering pages
    // 3 and 4. Section order isn't page order: the last entry starts at page 8, before the one at
    // 9. The page counts add up to 11.
    const int expected[kSectionCount][2] = {{1, 0}, {1, 1}, {1, 2}, {2, 3}, {1, 5},
                                            {1, 6}, {1, 7}, {0, 0}, {2, 9}, {1, 8}};
    for (int s = 0; s < kSectionCount; ++s) {
        EXPECT_EQ(ReportSections[s].pages, expected[s][0]) << s;
        EXPECT_EQ(ReportSections[s].firstPage, expected[s][1]) << s;
    }
    EXPECT_EQ(ReportSlots[kSlotSt2].firstPage, 4);
    // TearDown resets only the page list, so the options are put back here; the checks above are
    // EXPECTs, which let this line run even after a failure.
    PrintOptions = PRINT_OPTION_TYPE{};
}

}  // namespace
