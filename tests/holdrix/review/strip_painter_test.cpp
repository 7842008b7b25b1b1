// The ECG strip painter and its header lines, drawn into a metafile and read back from its
// listing: RR captions, beat letters, QRS-mix mark texts, spike triangles, the mode-37 box,
// the paper's road, the heart rate and the header texts.
#include <gtest/gtest.h>

#include <cstdio>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/reports/pane_print_buttons.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/strip_headers.h"
#include "holdrix/review/strip_painter.h"
#include "holdrix/review/view_services.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/byte_order.h"
#include "review_fixture.h"

namespace reviewtest {
namespace {

class StripPainterTest : public ReviewTest {
protected:
    void SetUp() override {
        ReviewTest::SetUp();
        CreateGdiPool();
        ASSERT_EQ(LoadLanguageLibrary(1), 1);
        doc_ = MakeDocument(true, 2);
        doc_->screenMode = 6;
        doc_->analysisHeader[246 + 12] = 5;  // analysis level
        PanelGeom.textHeight = 14;
        PanelGeom.rowHeight = 100;
        PanelGeom.leftMargin = PanelGeom.bottomMargin = 0;
        window_ = std::make_unique<STRIP_WINDOW>();
        window_->samples = &window_->signal.samples[0][0];
        window_->sampleCapacity = 3 * kStripWindowSamples;
        PutU16(window_->head + 4, 2 * kStripWindowSamples);
        for (auto& channel : window_->signal.samples) std::fill(std::begin(channel), std::end(channel), 512);
    }
    void TearDown() override {
        ReviewTest::TearDown();
        FreeLanguageLibrary();
        FreeGdiPool();
    }
    void Beat(std::uint32_t position, std::uint16_t label = 2, std::uint16_t mark = 241) {
        PANE_SIGNAL& s = window_->signal;
        s.position[s.beatCount] = position;
        s.label[s.beatCount] = label;
        s.classNumber[s.beatCount] = mark;
        s.classFlag[s.beatCount] = 0;
        ++s.beatCount;
    }
    // The calls of one paint of pane 0 over (0, 0, width, 300) at 1 pixel a sample.
    std::vector<std::string> Paint(plat::HWND window, int width = 1000) {
        plat::HDC dc = plat::CreateMetaFile(nullptr);
        DrawLoadedStrip(Pane(0), window, dc, 0, 0, width, 300, 1024, 1024, 0, *window_, true);
        std::vector<std::string> calls = plat::MetaFileListing(dc);
        plat::DeleteMetaFile(plat::CloseMetaFile(dc));
        return calls;
    }
    static std::vector<std::string> Texts(const std::vector<std::string>& calls, const std::string& y = "") {
        std::vector<std::string> texts;
        for (const std::string& c : calls) {
            if (c.rfind("TextOut ", 0) != 0) continue;
            if (!y.empty() && c.find(" " + y + " \"") == std::string::npos) continue;
            texts.push_back(c.substr(c.find('"')));
        }
        return texts;
    }
    static int Count(const std::vector<std::string>& calls, const std::string& prefix) {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                               [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }

    RECORD_DOC_TYPE* doc_ = nullptr;
    std::unique_ptr<STRIP_WINDOW> window_;
};

TEST_F(StripPainterTest, RrCaptionsNeedThePredecessorAndReadEightMillisecondsASample) {
    // Beats 125 samples apart: 1 second, 1000 ms, 60 a minute.
    for (std::uint32_t p : {100u, 225u, 350u, 475u}) Beat(p);
    // y0 = 300 - 30, captions at y0 + 300 / 80.
    std::vector<std::string> calls = Paint(Pane(0)->hwnd);
    EXPECT_EQ(Texts(calls, "273"), (std::vector<std::string>{"\"1000\"", "\"1000\"", "\"1000\""}))
        << "the list's first beat has no caption";
    EXPECT_EQ(Texts(calls, "270").size(), 4u) << "every beat its letter";
    EXPECT_EQ(Pane(0)->heartRate, 60);
    // From sample 120 the first shown beat's predecessor lies before the window: it still
    // gets its caption (centred at (100 + 225) / 2 - 120 - 7 = 35).
    Pane(0)->shownPos = 120;
    calls = Paint(Pane(0)->hwnd);
    EXPECT_EQ(Texts(calls, "273").size(), 3u);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "TextOut 35 273 \"1000\""), calls.end());
    // Beats of unequal RR: 100 and 150 samples give 7500 / 125.
    window_->signal.beatCount = 0;
    for (std::uint32_t p : {100u, 200u, 350u}) Beat(p);
    Pane(0)->shownPos = 0;
    calls = Paint(Pane(0)->hwnd);
    EXPECT_EQ(Texts(calls, "273"), (std::vector<std::string>{"\"800\"", "\"1200\""}));
    EXPECT_EQ(Pane(0)->heartRate, 60);
    // One beat alone: no RR, heart rate 0.
    window_->signal.beatCount = 0;
    Beat(100);
    Paint(Pane(0)->hwnd);
    EXPECT_EQ(Pane(0)->heartRate, 0);
}

// Beats closer than a caption's width (a slow paper speed): no RR caption runs into a beat
// letter. A caption with room stays where it stands; one that fits nowhere is left out.
TEST_F(StripPainterTest, RrCaptionsKeepClearOfTheBeatLetters) {
    for (std::uint32_t p : {100u, 124u, 148u, 400u, 520u, 555u}) Beat(p);
    const std::vector<std::string> calls = Paint(Pane(0)->hwnd);
    plat::HDC dc = plat::CreateCompatibleDC(nullptr);
    plat::SelectObject(dc, GetFontById(2));
    struct PLACED {
        int x, width;
        std::string text;
    };
    auto placed = [&](const std::string& y) {
        std::vector<PLACED> out;
        for (const std::string& c : calls) {
            int x = 0, at = 0;
            char row[16] = {};
            if (std::sscanf(c.c_str(), "TextOut %d %15s %n", &x, row, &at) != 2 || y != row) continue;
            const std::string text = c.substr(c.find('"') + 1, c.rfind('"') - c.find('"') - 1);
            plat::SIZE size{};
            plat::GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
            out.push_back({x, static_cast<int>(size.cx), text});
        }
        return out;
    };
    const std::vector<PLACED> captions = placed("273"), letters = placed("270");
    plat::DeleteDC(dc);
    ASSERT_EQ(letters.size(), 6u);
    std::vector<std::string> texts;
    for (const PLACED& c : captions) {
        texts.push_back(c.text);
        for (const PLACED& l : letters)
            EXPECT_TRUE(c.x + c.width <= l.x || l.x + l.width <= c.x)
                << "caption " << c.text << " at " << c.x << " runs into the letter at " << l.x;
    }
    // 24 samples (192 ms) leave no room; 252, 120 and 35 samples keep their places.
    EXPECT_EQ(texts, (std::vector<std::string>{"2016", "960", "280"}));
    EXPECT_NE(std::find(calls.begin(), calls.end(), "TextOut 267 273 \"2016\""), calls.end());
}

// The speed line of an extreme's header stands on the header's line where there is room, and
// one line lower where the header's text would reach it.
TEST_F(StripPainterTest, TheSpeedLineGoesBelowAHeaderTooLongForTheStrip) {
    std::uint8_t* e = doc_->extremes + 16 * 4;
    PutU32(e, 1);
    PutU32(e + 4, 5);
    PutU32(e + 8, 7500);
    PutU32(e + 12, 125);
    doc_->extremeIndex = 4;
    auto header = [&](int right) {
        plat::HDC dc = plat::CreateMetaFile(nullptr);
        plat::SelectObject(dc, GetFontById(1));
        DrawExtremeHeader(Pane(0), nullptr, dc, 0, 0, right, 100, 1);
        const std::vector<std::string> calls = plat::MetaFileListing(dc);
        plat::DeleteMetaFile(plat::CloseMetaFile(dc));
        std::vector<std::string> texts;
        for (const std::string& c : calls)
            if (c.rfind("TextOut ", 0) == 0) texts.push_back(c);
        return texts;
    };
    const std::vector<std::string> wide = header(1000), narrow = header(300);
    ASSERT_EQ(wide.size(), 2u);
    ASSERT_EQ(narrow.size(), 2u);
    EXPECT_NE(wide[0].find("SVES run maximum: 5 [beat] 125 [BPM]"), std::string::npos) << wide[0];
    EXPECT_EQ(wide[1], "TextOut 996 4 \"25.0 mm/sec 10.0 mm/mV\"");
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(narrow[1].c_str(), "TextOut %d %d", &x, &y), 2) << narrow[1];
    EXPECT_EQ(x, 296);
    plat::HDC dc = plat::CreateCompatibleDC(nullptr);
    plat::SelectObject(dc, GetFontById(1));
    plat::TEXTMETRIC tm{};
    plat::GetTextMetrics(dc, &tm);
    plat::DeleteDC(dc);
    EXPECT_GT(tm.tmHeight, 0);
    EXPECT_EQ(y, 4 + tm.tmHeight) << "one text line below the header's";
}

