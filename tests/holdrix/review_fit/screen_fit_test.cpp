// Every review screen of MIT-BIH record 119, converted and analysed, at the two window sizes
// the program is used at (1280 x 1024 and 1024 x 768): no text drawn on the screen lies over
// another one, none is cut by the pane it is drawn in, and none touches a pane laid over the
// window it is drawn on (a form's label and its field). hx-screen notes each text of one
// whole paint of the main window with its cell, its baseline and the window it was drawn in;
// a text's letters stand from the cell's top to the baseline (the line below may share the
// descent, as the axes space their labels). The slope/LF reference screen (mode 25) draws a
// reference file put beside the recording. Modes 7 and 16 are left out: they are the extreme
// and the time-domain HRV screens of a recording of the older single-file form ('D'), which
// the program opens but which nothing here writes (the recorders, the converters and the
// analysis all make the 'X' form), and hx-screen enters a mode through the record's own
// commands, which give modes 8 and 14 on an 'X' record. The HRV screen of a day made of record
// 233 draws its NRR histogram's five-digit full scale. The screens are saved under
// test-output/ for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "analysed_record.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = std::string(HOLDRIX_BINARY_DIR) + "/bin/";
const int kModes[] = {5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 24, 25, 28, 29, 30, 31, 34, 37};

// A reference file of a made-up spread of slope and LF pairs over the whole count scale: 30
// slope rows by 60 LF columns of little-endian counts.
std::string ReferenceFile() {
    std::string bytes(7200, '\0');
    for (int row = 0; row < 30; ++row)
        for (int col = 0; col < 60; ++col) {
            const int d = (row - col / 3) * (row - col / 3);
            const std::uint32_t n = d < 40 ? static_cast<std::uint32_t>(200000 / (1 + d * 50)) : 0;
            for (int k = 0; k < 4; ++k)
                bytes[static_cast<std::size_t>(4 * (row * 60 + col) + k)] = static_cast<char>(n >> (8 * k));
        }
    return bytes;
}

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct DrawnText {
    Box box, visible;
    std::string text;
};

std::string Show(const DrawnText& t) {
    std::ostringstream out;
    out << '"' << t.text << "\" at " << t.box.left << "," << t.box.top << "-" << t.box.right << "," << t.box.bottom;
    return out.str();
}

std::vector<DrawnText> ReadTexts(const std::string& listing) {
    std::vector<DrawnText> out;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        std::string word, baseWord, inWord;
        DrawnText t;
        int baseline = 0;
        if (!(f >> word >> t.box.left >> t.box.top >> t.box.right >> t.box.bottom >> baseWord >> baseline >> inWord >>
              t.visible.left >> t.visible.top >> t.visible.right >> t.visible.bottom) ||
            word != "text" || baseWord != "base" || inWord != "in")
            continue;
        t.box.bottom = std::min(t.box.bottom, baseline + 1);
        std::getline(f, t.text);
        if (!t.text.empty() && t.text[0] == ' ') t.text.erase(0, 1);
        // A text painted again at its place by a paint of part of its window (a toolbar strip,
        // the status line's clock with its next second) is one text, the last one painted;
        // the first, whole paint gave its whole window.
        auto same = std::find_if(out.begin(), out.end(), [&](const DrawnText& o) {
            return o.box.left == t.box.left && o.box.top == t.box.top;
        });
        if (same == out.end()) {
            out.push_back(t);
        } else {
            same->text = t.text;
            same->box = t.box;
            same->visible.left = std::min(same->visible.left, t.visible.left);
            same->visible.top = std::min(same->visible.top, t.visible.top);
            same->visible.right = std::max(same->visible.right, t.visible.right);
            same->visible.bottom = std::max(same->visible.bottom, t.visible.bottom);
        }
    }
    return out;
}

// The shown panes of hx-screen --layout: "pane I view V rect L T R B ...", with their views.
struct ShownPane {
    int view = 0;
    Box rect;
};

std::vector<ShownPane> ReadShownPanes(const std::string& layout) {
    std::vector<ShownPane> out;
    std::istringstream in(layout);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        std::string word, viewWord, rectWord;
        int index = 0;
        ShownPane p;
        if (f >> word >> index >> viewWord >> p.view >> rectWord >> p.rect.left >> p.rect.top >> p.rect.right >>
                p.rect.bottom &&
            word == "pane" && rectWord == "rect")
            out.push_back(p);
    }
    return out;
}

std::vector<Box> ReadPanes(const std::string& layout) {
    std::vector<Box> out;
    for (const ShownPane& p : ReadShownPanes(layout)) out.push_back(p.rect);
    return out;
}

