// The strip painter's loaders, beat pass and traces.
//   StoredExtremeFlag, ScreenStripScales, LoadPaneStrip, DrawEcgStrip, DrawExtremeStrip,
//   DrawEventStrip, DrawStStrip, StripBeatLetter, MixMarkText, RrCaptionMs, DocMixOption,
//   DocStartMinuteOfDay
#include "holdrix/review/strip_painter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/base/gdi_pool.h"
#include "holdrix/base/settings.h"
#include "holdrix/recordings/ecg_samples.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/review/doc_panes.h"
#include "holdrix/review/event_overview.h"
#include "holdrix/review/pane_toolbar_states.h"
#include "holdrix/review/strip_headers.h"
#include "holdrix/review/paint_dispatch.h"
#include "holdrix/review/panel_geometry.h"
#include "holdrix/review/qt_analysis.h"
#include "holdrix/review/view_services.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/byte_order.h"

int StoredExtremeFlag = 0;

namespace {

constexpr int kBeatWindow = 16;  // samples either side of a beat that its colour covers
// On paper the traces keep this far below the strip's header (page units), as on the extreme
// strips: clipped at the header's foot, an R peak still touched its letters on a printer's dots.
constexpr int kPaperHeaderGap = 50;

plat::COLORREF Colour(int k) { return SettingsColor(9 + k); }
void UsePen(plat::HDC dc, plat::COLORREF c) {
    if (plat::HPEN pen = GetPenByColor(c)) plat::SelectObject(dc, pen);
}
void UseFont(plat::HDC dc, int id) {
    if (plat::HFONT font = GetFontById(id)) plat::SelectObject(dc, font);
}
void Text(plat::HDC dc, int x, int y, const char* text) {
    plat::TextOut(dc, x, y, text, static_cast<int>(std::strlen(text)));
}

bool ReportRendering(const RECORD_DOC_TYPE* doc) { return doc->previewState != 0; }

void SetWindowHead(STRIP_WINDOW* w, std::uint32_t start, int channels) {
    PutU16(w->head, static_cast<std::uint16_t>(start & 0xFFFF));
    w->head[2] = static_cast<std::uint8_t>((start >> 16) & 0xFF);
    PutU16(w->head + 4, static_cast<std::uint16_t>(channels * kStripWindowSamples));
    w->start = start;
}

// The window of the signal loaders (extreme or position) as the painter takes it.
void FromSignal(RECORD_DOC_TYPE* doc, STRIP_WINDOW* w) {
    w->samples = &w->signal.samples[0][0];
    w->sampleCapacity = 3 * kStripWindowSamples;
    SetWindowHead(w, w->signal.shownPosition, static_cast<int>(doc->channelCount));
}

// Samples per channel of a window: X n = total / channels, D (total - 8) / channels - 1;
// kept within what was loaded. 0 draws nothing.
int SamplesPerChannel(const RECORD_DOC_TYPE* doc, const STRIP_WINDOW& w, bool storedForm) {
    const int channels = static_cast<int>(doc->channelCount);
    if (channels <= 0) return 0;
    int n = storedForm && doc->form == kDocFormD ? (w.Total() - 8) / channels - 1 : w.Total() / channels;
    if (n > w.sampleCapacity / channels) n = w.sampleCapacity / channels;
    return n > 0 ? n : 0;
}

struct BEAT_LIST {
    int count = 0;
    const std::uint32_t* pos = nullptr;
    const std::uint16_t* label = nullptr;
    const std::uint16_t* mark = nullptr;
    const std::uint8_t* flag = nullptr;
    int spikeCount = 0;
    const std::uint32_t* spikePos = nullptr;
    const std::uint16_t* spikeCode = nullptr;
};

BEAT_LIST BeatsOf(const STRIP_WINDOW& w) {
    BEAT_LIST b;
    b.count = w.signal.beatCount;
    b.pos = w.signal.position;
    b.label = w.signal.label;
    b.mark = w.signal.classNumber;
    b.flag = w.signal.classFlag;
    b.spikeCount = w.signal.spikeCount;
    b.spikePos = w.signal.spikePosition;
    b.spikeCode = w.signal.spikeFlags;
    return b;
}

int SpikeColour(std::uint16_t code) {
    switch (code & 0xC000) {
    case 0x4000: return 29;
    case 0x8000: return 32;
    case 0xC000: return 31;
    default: return 34;
    }
}

void Triangle(plat::HDC dc, int colour, plat::POINT a, plat::POINT b, plat::POINT c) {
    const plat::POINT points[3] = {a, b, c};
    plat::HGDIOBJ oldBrush = nullptr;
    if (plat::HBRUSH brush = GetBrushByColor(Colour(colour))) oldBrush = plat::SelectObject(dc, brush);
    plat::HGDIOBJ oldPen = nullptr;
    if (plat::HPEN pen = GetPenByColor(Colour(colour))) oldPen = plat::SelectObject(dc, pen);
    plat::Polygon(dc, points, 3);
    if (oldPen) plat::SelectObject(dc, oldPen);
    if (oldBrush) plat::SelectObject(dc, oldBrush);
}

int LetterColour(const char* letter) {
    if (std::strcmp(letter, "S") == 0) return 32;
    if (std::strcmp(letter, "V") == 0) return 31;
    return 33;
}

// The QRS-mix marker arrow before the text at x'.
// The arrow before a mark whose text begins at `top` (1 on the strip's top line).
void MixArrow(plat::HDC dc, int x, int top) {
    const plat::COLORREF outline = Colour(29), inside = Colour(31);
    const int y0 = top + 4;
    for (int y = y0; y <= y0 + 4; ++y) plat::SetPixelV(dc, x, y, outline);
    plat::SetPixelV(dc, x + 1, y0, outline);
    plat::SetPixelV(dc, x + 1, y0 + 4, outline);
    plat::SetPixelV(dc, x + 2, y0 + 1, outline);
    plat::SetPixelV(dc, x + 2, y0 + 3, outline);
    plat::SetPixelV(dc, x + 3, y0 + 2, outline);
    for (int y = y0 + 1; y <= y0 + 3; ++y) plat::SetPixelV(dc, x + 1, y, inside);
    plat::SetPixelV(dc, x + 2, y0 + 2, inside);
}

// What the beat pass of one paint needs.
struct BEAT_PASS {
    RECORD_DOC_TYPE* doc = nullptr;
    DRAW_WIN_TYPE* pane = nullptr;
    plat::HDC dc = nullptr;
    int left = 0, top = 0, right = 0, bottom = 0, w = 0, h = 0;
    int hs = 0;
    int start = 0;             // first window sample shown
    int n = 0;                 // samples per channel
    bool report = false;       // the paper's road
    bool printPlace = false;   // spike triangles at h/15 (window 0)
    bool extreme = false;      // the extreme member's report marks
    bool eventStrip = false;   // the event strip: letters and captions 14 above the bottom
    bool mixTexts = false;
    // The header line's texts, which a mix mark of the top line must not touch: a mark that
    // would is written under them.
    int headerLeftEnd = 0, headerRightStart = 1 << 30, headerBottom = 1;
    int level = 0;
    bool spikes = false;
    long recordStart = 0;      // recording position of window sample 0
    int rrSum = 0, rrCount = 0;
};

// The beat ticks of a printed extreme strip: this tall, up to the line of its letters.
int ExtremeTickHeight(int h) { return h / 40; }

// The line of the beat letters and RR values of a printed extreme strip (their tops): h / 15
// above the bottom, or higher where the letters in the DC's font would pass the bottom.
int ExtremeLetterLine(plat::HDC dc, int top, int bottom) {
    const int h = bottom - top;
    plat::TEXTMETRIC tm{};
    plat::GetTextMetrics(dc, &tm);
    return std::min(top + h - h / 15, bottom - static_cast<int>(tm.tmHeight));
}

int TextWidth(plat::HDC dc, const char* text) {
    plat::SIZE size{};
    plat::GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size);
    return size.cx;
}

