// hx-screen as a user runs it on MIT-BIH record 119, converted and analysed: the layout of
// the review modes in a 1280 x 1024 main window (client area 0, 57 to 1280, 1002 below the
// toolbar's two rows and above the status line), a PNG of the event screen, the recording's files left
// byte for byte as they were, steps, the drawing calls of a pane, a strip past the recording's
// end and a mode no command enters.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysed_record.h"
#include "png_image.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";

// The layout of each mode for the client area (0, 57, 1280, 1002) under the main
// toolbar's two rows: W 1280, H 945.
const struct {
    int mode;
    const char* layout;
} kLayouts[] = {
    {5, "pane 0 view 2 rect 30 57 1280 1002 toolbar 0\npane 20 view 58 rect 0 57 30 1002 toolbar 30\n"},
    {6, "pane 0 view 1 rect 100 57 1280 372 toolbar 32\npane 1 view 1 rect 100 372 1280 687 toolbar 32\npane 2 view 1 rect 100 687 1280 1002 toolbar 32\npane 20 view 58 rect 0 57 100 1002 toolbar 100\n"},
    {8, "pane 0 view 4 rect 0 57 640 158 toolbar 0\npane 1 view 4 rect 640 57 1280 158 toolbar 0\npane 2 view 4 rect 0 158 640 259 toolbar 0\npane 3 view 4 rect 640 158 1280 259 toolbar 0\npane 4 view 4 rect 0 259 640 360 toolbar 0\npane 5 view 4 rect 640 259 1280 360 toolbar 0\npane 6 view 4 rect 0 360 640 461 toolbar 0\npane 7 view 4 rect 640 360 1280 461 toolbar 0\npane 8 view 4 rect 0 461 640 562 toolbar 0\npane 9 view 4 rect 640 461 1280 562 toolbar 0\npane 10 view 4 rect 0 562 640 663 toolbar 0\npane 11 view 4 rect 640 562 1280 663 toolbar 0\npane 12 view 4 rect 0 663 640 764 toolbar 0\npane 13 view 4 rect 640 663 1280 764 toolbar 0\npane 15 view 1 rect 0 764 1280 1002 toolbar 54\n"},
    {9, "pane 0 view 5 rect 0 57 1280 529 toolbar 0\npane 1 view 10 rect 0 529 1280 766 toolbar 0\npane 2 view 11 rect 0 766 1280 1002 toolbar 0\n"},
    {13, "pane 0 view 5 rect 0 57 640 309 toolbar 0\npane 1 view 10 rect 0 309 640 477 toolbar 0\npane 2 view 11 rect 0 477 640 645 toolbar 0\npane 3 view 13 rect 0 645 640 813 toolbar 0\npane 4 view 14 rect 0 813 640 1002 toolbar 0\npane 5 view 18 rect 640 645 1280 813 toolbar 0\npane 6 view 24 rect 640 813 1280 1002 toolbar 0\npane 16 view 16 rect 640 57 1280 645 toolbar 40\n"},
    {14, "pane 0 view 6 rect 0 57 640 234 toolbar 0\npane 1 view 34 rect 0 234 640 396 toolbar 0\npane 2 view 18 rect 0 396 640 617 toolbar 0\npane 3 view 35 rect 0 617 640 749 toolbar 0\npane 4 view 36 rect 0 749 640 881 toolbar 0\npane 5 view 33 rect 640 57 1280 559 toolbar 0\npane 6 view 37 rect 640 559 960 721 toolbar 0\npane 7 view 38 rect 960 559 1280 721 toolbar 0\npane 8 view 39 rect 640 721 960 883 toolbar 0\npane 9 view 40 rect 960 721 1280 883 toolbar 0\npane 10 view 25 rect 0 883 1280 1002 toolbar 0\n"},
    {15, "pane 0 view 24 rect 0 352 1280 736 toolbar 0\npane 1 view 6 rect 0 736 1280 1002 toolbar 0\npane 2 view 23 rect 0 57 320 352 toolbar 0\npane 3 view 19 rect 320 57 640 352 toolbar 0\npane 4 view 20 rect 640 57 960 352 toolbar 0\npane 5 view 21 rect 960 57 1280 352 toolbar 0\n"},
    {17, "pane 0 view 26 rect 0 57 1280 411 toolbar 32\npane 1 view 27 rect 0 411 1280 687 toolbar 32\npane 2 view 1 rect 0 687 1280 1002 toolbar 32\n"},
    {18, "pane 0 view 26 rect 0 57 1280 411 toolbar 32\npane 1 view 27 rect 0 411 1280 687 toolbar 32\npane 2 view 1 rect 0 687 1280 1002 toolbar 32\n"},
    {19, "pane 0 view 26 rect 0 57 1280 411 toolbar 32\npane 1 view 27 rect 0 411 1280 687 toolbar 32\npane 2 view 1 rect 0 687 1280 1002 toolbar 32\n"},
    {20, "pane 0 view 26 rect 0 57 1280 411 toolbar 32\npane 1 view 27 rect 0 411 1280 687 toolbar 32\npane 2 view 1 rect 0 687 1280 1002 toolbar 32\n"},
    {21, "pane 0 view 28 rect 0 57 1280 470 toolbar 78\npane 1 view 25 rect 0 470 1280 603 toolbar 78\npane 2 view 27 rect 0 603 1280 750 toolbar 78\npane 3 view 1 rect 0 750 1280 1002 toolbar 78\n"},
    {22, "pane 0 view 28 rect 0 57 1280 499 toolbar 78\npane 1 view 27 rect 0 499 1280 677 toolbar 0\npane 2 view 31 rect 0 677 1280 839 toolbar 0\npane 3 view 32 rect 0 839 1280 1002 toolbar 0\n"},
    {30, "pane 0 view 64 rect 0 57 1280 1002 toolbar 0\npane 1 view 65 rect 210 355 1070 703 toolbar 0\npane 2 view 66 rect 330 420 1050 600 toolbar 0\npane 3 view 67 rect 330 620 490 638 toolbar 0\npane 4 view 68 rect 330 658 430 683 toolbar 0\npane 5 view 69 rect 480 658 580 683 toolbar 0\n"},
    {31, "pane 2 view 1 rect 0 708 1280 1002 toolbar 78\npane 21 view 28 rect 0 57 1280 708 toolbar 78\n"},
    {34, "pane 0 view 30 rect 64 57 1280 734 toolbar 0\npane 1 view 59 rect 0 57 32 734 toolbar 32\npane 2 view 1 rect 0 734 1280 1002 toolbar 64\npane 3 view 60 rect 32 57 64 508 toolbar 32\npane 4 view 61 rect 32 508 64 734 toolbar 32\n"},
};

