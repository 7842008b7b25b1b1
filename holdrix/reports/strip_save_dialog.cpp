// The strip save dialog (240): the strip at the document's strip position with its caption,
// code, comment and date fields and the captions and codes used before, its texts from the
// language. Save keeps the four fields for the caller and answers 1 (save); the caller stores
// the strip.
//   StripSaveDlgProc, DrawStripSavePreview
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "holdrix/base/dialog_common.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/settings.h"
#include "holdrix/recordings/ecg_samples.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/reports/print_dialogs.h"
#include "holdrix/resources/resource_ids.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/window_paint.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"

namespace {

constexpr int kCmdDrawPreview = 5003;
constexpr int kPreviewSamples = 2500;
constexpr int kTraceSamples = 2498;
constexpr int kColorFrame = 35, kColorPaper = 15, kColorDots = 2, kColorTrace = 17, kColorStatic = 10;
constexpr double kSpeedMmPerSample = 25.0 / 125;  // 25 mm/s
constexpr double kGainMmPerMv = 10;
constexpr double kDefaultPixelsPerMm = 4;

const char* const kOldCodes[] = {"at", "iszb", "nsvt+icd", "vt", "svt", "stdepr"};

plat::COLORREF Colour(int n) { return SettingsColor(kFirstColorId + n); }

template <std::size_t N>
void FillCombo(plat::HWND dialog, int item, const char* const (&texts)[N]) {
    for (const char* text : texts)
        plat::SendDlgItemMessage(dialog, item, plat::CB_ADDSTRING, 0, reinterpret_cast<plat::LPARAM>(text));
    plat::SendDlgItemMessage(dialog, item, plat::CB_SETCURSEL, 0, 0);
}

// The caption, the labels, the buttons and the captions used before, in the language.
void SetTexts(plat::HWND dialog) {
    plat::SetWindowText(dialog, LangText(428, "ECG save").c_str());
    const struct {
        int item, text;
        const char* english;
    } items[] = {{IDC_STRIP_LABEL_CAPTION, 429, "caption:"}, {IDC_STRIP_LABEL_OLD_CAPTIONS, 430, "old captions:"},
                 {IDC_STRIP_LABEL_CODE, 431, "code:"},       {IDC_STRIP_LABEL_OLD_CODES, 432, "old codes:"},
                 {IDC_STRIP_LABEL_COMMENT, 433, "comment:"}, {IDC_STRIP_LABEL_DATE, 434, "date:"},
                 {plat::IDOK, IDS_SAVE, "Save"},             {plat::IDCANCEL, IDS_CANCEL, "Cancel"}};
    for (const auto& i : items) plat::SetDlgItemText(dialog, i.item, LangText(i.text, i.english).c_str());
    const std::string captions[] = {LangText(435, "supraventricular tachycardia"), LangText(436, "fusion beat"),
                                    LangText(437, "escape rhythm")};
    const char* const oldCaptions[] = {captions[0].c_str(), captions[1].c_str(), captions[2].c_str()};
    FillCombo(dialog, IDC_STRIP_OLD_CAPTIONS, oldCaptions);
}

// The screen's pixels per millimetre, as the review screens size their strips.
double PixelsPerMm(std::uint32_t pixels, std::uint32_t millimetres) {
    return pixels && millimetres ? static_cast<double>(pixels) / millimetres : kDefaultPixelsPerMm;
}

// Dots every millimetre from the left edge and both ways from the middle line: where both
// indexes are even, or where either is a multiple of 10.
void DotGrid(plat::HDC dc, const plat::RECT& r, double pxX, double pxY) {
    const plat::COLORREF dot = Colour(kColorDots);
    const int middle = (r.top + r.bottom) / 2;
    const int rows = static_cast<int>((r.bottom - r.top) / 2 / pxY);
    for (int i = 0; r.left + i * pxX < r.right; ++i)
        for (int j = -rows; j <= rows; ++j) {
            if (!((i % 2 == 0 && j % 2 == 0) || i % 10 == 0 || j % 10 == 0)) continue;
            plat::SetPixelV(dc, r.left + static_cast<int>(i * pxX), middle + static_cast<int>(j * pxY), dot);
        }
}

std::string ItemText(plat::HWND dialog, int item) {
    char text[256] = {};
    plat::GetDlgItemText(dialog, item, text, sizeof text);
    return text;
}

}  // namespace

