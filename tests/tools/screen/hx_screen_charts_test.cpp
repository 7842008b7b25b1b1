// The trend, HRV and spectrum screens of MIT-BIH record 119, converted and analysed, as
// hx-screen shows them: the RR histogram draws one bar per non-empty bin that hx-ydump
// prints, the Lorenz plot one 2 x 2 square per non-empty cell of the result file's grid,
// and the screens are saved under test-output/ for a person to look at.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "analysed_record.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";
// Settings colour 12 of the shipped settings, the histogram's pen.
const std::string kHistogramPen = "color=0x800000";

class HxScreenChartsTest : public testsupport::AnalysedRecordSuite<HxScreenChartsTest> {
public:
    static constexpr const char* kStart = "23:00";  // the recording begins an hour before midnight

protected:
    static std::string ResultFile() { return (folder_->path() / "119.Y00").string(); }
    // The drawing calls of a pane of a mode.
    static std::string Calls(int mode, int pane) {
        const std::string file = (folder_->path() / "calls.txt").string();
        std::string out, errors;
        EXPECT_EQ(Run(kBin + "hx-screen --calls " + std::to_string(pane) + " " + file + " " + Record() + " " +
                          std::to_string(mode) + " " + (folder_->path() / "calls.png").string(),
                      &out, &errors),
                  0)
            << errors;
        return testsupport::ReadWholeFile(file);
    }

};

TEST_F(HxScreenChartsTest, TheRrHistogramDrawsABarPerNonEmptyBin) {
    std::string out;
    ASSERT_EQ(Run(kBin + "hx-ydump --hrv " + ResultFile(), &out), 0);
    std::set<int> bins;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string word;
        int bin = 0, count = 0;
        if (in >> word >> bin >> count && word == "rrhist" && count > 0) bins.insert(bin);
    }
    ASSERT_GT(bins.size(), 10u);
    // Mode 14, pane 6: view 37 in a pane of 320 x 167, a plot 250 wide: bin b at x = 60 + b.
    const std::string listing = Calls(14, 6);
    std::set<int> bars;
    int lines37 = 0;
    bool pen = false;
    std::istringstream calls(listing);
    for (std::string line; std::getline(calls, line);) {
        if (line.rfind("SelectObject pen", 0) == 0) pen = line.find(kHistogramPen) != std::string::npos;
        if (pen && line.rfind("MoveToEx ", 0) == 0) {
            std::istringstream in(line.substr(9));
            int x = 0;
            in >> x;
            bars.insert(x - 60);
        }
        if (pen && line.rfind("LineTo ", 0) == 0) ++lines37;
    }
    EXPECT_EQ(lines37, static_cast<int>(bins.size()));
    EXPECT_EQ(bars, bins);
}

TEST_F(HxScreenChartsTest, TheLorenzPlotDrawsASquarePerNonEmptyCell) {
    std::string layout;
    ASSERT_EQ(Run(kBin + "hx-ydump --layout " + ResultFile(), &layout), 0);
    long offset = -1;
    std::istringstream lines(layout);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string name;
        long at = 0, size = 0;
        if (in >> name >> at >> size && name == "hrv") offset = at;
    }
    ASSERT_GT(offset, 0) << layout;
    const std::string y = testsupport::ReadWholeFile(ResultFile());
    int cells = 0;
    for (int i = 0; i < 125 * 125; ++i) {
        const std::size_t at = static_cast<std::size_t>(offset) + 4 * (709 + static_cast<std::size_t>(i));
        ASSERT_LE(at + 4, y.size());
        std::uint32_t v = 0;
        for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(y[at + static_cast<std::size_t>(k)]);
        if (static_cast<std::int32_t>(v) > 0) ++cells;
    }
    ASSERT_GT(cells, 10);
    const std::string listing = Calls(14, 8);
    int squares = 0;
    std::istringstream calls(listing);
    for (std::string line; std::getline(calls, line);) {
        if (line.rfind("Rectangle ", 0) != 0) continue;
        std::istringstream in(line.substr(10));
        int l = 0, t = 0, r = 0, b = 0;
        in >> l >> t >> r >> b;
        EXPECT_EQ(r - l, 2);
        EXPECT_EQ(b - t, 2);
        ++squares;
    }
    EXPECT_EQ(squares, cells);
}

// The spectrum of the chosen period (mode 15, pane 2) names its period by hour and minute
// as "%d:%d - %d:%d": no range chosen yet is the recording's first minute, 23:00.
TEST_F(HxScreenChartsTest, TheChosenPeriodsSpectrumNamesItsPeriodByHourAndMinute) {
    const std::string listing = Calls(15, 2);
    EXPECT_NE(listing.find("\"23:0 - 23:0\""), std::string::npos) << listing;
}