TEST_F(StripPainterTest, MixMarkCodesAndBeatLetters) {
    const struct {
        int code;
        const char* text;
    } marks[] = {{0, "0"},    {236, "236"}, {237, "N+"}, {240, "X+"}, {241, "N"},   {247, "X"}, {248, "{N}"},
                 {254, "{?}"}, {255, "{X}"}, {256, "256"}, {257, "-"}, {258, "+"}, {300, "-"}};
    for (const auto& m : marks) EXPECT_EQ(MixMarkText(m.code), m.text) << m.code;
    const struct {
        std::uint16_t label;
        const char* screen;
        const char* paper;
    } letters[] = {{0x1001, "|", "|"}, {0x1000, "x", "x"}, {0x1008, "x", "x"}, {0x0004, "S", "S"},
                   {0x0006, "S", "S"}, {0x0002, "N", "N"}, {0x0802, "s", "s"}, {0x0008, "V", "V"},
                   {0x0010, "b", "b"}, {0x0810, "s", "b"}, {0x0020, "f", "f"}, {0x0040, "p", "p"},
                   {0x0000, "?", "?"}, {0x0080, "?", "?"}};
    for (const auto& l : letters) {
        EXPECT_STREQ(StripBeatLetter(l.label, false), l.screen) << l.label;
        EXPECT_STREQ(StripBeatLetter(l.label, true), l.paper) << l.label;
    }
    // The mark texts stand at the strip's top with the QRS-mix option on.
    PutU32(doc_->analysisHeader + 246 + 58, 291);
    PutU32(doc_->analysisHeader + 246 + 62, 1);
    Beat(100, 2, 236);
    Beat(225, 8, 256);
    Beat(350, 2, 258);
    Beat(475, 2, 300);
    const std::vector<std::string> calls = Paint(Pane(0)->hwnd);
    EXPECT_EQ(Texts(calls, "1"), (std::vector<std::string>{"\"256\"", "\"+\"", "\"-\""}));
    // The first beat's mark would touch the header's clock and heart rate on the top line: it
    // stands under the header's line.
    int markX = -1, markY = -1;
    for (const std::string& c : calls) {
        if (c.rfind("TextOut ", 0) != 0 || c.find("\"236\"") == std::string::npos) continue;
        std::istringstream f(c.substr(8));
        f >> markX >> markY;
    }
    plat::HDC measure = plat::CreateMetaFile(nullptr);
    const STRIP_HEADER_SPAN span = StripHeaderSpan(Pane(0), measure, 0, 0, 2000);
    plat::DeleteMetaFile(plat::CloseMetaFile(measure));
    EXPECT_LT(markX, span.leftEnd);
    EXPECT_GT(span.bottom, 10);
    EXPECT_EQ(markY, span.bottom + 1);
    EXPECT_EQ(Texts(calls, "270"), (std::vector<std::string>{"\"N\"", "\"V\"", "\"N\"", "\"N\""}));
    // Without the option no mark text.
    PutU32(doc_->analysisHeader + 246 + 62, 0);
    EXPECT_TRUE(Texts(Paint(Pane(0)->hwnd), "1").empty());
}

