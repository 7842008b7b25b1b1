// The admission form and the patient diary as recorded calls: the medicine and disease
// columns by code length, the wrapping of descriptions, the small boxes' columns, unloaded
// code lists, and the diary's hour grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "holdrix/recordings/code_lists.h"
#include "holdrix/reports/form_primitives.h"
#include "holdrix/reports/print_worker.h"
#include "holdrix/reports/report_pages.h"
#include "platform/gdi/printer.h"
#include "platform/kernel/profile.h"
#include "report_fixture.h"

namespace {

using reporttest::Recorded;

// One text of the listing with the font it was written in.
struct DRAWN_TEXT {
    int x, y;
    std::string text;
    std::string font;  // "height=220 weight=600"
};

std::vector<DRAWN_TEXT> Texts(const std::vector<std::string>& listing) {
    std::vector<DRAWN_TEXT> texts;
    std::string font;
    for (const std::string& line : listing) {
        if (line.rfind("SelectObject font", 0) == 0) {
            font = line.substr(line.find("height="));
            font.erase(font.find(" width="), font.find(" weight=") - font.find(" width="));
        } else if (line.rfind("TextOut ", 0) == 0) {
            DRAWN_TEXT t;
            char quoted[512] = {};
            if (std::sscanf(line.c_str(), "TextOut %d %d \"%511[^\"]", &t.x, &t.y, quoted) == 3) {
                t.text = quoted;
                t.font = font;
                texts.push_back(t);
            }
        }
    }
    return texts;
}

const DRAWN_TEXT* Find(const std::vector<DRAWN_TEXT>& texts, const std::string& text, int fromX = 0) {
    for (const DRAWN_TEXT& t : texts)
        if (t.text == text && t.x >= fromX) return &t;
    return nullptr;
}

CODE_LIST_ENTRY Entry(const std::string& code, const std::string& description, int kind = 0, int listed = 1,
                      int firstPage = 1) {
    CODE_LIST_ENTRY e{};
    std::snprintf(e.code, sizeof e.code, "%s", code.c_str());
    std::snprintf(e.description, sizeof e.description, "%s", description.c_str());
    e.kind = static_cast<std::uint16_t>(kind);
    e.listed = static_cast<std::uint8_t>(listed);
    e.firstPage = static_cast<std::uint8_t>(firstPage);
    return e;
}

constexpr const char* kEntryFont = "height=220 weight=400";
constexpr const char* kHeadingFont = "height=220 weight=600";

class PaperFormsTest : public reporttest::ReportFixture {
protected:
    void WriteLists(const CODE_LISTS& lists) {
        testsupport::WriteWholeFile(Root() / "ih_codes" / "codes.v01", EncodeCodeLists(lists));
    }
    std::vector<DRAWN_TEXT> Admission() {
        return Texts(Recorded([](plat::HDC dc) { DrawAdmissionForm(nullptr, nullptr, dc, 1); }));
    }
};

TEST_F(PaperFormsTest, MedicineCodesByLength) {
    CODE_LISTS lists{};
    lists.list[kListAtc] = {Entry("C01AAB", "Digitalis glycosides"), Entry("C01AA05", "digoxin"), Entry("C", "any"),
                            Entry("C07AB07", "bisoprolol", 0, 1, 0), Entry("N02BA01", "aspirin")};
    WriteLists(lists);
    const auto texts = Admission();
    // Cardiac column from x 0 (page 1400): lines from y 47 mm (page 5400), 2 mm apart.
    const DRAWN_TEXT* heading = Find(texts, "Digitalis glycosides");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->x, 1400 + 1200);
    EXPECT_EQ(heading->y, 700 + 4700);
    EXPECT_EQ(heading->font, kHeadingFont);
    EXPECT_EQ(Find(texts, "C01AAB"), nullptr);  // a heading shows no code
    const DRAWN_TEXT* seven = Find(texts, "C01AA05");
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->x, 1400 + 100 + 650);
    EXPECT_EQ(seven->y, 700 + 4900);
    EXPECT_EQ(seven->font, kEntryFont);
    const DRAWN_TEXT* digoxin = Find(texts, "digoxin");
    ASSERT_NE(digoxin, nullptr);
    EXPECT_EQ(digoxin->x, 1400 + 1700);
    EXPECT_EQ(digoxin->y, seven->y);
    const DRAWN_TEXT* one = Find(texts, "C");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->x, 1400 + 750);
    EXPECT_EQ(one->y, 700 + 5100);
    // Not on the first page: not printed. Not cardiac: in the other column (x 90 mm) only.
    EXPECT_EQ(Find(texts, "bisoprolol"), nullptr);
    const DRAWN_TEXT* aspirin = Find(texts, "N02BA01");
    ASSERT_NE(aspirin, nullptr);
    EXPECT_EQ(aspirin->x, 1400 + 9000 + 750);
    EXPECT_EQ(aspirin->y, 700 + 4700);

    // The three check boxes of the 7-character entry, 1.5 mm squares 2 mm apart, 0.5 mm down.
    const auto listing = Recorded([](plat::HDC dc) { DrawAdmissionForm(nullptr, nullptr, dc, 1); });
    for (int box = 0; box < 3; ++box) {
        const int x = 1500 + 200 * box, y = 700 + 4900 + 50;
        const std::string start = "MoveToEx " + std::to_string(x) + " " + std::to_string(y);
        auto at = std::find(listing.begin(), listing.end(), start);
        ASSERT_NE(at, listing.end()) << start;
        ASSERT_LT(at + 4, listing.end());
        EXPECT_EQ(*(at + 2), "LineTo " + std::to_string(x + 150) + " " + std::to_string(y + 150));
    }
}