// The line of a pass's beat letters (their tops) and the height of the beat ticks above it.
int LetterLine(const BEAT_PASS& p) {
    if (p.eventStrip) return p.bottom - 14;
    if (p.report && p.extreme) return ExtremeLetterLine(p.dc, p.top, p.bottom);
    if (p.report || p.printPlace) return p.top + p.h - p.h / 15;
    return p.top + p.h - p.h / 10;
}
int TickHeight(const BEAT_PASS& p) { return p.extreme ? ExtremeTickHeight(p.h) : p.h / 20; }

void RunBeatPass(BEAT_PASS& p, const BEAT_LIST& b) {
    const int textHeight = PanelGeom.textHeight;
    const int y0 = LetterLine(p);
    const int tickHeight = TickHeight(p);
    const int letterShift = p.extreme ? textHeight / 8 : textHeight / 4;
    int letterRight = p.left - (1 << 20);  // where the last beat letter ends
    // Where beat j's letter stands: a little left of the beat; a letter that would pass the
    // strip's right end ends there instead, and one that would begin before its left end (a
    // beat on the strip's first pixels) begins there. On paper those ends lie the letter
    // shift inside the strip's frame, so that no letter stands on it.
    const int inset = p.report ? letterShift : 0;
    auto letterX = [&](int j, int x) {
        const int lx = x - letterShift;
        const int width = TextWidth(p.dc, StripBeatLetter(b.label[j], p.report || p.extreme));
        return std::max(p.left + inset, std::min(lx, p.right - inset - width));
    };
    int j = 0, k = 0;
    bool first = true;
    char text[32];
    // The pass ends with the loaded samples, as the traces do.
    for (int i = 0; i < p.n - p.start - 2; ++i) {
        const int x = ((i * p.hs) >> 10) + p.left;
        if (x >= p.right) break;
        const long at = p.start + i;
        if (first) {
            first = false;
            while (j < b.count && static_cast<long>(b.pos[j]) < at) ++j;
            while (p.spikes && k < b.spikeCount && static_cast<long>(b.spikePos[k]) < at) ++k;
            p.pane->windowFirst = static_cast<int>(p.recordStart + at);
        }
        p.pane->windowLast = static_cast<int>(p.recordStart + at);
        while (p.spikes && k < b.spikeCount && static_cast<long>(b.spikePos[k]) == at) {
            if (p.level >= 5 && !p.eventStrip) {
                if (p.report)
                    Triangle(p.dc, 77, {x, y0 - 60}, {x - 30, y0}, {x + 30, y0});
                else {
                    const int y = p.printPlace ? p.top + p.h - p.h / 15 : p.top + p.h - p.h / 10;
                    Triangle(p.dc, SpikeColour(b.spikeCode[k]), {x, y - 8}, {x - 4, y - 1}, {x + 4, y - 1});
                }
            }
            ++k;
        }
        while (j < b.count && static_cast<long>(b.pos[j]) == at) {
            if (p.level >= 5 && !p.eventStrip) {
                UsePen(p.dc, Colour(p.report ? 77 : 35));
                plat::MoveToEx(p.dc, x, y0 - tickHeight, nullptr);
                plat::LineTo(p.dc, x, y0);
            }
            if (j >= 1) {
                const int d = static_cast<int>(b.pos[j]) - static_cast<int>(b.pos[j - 1]);
                p.rrSum += d;
                ++p.rrCount;
                const int mid = (((static_cast<int>(b.pos[j] + b.pos[j - 1]) / 2 - p.start) * p.hs) >> 10) + p.left;
                int cx = mid - textHeight / 2;
                const int cy = p.extreme ? y0 : p.eventStrip ? y0 : y0 + p.h / 80;
                if (cx >= 1 && cx < p.right && p.level >= 5) {
                    std::snprintf(text, sizeof text, "%d", RrCaptionMs(d));
                    if (!p.report) {
                        UseFont(p.dc, 2);
                        plat::SetTextColor(p.dc, Colour(p.eventStrip ? 36 : 6));
                    }
                    // Between two close beats (a slow paper speed) the caption would run
                    // into the beats' letters: it is centred between them, and where even
                    // that does not leave it clear of both it is left out.
                    const int width = TextWidth(p.dc, text), gap = TextWidth(p.dc, " ");
                    const int nextLetter = letterX(j, x);
                    auto clear = [&](int at) { return at >= letterRight + gap && at + width <= nextLetter - gap; };
                    if (!clear(cx)) cx = mid - width / 2;
                    if (clear(cx)) Text(p.dc, cx, cy, text);
                }
            }
            if (p.mixTexts && !p.report) {
                const std::string mark = MixMarkText(b.mark[j]);
                const int xm = (((static_cast<int>(b.pos[j]) + 20 - p.start) * p.hs) >> 10) - textHeight / 2 + p.left - 4;
                const int xt = b.flag[j] == 1 ? xm + 5 : xm;
                plat::SIZE size{};
                plat::GetTextExtentPoint32(p.dc, mark.c_str(), static_cast<int>(mark.size()), &size);
                const int gap = textHeight / 3;
                const bool underHeader = xt < p.headerLeftEnd + gap || xt + size.cx > p.headerRightStart - gap;
                const int ym = underHeader ? p.headerBottom + 1 : 1;
                plat::SetTextColor(p.dc, Colour(29));
                if (b.flag[j] == 1) MixArrow(p.dc, xm, ym);
                // A beat at the strip's right end keeps its mark only where it fits.
                if (xt + size.cx <= p.right) Text(p.dc, xt, ym, mark.c_str());
                plat::SetTextColor(p.dc, Colour(6));
            }
            const char* letter = StripBeatLetter(b.label[j], p.report || p.extreme);
            const int lx = letterX(j, x);
            if (!p.report) plat::SetTextColor(p.dc, Colour(LetterColour(letter)));
            Text(p.dc, lx, y0, letter);
            letterRight = lx + TextWidth(p.dc, letter);
            ++j;
        }
    }
}

