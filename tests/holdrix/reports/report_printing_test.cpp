// The printer of the platform profile, the page's printer DC and the whole report printed as
// one job: one PDF with a page per report page, nothing left after a cancel, and the
// "Printer DC" message when the profile names no printer.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "holdrix/reports/print_page.h"
#include "holdrix/reports/print_run.h"
#include "holdrix/reports/report_services.h"
#include "report_fixture.h"

namespace {

namespace fs = std::filesystem;

// Drives report printing against real files under the fixture's root, then judges it by return
// values, job fields and what is left in the print folder. WinIni replaces the printer profile,
// and tests that do not call it rely on a usable profile from the fixture. A job runs in a fixed
// order: BeginReportJob, PrintReportPages, then EndReportJob, whose flag keeps the output or drops
// it. The two counters look at the folder afterwards, one for PDFs and one for leftovers of any
// kind.
class ReportPrintingTest : public reporttest::ReportFixture {
protected:
    void WinIni(const std::string& text) { testsupport::WriteWholeFile(Root() / "params" / "win.ini", text); }
    int PdfCount() const {
        int n = 0;
        std::error_code error;
        // With the error_code overload a folder that cannot be opened gives an end iterator, so
        // the count is 0 instead of an exception.
        for (const auto& e : fs::directory_iterator(PrintFolder(), error)) n += e.path().extension() == ".pdf";
        return n;
    }
    int FileCount() const {
        int n = 0;
        std::error_code error;
        // Counts regular files of any extension, so a partial file left under another name is
        // noticed too; .keep is the one exception.
        for (const auto& e : fs::directory_iterator(PrintFolder(), error)) n += e.is_regular_file() && e.path().filename() != ".keep";
        return n;
    }
};

TEST_F(ReportPrintingTest, DefaultPrinterFromTheProfile) {
    struct Case {
        const char* ini;
        bool printer;
        const char* device;
        const char* driver;
        const char* port;
        int dpi;
    } cases[] = {
        {"[windows]\ndevice=Holdrix PDF,pdf,..\\print\n", true, "Holdrix PDF", "pdf", "..\\print", 600},
        {"[windows]\ndevice=Office,winspool, ..\\out\nresolution=300\n", true, "Office", "winspool", "..\\out", 300},
        {"[windows]\ndevice=Office winspool ..\\out\n", false, "", "", "", 600},  // no comma after the name
        {"[windows]\ndevice=Office,winspool\n", false, "", "", "", 600},            // no folder
        {"[windows]\n", false, "", "", "", 600},
        {"", false, "", "", "", 600},
    };
    for (const Case& c : cases) {
        WinIni(c.ini);
        DEFAULT_PRINTER p;
        EXPECT_EQ(ReadDefaultPrinter(&p), c.printer) << c.ini;
        // Rows without a printer check the return value alone; their blank fields and 600 are
        // never compared.
        if (!c.printer) continue;
        EXPECT_EQ(p.device, c.device);
        EXPECT_EQ(p.driver, c.driver);
        EXPECT_EQ(p.port, c.port);
        EXPECT_EQ(p.dotsPerInch, c.dpi);
    }
}

TEST_F(ReportPrintingTest, PrintDotSizeFollowsServiceInformationAndA300DpiPrinter) {
    struct Case {
        int dpi;
        int serviceByte;  // -1: no service information file
        int dotSize;
    } cases[] = {{600, -1, 2}, {600, 3, 3}, {300, 3, 1}, {300, -1, 1}};
    for (const Case& c : cases) {
        WinIni("[windows]\ndevice=Holdrix PDF,pdf,..\\print\nresolution=" + std::to_string(c.dpi) + "\n");
        const fs::path info = Root() / "ih_codes" / "srvinf.v01";
        // Clears the file written by the case before; otherwise the last row (300, -1) would still
        // read the 3 of the third.
        fs::remove(info);
        if (c.serviceByte >= 0) {
            std::string bytes(688, '\0');
            // This byte sets the dot size: 3 gives 3 at 600 dpi, while a 300 dpi printer gives 1
            // whatever it holds. Without the file, 600 dpi gives 2.
            bytes[271] = static_cast<char>(c.serviceByte);
            testsupport::WriteWholeFile(info, bytes);
        }
        // Reset for each case, as the last two rows both expect 1 and a stale value would pass.
        doc_.printDotSize = 0;
        PRINT_PAGE_TYPE page;
        // Pages count from 0 here and from 1 in the document name, so 2 becomes "page: 3."
        page.page = 2;
        ASSERT_EQ(OpenPrinterDC(&page, 0), 1);
        EXPECT_EQ(page.printerDpiX, c.dpi);
        EXPECT_EQ(doc_.printDotSize, c.dotSize) << c.dpi << " " << c.serviceByte;
        EXPECT_STREQ(page.docName, "Holter page: 3.");
        ClosePrinterDC(&page, 0);
        EXPECT_EQ(page.printerDc, nullptr);
    }
    EXPECT_EQ(FileCount(), 0);  // no job was started
}

TEST_F(ReportPrintingTest, WholeReportIsOneJobWithAPagePerReportPage) {
    PrintOptions.currentSet = 2;
    REPORT_JOB job;
    ASSERT_EQ(BeginReportJob(&job, ReportJobName().c_str()), 1);
    int counted = 0;
    PRINT_RUN_HOOKS hooks;
    // Static, so the lambda can write it without a capture.
    static int lastCount;
    hooks.counted = [](int n) { lastCount = n; };
    EXPECT_EQ(PrintReportPages(&job, 40, nullptr, hooks), 4);
    counted = lastCount;
    EXPECT_EQ(counted, 4);
    ASSERT_EQ(EndReportJob(&job, true), 1);
    EXPECT_EQ(job.file, (PrintFolder() / "119.X00.pdf").string());
    EXPECT_EQ(PdfCount(), 1);
    // Together with the PDF count of 1, this shows that the PDF is the only file left.
    EXPECT_EQ(FileCount(), 1);
    int exitCode = 0;
    const std::string info = testsupport::RunCommand("pdfinfo '" + job.file + "'", &exitCode);
    ASSERT_EQ(exitCode, 0) << info;
    // The newline after the 4 keeps a count such as 40 from matching.
    EXPECT_NE(info.find("Pages:           4\n"), std::string::npos) << info;
    // Extracts the fourth page alone to standard output, so the texts below cannot come from an
    // earlier page.
    const std::string last = testsupport::RunCommand("pdftotext -f 4 -l 4 '" + job.file + "' -", &exitCode);
    EXPECT_NE(last.find("Page 4 of 4"), std::string::npos) << last;
    EXPECT_NE(last.find("patient: Kovacs Janos"), std::string::npos) << last;
}

TEST_F(ReportPrintingTest, CancelledJobLeavesNoPdf) {
    PrintOptions.currentSet = 2;
    REPORT_JOB job;
    ASSERT_EQ(BeginReportJob(&job, "Cancelled"), 1);
    std::atomic<int> cancel{0};
    // The lambda captures nothing, so it reaches the local flag through this static pointer, which
    // must be set before the run.
    static std::atomic<int>* cancelAfterTwo;
    cancelAfterTwo = &cancel;
    PRINT_RUN_HOOKS hooks;
    hooks.printed = [](int page) {
        // The hook gets a page index from 0: the flag goes up after the second page, so the run
        // returns 2 where the full report has 4.
        if (page == 1) *cancelAfterTwo = 1;
    };
    EXPECT_EQ(PrintReportPages(&job, 40, &cancel, hooks), 2);
    EXPECT_EQ(EndReportJob(&job, false), 0);
    // Counts every file, not just PDFs, so an unfinished file under another name would fail as
    // well.
    EXPECT_EQ(FileCount(), 0);
}

TEST_F(ReportPrintingTest, NoPrinterShowsPrinterDcOnce) {
    WinIni("[windows]\n");
    REPORT_JOB job;
    EXPECT_EQ(BeginReportJob(&job, "Report"), 0);
    auto boxes = plat::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // What is missing and where it is set: the profile's path and the line it needs.
    EXPECT_EQ(boxes[0].text.rfind("Printer DC\nNo printer is set up: the [windows] section of \"", 0), 0u)
        << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("win.ini\" must name one in a line device=NAME,DRIVER,FOLDER"), std::string::npos)
        << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("it has no such line."), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].caption, "ERROR");
    PRINT_PAGE_TYPE page;
    EXPECT_EQ(RecordReportPage(&page, nullptr, 1, 40), 0);
    // The boxes shown earlier were already taken, so this one comes from RecordReportPage, which
    // fails on its own without a job.
    EXPECT_EQ(plat::TakeShownMessageBoxes().size(), 1u);
    EXPECT_FALSE(fs::exists(PrintFolder() / "Report.pdf"));
}

// Without the profile at all the box says the file is missing, by its name, not that it
// lacks the line.
TEST_F(ReportPrintingTest, NoPrinterProfileIsSaidMissing) {
    fs::remove(Root() / "params" / "win.ini");
    REPORT_JOB job;
    EXPECT_EQ(BeginReportJob(&job, "Report"), 0);
    auto boxes = plat::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Printer DC\nNo printer is set up: the file \""), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("win.ini\" is missing; its [windows] section must name one in a line device="),
              std::string::npos)
        << boxes[0].text;
    // Keeps the two messages apart: this wording belongs to a profile that exists but has no
    // device line.
    EXPECT_EQ(boxes[0].text.find("no such line"), std::string::npos) << boxes[0].text;
    EXPECT_FALSE(fs::exists(PrintFolder() / "Report.pdf"));
}

}  // namespace
