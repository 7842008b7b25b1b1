// The ECG strip painter, shared by the review panes and the report pages: traces, beat
// ticks and letters, RR captions, QRS-mix mark texts, pacemaker spike triangles and the
// millimetre grid, drawn into any device context at the scales the caller gives.
//   STRIP_WINDOW         a loaded window: descriptor, samples (channels one after another), beats
//   LoadPaneStrip        the pane's own window (stored strip, event or position window)
//   DrawEcgStrip         view 1 and the report's strip pages
//   DrawLoadedStrip      DrawEcgStrip's drawing of a loaded window
//   DrawExtremeStrip     view 4 and the report's extremes page
//   ExtremeMarksTop      where the beat marks of a printed extreme strip begin
//   DrawEventStrip       views 44 and 82: one channel, centred
//   DrawStStrip          view 3: the ST section of a single-file record
//   DrawStripGrid        lines (form 2) or dots (forms 3 and 4)
//   DrawPaneFrame / DrawPanelFrame / DrawPanelFrameAlt / DrawPanelFrameFlat
//   StripBeatLetter / MixMarkText / RrCaptionMs   the texts of the beat pass
//   StoredExtremeFlag    the mode-8 strip shows its pane's own window instead of the extreme
//   STRIP_SCALES / ScreenStripScales   the fixed-point scales of a screen pane
//   kNoSignalText        said by a signal pane placed where the recording holds no signal
#pragma once

#include <cstdint>
#include <string>

#include "holdrix/recordings/doc_stored.h"
#include "holdrix/recordings/doc_strips.h"
#include "holdrix/review/draw_pane.h"
#include "platform/gdi/gdi_types.h"
#include "platform/ui/ui_types.h"

extern int StoredExtremeFlag;

struct STRIP_WINDOW {
    std::uint8_t head[8] = {};        // time u16 low, byte high, kind, total samples u16, ...
    std::uint32_t start = 0;          // recording position of the window's first sample
    const std::uint16_t* samples = nullptr;  // channels one after another
    int sampleCapacity = 0;           // values behind samples
    STORED_STRIP stored;              // LoadPaneStrip's samples
    PANE_SIGNAL signal;               // beats and spikes (and the samples of the other loaders)
    int Total() const { return head[4] | (head[5] << 8); }
};

// Pixels per sample and per converter step, times 1024, and the sample value drawn at the
// top of the rectangle's frame of reference.
struct STRIP_SCALES {
    int hs = 0, vs = 0, base = 0;
};
// The scales of a screen pane of height h at the speed and gain given (0 when the
// document's metrics would divide by zero).
STRIP_SCALES ScreenStripScales(const RECORD_DOC_TYPE* doc, double speed, double gain, int height);

// 1 with the window loaded into out (samples, beats, spikes and the descriptor).
int LoadPaneStrip(DRAW_WIN_TYPE* pane, int index, STRIP_WINDOW* out);

void DrawEcgStrip(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom,
                  int hs, int vs, int base);
// The drawing of a window already loaded (DrawEcgStrip after its loader; tests hand it
// windows of their own). storedForm: the window came from LoadPaneStrip.
void DrawLoadedStrip(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom,
                     int hs, int vs, int base, const STRIP_WINDOW& loaded, bool storedForm);
// The top of the beat ticks (and of the letters and RR values under them) of an extreme strip
// printed into top..bottom with the letters in the DC's font: its traces stay above it.
int ExtremeMarksTop(plat::HDC dc, int top, int bottom);
void DrawExtremeStrip(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom,
                      int hs, int vs, int base);
void DrawEventStrip(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom,
                    int hs, int vs, int base);
void DrawStStrip(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom, int hs,
                 int vs, int base);
// hstep, vstep: pixels per millimetre x 256.
void DrawStripGrid(DRAW_WIN_TYPE* pane, plat::HWND window, plat::HDC dc, int left, int top, int right, int bottom,
                   int hstep, int vstep);

void DrawPaneFrame(DRAW_WIN_TYPE* pane, plat::HDC dc, int left, int top, int right, int bottom);
void DrawPanelFrame(plat::HDC dc, int left, int top, int right, int bottom);
void DrawPanelFrameAlt(plat::HDC dc, int left, int top, int right, int bottom);
void DrawPanelFrameFlat(plat::HDC dc, int left, int top, int right, int bottom);

// The letter under a beat of label word L; report: the paper's rule (low byte 16 is "b").
const char* StripBeatLetter(std::uint16_t label, bool report);
// The QRS-mix mark text of a code.
std::string MixMarkText(int code);
// An RR of d samples in milliseconds (8 ms a sample).
int RrCaptionMs(int d);
// The QRS-mix option of the document's analysis parameters.
bool DocMixOption(const RECORD_DOC_TYPE* doc);
// Minutes of the day at which the recording begins.
int DocStartMinuteOfDay(const RECORD_DOC_TYPE* doc);
// A strip or page placed past the recorded signal draws no trace and says this instead.
constexpr const char* kNoSignalText = "No signal recorded here";
