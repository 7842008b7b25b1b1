// The report pages on MIT-BIH records 201 and 119 (half an hour each, so that most hours of
// the hourly spectra stay empty), converted and analysed and opened as the document, drawn
// onto paper: on every page of set B no text runs into another and no line (a trace, a
// frame, an axis) runs through a text; a spectrum without data shows "-", not 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/recordings/print_page_list.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/print_options.h"
#include "holdrix/reports/report_layout.h"
#include "holdrix/reports/report_pages.h"
#include "holdrix/reports/report_services.h"
#include "holdrix/review/draw_pane.h"
#include "holdrix/review/trend_painters.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/text.h"
#include "report_fixture.h"

namespace {

using namespace reporttest;
namespace fs = std::filesystem;

constexpr int kPxPerMm = 10;

// A page drawn by `body` onto a metafile, played onto paper at 10 pixels a millimetre with
// the texts collected; the paper is saved as test-output/NAME.png. The metafile is played a
// second time with the texts left out (their boxes still collected): `dark` holds what else
// the page draws, `inked` where the two papers differ (the letters).
// The page is also drawn without its texts at 200 dots an inch, as a printer would: there
// `words` holds each text's words (their boxes in those dots) and `long_piece` the dark
// pixels of the pieces of 25 pixels or more (a line, a trace, a frame; not a grid dot).
struct DRAWN_PAGE {
    std::vector<plat::INKED_TEXT> texts;
    std::vector<std::string> calls;
    std::vector<bool> dark;   // the paper without its texts, 2100 x 2970: a dark pixel
    std::vector<bool> inked;  // a pixel the texts changed
    std::vector<plat::INKED_TEXT> words;
    std::vector<int> piece;   // at 200 dpi: the size of the dark piece a pixel belongs to, else 0
};
constexpr int kPaperWidth = 210 * kPxPerMm, kPaperHeight = 297 * kPxPerMm;
constexpr int kCheckDpi = 200, kLongPiece = 25;
constexpr int kCheckWidth = 210 * kCheckDpi * 10 / 254 + 1, kCheckHeight = 297 * kCheckDpi * 10 / 254 + 1;

bool DarkColour(plat::COLORREF c) { return plat::GetRValue(c) + plat::GetGValue(c) + plat::GetBValue(c) < 3 * 128; }

// The size of the 8-connected piece of dark pixels each pixel of the surface belongs to.
std::vector<int> DarkPieces(plat::HSURFACE surface, int width, int height) {
    std::vector<int> label(static_cast<std::size_t>(width) * height, -1), sizes;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            label[static_cast<std::size_t>(y) * width + x] = DarkColour(plat::SurfacePixel(surface, x, y)) ? -2 : -1;
    std::vector<std::size_t> stack;
    for (std::size_t start = 0; start < label.size(); ++start) {
        if (label[start] != -2) continue;
        const int id = static_cast<int>(sizes.size());
        int size = 0;
        label[start] = id;
        stack.push_back(start);
        while (!stack.empty()) {
            const std::size_t at = stack.back();
            stack.pop_back();
            ++size;
            const int x = static_cast<int>(at % width), y = static_cast<int>(at / width);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    const std::size_t n = static_cast<std::size_t>(ny) * width + nx;
                    if (label[n] != -2) continue;
                    label[n] = id;
                    stack.push_back(n);
                }
        }
        sizes.push_back(size);
    }
    std::vector<int> piece(label.size(), 0);
    for (std::size_t i = 0; i < label.size(); ++i)
        if (label[i] >= 0) piece[i] = sizes[static_cast<std::size_t>(label[i])];
    return piece;
}

void PlayOnPaper(plat::HDC dc, plat::HMETAFILE mf) {
    plat::SetMapMode(dc, plat::MM_ANISOTROPIC);
    plat::SetViewportExtEx(dc, kPxPerMm, kPxPerMm, nullptr);
    plat::SetWindowExtEx(dc, 100, 100, nullptr);
    plat::PlayMetaFile(dc, mf);
}