// The traces of every channel (or of one, centred), with the beat-window pen changes.
struct TRACE_PASS {
    RECORD_DOC_TYPE* doc = nullptr;
    DRAW_WIN_TYPE* pane = nullptr;
    plat::HDC dc = nullptr;
    int h = 0, w = 0;
    int hs = 0, vs = 0, base = 0;
    int start = 0, n = 0;
    const std::uint16_t* samples = nullptr;
    bool penChanges = false;   // screen: colours by beat
    bool highlight = false;    // modes 33, 34, 37: the highlighted beat
    int level = 0;
    int onlyChannel = -1;  // the event strip's one channel, centred
    // Where the window's first sample lies in the recording, and the end of the recorded
    // signal (-1: not known): what lies past it is no signal of the file and is not drawn.
    long recordStart = 0;
    long recorded = -1;
};

plat::COLORREF ChannelColour(int c) {
    switch (c) {
    case 1: return PanelGeom.colour2;
    case 2: return PanelGeom.colour3;
    default: return PanelGeom.colour1;
    }
}

void SayNoSignal(const TRACE_PASS& t) {
    UseFont(t.dc, 2);
    plat::SetBkMode(t.dc, plat::TRANSPARENT);
    plat::SetTextColor(t.dc, Colour(38));
    plat::SIZE size{};
    plat::GetTextExtentPoint32(t.dc, kNoSignalText, static_cast<int>(std::strlen(kNoSignalText)), &size);
    Text(t.dc, PanelGeom.leftMargin + (t.w - size.cx) / 2, PanelGeom.bottomMargin + (t.h - size.cy) / 2, kNoSignalText);
}

