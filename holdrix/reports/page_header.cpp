// ReportPatientName, DrawPageHeader, DrawLogoHeader, TakeReportPatientName, ReportIdNumbers
#include "holdrix/reports/page_header.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "holdrix/base/ansi_text.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/page_primitives.h"
#include "holdrix/base/settings.h"
#include "holdrix/reports/print_options.h"
#include "holdrix/review/view_services.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"

// Draws the frame around a report page: the logo box with institute and patient at the top, and
// the identification numbers, print time and page count at the bottom. The patient's name is not
// read while drawing but taken from this shared buffer, so TakeReportPatientName has to run for
// the record before DrawPageHeader. The identification numbers, in contrast, are read from the
// open record at each call. DrawLogoHeader shares the box and logo but needs neither record nor
// name.
char ReportPatientName[kReportPatientNameSize] = {};

namespace {

constexpr unsigned kCentreBaseline = plat::TA_CENTER | plat::TA_BASELINE;  // 30
constexpr unsigned kRightBaseline = plat::TA_RIGHT | plat::TA_BASELINE;    // 26
// Left alignment is the zero flag in GDI, so the baseline flag alone is enough.
constexpr unsigned kLeftBaseline = plat::TA_BASELINE;                      // 24

constexpr int kStrMid = 2;
constexpr int kStrPrintedIn = 3;
constexpr int kStrPageOf = 4;
constexpr int kStrPatient = 152;
constexpr int kColorInk = 77;
constexpr int kColorPaper = 78;
constexpr int kColorLogoEye = 32;

// A null object leaves the DC's current one selected, so drawing goes on with the previous pen,
// brush or font.
void Select(plat::HDC dc, plat::HGDIOBJ object) {
    if (object) plat::SelectObject(dc, object);
}

void FilledEllipse(plat::HDC dc, int x1, int y1, int x2, int y2, int colour) {
    Select(dc, GetBrushByColor(ReportColor(colour)));
    plat::Ellipse(dc, x1, y1, x2, y2);
}

// The product logo in page units: the word, its mark, the eye and the wing.
void DrawLogo(plat::HDC dc) {
    static const char kWord[] = "Corventa";
    static const char kMark[] = "\xC2\xAE";
    Select(dc, GetFontById(22));
    plat::TextOut(dc, 2750, 1155, kWord, sizeof kWord - 1);
    Select(dc, GetFontById(23));
    plat::TextOut(dc, 4180, 1265, kMark, sizeof kMark - 1);
    Select(dc, GetPenByColor(ReportColor(kColorInk)));
    // The three discs go from largest to smallest, each covering the middle of the one before. The
    // paper disc is 22 units smaller on each side, which leaves the ink as a thin ring.
    FilledEllipse(dc, 2188, 1008, 2753, 1573, kColorInk);
    FilledEllipse(dc, 2210, 1030, 2731, 1551, kColorPaper);
    FilledEllipse(dc, 2339, 1159, 2603, 1423, kColorLogoEye);
    static const plat::POINT kWing[] = {{1988, 1303}, {2365, 832}, {4440, 1303}, {2365, 957}, {1988, 1303}};
    Select(dc, GetBrushByColor(ReportColor(kColorInk)));
    // The wing comes last so that it lies over the eye; its fifth point repeats the first to close
    // the outline.
    plat::Polygon(dc, kWing, 5);
}

// The header box in font 16 with the page colours, and the logo.
void HeaderBoxAndLogo(plat::HDC dc) {
    DrawFrameRect(dc, 14, 7, 194, 17);
    Select(dc, GetFontById(16));
    // These colours stay set on the DC, and the texts DrawPageHeader draws afterwards rely on
    // them.
    plat::SetBkColor(dc, ReportColor(kColorPaper));
    plat::SetTextColor(dc, ReportColor(kColorInk));
    DrawLogo(dc);
}

}  // namespace

