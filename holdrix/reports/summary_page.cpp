// The summary page (page kind 1): the patient's identity, the physician's report, the
// hour-by-hour event totals and the findings of the whole recording.
//   DrawSummaryPage
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "holdrix/base/page_primitives.h"
#include "holdrix/base/settings.h"
#include "holdrix/base/year_code.h"
#include "holdrix/reports/page_header.h"
#include "holdrix/reports/report_page_parts.h"
#include "holdrix/reports/report_pages.h"
#include "holdrix/review/doc_panes.h"
#include "holdrix/review/view_readers.h"
#include "holdrix/review/view_services.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/kernel/byte_order.h"

namespace {

// Draws one page from stored blocks of the current recording. DrawSummaryPage allocates its work
// buffers, averages the spectra and reads the summary, patient and diagnosis records, then hands
// each block to the function that draws its box. Helpers format the values and print a dash where
// one is absent. Box frames are placed in whole millimetres, while DrawBoxTextFUnits and the line
// calls take hundredths of a millimetre. The selected font is state shared through the device
// context, so each box selects its own after drawing its title.
constexpr std::size_t kHrvWorkBuffer = 127846;
constexpr std::size_t kSpectrumWorkBuffer = 768010;
constexpr int kWholeRecordingEnd = 11257500;  // 1,501 minutes
constexpr int kHourRows = 25;
constexpr std::uint8_t kNoStByte = 126;
constexpr int kHrvGate = 5;

// The patient labels count up from 5 without gaps, from kStrName = 5 to kStrWeight = 12. A name
// inserted among them shifts the ids of those after it.
enum StringId {
    kStrName = 5, kStrId, kStrAddress, kStrPhone, kStrAge, kStrSex, kStrHeight, kStrWeight,
    kStrReport = 13, kStrEventTotals = 14, kStrFindings = 15, kStrPatientIdentification = 21,
    kStrSummary = 169, kStrSlow = 170, kStrMeasDate = 171, kStrMeasStart = 172, kStrAnalTime = 173,
    kStrAverHr = 174, kStrTotal = 175, kStrLength = 176, kStrLegend = 178,
};

// SUMMARY_VALUES: 32-bit words, each group led by its presence flag.
struct SUMMARY {
    // Borrowed, not owned: the buffer must outlive this view. Offsets are in bytes, not words, and
    // are not range-checked.
    const std::uint8_t* bytes;
    std::uint32_t Word(int offset) const { return GetU32(bytes + offset); }
    bool Has(int offset) const { return Word(offset) != 0; }
    int Int(int offset) const { return static_cast<std::int32_t>(Word(offset)); }
};

// Millimetres (tenths kept) to page units.
int U(double mm) { return static_cast<int>(mm * 100 + (mm >= 0 ? 0.5 : -0.5)); }

// Both corners are the same point, so the flags alone decide how the text lies about it. Passing
// the text through "%s" keeps percent signs in patient or report text from being read as format
// directives.
void TextAt(plat::HDC dc, double x, double y, unsigned flags, const std::string& text) {
    DrawBoxTextFUnits(dc, U(x), U(y), U(x), U(y), flags, "%s", text.c_str());
}

std::string Format(const char* format, int value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The title bar is 6 mm high and the body frame starts at its lower edge. The title font is still
// selected on return, so callers must choose their own before drawing contents.
void TitleAndBody(plat::HDC dc, int titleTop, int bodyBottom, int stringId) {
    DrawFrameRect(dc, 14, titleTop, 194, titleTop + 6);
    DrawFrameRect(dc, 14, titleTop + 6, 194, bodyBottom);
    SelectPoolFont(dc, kFontPrnDim);
    DrawBoxStringId(dc, 14, titleTop + 2, 194, titleTop + 6, kCentreBaseline, stringId);
}

void PatientBox(plat::HDC dc, const std::uint8_t* id) {
    TitleAndBody(dc, 21, 45, kStrPatientIdentification);
    struct FIELD {
        int label;
        int x, valueX;
        int baseline;
        // Byte range within the patient block. The ranges adjoin: the name covers bytes 1 to 21,
        // the id starts at 22, and the weight ends at byte 101. Changing one length therefore
        // means moving every later offset.
        std::size_t offset, length;
    };
    static const FIELD kFields[] = {
        {kStrName, 19, 55, 31, 1, 21},     {kStrId, 19, 55, 35, 22, 13},    {kStrAddress, 19, 55, 39, 35, 31},
        {kStrPhone, 19, 55, 43, 66, 17},   {kStrAge, 135, 165, 31, 83, 4},  {kStrSex, 135, 165, 35, 87, 7},
        {kStrHeight, 135, 165, 39, 94, 4}, {kStrWeight, 135, 165, 43, 98, 4},
    };
    for (const FIELD& f : kFields) {
        SelectPoolFont(dc, kFontPrnBb);
        DrawBoxStringId(dc, f.x, f.baseline, f.x, f.baseline, kLeftBaseline, f.label);
        SelectPoolFont(dc, kFontPrnCc);
        TextAt(dc, f.valueX, f.baseline, kLeftBaseline, RecordText(id + f.offset, f.length));
    }
}

void ReportBox(plat::HDC dc, const std::uint8_t* diagnosis) {
    TitleAndBody(dc, 48, 104, kStrReport);
    SelectPoolFont(dc, kFontPrnCc);
    for (int line = 0; line < kDiagnosisLines; ++line) {
        std::uint8_t text[kDiagnosisLineSize];
        // Works on a copy, so blanking the carriage returns leaves the caller's record unchanged.
        // The lines start at byte 4 of the record, one fixed-size slot each.
        std::memcpy(text, diagnosis + 4 + line * kDiagnosisLineSize, kDiagnosisLineSize);
        for (std::uint8_t& c : text)
            if (c == '\r') c = ' ';
        TextAt(dc, 20, 58 + 4 * line, kLeftBaseline, RecordText(text, kDiagnosisLineSize));
    }
    // These are hundredths of a millimetre, so the rule runs from 138 to 179 mm at height 100.8
    // mm. The text from byte 914 to the end of the record goes just below it.
    plat::MoveToEx(dc, 13800, 10080, nullptr);
    plat::LineTo(dc, 17900, 10080);
    TextAt(dc, 140, 103, kLeftBaseline, RecordText(diagnosis + 914, kDiagnosisRecordSize - 914));
}

// The ST value of an hour row's signed byte in µV, "-" for no value or no scale.
std::string StCell(const RECORD_DOC_TYPE* doc, std::uint8_t b) {
    // The marker is tested on the raw byte, before it is taken as signed. With calibration 1 and
    // scale 1000, byte 0xCE is -50, or -24.4 µV, and prints as -24 because the cast cuts toward
    // zero.
    if (b == kNoStByte || doc->amplitudeScale == 0) return "-";
    const double value = static_cast<std::int8_t>(b) * 1000000.0 * doc->calibration / 2048 / doc->amplitudeScale;
    return Format("%d", static_cast<int>(value));
}

void EventTotalsBox(plat::HDC dc, RECORD_DOC_TYPE* doc) {
    TitleAndBody(dc, 107, 191, kStrEventTotals);
    SelectPoolFont(dc, kFontPrnHead1);
    static const struct { const char* text; int x; } kGroups[] = {{"HRATE", 64}, {"VES", 109}, {"SVES", 138}, {"ST", 171}};
    for (const auto& g : kGroups) TextAt(dc, g.x, 117.53, kRightBaseline, g.text);
    // Each x is a right edge in millimetres and matches the x of the cells printed below it, so a
    // column has to be moved in both tables.
    static const struct { const char* text; int x; } kHeads[] = {
        {"TIME", 36}, {"TOTAL", 46}, {"min", 56},  {"avr", 62},  {"max", 68},  {"brd", 78},  {"asy", 84},
        {"lng", 90},  {"tot", 100},  {"iso", 106}, {"coup", 112}, {"run", 118}, {"tot", 128}, {"iso", 134},
        {"coup", 140}, {"run", 146}, {"pm", 156},  {"ST1", 166}, {"ST2", 172}, {"ST3", 178},
    };
    for (const auto& h : kHeads) TextAt(dc, h.x, 120.23, kRightBaseline, h.text);

    SelectPoolFont(dc, kFontPrnEe);
    // Cells: the column's right edge and the hour row's u16 field.
    static const struct { int x; int field; } kCells[] = {
        {46, 0},   {56, 6},   {62, 4},   {68, 2},   {78, 8},   {84, 10},  {90, 12},  {100, 14}, {106, 16},
        {112, 18}, {118, 20}, {128, 22}, {134, 24}, {140, 26}, {146, 28}, {156, 30},
    };
    // Only the first row carries the starting minute; the later ones fall on full hours. A
    // recording begun at 23:40 gives rows 23:40, 0:00, 1:00 and so on.
    int hour = RecordStartHour(doc), minute = RecordStartMinute(doc);
    for (int r = 0; r < kHourRows; ++r) {
        std::uint8_t row[kMinuteRecordSize] = {};
        // The first hour that cannot be read ends the table, so a short recording leaves the lower
        // rows blank.
        if (ReadMinuteRecord(doc, 1, 0, r, row) < 1) break;
        // Hundredths of a millimetre: rows are 2.7 mm apart, and the 25th lands at 18873, still
        // inside the frame that ends at 191 mm.
        const int y = 12393 + 270 * r;
        char time[16];
        std::snprintf(time, sizeof time, "%d:%02d", hour, minute);
        DrawBoxTextFUnits(dc, 3600, y, 3600, y, kRightBaseline, "%s", time);
        // Fields are byte offsets and do not follow the column order: min, avr and max are read
        // from 6, 4 and 2.
        for (const auto& c : kCells)
            DrawBoxTextFUnits(dc, c.x * 100, y, c.x * 100, y, kRightBaseline, "%d", GetU16(row + c.field));
        DrawBoxTextFUnits(dc, 16600, y, 16600, y, kRightBaseline, "%s", StCell(doc, row[32]).c_str());
        DrawBoxTextFUnits(dc, 17200, y, 17200, y, kRightBaseline, "%s", StCell(doc, row[33]).c_str());
        DrawBoxTextFUnits(dc, 17800, y, 17800, y, kRightBaseline, "%s", "-");
        hour = hour + 1 == 24 ? 0 : hour + 1;
        minute = 0;
    }
}

std::string MeasurementDate(const RECORD_DOC_TYPE* doc) {
    const int format = doc->recordingHeader[0];
    // Settings may be null; the year then goes last.
    const bool yearFirst = Settings && Settings->Mode == 2;
    char text[64];
    // For these formats the date is taken from the file name: the twelfth to ninth characters from
    // the end give two pairs of digits, and the last character is the year code. A name
    // 05120000.00A gives 05-12 followed by the year YearCodeToText makes of A.
    if (format < 24 || format == 32) {
        const char* name = doc->path;
        for (const char* p = doc->path; *p; ++p)
            if (*p == '\\' || *p == '/') name = p + 1;
        const std::size_t n = std::strlen(name);
        // Guards the reads below, which reach back twelve characters from the end of the name.
        if (n < 12) return "-";
        const char* end = name + n;
        char year[8] = {};
        YearCodeToText(format, end[-1], year);
        if (yearFirst)
            std::snprintf(text, sizeof text, "%s-%c%c-%c%c", year, end[-12], end[-11], end[-10], end[-9]);
        else
            std::snprintf(text, sizeof text, "%c%c-%c%c-%s", end[-12], end[-11], end[-10], end[-9], year);
        return text;
    }
    // Other formats hold the date as numbers: 2004, 5, 12 prints as 2004-05-12 in mode 2 and as
    // 05-12-2004 otherwise.
    const int year = static_cast<int>(doc->recordingDate[0]);
    const int first = static_cast<int>(doc->recordingDate[1]), second = static_cast<int>(doc->recordingDate[2]);
    if (yearFirst)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, first, second);
    else
        std::snprintf(text, sizeof text, "%02d-%02d-%04d", first, second, year);
    return text;
}

// Every drawing method selects its font itself, so headings, labels and values can be called in
// any order. It keeps a reference to the summary, which must outlive it.
class Findings {
public:
    Findings(plat::HDC dc, const RECORD_DOC_TYPE* doc, const SUMMARY& s) : dc_(dc), doc_(doc), s_(s) {}

