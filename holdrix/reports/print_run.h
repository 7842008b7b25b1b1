// The whole report printed into one job: the loop that the print worker runs and that
// hx-report runs headless.
//   PRINT_RUN_HOOKS     what the loop reports on the way (the dialog's items, the status line)
//   ReportJobName       the job's name: the recording's file name
//   PrintReportPages    pages 0, 1, ... into the job, the report counted again before each
//                       page, each page under the painter lock; stops between pages when
//                       cancel is set. Returns pages printed.
#pragma once

#include <atomic>
#include <string>

#include "holdrix/reports/print_page.h"

struct PRINT_RUN_HOOKS {
    void (*counted)(int pageCount) = nullptr;  // before each page: the report's count now
    void (*printing)(int page) = nullptr;      // page (from 0) about to be printed
    void (*printed)(int page) = nullptr;       // page printed
};

std::string ReportJobName();
int PrintReportPages(REPORT_JOB* job, int zoom, const std::atomic<int>* cancel, const PRINT_RUN_HOOKS& hooks);