void DrawTraces(TRACE_PASS& t, const BEAT_LIST& b) {
    const int channels = static_cast<int>(t.doc->channelCount);
    // The samples the recording holds from the window's first shown one.
    long shownRecorded = t.n;
    if (t.recorded >= 0) shownRecorded = std::max(0L, t.recorded - t.recordStart - t.start);
    if (shownRecorded == 0) {
        SayNoSignal(t);
        return;
    }
    for (int c = 0; c < channels; ++c) {
        if (t.onlyChannel >= 0 && c != t.onlyChannel) continue;
        const plat::COLORREF own = ChannelColour(c);
        if (t.penChanges || t.highlight) UsePen(t.dc, own);
        const int offset = t.onlyChannel >= 0 ? 0 : t.h / 2 - PanelGeom.rowHeight * (c + 1);
        const int channelBase = c * t.n;
        int bi = 0;
        while (bi < b.count && static_cast<long>(b.pos[bi]) + kBeatWindow < t.start) ++bi;
        bool armed = true, passedAll = bi >= b.count;
        int px = -1, py = 0;
        bool firstPoint = true;
        for (int i = 0; i < t.n - t.start - 2 && i < shownRecorded && px < t.w; ++i) {
            const long at = t.start + i;
            const int index = channelBase + t.start + i;
            const int s = t.samples[index];
            const int x = (i * t.hs) >> 10;
            const int y = t.h - (((s - t.base) * t.vs) >> 10) - offset;
            if (t.highlight) {
                if (at == t.pane->positions[0]) UsePen(t.dc, Colour(37));
                if (at == t.pane->positions[1]) UsePen(t.dc, own);
            } else if (t.penChanges && !passedAll) {
                const long beat = b.pos[bi];
                const std::uint16_t L = b.label[bi];
                if (armed && at >= beat - kBeatWindow && at <= beat + kBeatWindow) {
                    armed = false;
                    if (t.level >= 5 && (L & 0xFF) != 2 && !StoredExtremeFlag) {
                        if (L & 0x1001) UsePen(t.dc, Colour(29));
                        else if (L & 4) UsePen(t.dc, Colour(32));
                        else if ((L & 0xFF) == 8) UsePen(t.dc, Colour(31));
                    }
                }
                if (at > beat + kBeatWindow) {
                    while (bi < b.count && static_cast<long>(b.pos[bi]) <= at) ++bi;
                    if (bi >= b.count) {
                        bi = b.count - 1;
                        passedAll = true;
                    }
                    armed = true;
                    UsePen(t.dc, (!passedAll && (b.label[bi] & 0x1001)) ? Colour(29) : own);
                }
            }
            const int dx = x + PanelGeom.leftMargin, dy = y + PanelGeom.bottomMargin;
            if (firstPoint) {
                plat::MoveToEx(t.dc, dx, dy, nullptr);
                firstPoint = false;
            } else if (x != px || y != py) {
                plat::LineTo(t.dc, dx, dy);
            }
            px = x;
            py = y;
        }
    }
}

void FinishHeartRate(DRAW_WIN_TYPE* pane, const BEAT_PASS& p) {
    const int mean = p.rrCount > 0 ? p.rrSum / p.rrCount : 0;
    pane->heartRate = mean > 0 ? 7500 / mean : 0;
}

std::unique_ptr<STRIP_WINDOW> NewWindow() {
    return std::unique_ptr<STRIP_WINDOW>(new (std::nothrow) STRIP_WINDOW);
}

// The first pane's class-grid pick of modes 33 and 34. The beat is found by its class index
// (the picked class record), not by its lead-2 shape code: several classes share a shape code
// on one lead, and the first beat of that code is often one of another class.
int LoadClassBeat(RECORD_DOC_TYPE* doc, DRAW_WIN_TYPE* pane, STRIP_WINDOW* w) {
    DRAW_WIN_TYPE* first = doc->panes[0];
    if (!first || !first->beatSelected || first->selectedClass < 0) return 0;
    if (!ReadClassBeatStrip(doc, &w->signal, first->selectionIndex, 5, static_cast<std::uint16_t>(first->selectedClass)))
        return 0;
    FromSignal(doc, w);
    pane->eventShown = first->selectionIndex;
    return 1;
}

