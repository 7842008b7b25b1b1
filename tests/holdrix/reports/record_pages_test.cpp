// The pages on MIT-BIH record 119, converted and analysed and opened as the document: each
// extreme strip of the extremes page and an event strip draw their traces inside their own
// box on the page, one channel to a band, leave the page its ink and give the first pane
// back; the ST page's panels take their ranges, the slope's always 400.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <filesystem>
#include <string>
#include <vector>

#include "holdrix/recordings/record_doc.h"
#include "holdrix/recordings/ecg_samples.h"
#include "holdrix/reports/print_dialogs.h"
#include "holdrix/reports/report_pages.h"
#include "holdrix/reports/report_services.h"
#include "holdrix/review/draw_pane.h"
#include "holdrix/review/view_readers.h"
#include "platform/gdi/surface.h"
#include "platform/kernel/byte_order.h"
#include "report_fixture.h"

namespace {

using namespace reporttest;
namespace fs = std::filesystem;

struct POINT_XY {
    int x, y;
};

// The polylines of a listing: a MoveToEx and the LineTo calls that follow it.
std::vector<std::vector<POINT_XY>> Runs(const std::vector<std::string>& listing) {
    std::vector<std::vector<POINT_XY>> runs;
    for (const std::string& line : listing) {
        int x = 0, y = 0;
        if (std::sscanf(line.c_str(), "MoveToEx %d %d", &x, &y) == 2)
            runs.push_back({{x, y}});
        else if (std::sscanf(line.c_str(), "LineTo %d %d", &x, &y) == 2 && !runs.empty())
            runs.back().push_back({x, y});
        else if (line.compare(0, 6, "Select") != 0 && !runs.empty() && runs.back().size() > 1)
            runs.push_back({});  // anything but a pen change ends a run
    }
    return runs;
}

// The traces among the runs: those of more than a hundred points (grid lines and beat ticks
// are single segments).
std::vector<std::vector<POINT_XY>> Traces(const std::vector<std::string>& listing) {
    std::vector<std::vector<POINT_XY>> traces;
    for (std::vector<POINT_XY>& run : Runs(listing))
        if (run.size() > 100) traces.push_back(std::move(run));
    return traces;
}

// The colour of the pen a listing leaves selected ("color=0x...").
std::string LastPen(const std::vector<std::string>& listing) {
    std::string pen;
    for (const std::string& line : listing)
        if (line.compare(0, 16, "SelectObject pen") == 0) pen = line.substr(line.find("color="));
    return pen;
}

int MedianY(std::vector<POINT_XY> points) {
    std::nth_element(points.begin(), points.begin() + points.size() / 2, points.end(),
                     [](const POINT_XY& a, const POINT_XY& b) { return a.y < b.y; });
    return points[points.size() / 2].y;
}

class RecordPagesTest : public ReportFixture {
protected:
    static void SetUpTestSuite() {
        folder_ = new testsupport::ScratchDir;
        ready_ = testsupport::AnalyseMitdbRecord("119", folder_->path());
        // A 3-channel recording of the synthesiser, analysed.
        const std::string bin = std::string(HOLDRIX_BINARY_DIR) + "/bin/", dir = folder_->path().string();
        int code = 0;
        testsupport::RunCommand(bin + "hx-synthrec --minutes 20 --leads 3 " + dir + " synth3", &code);
        if (code == 0) testsupport::RunCommand("cd " + dir + " && " + bin + "hx-analyse synth3.X00 2>/dev/null", &code);
        threeChannels_ = code == 0;
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
        ready_ = false;
    }
    void SetUp() override {
        if (!ready_) GTEST_SKIP() << "no MIT-BIH record 119, or it did not convert and analyse";
        ReportFixture::SetUp();
        for (const fs::directory_entry& file : fs::directory_iterator(folder_->path()))
            if (file.path().extension() == ".X00" || file.path().extension() == ".Y00" ||
                file.path().extension() == ".Q00")
                fs::copy_file(file.path(), Root() / "data" / file.path().filename());
        ConstructRecordDoc(&doc_, {1024, 768, 340, 270});
        ASSERT_EQ(LoadRecordDoc(&doc_, "..\\data\\119.X00"), 1);
        doc_.previewState = 3;  // a page being drawn: the strip painters' paper road
        pane_.speed = 50.0;
        pane_.gain[0] = pane_.gain[1] = 20.0;
        pane_.eventShown = 3;
        pane_.stripStart = 777;
        pane_.stripState = 2;
        pane_.gridStyle = 2;  // millimetre lines
        doc_.panes[0] = &pane_;
    }
    void TearDown() override {
        if (!ready_) return;
        doc_.panes[0] = nullptr;
        DestroyRecordDoc(&doc_);
        ReportFixture::TearDown();
    }
    void ExpectPaneAsBefore() {
        EXPECT_EQ(pane_.speed, 50.0);
        EXPECT_EQ(pane_.gain[0], 20.0);
        EXPECT_EQ(pane_.eventShown, 3);
        EXPECT_EQ(pane_.stripStart, 777);
        EXPECT_EQ(pane_.stripState, 2);
    }
    // The traces lie in the box (x1, y1)-(x2, y2), one a channel in the channels' order:
    // every point within its width, nine points in ten within its height (the large
    // ventricular beats of 119 reach past their band, as on paper) and each trace's middle
    // (its median height) inside, below the trace of the channel before it.
    void ExpectTracesInBox(const std::vector<std::string>& calls, int x1, int y1, int x2, int y2,
                           const std::string& what) {
        const std::vector<std::vector<POINT_XY>> traces = Traces(calls);
        const int channels = static_cast<int>(doc_.channelCount);
        ASSERT_EQ(static_cast<int>(traces.size()), channels) << what;
        int previousMiddle = y1;
        for (int c = 0; c < channels; ++c) {
            const std::vector<POINT_XY>& t = traces[c];
            int wide = 0, high = 0;
            for (const POINT_XY& p : t) {
                wide += p.x < x1 || p.x > x2;
                high += p.y < y1 || p.y > y2;
            }
            EXPECT_EQ(wide, 0) << what << " channel " << c + 1;
            EXPECT_LE(high * 10, static_cast<int>(t.size())) << what << " channel " << c + 1 << ": " << high << " of "
                                                             << t.size() << " points above or below the box";
            const int middle = MedianY(t);
            EXPECT_GT(middle, previousMiddle) << what << " channel " << c + 1;
            EXPECT_LT(middle, y2) << what << " channel " << c + 1;
            previousMiddle = middle;
        }
    }

