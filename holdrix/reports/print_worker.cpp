// PrintReport, the print worker, PrintPatientDataPage, PrintDiaryPage
#include "holdrix/reports/print_worker.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <string>

#include "holdrix/base/frame_state.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/message_box.h"
#include "holdrix/base/progress_bars.h"
#include "holdrix/base/run_outcome.h"
#include "holdrix/base/status_line.h"
#include "holdrix/recordings/code_lists.h"
#include "holdrix/recordings/print_page_list.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/print_options.h"
#include "holdrix/reports/print_page.h"
#include "holdrix/reports/print_preview.h"
#include "holdrix/reports/print_progress_dialog.h"
#include "holdrix/reports/print_run.h"
#include "holdrix/reports/report_pages.h"
#include "holdrix/reports/report_services.h"
#include "holdrix/resources/resource_ids.h"
#include "holdrix/review/painter_lock.h"
#include "platform/gdi/printer.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/thread.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

namespace {

// How long the worker waits for its dialog to come up, and for it to go once the worker
// closed it. Each side wakes the other at once; this only bounds the wait for a UI thread
// that never gets there.
constexpr int kHandshakeTimeoutMs = 21 * 100;
constexpr int kStrPrintingPage = 76;
constexpr int kStrPageReady = 183;  // "The %d. page ready."
constexpr int kStrReportPages = 207;

// Set by the worker when a report it was not asked to stop left no PDF (the job could not be
// opened, or the file could not be written: a full or unwritable print folder).
std::atomic<bool> g_printFailed{false};

void SetDialogItem(int item, int stringId, int value) {
    plat::HWND dialog = PrintJob.dialog;
    if (!dialog) return;
    char text[200];
    std::snprintf(text, sizeof text, LoadLangString(stringId), value);
    plat::SetDlgItemText(dialog, item, text);
}

// "Printing %d. page." in item 1 of the status line, set by the thread that paints the line.
void ShowPrintingPage(int page) {
    char text[64];
    std::snprintf(text, sizeof text, LoadLangString(kStrPrintingPage), page + 1);
    if (StatusLine && StatusLine->window)
        plat::SendMessage(StatusLine->window, plat::WM_SETTEXT, 1, reinterpret_cast<plat::LPARAM>(text));
}

// The worker: waits for its dialog, prints the pages into one job, ends the job (aborted
// when cancelled) and closes the dialog.
std::uint32_t PrintWorker(plat::Thread& self) {
    plat::WaitUntil([&] { return PrintJob.dialogUp || self.CancelRequested(); }, kHandshakeTimeoutMs);
    PrintJob.state = 1;
    REPORT_JOB job;
    g_printFailed = true;  // until a PDF is kept or the operator stops the run
    if (BeginReportJob(&job, ReportJobName().c_str())) {
        PRINT_RUN_HOOKS hooks;
        hooks.counted = [](int count) { SetDialogItem(IDC_PRINT_TEXT_1, kStrReportPages, count); };
        hooks.printing = ShowPrintingPage;
        hooks.printed = [](int page) { SetDialogItem(IDC_PRINT_TEXT_2, kStrPageReady, page + 1); };
        const int pages = PrintReportPages(&job, PreviewView.currentZoom, &PrintJob.cancel, hooks);
        const bool whole = !self.CancelRequested() && !PrintJob.cancel && pages > 0;
        const int kept = EndReportJob(&job, whole);
        g_printFailed = !kept && !self.CancelRequested() && !PrintJob.cancel;
        PrintJob.pagesPrinted = whole ? pages : 0;
        PrintJob.file = job.file;
    }
    PrintJob.state = 2;
    PreviewPage = 0;
    if (plat::HWND dialog = PrintJob.dialog) plat::PostMessage(dialog, plat::WM_COMMAND, plat::IDOK, 0);
    plat::WaitUntil([&] { return !PrintJob.dialogUp || self.CancelRequested(); }, kHandshakeTimeoutMs);
    return 0;
}

// Item 1 of the status line as it was before a print: "Printing %d. page." stands there only
// while the print runs, and the line shows again what it showed when the print ends (done,
// failed or cancelled).
class PrintStatusKept {
public:
    PrintStatusKept() {
        const char* text = GetStatusItemText(1);
        kept_ = text ? text : "";
    }
    ~PrintStatusKept() { SetStatusItem(1, kept_.c_str()); }
    PrintStatusKept(const PrintStatusKept&) = delete;
    PrintStatusKept& operator=(const PrintStatusKept&) = delete;

private:
    std::string kept_;
};

// A print that left no PDF: said in a box and the journal, and the run did not do its job.
void SayPrintFailed() {
    WriteJournal("  -> REPORT_PRINT <FAILED>");
    const std::string folder = plat::GetPrintOutputFolder();
    const std::string text = "The report could not be printed: no PDF was written to the print folder" +
                             (folder.empty() ? std::string() : " \"" + folder + "\"") + ".";
    ShowMessageBox(MainWindow, text.c_str(), "ERROR", 0);
    NoteRunFailure();
}

int PrintAllPages() {
    const bool xForm = !IsDForm(RecordDoc);
    if (xForm && PrintOptionsUseDefaultList()) PrintListSelectDefault();
    const int count = RenderReportPage(nullptr, nullptr, -1);
    char question[64];
    std::snprintf(question, sizeof question, "Print all (%d) the pages ?", count);
    if (ShowMessageBox(MainWindow, question, "PRINT", 1) != 1) {
        RecordDoc->previewState = 0;
        if (xForm) PrintListSelectEdited();
        return 1;
    }
    RecordDoc->previewState = 1;
    const PrintStatusKept status;
    PrintJob.dialog = nullptr;
    PrintJob.dialogUp = 0;
    PrintJob.state = 0;
    PrintJob.cancel = 0;
    PrintJob.pagesPrinted = 0;
    PrintJob.file.clear();
    {
        plat::Thread worker(PrintWorker);
        worker.Resume();
        RunDialog(ProgramInstance, IDD_PRINT_PROGRESS, MainWindow, PrintProgressDlgProc);
        // A dialog ended by Cancel (or by the loop) leaves the worker running: it is asked
        // to stop between pages and the UI thread waits for it, still taking sends.
        PrintJob.cancel = 1;
        worker.RequestCancel();
        plat::WaitHandlingSends([&] { return worker.Finished(); });
        worker.Join();
    }
    if (g_printFailed) SayPrintFailed();
    PrintJob.dialog = nullptr;
    PrintJob.dialogUp = 0;
    if (xForm) PrintListSelectEdited();
    RecordDoc->previewState = 0;
    return 0;
}

int PrintCurrentPage() {
    RecordDoc->previewState = 1;
    if (ShowMessageBox(MainWindow, "Print the current page ?", "PRINT", 1) != 1) return 1;
    PRINT_PAGE_TYPE page;
    CreatePrintPage(&page, 0);
    bool printed = false;
    bool failed = false;
    const PrintStatusKept status;
    if (PreviewPage < RenderReportPage(nullptr, nullptr, -1)) {
        char text[64];
        std::snprintf(text, sizeof text, LoadLangString(kStrPrintingPage), PreviewPage + 1);
        SetStatusItem(1, text);
        std::lock_guard<std::recursive_mutex> lock(PainterLock());
        const int recorded = RecordReportPage(&page, nullptr, 1, PreviewView.currentZoom);
        printed = recorded == 1 && page.pageCount > PreviewPage;
        failed = recorded != 1;
    }
    if (failed) SayPrintFailed();
    // Said only when a page went to the printer.
    if (printed) ShowMessageBox(MainWindow, "Printing done.", "PRINT", 0);
    return 1;
}

// One form page as a job of its own.
int PrintFormPage(PAGE_DRAWER draw) {
    PRINT_PAGE_TYPE page;
    CreatePrintPage(&page, 0);
    int recorded = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(PainterLock());
        recorded = RecordPage(&page, nullptr, 1, page.zoom, draw);
    }
    if (recorded != 1) {
        SayPrintFailed();
        return 0;
    }
    ShowMessageBox(MainWindow, "Printing done.", "PRINT", 0);
    return 1;
}

}  // namespace

int PrintReport(int all) {
    if (!RecordDoc) return 1;
    return all ? PrintAllPages() : PrintCurrentPage();
}

// The form loads the code lists for itself only when its caller holds none: the admission
// menu that prints it keeps its own lists for the roads after the print.
int PrintPatientDataPage() {
    return PrintFormPage([](PRINT_PAGE_TYPE* page, plat::HWND window, plat::HDC dc) {
        return DrawAdmissionForm(page, window, dc, GetCodeListHead() ? 0 : 1);
    });
}

int PrintDiaryPage() {
    return PrintFormPage([](PRINT_PAGE_TYPE*, plat::HWND window, plat::HDC dc) { return DrawDiaryForm(window, dc, 0); });
}
