// The preview graphs drawn on a metafile: each chart's case read from its drawing calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "holdrix/patients/record_preview.h"
#include "holdrix/recordings/info_block.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/byte_order.h"

namespace {

constexpr int kW = 356, kH = 170;

PREVIEW_SOURCE Source(int startHour) {
    PREVIEW_SOURCE s;
    s.header.assign(132, 0);
    s.header[13] = static_cast<std::uint8_t>(startHour);
    PutU16(s.header.data() + 18, 1);
    PutU16(s.header.data() + 22, 1);
    s.block.assign(kInfoBlockSize, 0);
    return s;
}

std::uint8_t* Slot(PREVIEW_SOURCE& s, int series) { return s.block.data() + kIbTrendSlots + series * kTrendSlotSize; }

void Present(PREVIEW_SOURCE& s, int series, std::uint8_t noValue, int firstMinute = 0) {
    PutU32(Slot(s, series), 1);
    Slot(s, series)[4] = noValue;
    Slot(s, series)[12] = static_cast<std::uint8_t>(firstMinute);
}

void Class(PREVIEW_SOURCE& s, int k, std::uint16_t code, std::uint32_t beats, std::uint32_t sum = 0) {
    std::uint8_t* r = s.block.data() + kIbClassSummaries + k * kClassSummarySize;
    PutU16(r, code);
    PutU32(r + 2, beats);
    for (int i = 0; i < 50; ++i) PutU32(r + 16 + 4 * i, sum), PutU32(r + 216 + 4 * i, sum);
}

template <typename F>
std::vector<std::string> Calls(F draw) {
    plat::HDC dc = plat::CreateMetaFile(nullptr);
    draw(dc);
    std::vector<std::string> calls = plat::MetaFileListing(dc);
    plat::DeleteMetaFile(plat::CloseMetaFile(dc));
    return calls;
}

std::vector<std::string> Starting(const std::vector<std::string>& calls, const std::string& op) {
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.rfind(op, 0) == 0) out.push_back(c);
    return out;
}

std::string At(const char* op, int x, int y) { return std::string(op) + " " + std::to_string(x) + " " + std::to_string(y); }
int Y(int value, int range) { return kH - 17 - value * (kH - 31) / range; }

// The hour ticks of a recording that starts at 22 h: 22, 23, 0, 1, ... (25 ticks). The
// preview's charts are small: the labels stand on every second tick (22, 0, 2, ...) so that
// they do not run together, and none reaches the "[h]" at the axis' end.
TEST(RecordPreview, HourTicksWrapAfter23) {
    PREVIEW_SOURCE s = Source(22);
    std::vector<std::string> texts;
    std::vector<int> xs;
    const auto calls = Calls([&](plat::HDC dc) { DrawHeartRatePreview(dc, kW, kH, s); });
    for (const std::string& c : Starting(calls, "TextOut")) {
        const std::size_t q = c.find('"');
        texts.push_back(c.substr(q + 1, c.size() - q - 2));
        xs.push_back(std::stoi(c.substr(8)));
    }
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "[BPM]");
    const std::size_t caption = std::find(texts.begin(), texts.end(), "[h]") - texts.begin();
    ASSERT_LT(caption, texts.size());
    const std::vector<std::string> hours(texts.begin() + 1, texts.begin() + static_cast<long>(caption));
    xs.resize(caption);
    std::vector<std::string> expected;
    for (int hour = 0; hour <= 24; hour += 2) expected.push_back(std::to_string((22 + hour) % 24));
    if (hours.size() + 1 == expected.size()) expected.pop_back();  // the last one gave way to "[h]"
    EXPECT_EQ(hours, expected);
    // Centred labels two ticks apart: each begins after the one before it ended.
    for (std::size_t i = 2; i + 1 < xs.size(); ++i) EXPECT_GT(xs[i] - xs[i - 1], 12) << texts[i];
    // The ticks themselves stay: 25 short lines under the plot.
    int ticks = 0;
    for (const std::string& c : Starting(calls, "LineTo"))
        if (c.size() > 7 && std::stoi(c.substr(c.rfind(' ') + 1)) == kH - 17 + 4) ++ticks;
    EXPECT_EQ(ticks, 25);
}