void Mode31Labels(RECORD_DOC_TYPE* doc, DRAW_WIN_TYPE* pane, int h) {
    if (!pane->toolbar) return;
    TOOLBAR_TYPE* toolbar = pane->toolbar;
    if (!toolbar->captions) toolbar->captions = new (std::nothrow) TOOLBAR_CAPTION[4]{};
    if (!toolbar->captions) return;
    const int channels = static_cast<int>(doc->channelCount);
    for (int k = 1; k <= 3; ++k) {
        TOOLBAR_CAPTION& c = toolbar->captions[k - 1];
        c.x = (k == 3 && channels < 3) ? -1 : 44;
        c.y = k * h / (channels + 1);
        c.fontId = 2;
        std::snprintf(c.text, sizeof c.text, "Ch%d", k);
    }
    toolbar->captions[3].x = -1;
}

void ClassButtons(RECORD_DOC_TYPE* doc, plat::HWND window) {
    const int mode = doc->screenMode;
    if (mode == 23 || mode == 24 || mode == 26 || mode == 11 || !window) return;
    for (DRAW_WIN_TYPE* p : doc->panes) {
        if (!p || p->hwnd != window || p->viewType != 1) continue;
        if (p->markA == 1)
            SetStripClassButtons(window);
        else
            DisableStripClassButtons(window);
        return;
    }
}

void Mode37Box(plat::HDC dc, int start, int hs, int left, int top, int right, int bottom) {
    const int at = 375 - start;
    if (at <= 0) return;
    const int x1 = (((at - 25) * hs) >> 10) + left;
    const int x2 = (((at + 25) * hs) >> 10) + left;
    if (!(x1 > left && x1 < right && x2 > left && x2 < right)) return;
    UsePen(dc, Colour(37));
    plat::MoveToEx(dc, x1, top + 2, nullptr);
    plat::LineTo(dc, x2, top + 2);
    plat::LineTo(dc, x2, bottom - 2);
    plat::LineTo(dc, x1, bottom - 2);
    plat::LineTo(dc, x1, top + 2);
}

BEAT_PASS MakePass(RECORD_DOC_TYPE* doc, DRAW_WIN_TYPE* pane, plat::HDC dc, int left, int top, int right, int bottom,
                   int hs, int n, const STRIP_WINDOW& w) {
    BEAT_PASS p{};
    p.doc = doc;
    p.pane = pane;
    p.dc = dc;
    p.left = left;
    p.top = top;
    p.right = right;
    p.bottom = bottom;
    p.w = right - left;
    p.h = bottom - top;
    p.hs = hs;
    p.start = pane->shownPos;
    p.n = n;
    p.level = DocAnalysisLevel(doc);
    p.spikes = doc->channelFlags[3] != 0;
    p.recordStart = static_cast<long>(w.start);
    if (p.start < 0) p.start = 0;
    return p;
}

TRACE_PASS MakeTraces(RECORD_DOC_TYPE* doc, DRAW_WIN_TYPE* pane, plat::HDC dc, int left, int top, int right, int bottom,
                      int hs, int vs, int base, int n, const STRIP_WINDOW& w) {
    (void)left;
    TRACE_PASS t{};
    t.doc = doc;
    t.pane = pane;
    t.dc = dc;
    t.h = bottom - top;
    t.w = right - left;
    t.hs = hs;
    t.vs = vs;
    t.base = base;
    t.start = pane->shownPos < 0 ? 0 : pane->shownPos;
    t.n = n;
    t.samples = w.samples;
    t.level = DocAnalysisLevel(doc);
    t.recordStart = static_cast<long>(w.start);
    if (doc->form == kDocFormX) t.recorded = RecordedSamples(doc->recordingPath);
    return t;
}

}  // namespace

bool DocMixOption(const RECORD_DOC_TYPE* doc) {
    if (!doc) return false;
    return QrsMixClassificationOn(DecodeAnalParms(doc->analysisHeader + 246));
}

int DocStartMinuteOfDay(const RECORD_DOC_TYPE* doc) {
    if (!doc) return 0;
    if (doc->form == kDocFormX) return doc->recordingHeader[13] * 60 + doc->recordingHeader[12];
    return doc->dHeader[7] * 60 + doc->dHeader[6];
}

int RrCaptionMs(int d) { return 8 * d; }

const char* StripBeatLetter(std::uint16_t L, bool report) {
    if (L & 0x1001) return (L & 1) ? "|" : "x";
    if (L & 4) return "S";
    switch (L & 0xFF) {
    case 2: return (L & 0x800) ? "s" : "N";
    case 8: return "V";
    case 16: return report ? "b" : ((L & 0x800) ? "s" : "b");
    case 32: return "f";
    case 64: return "p";
    default: return "?";
    }
}

