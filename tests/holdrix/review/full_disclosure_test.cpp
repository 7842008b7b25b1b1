// The full-disclosure page on a synthetic 10-minute recording, drawn into a metafile: the
// rows of a whole and of a short last page, the doubled scale, the traces' calls, the
// cursor and its 1,000-sample marker; drawn on the pane, traces that keep out of the hour bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "holdrix/base/gdi_pool.h"
#include "holdrix/reports/page_entry_fields.h"
#include "holdrix/reports/report_pages.h"
#include "holdrix/review/full_disclosure.h"
#include "holdrix/review/panel_geometry.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile.h"
#include "platform/ui/window.h"
#include "review_fixture.h"
#include "tools/synthrec/synthetic_recording.h"

namespace reviewtest {
namespace {

// Client 1000 x 419: rows of (419 - 19) / 10 = 40 pixels, columns x = 10 .. 989.
constexpr int kWidth = 1000, kHeight = 419, kColumns = 980;

class FullDisclosureTest : public ReviewTest {
protected:
    void SetUp() override {
        ReviewTest::SetUp();
        CreateGdiPool();
        SYNTHETIC_OPTIONS options;
        options.minutes = 10;
        std::string error;
        ASSERT_TRUE(WriteSyntheticRecording(options, dir_.path().string(), "FD", &beats_, &error)) << error;
        doc_ = MakeDocument(true, 2);
        const std::string path = (dir_.path() / "FD.X00").string();
        std::snprintf(doc_->recordingPath, sizeof doc_->recordingPath, "%s", path.c_str());
        doc_->screenMode = 31;
        doc_->amplitudeScale = 313.0;
        doc_->amplitudeRange = 1024;
        doc_->calibration = 3.5;
        doc_->sampleRate = 125.0;
        doc_->screenWidth = 1280;
        doc_->screenHeight = 1024;
        doc_->paneWidth = 256;
        doc_->paneHeight = 192;
        doc_->recordingLength = 600;
        doc_->recordingHeader[13] = 3;  // the recording's 03:04
        doc_->recordingHeader[12] = 4;
        page_ = Pane(21);
        page_->viewType = 28;
        plat::ShowWindow(page_->hwnd, plat::SW_SHOW);
        plat::MoveWindow(page_->hwnd, 0, 0, kWidth, kHeight, false);
    }
    void TearDown() override {
        ReviewTest::TearDown();
        FreeGdiPool();
    }
    std::vector<std::string> Paint() {
        plat::HDC dc = plat::CreateMetaFile(nullptr);
        PaintFullDisclosurePane(page_, page_->hwnd, dc);
        std::vector<std::string> calls = plat::MetaFileListing(dc);
        plat::DeleteMetaFile(plat::CloseMetaFile(dc));
        return calls;
    }
    // The LineTo calls after each "MoveToEx 10 y" up to the next move: one entry a trace row;
    // the x of each row's last point into `ends`.
    static std::vector<int> TraceRows(const std::vector<std::string>& calls, std::vector<int>* ends = nullptr) {
        std::vector<int> rows;
        bool in = false;
        for (const std::string& c : calls) {
            int x = 0, y = 0;
            if (c.rfind("MoveToEx ", 0) == 0) {
                in = c.rfind("MoveToEx 10 ", 0) == 0;
                if (in) rows.push_back(0);
                if (in && ends) ends->push_back(10);
            } else if (in && std::sscanf(c.c_str(), "LineTo %d %d", &x, &y) == 2) {
                ++rows.back();
                if (ends) ends->back() = x;
            } else if (in && c.rfind("SelectObject pen", 0) != 0) {
                in = false;
            }
        }
        return rows;
    }
    // The rectangles filled in a colour: "l t r b" each.
    static std::vector<std::string> Filled(const std::vector<std::string>& calls, plat::COLORREF colour) {
        char prefix[48];
        std::snprintf(prefix, sizeof prefix, "FillRect brush color=0x%06x ", colour);
        std::vector<std::string> rects;
        for (const std::string& c : calls)
            if (c.rfind(prefix, 0) == 0) rects.push_back(c.substr(std::strlen(prefix)));
        return rects;
    }