    void Head(double x, double y, const char* text) {
        SelectPoolFont(dc_, kFontPrnHead1);
        TextAt(dc_, x, y, kLeftTop, text);
    }
    void HeadId(int x, int y, int id) {
        SelectPoolFont(dc_, kFontPrnHead1);
        DrawBoxStringId(dc_, x, y, x, y, kLeftTop, id);
    }
    void Label(double x, double y, const char* text) {
        SelectPoolFont(dc_, kFontPrnEe);
        TextAt(dc_, x, y, kLeftTop, text);
    }
    void LabelId(int x, int y, int id) {
        SelectPoolFont(dc_, kFontPrnEe);
        DrawBoxStringId(dc_, x, y, x, y, kLeftTop, id);
    }
    void Value(double x, double y, const std::string& text) {
        SelectPoolFont(dc_, kFontPrnEe);
        TextAt(dc_, x, y, kLeftTop, text);
    }
    // "%d"-style of the count after a flag, or "-".
    void Count(double x, double y, int offset, const char* format = "%d") {
        // The offset is that of the flag; the number sits in the next word, 4 bytes on.
        Value(x, y, s_.Has(offset) ? Format(format, s_.Int(offset + 4)) : "-");
    }
    // Takes the offset of the position word itself, not of the flag, and does not test presence.
    // Callers check Has first.
    std::string Time(int positionOffset) const { return PointOfTime(doc_, s_.Int(positionOffset)); }

private:
    plat::HDC dc_;
    const RECORD_DOC_TYPE* doc_;
    const SUMMARY& s_;
};

// Hours are not wrapped at 24, since this is a duration: 1501 minutes gives 25:01.
std::string HoursMinutes(int minutes) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
    return text;
}