std::string MixMarkText(int code) {
    static const char* const kTexts[] = {"N+",  "B+",  "S+",  "X+",  "N",   "B",   "S",   "F",   "V",   "P",
                                         "X",   "{N}", "{B}", "{S}", "{F}", "{V}", "{P}", "{?}", "{X}"};
    if (code >= 237 && code <= 255) return kTexts[code - 237];
    if (code == 258) return "+";
    if (code > 256) return "-";
    return std::to_string(code);
}

STRIP_SCALES ScreenStripScales(const RECORD_DOC_TYPE* doc, double speed, double gain, int height) {
    STRIP_SCALES s;
    // A amplitude range (mV), R converter steps, B amplification, F samples a second.
    if (!doc || doc->paneWidth == 0 || doc->paneHeight == 0 || doc->sampleRate <= 0 || doc->amplitudeScale <= 0 ||
        doc->amplitudeRange == 0)
        return s;
    s.hs = static_cast<int>(doc->screenWidth * speed / doc->paneWidth / doc->sampleRate * 1024);
    s.vs = static_cast<int>(doc->calibration * gain * 1000 / doc->amplitudeRange / doc->amplitudeScale *
                            doc->screenHeight / doc->paneHeight * 1024);
    if (s.vs > 0) s.base = static_cast<int>(doc->amplitudeRange / 2) - ((height / 2) * 1024) / s.vs;
    return s;
}

int LoadPaneStrip(DRAW_WIN_TYPE* pane, int index, STRIP_WINDOW* w) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc || !pane) return 0;
    std::uint32_t shown = static_cast<std::uint32_t>(pane->stripStart < 0 ? 0 : pane->stripStart);
    const int mode = doc->screenMode;
    // The full-disclosure screens show the strip under the page's cursor.
    if (mode == 11 || mode == 21 || mode == 31) {
        const DRAW_WIN_TYPE* page = doc->panes[mode == 31 ? 21 : 0];
        if (page) shown = static_cast<std::uint32_t>(page->page.endPosition < 0 ? 0 : page->page.endPosition);
    }
    const std::uint32_t firstPane =
        static_cast<std::uint32_t>(doc->panes[4] && doc->panes[4]->trendCursor > 0 ? doc->panes[4]->trendCursor : 0);
    if (!ReadStoredStrip(doc, index, shown, firstPane, &w->stored)) return 0;
    std::memcpy(w->head, w->stored.head, sizeof w->head);
    w->samples = &w->stored.samples[0][0];
    w->sampleCapacity = doc->form == kDocFormX ? 3 * kStripWindowSamples : w->stored.sampleCount;
    w->signal.beatCount = 0;
    w->signal.spikeCount = 0;
    if (doc->form == kDocFormX) {
        w->start = w->stored.start;
        if (w->Total() == 0) SetWindowHead(w, w->stored.start, static_cast<int>(doc->channelCount));
        if (mode == 11 || mode == 21 || mode == 31 || mode == 23 || mode == 24 || mode == 26) pane->stripStart =
            static_cast<int>(w->stored.start);
        LoadPaneSignal(doc, &w->signal, w->stored.start * 8u, (w->stored.start + kStripWindowSamples) * 8u);
    } else {
        w->start = GetU16(w->head) | (static_cast<std::uint32_t>(w->head[2]) << 16);
    }
    return 1;
}

void DrawEcgStrip(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom,
                  int hs, int vs, int base) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc || !pane) return;
    pane->windowFirst = pane->windowLast = -1;
    std::unique_ptr<STRIP_WINDOW> w = NewWindow();
    if (!w) return;
    const bool report = ReportRendering(doc);
    const int mode = doc->screenMode;
    int loaded = 0;
    bool storedForm = true;
    if (report) {
        loaded = LoadPaneStrip(pane, pane->eventShown, w.get());
    } else if (mode == 8 && !StoredExtremeFlag) {
        loaded = ReadExtremeStrip(doc, &w->signal, doc->extremeIndex);
        if (loaded) FromSignal(doc, w.get());
        pane->eventShown = doc->extremeIndex;
        storedForm = false;
    } else if (mode == 33 || mode == 34) {
        loaded = LoadClassBeat(doc, pane, w.get());
        storedForm = false;
    } else if (mode == 37) {
        loaded = PickedBeatPosition != -1 && ReadStripAtPosition(doc, &w->signal, PickedBeatPosition);
        if (loaded) FromSignal(doc, w.get());
        storedForm = false;
    } else {
        loaded = LoadPaneStrip(pane, pane->eventShown, w.get());
    }
    if (!loaded) {
        pane->stripLoaded = 0;
        return;
    }
    pane->stripLoaded = 1;
    std::memcpy(pane->stripHead, w->head, sizeof pane->stripHead);
    if (pane->eventShown < 0) pane->eventShown = 0;
    if (!report) {
        MoveOverviewCursor(static_cast<int>(GetU16(w->head) | (static_cast<std::uint32_t>(w->head[2]) << 16)));
        UpdateStepButtons(pane, pane->shownPos);
    }
    DrawLoadedStrip(pane, window, dc, left, top, right, bottom, hs, vs, base, *w, storedForm);
}