// The layout lines without the " window F L" the strip panes add.
std::string WithoutWindows(std::string text) {
    for (std::size_t at; (at = text.find(" window ")) != std::string::npos;) text.erase(at, text.find('\n', at) - at);
    return text;
}

class HxScreenTest : public testsupport::AnalysedRecordSuite<HxScreenTest> {
protected:
    static std::string Files() {
        std::string all;
        for (const char* name : {"119.X00", "119.Y00", "119.Q00"})
            all += testsupport::ReadWholeFile(folder_->path() / name) + "|";
        return all;
    }
    static std::string Png(const std::string& name) { return (folder_->path() / name).string(); }

};

TEST_F(HxScreenTest, EachModeIsEnteredWithTheLayoutOfItsModeAndLeavesTheFilesAsTheyWere) {
    std::string out, errors;
    // The first open stamps the day's open date into the recording: that is the open's, not
    // a screen's; every visit after it must leave the three files byte for byte.
    ASSERT_EQ(Run(kBin + "hx-screen --save " + Record() + " 6 " + Png("first.png"), &out, &errors), 0) << errors;
    const std::string before = Files();
    for (const auto& m : kLayouts) {
        SCOPED_TRACE("mode " + std::to_string(m.mode));
        const std::string png = Png("mode" + std::to_string(m.mode) + ".png");
        ASSERT_EQ(Run(kBin + "hx-screen --layout --save " + Record() + " " + std::to_string(m.mode) + " " + png, &out,
                      &errors),
                  0)
            << errors;
        EXPECT_EQ(WithoutWindows(out), m.layout);
        EXPECT_GT(fs::file_size(png), 1000u);
        EXPECT_TRUE(Files() == before) << "the recording's files changed";
    }
    EXPECT_EQ(testsupport::FilesEndingIn(folder_->path(), ".tmp"), "");
}