template <typename Body>
DRAWN_PAGE DrawPage(const std::string& name, Body body) {
    DRAWN_PAGE drawn;
    PRINT_PAGE_TYPE page;
    page.pageCount = 1;
    plat::HDC meta = plat::CreateMetaFile(nullptr);
    body(&page, meta);
    plat::HMETAFILE mf = plat::CloseMetaFile(meta);
    drawn.calls = plat::MetaFileListing(mf);
    plat::HBITMAP paper = plat::CreateBitmapOfSize(kPaperWidth, kPaperHeight, plat::RGB(255, 255, 255));
    plat::HDC dc = plat::CreateCompatibleDC(nullptr);
    plat::SelectObject(dc, paper);
    plat::CollectDrawnTexts(&drawn.texts);
    PlayOnPaper(dc, mf);
    plat::CollectDrawnTexts(nullptr);
    const fs::path out = fs::path(HOLDRIX_BINARY_DIR) / "test-output";
    fs::create_directories(out);
    plat::SaveBitmapPng(paper, (out / (name + ".png")).string());

    plat::HSURFACE bare = plat::CreateImageSurface(kPaperWidth, kPaperHeight, plat::RGB(255, 255, 255));
    plat::HDC bareDc = plat::CreateSurfaceDC(bare, 0, 0, plat::RECT{0, 0, kPaperWidth, kPaperHeight});
    std::vector<plat::INKED_TEXT> unused;
    plat::CollectDrawnTexts(&unused, false);
    PlayOnPaper(bareDc, mf);
    plat::CollectDrawnTexts(nullptr);
    plat::ReleaseSurfaceDC(bareDc);
    drawn.dark.resize(static_cast<std::size_t>(kPaperWidth) * kPaperHeight);
    for (int y = 0; y < kPaperHeight; ++y)
        for (int x = 0; x < kPaperWidth; ++x) {
            const plat::COLORREF c = plat::SurfacePixel(bare, x, y);
            // The grid's light dots and lines are no ink that hides a letter.
            drawn.dark[static_cast<std::size_t>(y) * kPaperWidth + x] = DarkColour(c);
        }
    // The letters: inside the texts' boxes, where the two papers differ.
    drawn.inked.resize(drawn.dark.size());
    plat::SetMapMode(dc, plat::MM_TEXT);
    for (const plat::INKED_TEXT& t : drawn.texts)
        for (int y = std::max(0, t.ink.top); y < std::min(kPaperHeight, t.ink.bottom); ++y)
            for (int x = std::max(0, t.ink.left); x < std::min(kPaperWidth, t.ink.right); ++x)
                drawn.inked[static_cast<std::size_t>(y) * kPaperWidth + x] =
                    (plat::GetPixel(dc, x, y) & 0xFFFFFF) != (plat::SurfacePixel(bare, x, y) & 0xFFFFFF);
    plat::DeleteDC(dc);
    plat::DeleteObject(paper);
    plat::SaveSurfacePng(bare, (out / (name + "-lines.png")).string());
    plat::DestroyImageSurface(bare);

    plat::HSURFACE check = plat::CreateImageSurface(kCheckWidth, kCheckHeight, plat::RGB(255, 255, 255));
    plat::HDC checkDc = plat::CreateSurfaceDC(check, 0, 0, plat::RECT{0, 0, kCheckWidth, kCheckHeight});
    plat::CollectDrawnTexts(&drawn.words, false);
    plat::SetMapMode(checkDc, plat::MM_ANISOTROPIC);
    plat::SetViewportExtEx(checkDc, kCheckDpi, kCheckDpi, nullptr);
    plat::SetWindowExtEx(checkDc, 2540, 2540, nullptr);
    plat::PlayMetaFile(checkDc, mf);
    plat::CollectDrawnTexts(nullptr);
    plat::ReleaseSurfaceDC(checkDc);
    drawn.piece = DarkPieces(check, kCheckWidth, kCheckHeight);
    plat::DestroyImageSurface(check);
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

// Every pair of words of two texts of the page's body (below its header) whose letter bodies
// (the words' ink boxes) share a pixel, or that stand side by side on different baselines
// closer than 1 pt (3.5 pixels): their heights overlap and less than that lies between them.
std::vector<std::string> WordsOnWords(const std::vector<plat::INKED_TEXT>& texts) {
    constexpr int kBodyTop = 19 * kPxPerMm;
    constexpr double kPoint = 25.4 / 72 * kPxPerMm;
    auto word = [](const plat::INKED_TEXT& t, std::size_t w) {
        // The w-th run of letters between blanks.
        std::size_t start = 0;
        for (std::size_t n = 0;; ++n) {
            start = t.text.find_first_not_of(' ', start);
            if (start == std::string::npos) return t.text;
            const std::size_t end = std::min(t.text.find(' ', start), t.text.size());
            if (n == w) return t.text.substr(start, end - start);
            start = end;
        }
    };
    std::vector<std::string> found;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].ink.top < kBodyTop) continue;
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            if (texts[j].ink.top < kBodyTop || !Meet(texts[i].ink, plat::RECT{texts[j].ink.left - 4, texts[j].ink.top,
                                                                               texts[j].ink.right + 4, texts[j].ink.bottom}))
                continue;
            for (std::size_t a = 0; a < texts[i].words.size(); ++a)
                for (std::size_t b = 0; b < texts[j].words.size(); ++b) {
                    const plat::RECT& p = texts[i].words[a];
                    const plat::RECT& q = texts[j].words[b];
                    const bool on = Meet(p, q);
                    const bool beside = !on && texts[i].baseline != texts[j].baseline && p.top < q.bottom &&
                                        q.top < p.bottom && std::max(q.left - p.right, p.left - q.right) < kPoint;
                    if (on || beside)
                        found.push_back("\"" + word(texts[i], a) + "\" of " + Describe(texts[i]) +
                                        (on ? " under \"" : " beside \"") + word(texts[j], b) + "\" of " +
                                        Describe(texts[j]));
                }
        }
    }
    return found;
}