TEST_F(StripPainterTest, SpikeTrianglesStandATenthUpOnTheScreenAndAFifteenthWithoutAWindow) {
    doc_->channelFlags[3] = 1;
    Beat(310);
    PANE_SIGNAL& s = window_->signal;
    s.spikePosition[0] = 300;
    s.spikeFlags[0] = 0x8000;
    s.spikeCount = 1;
    auto triangle = [&](plat::HWND window) {
        for (const std::string& c : Paint(window))
            if (c.rfind("Polygon", 0) == 0) return c;
        return std::string();
    };
    EXPECT_EQ(triangle(Pane(0)->hwnd), "Polygon 300 262 296 269 304 269");  // 300 - 300 / 10
    EXPECT_EQ(triangle(nullptr), "Polygon 300 272 296 279 304 279");        // 300 - 300 / 15
    // Below analysis level 5 no triangle, but the letter.
    doc_->analysisHeader[246 + 12] = 4;
    EXPECT_EQ(triangle(Pane(0)->hwnd), "");
    EXPECT_EQ(Texts(Paint(Pane(0)->hwnd), "270").size(), 1u);
}

TEST_F(StripPainterTest, TheMode37BoxIsLeftOutAtTheEdges) {
    doc_->screenMode = 37;
    const struct {
        int start, right;
        bool drawn;
    } rows[] = {
        {0, 1000, true},     // 350 .. 400
        {0, 401, true},      // 400 < 401
        {0, 400, false},     // the right side on the edge
        {349, 1000, true},   // 1 .. 51
        {350, 1000, false},  // the left side on the edge (x 0)
        {360, 1000, false},  // the left side outside
        {375, 1000, false},  // 375 - start is 0
    };
    for (const auto& r : rows) {
        Pane(0)->shownPos = r.start;
        const std::vector<std::string> calls = Paint(Pane(0)->hwnd, r.right);
        const int x1 = 375 - r.start - 25;
        const bool drawn = std::find(calls.begin(), calls.end(), "MoveToEx " + std::to_string(x1) + " 2") != calls.end();
        EXPECT_EQ(drawn, r.drawn) << "start " << r.start << " right " << r.right;
    }
}