TEST_F(HxScreenTest, TheEventScreenOfRecord119AsAPng) {
    const fs::path folder = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(folder);
    const fs::path png = folder / "hx-screen-119-mode6.png";
    fs::remove(png);
    std::string out, errors;
    const std::string before = Files();
    ASSERT_EQ(Run(kBin + "hx-screen " + Record() + " 6 " + png.string(), &out, &errors), 0) << errors;
    const std::string bytes = testsupport::ReadWholeFile(png);
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // 1280 x 1024: the width and height words of the header chunk.
    auto word = [&](std::size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    EXPECT_EQ(word(16), 1280);
    EXPECT_EQ(word(20), 1024);
    EXPECT_TRUE(Files() == before) << "without --save nothing changes";
}

TEST_F(HxScreenTest, StepsRunAfterTheModeAndTheSizeIsTheWindows) {
    std::string out, errors;
    // The event screen, then the trend command: the trend screen's layout in an 800 x 600 window.
    ASSERT_EQ(Run(kBin + "hx-screen --size 800x600 --layout --do command:4101 " + Record() + " 6 " + Png("steps.png"),
                  &out, &errors),
              0)
        << errors;
    EXPECT_NE(out.find("pane 0 view 5 rect 0 "), std::string::npos) << out;
    EXPECT_NE(out.find(" 800 "), std::string::npos) << out;
    EXPECT_EQ(out.find("view 58"), std::string::npos) << out;
    // A mouse step with a point counted from the right and bottom edges, and a pane command.
    EXPECT_EQ(Run(kBin + "hx-screen --do mouse:0:ldown:-1:-1 --do mouse:0:lup:-1:-1 --do command:4020:0 " + Record() +
                      " 6 " + Png("mouse.png"),
                  &out, &errors),
              0)
        << errors;
    EXPECT_EQ(Run(kBin + "hx-screen --do mouse:0:middle:1:1 " + Record() + " 6 " + Png("bad.png"), &out, &errors), 2);
}

// The event screen's three strip panes each end their navigation column with the select
// button; the mode selects pane 0. Its button 4049 selects pane 1, and the menu's zoom
// (lParam 0) then acts on pane 1. A pressed button shows the darker face: the face pixel
// at the corner of the picture, 1 pixel inside the button at (6, 84) less the 28 pixels the
// hidden find buttons give up (zoom above it at 70 - 28). The screens go to test-output.
TEST_F(HxScreenTest, TheSelectButtonSelectsItsPaneAndTheMenusZoomActsOnIt) {
    const fs::path folder = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(folder);
    const fs::path before = folder / "hx-screen-119-select-pane0.png", after = folder / "hx-screen-119-select-pane1.png";
    std::string out, errors;
    ASSERT_EQ(Run(kBin + "hx-screen " + Record() + " 6 " + before.string(), &out, &errors), 0) << errors;
    ASSERT_EQ(Run(kBin + "hx-screen --do command:4049:1 --do command:4020 " + Record() + " 6 " + after.string(), &out,
                  &errors),
              0)
        << errors;
    constexpr std::uint32_t kUp = 0xECECEC, kDown = 0xCFCFCF;
    const int toolbarTops[3] = {57, 372, 687};  // panes 0, 1, 2 of the layout, toolbar at x 100
    testsupport::PngImage first(before), second(after);
    ASSERT_TRUE(first.ok() && second.ok());
    for (int pane = 0; pane < 3; ++pane) {
        SCOPED_TRACE("pane " + std::to_string(pane));
        const int top = toolbarTops[pane];
        EXPECT_EQ(first.at(107, top + 57), pane == 0 ? kDown : kUp);
        EXPECT_EQ(first.at(107, top + 43), kUp);
        EXPECT_EQ(second.at(107, top + 57), pane == 1 ? kDown : kUp);
        EXPECT_EQ(second.at(107, top + 43), pane == 1 ? kDown : kUp);
    }
}

// The class grid writes each class's count at the foot of its cell on the pane's background:
// the outlines that run through the cell do not cross it (record 119's first class of 1518
// beats has its lower outline's QRS where the count stands). The count's place comes from the
// grid's drawing calls; pane 0 stands at (64, 57) of the main window.
TEST_F(HxScreenTest, TheClassGridsCountsStandClearOfTheOutlines) {
    const fs::path png = fs::path(HOLDRIX_BINARY_DIR) / "test-output" / "hx-screen-119-class-grid.png";
    fs::create_directories(png.parent_path());
    const std::string calls = Path("grid-calls.txt");
    std::string out, errors;
    ASSERT_EQ(Run(kBin + "hx-screen --calls 0 " + calls + " " + Record() + " 34 " + png.string(), &out, &errors), 0)
        << errors;
    std::istringstream lines(testsupport::ReadWholeFile(calls));
    testsupport::PngImage image(png);
    ASSERT_TRUE(image.ok());
    int counts = 0;
    for (std::string line; std::getline(lines, line);) {
        int x = 0, y = 0, count = 0;
        if (std::sscanf(line.c_str(), "TextOut %d %d \" %d\"", &x, &y, &count) != 3) continue;
        ++counts;
        // The digits: from the leading blank to the last grey pixel of the text's line.
        auto channels = [&](int px, int py, int* r, int* g, int* b) {
            const std::uint32_t p = image.at(px, py);
            *r = static_cast<int>(p >> 16 & 0xFF), *g = static_cast<int>(p >> 8 & 0xFF), *b = static_cast<int>(p & 0xFF);
        };
        int r, g, b, textRight = 0, outline = 0;
        for (int py = 57 + y + 2; py < 57 + y + 12; ++py)
            for (int px = 64 + x; px < 64 + x + 50; ++px) {
                channels(px, py, &r, &g, &b);
                if (r < 120 && std::abs(r - g) < 30 && std::abs(g - b) < 30) textRight = std::max(textRight, px);
            }
        ASSERT_GT(textRight, 64 + x + 4) << line;
        for (int py = 57 + y + 2; py < 57 + y + 12; ++py)
            for (int px = 64 + x + 4; px <= textRight; ++px) {
                channels(px, py, &r, &g, &b);
                outline += g > 60 && r < 60 && b < 100 ? 1 : 0;  // the outlines' dark green
            }
        EXPECT_EQ(outline, 0) << line;
    }
    EXPECT_EQ(counts, 4);
}

// The class page: after the normal class is picked in the upper grid, a pick in the lower grid
// (the class records that make up that class) moves the strip under it to the first beat of
// the picked record, which stands 375 samples into the strip's window. Each of the three
// records is a class of its own; every one of their beats is a normal beat.
TEST_F(HxScreenTest, ALowerGridPickOnTheClassPageMovesTheStripToThatClasssFirstBeat) {
    std::string beats, errors;
    ASSERT_EQ(Run(kBin + "hx-ydump " + Path("119.Y00"), &beats, &errors), 0) << errors;
    // position -> (class index, label), and each class's first position.
    std::map<long, std::pair<int, std::string>> byPosition;
    std::map<int, long> firstOfClass;
    std::istringstream lines(beats);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        long n = 0, position = 0, rr = 0;
        std::string label;
        int cls = 0;
        f >> n >> position >> rr >> label >> cls;
        byPosition[position] = {cls, label};
        firstOfClass.emplace(cls, position);
    }
    ASSERT_FALSE(byPosition.empty());
    std::vector<int> classes;
    for (int x : {30, 90, 150}) {
        SCOPED_TRACE(x);
        std::string out;
        ASSERT_EQ(Run(kBin + "hx-screen --layout --do mouse:0:lup:30:100 --do mouse:0:lup:" + std::to_string(x) +
                          ":550 " + Record() + " 34 " + Png("class-page.png"),
                      &out, &errors),
                  0)
            << errors;
        const std::size_t at = out.find("pane 2 view 1 ");
        ASSERT_NE(at, std::string::npos) << out;
        const std::size_t w = out.find(" window ", at);
        ASSERT_LT(w, out.find('\n', at)) << "the strip shows nothing: " << out;
        const long first = std::atol(out.c_str() + w + 8);
        const auto beat = byPosition.find(first + 375);
        ASSERT_NE(beat, byPosition.end()) << "no beat 375 samples into the strip at " << first;
        EXPECT_EQ(beat->second.second, "0x0002");
        EXPECT_EQ(firstOfClass[beat->second.first], first + 375);
        classes.push_back(beat->second.first);
    }
    std::sort(classes.begin(), classes.end());
    EXPECT_EQ(std::unique(classes.begin(), classes.end()), classes.end());
}