// Every text of the page's body whose ink box holds dark pixels of the page drawn without its
// texts: a line, a trace or a frame runs through it or touches its letters. A dark pixel
// without a dark neighbour is a dot of a dotted grid, which a text may stand on. And every
// text whose background cuts a line: the line runs up to its box on both sides.
std::vector<std::string> LinesThroughTexts(const DRAWN_PAGE& page) {
    constexpr int kBodyTop = 19 * kPxPerMm;
    auto dark = [&page](int x, int y) {
        return x >= 0 && y >= 0 && x < kPaperWidth && y < kPaperHeight &&
               page.dark[static_cast<std::size_t>(y) * kPaperWidth + x];
    };
    std::vector<std::string> found;
    for (const plat::INKED_TEXT& t : page.texts) {
        if (t.ink.top < kBodyTop) continue;
        int lined = 0;
        for (int y = t.ink.top; y < t.ink.bottom; ++y)
            for (int x = t.ink.left; x < t.ink.right; ++x)
                lined += dark(x, y) && (dark(x - 1, y) || dark(x + 1, y) || dark(x, y - 1) || dark(x, y + 1));
        if (lined > 0) found.push_back(Describe(t) + " crossed by " + std::to_string(lined) + " dark pixels");
        const plat::RECT& c = t.covered;
        if (c.left == t.ink.left && c.top == t.ink.top && c.right == t.ink.right && c.bottom == t.ink.bottom) continue;
        int cut = 0;
        for (int y = c.top; y < c.bottom; ++y)
            cut += dark(c.left - 2, y) && dark(c.left - 1, y) && dark(c.right, y) && dark(c.right + 1, y);
        for (int x = c.left; x < c.right; ++x)
            cut += dark(x, c.top - 2) && dark(x, c.top - 1) && dark(x, c.bottom) && dark(x, c.bottom + 1);
        if (cut > 0) found.push_back(Describe(t) + " cuts " + std::to_string(cut) + " lines with its background");
    }
    return found;
}

// Every word of the page's body (below its header with the logo) that a piece of line, trace
// or frame of 25 pixels or more reaches into, at 200 dpi: its box holds a pixel of that piece.
std::vector<std::string> LinesIntoWords(const DRAWN_PAGE& page) {
    constexpr int kBodyTop = 19 * kCheckDpi * 10 / 254;
    auto mm = [](int px) { return px * 25.4 / kCheckDpi; };
    std::vector<std::string> found;
    for (const plat::INKED_TEXT& t : page.words) {
        if (t.ink.top < kBodyTop) continue;
        std::size_t start = 0;
        for (const plat::RECT& w : t.words) {
            // The word's own letters, for the message.
            while (start < t.text.size() && t.text[start] == ' ') ++start;
            std::size_t end = t.text.find(' ', start);
            if (end == std::string::npos) end = t.text.size();
            const std::string word = t.text.substr(start, end - start);
            start = end;
            int pixels = 0, largest = 0;
            for (int y = std::max(0, w.top); y < std::min(kCheckHeight, w.bottom); ++y)
                for (int x = std::max(0, w.left); x < std::min(kCheckWidth, w.right); ++x) {
                    const int size = page.piece[static_cast<std::size_t>(y) * kCheckWidth + x];
                    if (size < kLongPiece) continue;
                    ++pixels;
                    largest = std::max(largest, size);
                }
            if (pixels == 0) continue;
            char where[96];
            std::snprintf(where, sizeof where, " at (%.1f, %.1f)-(%.1f, %.1f) mm", mm(w.left), mm(w.top), mm(w.right),
                          mm(w.bottom));
            found.push_back("\"" + word + "\" of \"" + t.text + "\"" + where + ": " + std::to_string(pixels) +
                            " pixels of a piece of " + std::to_string(largest));
        }
    }
    return found;
}

// Every text of the page's body that is not whole on the paper: its box leaves the paper, or
// one of its edges (the two outer pixel rows or columns of its ink box) shows no letter,
// because a clip or something drawn later cut it off there.
std::vector<std::string> CutTexts(const DRAWN_PAGE& page) {
    constexpr int kBodyTop = 19 * kPxPerMm, kEdge = 2;
    auto inked = [&page](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (page.inked[static_cast<std::size_t>(y) * kPaperWidth + x]) return true;
        return false;
    };
    std::vector<std::string> found;
    for (const plat::INKED_TEXT& t : page.texts) {
        const plat::RECT& r = t.ink;
        if (r.top < kBodyTop) continue;
        if (r.left < 0 || r.right > kPaperWidth || r.bottom > kPaperHeight) {
            found.push_back(Describe(t) + " leaves the paper");
            continue;
        }
        const int w = std::min<int>(kEdge, r.right - r.left), h = std::min<int>(kEdge, r.bottom - r.top);
        if (!inked(r.left, r.top, r.right, r.top + h)) found.push_back(Describe(t) + " cut at its top");
        if (!inked(r.left, r.bottom - h, r.right, r.bottom)) found.push_back(Describe(t) + " cut at its bottom");
        if (!inked(r.left, r.top, r.left + w, r.bottom)) found.push_back(Describe(t) + " cut at its left");
        if (!inked(r.right - w, r.top, r.right, r.bottom)) found.push_back(Describe(t) + " cut at its right");
    }
    return found;
}

