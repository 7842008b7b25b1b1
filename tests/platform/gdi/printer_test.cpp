// The printer: PDF jobs in the output folder, page size and the 0.01 mm mapping; the
// temporary files of jobs that died.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "canvas.h"
#include "scratch_dir.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

std::string RunCommand(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe.get()) != nullptr) out += buffer;
    return out;
}

bool HavePoppler() { return std::system("command -v pdftoppm >/dev/null 2>&1 && command -v pdfinfo >/dev/null 2>&1") == 0; }

// A job "<name>.pdf" on the 600-dpi printer in the folder, its first page started; null when
// it could not be.
HDC StartPrinterPage(const testsupport::ScratchDir& dir, const char* name) {
    SetPrintOutputFolder(dir.str());
    SetPrinterResolution(600);
    HDC printer = CreateDC("", "PDF", "", nullptr);
    if (printer == nullptr) return nullptr;
    DOCINFO doc;
    doc.lpszDocName = name;
    if (StartDoc(printer, &doc) <= 0 || StartPage(printer) <= 0) return DeleteDC(printer), nullptr;
    return printer;
}

// A page of a PDF back in pixels at the printer's own resolution, grey, the part of W x H
// pixels from its top left corner; empty when it could not be rendered.
struct GreyPage {
    int width = 0;
    int height = 0;
    std::string pixels;  // a byte a pixel, row after row
    bool dark(int x, int y) const {
        return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * width + x]) < 128;
    }
    // A dot may be rounded to the next pixel: it is there when a pixel within one is dark.
    bool dotAt(int x, int y) const {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dark(x + dx, y + dy)) return true;
        return false;
    }
};