bool Overlap(const Box& a, const Box& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

bool Inside(const Box& a, const Box& area) {
    return a.left >= area.left && a.top >= area.top && a.right <= area.right && a.bottom <= area.bottom;
}

// The faults of one screen: texts over one another, texts cut by their pane, and texts
// that touch or run under a pane laid over the window they are drawn on (a form's label
// and its field).
std::vector<std::string> Faults(const std::vector<DrawnText>& texts, const std::vector<Box>& panes) {
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const DrawnText& a = texts[i];
        if (!Inside(a.box, a.visible)) faults.push_back(Show(a) + " cut by its pane");
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            if (Overlap(a.box, texts[j].box)) faults.push_back(Show(a) + " over " + Show(texts[j]));
        const Box around{a.box.left - 1, a.box.top - 1, a.box.right + 1, a.box.bottom + 1};
        for (const Box& p : panes) {
            // Inside the window's drawn part and not the pane the text stands in.
            const bool onTop = Inside(p, a.visible) && !Inside(a.box, p);
            if (onTop && Overlap(around, p))
                faults.push_back(Show(a) + " touches the pane at " + std::to_string(p.left) + "," + std::to_string(p.top));
        }
    }
    return faults;
}

class ScreenFitTest : public testsupport::AnalysedRecordSuite<ScreenFitTest> {
protected:
    static void CheckEveryMode(int width, int height) {
        const fs::path output = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
        fs::create_directories(output);
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        testsupport::WriteWholeFile(fs::path(Record()).parent_path() / "hrt.__d", ReferenceFile());
        for (int mode : kModes) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " at " + size);
            const std::string texts = Path("texts.txt");
            const std::string png = (output / ("screen_fit_" + size + "_mode" + std::to_string(mode) + ".png")).string();
            std::string out, errors;
            ASSERT_EQ(Run(kBin + "hx-screen --size " + size + " --layout --texts " + texts + " " + Record() + " " +
                              std::to_string(mode) + " " + png,
                          &out, &errors),
                      0)
                << errors;
            const std::vector<DrawnText> drawn = ReadTexts(testsupport::ReadWholeFile(texts));
            EXPECT_GT(drawn.size(), 3u);
            const std::vector<std::string> faults = Faults(drawn, ReadPanes(out));
            std::string listed;
            for (const std::string& f : faults) listed += "  " + f + "\n";
            EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << listed;
        }
    }
};

TEST_F(ScreenFitTest, EveryModeAt1280x1024HasNoTextOverAnotherOrCutByItsPane) { CheckEveryMode(1280, 1024); }

// A day made of record 233, whose NRR histogram's full scale has five digits: on the HRV
// screen (mode 14) at both sizes the histogram's top label, the full scale, is drawn, the
// histogram's name under it, and no text lies over another. (The label was left out for
// running into the name beside it.) The screens are saved under test-output/.
TEST(ScreenFitDayTest, TheHrvScreenOfADayDrawsItsFiveDigitTopLabel) {
    testsupport::ScratchDir dir;
    if (!testsupport::AnalyseMitdbDay("233", dir.path()))
        GTEST_SKIP() << "no MIT-BIH record 233, or its day did not make and analyse";
    const std::string day = (dir.path() / "day233.X00").string();
    int code = -1;
    // The full scale: the next 200 above the largest bin of the normal beats' intervals.
    const std::string hrv = testsupport::RunCommand(kBin + "hx-ydump --hrv " + (dir.path() / "day233.Y00").string(), &code);
    ASSERT_EQ(code, 0);
    int largest = 0;
    std::istringstream rows(hrv);
    for (std::string word; rows >> word;) {
        int bin = 0, count = 0;
        if (word == "nnhist" && rows >> bin >> count) largest = std::max(largest, count);
    }
    const int fullScale = (largest / 200 + 1) * 200;
    ASSERT_GE(fullScale, 10000) << "the day's NRR histogram has no five-digit scale";
    const fs::path output = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(output);
    for (const char* size : {"1280x1024", "1024x768"}) {
        SCOPED_TRACE(size);
        const fs::path texts = dir.path() / "texts.txt";
        const std::string png = (output / ("screen_fit_" + std::string(size) + "_day233_mode14.png")).string();
        const std::string layout = testsupport::RunCommand(kBin + "hx-screen --size " + size + " --layout --texts " +
                                                               texts.string() + " " + day + " 14 " + png,
                                                           &code, dir.path() / "errors.txt");
        ASSERT_EQ(code, 0) << testsupport::ReadWholeFile(dir.path() / "errors.txt");
        const std::vector<DrawnText> drawn = ReadTexts(testsupport::ReadWholeFile(texts));
        Box pane;
        for (const ShownPane& p : ReadShownPanes(layout))
            if (p.view == 38) pane = p.rect;
        ASSERT_GT(pane.right, pane.left) << layout;
        const DrawnText* top = nullptr;
        const DrawnText* name = nullptr;
        for (const DrawnText& t : drawn) {
            if (t.visible.left != pane.left || t.visible.top != pane.top) continue;
            if (t.text == std::to_string(fullScale)) top = &t;
            if (t.text == "NRR" && (!name || t.box.top < name->box.top)) name = &t;
        }
        ASSERT_NE(top, nullptr) << "no top label " << fullScale;
        ASSERT_NE(name, nullptr);
        EXPECT_GE(name->box.top, top->box.bottom) << Show(*name) << " beside " << Show(*top);
        const std::vector<std::string> faults = Faults(drawn, ReadPanes(layout));
        std::string listed;
        for (const std::string& f : faults) listed += "  " + f + "\n";
        EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << listed;
    }
}

TEST_F(ScreenFitTest, EveryModeAt1024x768HasNoTextOverAnotherOrCutByItsPane) { CheckEveryMode(1024, 768); }

}  // namespace
