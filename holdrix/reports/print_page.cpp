// The printer of the report and the recording of one page.
//   ReadDefaultPrinter, BeginReportJob, EndReportJob, OpenPrinterDC, ClosePrinterDC,
//   DrawReportPage, RecordPage, RecordReportPage, DrawPreviewPaper
#include "holdrix/reports/print_page.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "holdrix/base/file_layer.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/page_primitives.h"
#include "holdrix/base/settings.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/page_header.h"
#include "holdrix/reports/report_services.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/printer.h"
#include "platform/gdi/window_paint.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/ui/system_message_box.h"
#include "platform/ui/window.h"

namespace {

// Opens the default printer, records one page into a metafile and plays it on the printer or into
// the preview window. RecordPage is the main path: OpenPrinterDC, the drawer, CloseMetaFile,
// playback, then ClosePrinterDC. The preview takes this path too, so it needs a printer DC as
// well, though it starts no job. A page with a job set borrows that job's DC between
// BeginReportJob and EndReportJob; without one it owns its DC, and ClosePrinterDC deletes it.
constexpr int kStrHolterPage = 77;
constexpr int kDeviceTextSize = 121;  // "device" holds at most 120 characters
constexpr int kDefaultDotSize = 2;
constexpr int kServiceInfoSize = 688;
constexpr int kServiceDotSizeByte = 271;
constexpr int kUnitsPerInch = 2540;

// The next token after a device name: separated by commas or blanks, as the profile's
// device line is read.
std::string NextToken(const std::string& text, std::size_t* at) {
    // Runs of separators count as one, so an empty field is skipped rather than returned: from the
    // first comma of "NAME,,out" the first call gives "out" and the next gives "". On return *at
    // stands on the separator after the token, or at the end of the text, ready for the next call.
    std::size_t from = text.find_first_not_of(", ", *at);
    if (from == std::string::npos) {
        *at = text.size();
        return "";
    }
    std::size_t to = text.find_first_of(", ", from);
    if (to == std::string::npos) to = text.size();
    *at = to;
    return text.substr(from, to - from);
}

// A printer DC for the profile's default printer: its PDFs go to the printer's folder,
// made when missing. Null when there is no printer, with what the operator must know of it
// in *why.
plat::HDC CreateDefaultPrinterDC(std::string* why) {
    DEFAULT_PRINTER printer;
    if (!ReadDefaultPrinter(&printer)) {
        char device[kDeviceTextSize];
        // Read again with an empty default, so that the message can quote the line as it stands or
        // say that there is none; ReadDefaultPrinter's own default of commas would hide that
        // difference.
        plat::GetProfileString("windows", "device", "", device, sizeof device, plat::SystemProfile());
        const std::string profile = plat::NativePath(plat::SystemProfile());
        const std::string line = " must name one in a line device=NAME,DRIVER,FOLDER (FOLDER: where its PDF files go)";
        std::error_code error;
        if (!std::filesystem::is_regular_file(profile, error))
            *why = "No printer is set up: the file \"" + profile + "\" is missing; its [windows] section" + line + ".";
        else
            *why = "No printer is set up: the [windows] section of \"" + profile + "\"" + line + "; " +
                   (device[0] ? "it reads device=" + std::string(device) + "." : "it has no such line.");
        return nullptr;
    }
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(plat::NativePath(printer.port), error);
    if (!error) std::filesystem::create_directories(folder, error);
    // create_directories also returns false for a folder that exists already, so its result is not
    // used: the error code and is_directory decide. "not a folder" is said when no error was
    // reported but the path is something else.
    if (error || !std::filesystem::is_directory(folder)) {
        *why = "The printer's folder \"" + printer.port + "\" cannot be made (" +
               (error ? error.message() : std::string("not a folder")) + ").";
        return nullptr;
    }
    plat::SetPrintOutputFolder(folder.lexically_normal().string());
    plat::SetPrinterResolution(printer.dotsPerInch);
    plat::HDC dc = plat::CreateDC(printer.driver.c_str(), printer.device.c_str(), printer.port.c_str(), nullptr);
    if (!dc) *why = "The printer \"" + printer.device + "\" cannot be opened.";
    return dc;
}

// Said when a print is asked for and there is no printer (never before: a station without
// one works on).
void ShowNoPrinter(const std::string& why) { plat::SystemMessageBox("Printer DC\n" + why, "ERROR"); }

// The strip grid's dot radius on this printer: 2, or the service information's byte 271,
// and 1 on a 300 x 300 dpi printer.
void SetPrintDotSize(int dpiX, int dpiY) {
    // The size is stored in the open document, so without one there is nothing to set.
    if (!RecordDoc) return;
    int size = kDefaultDotSize;
    if (Settings) {
        std::string path = std::string(Settings->CorventaPath) + "ih_codes\\srvinf.v01";
        if (FileHandle f = FileOpen(path.c_str(), "rb")) {
            std::uint8_t info[kServiceInfoSize];
            // Byte 271 is filled only when at least 272 bytes were read. A shorter file leaves the
            // size at 2 and the unfilled part of the buffer unread.
            if (FileRead(info, 1, sizeof info, f) > kServiceDotSizeByte) size = info[kServiceDotSizeByte];
            FileClose(f);
        }
    }
    // Comes after the file, so that it overrides the byte found there; both resolutions must be
    // 300.
    if (dpiX == 300 && dpiY == 300) size = 1;
    RecordDoc->printDotSize = size;
}

// Pages count from 0 and names from 1: page 0 becomes "Holter page: 1." when the language library
// has no format of its own. A longer text is cut to fit docName with its terminator.
void FormatDocName(PRINT_PAGE_TYPE* page) {
    const char* format = LoadLangString(kStrHolterPage);
    if (!format || !*format) format = "Holter page: %d.";
    std::snprintf(page->docName, sizeof page->docName, format, page->page + 1);
}

}  // namespace