void DrawLoadedStrip(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom,
                     int hs, int vs, int base, const STRIP_WINDOW& loaded, bool storedForm) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc || !pane) return;
    const STRIP_WINDOW* w = &loaded;
    const bool report = ReportRendering(doc);
    const int mode = doc->screenMode;
    pane->windowFirst = pane->windowLast = -1;
    const int n = SamplesPerChannel(doc, *w, storedForm);
    const BEAT_LIST beats = BeatsOf(*w);
    BEAT_PASS pass = MakePass(doc, pane, dc, left, top, right, bottom, hs, n, *w);
    TRACE_PASS traces = MakeTraces(doc, pane, dc, left, top, right, bottom, hs, vs, base, n, *w);
    plat::SetBkMode(dc, plat::TRANSPARENT);
    if (report) {
        plat::SetBkColor(dc, Colour(20));
        plat::SetTextColor(dc, Colour(77));
        pass.report = true;
        RunBeatPass(pass, beats);
        // On paper the traces keep below the header's texts (clock, kind, heart rate, speed and
        // gain) and above the beat ticks and letters, as on the extreme strips.
        plat::SaveDC(dc);
        plat::IntersectClipRect(dc, left, StripHeaderBottom(pane, dc, left, top, right) + kPaperHeaderGap, right,
                                LetterLine(pass) - TickHeight(pass));
        DrawTraces(traces, beats);
        plat::RestoreDC(dc, -1);
        FinishHeartRate(pane, pass);
        return;
    }
    if (mode == 31) Mode31Labels(doc, pane, bottom - top);
    ClassButtons(doc, window);
    if (mode == 37) Mode37Box(dc, pass.start, hs, left, top, right, bottom);
    pass.printPlace = window == nullptr;
    pass.mixTexts = DocMixOption(doc) && pass.level >= 5;
    if (pass.mixTexts) {
        const STRIP_HEADER_SPAN span = StripHeaderSpan(pane, dc, left, top, right);
        pass.headerLeftEnd = span.leftEnd;
        pass.headerRightStart = span.rightStart;
        pass.headerBottom = span.bottom;
    }
    RunBeatPass(pass, beats);
    traces.highlight = mode == 33 || mode == 34 || mode == 37;
    traces.penChanges = !traces.highlight;
    DrawTraces(traces, beats);
    FinishHeartRate(pane, pass);
}

int ExtremeMarksTop(plat::HDC dc, int top, int bottom) {
    return ExtremeLetterLine(dc, top, bottom) - ExtremeTickHeight(bottom - top);
}

void DrawExtremeStrip(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom,
                      int hs, int vs, int base) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc || !pane) return;
    pane->windowFirst = pane->windowLast = -1;
    std::unique_ptr<STRIP_WINDOW> w = NewWindow();
    if (!w) return;
    if (!ReadExtremeStrip(doc, &w->signal, doc->extremeIndex)) {
        pane->stripLoaded = 0;
        return;
    }
    FromSignal(doc, w.get());
    pane->stripLoaded = 1;
    std::memcpy(pane->stripHead, w->head, sizeof pane->stripHead);
    const int n = SamplesPerChannel(doc, *w, false);
    const BEAT_LIST beats = BeatsOf(*w);
    BEAT_PASS pass = MakePass(doc, pane, dc, left, top, right, bottom, hs, n, *w);
    TRACE_PASS traces = MakeTraces(doc, pane, dc, left, top, right, bottom, hs, vs, base, n, *w);
    (void)window;
    if (ReportRendering(doc)) {
        plat::SetBkMode(dc, plat::TRANSPARENT);
        plat::SetTextColor(dc, Colour(77));
        pass.report = true;
        pass.extreme = true;
        RunBeatPass(pass, beats);
        // The traces keep above the beat ticks and letters.
        plat::SaveDC(dc);
        plat::IntersectClipRect(dc, left, top, right, ExtremeMarksTop(dc, top, bottom));
        DrawTraces(traces, beats);
        plat::RestoreDC(dc, -1);
    } else {
        // The screen shows the traces only; the pass still measures the window it covers.
        pass.level = -1;
        BEAT_LIST none;
        RunBeatPass(pass, none);
        traces.penChanges = true;
        DrawTraces(traces, beats);
    }
    FinishHeartRate(pane, pass);
}

namespace {

// The QT screen's marks on its strip: for each beat of the channel that has a QT, a line at
// the QRS onset (only right of the strip's left edge) and one at the end of the T wave (only
// left of its right edge), from h/6 above the bottom up to h/3 below the top.
void DrawQtMarkers(const BEAT_PASS& p, const PANE_SIGNAL& s, int channel) {
    UsePen(p.dc, Colour(57));
    const int y0 = p.bottom - p.h / 6, y1 = p.top + p.h / 3;
    auto xOf = [&p](std::uint32_t at) {
        return static_cast<int>(((static_cast<long long>(at) - p.start) * p.hs) >> 10) + p.left;
    };
    auto mark = [&](int x) {
        plat::MoveToEx(p.dc, x, y0, nullptr);
        plat::LineTo(p.dc, x, y1);
    };
    for (int j = 0; j < s.beatCount && j < kPaneMaxBeats; ++j) {
        if (s.onsets[channel][j] != 0) {
            const int x = xOf(s.onsets[channel][j]);
            if (x > p.left && x < p.right) mark(x);
        }
        if (s.marks[channel][j] != 0) {
            const int x = xOf(s.marks[channel][j]);
            if (x < p.right && x > p.left) mark(x);
        }
    }
}

}  // namespace