TEST_F(PaperFormsTest, DescriptionsWrapAtTheLastBlank) {
    struct Case {
        const char* text;
        std::size_t width;
        std::vector<std::string> lines;
    } cases[] = {
        {"short", 31, {"short"}},
        // 31 characters or more: cut at the last blank within the first 31.
        {"Beta blocking agents and thiazides", 31, {"Beta blocking agents and", "thiazides"}},
        {"abcdefghijklmnopqrstuvwxyz abcd", 31, {"abcdefghijklmnopqrstuvwxyz", "abcd"}},
        // No blank there: cut at 31 characters and go on (a bare code before).
        {"Acetylsalicylicacidcombinations, excl.", 31, {"Acetylsalicylicacidcombinations", ", excl."}},
        {"Chronic obstructive pulmonary disease with acute", 39,
         {"Chronic obstructive pulmonary disease", "with acute"}},
        {"", 31, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(WrapFormText(c.text, c.width), c.lines) << c.text;

    CODE_LISTS lists{};
    lists.list[kListCardiacDisease] = {Entry("I10", "Essential (primary) hypertension and its renal form"),
                                       Entry("I25.1", "Atherosclerotic heart disease")};
    lists.list[kListAtc] = {Entry("C10AA01", "HMG CoA reductase inhibitors, simvastatin")};
    WriteLists(lists);
    const auto texts = Admission();
    // Disease column at 45 mm: a code of 3 characters puts its text at 8 mm, a longer one at
    // 10.5 mm; the continuation stays at the same x on the next line.
    const DRAWN_TEXT* first = Find(texts, "Essential (primary) hypertension and");
    const DRAWN_TEXT* rest = Find(texts, "its renal form");
    const DRAWN_TEXT* longer = Find(texts, "Atherosclerotic heart disease");
    ASSERT_TRUE(first && rest && longer);
    EXPECT_EQ(first->x, 1400 + 4500 + 800);
    EXPECT_EQ(first->y, 700 + 4500);
    EXPECT_EQ(rest->x, first->x);
    EXPECT_EQ(rest->y, first->y + 200);
    EXPECT_EQ(longer->x, 1400 + 4500 + 1050);
    EXPECT_EQ(longer->y, rest->y + 200);
    const DRAWN_TEXT* medicine = Find(texts, "HMG CoA reductase inhibitors,");
    ASSERT_NE(medicine, nullptr);
    EXPECT_NE(Find(texts, "simvastatin"), nullptr);
    EXPECT_EQ(Find(texts, "simvastatin")->y, medicine->y + 200);
}

TEST_F(PaperFormsTest, SmallBoxesRunInColumnsOfSix) {
    CODE_LISTS lists{};
    lists.list[kListPacemaker] = {Entry("", "--- paced ---", kCommentLine), Entry("AAI", ""), Entry("VVI", ""),
                                  Entry("X", "not listed", 0, 0),           Entry("DDD", ""), Entry("VDD", ""),
                                  Entry("DDI", ""),                         Entry("ICD", ""), Entry("CRT", "")};
    lists.list[kListRace] = {Entry("CAUC", "Caucasian", 0, 1, 0)};  // the small boxes ignore the first-page flag
    WriteLists(lists);
    const auto texts = Admission();
    // "PM type:" from (114, 217): six lines 2 mm apart, the seventh 10 mm right at the first's height.
    const char* codes[] = {"AAI", "VVI", "DDD", "VDD", "DDI", "ICD"};
    for (int i = 0; i < 6; ++i) {
        const DRAWN_TEXT* t = Find(texts, codes[i]);
        ASSERT_NE(t, nullptr) << codes[i];
        EXPECT_EQ(t->x, 1400 + 11400 + 250) << codes[i];
        EXPECT_EQ(t->y, 700 + 21700 + 200 * i) << codes[i];
    }
    const DRAWN_TEXT* seventh = Find(texts, "CRT");
    ASSERT_NE(seventh, nullptr);
    EXPECT_EQ(seventh->x, 1400 + 12400 + 250);
    EXPECT_EQ(seventh->y, 700 + 21700);
    EXPECT_EQ(Find(texts, "X"), nullptr);
    EXPECT_NE(Find(texts, "CAUC"), nullptr);

    // Without the code-list file the boxes stay empty and the form is still drawn whole.
    std::filesystem::remove(Root() / "ih_codes" / "codes.v01");
    const auto empty = Admission();
    EXPECT_EQ(Find(empty, "CRT"), nullptr);
    EXPECT_NE(Find(empty, "PM type:"), nullptr);
    EXPECT_NE(Find(empty, "Electr. pos.:"), nullptr);
    EXPECT_NE(Find(empty, "Other disease:"), nullptr);
    const auto boxes = plat::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "ERROR");
    EXPECT_EQ(boxes[0].text, "ih_codes file (codes.v] not present!");
    // Nothing stays loaded after the form.
    EXPECT_EQ(GetCodeListHead(), nullptr);
}

TEST_F(PaperFormsTest, CodeListTextsAreConvertedFromWindows1250) {
    CODE_LISTS lists{};
    lists.list[kListOtherDisease] = {Entry("E11", "Cukorbetegs\xE9g, 2-es t\xEDpus")};
    WriteLists(lists);
    EXPECT_NE(Find(Admission(), "Cukorbetegség, 2-es típus"), nullptr);
}

TEST_F(PaperFormsTest, DiaryGridsReadEightToEight) {
    const auto texts = Texts(Recorded([](plat::HDC dc) { DrawDiaryForm(nullptr, dc, 0); }));
    const char* captions[] = {"Medicine (1):", "Medicine (2):", "Medicine (3):", "Cigarette:", "Coffee:", "Alcoholic:",
                              "Chest pain:",   "Palpitation:",  "Dyspnoea:",     "Indisposition:", "Faint:"};
    std::vector<int> expectedHours;
    for (int k = 0; k <= 24; ++k) expectedHours.push_back((8 + k) % 24);
    // Grid tops: 40 mm, then 8.5 + 8.5 within a group and 8.5 + 13.5 between groups.
    int top = 4000;
    for (int g = 0; g < 11; ++g) {
        if (g == 3 || g == 6) top += 2200;
        else if (g > 0) top += 1700;
        const DRAWN_TEXT* caption = Find(texts, captions[g]);
        ASSERT_NE(caption, nullptr) << captions[g];
        EXPECT_EQ(caption->x, 1400);
        EXPECT_EQ(caption->y, 700 + top - 850 + 170) << captions[g];
        std::vector<int> hours;
        for (const DRAWN_TEXT& t : texts)
            if (t.y == 700 + top - 250) {
                EXPECT_EQ(t.x, 1400 + 745 * static_cast<int>(hours.size()));
                EXPECT_EQ(t.font, kHeadingFont);
                hours.push_back(std::stoi(t.text));
            }
        EXPECT_EQ(hours, expectedHours) << captions[g];
    }
    const DRAWN_TEXT* consent = Find(texts, "I approve of the research of my ECG data, without my personal ID.");
    ASSERT_NE(consent, nullptr);
    EXPECT_EQ(consent->y, 700 + top + 2000);
    EXPECT_EQ(Find(texts, "Date:")->y, consent->y + 950);
    EXPECT_EQ(Find(texts, "Signature:")->x, 1400 + 6100);
    EXPECT_EQ(Find(texts, "PATIENT DIARY")->font, "height=400 weight=900");
}

// The admission menu holds the code lists while it runs; printing the form from it leaves
// them loaded for the menu's next road. Printed alone, the form loads and frees its own.
TEST_F(PaperFormsTest, PrintingTheFormKeepsTheCallersLists) {
    CODE_LISTS lists{};
    lists.list[kListAtc] = {Entry("C01AA05", "digoxin")};
    WriteLists(lists);
    testsupport::WriteWholeFile(Root() / "win.ini",
                                "[windows]\ndevice=Holdrix PDF,pdf," + PrintFolder().string() + "\n");
    plat::SetSystemProfile((Root() / "win.ini").string());
    ASSERT_EQ(LoadCodeLists(), 1);
    EXPECT_EQ(PrintPatientDataPage(), 1);
    ASSERT_NE(GetCodeListHead(), nullptr);
    EXPECT_EQ(GetCodeList(kListAtc).size(), 1u);
    const std::string held = plat::LastPrintedFile();
    EXPECT_TRUE(std::filesystem::exists(held)) << held;
    FreeCodeLists();
    EXPECT_EQ(PrintPatientDataPage(), 1);
    EXPECT_EQ(GetCodeListHead(), nullptr);
    EXPECT_NE(plat::LastPrintedFile(), held);
    plat::SetSystemProfile("");
}

}  // namespace