// The name runs to the first comma and may hold blanks: "Office Laser,PDF,out" gives "Office
// Laser", "PDF" and "out". A missing line reads as ",,,", whose comma at 0 takes the same exit as
// an empty name and leaves *out untouched. When the driver or folder is missing, *out has already
// been partly filled, so use it only after true.
bool ReadDefaultPrinter(DEFAULT_PRINTER* out) {
    const std::string profile = plat::SystemProfile();
    char device[kDeviceTextSize];
    plat::GetProfileString("windows", "device", ",,,", device, sizeof device, profile);
    const std::string text = device;
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos || comma == 0) return false;
    out->device = text.substr(0, comma);
    std::size_t at = comma;
    out->driver = NextToken(text, &at);
    out->port = NextToken(text, &at);
    out->dotsPerInch = plat::GetProfileInt("windows", "resolution", 600, profile);
    return !out->driver.empty() && !out->port.empty();
}

// Starts the document but no page; OpenPrinterDC starts one for each report page. The caller must
// finish a job that returned 1 with EndReportJob, which also deletes the DC.
int BeginReportJob(REPORT_JOB* job, const char* name) {
    *job = REPORT_JOB{};
    std::string why;
    job->dc = CreateDefaultPrinterDC(&why);
    plat::DOCINFO info;
    info.lpszDocName = name;
    if (job->dc && plat::StartDoc(job->dc, &info) > 0) {
        job->dpiX = plat::GetDeviceCaps(job->dc, plat::LOGPIXELSX);
        job->dpiY = plat::GetDeviceCaps(job->dc, plat::LOGPIXELSY);
        return 1;
    }
    // A printer whose folder would not take the job is told by the caller, naming the folder.
    if (job->dc)
        plat::DeleteDC(job->dc);
    else
        ShowNoPrinter(why);
    // A null DC marks the job as not open: OpenPrinterDC then refuses its pages and EndReportJob
    // returns 0 at once.
    job->dc = nullptr;
    return 0;
}

