// The QT screen's record: how QT follows RR in each lead, built from the result file's beats
// when screen mode 28 is entered and dropped when it is left.
//   QtBeatEntry / QTA_TYPE           one beat of the table / the record with its grids, fits, rows
//   QtAnalysis, QtPointCount, QtPalette     the loaded record, the "all" points per lead, colours
//   LoadQtAnalysis / FreeQtAnalysis  build and drop the record
//   RebuildQtScatter                 the "man+" selection changed (buttons 2439 .. 2441)
//   BuildQtPartGrids                 the "part" grids of a time range (the trend panes' mouse)
//   BuildQtPalette                   the 256 grid colours
//   FitQtGrid, FitQtGridG            the weighted straight-line fit and the second (power) fit
//   ResetQtView / SelectQtPlot / GetQtPlot   the lead shown (1 .. 3)
//
// Units: RR in 8-ms ticks (beat word >> 1 & 0x3FF), QT in 2-ms units as the beat measurement
// stores it; a grid row j is RR j + 50 (400 .. 1392 ms), a column k is QT k + 80 (160 ..
// 518 ms). Per-minute rows hold QT in ms less 220 (1 .. 250), 254 for no value, indexed from
// the full hour at or before the recording's start.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi_types.h"

constexpr int kQtRows = 125;
constexpr int kQtColumns = 180;
constexpr int kQtLeads = 3;
constexpr int kQtMinutes = 1500;
constexpr std::uint8_t kQtNoValue = 254;

// The three beat sets; the grids, lines and fits are indexed by them.
enum QtSet { kQtAll = 0, kQtPart = 1, kQtManual = 2, kQtSets = 3 };

struct QtBeatEntry {
    std::uint16_t word = 0;               // the beat record's first word (RR and flags)
    std::uint16_t label = 0;
    std::uint8_t quality[kQtLeads][2] = {};  // beat record bytes 79/80, 81/82, 83/84
    std::int32_t amplitude[kQtLeads] = {};   // i16 at 118, 120, 128 x s / 100
    std::uint16_t qt[kQtLeads] = {};         // u16 at 122, 124, 126
    std::uint8_t usable[kQtLeads] = {};
    std::uint8_t marked = 0;              // marked by the user on the screen
    std::uint8_t selected = 0;            // in the "man+" selection
};

// The straight-line fit of one grid: slope and intercept in grid units, the fitted column of
// each row (valid only when `lined`), QTc and the mean error in ms, the correlation.
struct QT_FIT {
    double slope = 0, intercept = 0, qtc = 0, r = 0, error = 0;
    bool lined = false;
    std::int32_t line[kQtRows] = {};
};

// The second fit ("G"): the power law QT = QTc x (RR / 1000 ms)^a whose exponent a leaves
// the corrected QT, QT x (1000 ms / RR)^a, least tied to RR. rMin is the correlation of the
// corrected QT with RR left at that exponent, QTc the count-weighted mean corrected QT (ms),
// error the mean distance in ms of the beats' QT from the curve. All 0, and `fitted` false,
// for a grid whose beats lie in one RR row.
struct QT_G_FIT {
    double rMin = 0, a = 0, qtc = 0, error = 0;
    bool fitted = false;
};

struct QTA_TYPE {
    std::vector<QtBeatEntry> beats;
    std::vector<std::int32_t> times;      // ticks from the first beat, one per entry
    std::uint32_t partValid = 0, selectionValid = 0;
    std::uint32_t grids[kQtSets][kQtLeads][kQtRows][kQtColumns] = {};
    QT_FIT fits[kQtSets][kQtLeads];
    QT_G_FIT gFits[kQtSets][kQtLeads];
    std::uint8_t meanQt[kQtLeads][kQtMinutes];
    std::uint8_t slopeRow[kQtLeads][kQtMinutes];
    std::uint8_t qtcRow[kQtLeads][kQtMinutes];
    QTA_TYPE();
};

extern QTA_TYPE* QtAnalysis;              // null when not loaded
extern std::uint32_t QtPointCount[kQtLeads];
extern plat::COLORREF QtPalette[256];

// 1 when built; 0 when it was built already or a step failed (nothing is left held).
int LoadQtAnalysis();
int FreeQtAnalysis();  // 1; does nothing when nothing is loaded
// 2439 puts the marked beats into the selection, 2440 takes them out, 2441 empties it; the
// "man+" grids and fits follow. 1, or 0 without a record.
int RebuildQtScatter(int command);
// The "part" grids and fits from the beats strictly between the two times (8-ms ticks, either
// order); those beats become the marked ones (byte 31) that 2439 and 2440 put into the "man+"
// selection and take out of it, and the others lose their mark. 1, or 0 without a record.
int BuildQtPartGrids(std::int32_t a, std::int32_t b);
void BuildQtPalette();
// Fits the grid (each cell weighted by its count); all figures 0 and no line when the grid
// holds no spread (a zero denominator).
void FitQtGrid(const std::uint32_t grid[kQtRows][kQtColumns], QT_FIT* fit);
// The second fit of the grid (QT_G_FIT).
void FitQtGridG(const std::uint32_t grid[kQtRows][kQtColumns], QT_G_FIT* fit);

void ResetQtView();
void SelectQtPlot(int plot);  // 1 .. 3; anything else is ignored
int GetQtPlot();              // 1 .. 3
int QtLeadShown();            // 0 .. 2
