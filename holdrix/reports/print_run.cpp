// ReportJobName, PrintReportPages
#include "holdrix/reports/print_run.h"

#include <ctime>
#include <filesystem>

#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/report_services.h"
#include "holdrix/review/painter_lock.h"

std::string ReportJobName() {
    if (!RecordDoc || !RecordDoc->path[0]) return "Holter report";
    std::string path = RecordDoc->path;
    for (char& c : path)
        if (c == '\\') c = '/';
    return std::filesystem::path(path).filename().string();
}

int PrintReportPages(REPORT_JOB* job, int zoom, const std::atomic<int>* cancel, const PRINT_RUN_HOOKS& hooks) {
    int printed = 0;
    for (int p = 0;; ++p) {
        if (cancel && cancel->load()) break;
        // Each page is counted and drawn under the painter lock: the UI thread may paint
        // panes meanwhile, with the same document and painter state. Every hook runs outside
        // it: a hook may wait for the UI thread (a dialog or status text set from here is
        // sent to it), which may be waiting for the lock to paint a pane.
        PRINT_PAGE_TYPE page;
        page.job = job;
        page.page = p;
        page.pageCount = 1;
        page.printTime = std::time(nullptr);
        int count = 0;
        {
            std::lock_guard<std::recursive_mutex> lock(PainterLock());
            PreviewPage = p;
            count = RenderReportPage(&page, nullptr, -1);
        }
        if (hooks.counted) hooks.counted(count);
        if (p < count) {
            if (hooks.printing) hooks.printing(p);
            bool recorded = false;
            {
                std::lock_guard<std::recursive_mutex> lock(PainterLock());
                recorded = RecordReportPage(&page, nullptr, 1, zoom) != 0;
            }
            if (recorded) ++printed;
            if (hooks.printed) hooks.printed(p);
        } else {
            std::lock_guard<std::recursive_mutex> lock(PainterLock());
            PreviewPage = count > 0 ? count - 1 : 0;
        }
        if (p >= count - 1) break;
    }
    return printed;
}