// `power` is null when no minute of the recording holds a spectrum.
void FindingsBox(plat::HDC dc, const RECORD_DOC_TYPE* doc, const SUMMARY& s, const std::uint8_t* hrv, const int* power) {
    TitleAndBody(dc, 194, 258, kStrFindings);
    Findings f(dc, doc, s);
    SelectPoolFont(dc, kFontPrnEe);
    DrawBoxStringId(dc, 16, 255, 16, 255, kLeftTop, kStrLegend);

    // Column 1: the recording.
    f.HeadId(16, 202, kStrSummary);
    f.LabelId(16, 206, kStrMeasDate);
    f.Value(34.5, 206, MeasurementDate(doc));
    f.LabelId(16, 209, kStrMeasStart);
    char start[16];
    std::snprintf(start, sizeof start, "@%02d:%02d", RecordStartHour(doc), RecordStartMinute(doc));
    f.Value(34.5, 209, start);
    f.LabelId(16, 212, kStrAnalTime);
    f.Value(34.5, 212, s.Has(216) ? HoursMinutes(s.Int(220)) : "-");
    f.Label(16, 215, "anal. QRS:");
    f.Count(34.5, 215, 224);
    f.LabelId(16, 218, kStrAverHr);
    f.Count(34.5, 218, 232, "^%d");
    // Each group is four words: the flag, then the position at +8 and the rate at +12. The
    // minimum's group therefore starts 16 bytes after the maximum's.
    const struct { double y; const char* label; int offset; } kHr[] = {{223, "max.HR:", 0}, {226, "min.HR:", 16}};
    for (const auto& h : kHr) {
        f.Label(16, h.y, h.label);
        if (s.Has(h.offset)) {
            f.Value(34.5, h.y, f.Time(h.offset + 8));
            f.Value(44, h.y, Format("^%d", s.Int(h.offset + 12)));
        } else {
            f.Value(34.5, h.y, "-");
        }
    }
    // Below this analysis level both HRV blocks keep their labels but show dashes for all values.
    const bool hrvShown = DocAnalysisLevel(doc) >= kHrvGate;
    f.Head(16, 231, "HRV-T:");
    const struct { double y; const char* label; int word; const char* format; } kHrvT[] = {
        {235, "SDNN:", 53, "%d ms"},  {238, "SDANN:", 79, "%d ms"}, {241, "ASDNN:", 105, "%d ms"},
        {244, "pNN50:", 157, "%d %%"}, {247, "rMSSD:", 183, "%d ms"},
    };
    for (const auto& h : kHrvT) {
        f.Label(16, h.y, h.label);
        // The table holds word numbers, so SDNN at word 53 is read from byte 212. A word that
        // IsNoWord recognises prints as a dash.
        const std::uint32_t word = GetU32(hrv + 4 * h.word);
        f.Value(34.5, h.y, hrvShown && !IsNoWord(word) ? Format(h.format, static_cast<int>(word)) : "-");
    }

    // Columns 2 and 3: VES and SVES.
    const struct { double labelX, valueX, timeX, rateX; const char* head; int counts, longest, fastest; } kEctopic[] = {
        {52, 65, 70.5, 80, "VES:", 240, 32, 48},
        {88, 101, 106.5, 116, "SVES:", 272, 64, 80},
    };
    // Both kinds share one layout and differ only in x positions and offsets. From the counts
    // offset follow four pairs of flag and count, 8 bytes apart: for VES, total at 240, iso at
    // 248, cou at 256 and runs at 264.
    for (const auto& e : kEctopic) {
        f.Head(e.labelX, 202, e.head);
        f.LabelId(e.labelX, 206, kStrTotal);
        f.Count(e.valueX, 206, e.counts);
        f.Label(e.labelX, 209, "iso:");
        f.Count(e.valueX, 209, e.counts + 8);
        f.Label(e.labelX, 212, "cou:");
        f.Count(e.valueX, 212, e.counts + 16);
        f.Head(e.labelX, 217, "RUN:");
        f.LabelId(e.labelX, 221, kStrTotal);
        f.Count(e.valueX, 221, e.counts + 24);
        f.Label(e.labelX, 224, "max.run:");
        // The group holds flag, length, position and rate. Without it a single dash goes in the
        // value column, and the time and rate columns stay empty.
        if (s.Has(e.longest)) {
            f.Value(e.valueX, 224, Format("%d", s.Int(e.longest + 4)));
            f.Value(e.timeX, 224, f.Time(e.longest + 8));
            f.Value(e.rateX, 224, Format("^%d", s.Int(e.longest + 12)));
        } else {
            f.Value(e.valueX, 224, "-");
        }
        f.Label(e.labelX, 227, "max.HR:");
        if (s.Has(e.fastest)) {
            f.Value(e.timeX, 227, f.Time(e.fastest + 8));
            f.Value(e.rateX, 227, Format("^%d", s.Int(e.fastest + 12)));
        } else {
            f.Value(e.valueX, 227, "-");
        }
    }
    f.Head(52, 232, "HRV-F:");
    const char* kBands[] = {"Power:", "VLF:", "LF:", "HF:"};
    for (int k = 0; k < 4; ++k) {
        f.Label(52, 236 + 3 * k, kBands[k]);
        // The null test comes before the index, so a missing spectrum prints four dashes.
        f.Value(65, 236 + 3 * k, hrvShown && power ? Format("%d ms2", power[k]) : "-");
    }
    f.Head(88, 232, "SFIBR:");
    f.LabelId(88, 236, kStrLength);
    f.Value(101, 236, s.Has(344) ? HoursMinutes(s.Int(348)) : "-");

    // Column 4: the ST extremes.
    f.Head(124, 202, "ST max.:");
    const struct { double y; const char* label; int offset; } kSt[] = {
        {206, "depr1:", 96}, {209, "elev1:", 112}, {212, "depr2:", 128}, {215, "elev2:", 144}};
    for (const auto& st : kSt) {
        f.Label(124, st.y, st.label);
        if (s.Has(st.offset)) {
            // The two escaped bytes are the micro sign in UTF-8. The escape ends at V because V is
            // no hex digit; a letter from A to F there would be taken into it.
            f.Value(135, st.y, Format("%d\xC2\xB5V", s.Int(st.offset + 4)));
            f.Value(148, st.y, f.Time(st.offset + 8));
        } else {
            f.Value(135, st.y, "-");
        }
    }

    // Column 5: slow rhythm and the pacemaker.
    f.HeadId(160, 202, kStrSlow);
    f.Label(160, 206, "asy:");
    f.Count(171, 206, 304);
    f.Label(160, 209, "max.rr:");
    if (s.Has(192)) {
        // The value is in 8-ms units: 8 x v ms.
        f.Value(171, 209, Format("%dmsec", 8 * s.Int(196)));
        f.Value(184, 209, f.Time(200));
    } else {
        f.Value(171, 209, "-");
    }
    f.Head(160, 214, "PACEMAKER:");
    f.Label(160, 218, "spike:");
    f.Count(171, 218, 312);
}

}  // namespace

