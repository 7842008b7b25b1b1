// The report pages on MIT-BIH record 201 (half an hour of it, so that most hours of the
// hourly spectra stay empty), converted and analysed and opened as the document, drawn onto
// paper: no text on any of them runs into another, and a spectrum without data shows "-",
// not 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/report_pages.h"
#include "holdrix/reports/report_services.h"
#include "holdrix/review/draw_pane.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/text.h"
#include "report_fixture.h"

namespace {

using namespace reporttest;
namespace fs = std::filesystem;

constexpr int kPxPerMm = 10;

// A page drawn by `body` onto a metafile, played onto paper at 10 pixels a millimetre with
// the texts collected; the paper is saved as test-output/NAME.png.
struct DRAWN_PAGE {
    std::vector<plat::INKED_TEXT> texts;
    std::vector<std::string> calls;
};

template <typename Body>
DRAWN_PAGE DrawPage(const std::string& name, Body body) {
    DRAWN_PAGE drawn;
    PRINT_PAGE_TYPE page;
    page.pageCount = 1;
    plat::HDC meta = plat::CreateMetaFile(nullptr);
    body(&page, meta);
    plat::HMETAFILE mf = plat::CloseMetaFile(meta);
    drawn.calls = plat::MetaFileListing(mf);
    plat::HBITMAP paper = plat::CreateBitmapOfSize(210 * kPxPerMm, 297 * kPxPerMm, plat::RGB(255, 255, 255));
    plat::HDC dc = plat::CreateCompatibleDC(nullptr);
    plat::SelectObject(dc, paper);
    plat::SetMapMode(dc, plat::MM_ANISOTROPIC);
    plat::SetViewportExtEx(dc, kPxPerMm, kPxPerMm, nullptr);
    plat::SetWindowExtEx(dc, 100, 100, nullptr);
    plat::CollectDrawnTexts(&drawn.texts);
    plat::PlayMetaFile(dc, mf);
    plat::CollectDrawnTexts(nullptr);
    const fs::path out = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(out);
    plat::SaveBitmapPng(paper, (out / (name + ".png")).string());
    plat::DeleteDC(dc);
    plat::DeleteObject(paper);
    plat::DeleteMetaFile(mf);
    return drawn;
}

std::string Describe(const plat::INKED_TEXT& t) {
    char box[80];
    std::snprintf(box, sizeof box, " at (%.1f, %.1f)-(%.1f, %.1f) mm", t.ink.left / 10.0, t.ink.top / 10.0,
                  t.ink.right / 10.0, t.ink.bottom / 10.0);
    return "\"" + t.text + "\"" + box;
}

bool Meet(const plat::RECT& a, const plat::RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Every pair of texts of the page's body (below its header, whose logo sets its mark on its
// name's last letter) where the later one's ink, or the background it paints, shares a pixel
// (a tenth of a millimetre) with the earlier one's ink.
std::vector<std::string> TextsOnTexts(const std::vector<plat::INKED_TEXT>& texts) {
    constexpr int kBodyTop = 19 * kPxPerMm;
    std::vector<std::string> found;
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            if (texts[i].ink.top >= kBodyTop && texts[j].ink.top >= kBodyTop && Meet(texts[i].ink, texts[j].covered))
                found.push_back(Describe(texts[i]) + " under " + Describe(texts[j]));
    return found;
}

class PageTextLayoutTest : public ReportFixture {
protected:
    static void SetUpTestSuite() {
        folder_ = new testsupport::ScratchDir;
        ready_ = testsupport::AnalyseMitdbRecord("201", folder_->path());
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
        ready_ = false;
    }
    void SetUp() override {
        if (!ready_) GTEST_SKIP() << "no MIT-BIH record 201, or it did not convert and analyse";
        ReportFixture::SetUp();
        for (const fs::directory_entry& file : fs::directory_iterator(folder_->path()))
            if (file.path().extension() == ".X00" || file.path().extension() == ".Y00" ||
                file.path().extension() == ".Q00")
                fs::copy_file(file.path(), Root() / "data" / file.path().filename());
        ConstructRecordDoc(&doc_, {1024, 768, 340, 270});
        ASSERT_EQ(LoadRecordDoc(&doc_, "..\\data\\201.X00"), 1);
        doc_.previewState = 1;  // printing
        doc_.panes[0] = &pane_;
    }
    void TearDown() override {
        if (!ready_) return;
        doc_.panes[0] = nullptr;
        DestroyRecordDoc(&doc_);
        ReportFixture::TearDown();
    }
    void ExpectNoTextOnText(const DRAWN_PAGE& page, const std::string& name) {
        EXPECT_GT(page.texts.size(), 20u) << name;
        for (const std::string& overlap : TextsOnTexts(page.texts)) ADD_FAILURE() << name << ": " << overlap;
    }

    static testsupport::ScratchDir* folder_;
    static bool ready_;
    DRAW_WIN_TYPE pane_;
};
testsupport::ScratchDir* PageTextLayoutTest::folder_ = nullptr;
bool PageTextLayoutTest::ready_ = false;

TEST_F(PageTextLayoutTest, HrvFrequencyPageKeepsItsTextsApartAndShowsDashesForHoursWithoutData) {
    const DRAWN_PAGE page = DrawPage("hrv_frequency_201", [](PRINT_PAGE_TYPE* p, plat::HDC dc) {
        EXPECT_EQ(DrawHrvFrequencyPage(p, nullptr, dc), 1);
    });
    ExpectNoTextOnText(page, "HRV-F");
    // Half an hour: the first cell has its spectrum, the 24 later hours have none.
    int dashes = 0, zeros = 0, values = 0;
    for (const plat::INKED_TEXT& t : page.texts) {
        dashes += t.text == "Pow:-";
        zeros += t.text == "Pow:0";
        values += t.text.rfind("Pow:", 0) == 0 && t.text != "Pow:-";
    }
    EXPECT_EQ(zeros, 0);
    EXPECT_GE(dashes, 24);
    EXPECT_GE(values, 2);  // the whole recording and its first hour
}

TEST_F(PageTextLayoutTest, TrendPageCaptionsStayClearOfTheValueLabels) {
    ExpectNoTextOnText(DrawPage("trends_201", [](PRINT_PAGE_TYPE* p, plat::HDC dc) { DrawTrendPage(p, nullptr, dc); }),
                       "trends");
}

TEST_F(PageTextLayoutTest, TurbulencePageCaptionsStayClearOfTheValueLabels) {
    ExpectNoTextOnText(DrawPage("turbulence_201",
                                [](PRINT_PAGE_TYPE* p, plat::HDC dc) { EXPECT_EQ(DrawTurbulencePage(p, nullptr, dc), 1); }),
                       "turbulence");
}

TEST_F(PageTextLayoutTest, ExtremesPageKeepsItsTextsApart) {
    ExpectNoTextOnText(DrawPage("extremes_201",
                                [](PRINT_PAGE_TYPE* p, plat::HDC dc) {
                                    p->page = 2;
                                    EXPECT_EQ(RenderReportPage(p, dc, 2), 4);
                                }),
                       "extremes");
}

}  // namespace