// The three checks on a small page: a text on another, a line through a third, a fourth cut
// at its foot by a clip, a fifth standing free, a sixth whose background cuts a line.
TEST(PageChecksTest, FindTextOnTextALineThroughATextAndACutText) {
    plat::HFONT font = plat::CreateFont(-400, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    const DRAWN_PAGE page = DrawPage("page_checks", [font](PRINT_PAGE_TYPE*, plat::HDC dc) {
        plat::SelectObject(dc, font);
        plat::SetBkMode(dc, plat::TRANSPARENT);
        plat::TextOut(dc, 2000, 3000, "under", 5);
        plat::TextOut(dc, 2300, 3100, "over", 4);
        plat::TextOut(dc, 2000, 6000, "crossed", 7);
        plat::MoveToEx(dc, 1900, 6250, nullptr);
        plat::LineTo(dc, 4000, 6250);
        plat::SaveDC(dc);
        plat::IntersectClipRect(dc, 0, 0, 21000, 9300);
        plat::TextOut(dc, 2000, 9000, "clipped", 7);
        plat::RestoreDC(dc, -1);
        plat::TextOut(dc, 2000, 12000, "free", 4);
        plat::MoveToEx(dc, 1900, 15250, nullptr);
        plat::LineTo(dc, 4000, 15250);
        plat::SetBkMode(dc, plat::OPAQUE);
        plat::TextOut(dc, 2000, 15000, "opaque", 6);
    });
    plat::DeleteObject(font);
    ASSERT_EQ(page.texts.size(), 6u);
    const std::vector<std::string> onText = TextsOnTexts(page.texts), lined = LinesThroughTexts(page),
                                   cut = CutTexts(page);
    ASSERT_EQ(onText.size(), 1u);
    EXPECT_EQ(onText[0].rfind("\"under\"", 0), 0u) << onText[0];
    ASSERT_EQ(lined.size(), 2u);
    EXPECT_EQ(lined[0].rfind("\"crossed\"", 0), 0u) << lined[0];
    EXPECT_EQ(lined[1].rfind("\"opaque\"", 0), 0u) << lined[1];
    EXPECT_NE(lined[1].find("with its background"), std::string::npos) << lined[1];
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].rfind("\"clipped\"", 0), 0u) << cut[0];
    EXPECT_NE(cut[0].find("cut at its bottom"), std::string::npos) << cut[0];
}

