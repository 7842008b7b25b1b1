// The trend and pacemaker trend pages: their panels as tabled, the frames and captions
// they draw, the panel geometry for paper and the first pane as it was after the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "holdrix/reports/report_pages.h"
#include "holdrix/reports/trend_pages.h"
#include "holdrix/review/draw_pane.h"
#include "holdrix/review/panel_geometry.h"
#include "body_fixture.h"

namespace {

using reporttest::PageCalls;
using reporttest::TextAt;

class TrendPagesTest : public reporttest::ReportBodyFixture {};

struct Expected {
    int outerTop, outerBottom, plotTop, plotBottom, viewType;
    const char* caption;
};

void ExpectPanels(const PAGE_TREND_PANEL* panels, const std::vector<Expected>& expected) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        const TREND_PANEL& p = panels[i].panel;
        EXPECT_EQ(p.outerTop, e.outerTop) << i;
        EXPECT_EQ(p.outerBottom, e.outerBottom) << i;
        EXPECT_EQ(p.plotLeft, 34) << i;
        EXPECT_EQ(p.plotRight, 190) << i;
        EXPECT_EQ(p.plotTop, e.plotTop) << i;
        EXPECT_EQ(p.plotBottom, e.plotBottom) << i;
        EXPECT_EQ(p.viewType, e.viewType) << i;
        EXPECT_EQ(p.logAxes, e.viewType == 18) << i;
        EXPECT_STREQ(panels[i].caption, e.caption) << i;
    }
}

// The outline of the box (x1, y1)-(x2, y2) mm among the calls.
bool HasBox(const std::vector<std::string>& calls, int x1, int y1, int x2, int y2) {
    const std::string a = "MoveToEx " + std::to_string(x1 * 100) + " " + std::to_string(y1 * 100);
    const std::string c = "LineTo " + std::to_string(x2 * 100) + " " + std::to_string(y2 * 100);
    for (std::size_t i = 0; i + 2 < calls.size(); ++i)
        if (calls[i] == a && calls[i + 2] == c) return true;
    return false;
}

// The ticks across the time axis at y (page units): a line from y - 99 to y + 100 at one x.
int HourTicks(const std::vector<std::string>& calls, int y) {
    int ticks = 0;
    for (std::size_t i = 0; i + 1 < calls.size(); ++i) {
        int x = 0, x2 = 0, from = 0, to = 0;
        if (std::sscanf(calls[i].c_str(), "MoveToEx %d %d", &x, &from) == 2 &&
            std::sscanf(calls[i + 1].c_str(), "LineTo %d %d", &x2, &to) == 2)
            ticks += x == x2 && from == y - 99 && to == y + 100;
    }
    return ticks;
}

TEST_F(TrendPagesTest, PanelsAsTabled) {
    ExpectPanels(kTrendPagePanels, {{28, 62, 30, 59, 6, "HR [BPM]"},
                                    {64, 93, 66, 90, 7, "VES [BPM]"},
                                    {95, 124, 97, 121, 8, "SVES [BPM]"},
                                    {126, 151, 128, 148, 9, "Pacem.[BPM]"},
                                    {153, 178, 155, 175, 18, "SDNN [ms]"},
                                    {180, 205, 182, 202, 10, "ST1 [uV]"},
                                    {207, 232, 209, 229, 11, "ST2 [uV]"},
                                    {234, 259, 236, 256, 12, "ST3 [uV]"}});
    ExpectPanels(kPacemakerPagePanels, {{28, 74, 30, 71, 6, "HR "},
                                        {76, 120, 78, 117, 54, "V-spike"},
                                        {122, 166, 124, 163, 55, "A-spike"},
                                        {168, 212, 170, 209, 56, "?-spike"},
                                        {214, 258, 216, 255, 57, "artefact"}});
}

TEST_F(TrendPagesTest, PagesDrawTheirFramesAndCaptionsAndGiveThePaneBack) {
    Install();
    DRAW_WIN_TYPE pane;
    pane.viewType = 44;
    doc_.panes[0] = &pane;
    PanelGeom.lineMode = 0;
    const auto trends = PageCalls([](PRINT_PAGE_TYPE* page, plat::HDC dc) { DrawTrendPage(page, nullptr, dc); });
    EXPECT_EQ(TextAt(trends, 10400, 2400), "T r e n d s");
    // The name at the plot's top, its unit 2.8 mm lower.
    const char* const names[] = {"HR", "VES", "SVES", "Pacem.", "SDNN", "ST1", "ST2", "ST3"};
    const char* const units[] = {"[BPM]", "[BPM]", "[BPM]", "[BPM]", "[ms]", "[uV]", "[uV]", "[uV]"};
    for (int i = 0; i < kTrendPagePanelCount; ++i) {
        const PAGE_TREND_PANEL& p = kTrendPagePanels[i];
        EXPECT_TRUE(HasBox(trends, 14, p.panel.outerTop, 194, p.panel.outerBottom)) << p.caption;
        EXPECT_TRUE(HasBox(trends, 34, p.panel.plotTop, 190, p.panel.plotBottom)) << p.caption;
        EXPECT_EQ(TextAt(trends, 1600, p.panel.plotTop * 100), names[i]);
        EXPECT_EQ(TextAt(trends, 1600, p.panel.plotTop * 100 + 280), units[i]);
    }
    EXPECT_EQ(pane.viewType, 44);
    EXPECT_EQ(PanelGeom.lineMode, 1);
    EXPECT_EQ(PanelGeom.textHeight, 200);
    EXPECT_EQ(PanelGeom.tickLength, 100);
    EXPECT_EQ(PanelGeom.leftMargin + PanelGeom.topMargin + PanelGeom.rightMargin + PanelGeom.bottomMargin, 0);
    // The paper's hour ticks are 1 mm either side of the heart-rate panel's time axis (its
    // plot bottom at 59 mm), one for each of the 24 hours after the first.
    EXPECT_EQ(HourTicks(trends, 5900), 24);

    const auto pacemaker =
        PageCalls([](PRINT_PAGE_TYPE* page, plat::HDC dc) { DrawPacemakerTrendPage(page, nullptr, dc); });
    EXPECT_EQ(TextAt(pacemaker, 10400, 2400), "P a c e m a k e r   T r e n d s");
    for (const PAGE_TREND_PANEL& p : kPacemakerPagePanels) {
        EXPECT_TRUE(HasBox(pacemaker, 14, p.panel.outerTop, 194, p.panel.outerBottom)) << p.caption;
        EXPECT_EQ(TextAt(pacemaker, 1600, p.panel.plotTop * 100), p.caption);
        EXPECT_EQ(TextAt(pacemaker, 1600, p.panel.plotTop * 100 + 280), "[BPM]");
    }
    EXPECT_EQ(pane.viewType, 44);
    doc_.panes[0] = nullptr;
}

}  // namespace