// A curve begins at its first minute with data: zeros before minute 600 break it, and so does
// the series' first-minute byte; a no-value mark breaks it again.
TEST(RecordPreview, CurvesStartAtTheirFirstValueAndBreakAtNoValue) {
    PREVIEW_SOURCE s = Source(0);
    Present(s, kSeriesHrMean, 255);
    for (int m = 600; m < 800; ++m) Slot(s, kSeriesHrMean)[15 + m] = 70;
    Slot(s, kSeriesHrMean)[15 + 700] = 255;
    auto calls = Calls([&](plat::HDC dc) { DrawTrendCurve(dc, kW, kH, s, kSeriesHrMean, 6); });
    auto moves = Starting(calls, "MoveToEx");
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0], At("MoveToEx", PreviewMinuteX(kW, 600), Y(70, 200)));
    EXPECT_EQ(moves[1], At("MoveToEx", PreviewMinuteX(kW, 701), Y(70, 200)));
    EXPECT_EQ(Starting(calls, "LineTo").size(), 99u + 98u);
    EXPECT_EQ(calls.back(), At("LineTo", PreviewMinuteX(kW, 799), Y(70, 200)));

    // The first-minute byte: minutes before it are not drawn.
    PREVIEW_SOURCE t = Source(0);
    Present(t, kSeriesHrMax, 0, 200);
    for (int m = 0; m < 300; ++m) Slot(t, kSeriesHrMax)[15 + m] = 90;
    moves = Starting(Calls([&](plat::HDC dc) { DrawTrendCurve(dc, kW, kH, t, kSeriesHrMax, 31); }), "MoveToEx");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], At("MoveToEx", PreviewMinuteX(kW, 200), Y(90, 200)));
    // A series that is not present draws nothing.
    EXPECT_TRUE(Calls([&](plat::HDC dc) { DrawTrendCurve(dc, kW, kH, t, kSeriesHrMin, 33); }).empty());
}

// Bars: a value above 100 is drawn at 100; no bar for no value. Ticks: minutes with 1.
TEST(RecordPreview, BarsAreClampedAndTicksMarkTheMinutes) {
    PREVIEW_SOURCE s = Source(0);
    Present(s, kSeriesVes, 0);
    Slot(s, kSeriesVes)[15 + 10] = 150;
    Slot(s, kSeriesVes)[15 + 20] = 40;
    auto lines = Starting(Calls([&](plat::HDC dc) { DrawTrendBars(dc, kW, kH, s, kSeriesVes, 31); }), "LineTo");
    EXPECT_EQ(lines, (std::vector<std::string>{At("LineTo", PreviewMinuteX(kW, 10), Y(100, 100)),
                                                At("LineTo", PreviewMinuteX(kW, 20), Y(40, 100))}));
    Present(s, kSeriesAfib, 0);
    Slot(s, kSeriesAfib)[15 + 30] = 1;
    Slot(s, kSeriesAfib)[15 + 31] = 2;
    auto ticks = Calls([&](plat::HDC dc) { DrawTrendTicks(dc, kW, kH, s, kSeriesAfib, 23); });
    EXPECT_EQ(Starting(ticks, "MoveToEx"), (std::vector<std::string>{At("MoveToEx", PreviewMinuteX(kW, 30), 20)}));
    EXPECT_EQ(Starting(ticks, "LineTo"), (std::vector<std::string>{At("LineTo", PreviewMinuteX(kW, 30), 26)}));
}

// The ST factor from header words 18 and 22, the µV clamped to ±600; word 18 zero: no curve.
TEST(RecordPreview, StFactorFromTheHeaderWords) {
    PREVIEW_SOURCE s = Source(0);
    PutU16(s.header.data() + 18, 2);
    PutU16(s.header.data() + 22, 41);
    EXPECT_EQ(PreviewStFactor(s), 1001);  // 41 x 48.828125 / 2 = 1000.97
    Present(s, kSeriesSt1, 126);
    Slot(s, kSeriesSt1)[15 + 0] = 10;                          // 100 µV
    Slot(s, kSeriesSt1)[15 + 1] = static_cast<std::uint8_t>(-100);  // -1001 µV: -600
    for (int m = 2; m < kTrendMinutes; ++m) Slot(s, kSeriesSt1)[15 + m] = 126;  // no value (0 is a level)
    auto level = [](int uv) { return kH - 17 - ((uv + 600) * 256 / 1200) * (kH - 31) / 256; };
    auto calls = Calls([&](plat::HDC dc) { DrawStCurve(dc, kW, kH, s, kSeriesSt1, kSeriesStMark1, 17); });
    EXPECT_EQ(Starting(calls, "MoveToEx"), (std::vector<std::string>{At("MoveToEx", PreviewMinuteX(kW, 0), level(100))}));
    EXPECT_EQ(Starting(calls, "LineTo"), (std::vector<std::string>{At("LineTo", PreviewMinuteX(kW, 1), level(-600))}));
    PutU16(s.header.data() + 18, 0);
    EXPECT_EQ(PreviewStFactor(s), 0);
    EXPECT_TRUE(Starting(Calls([&](plat::HDC dc) { DrawStCurve(dc, kW, kH, s, kSeriesSt1, kSeriesStMark1, 17); }), "LineTo").empty());
}

