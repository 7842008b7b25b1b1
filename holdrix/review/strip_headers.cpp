// The strip header lines.
//   SpeedGainText, ExtremeHeaderText, StExtremeText, StripHeaderSpan, DrawStripHeader,
//   DrawExtremeHeader, ExtremeHeaderBottom, StripHeaderBottom, DrawStExtremeHeader
#include "holdrix/review/strip_headers.h"

#include <cstdio>
#include <cstring>

#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/settings.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/strip_painter.h"
#include "holdrix/review/view_readers.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/byte_order.h"

namespace {

// Builds the text lines above a strip, draws them and measures where they end. The drawing and
// measuring functions share the text builders and SpeedLineTop, so that a measured place agrees
// with the drawn one; a change to the layout must reach both. They read RecordDoc, PanelGeom and
// the pane, whose strip must be loaded before its clock and heart rate mean anything.
// StripHeaderSpan selects font 1 for itself, while the others work in the font the DC already
// holds. The drawing functions leave the text alignment at 0 on every way out.
struct EXTREME_TEXT {
    const char* name;     // "HR maximum"
    const char* format;   // the value part of a present extreme
    int values;           // 1: second value, 2: first and second, 3: first value, 4: RR
};

// The row number is also the entry number in the document's extremes table, so the order must not
// change. The count of %d in a format must fit its values code: code 2 passes two numbers, the
// others one.
const EXTREME_TEXT kExtremes[13] = {
    {"HR maximum", "%d [BPM]", 1},
    {"HR minimum", "%d [BPM]", 1},
    {"VES run maximum", "%d [beat] %d [BPM]", 2},
    {"VES HR maximum", "%d [BPM]", 1},
    {"SVES run maximum", "%d [beat] %d [BPM]", 2},
    {"SVES HR maximum", "%d [BPM]", 1},
    {"ST1 depression", "%d [µV]", 3},
    {"ST1 elevation", "%d [µV]", 3},
    {"ST2 depression", "%d [µV]", 3},
    {"ST2 elevation", "%d [µV]", 3},
    {"ST3 depression", "%d [µV]", 3},
    {"ST3 elevation", "%d [µV]", 3},
    {"RR maximum", "%d [msec]", 4},
};

bool FontPool() { return GdiPool.fontCount > 0; }

void Text(plat::HDC dc, int x, int y, const std::string& text) {
    plat::TextOut(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

int Width(plat::HDC dc, const std::string& text) {
    plat::SIZE size{};
    plat::GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// The speed and gain line stands right-aligned on the header's line. Where the header's
// own text would reach it (a narrow strip: the report's extremes at 89 mm), it goes one
// line lower, clear of that text. leftEnd is the x where the header's text ends.
int SpeedLineTop(plat::HDC dc, const std::string& speed, int leftEnd, int right, int top, int t) {
    const int gap = Width(dc, "  ");
    // With right 400, t 5, a speed text 150 wide and a gap of 8, the text would begin at 245: a
    // leftEnd up to 237 keeps it on the top line, 238 sends it down.
    if (right - t - Width(dc, speed) >= leftEnd + gap) return top + t;
    plat::TEXTMETRIC tm{};
    plat::GetTextMetrics(dc, &tm);
    return top + t + tm.tmHeight;
}

void SpeedLine(DRAW_WIN_TYPE* pane, plat::HDC dc, int right, int top, int t, int leftEnd) {
    const std::string speed = SpeedGainText(pane->speed, pane->gain[0]);
    const int y = SpeedLineTop(dc, speed, leftEnd, right, top, t);
    // With TA_RIGHT the x given is the text's right end. It goes back to 0 afterwards because the
    // other texts pass their left end.
    plat::SetTextAlign(dc, plat::TA_RIGHT);
    Text(dc, right - t, y, speed);
    plat::SetTextAlign(dc, 0);
}

// The first three bytes of the head hold the strip's position: the low 16 bits, then bits 16 to
// 23, as SetWindowHead writes them. Five past nine and seven seconds reads "09:05.07".
std::string Clock(const RECORD_DOC_TYPE* doc, const std::uint8_t* head) {
    int h = 0, m = 0, s = 0;
    PosToClockTime(doc, GetU16(head), head[2], 8, &h, &m, &s);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d.%02d", h, m, s);
    return text;
}

// A mode missing from this list, a new one included, shows the event kind's name in HeaderLine.
bool ModeWithoutKindName(int mode) {
    for (int m : {10, 21, 23, 24, 26, 28, 31, 33, 34, 37})
        if (m == mode) return true;
    return false;
}

}  // namespace

// The decimal is cut off, not rounded: 12.57 gives 12 and 125 - 120 = 5, so "12.5".
std::string SpeedGainText(double speed, double gain) {
    const int sw = static_cast<int>(speed), gw = static_cast<int>(gain);
    char text[64];
    std::snprintf(text, sizeof text, "%d.%d mm/sec %d.%d mm/mV", sw, static_cast<int>(speed * 10) - 10 * sw, gw,
                  static_cast<int>(gain * 10) - 10 * gw);
    return text;
}

std::string ExtremeHeaderText(const RECORD_DOC_TYPE* doc, int index) {
    // Callers take the empty text as "no header": DrawExtremeHeader draws nothing and
    // ExtremeHeaderBottom returns its top.
    if (!doc || index < 0 || index > 12) return "";
    const EXTREME_TEXT& e = kExtremes[index];
    // Each entry is 16 bytes: a presence word, the first value, the position and the second value,
    // four bytes each.
    const std::uint8_t* entry = doc->extremes + 16 * index;
    // An absent extreme still gets a line, such as "HR maximum: -", but no clock.
    if (GetU32(entry) == 0) return std::string(e.name) + ": -";
    const int first = static_cast<int>(GetU32(entry + 4));
    const std::uint32_t position = GetU32(entry + 8);
    const int second = static_cast<int>(GetU32(entry + 12));
    char value[64];
    switch (e.values) {
    case 1: std::snprintf(value, sizeof value, e.format, second); break;
    case 2: std::snprintf(value, sizeof value, e.format, first, second); break;
    case 3: std::snprintf(value, sizeof value, e.format, first); break;
    // The RR value is stored in samples and shown in milliseconds: 100 becomes 800.
    default: std::snprintf(value, sizeof value, e.format, RrCaptionMs(first)); break;
    }
    // Positions run at 125 a second, so a minute is 7500. A start at 22:30 (1350 minutes) and
    // position 900000 give 81000 + 7200 = 88200 seconds, which is 24:30 and prints as 00:30.00.
    // The 64-bit sum cannot wrap.
    const std::uint64_t seconds =
        (static_cast<std::uint64_t>(position) + static_cast<std::uint64_t>(DocStartMinuteOfDay(doc)) * 7500) / 125;
    std::uint64_t hours = seconds / 3600;
    if (hours >= 24) hours -= 24;
    char clock[32];
    std::snprintf(clock, sizeof clock, " %02d:%02d.%02d ", static_cast<int>(hours), static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60));
    return std::string(e.name) + ": " + value + clock;
}

std::string StExtremeText(int index, std::uint8_t first, std::uint8_t second) {
    char text[48];
    // The byte is an interval in steps of two samples, 7500 samples making a minute: 50 gives 75
    // BPM. Zero would divide by zero, so it shows as 0.
    auto hr = [](std::uint8_t b) { return b ? 7500 / (2 * b) : 0; };
    // The byte is signed, and each division cuts towards zero: 0xF6 is -10 and gives -8750000,
    // then -34179, then -109.
    auto st = [](std::uint8_t b) {
        const long s = static_cast<std::int8_t>(b);
        return static_cast<int>(((s * 3500000 / 4) / 256) / 313);
    };
    // The first byte is an interval for indexes 0 and 1 but an ST value for 2 and 3; the second
    // byte serves 4 and 5.
    switch (index) {
    case 0: std::snprintf(text, sizeof text, "HR Max: %d [BPM]", hr(first)); break;
    case 1: std::snprintf(text, sizeof text, "HR Min: %d [BPM]", hr(first)); break;
    case 2: std::snprintf(text, sizeof text, "ST1 Min: %d [uV]", st(first)); break;
    case 3: std::snprintf(text, sizeof text, "ST1 Max: %d [uV]", st(first)); break;
    case 4: std::snprintf(text, sizeof text, "ST2 Min: %d [uV]", st(second)); break;
    case 5: std::snprintf(text, sizeof text, "ST2 Max: %d [uV]", st(second)); break;
    default: return "";
    }
    return text;
}

namespace {

// The header's left text: the clock, the event kind's name where the mode shows it, the heart rate.
std::string HeaderLine(const RECORD_DOC_TYPE* doc, const DRAW_WIN_TYPE* pane, int heartRate) {
    std::string line = Clock(doc, pane->stripHead);
    if (!ModeWithoutKindName(doc->screenMode)) {
        char name[64] = {};
        GetEventKindName(name, sizeof name, pane->stripHead[3]);
        line += "   ";
        line += name;
    }
    // No beat in the strip (one past the recording's end): no rate to show.
    if (doc->form == kDocFormX) line += "  HR:" + (heartRate > 0 ? std::to_string(heartRate) : std::string("-"));
    return line;
}

}  // namespace

STRIP_HEADER_SPAN StripHeaderSpan(const DRAW_WIN_TYPE* pane, plat::HDC dc, int left, int top, int right) {
    // When nothing can be measured, the span leaves the whole width free and no height taken.
    STRIP_HEADER_SPAN span{left, right, top};
    const RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc || !pane || !dc || !FontPool()) return span;
    // The caller's font is put back at the end, since the measuring here is done in font 1.
    plat::HGDIOBJ old = plat::GetCurrentObject(dc, plat::OBJ_FONT);
    if (plat::HFONT font = GetFontById(1)) plat::SelectObject(dc, font);
    const int t = PanelGeom.textHeight / 3;
    plat::TEXTMETRIC tm{};
    plat::GetTextMetrics(dc, &tm);
    // The beat pass needs this span before FinishHeartRate has set the rate, so three wide digits
    // stand in for it.
    span.leftEnd = left + t + Width(dc, HeaderLine(doc, pane, 888));
    const std::string speed = SpeedGainText(pane->speed, pane->gain[0]);
    span.rightStart = right - t - Width(dc, speed);
    // When the speed text has gone down a line, this is two text heights below top + t.
    span.bottom = SpeedLineTop(dc, speed, span.leftEnd, right, top, t) + tm.tmHeight;
    plat::SelectObject(dc, old);
    return span;
}

int StripHeaderBottom(const DRAW_WIN_TYPE* pane, plat::HDC dc, int left, int top, int right) {
    const RECORD_DOC_TYPE* doc = RecordDoc;
    // These are the cases in which DrawStripHeader draws nothing, so no room is kept for it.
    if (!doc || !pane || !dc || !FontPool() || pane->eventShown < 0 || !pane->stripLoaded) return top;
    const int t = PanelGeom.textHeight / 3;
    plat::TEXTMETRIC tm{};
    plat::GetTextMetrics(dc, &tm);
    const std::string speed = SpeedGainText(pane->speed, pane->gain[0]);
    return SpeedLineTop(dc, speed, left + t + Width(dc, HeaderLine(doc, pane, 888)), right, top, t) + tm.tmHeight;
}

// Call it after the strip has been painted: the clock comes from stripHead and the rate from the
// pane's heartRate, which the painter sets. Called earlier, it would show the values of the strip
// before.
void DrawStripHeader(DRAW_WIN_TYPE* pane, plat::HWND, plat::HDC dc, int left, int top, int right, int) {
    const RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc || !pane || !FontPool()) {
        plat::SetTextAlign(dc, 0);
        return;
    }
    if (pane->eventShown < 0 || !pane->stripLoaded) {
        plat::SetTextAlign(dc, 0);
        return;
    }
    const int t = PanelGeom.textHeight / 3;
    plat::SetTextColor(dc, PanelGeom.colour1);
    plat::SetBkMode(dc, plat::TRANSPARENT);
    const std::string line = HeaderLine(doc, pane, pane->heartRate);
    plat::SetTextAlign(dc, 0);
    Text(dc, left + t, top + t, line);
    // This uses the real rate, so with a narrower one than 888 the speed text may stay on the top
    // line where StripHeaderBottom had counted two.
    SpeedLine(pane, dc, right, top, t, left + t + Width(dc, line));
}