// The word check on texts as drawn (pixels of a tenth of a millimetre, the body from 190):
// words whose letters overlap, whatever their baselines; words side by side on different
// baselines less than 1 pt (3.5 pixels) apart; not so on one baseline, nor 4 pixels apart,
// nor one above the other.
TEST(PageChecksTest, FindWordsOnWordsAndWordsBesideWordsOnAnotherBaseline) {
    auto text = [](const char* s, int baseline, std::vector<plat::RECT> words) {
        plat::INKED_TEXT t;
        t.text = s;
        t.baseline = baseline;
        t.words = words;
        t.ink = words.front();
        for (const plat::RECT& w : words)
            t.ink = {std::min(t.ink.left, w.left), std::min(t.ink.top, w.top), std::max(t.ink.right, w.right),
                     std::max(t.ink.bottom, w.bottom)};
        t.covered = t.ink;
        return t;
    };
    struct Case {
        const char* what;
        plat::INKED_TEXT second;
        const char* found;  // the start of the one finding, or null for none
    };
    const plat::INKED_TEXT first = text("NRR", 330, {{600, 300, 640, 330}});
    const Case cases[] = {
        {"letters on letters", text("11600", 325, {{635, 295, 700, 325}}), "\"NRR\" of \"NRR\""},
        {"second word on letters", text("x 11600", 330, {{560, 300, 570, 330}, {639, 300, 700, 330}}), "\"NRR\" of"},
        {"2 pixels beside, another baseline", text("12000", 326, {{642, 296, 700, 326}}), "\"NRR\" of"},
        {"3 pixels left of it, another baseline", text("12000", 340, {{540, 310, 597, 340}}), "\"NRR\" of"},
        {"2 pixels beside, one baseline", text("12000", 330, {{642, 300, 700, 330}}), nullptr},
        {"4 pixels beside, another baseline", text("12000", 326, {{644, 296, 700, 326}}), nullptr},
        {"just under it", text("[#]", 360, {{600, 331, 630, 360}}), nullptr},
        {"in the page's header", text("NRR", 100, {{600, 70, 640, 100}}), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const plat::INKED_TEXT header = text("head", 100, {{600, 70, 640, 100}});
        const std::vector<std::string> found = WordsOnWords({c.what == std::string("in the page's header") ? header : first,
                                                             c.second});
        if (!c.found) {
            EXPECT_TRUE(found.empty()) << found.front();
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].rfind(c.found, 0), 0u) << found[0];
    }
    // Drawn: the baseline is collected, and two words of separate texts whose letters stand
    // less than 0.3 mm apart (the second's cell begins 0.4 mm inside the first's, which the
    // H's side bearings take up) on baselines 0.5 mm apart are found, the same 1 mm further
    // apart are not.
    plat::HFONT font = plat::CreateFont(-400, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    const DRAWN_PAGE page = DrawPage("page_checks_beside", [font](PRINT_PAGE_TYPE*, plat::HDC dc) {
        plat::SelectObject(dc, font);
        plat::SetBkMode(dc, plat::TRANSPARENT);
        plat::SetTextAlign(dc, plat::TA_LEFT | plat::TA_BASELINE);
        plat::TextOut(dc, 2000, 3000, "HH", 2);
        plat::SIZE size{};
        plat::GetTextExtentPoint32(dc, "HH", 2, &size);
        plat::TextOut(dc, 2000 + size.cx - 40, 3050, "HH", 2);
        plat::TextOut(dc, 2000, 6000, "HH", 2);
        plat::TextOut(dc, 2000 + size.cx + 60, 6050, "HH", 2);
    });
    plat::DeleteObject(font);
    ASSERT_EQ(page.texts.size(), 4u);
    EXPECT_EQ(page.texts[0].baseline, 300);
    EXPECT_EQ(page.texts[1].baseline, 305);
    const int gap = page.texts[1].ink.left - page.texts[0].ink.right;
    ASSERT_TRUE(gap >= 0 && gap <= 3) << gap;
    const std::vector<std::string> found = WordsOnWords(page.texts);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find(" beside "), std::string::npos) << found[0];
    EXPECT_NE(found[0].find("(20."), std::string::npos) << found[0];
}

