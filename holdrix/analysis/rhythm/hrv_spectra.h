// The RR spectra: one Blackman-windowed 1,024-point real FFT per minute over the RR series
// resampled onto a half-second grid, for the END stage (FFT_TAB section) and the turbulence
// view (its own rows, band-weighted).
//   REAL_FFT                     the transform's tables and its in/out array, one computation's
//   realFFT / FreeRealFft        prepare an N = 2^L transform / free it
//   RealFftKernel                the packed transform of N reals (pair 0: X0, X(N/2); x 2/N)
//   WindowedSpectrum             mean off, Blackman window, transform, magnitudes 1 .. N/2-1
//   ResampleRrSeries             the RR step function averaged onto the 0.5 s grid
//   SmoothSpectrumRows           8 rows, then 4 bins, in place, in the stored order
//   SPECTRUM_BEATS / ComputeRrSpectra   the shared computation over a beat series
//   COMPACT_BEAT_ENTRY / ComputeMinuteSpectra   the END stage's rows
//   kSpectrumScale, kSpectrumBins, kSpectrumRows
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

constexpr int kSpectrumBins = 256;
constexpr int kSpectrumRows = 1500;
constexpr std::uint16_t kSpectrumScale = 800;

struct REAL_FFT {
    int n = 0, l = 0;
    std::vector<double> data;      // the N-point input and output
    std::vector<double> work;      // N/2 complex values
    std::vector<double> twiddles;  // (cos 2 pi k / N, -sin 2 pi k / N), k = 1 .. N/4 - 1
    std::vector<double> window;    // the Blackman window of period N
};

// 0 when prepared; 1 after an allocation failure ("realFFT unable to alloc/1" .. "/3",
// caption "ERROR"), the transform then freed.
int realFFT(REAL_FFT* fft, int l);
void FreeRealFft(REAL_FFT* fft);
// x (N values) replaced by its packed transform: pair k (x[2k], x[2k+1]) = X_k x 2/N for
// k = 1 .. N/2 - 1, pair 0 = (X_0, X_(N/2)) x 2/N.
void RealFftKernel(REAL_FFT* fft, double* x);
// fft->data: mean off, windowed, transformed; element k = |X_k| x 2/N for k = 1 .. N/2 - 1,
// element 0 = 0.
void WindowedSpectrum(REAL_FFT* fft);

// RR in 8-ms units and its validity marks, `count` beats, onto at most `capacity` grid
// points of 0.5 s: nv the value, nl 1 when at least 0.999 of the point's second is valid.
// Each beat lasts its `span` (8-ms units) when given, else its RR. Returns the points produced.
int ResampleRrSeries(const std::int16_t* rr, const std::uint16_t* valid, int count, int capacity, double* nv,
                     std::uint16_t* nl, const std::int16_t* span = nullptr);

// rows: 1,500 x 256 bins. For each bin 0 .. 251 and each row first .. last in turn: the
// row's bin the mean (>> 3) of it and the 7 rows after, then the mean (>> 2) of that and
// the row's next three bins; rows past 1,499 are not read.
void SmoothSpectrumRows(std::uint16_t* rows, int first, int last);

// A beat series as the spectra read it; `corrected`, when set, receives each beat's RR
// after the ectopic replacement and the step limit (4-ms units).
struct SPECTRUM_BEATS {
    int count = 0;
    std::function<std::uint16_t(int)> word;   // the beat's RR word
    std::function<std::uint16_t(int)> label;  // its label
    std::function<void(int, std::uint16_t)> corrected;
};

// Rows startMinute .. startMinute + minutes - 6 (at most row 1,499) computed into rows
// (1,500 x 256, the rest untouched), bin b weighted by weights[b]; then clamped to 799 and
// smoothed. 1 when done, 0 after an allocation failure (reported in a message box).
int ComputeRrSpectra(const SPECTRUM_BEATS& beats, const double weights[kSpectrumBins], int startMinute,
                     std::uint16_t* rows);

// One beat of the END stage's compact list, in file order.
struct COMPACT_BEAT_ENTRY {
    std::uint16_t rrWord;   // word 0 of the beat record
    std::uint16_t label;    // the label word
    std::uint8_t hrvFlags;  // kHrvNormal when the beat is normal for HRV
};
constexpr std::uint8_t kHrvNormal = 16;

// The END stage's per-minute spectra (weight 300 on every bin); *scale = 800. Returns 1.
int ComputeMinuteSpectra(const std::uint8_t* recordingHeader, std::uint16_t* rows, const COMPACT_BEAT_ENTRY* list,
                         int count, std::uint16_t* scale);