void DrawExtremeHeader(DRAW_WIN_TYPE* pane, plat::HWND, plat::HDC dc, int left, int top, int right, int,
                       int speedLine) {
    const RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc || !pane || !FontPool()) {
        plat::SetTextAlign(dc, 0);
        return;
    }
    const std::string line = ExtremeHeaderText(doc, doc->extremeIndex);
    if (line.empty()) {
        plat::SetTextAlign(dc, 0);
        return;
    }
    const int t = PanelGeom.textHeight / 3;
    plat::SetTextColor(dc, PanelGeom.colour1);
    plat::SetBkMode(dc, plat::TRANSPARENT);
    plat::SetTextAlign(dc, 0);
    Text(dc, left + t, top + t, line);
    // On screen the speed line appears only on request, while ExtremeHeaderBottom always reckons
    // with it.
    if (doc->previewState != 0 || speedLine) SpeedLine(pane, dc, right, top, t, left + t + Width(dc, line));
}

int ExtremeHeaderBottom(const DRAW_WIN_TYPE* pane, plat::HDC dc, int left, int top, int right) {
    const RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc || !pane || !dc || !FontPool()) return top;
    const std::string line = ExtremeHeaderText(doc, doc->extremeIndex);
    if (line.empty()) return top;
    const int t = PanelGeom.textHeight / 3;
    plat::TEXTMETRIC tm{};
    plat::GetTextMetrics(dc, &tm);
    const std::string speed = SpeedGainText(pane->speed, pane->gain[0]);
    return SpeedLineTop(dc, speed, left + t + Width(dc, line), right, top, t) + tm.tmHeight;
}