// The ST screen's J-ST pane of a record whose ST measurement stored no template draws the
// complex of the beat at the trend's cursor: a 50-point curve whose peak (the beat's R wave)
// lies between the QRS start marker and the J marker drawn after it.
TEST_F(HxScreenTest, TheJStPaneDrawsTheCurrentBeatsComplexWithoutAStoredTemplate) {
    std::string out, errors;
    const std::string calls = (folder_->path() / "jst.txt").string();
    ASSERT_EQ(Run(kBin + "hx-screen --calls 17 " + calls + " " + Record() + " 10 " + Png("st.png"), &out, &errors), 0)
        << errors;
    std::istringstream in(testsupport::ReadWholeFile(calls));
    std::vector<std::pair<int, int>> curve;
    std::vector<int> markers;  // the x of each vertical line after the curve
    bool inCurve = false;
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        std::string op;
        int x = 0, y = 0;
        if (!(f >> op >> x >> y)) continue;
        if (op == "MoveToEx") {
            inCurve = curve.empty();
            if (inCurve) curve.push_back({x, y});
            else markers.push_back(x);
        } else if (op == "LineTo" && inCurve) {
            curve.push_back({x, y});
        }
    }
    ASSERT_EQ(curve.size(), 50u);
    ASSERT_GE(markers.size(), 2u);
    const auto peak = std::min_element(curve.begin(), curve.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    const auto low = std::max_element(curve.begin(), curve.end(),
                                      [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_GT(low->second - peak->second, 40);
    EXPECT_LT(markers[0], peak->first);
    EXPECT_GT(markers[1], peak->first);
}

TEST_F(HxScreenTest, CallsListAPanesDrawing) {
    std::string out, errors;
    const std::string calls = (folder_->path() / "calls.txt").string();
    ASSERT_EQ(Run(kBin + "hx-screen --calls 0 " + calls + " " + Record() + " 9 " + Png("calls.png"), &out, &errors), 0)
        << errors;
    const std::string listing = testsupport::ReadWholeFile(calls);
    EXPECT_FALSE(listing.empty());
    EXPECT_NE(listing.find("LineTo"), std::string::npos) << listing;
}

// The " window F L" of a pane in a layout listing; false when it has none.
bool PaneWindow(const std::string& layout, int pane, long* first, long* last) {
    std::istringstream in(layout);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("pane " + std::to_string(pane) + " ", 0) != 0) continue;
        const std::size_t at = line.find(" window ");
        if (at == std::string::npos) return false;
        std::istringstream w(line.substr(at + 8));
        return static_cast<bool>(w >> *first >> *last);
    }
    return false;
}

// The beat letters of a strip pane's drawing calls, in order (the one-letter texts off the
// strip's top line).
std::string StripLetters(const std::string& calls) {
    std::istringstream in(calls);
    std::string letters;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("TextOut ", 0) != 0) continue;
        std::istringstream f(line.substr(8));
        int x = 0, y = 0;
        std::string text;
        f >> x >> y >> text;
        if (y <= 1 || text.size() != 3) continue;
        const char c = text[1];
        if (std::string("NSVbfpsx|?").find(c) != std::string::npos) letters += c;
    }
    return letters;
}

// The letters hx-ydump gives the beats of [first, last], as the strip writes them.
std::string DumpLetters(const std::string& dump, long first, long last) {
    std::istringstream in(dump);
    std::string letters;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        std::vector<std::string> w;
        for (std::string word; f >> word;) w.push_back(word);
        if (w.size() < 15) continue;
        const long position = std::stol(w[1]);
        if (position < first || position > last) continue;
        const std::map<std::string, char> map = {{"N", 'N'}, {"S", 'S'}, {"V", 'V'}, {"P", 'p'}, {"A", 'x'}};
        const auto m = map.find(w[13]);
        letters += m == map.end() ? '?' : m->second;
    }
    return letters;
}

TEST_F(HxScreenTest, EachEventStripShowsTheLettersOfItsBeatsAndStepsAndZooms) {
    std::string dump, errors;
    ASSERT_EQ(Run(kBin + "hx-ydump " + (folder_->path() / "119.Y00").string(), &dump, &errors), 0) << errors;
    const fs::path output = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(output);
    std::string layout;
    for (int pane : {0, 1, 2}) {
        SCOPED_TRACE("pane " + std::to_string(pane));
        const std::string calls = (folder_->path() / "strip.txt").string();
        ASSERT_EQ(Run(kBin + "hx-screen --layout --calls " + std::to_string(pane) + " " + calls + " " + Record() +
                          " 6 " + (output / "hx-screen-119-mode6-strips.png").string(),
                      &layout, &errors),
                  0)
            << errors;
        long first = 0, last = 0;
        ASSERT_TRUE(PaneWindow(layout, pane, &first, &last)) << layout;
        const std::string letters = StripLetters(testsupport::ReadWholeFile(calls));
        EXPECT_GT(letters.size(), 5u);
        EXPECT_EQ(letters, DumpLetters(dump, first, last)) << first << " " << last;
    }
    long first = 0, last = 0, stepped = 0, steppedLast = 0;
    ASSERT_TRUE(PaneWindow(layout, 0, &first, &last));
    // One second on, then the doubled scale: half as many samples across the pane.
    ASSERT_EQ(Run(kBin + "hx-screen --layout --do command:4013:0 " + Record() + " 6 " +
                      (output / "hx-screen-119-mode6-stepped.png").string(),
                  &layout, &errors),
              0)
        << errors;
    ASSERT_TRUE(PaneWindow(layout, 0, &stepped, &steppedLast)) << layout;
    EXPECT_EQ(stepped, first + 125);
    ASSERT_EQ(Run(kBin + "hx-screen --layout --do command:4020:0:1 " + Record() + " 6 " +
                      (output / "hx-screen-119-mode6-zoomed.png").string(),
                  &layout, &errors),
              0)
        << errors;
    long zoomed = 0, zoomedLast = 0;
    ASSERT_TRUE(PaneWindow(layout, 0, &zoomed, &zoomedLast)) << layout;
    EXPECT_EQ(zoomed, first);
    EXPECT_NEAR(static_cast<double>(zoomedLast - zoomed), (last - first) / 2.0, 2.0);
    // The full-disclosure page of mode 31 steps ten minutes less one; its strip follows.
    long page = 0, pageLast = 0;
    ASSERT_EQ(Run(kBin + "hx-screen --layout " + Record() + " 31 " + (output / "hx-screen-119-mode31.png").string(),
                  &layout, &errors),
              0)
        << errors;
    ASSERT_TRUE(PaneWindow(layout, 2, &page, &pageLast)) << layout;
    EXPECT_EQ(page, 0);
    ASSERT_EQ(Run(kBin + "hx-screen --layout --do command:4013:21 " + Record() + " 31 " +
                      (output / "hx-screen-119-mode31-stepped.png").string(),
                  &layout, &errors),
              0)
        << errors;
    ASSERT_TRUE(PaneWindow(layout, 2, &page, &pageLast)) << layout;
    EXPECT_EQ(page, 67500);
    ASSERT_EQ(Run(kBin + "hx-screen --do command:4020:21:1 " + Record() + " 31 " +
                      (output / "hx-screen-119-mode31-zoomed.png").string(),
                  &layout, &errors),
              0)
        << errors;
    for (int mode : {8, 17, 18, 19, 20}) {
        const fs::path png = output / ("hx-screen-119-mode" + std::to_string(mode) + ".png");
        ASSERT_EQ(Run(kBin + "hx-screen " + Record() + " " + std::to_string(mode) + " " + png.string(), &layout, &errors),
                  0)
            << errors;
        EXPECT_GT(fs::file_size(png), 1000u);
    }
}