void DrawPageHeader(plat::HDC dc, std::time_t printTime, int page, int pageCount) {
    HeaderBoxAndLogo(dc);
    Select(dc, GetFontById(21));
    // The institute is stored in Windows-1250 (the print option dialog), bounded by its field.
    const std::string institute(PrintOptions.institute, strnlen(PrintOptions.institute, sizeof PrintOptions.institute));
    DrawBoxText(dc, 69, 9, 139, 17, kCentreBaseline, AnsiToUtf8(institute).c_str());
    Select(dc, GetFontById(12));
    DrawBoxTextFOwned(dc, 19, 9, 189, 17, kRightBaseline, DupLangString(kStrPatient),
                      AnsiToUtf8(ReportPatientName).c_str());
    Select(dc, GetFontById(24));
    int first = 0, second = 0;
    ReportIdNumbers(RecordDoc, &first, &second);
    DrawBoxTextFOwned(dc, 15, 272, 15, 272, kLeftBaseline, DupLangString(kStrMid), first, second);
    static const char kTitle[] = "Corventa Arrhythmia Analyser (W8)";
    // TextOut follows the DC's alignment, so the title ends at 19300 on its baseline. The
    // alignment is put back to 0 afterwards, so that later direct text output does not inherit it.
    plat::SetTextAlign(dc, kRightBaseline);
    plat::TextOut(dc, 19300, 27150, kTitle, sizeof kTitle - 1);
    plat::SetTextAlign(dc, 0);
    Select(dc, GetFontById(12));
    DrawFrameRect(dc, 14, 260, 194, 270);
    std::tm t{};
    localtime_r(&printTime, &t);
    // std::tm counts years from 1900 and months from 0.
    const int year = t.tm_year + 1900, month = t.tm_mon + 1;
    // The format comes from the language table, so the order of the arguments has to match its
    // placeholders: language 2 gets the year first, the others month, day, year.
    if (Settings && Settings->Language == 2)
        DrawBoxTextFOwned(dc, 19, 266, 19, 266, kLeftBaseline, DupLangString(kStrPrintedIn), year, month, t.tm_mday,
                          t.tm_hour, t.tm_min);
    else
        DrawBoxTextFOwned(dc, 19, 266, 19, 266, kLeftBaseline, DupLangString(kStrPrintedIn), month, t.tm_mday, year,
                          t.tm_hour, t.tm_min);
    // page counts from 0, so the first of 12 pages passes 1 and 12.
    DrawBoxTextFOwned(dc, 189, 266, 189, 266, kRightBaseline, DupLangString(kStrPageOf), page + 1, pageCount);
}

void DrawLogoHeader(plat::HDC dc) { HeaderBoxAndLogo(dc); }

void TakeReportPatientName(const RECORD_DOC_TYPE* doc) {
    // Cleared first, so without a record the header shows an empty name, not the previous
    // patient's.
    std::memset(ReportPatientName, 0, sizeof ReportPatientName);
    if (!doc) return;
    std::uint8_t block[102];
    // Both branches fill the same 102-byte layout, so the name is cut out of the block in one way
    // below.
    if (IsDForm(doc)) {
        ReadPatientIdBlock(const_cast<RECORD_DOC_TYPE*>(doc), block);
    } else {
        std::memcpy(block, doc->recordingHeader + 24, sizeof block);  // header bytes 24..125
    }
    // The name field runs from byte 1 of the block to the address field's mark at 22.
    std::size_t n = 0;
    while (n + 1 < sizeof ReportPatientName && block[1 + n] != 0) ++n;
    // n stays below the buffer's size, so the zero left by the memset still ends the text.
    // Trailing spaces are then trimmed, and a name of spaces alone ends up empty.
    std::memcpy(ReportPatientName, block + 1, n);
    while (n > 0 && ReportPatientName[n - 1] == ' ') ReportPatientName[--n] = 0;
}

// Both results are set to 0 before the check, so a caller can print them without a record or with
// a D-form one. Each number is two header bytes, low byte first: 0x34, 0x12 gives 4660.
void ReportIdNumbers(const RECORD_DOC_TYPE* doc, int* first, int* second) {
    *first = *second = 0;
    if (!doc || IsDForm(doc)) return;
    *first = doc->recordingHeader[6] | doc->recordingHeader[7] << 8;
    *second = doc->recordingHeader[8] | doc->recordingHeader[9] << 8;
}