int EndReportJob(REPORT_JOB* job, bool keep) {
    if (!job->dc) return 0;
    int kept = 0;
    // The order of the tests matters: EndDoc runs only for a job to be kept that has at least one
    // finished page. A job without pages, or one whose EndDoc fails, goes to AbortDoc instead.
    if (keep && job->pagesPrinted > 0 && plat::EndDoc(job->dc) > 0) {
        kept = 1;
        job->file = plat::LastPrintedFile();
    } else {
        plat::AbortDoc(job->dc);
    }
    plat::DeleteDC(job->dc);
    job->dc = nullptr;
    return kept;
}

int OpenPrinterDC(PRINT_PAGE_TYPE* page, int startJob) {
    if (page->job) {
        if (!page->job->dc) return 0;
        // Borrowed from the job, whose document is already started, so only StartPage is needed
        // below. On failure the pointer is cleared but the DC is not deleted, as it still belongs
        // to the job.
        page->printerDc = page->job->dc;
        page->printerDpiX = page->job->dpiX;
        page->printerDpiY = page->job->dpiY;
        FormatDocName(page);
        if (startJob && plat::StartPage(page->printerDc) <= 0) {
            page->printerDc = nullptr;
            return 0;
        }
        SetPrintDotSize(page->printerDpiX, page->printerDpiY);
        return 1;
    }
    std::string why;
    plat::HDC dc = CreateDefaultPrinterDC(&why);
    if (!dc) {
        ShowNoPrinter(why);
        return 0;
    }
    page->printerDc = dc;
    page->printerDpiX = plat::GetDeviceCaps(dc, plat::LOGPIXELSX);
    page->printerDpiY = plat::GetDeviceCaps(dc, plat::LOGPIXELSY);
    FormatDocName(page);
    // A page without a report job is a document of its own, so StartDoc and StartPage both happen
    // here and ClosePrinterDC ends both. With startJob 0 the DC serves for its resolutions alone.
    if (startJob) {
        plat::DOCINFO info;
        info.lpszDocName = page->docName;
        if (plat::StartDoc(dc, &info) <= 0 || plat::StartPage(dc) <= 0) {
            // The printer is there; its folder would not take the job (told by the caller).
            plat::DeleteDC(dc);
            page->printerDc = nullptr;
            return 0;
        }
    }
    SetPrintDotSize(page->printerDpiX, page->printerDpiY);
    return 1;
}

int ClosePrinterDC(PRINT_PAGE_TYPE* page, int endJob) {
    int ended = 1;
    if (page->printerDc) {
        if (page->job) {
            // Counts the page once EndPage has worked; EndReportJob keeps the PDF on the strength
            // of this count. The DC stays open for the job's next page.
            if (endJob && plat::EndPage(page->printerDc) > 0) ++page->job->pagesPrinted;
        } else {
            if (endJob) {
                plat::EndPage(page->printerDc);
                // A full or unwritable print folder leaves no PDF: told to the caller.
                if (plat::EndDoc(page->printerDc) <= 0) ended = 0;
            }
            plat::DeleteDC(page->printerDc);
        }
    }
    // Done with or without a printer DC. Both handles are then cleared, so a second call finds
    // nothing left to delete.
    if (page->metafile) plat::DeleteMetaFile(page->metafile);
    page->metafile = nullptr;
    page->printerDc = nullptr;
    return ended;
}

// The first rendering has no DC and page -1: it counts the pages and draws nothing. Pages run from
// 0, so in a report of 3 pages page 2 is the last one drawn, and page 3 returns 0 before the
// patient name is taken.
int DrawReportPage(PRINT_PAGE_TYPE* page, plat::HWND window, plat::HDC dc) {
    page->pageCount = RenderReportPage(page, nullptr, -1);
    if (page->page >= page->pageCount) return 0;
    // Every page names the open record's patient in its header.
    TakeReportPatientName(RecordDoc);
    RenderReportPage(page, dc, page->page, window);
    return 1;
}

int RecordReportPage(PRINT_PAGE_TYPE* page, plat::HWND preview, int print, int zoom) {
    return RecordPage(page, preview, print, zoom, DrawReportPage);
}