GreyPage RenderGrey(const fs::path& pdf, int page, int width, int height) {
    const std::string base = (pdf.parent_path() / "grey").string();
    RunCommand("pdftoppm -r 600 -gray -f " + std::to_string(page) + " -l " + std::to_string(page) +
               " -x 0 -y 0 -W " + std::to_string(width) + " -H " + std::to_string(height) + " -singlefile '" +
               pdf.string() + "' '" + base + "'");
    const std::string pgm = testsupport::ReadWholeFile(base + ".pgm");
    const std::string head = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    GreyPage grey;
    if (pgm.compare(0, head.size(), head) != 0 ||
        pgm.size() != head.size() + static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return grey;
    grey.width = width;
    grey.height = height;
    grey.pixels = pgm.substr(head.size());
    return grey;
}

// The temporary files of print jobs in a folder, by name.
std::vector<std::string> JobTemporaries(const testsupport::ScratchDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".print-job", 0) == 0 && name.size() > 8 && name.substr(name.size() - 8) == ".pdf.tmp")
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A print killed while it wrote its PDF leaves its temporary file; the next job's start in
// the folder removes it, and every other one no running job holds (an older run's), while
// the temporary a running job holds stays.
TEST(GdiPrinter, TheNextJobRemovesTheTemporaryOfAJobKilledWhileItWrote) {
    testsupport::ScratchDir dir;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HDC printer = StartPrinterPage(dir, "killed");
        if (printer != nullptr) Rectangle(printer, 100, 100, 2000, 2000);
        raise(SIGKILL);
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const std::vector<std::string> left = JobTemporaries(dir);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind(".print-job-" + std::to_string(child) + "-", 0), 0u) << left[0];
    // An older run's leftover, and the temporary of a job that runs now (it holds its lock).
    testsupport::WriteWholeFile(dir.path() / ".print-job.pdf.tmp", "%PDF-1.5 cut short");
    testsupport::WriteWholeFile(dir.path() / ".print-job-1-1.pdf.tmp", "%PDF-1.5 being written");
    const int running = open((dir.path() / ".print-job-1-1.pdf.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(running, 0);
    ASSERT_EQ(flock(running, LOCK_EX | LOCK_NB), 0);

    HDC printer = StartPrinterPage(dir, "next");
    ASSERT_NE(printer, nullptr);
    std::vector<std::string> during = JobTemporaries(dir);
    ASSERT_EQ(during.size(), 2u);  // the running job's and this one's
    EXPECT_EQ(during[0], ".print-job-1-1.pdf.tmp");
    EXPECT_EQ(during[1].rfind(".print-job-" + std::to_string(getpid()) + "-", 0), 0u) << during[1];
    Rectangle(printer, 100, 100, 2000, 2000);
    EXPECT_EQ(EndDoc(printer), 1);
    DeleteDC(printer);
    EXPECT_TRUE(fs::exists(dir.path() / "next.pdf"));
    EXPECT_EQ(JobTemporaries(dir), std::vector<std::string>{".print-job-1-1.pdf.tmp"});
    close(running);
    SetPrintOutputFolder("");
}

TEST(GdiPrinter, NoOutputFolderMeansNoPrinter) {
    SetPrintOutputFolder("");
    EXPECT_EQ(CreateDC("", "PDF", "", nullptr), nullptr);
    testsupport::ScratchDir dir;
    SetPrintOutputFolder(dir.str());
    EXPECT_EQ(CreateDC("", "", "", nullptr), nullptr);
    SetPrintOutputFolder("");
}

TEST(GdiPrinter, AJobBecomesAnA4PdfDrawnInHundredthsOfAMillimetre) {
    if (!HavePoppler()) GTEST_SKIP() << "pdfinfo and pdftoppm (poppler-utils) are not installed";
    testsupport::ScratchDir dir;
    SetPrintOutputFolder(dir.str());
    SetPrinterResolution(600);
    HDC printer = CreateDC("winspool", "PDF printer", "PDF:", nullptr);
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(GetDeviceCaps(printer, LOGPIXELSX), 600);
    EXPECT_EQ(GetDeviceCaps(printer, HORZSIZE), 210);
    EXPECT_EQ(GetDeviceCaps(printer, HORZRES), 4961);
    EXPECT_EQ(GetDeviceCaps(printer, VERTRES), 7016);

    DOCINFO doc;
    doc.lpszDocName = "Holter page: 1.";
    ASSERT_GT(StartDoc(printer, &doc), 0);
    ASSERT_GT(StartPage(printer), 0);
    SetMapMode(printer, MM_ANISOTROPIC);
    SetWindowExtEx(printer, 2540, 2540, nullptr);
    SetViewportExtEx(printer, GetDeviceCaps(printer, LOGPIXELSX), GetDeviceCaps(printer, LOGPIXELSY), nullptr);
    // A filled black box from 50 mm to 100 mm across and 20 mm to 30 mm down.
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    RECT box{5000, 2000, 10000, 3000};
    FillRect(printer, &box, black);
    HFONT font = CreateFont(400, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    SelectObject(printer, font);
    TextOut(printer, 2000, 20000, "Corventa", 8);
    SelectObject(printer, GetStockObject(SYSTEM_FONT));
    ASSERT_GT(EndPage(printer), 0);
    ASSERT_GT(EndDoc(printer), 0);
    DeleteDC(printer);
    DeleteObject(black);
    DeleteObject(font);

    const std::filesystem::path pdf = dir.path() / "Holter page_ 1.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(LastPrintedFile(), pdf.string());
    // Nothing but the finished job is left in the folder.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);

    const std::string info = RunCommand("pdfinfo '" + pdf.string() + "'");
    const size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(info.substr(pages, info.find('\n', pages) - pages).back(), '1') << info;
    EXPECT_NE(info.find("595.276 x 841.89 pts (A4)"), std::string::npos) << info;

    // Rendered back at 254 dpi one pixel is 0.1 mm: the box spans pixels 500-999 and 200-299.
    const std::string base = (dir.path() / "page").string();
    RunCommand("pdftoppm -r 254 -png -singlefile '" + pdf.string() + "' '" + base + "'");
    cairo_surface_t* png = cairo_image_surface_create_from_png((base + ".png").c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    const unsigned char* data = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    auto dark = [&](int x, int y) {
        return (*reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xFFu) < 128;
    };
    EXPECT_TRUE(dark(502, 202));
    EXPECT_TRUE(dark(997, 297));
    EXPECT_FALSE(dark(496, 250));
    EXPECT_FALSE(dark(1004, 250));
    EXPECT_FALSE(dark(750, 196));
    EXPECT_FALSE(dark(750, 304));
    // The text stands above its top-left point at 20 mm, 200 mm.
    bool inked = false;
    for (int y = 2000; y < 2040 && !inked; ++y) {
        for (int x = 200; x < 400 && !inked; ++x) inked = dark(x, y);
    }
    EXPECT_TRUE(inked);
    cairo_surface_destroy(png);
    SetPrintOutputFolder("");
}

TEST(GdiPrinter, FillsInARowKeepTheirPlaceAmongTheOtherDrawing) {
    // The printer makes one path of solid fills in a row (the dots of a strip grid) and one of
    // lines of one pen in a row: what is drawn between them still lies over the fills before
    // and under the fills after, and what a page ends with is on it.
    if (!HavePoppler()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    testsupport::ScratchDir dir;
    HDC printer = StartPrinterPage(dir, "Dots");
    ASSERT_NE(printer, nullptr);
    SetMapMode(printer, MM_ANISOTROPIC);
    SetWindowExtEx(printer, 2540, 2540, nullptr);
    SetViewportExtEx(printer, 600, 600, nullptr);
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // 1 mm squares every 2 mm along 50 mm and along 80 mm; a red box over 20-40 mm of the
    // first row between them, and a black line across the red box after it.
    auto row = [&](int y) {
        for (int x = 0; x < 10000; x += 200) {
            RECT dot{x, y, x + 100, y + 100};
            FillRect(printer, &dot, black);
        }
    };
    row(5000);
    RECT box{2000, 4900, 4000, 5200};
    FillRect(printer, &box, red);
    HPEN pen = CreatePen(PS_SOLID, 30, RGB(0, 0, 0));
    SelectObject(printer, pen);
    MoveToEx(printer, 2000, 5150, nullptr);
    LineTo(printer, 4000, 5150);
    row(8000);
    // Lines in a row, the page's last drawing: a ladder of 1 mm rungs every 2 mm at 90 mm.
    for (int x = 0; x < 10000; x += 200) {
        MoveToEx(printer, x, 9000, nullptr);
        LineTo(printer, x, 9100);
    }
    ASSERT_GT(EndPage(printer), 0);
    ASSERT_GT(EndDoc(printer), 0);
    DeleteDC(printer);
    DeleteObject(black);
    DeleteObject(red);
    DeleteObject(pen);

    const std::string base = (dir.path() / "page").string();
    RunCommand("pdftoppm -r 254 -png -singlefile '" + (dir.path() / "Dots.pdf").string() + "' '" + base + "'");
    cairo_surface_t* png = cairo_image_surface_create_from_png((base + ".png").c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    const unsigned char* data = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    // Pixel (x, y) at 0.1 mm: 'k' black, 'r' red, 'w' white.
    auto at = [&](int x, int y) {
        const std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF;
        return r < 128 && g < 128 ? 'k' : r >= 128 && g < 128 ? 'r' : 'w';
    };
    EXPECT_EQ(at(5, 505), 'k');    // a dot of the first row
    EXPECT_EQ(at(15, 505), 'w');   // between two dots
    EXPECT_EQ(at(305, 505), 'r');  // a dot under the red box
    EXPECT_EQ(at(315, 505), 'r');
    EXPECT_EQ(at(305, 515), 'k');  // the line over the red box
    EXPECT_EQ(at(605, 505), 'k');  // a dot past the box
    EXPECT_EQ(at(5, 805), 'k');    // the row the page ends with
    EXPECT_EQ(at(985, 805), 'k');
    EXPECT_EQ(at(0, 905), 'k');
    EXPECT_EQ(at(980, 905), 'k');
    EXPECT_EQ(at(10, 905), 'w');
    cairo_surface_destroy(png);
    SetPrintOutputFolder("");
}

// A trace of many short thin lines, each going on from where the last one ended, is one
// subpath on the page: its PDF holds a coordinate pair a point, where the same lines each
// started afresh hold two. (Scaled to points, cairo's current point did not give the line's
// end back exactly, and every line of a trace started a subpath of its own.)
TEST(GdiPrinter, ATraceOfThinLinesIsOneSubpath) {
    testsupport::ScratchDir dir;
    auto pdfBytes = [&](const char* name, bool joined) {
        HDC printer = StartPrinterPage(dir, name);
        if (printer == nullptr) return std::uintmax_t{0};
        SetMapMode(printer, MM_ANISOTROPIC);
        SetWindowExtEx(printer, 2540, 2540, nullptr);
        SetViewportExtEx(printer, 600, 600, nullptr);
        // 50 rows of 400 lines 0.4 mm across, to heights of 0 to 20 mm at random.
        unsigned seed = 12345;
        for (int row = 0; row < 50; ++row) {
            const int top = 1000 + row * 500;
            int y = top;
            MoveToEx(printer, 1000, y, nullptr);
            for (int k = 0; k < 400; ++k) {
                seed = seed * 1103515245u + 12345u;
                const int x = 1000 + k * 40;
                if (!joined) MoveToEx(printer, x, y + 10, nullptr);
                y = top + static_cast<int>((seed >> 16) % 2000);
                LineTo(printer, x + 40, y);
            }
        }
        EndPage(printer);
        EndDoc(printer);
        DeleteDC(printer);
        return fs::file_size(dir.path() / (std::string(name) + ".pdf"));
    };
    const std::uintmax_t joined = pdfBytes("Joined", true), apart = pdfBytes("Apart", false);
    ASSERT_GT(joined, 0u);
    EXPECT_LT(joined * 4, apart * 3) << joined << " bytes joined, " << apart << " apart";
    SetPrintOutputFolder("");
}

// A long trace of thin lines (min/max columns, as a page of full disclosure draws them) under
// a clip, then a short line of another colour: each lands on the device pixels asked for, is
// cut at the clip, and the order of drawing is kept.
TEST(GdiPrinter, ALongTraceOfThinLinesLandsOnItsPixelsUnderItsClip) {
    if (!HavePoppler()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    testsupport::ScratchDir dir;
    HDC printer = StartPrinterPage(dir, "Trace");
    ASSERT_NE(printer, nullptr);
    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    SaveDC(printer);
    IntersectClipRect(printer, 0, 0, 800, 2000);
    SelectObject(printer, black);
    MoveToEx(printer, 300, 400, nullptr);
    for (int k = 0; k < 100; ++k) {
        const int x = 300 + 6 * k;
        LineTo(printer, x, 400);
        LineTo(printer, x, 500);
    }
    RestoreDC(printer, -1);
    // Across the columns, after them: it wipes their pixels on its row.
    SelectObject(printer, white);
    MoveToEx(printer, 300, 480, nullptr);
    LineTo(printer, 500, 480);
    SelectObject(printer, black);
    MoveToEx(printer, 300, 700, nullptr);
    LineTo(printer, 900, 700);
    ASSERT_GT(EndPage(printer), 0);
    ASSERT_GT(EndDoc(printer), 0);
    DeleteDC(printer);
    DeleteObject(black);
    DeleteObject(white);

    const GreyPage grey = RenderGrey(dir.path() / "Trace.pdf", 1, 1000, 800);
    ASSERT_EQ(grey.width, 1000);
    int wrong = 0;
    for (int k = 0; k < 100; ++k) {
        const int x = 300 + 6 * k;
        const bool shown = x < 800;
        // Halfway down, the lines from one column to the next pass three pixels either side.
        if ((grey.dark(x, 450) != shown || grey.dark(x + 2, 450) || grey.dark(x - 2, 450)) && wrong++ < 5)
            ADD_FAILURE() << "column " << k << " at x " << x << (shown ? " not on its pixels" : " past the clip");
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(grey.dark(306, 401) && !grey.dark(306, 397));  // the columns' tops
    EXPECT_FALSE(grey.dark(306, 480) || grey.dark(498, 480));  // wiped by the white line drawn after
    EXPECT_TRUE(grey.dark(510, 480));
    EXPECT_TRUE(grey.dark(300, 700) && grey.dark(899, 700));
    EXPECT_FALSE(grey.dark(600, 698) || grey.dark(600, 702) || grey.dark(901, 700));
    SetPrintOutputFolder("");
}

// A strip grid's dots (one device pixel each, set column by column from the middle out, as
// the strip painter sets them) come out as the same dots, and the page stays small: a column
// of dots that comes again is written once and placed, not as four lines a dot. Dots outside
// such columns, and fills that overlap, are still painted, after a polygon of the alternate
// mode too.
TEST(GdiPrinter, AGridOfDotsIsDrawnDotForDotOnASmallPage) {
    if (!HavePoppler()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    testsupport::ScratchDir dir;
    HDC printer = StartPrinterPage(dir, "Grid");
    ASSERT_NE(printer, nullptr);
    const COLORREF black = RGB(0, 0, 0);
    SetPolyFillMode(printer, ALTERNATE);
    HBRUSH brush = CreateSolidBrush(black);
    SelectObject(printer, brush);
    const POINT triangle[3] = {{100, 100}, {140, 100}, {100, 140}};
    Polygon(printer, triangle, 3);
    // 100 x 100 dots every 12 pixels (0.5 mm) from (600, 600); each column from its middle
    // out, up and down by turns.
    constexpr int kFirst = 600, kPitch = 12, kCount = 100;
    for (int c = 0; c < kCount; ++c) {
        const int x = kFirst + c * kPitch;
        for (int k = 0; k < kCount; ++k) {
            const int row = kCount / 2 + (k % 2 ? -(k + 1) / 2 : k / 2);  // 50, 49, 51, 48, ... 99, 0
            SetPixel(printer, x, kFirst + row * kPitch, black);
        }
    }
    // Two columns of one shape whose first piece is a bar over its dots.
    for (int x : {1850, 1862}) {
        RECT bar{x, 600, x + 1, 800};
        FillRect(printer, &bar, brush);
        for (int k = 0; k < 9; ++k) SetPixel(printer, x, 600 + k * kPitch, black);
    }
    // Two dots alone, and two boxes that overlap.
    SetPixel(printer, 300, 2000, black);
    SetPixel(printer, 331, 2017, black);
    RECT a{300, 2100, 360, 2160}, b{330, 2130, 390, 2190};
    FillRect(printer, &a, brush);
    FillRect(printer, &b, brush);
    ASSERT_GT(EndPage(printer), 0);
    ASSERT_GT(EndDoc(printer), 0);
    DeleteDC(printer);
    DeleteObject(brush);

    const fs::path pdf = dir.path() / "Grid.pdf";
    // 10,000 dots as rectangles of four lines took about 130 kB here.
    EXPECT_LT(fs::file_size(pdf), 20000u);
    // Back to pixels at the printer's own resolution (the part of the page that holds it all).
    const GreyPage grey = RenderGrey(pdf, 1, 1900, 2200);
    ASSERT_EQ(grey.width, 1900);
    auto dark = [&](int x, int y) { return grey.dark(x, y); };
    auto dotAt = [&](int x, int y) { return grey.dotAt(x, y); };
    int missing = 0, between = 0;
    for (int c = 0; c < kCount; ++c)
        for (int r = 0; r < kCount; ++r) {
            const int x = kFirst + c * kPitch, y = kFirst + r * kPitch;
            if (!dotAt(x, y) && missing++ < 5) ADD_FAILURE() << "no dot in column " << c << ", row " << r;
            between += dark(x + kPitch / 2, y) + dark(x, y + kPitch / 2);
        }
    EXPECT_EQ(between, 0);
    EXPECT_TRUE(dotAt(300, 2000));
    EXPECT_TRUE(dotAt(331, 2017));
    EXPECT_FALSE(dark(315, 2008));
    EXPECT_TRUE(dark(345, 2145));  // where the boxes overlap
    EXPECT_TRUE(dark(305, 2105));
    EXPECT_TRUE(dark(385, 2185));
    EXPECT_FALSE(dark(385, 2105));
    EXPECT_TRUE(dark(105, 105));   // the triangle
    EXPECT_TRUE(dark(1850, 790) && dark(1862, 790));  // the bars to their ends
    EXPECT_FALSE(dark(1856, 790) || dark(1850, 810));
    SetPrintOutputFolder("");
}

// A chart's dotted rows, each set dot by dot and closed by a tick line (so each row is a
// flush of its own), on two pages: every dot is there, nothing between them, and the rows
// that come again are written once, not as four lines a dot.
TEST(GdiPrinter, DottedRowsBetweenLinesAreDrawnDotForDotOnSmallPages) {
    if (!HavePoppler()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    testsupport::ScratchDir dir;
    HDC printer = StartPrinterPage(dir, "Rows");
    ASSERT_NE(printer, nullptr);
    const COLORREF black = RGB(0, 0, 0);
    HPEN pen = CreatePen(PS_SOLID, 1, black);
    SelectObject(printer, pen);
    // 150 dots a row at 23 or 24 pixels, as a millimetre rounds to 600-dpi pixels; 40 rows.
    constexpr int kLeft = 200, kTop = 300, kDots = 150, kRows = 40, kRowPitch = 40;
    auto dotX = [](int i) { return kLeft + i * 236 / 10; };
    for (int page = 0; page < 2; ++page) {
        if (page == 1) {
            ASSERT_GT(EndPage(printer), 0);
            ASSERT_GT(StartPage(printer), 0);
        }
        for (int r = 0; r < kRows; ++r) {
            const int y = kTop + r * kRowPitch;
            for (int i = 0; i < kDots; ++i) SetPixel(printer, dotX(i), y, black);
            MoveToEx(printer, kLeft - 40, y, nullptr);
            LineTo(printer, kLeft - 10, y);
        }
    }
    ASSERT_GT(EndPage(printer), 0);
    ASSERT_GT(EndDoc(printer), 0);
    DeleteDC(printer);
    DeleteObject(pen);

    const fs::path pdf = dir.path() / "Rows.pdf";
    // The 12,000 dots as rectangles of four lines took about 150 kB here.
    EXPECT_LT(fs::file_size(pdf), 20000u);
    const int width = kLeft + kDots * 24, height = kTop + kRows * kRowPitch;
    const GreyPage grey = RenderGrey(pdf, 2, width, height);
    ASSERT_EQ(grey.width, width);
    auto dark = [&](int x, int y) { return grey.dark(x, y); };
    auto dotAt = [&](int x, int y) { return grey.dotAt(x, y); };
    int missing = 0, between = 0;
    for (int r = 0; r < kRows; ++r)
        for (int i = 0; i < kDots; ++i) {
            const int x = dotX(i), y = kTop + r * kRowPitch;
            if (!dotAt(x, y) && missing++ < 5) ADD_FAILURE() << "no dot " << i << " in row " << r;
            between += dark(x + 11, y) + dark(x, y + kRowPitch / 2);
        }
    EXPECT_EQ(between, 0);
    EXPECT_TRUE(dark(kLeft - 25, kTop) && dark(kLeft - 25, kTop + (kRows - 1) * kRowPitch));  // the tick lines
    SetPrintOutputFolder("");
}

TEST(GdiPrinter, JobNamesNeverOverwriteAndAnAbortedJobLeavesNothing) {
    testsupport::ScratchDir dir;
    SetPrintOutputFolder(dir.str());
    for (int i = 0; i < 2; ++i) {
        HDC printer = CreateDC("", "PDF", "", nullptr);
        DOCINFO doc;
        doc.lpszDocName = "Report";
        ASSERT_GT(StartDoc(printer, &doc), 0);
        StartPage(printer);
        EndPage(printer);
        EndDoc(printer);
        DeleteDC(printer);
    }
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Report.pdf"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Report (2).pdf"));

    HDC printer = CreateDC("", "PDF", "", nullptr);
    DOCINFO doc;
    doc.lpszDocName = "Cancelled";
    ASSERT_GT(StartDoc(printer, &doc), 0);
    StartPage(printer);
    AbortDoc(printer);
    DeleteDC(printer);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2);
    SetPrintOutputFolder("");
}

}  // namespace