// The word check on a small page: a line through the first word of "crossed here", a line
// through the wide gap between two words, a stroke of 2 mm (16 pixels) through a third.
TEST(PageChecksTest, FindLinePiecesOfTwentyFivePixelsReachingIntoAWord) {
    plat::HFONT font = plat::CreateFont(-400, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    const DRAWN_PAGE page = DrawPage("page_checks_words", [font](PRINT_PAGE_TYPE*, plat::HDC dc) {
        plat::SelectObject(dc, font);
        plat::SetBkMode(dc, plat::TRANSPARENT);
        plat::SetTextAlign(dc, 0);
        plat::TextOut(dc, 2000, 3000, "crossed here", 12);
        plat::MoveToEx(dc, 1500, 3250, nullptr);
        plat::LineTo(dc, 2300, 3250);
        plat::TextOut(dc, 2000, 6000, "two       words", 15);
        plat::MoveToEx(dc, 3200, 5500, nullptr);
        plat::LineTo(dc, 3200, 7000);
        plat::TextOut(dc, 2000, 9000, "short", 5);
        plat::MoveToEx(dc, 2200, 9250, nullptr);
        plat::LineTo(dc, 2400, 9250);
    });
    plat::DeleteObject(font);
    ASSERT_EQ(page.words.size(), 3u);
    EXPECT_EQ(page.words[0].words.size(), 2u);
    EXPECT_EQ(page.words[1].words.size(), 2u);
    const std::vector<std::string> found = LinesIntoWords(page);
    ASSERT_EQ(found.size(), 1u) << (found.empty() ? "" : found.back());
    EXPECT_EQ(found[0].rfind("\"crossed\" of \"crossed here\"", 0), 0u) << found[0];
}

// The day "daypauses": hx-synthrec's 75 beats a minute for 24 hours with a pause of 2.5 s after
// every tenth beat, analysed, made once for the build's tools.
bool AnalysePausedDay(const fs::path& dir) {
    const std::string key =
        "page-check-daypauses-" + testsupport::ToolStamp("hx-synthrec") + "-" + testsupport::ToolStamp("hx-analyse");
    return testsupport::FromFixtureCache(key, dir, [](const fs::path& into) {
        int code = -1;
        testsupport::RunCommand(std::string(HOLDRIX_BINARY_DIR) + "/bin/hx-synthrec --minutes 1440 --pause-every 10:2500 " +
                                    into.string() + " daypauses >/dev/null 2>&1",
                                &code);
        fs::remove(into / "daypauses.ref");
        return code == 0 && testsupport::AnalyseRecording(into, "daypauses.X00");
    });
}

// A record of the shared MIT-BIH data ("119"), a day made of one ("day208") or the day with
// pauses ("daypauses"), converted and analysed once for the whole program, then opened as the
// document of each case.
class RecordPagesFixture : public ReportFixture {
protected:
    static void TearDownTestSuite() { folders_.clear(); }
    virtual std::string Record() const = 0;
    void SetUp() override {
        const std::string record = Record();
        auto found = folders_.find(record);
        if (found == folders_.end()) {
            // A record starts at a fixed clock time: a half hour begun after the half hour would
            // reach into a second clock hour and change what the hourly pages hold.
            auto folder = std::make_unique<testsupport::ScratchDir>();
            const bool made = record == "daypauses"           ? AnalysePausedDay(folder->path())
                              : record.rfind("day", 0) == 0 ? testsupport::AnalyseMitdbDay(record.substr(3), folder->path())
                                                            : testsupport::AnalyseMitdbRecord(record, folder->path(), "08:00");
            if (!made) folder.reset();
            found = folders_.emplace(record, std::move(folder)).first;
        }
        if (!found->second) GTEST_SKIP() << "no MIT-BIH record " << record << ", or it did not convert and analyse";
        ready_ = true;
        ReportFixture::SetUp();
        for (const fs::directory_entry& file : fs::directory_iterator(found->second->path()))
            if (file.path().extension() == ".X00" || file.path().extension() == ".Y00" ||
                file.path().extension() == ".Q00")
                fs::copy_file(file.path(), Root() / "data" / file.path().filename());
        ConstructRecordDoc(&doc_, {1024, 768, 340, 270});
        ASSERT_EQ(LoadRecordDoc(&doc_, ("..\\data\\" + record + ".X00").c_str()), 1);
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
        for (const std::string& overlap : WordsOnWords(page.texts)) ADD_FAILURE() << name << ": " << overlap;
    }

    static std::map<std::string, std::unique_ptr<testsupport::ScratchDir>> folders_;
    bool ready_ = false;
    DRAW_WIN_TYPE pane_;
};
std::map<std::string, std::unique_ptr<testsupport::ScratchDir>> RecordPagesFixture::folders_;

// The record named by the case's parameter.
class RecordOfTheCaseFixture : public RecordPagesFixture, public ::testing::WithParamInterface<const char*> {
protected:
    std::string Record() const override { return GetParam(); }
};

class PageTextLayoutTest : public RecordPagesFixture {
protected:
    std::string Record() const override { return "201"; }
};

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

// The trend page's three ST panels (y 180-259 mm, their value labels left of the plot at 34 mm)
// read the recording's own ST span, whatever span the screen's panes left in the document:
// the top label of ST1 is half of it.
TEST_F(PageTextLayoutTest, TrendPagePrintsTheRecordingsOwnStScale) {
    std::vector<std::string> labels[2];
    int i = 0;
    for (int leftBehind : {800, 1200}) {
        doc_.stValueSpan = leftBehind;
        const DRAWN_PAGE page = DrawPage("trends_st_201_" + std::to_string(leftBehind),
                                         [](PRINT_PAGE_TYPE* p, plat::HDC dc) { DrawTrendPage(p, nullptr, dc); });
        long top = -1;
        for (const plat::INKED_TEXT& t : page.texts) {
            if (t.ink.top < 180 * kPxPerMm || t.ink.bottom > 259 * kPxPerMm || t.ink.right > 34 * kPxPerMm) continue;
            labels[i].push_back(t.text + " " + std::to_string(t.baseline));
            if (t.ink.bottom <= 205 * kPxPerMm && !t.text.empty() &&
                t.text.find_first_not_of("-0123456789") == std::string::npos)
                top = std::max(top, std::stol(t.text));
        }
        EXPECT_EQ(top, StTrendSpan(&doc_) / 2) << leftBehind;
        ++i;
    }
    EXPECT_GE(labels[0].size(), 9u);
    EXPECT_EQ(labels[0], labels[1]);
}

// A day prints every clock hour's spectrum on the HRV frequency page: only the last hour,
// begun 4 minutes before the end, has none ("-"); the whole day, the awake and the asleep
// period have theirs. Also on the day with a pause after every tenth beat, whose series of
// RR cut down to steps of 80 ms lasts 20 of its 24 hours.
class DayPagesTest : public RecordOfTheCaseFixture {};

TEST_P(DayPagesTest, HrvFrequencyPageShowsASpectrumForEveryWholeHour) {
    const DRAWN_PAGE page = DrawPage(std::string("hrv_frequency_") + GetParam(), [](PRINT_PAGE_TYPE* p, plat::HDC dc) {
        EXPECT_EQ(DrawHrvFrequencyPage(p, nullptr, dc), 1);
    });
    std::vector<std::string> dashes;
    int powers = 0;
    for (const plat::INKED_TEXT& t : page.texts) {
        if (t.text.rfind("Pow:", 0) != 0) continue;
        ++powers;
        // The hourly grid: 5 cells of 36 x 26 mm a row from (14, 67) mm.
        const int cell = (t.ink.top / kPxPerMm - 67) / 26 * 5 + (t.ink.left / kPxPerMm - 14) / 36;
        if (t.text == "Pow:-") dashes.push_back(t.ink.top < 67 * kPxPerMm ? "whole/awake/asleep" : std::to_string(cell));
    }
    EXPECT_EQ(powers, 3 + 25);
    EXPECT_EQ(dashes, std::vector<std::string>{"24"});
}

INSTANTIATE_TEST_SUITE_P(Days, DayPagesTest, ::testing::Values("day208", "daypauses"));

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

TEST_F(PageTextLayoutTest, HrvTimeChartCaptionsMissTheirValueLabelsAndTheTableHeadsStayWhole) {
    const DRAWN_PAGE page = DrawPage("hrv_time_201", [](PRINT_PAGE_TYPE* p, plat::HDC dc) {
        EXPECT_EQ(DrawHrvTimePage(p, nullptr, dc), 1);
    });
    // The row of charts (box y 27-57 mm): the Lorenz plots' "RRn-1" and "[msec]" stood on
    // their "2000" and "1600".
    std::vector<plat::INKED_TEXT> charts, heads;
    for (const plat::INKED_TEXT& t : page.texts) {
        if (t.ink.top >= 27 * kPxPerMm && t.ink.bottom <= 57 * kPxPerMm) charts.push_back(t);
        if (t.ink.top >= 59 * kPxPerMm && t.ink.bottom <= 66 * kPxPerMm) heads.push_back(t);
    }
    EXPECT_GE(charts.size(), 40u);
    for (const std::string& overlap : TextsOnTexts(charts)) ADD_FAILURE() << "charts: " << overlap;
    // The table's two head lines stand 2.7 mm apart: a unit line drawn with its background
    // cut the foot off the name above it.
    ASSERT_EQ(heads.size(), 26u);
    for (const plat::INKED_TEXT& t : heads)
        EXPECT_TRUE(t.covered.top == t.ink.top && t.covered.bottom == t.ink.bottom) << Describe(t) << " has a background";
}

TEST_F(PageTextLayoutTest, StPageTableHeadsStayWhole) {
    for (int lead : {1, 2}) {
        const DRAWN_PAGE page = DrawPage("st_" + std::to_string(lead) + "_201", [lead](PRINT_PAGE_TYPE* p, plat::HDC dc) {
            EXPECT_EQ(DrawStPage(p, nullptr, dc, lead), 1);
        });
        // The episode table's two head lines (box y 27-67 mm, heads down to 37 mm): the unit
        // line drawn with its background cut the foot off the line above it.
        std::vector<plat::INKED_TEXT> heads;
        for (const plat::INKED_TEXT& t : page.texts)
            if (t.ink.top >= 27 * kPxPerMm && t.ink.bottom <= 37 * kPxPerMm && t.ink.left >= 75 * kPxPerMm)
                heads.push_back(t);
        EXPECT_EQ(heads.size(), 12u) << "lead " << lead;
        for (const std::string& overlap : TextsOnTexts(heads)) ADD_FAILURE() << "lead " << lead << ": " << overlap;
    }
}

// The HRV time-domain page's RR and NRR histograms (boxes 14-57 and 59-103 mm, plots from 26
// and 71 mm, 29 to 54 mm high): each count label stands where a bar of its count ends, its
// baseline a third of the 2 mm text height below: "0" on the time axis, the full scale at the
// top. On a half-hour record and on a day (counts in the ten thousands).
class HrvTimeCountAxisTest : public RecordOfTheCaseFixture {};

TEST_P(HrvTimeCountAxisTest, EachCountLabelStandsAtItsCountOnTheBarsScale) {
    const DRAWN_PAGE page = DrawPage(std::string("hrv_time_axes_") + GetParam(), [](PRINT_PAGE_TYPE* p, plat::HDC dc) {
        EXPECT_EQ(DrawHrvTimePage(p, nullptr, dc), 1);
    });
    struct Histogram {
        int boxLeft, plotLeft;
    };
    for (const Histogram h : {Histogram{14, 26}, Histogram{59, 71}}) {
        SCOPED_TRACE(h.boxLeft);
        std::vector<std::pair<long, int>> labels;  // count, baseline (pixels)
        for (const plat::INKED_TEXT& t : page.texts)
            if (t.ink.left >= h.boxLeft * kPxPerMm && t.ink.right <= h.plotLeft * kPxPerMm && t.ink.top >= 27 * kPxPerMm &&
                t.ink.bottom <= 57 * kPxPerMm && !t.text.empty() &&
                t.text.find_first_not_of("0123456789") == std::string::npos)
                labels.emplace_back(std::stol(t.text), t.baseline);
        ASSERT_EQ(labels.size(), 6u);
        std::sort(labels.begin(), labels.end());
        const long scale = labels.back().first;
        EXPECT_EQ(labels.front().first, 0);
        EXPECT_EQ(scale % 200, 0);
        for (const auto& [count, baseline] : labels) {
            const double expected = (54 - 25.0 * count / scale + 0.66) * kPxPerMm;
            EXPECT_NEAR(baseline, expected, 3) << count << " of " << scale;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Records, HrvTimeCountAxisTest, ::testing::Values("119", "day208"));

// Set B's pages as the Print command lays them out, each drawn on paper (all of them into
// test-output/) and checked: nothing on top of another text, no line through a text, no piece
// of line of 25 pixels or more reaching into a word at 200 dpi, no text cut. On every record
// of the shared data (half an hour: the full disclosure on one page of 30 rows), and on a day
// made of record 208 (24 full-disclosure pages of 60 rows).
class SetBPagesTest : public RecordOfTheCaseFixture {};

TEST_P(SetBPagesTest, NoPageHasTextOnTextOrALineThroughATextOrATextCut) {
    PrintOptions.currentSet = 1;  // 'B'
    ASSERT_TRUE(PrintOptionsUseDefaultList());
    BuildDefaultPrintList(doc_.recordingLength);  // as loading the record makes it
    PrintListSelectDefault();
    const REPORT_LAYOUT layout = CurrentReportLayout();
    const bool day = Record().rfind("day", 0) == 0;
    if (!day) ASSERT_EQ(layout.pages.size(), 10u);
    int disclosure = 0;
    for (std::size_t i = 0; i < layout.pages.size(); ++i) {
        const std::string name = std::string("set_b_") + GetParam() + "_" + std::to_string(i + 1) + "_" +
                                 ReportSlotName(layout.pages[i].slot);
        const DRAWN_PAGE page = DrawPage(name, [i](PRINT_PAGE_TYPE* p, plat::HDC dc) {
            p->page = static_cast<int>(i);
            RenderReportPage(p, dc, static_cast<int>(i));
        });
        ExpectNoTextOnText(page, name);
        for (const std::string& crossing : LinesThroughTexts(page)) ADD_FAILURE() << name << ": " << crossing;
        for (const std::string& crossing : LinesIntoWords(page)) ADD_FAILURE() << name << " (200 dpi): " << crossing;
        for (const std::string& cut : CutTexts(page)) ADD_FAILURE() << name << ": " << cut;
        for (const plat::INKED_TEXT& t : page.texts) disclosure += t.text == "Full Disclosure";
    }
    EXPECT_EQ(disclosure, day ? 24 : 1);
    PrintListSelectEdited();
}

// The event-strip pages with every event kind switched on: for each kind the record's
// analysis stored strips of, the first page that holds one is drawn on paper and given the
// checks of set B's pages, so the ECG keeps out of the strips' head texts (clock, kind, heart
// rate, speed and gain) and foot texts (beat letters, RR values). Set B's patient-marker and
// user strips are drawn by the same painter.
class EventStripPagesTest : public RecordOfTheCaseFixture {};

TEST_P(EventStripPagesTest, NoStripRunsThroughItsTexts) {
    PrintOptions.currentSet = 1;  // 'B'
    for (int k = 0; k < kOptEventKinds; ++k) PrintOptions.sets[1].bytes[kOptFirstEventKind + k] = 1;
    const REPORT_LAYOUT layout = CurrentReportLayout();
    std::vector<int> kinds;
    for (std::size_t i = 0; i < layout.pages.size(); ++i) {
        if (layout.pages[i].slot != kSlotEvents) continue;
        bool newKind = false;
        for (const REPORT_BOX& box : layout.pages[i].boxes)
            if (box.kind == kBoxStrip && std::find(kinds.begin(), kinds.end(), box.eventKind) == kinds.end()) {
                kinds.push_back(box.eventKind);
                newKind = true;
            }
        if (!newKind) continue;
        const std::string name = std::string("events_") + GetParam() + "_" + std::to_string(i + 1);
        const DRAWN_PAGE page = DrawPage(name, [i](PRINT_PAGE_TYPE* p, plat::HDC dc) {
            p->page = static_cast<int>(i);
            RenderReportPage(p, dc, static_cast<int>(i));
        });
        ExpectNoTextOnText(page, name);
        for (const std::string& crossing : LinesThroughTexts(page)) ADD_FAILURE() << name << ": " << crossing;
        for (const std::string& crossing : LinesIntoWords(page)) ADD_FAILURE() << name << " (200 dpi): " << crossing;
        for (const std::string& cut : CutTexts(page)) ADD_FAILURE() << name << ": " << cut;
    }
    std::string names;
    for (int k : kinds) names += std::string(" ") + kEventKindNames[k];
    EXPECT_GE(kinds.size(), 3u) << names;
    std::printf("event kinds drawn:%s\n", names.c_str());
}

INSTANTIATE_TEST_SUITE_P(Records, EventStripPagesTest, ::testing::Values("201", "208"));

INSTANTIATE_TEST_SUITE_P(Records, SetBPagesTest,
                         ::testing::Values("100", "106", "119", "200", "201", "208", "233", "day208"));

}  // namespace