TEST_F(StripPainterTest, ThePapersRoadDrawsLargeTrianglesTicksAndTheSimplerLetters) {
    doc_->previewState = 1;
    doc_->channelFlags[3] = 1;
    Beat(100, 0x0810);
    Beat(225, 0x0008);
    PANE_SIGNAL& s = window_->signal;
    s.spikePosition[0] = 100;
    s.spikeFlags[0] = 0;
    s.spikeCount = 1;
    const std::vector<std::string> calls = Paint(nullptr);
    // y0 = 300 - 300 / 15.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Polygon 100 220 70 280 130 280"), calls.end());
    EXPECT_EQ(Texts(calls, "280"), (std::vector<std::string>{"\"b\"", "\"V\""}));
    EXPECT_EQ(Texts(calls, "283"), (std::vector<std::string>{"\"1000\""}));
    EXPECT_EQ(Count(calls, "SetTextColor 0x"), 1) << "one text colour on paper";
    EXPECT_EQ(Pane(0)->heartRate, 60);
}

// A beat on the strip's first or last pixels: its letter begins at the strip's left end and
// ends at its right end on the screen, and a letter shift (a quarter of the text height)
// inside them on paper, off the strip's frame.
TEST_F(StripPainterTest, ALetterAtTheStripsEndsStaysInsideTheStrip) {
    Beat(1);
    Beat(998);
    // The letter's width: in pool font 2 on the screen, in the DC's own font on paper.
    auto width = [](int font) {
        plat::HDC dc = plat::CreateMetaFile(nullptr);
        if (font) plat::SelectObject(dc, GetFontById(font));
        plat::SIZE size{};
        plat::GetTextExtentPoint32(dc, "N", 1, &size);
        plat::DeleteMetaFile(plat::CloseMetaFile(dc));
        return static_cast<int>(size.cx);
    };
    const struct {
        int previewState;
        plat::HWND window;
        const char* y;
        int inset, width;
    } roads[] = {{0, Pane(0)->hwnd, "270", 0, width(2)}, {1, nullptr, "280", 14 / 4, width(0)}};
    for (const auto& road : roads) {
        doc_->previewState = road.previewState;
        std::vector<int> xs;
        for (const std::string& c : Paint(road.window)) {
            if (c.rfind("TextOut ", 0) != 0 || c.find(" " + std::string(road.y) + " \"N\"") == std::string::npos)
                continue;
            xs.push_back(std::atoi(c.c_str() + 8));
        }
        ASSERT_EQ(xs.size(), 2u) << "preview state " << road.previewState;
        EXPECT_EQ(xs[0], road.inset) << "preview state " << road.previewState;
        EXPECT_GT(road.width, 0);
        EXPECT_EQ(xs[1] + road.width, 1000 - road.inset) << "preview state " << road.previewState;
    }
}