// The pane's eventShown serves both as the slot whose head DrawStStrip filled and as the index
// that picks the wording in StExtremeText.
void DrawStExtremeHeader(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int, int bottom) {
    const RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc || !pane || !FontPool()) {
        plat::SetTextAlign(dc, 0);
        return;
    }
    const std::uint8_t* h = pane->stripHead;
    // Bytes 0 to 2 are the slot's time and 5 to 7 its other stored bytes; all zero means an empty
    // slot, which gets no header.
    const bool any = h[0] || h[1] || h[2] || h[5] || h[6] || h[7];
    if (pane->eventShown < 0 || !pane->stripLoaded || !any) {
        plat::SetTextAlign(dc, 0);
        return;
    }
    const int t = PanelGeom.textHeight / 3;
    if (window) plat::SetBkColor(dc, SettingsColor(9 + 9));
    plat::SetTextColor(dc, PanelGeom.colour1);
    plat::SetTextAlign(dc, 0);
    Text(dc, left + t, top + t, Clock(doc, h) + "   " + StExtremeText(pane->eventShown, h[5], h[6]));
    // With TA_BASELINE the y given is the line the letters stand on, so the text sits t above the
    // bottom and its descenders reach into that space.
    plat::SetTextAlign(dc, plat::TA_BASELINE);
    Text(dc, left + t, bottom - t, SpeedGainText(pane->speed, pane->gain[0]));
    plat::SetTextAlign(dc, 0);
}