// The three largest classes of a group, a tie keeping the lower class number; a group without
// classes (or whose classes have no beats) stays empty.
TEST(RecordPreview, QrsPanelsPickTheLargestClassesOfTheirGroup) {
    PREVIEW_SOURCE s = Source(0);
    Class(s, 3, 0x0002, 10, 1280);   // N
    Class(s, 5, 0x0010, 10, 1280);   // B
    Class(s, 7, 0x0002, 20, 2560);   // N
    Class(s, 8, 0x0006, 90);         // N with S: the S group
    Class(s, 9, 0x0002, 5);
    Class(s, 11, 0x0020, 0);         // F without beats
    int classes[3];
    std::uint32_t beats[3];
    ASSERT_EQ(PickQrsClasses(s, IDC_PREVIEW_QRS_N, classes, beats), 3);
    EXPECT_EQ((std::vector<int>{classes[0], classes[1], classes[2]}), (std::vector<int>{7, 3, 5}));
    EXPECT_EQ((std::vector<std::uint32_t>{beats[0], beats[1], beats[2]}), (std::vector<std::uint32_t>{20, 10, 10}));
    ASSERT_EQ(PickQrsClasses(s, IDC_PREVIEW_QRS_S, classes, beats), 1);
    EXPECT_EQ(classes[0], 8);
    EXPECT_EQ(PickQrsClasses(s, IDC_PREVIEW_QRS_V, classes, beats), 0);
    EXPECT_EQ(PickQrsClasses(s, IDC_PREVIEW_QRS_P, classes, beats), 0);
    EXPECT_TRUE(Starting(Calls([&](plat::HDC dc) { DrawQrsClassPreview(dc, IDC_PREVIEW_QRS_P, 170, 160, s); }), "LineTo").empty());
    // Class 7: every sum 2,560 over 20 beats is 128, the middle of the area above the counts'
    // row (16 pixels); the count stands in that row, below it.
    auto calls = Calls([&](plat::HDC dc) { DrawQrsClassPreview(dc, IDC_PREVIEW_QRS_N, 170, 160, s); });
    EXPECT_EQ(Starting(calls, "MoveToEx")[0], At("MoveToEx", (56 - 50) / 2, 72));
    EXPECT_EQ(Starting(calls, "TextOut")[0], "TextOut 28 146 \"20\"");
}

// A shape that reaches the panel's bottom (values 0: a deep wave) stops above the counts'
// row, so the count never stands over the beat.
TEST(RecordPreview, QrsCountsStandBelowTheShapes) {
    PREVIEW_SOURCE s = Source(0);
    Class(s, 2, 0x0008, 40, 0);       // V: every value 0, the lowest
    Class(s, 4, 0x0008, 30, 30 * 255);  // V: every value 255, the highest
    for (int h : {160, 120}) {
        SCOPED_TRACE(h);
        const auto calls = Calls([&](plat::HDC dc) { DrawQrsClassPreview(dc, IDC_PREVIEW_QRS_V, 170, h, s); });
        const auto texts = Starting(calls, "TextOut");
        ASSERT_EQ(texts.size(), 2u);
        int countTop = h;
        for (const std::string& t : texts) countTop = std::min(countTop, std::stoi(t.substr(t.find(' ', 8) + 1)));
        EXPECT_GE(countTop, h - 16);
        int lowest = -1, highest = h;
        for (const char* op : {"MoveToEx", "LineTo"})
            for (const std::string& c : Starting(calls, op)) {
                const int y = std::stoi(c.substr(c.find(' ', c.find(' ') + 1) + 1));
                lowest = std::max(lowest, y);
                highest = std::min(highest, y);
            }
        EXPECT_LT(lowest, countTop);
        EXPECT_EQ(lowest, h - 17);
        EXPECT_EQ(highest, 0);
    }
}

}  // namespace