// The beat of hx-ydump at a position: its first word, or -1.
long BeatWord(const std::string& dump, long position) {
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        std::vector<std::string> w;
        for (std::string word; f >> word;) w.push_back(word);
        if (w.size() >= 15 && std::stol(w[1]) == position) return std::stol(w[14], nullptr, 16);
    }
    return -1;
}

TEST_F(HxScreenTest, ThePrintButtonMarksTheEventsBeatAndAUserEventIsMarked) {
    // A copy of the recording: these steps write into it.
    const fs::path copy = folder_->path() / "marks";
    fs::create_directories(copy);
    for (const char* name : {"119.X00", "119.Y00", "119.Q00"})
        fs::copy_file(folder_->path() / name, copy / name, fs::copy_options::overwrite_existing);
    const std::string record = (copy / "119.X00").string(), result = (copy / "119.Y00").string();
    std::string events, dump, errors, out;
    ASSERT_EQ(Run(kBin + "hx-ydump --events " + result, &events, &errors), 0) << errors;
    // The first event of the event screen's kind (VES, kind 7) is pane 0's strip.
    const std::size_t at = events.find("event 0 kind 7 position ");
    ASSERT_NE(at, std::string::npos) << events;
    const long position = std::stol(events.substr(at + 24));
    auto selected = [&]() {
        std::string e;
        Run(kBin + "hx-ydump --events " + result, &e);
        return e.find("event 0 kind 7 position " + std::to_string(position) + " selected 1") != std::string::npos;
    };
    ASSERT_FALSE(selected());
    ASSERT_EQ(Run(kBin + "hx-screen --save --do command:4015:0:1 " + record + " 6 " + Png("print.png"), &out, &errors),
              0)
        << errors;
    Run(kBin + "hx-ydump " + result, &dump);
    EXPECT_EQ(BeatWord(dump, position) & 0x8000, 0x8000);
    EXPECT_TRUE(selected());
    ASSERT_EQ(Run(kBin + "hx-screen --save --do command:4015:0 " + record + " 6 " + Png("print.png"), &out, &errors), 0)
        << errors;
    Run(kBin + "hx-ydump " + result, &dump);
    EXPECT_EQ(BeatWord(dump, position) & 0x8000, 0);
    EXPECT_FALSE(selected());
    // In mode 31 the button asks "User defined 'event'." and OK marks the first beat from
    // 500 samples into the strip (the page's cursor at its start: the strip from 0).
    ASSERT_EQ(Run(kBin + "hx-screen --save --do command:4015:2:1 " + record + " 31 " + Png("user.png"), &out, &errors),
              0)
        << errors;
    EXPECT_NE(errors.find("User defined 'event'."), std::string::npos) << errors;
    Run(kBin + "hx-ydump " + result, &dump);
    std::istringstream in(dump);
    long first = -1;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        long index = 0, beat = 0;
        f >> index >> beat;
        if (beat >= 500) {
            first = beat;
            break;
        }
    }
    ASSERT_GE(first, 500);
    EXPECT_EQ(BeatWord(dump, first) & 0xC000, 0xC000);
}

// The beats of a dump: position and label word, in order.
std::vector<std::pair<long, int>> DumpLabels(const std::string& dump) {
    std::vector<std::pair<long, int>> beats;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        long index = 0, position = 0, rr = 0;
        std::string label;
        if (f >> index >> position >> rr >> label) beats.emplace_back(position, std::stoi(label, nullptr, 16));
    }
    return beats;
}