// The drawer works in page units on the metafile DC; the scale is applied at playback, so one
// drawing serves printer and preview at any zoom. Every exit after OpenPrinterDC has succeeded
// must pass through ClosePrinterDC, which frees the metafile and ends the page.
int RecordPage(PRINT_PAGE_TYPE* page, plat::HWND preview, int print, int zoom, PAGE_DRAWER draw) {
    page->zoom = zoom;
    if (!OpenPrinterDC(page, print)) return 0;
    page->metaDc = plat::CreateMetaFile(nullptr);
    if (!page->metaDc) {
        plat::SystemMessageBox("Printer CreateMetaFile", "ERROR");
        ClosePrinterDC(page, print);
        return 0;
    }
    plat::HDC window = nullptr;
    if (!print) {
        window = plat::GetDC(preview);
        plat::SetWindowOrgEx(window, 0, 0, nullptr);
        plat::RECT client{};
        plat::GetClientRect(preview, &client);
        plat::SelectObject(window, GetBrushByColor(ReportColor(60)));
        plat::SelectObject(window, GetPenByColor(ReportColor(78)));
        // Fills the window in client pixels, so it must come before the switch to MM_ANISOTROPIC.
        plat::Rectangle(window, client.left, client.top, client.right, client.bottom);
        plat::SetMapMode(window, plat::MM_ANISOTROPIC);
        page->previewDpiX = page->previewDpiY = kPreviewDpi;
    }
    draw(page, preview, page->metaDc);
    // Closing turns the recording into a playable handle and ends the metafile DC, hence the null
    // that follows.
    page->metafile = plat::CloseMetaFile(page->metaDc);
    page->metaDc = nullptr;
    if (print) {
        plat::HDC dc = page->printerDc;
        // The mode comes first, because GDI ignores extents set in a fixed mode. 2540 units then
        // span one inch, which makes a unit 0.01 mm: 21000 units at 600 dpi cover about 4961
        // pixels.
        plat::SetMapMode(dc, plat::MM_ANISOTROPIC);
        plat::SetWindowOrgEx(dc, 0, 0, nullptr);
        plat::SetViewportExtEx(dc, page->printerDpiX, page->printerDpiY, nullptr);
        plat::SetWindowExtEx(dc, kUnitsPerInch, kUnitsPerInch, nullptr);
        plat::PlayMetaFile(dc, page->metafile);
    } else {
        plat::SetWindowOrgEx(window, page->originX, page->originY, nullptr);
        // Pixels per inch at this zoom, rounded down: 38 at 40 percent, 96 at 100, 230 at 240.
        const int extent = kPreviewDpi * zoom / 100;
        plat::SetViewportExtEx(window, extent, extent, nullptr);
        plat::SetWindowExtEx(window, kUnitsPerInch, kUnitsPerInch, nullptr);
        DrawPreviewPaper(window);
        plat::PlayMetaFile(window, page->metafile);
        // The next preview resets the origin but not the map mode before it fills the window in
        // pixels, so the DC goes back in MM_TEXT.
        plat::SetMapMode(window, plat::MM_TEXT);
        plat::SetWindowOrgEx(window, 0, 0, nullptr);
        plat::ReleaseDC(preview, window);
    }
    return ClosePrinterDC(page, print);
}

// The shadow is drawn first and the sheet over it, which leaves a strip 5 mm wide (500 units) at
// the right and bottom edges. The DC must already have the page-unit mapping that RecordPage sets.
void DrawPreviewPaper(plat::HDC dc) {
    const plat::COLORREF shadow = ReportColor(79);
    plat::SelectObject(dc, GetPenByColor(shadow));
    plat::SelectObject(dc, GetBrushByColor(shadow));
    plat::Rectangle(dc, 500, 500, (kPaperWidthMm + 5) * kPageUnitsPerMm, (kPaperHeightMm + 5) * kPageUnitsPerMm);
    plat::SelectObject(dc, GetPenByColor(ReportColor(77)));
    plat::SelectObject(dc, GetBrushByColor(ReportColor(78)));
    plat::Rectangle(dc, 0, 0, kPaperWidthMm * kPageUnitsPerMm, kPaperHeightMm * kPageUnitsPerMm);
}