    // The document opened on another recording of the data folder.
    void Open(const char* name) {
        doc_.panes[0] = nullptr;
        DestroyRecordDoc(&doc_);
        ConstructRecordDoc(&doc_, {1024, 768, 340, 270});
        ASSERT_EQ(LoadRecordDoc(&doc_, (std::string("..\\data\\") + name).c_str()), 1);
        doc_.previewState = 3;
        doc_.panes[0] = &pane_;
    }

    static testsupport::ScratchDir* folder_;
    static bool ready_, threeChannels_;
    DRAW_WIN_TYPE pane_;
};
testsupport::ScratchDir* RecordPagesTest::folder_ = nullptr;
bool RecordPagesTest::ready_ = false;
bool RecordPagesTest::threeChannels_ = false;

TEST_F(RecordPagesTest, ExtremeStripsDrawTheirTracesInsideTheirBoxes) {
    // The boxes of the extremes page (mm): columns 14-103 and 105-194, rows of 25 mm.
    const int tops[kExtremeCount] = {37, 37, 72, 72, 107, 107, 142, 142, 169, 169, 196, 196, 231};
    int drawn = 0;
    for (int k = 0; k < kExtremeCount; ++k) {
        if (GetU32(doc_.extremes + 16 * k) == 0) continue;  // no such extreme in the recording
        const int x1 = (k % 2 == 0 ? 14 : 105) * 100, x2 = (k % 2 == 0 ? 103 : 194) * 100;
        const int y1 = tops[k] * 100, y2 = y1 + 2500;
        const auto calls = Recorded([&](plat::HDC dc) { DrawExtremeItem(dc, x1, y1, x2, y2, k); });
        ExpectTracesInBox(calls, x1, y1, x2, y2, "extreme " + std::to_string(k));
        EXPECT_EQ(LastPen(calls), "color=0x000000") << "extreme " << k;
        ++drawn;
    }
    // The heart-rate and RR extremes at least (119 has no VES or SVES runs).
    EXPECT_GE(drawn, 3);
    for (int k : {0, 1, 12}) EXPECT_NE(GetU32(doc_.extremes + 16 * k), 0u) << k;
    ExpectPaneAsBefore();
}

TEST_F(RecordPagesTest, ExtremesPageLeavesNoTracePixelOutsideTheStripBoxes) {
    // The extremes page (set 'A', page 3) as printed, played onto paper at 100 dpi; and the
    // same page from a document without a vertical scale, whose strips keep their frames
    // only. What the first has and the second has not is what the strips drew.
    doc_.previewState = 1;  // printing
    auto render = [&](PageImage& image) {
        PRINT_PAGE_TYPE page;
        page.page = 2;
        plat::HDC meta = plat::CreateMetaFile(nullptr);
        EXPECT_EQ(RenderReportPage(&page, meta, 2), 4);
        plat::HMETAFILE mf = plat::CloseMetaFile(meta);
        image.Play(mf);
        plat::DeleteMetaFile(mf);
    };
    PageImage printed, frames;
    render(printed);
    const double scale = doc_.amplitudeScale;
    doc_.amplitudeScale = 0;
    render(frames);
    doc_.amplitudeScale = scale;
    const std::filesystem::path shown = std::filesystem::path(HOLDRIX_BINARY_DIR) / "test-output";
    std::filesystem::create_directories(shown);
    plat::SaveBitmapPng(printed.bitmap, (shown / "extremes_119_clipped.png").string());
    // The strip boxes (mm) as the page lays them out, a pixel of rounding around each.
    const int tops[kExtremeCount] = {37, 37, 72, 72, 107, 107, 142, 142, 169, 169, 196, 196, 231};
    auto inBox = [&](int x, int y) {
        for (int k = 0; k < kExtremeCount; ++k) {
            const int x1 = k % 2 == 0 ? 14 : 105, x2 = k % 2 == 0 ? 103 : 194;
            if (x >= PageImage::Px(x1) - 1 && x <= PageImage::Px(x2) + 1 && y >= PageImage::Px(tops[k]) - 1 &&
                y <= PageImage::Px(tops[k] + 25) + 1)
                return true;
        }
        return false;
    };
    int inside = 0, outside = 0;
    std::string where;
    for (int y = 0; y < PageImage::Px(295); ++y)
        for (int x = 0; x < PageImage::Px(210); ++x) {
            if (plat::GetPixel(printed.dc, x, y) == plat::GetPixel(frames.dc, x, y)) continue;
            if (inBox(x, y)) {
                ++inside;
            } else if (++outside <= 5) {
                where += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        }
    EXPECT_GT(inside, 3000);  // the traces of items 0, 1 and 12, their headers and grids
    EXPECT_EQ(outside, 0) << "strip pixels outside the strip boxes, the first at" << where;
    ExpectPaneAsBefore();
}

TEST_F(RecordPagesTest, AThreeChannelRecordingsStripsTakeAQuarterOfTheBoxEach) {
    ASSERT_TRUE(threeChannels_) << "the 3-channel recording did not synthesise and analyse";
    Open("synth3.X00");
    ASSERT_EQ(doc_.channelCount, 3u);
    int drawn = 0;
    for (int k = 0; k < kExtremeCount; ++k) {
        if (GetU32(doc_.extremes + 16 * k) == 0) continue;
        const int y1 = 3700, y2 = 6200;
        const auto calls = Recorded([&](plat::HDC dc) { DrawExtremeItem(dc, 1400, y1, 10300, y2, k); });
        ExpectTracesInBox(calls, 1400, y1, 10300, y2, "extreme " + std::to_string(k));
        // The synthetic leads sit on their base lines, a quarter of the box apart.
        const std::vector<std::vector<POINT_XY>> traces = Traces(calls);
        for (std::size_t c = 0; c < traces.size(); ++c)
            EXPECT_NEAR(MedianY(traces[c]), y1 + static_cast<int>(c + 1) * 625, 200) << "extreme " << k << " lead " << c + 1;
        ++drawn;
    }
    EXPECT_GE(drawn, 3);
    ExpectPaneAsBefore();
}

TEST_F(RecordPagesTest, ReportedStripsStartAtTheirWindowAndDotTheirGridsForPaper) {
    // Set 'A': summary, trends, extremes (page 3), turbulence. The extremes page as printed
    // with the first pane at its window's start, and with the pane scrolled 600 samples on.
    PRINT_PAGE_TYPE page;
    doc_.previewState = 1;  // printing
    pane_.shownPos = 0;
    const auto atStart = Recorded([&](plat::HDC dc) { EXPECT_EQ(RenderReportPage(&page, dc, 2), 4); });
    EXPECT_NE(LineWith(atStart, "E x t r e m e s"), "");
    EXPECT_EQ(Traces(atStart).size(), 6u);  // items 0, 1 and 12, two channels each
    pane_.shownPos = 600;
    const auto scrolled = Recorded([&](plat::HDC dc) { RenderReportPage(&page, dc, 2); });
    EXPECT_EQ(scrolled, atStart);
    EXPECT_EQ(pane_.shownPos, 600);
    // For the printer the grids are dots of the print dot size (2), not the screen's lines
    // (colours 72 and 73); the preview dots them a pixel each.
    auto count = [](const std::vector<std::string>& calls, const std::string& head) {
        return std::count_if(calls.begin(), calls.end(), [&](const std::string& l) { return l.compare(0, head.size(), head) == 0; });
    };
    EXPECT_GT(count(atStart, "FillRect"), 1000);
    EXPECT_EQ(LineWith(atStart, "color=0xa8cfff"), "");
    EXPECT_EQ(LineWith(atStart, "color=0x84bbff"), "");
    doc_.previewState = 3;  // the preview draws its page
    const auto preview = Recorded([&](plat::HDC dc) { RenderReportPage(&page, dc, 2); });
    EXPECT_GT(count(preview, "SetPixel"), 1000);
    EXPECT_EQ(count(preview, "FillRect"), 0);
    // The screen's pane as it was: its position and its output device (2, the screen).
    EXPECT_EQ(pane_.shownPos, 600);
    EXPECT_EQ(pane_.gridStyle, 2);
    ExpectPaneAsBefore();
}

TEST_F(RecordPagesTest, EventStripDrawsItsTracesInsideItsBox) {
    // The first stored strip of the recording, in an event page's box of 40 mm.
    int strip = -1;
    for (std::uint32_t i = 0; i < doc_.eventCount && strip < 0; ++i)
        if (doc_.events[i].kind == 2) strip = static_cast<int>(i);
    ASSERT_GE(strip, 0) << "the analysis stored no strip";
    const int x1 = 1400, y1 = 3000, x2 = 19400, y2 = 7000;
    const auto calls = Recorded([&](plat::HDC dc) { DrawEventStripItem(dc, x1, y1, x2, y2, strip); });
    ExpectTracesInBox(calls, x1, y1, x2, y2, "event strip " + std::to_string(strip));
    EXPECT_EQ(LastPen(calls), "color=0x000000");
    ExpectPaneAsBefore();
}

// The summary page's hourly "avr" heart rate is the mean of the rates of the hour's minutes
// that have one, rounded once: the hour's row of the minute records, and the page's cell
// (right-aligned at 62 mm on the first hour row's base line).
TEST_F(RecordPagesTest, TheHourlyMeanRateIsTheMeanOfItsMinutesRates) {
    PRINT_PAGE_TYPE page;
    const auto calls = Recorded([&](plat::HDC dc) { EXPECT_EQ(DrawSummaryPage(&page, nullptr, dc), 1); });
    int hours = 0;
    for (int h = 0; h < 2; ++h) {
        std::uint8_t minute[kMinuteRecordSize], hour[kMinuteRecordSize];
        long sum = 0, count = 0;
        for (int m = 0; m < 60; ++m) {
            ReadMinuteRecord(&doc_, 0, 2 * h + m / 30, m % 30, minute);
            if (const int rate = GetU16(minute + 4)) {
                sum += rate;
                ++count;
            }
        }
        if (count == 0) continue;
        ++hours;
        ASSERT_GE(ReadMinuteRecord(&doc_, 1, 0, h, hour), 1);
        const long mean = (sum + count / 2) / count;
        EXPECT_EQ(GetU16(hour + 4), mean) << "hour " << h << ": " << sum << " over " << count << " minutes";
        const std::string cell = "TextOut 6200 " + std::to_string(12393 + 270 * h) + " \"" + std::to_string(mean) + "\"";
        EXPECT_NE(LineWith(calls, cell), "") << cell;
    }
    EXPECT_GE(hours, 1);  // one, or two where the half hour begins in one clock hour and ends in the next
}

// The value labels left of a panel's plot (x 30 mm, the labels 1 mm left of it) between
// two heights in page units, in the order drawn (from the bottom up).
std::vector<std::string> ValueLabels(const std::vector<std::string>& calls, int top, int bottom) {
    std::vector<std::string> labels;
    for (const std::string& line : calls) {
        int x = 0, y = 0;
        char text[32] = {};
        if (std::sscanf(line.c_str(), "TextOut %d %d \"%31[^\"]\"", &x, &y, text) == 3 && x == 2900 && y >= top &&
            y <= bottom)
            labels.push_back(text);
    }
    return labels;
}

TEST_F(RecordPagesTest, StPageScalesItsPanelsAndTheSlopeAlwaysSpans400) {
    PRINT_PAGE_TYPE page;
    page.pageCount = 1;
    doc_.stValueSpan = 1200;
    const auto calls = Recorded([&](plat::HDC dc) { EXPECT_EQ(DrawStPage(&page, nullptr, dc, 1), 1); });
    // The lead measured: its J-ST distance printed, its range R left on the document.
    EXPECT_NE(LineWith(calls, "J <-> ST : "), "");
    EXPECT_EQ(LineWith(calls, "J <-> ST : - msec"), "");
    const int range = doc_.stValueSpan;
    EXPECT_GE(range, 400);
    EXPECT_LE(range, 1400);
    // The ST panel (plot 71-123 mm) labels -R/2 .. R/2 by 200 from the first multiple of 200.
    std::vector<std::string> expected;
    for (int v = -(range / 2 / 200 * 200); v <= range / 2; v += 200) expected.push_back(std::to_string(v));
    EXPECT_EQ(ValueLabels(calls, 7100, 12400), expected);
    // The slope panel (plot 130-151 mm) spans 400 whatever R: -200 .. 200 in mV/s.
    EXPECT_EQ(ValueLabels(calls, 13000, 15200), (std::vector<std::string>{"-2", "0", "2"}));
    EXPECT_EQ(doc_.stTrend, nullptr);

    // A calibration four times as large gives four times the deviation in microvolts: R
    // reaches past 400 while the slope stays.
    doc_.calibration *= 4;
    const auto larger = Recorded([&](plat::HDC dc) { DrawStPage(&page, nullptr, dc, 1); });
    EXPECT_GT(doc_.stValueSpan, 400);
    EXPECT_GE(doc_.stValueSpan, range);
    expected.clear();
    for (int v = -(doc_.stValueSpan / 2 / 200 * 200); v <= doc_.stValueSpan / 2; v += 200)
        expected.push_back(std::to_string(v));
    EXPECT_EQ(ValueLabels(larger, 7100, 12400), expected);
    EXPECT_GT(expected.size(), 3u);
    EXPECT_EQ(ValueLabels(larger, 13000, 15200), (std::vector<std::string>{"-2", "0", "2"}));
    ExpectPaneAsBefore();
}

TEST_F(RecordPagesTest, FullDisclosurePageDrawsItsEntrysRowsInsideTheRowArea) {
    // A stretch from minute 1 in the "10 min 10 row (5mm/mV 5mm/sec)" kind, both channels;
    // the current set with its full-disclosure switch on. Its page is the report's last.
    PRINT_PAGE_ENTRY entry;
    entry.firstSample = 7500;
    entry.lastSample = 7500 + 10 * 7500;
    entry.channel[0] = entry.channel[1] = 1;
    entry.gain = 5;
    entry.minutes = 10;
    entry.rows = 10;
    entry.pages = 1;
    entry.speed = 5.0f;
    ASSERT_EQ(PrintListInsert(entry, -1), 1);
    PrintOptions.sets[PrintOptions.currentSet].bytes[kOptFullDisclosure] = 1;
    doc_.previewState = 1;  // printing
    pane_.shownPos = 600;
    pane_.page.rows = 6;
    pane_.page.xStep = 1;
    PRINT_PAGE_TYPE page;
    const int count = RenderReportPage(&page, nullptr, -1);
    const auto calls = Recorded([&](plat::HDC dc) { RenderReportPage(&page, dc, count - 1); });
    ASSERT_NE(LineWith(calls, "\"Full Disclosure\""), "");
    EXPECT_NE(LineWith(calls, "\"5 mm/mV  5.0 mm/sec\""), "");
    // A time label a row, a minute apart from the stretch's start; the channel names once.
    std::vector<std::string> labels;
    int names = 0;
    for (const std::string& line : calls) {
        int x = 0, y = 0;
        char text[32] = {};
        if (std::sscanf(line.c_str(), "TextOut %d %d \"%31[^\"]\"", &x, &y, text) != 3) continue;
        if (x == 3700 - 1800 && y > 3200 && y <= 25700) labels.push_back(text);
        // A channel name begins 4 mm left of the row, or further left where it would reach
        // the row's first trace (the page check sees that it does not).
        if (std::string(text).rfind("Ch", 0) == 0) {
            ++names;
            EXPECT_LE(x, 3700 - 400) << text;
            EXPECT_GT(x, 3700 - 1000) << text;
        }
    }
    std::vector<std::string> expected;
    for (int r = 0; r < 10; ++r) expected.push_back(StripClock(&doc_, 7500 + r * 7500, ":").substr(0, 5) + ".00");
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(names, 2);
    // Two traces a row (channel 1's rows, then channel 2's), across the row area's width
    // (37-187 mm); each in its own row of the rows' height (32-257 mm, 22.5 mm a row), the
    // second channel's below the first's.
    const std::vector<std::vector<POINT_XY>> traces = Traces(calls);
    ASSERT_EQ(traces.size(), 20u);
    for (std::size_t t = 0; t < traces.size(); ++t) {
        const int row = static_cast<int>(t % 10);
        EXPECT_EQ(traces[t].front().x, 3700) << t;
        EXPECT_GE(traces[t].back().x, 18700 - 25) << t;
        for (const POINT_XY& p : traces[t]) ASSERT_TRUE(p.x >= 3700 && p.x < 18700) << t;
        const int middle = MedianY(traces[t]);
        EXPECT_GT(middle, 3200 + row * 2250) << t;
        EXPECT_LT(middle, 3200 + (row + 1) * 2250) << t;
        if (t >= 10) EXPECT_GT(middle, MedianY(traces[t - 10])) << t;
    }
    // The first pane as it was.
    EXPECT_EQ(pane_.shownPos, 600);
    EXPECT_EQ(pane_.page.rows, 6);
    EXPECT_EQ(pane_.page.xStep, 1);
    ExpectPaneAsBefore();
}

// The lines of a text file.
std::vector<std::string> FileLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(testsupport::ReadWholeFile(file));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(RecordPagesTest, SavedStripHoldsTheShownSamplesInMicrovoltsUnderItsFields) {
    const std::filesystem::path data = Root() / "data";
    const STRIP_SAVE_FIELDS fields{"pitvarfibrilláció", "af", "éjjel", "2026.12.13"};
    doc_.stripSavePosition = 60 * 125;  // a minute in
    ASSERT_EQ(SaveEcgStrip(&doc_, fields), 1);
    const std::string name = StripSaveFileName(&doc_, 60 * 125);
    EXPECT_EQ(name, "119.X00-strip-" + StripClock(&doc_, 60 * 125, ""));
    const std::vector<std::string> lines = FileLines(data / (name + ".txt"));
    ASSERT_EQ(lines.size(), 9u + 2500u);
    EXPECT_EQ(lines[0], "caption: pitvarfibrilláció");
    EXPECT_EQ(lines[1], "code: af");
    EXPECT_EQ(lines[2], "comment: éjjel");
    EXPECT_EQ(lines[3], "date: 2026.12.13");
    EXPECT_EQ(lines[4], "recording: 119.X00");
    EXPECT_EQ(lines[5], "start: " + StripClock(&doc_, 60 * 125, ":") + " (sample 7500)");
    EXPECT_EQ(lines[8], "ch1\tch2");
    // Each row: the two channels' samples of the recording, about its zero line, in µV; the
    // QRS complexes of 119 reach past half a millivolt.
    std::vector<std::uint16_t> samples[2] = {std::vector<std::uint16_t>(2500), std::vector<std::uint16_t>(2500)};
    for (int lead = 0; lead < 2; ++lead)
        ASSERT_EQ(ReadEcgSamples(doc_.recordingPath, lead, samples[lead].data(), 7500, 10000), 2500);
    const double uv = doc_.calibration * 1000000.0 / doc_.amplitudeRange / doc_.amplitudeScale;
    const int zero = static_cast<int>(doc_.amplitudeRange / 2);
    long largest = 0;
    for (int i : {0, 1, 1234, 2499}) {
        long a = 0, b = 0;
        ASSERT_EQ(std::sscanf(lines[9 + static_cast<std::size_t>(i)].c_str(), "%ld\t%ld", &a, &b), 2) << i;
        EXPECT_EQ(a, static_cast<long>((samples[0][static_cast<std::size_t>(i)] - zero) * uv)) << i;
        EXPECT_EQ(b, static_cast<long>((samples[1][static_cast<std::size_t>(i)] - zero) * uv)) << i;
    }
    for (std::size_t i = 9; i < lines.size(); ++i) largest = std::max(largest, std::labs(std::atol(lines[i].c_str())));
    EXPECT_GT(largest, 500);
    EXPECT_LT(largest, 10000);

    // The same strip saved again keeps the first file and takes the next name; a strip at the
    // recording's end holds what is left of it; one past the end writes nothing and says so.
    ASSERT_EQ(SaveEcgStrip(&doc_, fields), 1);
    EXPECT_EQ(FileLines(data / (name + "-2.txt")), lines);
    doc_.stripSavePosition = static_cast<int>(doc_.recordingLength * 125) - 100;
    ASSERT_EQ(SaveEcgStrip(&doc_, fields), 1);
    EXPECT_EQ(FileLines(data / (StripSaveFileName(&doc_, doc_.stripSavePosition) + ".txt")).size(), 9u + 100u);
    plat::TakeShownMessageBoxes();
    doc_.stripSavePosition = static_cast<int>(doc_.recordingLength * 125);
    EXPECT_EQ(SaveEcgStrip(&doc_, fields), 0);
    EXPECT_EQ(plat::TakeShownMessageBoxes().size(), 1u);
    EXPECT_EQ(testsupport::FilesEndingIn(data, ".tmp"), "");
    // Sorted by name: the strip at the end sorts first when the recording runs past midnight.
    std::vector<std::string> saved{name + "-2.txt", name + ".txt",
                                   StripSaveFileName(&doc_, doc_.stripSavePosition - 100) + ".txt"};
    std::sort(saved.begin(), saved.end());
    EXPECT_EQ(testsupport::FilesEndingIn(data, ".txt"), saved[0] + " " + saved[1] + " " + saved[2]);
}

}  // namespace