TEST_F(HxScreenTest, ARangeRelabelledFusionShowsInTheFileTheStripAndTheFusionMixPageAndMixEditsChangeTheQFile) {
    const fs::path output = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(output);
    const std::string result = (folder_->path() / "119.Y00").string();
    const fs::path mix = folder_->path() / "119.Q00";
    std::string out, errors, before, after;
    ASSERT_EQ(Run(kBin + "hx-ydump " + result, &before), 0);
    // A right drag over the strip under the full-disclosure page marks a range; F relabels it.
    ASSERT_EQ(Run(kBin + "hx-screen --layout --save --do mouse:2:rdown:300:130 --do mouse:2:rup:700:130 "
                         "--do command:2373:2 " + Record() + " 31 " + (output / "hx-screen-119-mode31-fusion.png").string(),
                  &out, &errors),
              0)
        << errors;
    long first = 0, last = 0;
    ASSERT_TRUE(PaneWindow(out, 2, &first, &last)) << out;
    ASSERT_EQ(Run(kBin + "hx-ydump " + result, &after), 0);
    const auto was = DumpLabels(before), now = DumpLabels(after);
    ASSERT_EQ(was.size(), now.size());
    int fusion = 0, firstChanged = -1, lastChanged = -1;
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (now[i].second == was[i].second) continue;
        EXPECT_EQ(now[i].second & 0x7F, 0x20) << "beat at " << now[i].first;
        EXPECT_GE(now[i].first, first);
        EXPECT_LE(now[i].first, last);
        if (firstChanged < 0) firstChanged = static_cast<int>(i);
        lastChanged = static_cast<int>(i);
        ++fusion;
    }
    EXPECT_GE(fusion, 2);
    EXPECT_EQ(lastChanged - firstChanged + 1, fusion) << "one run of beats";
    // The strip writes them "f".
    const std::string calls = (folder_->path() / "fusion.txt").string();
    ASSERT_EQ(Run(kBin + "hx-screen --calls 2 " + calls + " " + Record() + " 31 " + Png("f.png"), &out, &errors), 0)
        << errors;
    const std::string letters = StripLetters(testsupport::ReadWholeFile(calls));
    EXPECT_EQ(std::count(letters.begin(), letters.end(), 'f'), fusion) << letters;
    // The Fusion MIX page shows their class "F".
    ASSERT_EQ(Run(kBin + "hx-screen --calls 0 " + calls + " --do command:4116 " + Record() + " 37 " +
                      (output / "hx-screen-119-mode37-fusion.png").string(),
                  &out, &errors),
              0)
        << errors;
    EXPECT_NE(testsupport::ReadWholeFile(calls).find("TextOut 15 3 \"F\""), std::string::npos);
    // The list takes the relabelled beats' class from the result file when its screen is
    // left; after that, entering the screen alone changes neither file.
    ASSERT_EQ(Run(kBin + "hx-screen --save " + Record() + " 37 " + Png("m.png"), &out, &errors), 0) << errors;
    const std::string q0 = testsupport::ReadWholeFile(mix), y0 = testsupport::ReadWholeFile(result);
    ASSERT_EQ(Run(kBin + "hx-screen --save " + Record() + " 37 " + Png("m.png"), &out, &errors), 0) << errors;
    EXPECT_TRUE(testsupport::ReadWholeFile(mix) == q0);
    EXPECT_TRUE(testsupport::ReadWholeFile(result) == y0);
    // The normal page: the first class taken into the images, two of its beats marked (the
    // split preview), then split; two classes selected and merged.
    ASSERT_EQ(Run(kBin + "hx-screen --do command:4073 --do mouse:0:lup:53:20 --do mouse:0:rup:26:480 "
                         "--do mouse:0:rup:77:480 " + Record() + " 37 " +
                      (output / "hx-screen-119-mode37-split-preview.png").string(),
                  &out, &errors),
              0)
        << errors;
    EXPECT_TRUE(testsupport::ReadWholeFile(mix) == q0) << "nothing without --save";
    ASSERT_EQ(Run(kBin + "hx-screen --save --do command:4073 --do mouse:0:lup:53:20 --do mouse:0:rup:26:480 "
                         "--do command:2433:22 " + Record() + " 37 " + Png("split.png"),
                  &out, &errors),
              0)
        << errors;
    const std::string q1 = testsupport::ReadWholeFile(mix);
    ASSERT_EQ(q1.size(), q0.size());
    int moved = 0;
    for (std::size_t at = 0; at + 112 <= q0.size(); at += 112) moved += q0.compare(at, 4, q1, at, 4) != 0;
    EXPECT_EQ(moved, 1) << "the one marked beat split off";
    ASSERT_EQ(Run(kBin + "hx-screen --save --do command:4073 --do mouse:0:rup:53:20 --do mouse:0:rup:156:20 "
                         "--do command:2432:22 " + Record() + " 37 " + Png("merge.png"),
                  &out, &errors),
              0)
        << errors;
    EXPECT_FALSE(testsupport::ReadWholeFile(mix) == q1) << "the merge moved a class";
    // The class page and the diagnosis form, for the eye.
    for (const char* mode : {"34", "30"})
        ASSERT_EQ(Run(kBin + "hx-screen --do mouse:0:lup:100:100 " + Record() + " " + mode + " " +
                          (output / (std::string("hx-screen-119-mode") + mode + ".png")).string(),
                      &out, &errors),
                  0)
            << errors;
    EXPECT_EQ(testsupport::FilesEndingIn(folder_->path(), ".tmp"), "");
}

TEST_F(HxScreenTest, EveryMainToolbarButtonLiesInsideTheWindowAtEachSize) {
    for (const char* size : {"1280x1024", "1024x768"}) {
        SCOPED_TRACE(size);
        const int width = std::atoi(size), height = std::atoi(std::strchr(size, 'x') + 1);
        std::string out, errors;
        ASSERT_EQ(Run(kBin + "hx-screen --toolbar --size " + size + " " + Record() + " 13 " + Png("toolbar.png"), &out,
                      &errors),
                  0)
            << errors;
        std::istringstream in(out);
        int buttons = 0, rows = 0, lastTop = -1;
        std::vector<int> ids;
        for (std::string line; std::getline(in, line);) {
            std::istringstream f(line);
            std::string word, rect;
            int id = 0, l = 0, t = 0, r = 0, b = 0;
            ASSERT_TRUE(f >> word >> id >> rect >> l >> t >> r >> b) << line;
            ASSERT_EQ(word, "button");
            ++buttons;
            ids.push_back(id);
            EXPECT_GE(l, 0) << line;
            EXPECT_GE(t, 0) << line;
            EXPECT_LE(r, width) << line;
            EXPECT_LE(b, height / 8) << line;  // the rows stay a strip along the top
            if (t != lastTop) ++rows, lastTop = t;
        }
        // The wide screen's whole layout, with the special analyses and the file buttons at its end,
        // and the event-kind combo (button 1) with Event Classification beside it.
        EXPECT_EQ(buttons, 97);
        for (int id : {2435, 2442, 2443, 2455, 2423, 2490, 2492, 2452, 1, 4048})
            EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
        EXPECT_EQ(rows, std::string(size) == "1280x1024" ? 2 : 3);
    }
}