TEST_F(HxScreenChartsTest, TheTrendHrvAndSpectrumScreensAsPngs) {
    const fs::path folder = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(folder);
    for (int mode : {5, 9, 10, 11, 12, 13, 14, 15, 21, 22}) {
        const fs::path png = folder / ("hx-screen-119-mode" + std::to_string(mode) + ".png");
        fs::remove(png);
        std::string out, errors;
        EXPECT_EQ(Run(kBin + "hx-screen " + Record() + " " + std::to_string(mode) + " " + png.string(), &out, &errors), 0)
            << mode << ": " << errors;
        EXPECT_GT(fs::exists(png) ? fs::file_size(png) : 0, 1000u) << mode;
    }
}

// The QT screen of record 119, lead 1: the "all" plot (pane 3) draws its density cells and
// prints the fit of a QT near 400 ms at RR 1000 ms; a range dragged over the QT trend
// (pane 6) across the recording fills the "part" plot (pane 1) likewise.
TEST_F(HxScreenChartsTest, TheQtScreenDrawsTheBeatsQtAgainstRrWithItsFit) {
    struct PLOT {
        int pane;
        std::string steps;
    } plots[] = {{3, ""}, {1, "--do mouse:6:ldown:60:60 --do mouse:6:lup:140:60 "}};
    std::string fits[2];
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(plots[k].pane);
        const std::string file = (folder_->path() / "qt-calls.txt").string();
        std::string out, errors;
        ASSERT_EQ(Run(kBin + "hx-screen --calls " + std::to_string(plots[k].pane) + " " + file + " " + plots[k].steps +
                          Record() + " 28 " + (folder_->path() / "qt.png").string(),
                      &out, &errors),
                  0)
            << errors;
        int cells = 0;
        std::istringstream calls(testsupport::ReadWholeFile(file));
        for (std::string line; std::getline(calls, line);) {
            if (line.rfind("SetPixel ", 0) == 0) ++cells;
            const std::size_t at = line.find("\"L: r=");
            if (line.rfind("TextOut ", 0) == 0 && at != std::string::npos) fits[k] = line.substr(at);
        }
        EXPECT_GT(cells, 50);
        const std::size_t qtc = fits[k].find("QTc=");
        ASSERT_NE(qtc, std::string::npos) << fits[k];
        const int ms = std::atoi(fits[k].c_str() + qtc + 4);
        EXPECT_GE(ms, 360) << fits[k];
        EXPECT_LE(ms, 440) << fits[k];
    }
}

// The QT screen's strip (pane 4) shows the lead chosen with buttons 2436 .. 2438 and marks
// each beat's QRS onset and T-wave end there with a line in colour 57; a range dragged over
// the QT trend marks its beats, which the "man+" button 2439 puts into the man+ plot (pane 2),
// printed with both fits.
TEST_F(HxScreenChartsTest, TheQtStripMarksQtOnTheLeadChosenAndAMarkedRangeFillsTheManPlot) {
    auto qtCalls = [](int pane, const std::string& steps) {
        const std::string file = (folder_->path() / "qt-steps.txt").string();
        std::string out, errors;
        EXPECT_EQ(Run(kBin + "hx-screen --calls " + std::to_string(pane) + " " + file + " " + steps + Record() +
                          " 28 " + (folder_->path() / "qt-steps.png").string(),
                      &out, &errors),
                  0)
            << errors;
        return testsupport::ReadWholeFile(file);
    };
    std::string traces[2];
    for (int lead = 0; lead < 2; ++lead) {
        SCOPED_TRACE(lead);
        const std::string listing =
            qtCalls(4, "--do command:" + std::to_string(2436 + lead) + " ");
        bool marker = false;
        int markers = 0, moveX = -1;
        std::istringstream calls(listing);
        for (std::string line; std::getline(calls, line);) {
            if (line.rfind("SelectObject pen", 0) == 0) marker = line.find("color=0xffa541") != std::string::npos;
            int x = 0, y = 0;
            if (line.rfind("MoveToEx ", 0) == 0 && std::sscanf(line.c_str() + 9, "%d %d", &x, &y) == 2) moveX = x;
            if (line.rfind("LineTo ", 0) == 0 && std::sscanf(line.c_str() + 7, "%d %d", &x, &y) == 2) {
                if (marker && x == moveX) ++markers;
                if (!marker) traces[lead] += line + "\n";
            }
        }
        // Lead 1 has a QT for nearly every beat of the strip's dozen; lead 2 for some.
        if (lead == 0) EXPECT_GE(markers, 16);
        else EXPECT_GE(markers, 2);
    }
    EXPECT_NE(traces[0], traces[1]) << "each lead draws its own trace";

    const std::string range = "--do mouse:6:ldown:60:60 --do mouse:6:lup:140:60 ";
    for (const bool put : {false, true}) {
        SCOPED_TRACE(put);
        const std::string listing = qtCalls(2, range + (put ? "--do command:2439 " : ""));
        int cells = 0;
        std::string g;
        std::istringstream calls(listing);
        for (std::string line; std::getline(calls, line);) {
            if (line.rfind("SetPixel ", 0) == 0) ++cells;
            const std::size_t at = line.find("\"G: r_min=");
            if (line.rfind("TextOut ", 0) == 0 && at != std::string::npos) g = line.substr(at);
        }
        if (!put) {
            EXPECT_EQ(cells, 0) << "no selection yet";
            continue;
        }
        EXPECT_GT(cells, 50);
        const std::size_t qtc = g.find("QTc=");
        ASSERT_NE(qtc, std::string::npos) << g;
        const int ms = std::atoi(g.c_str() + qtc + 4);
        EXPECT_GE(ms, 360) << g;
        EXPECT_LE(ms, 440) << g;
        EXPECT_EQ(g.find("err=0.00 "), std::string::npos) << g;
    }
}