TEST_F(StripPainterTest, SamplesPerChannelAreSignedInTheSingleFileForm) {
    doc_->form = kDocFormD;
    // (total - 8) / channels - 1: 8 bytes of head and nothing else draw nothing.
    for (int total : {0, 8, 9, 10}) {
        PutU16(window_->head + 4, static_cast<std::uint16_t>(total));
        const std::vector<std::string> calls = Paint(Pane(0)->hwnd);
        EXPECT_EQ(Count(calls, "LineTo"), 0) << total;
        EXPECT_EQ(Pane(0)->windowFirst, -1) << total;
    }
    PutU16(window_->head + 4, 8 + 2 * 500);
    window_->sampleCapacity = 1000;
    Paint(Pane(0)->hwnd);
    EXPECT_EQ(Pane(0)->windowFirst, 0);
    EXPECT_EQ(Pane(0)->windowLast, 496);  // n = 499 samples a channel, the pass stops at n - 2
}

TEST_F(StripPainterTest, HeaderTexts) {
    EXPECT_EQ(SpeedGainText(12.5, 5.0), "12.5 mm/sec 5.0 mm/mV");
    EXPECT_EQ(SpeedGainText(25.0, 10.0), "25.0 mm/sec 10.0 mm/mV");
    EXPECT_EQ(SpeedGainText(50.0, 20.0), "50.0 mm/sec 20.0 mm/mV");
    // An extreme 25 hours, 5 minutes and 10 seconds after midnight of a recording begun at
    // 23:30 reads 01:05.10.
    doc_->recordingHeader[13] = 23;
    doc_->recordingHeader[12] = 30;
    auto extreme = [&](int index, std::uint32_t first, std::uint32_t position, std::uint32_t second) {
        std::uint8_t* e = doc_->extremes + 16 * index;
        PutU32(e, 1);
        PutU32(e + 4, first);
        PutU32(e + 8, position);
        PutU32(e + 12, second);
    };
    extreme(0, 0, 713750, 142);
    EXPECT_EQ(ExtremeHeaderText(doc_, 0), "HR maximum: 142 [BPM] 01:05.10 ");
    extreme(2, 7, 0, 180);
    EXPECT_EQ(ExtremeHeaderText(doc_, 2), "VES run maximum: 7 [beat] 180 [BPM] 23:30.00 ");
    extreme(12, 125, 7500, 0);
    EXPECT_EQ(ExtremeHeaderText(doc_, 12), "RR maximum: 1000 [msec] 23:31.00 ");
    EXPECT_EQ(ExtremeHeaderText(doc_, 1), "HR minimum: -");
    EXPECT_EQ(ExtremeHeaderText(doc_, 11), "ST3 elevation: -");
    EXPECT_EQ(ExtremeHeaderText(doc_, 13), "");
    EXPECT_EQ(StExtremeText(0, 50, 0), "HR Max: 75 [BPM]");
    EXPECT_EQ(StExtremeText(1, 0, 0), "HR Min: 0 [BPM]");
    EXPECT_EQ(StExtremeText(2, 0xF0, 0), "ST1 Min: -174 [uV]");  // -16 x 875000 / 256 / 313
    EXPECT_EQ(StExtremeText(5, 0, 16), "ST2 Max: 174 [uV]");
}