void DrawEventStrip(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom,
                    int hs, int vs, int base) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    if (!doc || !pane) return;
    if (ReportRendering(doc)) {
        pane->heartRate = 0;
        return;
    }
    pane->windowFirst = pane->windowLast = -1;
    std::unique_ptr<STRIP_WINDOW> w = NewWindow();
    if (!w) return;
    if (!LoadPaneStrip(pane, pane->eventShown, w.get())) {
        pane->stripLoaded = 0;
        return;
    }
    pane->stripLoaded = 1;
    std::memcpy(pane->stripHead, w->head, sizeof pane->stripHead);
    if (pane->eventShown < 0) pane->eventShown = 0;
    UpdateStepButtons(pane, pane->shownPos);
    const int channels = static_cast<int>(doc->channelCount);
    const int n = channels > 0 ? w->Total() / channels : 0;
    const int perChannel = n > w->sampleCapacity / (channels > 0 ? channels : 1) ? 0 : n;
    // The one channel shown: the ST trend's lead on the ST screen, the lead chosen on the QT
    // screen (its buttons 2436 .. 2438).
    int channel = 0;
    if (doc->screenMode == 10 && doc->stTrend && doc->stTrend->lead >= 1) channel = doc->stTrend->lead - 1;
    if (doc->screenMode == 28) channel = QtLeadShown();
    if (channel >= channels) channel = 0;
    const BEAT_LIST beats = BeatsOf(*w);
    BEAT_PASS pass = MakePass(doc, pane, dc, left, top, right, bottom, hs, perChannel, *w);
    pass.eventStrip = true;
    plat::SetBkMode(dc, plat::TRANSPARENT);
    (void)window;
    RunBeatPass(pass, beats);
    TRACE_PASS traces = MakeTraces(doc, pane, dc, left, top, right, bottom, hs, vs, base, perChannel, *w);
    traces.onlyChannel = channel;
    traces.penChanges = true;
    DrawTraces(traces, beats);
    if (doc->screenMode == 28) DrawQtMarkers(pass, w->signal, channel);
    FinishHeartRate(pane, pass);
}

void DrawStStrip(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom, int hs,
                 int vs, int base) {
    RECORD_DOC_TYPE* doc = RecordDoc;
    (void)window;
    if (!doc || !pane) return;
    pane->stripLoaded = 0;
    const int slot = pane->eventShown;
    // A section holds three slots; a strip index beyond them has nothing to show.
    if (slot < 0 || slot >= 3) return;
    std::unique_ptr<std::uint8_t[]> section(new (std::nothrow) std::uint8_t[kStSectionSize]);
    if (!section || !ReadStSection(doc, pane->pageOffset, section.get())) return;
    const std::uint8_t* s = section.get() + 4096 * slot;
    std::uint8_t five[5];
    bool any = false;
    for (int k = 0; k < 5; ++k) {
        five[k] = static_cast<std::uint8_t>(GetU16(s + 2 * k) / 4);
        any = any || five[k] != 0;
    }
    // Descriptor: the slot time (low word, high byte), its two value bytes and the print state.
    std::memset(pane->stripHead, 0, sizeof pane->stripHead);
    PutU16(pane->stripHead, five[0]);
    pane->stripHead[2] = five[1];
    pane->stripHead[5] = five[2];
    pane->stripHead[6] = five[3];
    pane->stripHead[7] = five[4];
    if (!any) return;
    pane->stripLoaded = 1;
    const int h = bottom - top, w = right - left;
    const int start = pane->shownPos < 0 ? 0 : pane->shownPos;
    for (int c = 0; c < 2; ++c) {
        UsePen(dc, c == 0 ? PanelGeom.colour1 : PanelGeom.colour2);
        const std::uint8_t* values = s + (c == 0 ? 10 : 2050);
        const int offset = c == 0 ? PanelGeom.rowHeight : -PanelGeom.rowHeight;
        int px = -1, py = 0;
        for (int i = 0; i < 996 - start && px < w; ++i) {
            const int v = GetU16(values + 2 * (start + i));
            const int x = (i * hs) >> 10;
            const int y = h - (((v - base) * vs) >> 10) - offset;
            if (i == 0)
                plat::MoveToEx(dc, x + left, y + top, nullptr);
            else if (x != px || y != py)
                plat::LineTo(dc, x + left, y + top);
            px = x;
            py = y;
        }
    }
}