// The QT screen per lead, the turbulence screen after a press and a release on its SVES
// navigator, and the slope/LF reference screen over a reference file put beside the record
// (and without one: the message), saved for a person to look at.
TEST_F(HxScreenChartsTest, TheQtTurbulenceAndReferenceScreensAsPngs) {
    const fs::path folder = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(folder);
    struct SHOT {
        std::string name, steps;
        int mode;
    } shots[] = {
        {"hx-screen-119-mode28-lead1", "--do command:2436 ", 28},
        {"hx-screen-119-mode28-lead2", "--do command:2437 ", 28},
        {"hx-screen-119-mode28-part", "--do mouse:6:ldown:60:60 --do mouse:6:lup:140:60 ", 28},
        {"hx-screen-119-mode24-part", "--do mouse:3:ldown:58:5 --do mouse:3:lup:64:5 ", 24},
    };
    for (const SHOT& shot : shots) {
        const fs::path png = folder / (shot.name + ".png");
        fs::remove(png);
        std::string out, errors;
        EXPECT_EQ(Run(kBin + "hx-screen " + shot.steps + Record() + " " + std::to_string(shot.mode) + " " + png.string(),
                      &out, &errors),
                  0)
            << shot.name << ": " << errors;
        EXPECT_GT(fs::exists(png) ? fs::file_size(png) : 0, 1000u) << shot.name;
        EXPECT_EQ(errors.find("Error!"), std::string::npos) << shot.name << ": " << errors;
    }
    // Without "hrt.__d" the reference screen is not entered and says why.
    const fs::path reference = folder_->path() / "hrt.__d";
    fs::remove(reference);
    std::string out, errors;
    EXPECT_EQ(Run(kBin + "hx-screen " + Record() + " 25 " + (folder_->path() / "m25.png").string(), &out, &errors), 1);
    EXPECT_NE(errors.find("HRTD file is needed!"), std::string::npos) << errors;
    // A reference file of a made-up spread of slope and LF pairs.
    std::string bytes(7200, '\0');
    for (int row = 0; row < 30; ++row)
        for (int col = 0; col < 60; ++col) {
            const int d = (row - col / 3) * (row - col / 3);
            const std::uint32_t n = d < 40 ? static_cast<std::uint32_t>(2000 / (1 + d * 5)) : 0;
            for (int k = 0; k < 4; ++k) bytes[static_cast<std::size_t>(4 * (row * 60 + col) + k)] = static_cast<char>(n >> (8 * k));
        }
    testsupport::WriteWholeFile(reference, bytes);
    const fs::path png = folder / "hx-screen-119-mode25.png";
    fs::remove(png);
    EXPECT_EQ(Run(kBin + "hx-screen " + Record() + " 25 " + png.string(), &out, &errors), 0) << errors;
    EXPECT_EQ(errors.find("HRTD"), std::string::npos) << errors;
    EXPECT_GT(fs::exists(png) ? fs::file_size(png) : 0, 1000u);
    fs::remove(reference);
}

}  // namespace
