// The panels of the trend and pacemaker trend pages (the pages are declared with the other
// bodies in report_pages.h).
//   PAGE_TREND_PANEL / kTrendPagePanels / kPacemakerPagePanels
#pragma once

#include "holdrix/reports/report_page_parts.h"

struct PAGE_TREND_PANEL {
    TREND_PANEL panel;
    const char* caption;
};

constexpr int kTrendPagePanelCount = 8;
constexpr int kPacemakerPagePanelCount = 5;
extern const PAGE_TREND_PANEL kTrendPagePanels[kTrendPagePanelCount];
extern const PAGE_TREND_PANEL kPacemakerPagePanels[kPacemakerPagePanelCount];
