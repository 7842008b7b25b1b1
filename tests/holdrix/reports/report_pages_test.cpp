// The report page's primitives, its header and footer, and the pages drawn by the page
// sequencer: recorded calls, a page played onto an image (written to test-output), and the
// count that drawing and counting share.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "holdrix/base/page_primitives.h"
#include "holdrix/reports/page_header.h"
#include "holdrix/reports/print_page.h"
#include "holdrix/reports/report_services.h"
#include "platform/gdi/gdi.h"
#include "report_fixture.h"

namespace {

using reporttest::LineWith;
using reporttest::PageImage;
using reporttest::Recorded;

class ReportPagesTest : public reporttest::ReportFixture {};

TEST_F(ReportPagesTest, BoxTextAnchorsByFlags) {
    struct Case {
        unsigned flags;
        int x1, y1, x2, y2;
        const char* textOut;
    } cases[] = {
        {30, 19, 22, 189, 26, "TextOut 10400 2400 \"x\""},      // centre, baseline
        {26, 19, 262, 189, 270, "TextOut 18900 26600 \"x\""},   // right, baseline
        {0, 19, 22, 189, 26, "TextOut 1900 2200 \"x\""},        // left, top
        {8, 19, 22, 189, 26, "TextOut 1900 2600 \"x\""},        // left, bottom
        {6, 19, 22, 190, 27, "TextOut 10450 2200 \"x\""},       // the half of a millimetre stays
    };
    for (const Case& c : cases) {
        const auto listing = Recorded([&](plat::HDC dc) { DrawBoxText(dc, c.x1, c.y1, c.x2, c.y2, c.flags, "x"); });
        const std::vector<std::string> expected = {"SetTextAlign " + std::to_string(c.flags), c.textOut,
                                                   "SetTextAlign 0"};
        EXPECT_EQ(listing, expected) << c.flags;
    }
    // Page units are taken as they are; a format is formatted; a null format draws nothing.
    EXPECT_EQ(LineWith(Recorded([](plat::HDC dc) { DrawBoxTextFUnits(dc, 100, 200, 301, 400, 30, "%d mV", 5); }),
                       "TextOut"),
              "TextOut 200 300 \"5 mV\"");
    EXPECT_TRUE(Recorded([](plat::HDC dc) { DrawBoxTextF(dc, 1, 2, 3, 4, 30, nullptr); }).empty());
    EXPECT_TRUE(Recorded([](plat::HDC dc) { DrawBoxTextFOwned(dc, 1, 2, 3, 4, 30, nullptr); }).empty());
    EXPECT_TRUE(Recorded([](plat::HDC dc) { DrawBoxStringId(dc, 1, 2, 3, 4, 30, 9999); }).empty());
    // A text longer than the buffer is cut to its 455 characters.
    const std::string longText(600, 'a');
    const std::string line =
        LineWith(Recorded([&](plat::HDC dc) { DrawBoxTextF(dc, 0, 0, 0, 0, 0, "%s", longText.c_str()); }), "TextOut");
    EXPECT_EQ(line, "TextOut 0 0 \"" + std::string(455, 'a') + "\"");
    // The outline runs round the box as one path.
    EXPECT_EQ(Recorded([](plat::HDC dc) { DrawFrameRect(dc, 14, 7, 194, 17); }),
              (std::vector<std::string>{"MoveToEx 1400 700", "LineTo 1400 1700", "LineTo 19400 1700", "LineTo 19400 700",
                                        "LineTo 1400 700"}));
}

TEST_F(ReportPagesTest, HeaderAndFooterOfAPage) {
    std::tm when{};
    when.tm_year = 126;
    when.tm_mon = 2;
    when.tm_mday = 4;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_isdst = -1;
    const std::time_t printTime = std::mktime(&when);
    struct Case {
        int language;
        const char* printed;
        const char* pageOf;
        const char* patient;
    } cases[] = {
        {1, "Printed in 03/04/2026 at 09:05 ", "Page 1 of 5", "patient: Kovacs Janos"},
        {2, "Nyomtatva: 2026.03.04  09:05 ", "1. oldal / 5", "beteg: Kovacs Janos"},
    };
    for (const Case& c : cases) {
        Settings->Language = c.language;
        ASSERT_EQ(LoadLanguageLibrary(c.language), 1);
        TakeReportPatientName(RecordDoc);
        const auto listing = Recorded([&](plat::HDC dc) { DrawPageHeader(dc, printTime, 0, 5); });
        EXPECT_EQ(LineWith(listing, "Cardiology"), "TextOut 10400 1300 \"Cardiology\"");
        EXPECT_EQ(LineWith(listing, c.patient), std::string("TextOut 18900 1300 \"") + c.patient + "\"");
        EXPECT_EQ(LineWith(listing, "MID#"),
                  "TextOut 1500 27200 \"MID#:0042:0007   " +
                      std::string(c.language == 1 ? "All data printed in the reports schould be reviewed by a qualified "
                                                    "physician!"
                                                  : "A jelentésekben nyomtatott minden adatot képzett orvosnak kell "
                                                    "ellenőriznie!") +
                      "\"");
        EXPECT_EQ(LineWith(listing, "(W8)"), "TextOut 19300 27150 \"Corventa Arrhythmia Analyser (W8)\"");
        EXPECT_EQ(LineWith(listing, c.printed), std::string("TextOut 1900 26600 \"") + c.printed + "\"");
        EXPECT_EQ(LineWith(listing, c.pageOf), std::string("TextOut 18900 26600 \"") + c.pageOf + "\"");
        EXPECT_EQ(LineWith(listing, "Corventa\""), "TextOut 2750 1155 \"Corventa\"");
        EXPECT_EQ(LineWith(listing, "Ellipse"), "Ellipse 2188 1008 2753 1573");
        EXPECT_EQ(LineWith(listing, "Polygon"), "Polygon 1988 1303 2365 832 4440 1303 2365 957 1988 1303");
        // The header box and the footer box.
        EXPECT_NE(LineWith(listing, "MoveToEx 1400 700"), "");
        EXPECT_NE(LineWith(listing, "MoveToEx 1400 26000"), "");
    }
}

TEST_F(ReportPagesTest, PatientNameIsTheOpenRecordsBoundedToItsField) {
    // A name that fills its field to the ID's place is cut there, not read on.
    std::memset(doc_.recordingHeader + 25, 'N', 40);
    TakeReportPatientName(&doc_);
    EXPECT_EQ(std::string(ReportPatientName), std::string(21, 'N'));
    std::memcpy(doc_.recordingHeader + 25, "Other Patient\0", 14);
    TakeReportPatientName(&doc_);
    EXPECT_STREQ(ReportPatientName, "Other Patient");
    TakeReportPatientName(nullptr);
    EXPECT_STREQ(ReportPatientName, "");
}

TEST_F(ReportPagesTest, SetCPagesAreDrawnAsTheyAreCounted) {
    PrintOptions.currentSet = 2;  // 'C': summary, trends, extremes, turbulence
    const char* titles[] = {"P a t i e n t   i d e n t i f i c a t i o n", "T r e n d s", "E x t r e m e s",
                            "H e a r t  -  r a t e   t u r b u l e n c e"};
    const std::filesystem::path out = std::filesystem::path(HOLDRIX_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(out);
    for (int p = 0; p <= 4; ++p) {
        PRINT_PAGE_TYPE page;
        page.page = p;
        page.printTime = std::time(nullptr);
        plat::HDC meta = plat::CreateMetaFile(nullptr);
        const int drawn = DrawReportPage(&page, nullptr, meta);
        plat::HMETAFILE mf = plat::CloseMetaFile(meta);
        EXPECT_EQ(page.pageCount, 4);
        const auto listing = plat::MetaFileListing(mf);
        if (p == 4) {
            // The page after the last one draws nothing.
            EXPECT_EQ(drawn, 0);
            EXPECT_TRUE(listing.empty());
        } else {
            EXPECT_EQ(drawn, 1);
            EXPECT_NE(LineWith(listing, titles[p]), "") << p;
            EXPECT_NE(LineWith(listing, "Page " + std::to_string(p + 1) + " of 4"), "") << p;
            EXPECT_NE(LineWith(listing, "patient: Kovacs Janos\""), "") << p;
            PageImage image;
            image.Play(mf);
            const std::string png = (out / ("report_set_c_page_" + std::to_string(p + 1) + ".png")).string();
            ASSERT_TRUE(plat::SaveBitmapPng(image.bitmap, png));
            // The header box's corners and the footer box's, ink at the frames and none beside.
            EXPECT_TRUE(image.InkAt(14, 7));
            EXPECT_TRUE(image.InkAt(194, 17));
            EXPECT_TRUE(image.InkAt(100, 260));
            EXPECT_TRUE(image.InkAt(194, 270));
            // The turbulence page's charts fill the middle of its page; the others leave it blank.
            if (p != 3) EXPECT_FALSE(image.InkAt(100, 150));
            EXPECT_FALSE(image.InkAt(8, 100));
        }
        plat::DeleteMetaFile(mf);
    }
    EXPECT_EQ(ReportSlots[kSlotTurbulence].firstPage, 3);
}

TEST_F(ReportPagesTest, FifthStripOfAKindOpensPageTwoBelowARepeatedCaption) {
    PrintOptions.currentSet = 2;
    for (int i = 0; i < 5; ++i) doc_.events.push_back(Strip(kOptKindUser));
    PrintOptions.sets[2].bytes[kOptFirstEventKind + kOptKindUser] = 1;
    PRINT_PAGE_TYPE page;
    page.page = 5;  // summary, trends, extremes, turbulence, strip page 1, strip page 2
    const auto listing = Recorded([&](plat::HDC dc) { EXPECT_EQ(DrawReportPage(&page, nullptr, dc), 1); });
    EXPECT_EQ(page.pageCount, 6);
    EXPECT_NE(LineWith(listing, "Page 6 of 6"), "");
    EXPECT_EQ(LineWith(listing, "S e l e c t e d"), "");
    // The caption box at 20 mm with "USER", the strip's box from 29 mm.
    EXPECT_NE(LineWith(listing, "MoveToEx 1400 2000"), "");
    EXPECT_EQ(LineWith(listing, "\"USER\""), "TextOut 10400 2400 \"USER\"");
    EXPECT_NE(LineWith(listing, "MoveToEx 1400 2900"), "");
    EXPECT_NE(LineWith(listing, "LineTo 1400 7900"), "");
}

}  // namespace
