// The six panes of the diagnosis screen (screen mode 30), all in font 11.
//   DrawDiagEmblem (view 64)     tiled emblem background
//   DrawDiagFormFrame (65)       form frame with its title and labels
//   DrawDiagText (66)            the ten diagnosis lines with the caret
//   DrawDoctorField (67)         the doctor field with the caret
//   DrawOkFace / DrawCancelFace (68, 69)
//   PlaceDiagnosisCaret          where the caret of the text stands before it is drawn
#include "holdrix/review/diagnosis_panes.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "holdrix/base/axis_labels.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/review/chart_draw.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"

namespace {

constexpr char kLineEnd = 13;
// The least room between a form label and its field.
constexpr int kLabelGap = 6;

void Fill(plat::HDC dc, const plat::RECT& r, int colour) {
    plat::SetBkColor(dc, SettingsColour(colour));
    plat::ExtTextOut(dc, 0, 0, plat::ETO_OPAQUE, &r, "", 0);
}
void Text(plat::HDC dc, int x, int y, const std::string& text) {
    plat::TextOut(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}
std::string Lang(int id) {
    const char* text = LoadLangString(id);
    return text ? text : "";
}

// The end of a line: the place of its 0 or end-of-line byte (its length).
int LineEnd(const char* line, int size) {
    int c = 0;
    while (c < size && line[c] != 0 && line[c] != kLineEnd) ++c;
    return c;
}

// One line of 8 x 18 cells: characters, spaces skipped, an end-of-line mark.
void DrawCells(plat::HDC dc, const char* line, int size, int baseline) {
    for (int c = 0; c < size && line[c]; ++c) {
        const int x = 7 + 8 * c;
        if (line[c] == kLineEnd) {
            Line(dc, x, baseline - 3, x, baseline);
            Line(dc, x, baseline, x - 6, baseline);
            Line(dc, x - 5, baseline - 1, x - 5, baseline + 2);
            break;
        }
        if (line[c] == ' ') continue;
        Text(dc, x - 7, baseline - 12, std::string(1, line[c]));
    }
}

void Caret(plat::HDC dc, int column, int top, int bottom) {
    UsePen(dc, SettingsColour(14));
    Line(dc, 8 * column, top, 8 * column, bottom);
    Line(dc, 8 * column - 1, top, 8 * column - 1, bottom);
}

// The form's labels and button texts: settings colour 6 (black).
constexpr int kFormText = 6;

void StartPane(plat::HDC dc, const plat::RECT& r, int background, int text, int pen) {
    Fill(dc, r, background);
    UseFont(dc, 11);
    plat::SetBkMode(dc, plat::TRANSPARENT);
    plat::SetTextColor(dc, SettingsColour(text));
    UsePen(dc, SettingsColour(pen));
}

int Face(plat::HWND window, plat::HDC dc, int stringId) {
    const plat::RECT r = ClientSize(window);
    // The button's text in the form's text colour: in the grey of its frame it would read as
    // a disabled button.
    StartPane(dc, r, 3, kFormText, 29);
    const std::string text = Lang(stringId);
    const int even = static_cast<int>(text.size()) / 2 * 2;
    Text(dc, r.right / 2 - 4 * even, r.bottom / 2 - 6, text);
    return 0;
}

}  // namespace

void PlaceDiagnosisCaret(RECORD_DOC_TYPE* doc) {
    // First paint after the form was laid out: the caret goes behind the text.
    if (doc->diagnosisSelection[0] == -1) {
        doc->diagnosisField = 1;
        int last = 0;
        for (int l = 0; l < kDiagnosisLines; ++l)
            if (doc->diagnosis[l][0]) last = l;
        doc->diagnosisLine = last;
        doc->diagnosisColumn = LineEnd(doc->diagnosis[last], kDiagnosisColumns);
        doc->diagnosisSelection[0] = 1;
        doc->diagnosisSelection[1] = doc->diagnosisLine;
        doc->diagnosisSelection[2] = doc->diagnosisColumn;
        return;
    }
    if (doc->diagnosisField != 1) return;
    int l = std::min(std::max(doc->diagnosisLine, 0), kDiagnosisLines - 1);
    // A caret past a line's end goes behind the last character of the nearest line at or
    // above it that holds text.
    if (doc->diagnosisColumn <= LineEnd(doc->diagnosis[l], kDiagnosisColumns)) return;
    while (l > 0 && !doc->diagnosis[l][0]) --l;
    doc->diagnosisLine = l;
    doc->diagnosisColumn = LineEnd(doc->diagnosis[l], kDiagnosisColumns);
}

int DrawDiagEmblem(DRAW_WIN_TYPE*, plat::HWND window, plat::HDC dc) {
    const plat::RECT r = ClientSize(window);
    const int w = r.right, h = r.bottom;
    Fill(dc, r, 60);
    UseFont(dc, 11);
    UsePen(dc, SettingsColour(61));
    // Below 50 pixels there is no unit for an emblem: the pane keeps its fill.
    if (h < 50) return 0;
    const int u = (h - 40) / 10;
    const int t = u * 2570 / 1000;
    if (t <= 0) return 0;
    const int n = w / t;
    const int x0 = (w - n * t) / 2;
    const int y0 = (h - (5 * u + 20) * 2) / 2 + 20;
    auto k = [u](int v) { return u * v / 1000; };
    for (int row = 0; row < 10; ++row) {
        const int y = y0 + row * u;
        for (int c = 0; c < n; ++c) {
            const int x = x0 + c * t;
            UseBrush(dc, SettingsColour(61));
            plat::Ellipse(dc, k(353) + x, k(303) + y, k(867) + x, k(817) + y);
            UseBrush(dc, SettingsColour(60));
            plat::Ellipse(dc, k(490) + x, k(440) + y, k(730) + x, k(680) + y);
            UseBrush(dc, SettingsColour(61));
            const plat::POINT shape[] = {{k(171) + x, k(571) + y},
                                         {k(514) + x, k(143) + y},
                                         {k(2400) + x, k(571) + y},
                                         {k(514) + x, k(257) + y},
                                         {k(171) + x, k(571) + y}};
            plat::Polygon(dc, shape, 5);
        }
    }
    return 0;
}

int DrawDiagFormFrame(DRAW_WIN_TYPE*, plat::HWND window, plat::HDC dc) {
    const plat::RECT r = ClientSize(window);
    // The labels in the form's text colour (the grey of the frame lines made them look disabled).
    StartPane(dc, r, 70, kFormText, 29);
    const plat::POINT box[] = {{r.left + 20, r.top + 20}, {r.right - 20, r.top + 20}, {r.right - 20, r.top + 45},
                               {r.left + 20, r.top + 45}, {r.left + 20, r.top + 20}};
    plat::Polyline(dc, box, 5);
    const std::string title = Lang(54);
    const int centre = (r.left + r.right) / 2, middle = r.top + (20 + 45) / 2;
    Text(dc, centre - static_cast<int>(title.size() / 2) * 8, middle - 6, title);
    // The two labels share one left edge, 20 pixels in, or further left when the wider one
    // would reach its field there (the font's letters are wider than the form's 8-pixel
    // cells): a gap stays between each label and its field.
    const std::string diagnosis = Lang(55), doctor = Lang(56);
    const int widest = std::max(LabelWidth(dc, diagnosis.c_str()), LabelWidth(dc, doctor.c_str()));
    const int left = r.left + std::max(4, std::min(20, kDiagnosisFieldsLeft - kLabelGap - widest));
    Text(dc, left, r.top + 65, diagnosis);
    Text(dc, left, r.top + 265, doctor);
    return 0;
}

int DrawDiagText(DRAW_WIN_TYPE*, plat::HWND window, plat::HDC dc) {
    const plat::RECT r = ClientSize(window);
    StartPane(dc, r, 21, 7, 3);
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc) return 0;
    for (int l = 0; l < kDiagnosisLines; ++l) DrawCells(dc, doc->diagnosis[l], kDiagnosisColumns, 14 + 18 * l);
    PlaceDiagnosisCaret(doc);
    if (doc->diagnosisField == 1) Caret(dc, doc->diagnosisColumn, 18 * doc->diagnosisLine + 2, 18 * doc->diagnosisLine + 16);
    return 0;
}

int DrawDoctorField(DRAW_WIN_TYPE*, plat::HWND window, plat::HDC dc) {
    const plat::RECT r = ClientSize(window);
    StartPane(dc, r, 21, 7, 3);
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc) return 0;
    DrawCells(dc, doc->diagnosisShort, kDiagnosisShortSize, 14);
    if (doc->diagnosisField == 0) {
        const int end = LineEnd(doc->diagnosisShort, kDiagnosisShortSize);
        Caret(dc, doc->diagnosisColumn > end ? end : doc->diagnosisColumn, 2, 16);
    }
    return 0;
}

int DrawOkFace(DRAW_WIN_TYPE*, plat::HWND window, plat::HDC dc) { return Face(window, dc, 51); }
int DrawCancelFace(DRAW_WIN_TYPE*, plat::HWND window, plat::HDC dc) { return Face(window, dc, 52); }
