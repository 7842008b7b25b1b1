// The trend page (page kind 2) and the pacemaker trend page (page kind 10): whole-recording
// trends as stacked panels drawn by the trend painters into rectangles of the page.
//   kTrendPagePanels / kPacemakerPagePanels   the panels in order
//   DrawTrendPage / DrawPacemakerTrendPage
#include "holdrix/reports/trend_pages.h"

#include <string>

#include "holdrix/reports/report_page_parts.h"
#include "holdrix/reports/report_pages.h"
#include "holdrix/review/panel_geometry.h"
#include "platform/gdi/dc.h"

namespace {

constexpr int kStrTrends = 22;
constexpr int kStrPacemakerTrends = 236;

void DrawPanels(PRINT_PAGE_TYPE* page, plat::HDC dc, int titleId, const PAGE_TREND_PANEL* panels, int count,
                const char* secondLine) {
    DrawBodyHeader(page, dc);
    DrawTitleBox(dc, 20, titleId);
    BorrowedPane pane;
    PanelGeom.textHeight = 200;
    // Texts on paper leave what lies under them: a label's background would cut into the
    // label above it where the logarithmic axis sets its labels close.
    plat::SetBkMode(dc, plat::TRANSPARENT);
    for (int i = 0; i < count; ++i) {
        const PAGE_TREND_PANEL& p = panels[i];
        DrawTrendPanel(dc, pane, p.panel);
        if (secondLine) {
            DrawCaption(dc, kFontPrnHead1, 16, p.panel.plotTop, p.caption);
            DrawCaption(dc, kFontPrnHead1, 16, p.panel.plotTop + 2.8, secondLine);
        } else {
            // The name and its unit on two lines, so that the caption stays clear of the
            // value labels at the plot's top left.
            const std::string caption = p.caption;
            const std::size_t unit = caption.find('[');
            const std::size_t nameEnd = caption.find_last_not_of(' ', unit == 0 ? 0 : unit - 1);
            DrawCaption(dc, kFontPrnHead1, 16, p.panel.plotTop, caption.substr(0, nameEnd + 1).c_str());
            if (unit != std::string::npos)
                DrawCaption(dc, kFontPrnHead1, 16, p.panel.plotTop + 2.8, caption.substr(unit).c_str());
        }
    }
}

}  // namespace

const PAGE_TREND_PANEL kTrendPagePanels[kTrendPagePanelCount] = {
    {{28, 62, 34, 30, 190, 59, 6, false}, "HR [BPM]"},
    {{64, 93, 34, 66, 190, 90, 7, false}, "VES [BPM]"},
    {{95, 124, 34, 97, 190, 121, 8, false}, "SVES [BPM]"},
    {{126, 151, 34, 128, 190, 148, 9, false}, "Pacem.[BPM]"},
    {{153, 178, 34, 155, 190, 175, 18, true}, "SDNN [ms]"},
    {{180, 205, 34, 182, 190, 202, 10, false}, "ST1 [uV]"},
    {{207, 232, 34, 209, 190, 229, 11, false}, "ST2 [uV]"},
    {{234, 259, 34, 236, 190, 256, 12, false}, "ST3 [uV]"},
};

const PAGE_TREND_PANEL kPacemakerPagePanels[kPacemakerPagePanelCount] = {
    {{28, 74, 34, 30, 190, 71, 6, false}, "HR "},
    {{76, 120, 34, 78, 190, 117, 54, false}, "V-spike"},
    {{122, 166, 34, 124, 190, 163, 55, false}, "A-spike"},
    {{168, 212, 34, 170, 190, 209, 56, false}, "?-spike"},
    {{214, 258, 34, 216, 190, 255, 57, false}, "artefact"},
};

void DrawTrendPage(PRINT_PAGE_TYPE* page, plat::HWND, plat::HDC dc) {
    DrawPanels(page, dc, kStrTrends, kTrendPagePanels, kTrendPagePanelCount, nullptr);
}

void DrawPacemakerTrendPage(PRINT_PAGE_TYPE* page, plat::HWND, plat::HDC dc) {
    DrawPanels(page, dc, kStrPacemakerTrends, kPacemakerPagePanels, kPacemakerPagePanelCount, "[BPM]");
}
