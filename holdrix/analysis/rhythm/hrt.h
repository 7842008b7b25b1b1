// Heart-rate turbulence, computed on demand when the turbulence screen opens or its report
// page is printed: the analysed beats in the turbulence list, the qualifying premature
// beats marked, and per minute over a sliding window the onset, slope and count of the
// ventricular and the supraventricular premature beats and the LF and HF power.
//   HRTT2 / HRT2_TYPE                 one beat of the list / the turbulence record
//   HrtComputed, HrtRecord, HrtWindowLength, HrtMinCount, HrtPaneMode, HrtStartTime,
//   HrtRecordName, HrtSpectralScale, HrtRecordSeconds   the process-wide state
//   StartHrt2 / ComputeHrt2 / FreeHrt2 / ResetHrt2      build, free and reset the record
//   QualifyPrematureBeats, ComputeOnsetSlope, HrtStoredSlope / HrtStoredOnset, ComputeHrtTrends
//   ComputeHrtSpectra                 the record's own RR spectra, band-weighted (rr_spectra.cpp)
//   WidenHrtWindow / NarrowHrtWindow / RaiseHrtMinCount / LowerHrtMinCount   steps 2447 .. 2450
//   (HandleHrtPaneMouse, the navigators' mouse: review/hrt_screen.h)
//
// Times are ticks of 1/125 s (7,500 a minute); RR of the list in 4-ms units (word & 0x7FF).
// Rows are indexed by the minute from the full hour at or before the recording's start;
// 60000 marks no value in the slope, onset, LF, HF and window-mark rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/ui_types.h"

constexpr int kHrtRows = 1500;
constexpr int kHrtSums = 30;
constexpr int kHrtNoValue = 60000;
constexpr long kHrtOpeningWindow = 900000;  // ticks: 2 hours
constexpr int kHrtOpeningMinCount = 5;

struct HRTT2 {
    std::uint16_t word = 0;      // the beat record's first word
    std::uint16_t edited = 0;    // the word's flags with the RR after the spectra's cleaning
    std::uint16_t label = 0;
    std::uint8_t reserved0 = 0;
    std::uint8_t vesMark = 0;    // a qualifying ventricular premature beat
    std::uint8_t svesMark = 0;   // a qualifying supraventricular premature beat
    std::uint8_t reserved1 = 0;
    std::int32_t time = 0;       // ticks: the running sum of (word >> 1) & 0x3FF
};

struct HRT2_TYPE {
    int entryCount = 0;
    std::vector<HRTT2> beats;
    std::vector<std::uint16_t> spectra;  // 1,500 rows of 256 bins
    bool spectraComputed = false;        // false: the LF and HF rows keep 60000
    std::int32_t svesSlope[kHrtRows], vesSlope[kHrtRows], svesOnset[kHrtRows], vesOnset[kHrtRows];
    std::int32_t lf[kHrtRows], hf[kHrtRows];
    std::int32_t svesCountRow[kHrtRows], vesCountRow[kHrtRows];
    std::int32_t windowMark[kHrtRows], minCountRow[kHrtRows];
    std::int32_t stripStart = 0, stripFirstEntry = 0, stripFirstX = 2, stripEntryCount = 0;
    std::int32_t svesSelected = 0, svesSelectedEntry = 0, vesSelected = 0, vesSelectedEntry = 0;
    std::int32_t svesPartSet = 0, svesPartFrom = 0, svesPartTo = 0;
    std::int32_t vesPartSet = 0, vesPartFrom = 0, vesPartTo = 0;
    std::int32_t vesPartCount = 0, vesCount = 0, svesPartCount = 0, svesCount = 0;
    std::int32_t vesPartSums[kHrtSums] = {}, vesSums[kHrtSums] = {};
    std::int32_t svesPartSums[kHrtSums] = {}, svesSums[kHrtSums] = {};
    HRT2_TYPE();
};

extern int HrtComputed;
extern HRT2_TYPE* HrtRecord;
extern long HrtWindowLength;
extern int HrtMinCount;
extern int HrtPaneMode;
extern std::uint16_t HrtStartTime;  // low byte the start minute, high byte the start hour
extern std::string HrtRecordName;   // the recording's file name
extern std::uint16_t HrtSpectralScale;
extern long HrtRecordSeconds;

// Takes the open document's window length, minimum count, start time and file name, then
// returns ComputeHrt2().
int StartHrt2();
// 1 when the record was built; 0 when it already was, or a step failed (what the call
// opened is closed and what it took is freed, HrtComputed stays clear).
int ComputeHrt2();
int FreeHrt2();  // 1; safe to call again
void ResetHrt2();

int QualifyPrematureBeats(HRT2_TYPE* record, long from, long to, std::int32_t* svesCount, std::int32_t* svesSums,
                          std::int32_t* vesCount, std::int32_t* vesSums);
// Onset (%) and slope (ms/RR) of a sums array over `count` beats; 60000 when count < 1,
// onset 60000 when the two intervals before the coupling interval sum to 0.
void ComputeOnsetSlope(int count, const std::int32_t* sums, float* slope, float* onset);
// A row's slope and onset: x 100 truncated; a slope of 3,001 .. 59,999 is stored as 3,000,
// an onset of 1,001 .. 59,999 as 1,000 and one below -1,000 as -1,000.
std::int32_t HrtStoredSlope(double slopeMsPerRr);
std::int32_t HrtStoredOnset(double onsetPercent);
// The rows of HrtRecord for the current window length and minimum count.
void ComputeHrtTrends();
// The record's spectra (bands 0.04 .. 0.15 and 0.2 .. 0.4 Hz weighted), the edited RR word of
// each entry; returns the scale 800. *failed is set when memory was short (no spectra).
std::uint16_t ComputeHrtSpectra(HRT2_TYPE* record, int startMinute, bool* failed);

void WidenHrtWindow();
void NarrowHrtWindow();
void RaiseHrtMinCount();
void LowerHrtMinCount();