TEST_F(StripPainterTest, TheStripHeaderNamesTheKindExceptInTheScreensWithoutOne) {
    DRAW_WIN_TYPE* p = Pane(0);
    p->stripLoaded = 1;
    p->eventShown = 0;
    p->heartRate = 60;
    p->stripHead[3] = 7;  // VES
    auto header = [&](int mode) {
        doc_->screenMode = mode;
        plat::HDC dc = plat::CreateMetaFile(nullptr);
        PanelGeom.textHeight = 14;
        DrawStripHeader(p, p->hwnd, dc, 0, 0, 1000, 300);
        const std::vector<std::string> calls = plat::MetaFileListing(dc);
        plat::DeleteMetaFile(plat::CloseMetaFile(dc));
        return Texts(calls);
    };
    const std::vector<std::string> six = header(6);
    ASSERT_EQ(six.size(), 2u);
    EXPECT_NE(six[0].find("   VES"), std::string::npos) << six[0];
    EXPECT_NE(six[0].find("  HR:60"), std::string::npos);
    EXPECT_EQ(six[1], "\"25.0 mm/sec 10.0 mm/mV\"");
    for (int mode : {10, 21, 23, 24, 26, 28, 31, 33, 34, 37}) {
        const std::vector<std::string> t = header(mode);
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(t[0].find("VES"), std::string::npos) << mode;
    }
    // A strip without a beat (past the recording's end) has no rate: "-", not 0.
    p->heartRate = 0;
    const std::vector<std::string> none = header(6);
    ASSERT_EQ(none.size(), 2u);
    EXPECT_NE(none[0].find("  HR:-\""), std::string::npos) << none[0];
    // Nothing without a loaded strip.
    p->stripLoaded = 0;
    EXPECT_TRUE(header(6).empty());
}