void DrawStripSavePreview(plat::HWND dialog) {
    plat::HWND preview = plat::GetDlgItem(dialog, IDC_STRIP_PREVIEW);
    if (!preview) return;
    plat::RECT r;
    plat::GetClientRect(preview, &r);
    plat::HDC dc = plat::GetDC(preview);
    if (!dc) return;
    if (plat::HPEN pen = GetPenByColor(Colour(kColorFrame))) plat::SelectObject(dc, pen);
    if (plat::HBRUSH brush = GetBrushByColor(Colour(kColorPaper))) plat::SelectObject(dc, brush);
    plat::Rectangle(dc, r.left, r.top, r.right, r.bottom);
    const RECORD_DOC_TYPE* doc = RecordDoc;
    const double pxX = doc ? PixelsPerMm(doc->screenWidth, doc->paneWidth) : kDefaultPixelsPerMm;
    const double pxY = doc ? PixelsPerMm(doc->screenHeight, doc->paneHeight) : kDefaultPixelsPerMm;
    DotGrid(dc, r, pxX, pxY);
    if (doc && doc->recordingPath[0] && doc->amplitudeScale > 0 && doc->amplitudeRange > 0) {
        // No sample past the recording's end is read.
        const long from = std::max(doc->stripSavePosition, 0);
        const long end = static_cast<long>(doc->recordingLength) * 125;
        const long count = std::min<long>({kPreviewSamples, kTraceSamples, end - from});
        // Sample units to pixels at 10 mm/mV: the document's calibration and the screen.
        const double unitPx = kGainMmPerMv * doc->calibration * 1000 / doc->amplitudeRange / doc->amplitudeScale * pxY;
        const int height = r.bottom - r.top;
        if (plat::HPEN pen = GetPenByColor(Colour(kColorTrace))) plat::SelectObject(dc, pen);
        std::vector<std::uint16_t> samples(count > 0 ? static_cast<std::size_t>(count) : 0);
        for (int lead = 0; lead < 2 && count > 1; ++lead) {
            const int got = ReadEcgSamples(doc->recordingPath, lead, samples.data(), from, from + count);
            const int centre = r.top + height * (2 * lead + 1) / 4;
            std::vector<plat::POINT> points;
            for (int i = 0; i < got; ++i) {
                const int x = r.left + static_cast<int>(i * kSpeedMmPerSample * pxX);
                if (x >= r.right) break;
                const int y = centre - static_cast<int>((samples[static_cast<std::size_t>(i)] -
                                                         static_cast<int>(doc->amplitudeRange / 2)) * unitPx);
                points.push_back({x, y});
            }
            if (points.size() > 1) plat::Polyline(dc, points.data(), static_cast<int>(points.size()));
        }
    }
    plat::ReleaseDC(preview, dc);
}

plat::INT_PTR StripSaveDlgProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    using namespace plat;
    switch (message) {
    case WM_INITDIALOG:
        SetTexts(dialog);
        FillCombo(dialog, IDC_STRIP_OLD_CODES, kOldCodes);
        PostMessage(dialog, WM_COMMAND, kCmdDrawPreview, 0);
        return 1;
    case WM_CTLCOLORSTATIC:
        // Each repaint of a static draws the preview again; the preview itself invalidates
        // nothing, so the two do not feed each other.
        PostMessage(dialog, WM_COMMAND, kCmdDrawPreview, 0);
        return DialogColorAnswer(message, wParam, kFirstColorId + kColorStatic);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kCmdDrawPreview:
            DrawStripSavePreview(dialog);
            return 1;
        case IDOK:
            StripSaveFields.caption = ItemText(dialog, IDC_STRIP_CAPTION);
            StripSaveFields.code = ItemText(dialog, IDC_STRIP_CODE);
            StripSaveFields.comment = ItemText(dialog, IDC_STRIP_COMMENT);
            StripSaveFields.date = ItemText(dialog, IDC_STRIP_DATE);
            EndDialog(dialog, 1);
            return 1;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return 1;
        default:
            return 0;
        }
    default:
        return DialogTail(dialog, message, wParam, lParam, {});
    }
}