TEST_F(HxScreenTest, TheDiagnosisFormsLabelsAndButtonsAreWrittenInBlack) {
    // The form frame (pane 1) and the OK and Cancel faces (panes 4 and 5) of mode 30: every
    // text in the colour last set before it, which is black (a grey one reads as disabled).
    for (int pane : {1, 4, 5}) {
        SCOPED_TRACE("pane " + std::to_string(pane));
        const std::string calls = (folder_->path() / "form.txt").string();
        std::string out, errors;
        ASSERT_EQ(Run(kBin + "hx-screen --calls " + std::to_string(pane) + " " + calls + " " + Record() + " 30 " +
                          Png("form.png"),
                      &out, &errors),
                  0)
            << errors;
        std::istringstream in(testsupport::ReadWholeFile(calls));
        std::string colour = "none";
        int texts = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("SetTextColor ", 0) == 0) colour = line.substr(13);
            if (line.rfind("TextOut ", 0) != 0) continue;
            ++texts;
            EXPECT_EQ(colour, "0x000000") << line;
        }
        EXPECT_GE(texts, 1);
    }
}

// The diagnosis form's OK and Cancel are windows over the emblem pane (panes 4 and 5): a click
// on either leaves the form at both screen sizes, back to the view shown before it. A click
// on the doctor field's own window puts the caret there (the picture goes to test-output).
TEST_F(HxScreenTest, AClickOnTheDiagnosisFormsOkOrCancelLeavesTheFormAtEachSize) {
    const fs::path output = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(output);
    const std::string before = Files();
    for (const char* size : {"1280x1024", "1024x768"}) {
        for (const char* pane : {"5", "4"}) {
            SCOPED_TRACE(std::string(size) + " pane " + pane);
            const std::string click = std::string(" --do mouse:") + pane + ":ldown:50:12 --do mouse:" + pane + ":lup:50:12 ";
            std::string out, errors;
            ASSERT_EQ(Run(kBin + "hx-screen --layout --size " + size + click + Record() + " 30 " + Png("left.png"), &out,
                          &errors),
                      0)
                << errors;
            EXPECT_NE(out.find("pane 0 view "), std::string::npos) << out;
            for (int view = 64; view <= 69; ++view)
                EXPECT_EQ(out.find(" view " + std::to_string(view) + " "), std::string::npos) << out;
        }
        std::string out, errors;
        ASSERT_EQ(Run(kBin + "hx-screen --layout --size " + size + " --do mouse:3:ldown:40:9 --do mouse:3:lup:40:9 " +
                          Record() + " 30 " +
                          (output / ("hx-screen-119-diagnosis-doctor-" + std::string(size) + ".png")).string(),
                      &out, &errors),
                  0)
            << errors;
        EXPECT_NE(out.find("pane 3 view 67 "), std::string::npos) << "the form stays for a click in a field\n" << out;
    }
    EXPECT_TRUE(Files() == before) << "without --save the recording stays as it was";
}

// The pixels of a PNG the tool wrote that have one of `colours` (0x00RRGGBB) inside a rectangle.
int PixelsOf(const fs::path& png, const std::vector<std::uint32_t>& colours, int left, int top, int right, int bottom) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.string().c_str());
    int n = -1;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        n = 0;
        const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        for (int y = std::max(top, 0); y < std::min(bottom, h); ++y)
            for (int x = std::max(left, 0); x < std::min(right, w); ++x) {
                std::uint32_t p;
                std::memcpy(&p, data + y * stride + x * 4, 4);
                n += std::count(colours.begin(), colours.end(), p & 0xFFFFFF) > 0;
            }
    }
    cairo_surface_destroy(image);
    return n;
}

TEST_F(HxScreenTest, AStripPastTheEndOfTheRecordingShowsNoTraceAndSaysSo) {
    // The full-disclosure screen (mode 31) stepped on by nine minutes at a time: the page and
    // its strip (pane 2) from the recording's start, and four steps on, past the end of its
    // 30 minutes.
    const fs::path output = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(output);
    // The traces' colours: the channels' blue, green and dark red, and the beats' grey, red and blue.
    const std::vector<std::uint32_t> traces = {0x003296, 0x005A32, 0x800000, 0x808080, 0xFF0000, 0x0000FF};
    const std::string step = "--do command:4013:21 ";
    struct Case {
        int steps;
        bool signal;
    } cases[] = {{0, true}, {4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.steps) + " steps");
        const fs::path png = output / ("hx-screen-119-mode31-" + std::to_string(c.steps) + "-steps.png");
        const std::string calls = (folder_->path() / "past-end-calls.txt").string();
        std::string steps, layout, errors;
        for (int i = 0; i < c.steps; ++i) steps += step;
        ASSERT_EQ(Run(kBin + "hx-screen --layout --calls 2 " + calls + " " + steps + Record() + " 31 " + png.string(),
                      &layout, &errors),
                  0)
            << errors;
        long first = 0, last = 0;
        ASSERT_TRUE(PaneWindow(layout, 2, &first, &last)) << layout;
        EXPECT_EQ(first >= 30L * 7500, !c.signal) << first;
        // Pane 2's rectangle from the layout; its strip area right of the pane's toolbar.
        std::istringstream in(layout.substr(layout.find("pane 2 ")));
        std::string word;
        int view = 0, l = 0, t = 0, r = 0, b = 0, toolbar = 0;
        in >> word >> word >> word >> view >> word >> l >> t >> r >> b >> word >> toolbar;
        const int traced = PixelsOf(png, traces, l + toolbar, t + 20, r, b - 30);
        const bool said = testsupport::ReadWholeFile(calls).find("No signal recorded here") != std::string::npos;
        if (c.signal) {
            EXPECT_GT(traced, 1000);
            EXPECT_FALSE(said);
        } else {
            EXPECT_EQ(traced, 0);
            EXPECT_TRUE(said);
        }
    }
}

