// The summary page on small result files: the hour table's rows, the findings' times and
// values, the HRV gate, the ST cells, both date forms and the identity and report boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "holdrix/base/settings.h"
#include "holdrix/reports/page_header.h"
#include "holdrix/reports/report_pages.h"
#include "body_fixture.h"

namespace {

using reporttest::PageCalls;
using reporttest::TextAt;
using reporttest::Texts;
using namespace reporttest;

class SummaryPageTest : public reporttest::ReportBodyFixture {
protected:
    std::vector<std::string> Draw() {
        return PageCalls([](PRINT_PAGE_TYPE* page, plat::HDC dc) { EXPECT_EQ(DrawSummaryPage(page, nullptr, dc), 1); });
    }
    static int RowY(int r) { return 12393 + 270 * r; }
    // The TIME column of every row drawn.
    static std::vector<std::string> TimeColumn(const std::vector<std::string>& calls) {
        std::vector<std::string> times;
        for (int r = 0; r < 30; ++r) {
            const std::string t = TextAt(calls, 3600, RowY(r));
            if (t.empty()) break;
            times.push_back(t);
        }
        return times;
    }
};

TEST_F(SummaryPageTest, HourRowsRunFromTheStartToTheLastHourWithBeats) {
    struct Case {
        int hour, minute;
        int hoursWithBeats;
        std::vector<std::string> times;
    } cases[] = {
        {9, 37, 3, {"9:37", "10:00", "11:00"}},
        {22, 5, 4, {"22:05", "23:00", "0:00", "1:00"}},
        {23, 59, 2, {"23:59", "0:00"}},
        {0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        std::memset(result_.data() + kMinutesAt, 0, 1500 * kMinuteSize);
        start(c.hour, c.minute);
        for (int h = 0; h < c.hoursWithBeats; ++h) Minute(h * 60 + (h == 0 ? c.minute : 0), 70, 90, 70, 50);
        Install();
        EXPECT_EQ(TimeColumn(Draw()), c.times) << c.hour << ":" << c.minute;
    }
    // Beats in every minute of the grid: 25 rows at most, the last hour 25 past the start.
    start(9, 37);
    for (int m = 0; m < 1500; ++m) Minute(m, 60);
    Install();
    const auto times = TimeColumn(Draw());
    ASSERT_EQ(times.size(), 25u);
    EXPECT_EQ(times.front(), "9:37");
    EXPECT_EQ(times.back(), "9:00");
}

TEST_F(SummaryPageTest, HourRowCellsAndTheStColumns) {
    start(9, 37);
    // Hour 0: two minutes; ST lead 1 at -20 (each minute), lead 2 without a value.
    Minute(37, 70, 95, 72, 51, static_cast<std::uint8_t>(-20), 126);
    Minute(38, 72, 99, 74, 49, static_cast<std::uint8_t>(-20), 126);
    Put16(kMinutesAt + 37 * kMinuteSize + 14, 3);  // VES total
    Put16(kMinutesAt + 38 * kMinuteSize + 22, 5);  // SVES total
    Put16(kMinutesAt + 38 * kMinuteSize + 30, 2);  // pacemaker
    Install();
    const auto calls = Draw();
    const int y = RowY(0);
    EXPECT_EQ(TextAt(calls, 4600, y), "142");   // TOTAL
    EXPECT_EQ(TextAt(calls, 5600, y), "49");    // min
    EXPECT_EQ(TextAt(calls, 6200, y), "73");    // avr
    EXPECT_EQ(TextAt(calls, 6800, y), "99");    // max
    EXPECT_EQ(TextAt(calls, 10000, y), "3");    // VES tot
    EXPECT_EQ(TextAt(calls, 12800, y), "5");    // SVES tot
    EXPECT_EQ(TextAt(calls, 15600, y), "2");    // pm
    // -20 x 1,000,000 x 3.5 / 2048 / 313, toward zero.
    EXPECT_EQ(TextAt(calls, 16600, y), "-109");
    EXPECT_EQ(TextAt(calls, 17200, y), "-");
    EXPECT_EQ(TextAt(calls, 17800, y), "-");
    // Without a scale factor no ST value is computed.
    doc_.amplitudeScale = 0;
    EXPECT_EQ(TextAt(Draw(), 16600, y), "-");
    // The heads of the table.
    EXPECT_EQ(TextAt(calls, 6400, 11753), "HRATE");
    EXPECT_EQ(TextAt(calls, 17800, 12023), "ST3");
}

TEST_F(SummaryPageTest, FindingsTimesRatesAndMissingValues) {
    start(9, 37);
    const int startTicks = (9 * 60 + 37) * 7500;
    Summary(0, 0, 1455 * 7500 - startTicks, 143);     // max.HR at minute 1,455 of the day grid
    Summary(32, 7, 100 * 7500, 180);                  // longest VES run: 7 beats
    Summary(192, 125, 60 * 7500);                     // max.rr: 125 x 8 ms, an hour in
    Summary(216, 1234, 0);                            // analysed time
    Summary(240, 321, 0);                             // VES total
    Summary(344, 75, 0);                              // fibrillation
    Summary(96, -250, 30 * 7500);                     // depression lead 1
    Minute(37, 60);
    Install();
    const auto calls = Draw();
    EXPECT_EQ(TextAt(calls, 3450, 22300), "@00:15");
    EXPECT_EQ(TextAt(calls, 4400, 22300), "^143");
    EXPECT_EQ(TextAt(calls, 3450, 22600), "-");  // min.HR missing
    EXPECT_EQ(TextAt(calls, 4400, 22600), "");
    EXPECT_EQ(TextAt(calls, 3450, 20900), "@09:37");
    EXPECT_EQ(TextAt(calls, 3450, 21200), "20:34");
    EXPECT_EQ(TextAt(calls, 6500, 20600), "321");
    EXPECT_EQ(TextAt(calls, 6500, 20900), "-");
    EXPECT_EQ(TextAt(calls, 6500, 22400), "7");
    EXPECT_EQ(TextAt(calls, 7050, 22400), "@11:17");
    EXPECT_EQ(TextAt(calls, 8000, 22400), "^180");
    EXPECT_EQ(TextAt(calls, 6500, 22700), "-");  // fastest VES run missing
    EXPECT_EQ(TextAt(calls, 10100, 22400), "-");  // no SVES run
    EXPECT_EQ(TextAt(calls, 17100, 20900), "1000msec");
    EXPECT_EQ(TextAt(calls, 18400, 20900), "@10:37");
    EXPECT_EQ(TextAt(calls, 10100, 23600), "01:15");
    EXPECT_EQ(TextAt(calls, 13500, 20600), "-250\xC2\xB5V");
    EXPECT_EQ(TextAt(calls, 14800, 20600), "@10:07");
    EXPECT_EQ(TextAt(calls, 13500, 20900), "-");
    EXPECT_EQ(TextAt(calls, 1600, 25500), "@ = point of time,   ^ = BPM");
    // A time after a second midnight keeps to the clock.
    start(23, 50);
    Summary(0, 0, (24 * 60 + 20) * 7500, 100);
    Install();
    EXPECT_EQ(TextAt(Draw(), 3450, 22300), "@00:10");
}

TEST_F(SummaryPageTest, HrvValuesShowOnlyFromAnalysisLevelFive) {
    const int words[] = {53, 79, 105, 157, 183};
    for (int w : words) HrvWord(w, static_cast<std::uint32_t>(w));
    for (int m = 0; m < 60; ++m) {
        // A spectrum row with its last bin set counts in the average.
        for (int b = 0; b < 256; ++b) Put16(kSpectraAt + (m * 256 + b) * 2, 10);
        Minute(m, 60);
    }
    start(0, 0);
    const int valueY[] = {23500, 23800, 24100, 24400, 24700};
    const int bandY[] = {23600, 23900, 24200, 24500};
    Install();
    auto calls = Draw();
    const char* shown[] = {"53 ms", "79 ms", "105 ms", "157 %", "183 ms"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(TextAt(calls, 3450, valueY[i]), shown[i]);
    EXPECT_EQ(TextAt(calls, 6500, bandY[0]), "256 ms2");  // 256 bins of 10, a tenth
    EXPECT_EQ(TextAt(calls, 6500, bandY[2]), "56 ms2");
    // An unset word is no value.
    HrvWord(79, 0xFFFFFFFFu);
    Install();
    EXPECT_EQ(TextAt(Draw(), 3450, 23800), "-");
    // No minute with a spectrum: the four band values are no value, not 0 ms2.
    for (int m = 0; m < 60; ++m) Put16(kSpectraAt + (m * 256 + 255) * 2, 0);
    Install();
    calls = Draw();
    for (int y : bandY) EXPECT_EQ(TextAt(calls, 6500, y), "-") << y;
    EXPECT_EQ(TextAt(calls, 3450, valueY[0]), "53 ms");
    // Gate 4: the nine values are "-" although the blocks hold them.
    result_[246 + 12] = 4;
    Install();
    calls = Draw();
    int dashes = 0;
    for (int y : valueY) dashes += TextAt(calls, 3450, y) == "-";
    for (int y : bandY) dashes += TextAt(calls, 6500, y) == "-";
    EXPECT_EQ(dashes, 9);
}

TEST_F(SummaryPageTest, MeasurementDateInBothFormsAndOrders) {
    struct Case {
        int format;
        const char* name;
        int mode;
        const char* date;
    } cases[] = {
        {20, "12251430.X0C", 0, "12-25-2010"}, {20, "12251430.X0C", 2, "2010-12-25"},
        {40, "119.X00", 0, "03-04-2026"},      {40, "119.X00", 2, "2026-03-04"},
    };
    for (const Case& c : cases) {
        recording_[0] = static_cast<std::uint8_t>(c.format);
        Install(c.name);
        doc_.recordingHeader[0] = static_cast<std::uint8_t>(c.format);
        doc_.recordingDate[0] = 2026;
        doc_.recordingDate[1] = 3;
        doc_.recordingDate[2] = 4;
        Settings->Mode = c.mode;
        EXPECT_EQ(TextAt(Draw(), 3450, 20600), c.date) << c.name << " mode " << c.mode;
    }
}

TEST_F(SummaryPageTest, IdentityAndReportTextsAreConvertedFromTheRecordsCodePage) {
    // "Próba Ödön" in Windows-1250, the ID, a report line with a carriage return and a line
    // that fills its 91 bytes without its zero.
    std::memset(doc_.recordingHeader + 24, 0, 102);
    std::memcpy(doc_.recordingHeader + 25, "Pr\xF3" "ba \xD6" "d\xF6" "n", 10);
    std::memcpy(doc_.recordingHeader + 46, "ID-77", 5);
    DiagnosisLine(0, "Sinus rhythm.\rNo pauses.");
    DiagnosisLine(1, std::string(91, 'x'));
    DiagnosisLine(2, "Third line");
    Physician("Dr. K\xF5v\xE1ri");
    Install();
    const auto calls = Draw();
    EXPECT_EQ(TextAt(calls, 5500, 3100), "Próba Ödön");
    EXPECT_EQ(TextAt(calls, 5500, 3500), "ID-77");
    EXPECT_EQ(TextAt(calls, 2000, 5800), "Sinus rhythm. No pauses.");
    EXPECT_EQ(TextAt(calls, 2000, 6200), std::string(91, 'x'));
    EXPECT_EQ(TextAt(calls, 2000, 6600), "Third line");
    EXPECT_EQ(TextAt(calls, 14000, 10300), "Dr. Kővári");
    EXPECT_NE(reporttest::LineWith(calls, "patient: Próba Ödön"), "");
    EXPECT_STREQ(ReportPatientName, "Pr\xF3" "ba \xD6" "d\xF6" "n");
    // The captions of the four boxes.
    const auto texts = Texts(calls);
    for (const char* caption : {"P a t i e n t   i d e n t i f i c a t i o n", "R e p o r t", "E v e n t   t o t a l s",
                                "F i n d i n g s ", "N a m e :", "W e i g h t :", "SUMMARY:", "SLOW:"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), caption), texts.end()) << caption;
}

}  // namespace