int DrawSummaryPage(PRINT_PAGE_TYPE* page, plat::HWND, plat::HDC dc) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    std::unique_ptr<std::uint8_t[]> hrv(new (std::nothrow) std::uint8_t[kHrvWorkBuffer]);
    std::unique_ptr<std::uint16_t[]> spectra(new (std::nothrow) std::uint16_t[kSpectrumWorkBuffer / 2]);
    // All allocations are checked before anything is drawn, so a return of 0 leaves the page
    // untouched.
    if (!hrv || !spectra) return 0;
    ReadHrvTimeBlock(doc, hrv.get());
    ReadSpectrumBlock(doc, spectra.get());
    int start = -1, end = kWholeRecordingEnd;
    int power[4] = {};
    std::unique_ptr<int[]> averaged(new (std::nothrow) int[kSpectrumBins]);
    if (!averaged) return 0;
    // The band powers count only when the result is positive; otherwise FindingsBox gets null and
    // prints dashes.
    const bool spectrum = AverageSpectra(doc, spectra.get(), &start, &end, power, averaged.get()) > 0;

    std::uint8_t values[kSummaryValuesSize];
    ReadSummaryValues(doc, values);
    std::uint8_t id[kPatientIdBlockSize] = {};
    ReadPatientIdBlock(doc, id);
    TakeReportPatientName(doc);
    DrawBodyHeader(page, dc);

    std::uint8_t diagnosis[kDiagnosisRecordSize];
    ReadDiagnosisRecord(diagnosis);
    PatientBox(dc, id);
    ReportBox(dc, diagnosis);
    if (doc) EventTotalsBox(dc, doc);
    static const RECORD_DOC_TYPE kNoDocument{};
    const SUMMARY summary{values};
    // FindingsBox reads through its document pointer, so it gets a zero-initialised document when
    // none is open. The hourly table is skipped in that case.
    FindingsBox(dc, doc ? doc : &kNoDocument, summary, hrv.get(), spectrum ? power : nullptr);
    return 1;
}