    RECORD_DOC_TYPE* doc_ = nullptr;
    DRAW_WIN_TYPE* page_ = nullptr;
    std::vector<SYNTHETIC_BEAT> beats_;
};

TEST_F(FullDisclosureTest, AWholePageIsTenRowsOfTwoChannelsOneMoveAndTwoLinesAColumn) {
    const std::vector<std::string> calls = Paint();
    EXPECT_EQ(page_->page.rows, 10);
    EXPECT_EQ(page_->page.scale, 3);
    EXPECT_EQ(page_->page.samplesPerPage, 75000);
    EXPECT_EQ(page_->page.pixelSpan, kColumns * 10);
    EXPECT_EQ(page_->page.rowsDrawn, 10);
    EXPECT_EQ(page_->trendStep, 75000);
    EXPECT_EQ(TraceRows(calls), std::vector<int>(20, 2 * kColumns - 1));
    // The row times on the toolbar: 10 rows a minute apart from the recording's 03:04.
    ASSERT_NE(page_->toolbar->captions, nullptr);
    EXPECT_STREQ(page_->toolbar->captions[0].text, "03:04.00");
    EXPECT_STREQ(page_->toolbar->captions[9].text, "03:13.00");
    EXPECT_EQ(page_->toolbar->captions[10].x, -1);
}

TEST_F(FullDisclosureTest, AShortLastPageDrawsTheRowsItFills) {
    // 3 minutes 20 seconds left: three whole one-minute rows and the last 20 seconds, a
    // third of a row that ends where the signal ends.
    page_->shownPos = 600 * 125 - 200 * 125;
    std::vector<std::string> calls = Paint();
    EXPECT_EQ(page_->page.rowsDrawn, 4);
    std::vector<int> ends;
    std::vector<int> rows = TraceRows(calls, &ends);
    ASSERT_EQ(rows.size(), 8u);
    for (int k : {0, 1, 2, 4, 5, 6}) EXPECT_EQ(rows[k], 2 * kColumns - 1) << k;
    for (int k : {3, 7}) {
        EXPECT_NEAR(ends[k], 10 + kColumns / 3, 2) << k;
        EXPECT_EQ(rows[k], 2 * (ends[k] - 10) + 1) << k;
    }
    // Doubled: three minutes in six 30-second rows at 4 mm/mV; 1 minute 20 seconds left
    // fill two of them and two thirds of the third.
    page_->doubled = 1;
    page_->shownPos = 600 * 125 - 80 * 125;
    ends.clear();
    calls = Paint();
    EXPECT_EQ(page_->page.rows, 6);
    EXPECT_EQ(page_->page.minutes, 3);
    EXPECT_EQ(page_->page.scale, 4);
    EXPECT_EQ(page_->page.samplesPerPage, 22500);
    EXPECT_EQ(page_->page.rowsDrawn, 3);
    ASSERT_EQ(TraceRows(calls, &ends).size(), 6u);
    EXPECT_NEAR(ends[2], 10 + kColumns * 2 / 3, 2);
    const DISCLOSURE_LAYOUT narrow = FullDisclosureLayout(21, false);
    EXPECT_EQ(narrow.rows, 6);
    EXPECT_EQ(narrow.minutes, 6);
    EXPECT_EQ(narrow.scale, 3);
}

TEST_F(FullDisclosureTest, TheCursorIsClampedAndItsMarkerRunsOnIntoTheNextRow) {
    const plat::COLORREF marker = SettingsColor(9 + 22);
    doc_->disclosureCursorFlag = 1;
    doc_->disclosureCursor[2] = 500;
    doc_->disclosureCursor[3] = 5000;
    std::vector<std::string> calls = Paint();
    EXPECT_EQ(page_->page.cursorY, kHeight - 10);
    EXPECT_EQ(page_->page.cursorX, 500);
    // The clamped cursor lies below the last row (360 .. 400): no row of it gets a marker.
    EXPECT_TRUE(Filled(calls, marker).empty());
    EXPECT_EQ(page_->page.endPosition, 0);
    // Within row 9 the marker ends inside the row; x 500 is sample (980 x 9 + 490) x 75000 / 9800.
    doc_->disclosureCursor[3] = 370;
    calls = Paint();
    EXPECT_EQ(Filled(calls, marker), (std::vector<std::string>{"500 361 630 364"}));
    EXPECT_EQ(page_->page.endPosition, (980 * 9 + 490) * 75000 / 9800);
    // Near the right end of row 2 the 1,000 samples' 130 pixels go on at the next row's start.
    doc_->disclosureCursor[2] = 940;
    doc_->disclosureCursor[3] = 90;
    calls = Paint();
    EXPECT_EQ(Filled(calls, marker), (std::vector<std::string>{"940 81 990 84", "10 121 90 124"}));
    // The memory keeps the cursor for the next paint.
    EXPECT_EQ(doc_->disclosureCursorFlag, 1);
    EXPECT_EQ(doc_->disclosureCursor[2], 940);
    EXPECT_EQ(doc_->disclosureCursor[3], 90);
    // Mode 22 draws no marker.
    doc_->screenMode = 22;
    EXPECT_TRUE(Filled(Paint(), marker).empty());
}

// The 25-hour bar: a tick every 25th of the width between the 40-pixel margins, each hour
// label centred on its tick (from the recording's start hour 3, wrapping after 23) and whole
// inside the pane, under the base line; the page's span on the line.
TEST_F(FullDisclosureTest, TheHourBarsLabelsStandCentredOnTheirTicksInsideThePane) {
    const plat::RECT rect{0, 0, kWidth, kHeight};
    plat::HDC dc = plat::CreateMetaFile(nullptr);
    DrawDayNavigatorBar(page_, 1, dc, rect);
    const std::vector<std::string> calls = plat::MetaFileListing(dc);
    plat::DeleteMetaFile(plat::CloseMetaFile(dc));
    plat::HDC measure = plat::CreateCompatibleDC(nullptr);
    plat::SelectObject(measure, GetFontById(2));
    plat::TEXTMETRIC tm{};
    plat::GetTextMetrics(measure, &tm);
    int base = -1, labels = 0, lastRight = -1000;
    bool centred = false;
    for (const std::string& c : calls) {
        int x1, y1, x2, y2;
        if (base < 0 && std::sscanf(c.c_str(), "MoveToEx %d %d", &x1, &y1) == 2) base = y1;
        if (std::sscanf(c.c_str(), "SetTextAlign %d", &x1) == 1) centred = x1 == plat::TA_CENTER;
        if (std::sscanf(c.c_str(), "FillRect brush color=%*x %d %d %d %d", &x1, &y1, &x2, &y2) == 4) {
            EXPECT_EQ(y2, base < 0 ? y2 : base);
            EXPECT_EQ(x1, 40);  // the page starts at minute 0
        }
        char text[8] = {};
        if (std::sscanf(c.c_str(), "TextOut %d %d \"%7[0-9]\"", &x1, &y1, text) != 3) continue;
        SCOPED_TRACE(c);
        EXPECT_TRUE(centred);
        EXPECT_EQ(std::atoi(text), (3 + labels) % 24);
        EXPECT_EQ(x1, 40 + labels * (kWidth - 80) / 25);
        EXPECT_GT(y1, base);
        EXPECT_LE(y1 + tm.tmHeight, kHeight);
        plat::SIZE size{};
        plat::GetTextExtentPoint32(measure, text, static_cast<int>(std::strlen(text)), &size);
        EXPECT_GE(x1 - size.cx / 2, lastRight) << "labels do not touch";
        lastRight = x1 + (size.cx + 1) / 2;
        ++labels;
    }
    plat::DeleteDC(measure);
    EXPECT_EQ(labels, 26);
    EXPECT_GE(base, kHeight - 19);
}

TEST_F(FullDisclosureTest, ThePrintFormDrawsNothingBelowAThousandUnitsOfSpan) {
    doc_->previewState = 1;
    FULL_DISCLOSURE_PAGE& page = page_->page;
    page.rows = 10;
    page.samplesPerPage = 75000;
    page.gain = 178;
    page.xStep = 100;
    auto lines = [&](int span, int right) {
        page.pixelSpan = span;
        plat::HDC dc = plat::CreateMetaFile(nullptr);
        DrawFullDisclosurePage(page_, 0, dc, 0, 0, right, 20000, 1, 1, 0);
        const std::vector<std::string> calls = plat::MetaFileListing(dc);
        plat::DeleteMetaFile(plat::CloseMetaFile(dc));
        int count = 0;
        for (const std::string& c : calls) count += c.rfind("LineTo ", 0) == 0 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(lines(999, 99), 0);
    EXPECT_EQ(lines(0, 0), 0);
    // 10,000 units of span in rows of 1,000: ten columns a row, two lines each less the move
    // (each column holds the 750 samples from its own x on: none of them only goes on along a
    // level on this recording).
    EXPECT_EQ(lines(10000, 1000), 10 * 2 * (2 * 10 - 1));
}

// The beats end some seconds before the signal: the page still shows the signal's last
// minute, on the screen and on paper (its row and its time), as far as the signal goes.
TEST_F(FullDisclosureTest, TheLastMinuteOfSignalIsShownWhereTheBeatsEndBeforeIt) {
    doc_->recordingLength = 594;
    std::vector<int> ends;
    const std::vector<int> rows = TraceRows(Paint(), &ends);
    EXPECT_EQ(page_->page.rowsDrawn, 10);
    EXPECT_EQ(rows, std::vector<int>(20, 2 * kColumns - 1));
    EXPECT_EQ(ends.back(), 10 + kColumns - 1);
    // The print form: ten rows, each with its time, the last one 03:13.
    doc_->previewState = 1;
    FULL_DISCLOSURE_PAGE& page = page_->page;
    page.rows = 10;
    page.samplesPerPage = 75000;
    page.gain = 178;
    page.xStep = 100;
    page.pixelSpan = 100000;
    plat::HDC dc = plat::CreateMetaFile(nullptr);
    DrawFullDisclosurePage(page_, 0, dc, 0, 0, 10000, 20000, 1, 1, 0);
    const std::vector<std::string> calls = plat::MetaFileListing(dc);
    plat::DeleteMetaFile(plat::CloseMetaFile(dc));
    std::vector<std::string> times;
    for (const std::string& c : calls) {
        char text[16] = {};
        if (std::sscanf(c.c_str(), "TextOut %*d %*d \"%15[0-9:.]\"", text) == 1) times.push_back(text);
    }
    ASSERT_EQ(times.size(), 10u);
    EXPECT_EQ(times.front(), "03:04.00");
    EXPECT_EQ(times.back(), "03:13.00");
}

// A printed full disclosure at each of the "View:" presets 0-5 (1, 5 and 15 minutes a page in
// rows of 12, 30 and 60 seconds): each row is labelled with the time of its first sample and
// holds the samples up to the next row's, so every beat of the page's stretch stands once, in
// its row, where its time lies along the row; none is left out or shown in another row.
TEST_F(FullDisclosureTest, EveryPrintedRowHoldsTheStretchItsTimeNames) {
    constexpr int kLeft = 3700, kTop = 3200, kRight = 18700, kBottom = 25700;
    doc_->previewState = 1;
    for (int preset = 0; preset <= 5; ++preset) {
        SCOPED_TRACE(kPagePresets[preset].text);
        PRINT_PAGE_ENTRY entry;
        entry.gain = static_cast<std::uint16_t>(kPagePresets[preset].gain);
        entry.minutes = static_cast<std::uint16_t>(kPagePresets[preset].minutes);
        entry.rows = static_cast<std::uint16_t>(kPagePresets[preset].rows);
        entry.speed = kPagePresets[preset].speed;
        entry.channel[0] = entry.channel[1] = 1;
        entry.firstSample = entry.minutes < 10 ? 7500 : 0;  // 15 minutes: the recording's 10 on one page
        ASSERT_TRUE(FullDisclosurePrintSetup(doc_, entry, &page_->page));
        page_->shownPos = static_cast<int>(entry.firstSample);
        plat::HDC dc = plat::CreateMetaFile(nullptr);
        DrawFullDisclosurePage(page_, 0, dc, kLeft, kTop, kRight, kBottom, 1, 1, 0);
        const std::vector<std::string> calls = plat::MetaFileListing(dc);
        plat::DeleteMetaFile(plat::CloseMetaFile(dc));
        const int perRow = page_->page.samplesPerPage / entry.rows;
        const long first = entry.firstSample, end = std::min<long>(first + page_->page.samplesPerPage, 10 * 7500);
        const int rows = static_cast<int>((end - first + perRow - 1) / perRow);
        // The first channel's rows (drawn before the second's): each a move to the row's left
        // edge and the lines that follow; the labels in their order.
        std::vector<std::vector<std::pair<int, int>>> traces;
        std::vector<std::string> labels;
        for (const std::string& c : calls) {
            int x = 0, y = 0;
            char text[16] = {};
            if (std::sscanf(c.c_str(), "TextOut %d %*d \"%15[0-9:.]\"", &x, text) == 2 && x == kLeft - 1800)
                labels.push_back(text);
            else if (std::sscanf(c.c_str(), "MoveToEx %d %d", &x, &y) == 2 && x == kLeft)
                traces.push_back({{x, y}});
            else if (std::sscanf(c.c_str(), "LineTo %d %d", &x, &y) == 2 && !traces.empty())
                traces.back().push_back({x, y});
        }
        ASSERT_GE(traces.size(), static_cast<std::size_t>(rows));
        traces.resize(static_cast<std::size_t>(rows));
        ASSERT_EQ(labels.size(), static_cast<std::size_t>(rows));
        // The beats' spikes: runs of points far from the row's level, each at its farthest.
        int deepest = 0;
        std::vector<int> levels;
        for (const auto& t : traces) {
            std::vector<int> ys;
            for (const auto& p : t) ys.push_back(p.second);
            std::nth_element(ys.begin(), ys.begin() + ys.size() / 2, ys.end());
            levels.push_back(ys[ys.size() / 2]);
            for (const auto& p : t) deepest = std::max(deepest, std::abs(p.second - levels.back()));
        }
        ASSERT_GT(deepest, 100);
        const double unitsPerSample = static_cast<double>(kRight - kLeft) / perRow;
        const double slack = std::max(12.5 * unitsPerSample, 2.0 * 32);  // 0.1 s, or two columns
        const double edge = 19 * unitsPerSample;                        // 0.15 s
        for (int r = 0; r < rows; ++r) {
            const long rowStart = first + static_cast<long>(r) * perRow;
            const long seconds = rowStart / 125 + 3 * 3600 + 4 * 60;
            char label[48];
            std::snprintf(label, sizeof label, "%02ld:%02ld.%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
            EXPECT_EQ(labels[static_cast<std::size_t>(r)], label) << "row " << r;
            std::vector<int> spikes;
            int at = -1, far = 0, lastX = -100000;
            for (const auto& [x, y] : traces[static_cast<std::size_t>(r)]) {
                const int d = std::abs(y - levels[static_cast<std::size_t>(r)]);
                if (d < deepest / 2) continue;
                if (x - lastX > 0.15 * 125 * unitsPerSample) {
                    if (at >= 0) spikes.push_back(at);
                    far = 0;
                }
                if (d > far) {
                    far = d;
                    at = x;
                }
                lastX = x;
            }
            if (at >= 0) spikes.push_back(at);
            std::vector<int> expected;
            for (const SYNTHETIC_BEAT& b : beats_)
                if (b.position >= rowStart && b.position < std::min<long>(rowStart + perRow, end))
                    expected.push_back(kLeft + static_cast<int>((b.position - rowStart) * unitsPerSample));
            auto inner = [&](int x) { return x >= kLeft + edge && x < kRight - edge; };
            for (int x : expected) {
                if (!inner(x)) continue;
                const bool found = std::any_of(spikes.begin(), spikes.end(), [&](int s) { return std::abs(s - x) <= slack; });
                EXPECT_TRUE(found) << "row " << r << ": the beat at x " << x << " is not drawn there";
            }
            for (int s : spikes) {
                if (!inner(s)) continue;
                const bool beat = std::any_of(expected.begin(), expected.end(), [&](int x) { return std::abs(s - x) <= slack; });
                EXPECT_TRUE(beat) << "row " << r << ": a spike at x " << s << " stands where no beat of the row's stretch lies";
            }
            EXPECT_GE(expected.size(), static_cast<std::size_t>(perRow / 125 / 2)) << "row " << r;
        }
    }
}

// Large beats in the last row would run down into the hour bar: drawn on the pane, no
// trace pixel stands under the row area (the second channel's colour is the bar's nowhere).
TEST_F(FullDisclosureTest, TheTracesKeepOutOfTheHourBar) {
    doc_->calibration = 3.5 * 4;
    const std::vector<std::string> calls = Paint();
    bool reaches = false;
    for (const std::string& c : calls) {
        int x = 0, y = 0;
        if (std::sscanf(c.c_str(), "LineTo %d %d", &x, &y) == 2 && x >= 10 && y > kHeight - 19) reaches = true;
    }
    ASSERT_TRUE(reaches) << "the traces of this page reach under the rows";
    plat::HDC dc = plat::GetDC(page_->hwnd);
    PaintFullDisclosurePane(page_, page_->hwnd, dc);
    const plat::COLORREF second = SettingsColor(9 + 18);
    int inRows = 0, inBar = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 10; x < kWidth - 10; ++x)
            if (plat::GetPixel(dc, x, y) == second) ++(y < kHeight - 19 ? inRows : inBar);
    plat::ReleaseDC(page_->hwnd, dc);
    EXPECT_GT(inRows, 1000);
    EXPECT_EQ(inBar, 0);
}

}  // namespace
}  // namespace reviewtest