TEST_F(StripPainterTest, ASingleFileRecordsStoredStripIsDrawnAndItsPrintFlagWritten) {
    // Version 19, start 10:20:30; two stored strips of two channels: 300 one-byte samples
    // each after an 8-byte head (position, kind, length, ..., print flag).
    std::string d(4096, '\0');
    auto* b = reinterpret_cast<std::uint8_t*>(d.data());
    b[0] = 19;
    b[5] = 30;
    b[6] = 20;
    b[7] = 10;
    const int length = 8 + 2 * 300;
    PutU32(b + 10, static_cast<std::uint32_t>(4096 + 2 * length) >> 12 | ((static_cast<std::uint32_t>(4096 + 2 * length) & 0xFFF) << 16));
    for (int k = 0; k < 2; ++k) {
        std::string strip(static_cast<std::size_t>(length), '\0');
        auto* h = reinterpret_cast<std::uint8_t*>(strip.data());
        PutU16(h, static_cast<std::uint16_t>(1000 + 5000 * k));
        h[3] = 7;
        PutU16(h + 4, static_cast<std::uint16_t>(length));
        for (int i = 8; i < length; ++i) h[i] = static_cast<std::uint8_t>(100 + i % 50);
        d += strip;
    }
    const std::string path = (dir_.path() / "old.D01").string();
    testsupport::WriteWholeFile(path, d);
    RECORD_DOC_TYPE* doc = MakeDocument(false, 2);
    ASSERT_EQ(LoadRecordDoc(doc, path.c_str()), 1);
    ASSERT_EQ(doc->eventCount, 2u);
    doc->screenMode = 6;
    doc->shownEventKind = 7;
    doc->screenWidth = 1280;
    doc->screenHeight = 1024;
    doc->paneWidth = 256;
    doc->paneHeight = 192;
    ASSERT_EQ(StepPanes(doc, 0), 1);
    EXPECT_EQ(Pane(0)->eventShown, 0);  // the newest strip first
    EXPECT_EQ(Pane(1)->eventShown, 1);
    EXPECT_EQ(Pane(2)->eventShown, -1);
    ResetPanePositions();
    EXPECT_EQ(Pane(0)->shownPos, 250);
    // From 250 samples in: n = (608 - 8) / 2 - 1 = 299 a channel, the pass to n - 3.
    plat::ShowWindow(Pane(0)->hwnd, plat::SW_SHOW);
    plat::MoveWindow(Pane(0)->hwnd, 0, 0, 1000, 300, false);
    plat::HDC dc = plat::CreateMetaFile(nullptr);
    DrawEcgStrip(Pane(0), Pane(0)->hwnd, dc, 0, 0, 1000, 300, 1024, 1024, 0);
    const std::vector<std::string> calls = plat::MetaFileListing(dc);
    plat::DeleteMetaFile(plat::CloseMetaFile(dc));
    EXPECT_EQ(Pane(0)->stripLoaded, 1);
    EXPECT_EQ(Pane(0)->windowFirst, 6000 + 250);
    EXPECT_EQ(Pane(0)->windowLast, 6000 + 296);
    EXPECT_EQ(Count(calls, "MoveToEx 0 "), 2) << "one trace a channel";
    // The print button writes the head's print flag (byte 7) into the file and back.
    Pane(0)->viewType = 1;
    EXPECT_EQ(PrintFromPane(doc, static_cast<int>(plat::MAKEWPARAM(4015, 1)), Pane(0)->hwnd), 1);
    FlushMemoryFiles();
    EXPECT_EQ(testsupport::ReadWholeFile(path)[4096 + length + 7], 1);
    EXPECT_EQ(PrintFromPane(doc, 4015, Pane(0)->hwnd), 1);
    FlushMemoryFiles();
    EXPECT_EQ(testsupport::ReadWholeFile(path)[4096 + length + 7], 0);
    // Nothing for a pane that shows no strip.
    Pane(0)->eventShown = -1;
    EXPECT_EQ(PrintFromPane(doc, static_cast<int>(plat::MAKEWPARAM(4015, 1)), Pane(0)->hwnd), 0);
    EXPECT_EQ(OpenStripSaveDialog(doc, 4998, Pane(0)->hwnd), 0);
}

TEST_F(StripPainterTest, Mode31LabelsTheChannelsOnThePanesToolbar) {
    doc_->screenMode = 31;
    Beat(100);
    Paint(Pane(0)->hwnd);
    const TOOLBAR_CAPTION* c = Pane(0)->toolbar->captions;
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c[0].text, "Ch1");
    EXPECT_EQ(c[0].x, 44);
    EXPECT_EQ(c[0].y, 300 / 3);
    EXPECT_STREQ(c[1].text, "Ch2");
    EXPECT_EQ(c[1].y, 2 * 300 / 3);
    EXPECT_EQ(c[2].x, -1) << "two channels: no third label";
    EXPECT_EQ(c[3].x, -1);
}

}  // namespace
}  // namespace reviewtest