// A relabel on the event screen, then Print: the print re-analyses first (its question then
// cancelled). After it the status line names the patient and the day, the event-kind box the
// kind the screen shows (VES), and each of the three strips a VES: the panes take their
// events from the new event list. (The title was gone, the box read "Patient marker" and the
// third strip showed the long RR that took the place of a VES in the list.)
TEST_F(HxScreenTest, APrintThatReanalysesKeepsTheTitleTheEventKindAndTheStripsOfTheScreen) {
    const fs::path folder = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(folder);
    const std::string answers = Png("print-answers.txt"), texts = Png("print-texts.txt");
    testsupport::WriteWholeFile(answers, "timeout 120000\ndialog 262\nclick 2\n");
    std::string out, errors;
    ASSERT_EQ(Run(kBin + "hx-screen --answers " + answers + " --texts " + texts +
                      " --do mouse:2:rdown:300:130 --do mouse:2:rup:700:130 --do command:2373:2 --do command:4096 " +
                      Record() + " 6 " + (folder / "hx-screen-119-mode6-after-print-reanalysis.png").string(),
                  &out, &errors),
              0)
        << errors;
    EXPECT_NE(errors.find("automation: message-box 262 PRINT"), std::string::npos) << errors;
    std::istringstream in(testsupport::ReadWholeFile(texts));
    int title = 0, box = 0, strips = 0;
    for (std::string line; std::getline(in, line);) {
        // "text L T R B base Y in L T R B TEXT"
        std::istringstream f(line);
        std::string word, text;
        int cell[4], base, area[4];
        f >> word >> cell[0] >> cell[1] >> cell[2] >> cell[3] >> word >> base >> word >> area[0] >> area[1] >> area[2] >>
            area[3];
        std::getline(f, text);
        if (!text.empty()) text.erase(0, 1);
        if (text.rfind(" 119       ", 0) == 0 && cell[1] > 1000) ++title;
        if (cell[1] < 57 && text.rfind("VES     (", 0) == 0) ++box;
        if (cell[1] < 57) {
            EXPECT_EQ(text.find("Patient marker"), std::string::npos) << line;
        }
        if (text.find("   VES      HR:") != std::string::npos) ++strips;
        EXPECT_EQ(text.find("L_LONG"), std::string::npos) << line;
    }
    EXPECT_GE(title, 1);
    EXPECT_EQ(box, 1);
    EXPECT_EQ(strips, 3);
}

// A runtime tree whose data folder holds another patient's recording (a station's tree, or
// the release run folder after the demo): the tool shows the recording it is given, its
// patient on the status line, not the record browser's first entry, and so does hx-preview;
// the tree's own recording is left as it was. (The other recording was opened: its patient
// shown, exit 0.)
TEST_F(HxScreenTest, ATreeHoldingAnotherPatientsRecordingShowsTheRecordingGiven) {
    testsupport::ScratchDir station;
    testsupport::InstallRuntimeTree(station.path());
    const fs::path data = station.path() / "data";
    for (const char* letter : {"X", "Y", "Q"})
        fs::copy_file(folder_->path() / (std::string("119.") + letter + "00"), data / (std::string("0001.") + letter + "00"));
    std::string out, errors;
    ASSERT_EQ(Run(kBin + "hx-records tag " + (data / "0001.X00").string() + " '000 Other Patient'", &out, &errors), 0)
        << errors;
    // The premise: the browser lists the other recording before the one given (named "119").
    fs::copy_file(Record(), data / "119.X00");
    ASSERT_EQ(Run(kBin + "hx-records tag " + (data / "119.X00").string() + " 119", &out, &errors), 0) << errors;
    fs::copy_file(folder_->path() / "119.Y00", data / "119.Y00");
    ASSERT_EQ(Run(kBin + "hx-records " + data.string(), &out, &errors), 0) << errors;
    ASSERT_EQ(out.rfind("000 Other Patient\t", 0), 0u) << out;
    for (const char* name : {"119.X00", "119.Y00"}) fs::remove(data / name);
    const std::string other = testsupport::ReadWholeFile(data / "0001.X00");

    const std::string texts = Png("station-texts.txt");
    ASSERT_EQ(Run("HOLDRIX_RUNTIME=" + station.path().string() + " " + kBin + "hx-screen --texts " + texts + " " +
                      Record() + " 6 " + Png("station.png"),
                  &out, &errors),
              0)
        << errors;
    const std::string drawn = testsupport::ReadWholeFile(texts);
    EXPECT_EQ(drawn.find("Other Patient"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find(" 119       "), std::string::npos) << drawn;
    // hx-preview chooses the recording in the browser the same way: its image is the one it
    // draws on the shipped tree, whose data folder is empty.
    ASSERT_EQ(Run(kBin + "hx-preview " + Record() + " " + Png("preview-shipped.png"), &out, &errors), 0) << errors;
    ASSERT_EQ(Run("HOLDRIX_RUNTIME=" + station.path().string() + " " + kBin + "hx-preview " + Record() + " " +
                      Png("preview-station.png"),
                  &out, &errors),
              0)
        << errors;
    EXPECT_TRUE(testsupport::ReadWholeFile(Png("preview-station.png")) == testsupport::ReadWholeFile(Png("preview-shipped.png")));
    EXPECT_EQ(testsupport::ReadWholeFile(data / "0001.X00"), other);
}

TEST_F(HxScreenTest, AModeThatNoCommandEntersFails) {
    std::string out, errors;
    for (const char* mode : {"23", "7", "40"}) {
        EXPECT_EQ(Run(kBin + "hx-screen " + Record() + " " + mode + " " + Png("none.png"), &out, &errors), 1) << mode;
        EXPECT_NE(errors.find(std::string("mode ") + mode + " not entered"), std::string::npos) << errors;
    }
    EXPECT_EQ(Run(kBin + "hx-screen " + (folder_->path() / "missing.X00").string() + " 6 " + Png("none.png"), &out,
                  &errors),
              1);
    EXPECT_NE(errors.find("no recording"), std::string::npos) << errors;
}

}  // namespace
