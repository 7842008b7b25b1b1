// Synthetic recordings for tests and benchmarks: a regular rhythm of Gaussian P, QRS and
// T waves on two or three leads, with optional ventricular beats (wide, inverted, early),
// premature supraventricular beats, a stretch of atrial fibrillation, pacemaker spikes and
// a sinusoidal RR modulation and sinus pauses, written through the recording writer.
//   SYNTHETIC_OPTIONS, SYNTHETIC_BEAT, WriteSyntheticRecording
//   WriteRepeatedRecording   a recording's minutes repeated to a longer one
//   StShift                  the raise of the ST segment k samples after R (0 .. 1)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SYNTHETIC_OPTIONS {
    int minutes = 10;
    int leads = 2;              // 2 or 3
    int rate = 75;              // beats a minute
    int ventricularEvery = 0;   // every n-th beat ventricular (0: none)
    bool paced = false;         // a pacemaker spike 10 samples before each normal beat; the
                                // first spike of each minute also marks the lead block's event
    double noise = 0.0;         // peak amplitude of a deterministic wobble, sample units
    int afFrom = 0, afTo = 0;   // minutes FROM..TO (TO excluded) in fibrillation: RR at random
                                // within +-25 % (fixed seed), no P wave; none when TO <= FROM
    int supraEvery = 0;         // outside fibrillation every n-th beat premature (70 % of the
                                // RR), normal-shaped, followed by a normal RR (0: none)
    int startHour = 3;          // the recording's start (2026-01-02 03:04 unless given)
    int startMinute = 4;
    int stShiftMicrovolts = 0;  // the ST segment of every beat in minutes stShiftFrom ..
    int stShiftFrom = 0;        // stShiftTo raised by this much
    int stShiftTo = -1;
    double rrSineSeconds = 0;   // every RR modulated by rrSineMs milliseconds, a sine of this
    int rrSineMs = 0;           // period over the recording's time (0: none)
    int pauseEvery = 0;         // outside fibrillation the RR after every n-th beat a pause of
    int pauseMs = 0;            // pauseMs milliseconds, then the rhythm goes on (0: none)
};

struct SYNTHETIC_BEAT {
    std::int64_t position;      // sample index of the R peak
    char label;                 // 'N', 'S' or 'V'
    bool noP = false;           // a beat in fibrillation: no P wave
};

// Writes OUTDIR/NAME.X00 (replacing it) and fills beats. False with a reason on failure.
// Needs the settings record (its data path is pointed at outdir for the write and put back).
bool WriteSyntheticRecording(const SYNTHETIC_OPTIONS& options, const std::string& outdir, const std::string& name,
                             std::vector<SYNTHETIC_BEAT>* beats, std::string* error);

// Writes OUTDIR/NAME.X00 from the minutes of `source` repeated until `minutes` are
// written; a third lead (leads 3 on a two-lead source) is lead 1 + lead 2 about the zero
// line. False with a reason on failure. Needs the settings record.
bool WriteRepeatedRecording(const std::string& source, int minutes, int leads, const std::string& outdir,
                            const std::string& name, std::string* error, int startHour = 3, int startMinute = 4);

// The share of an ST shift at k samples after R: from the end of the QRS (4 samples, 32 ms)
// up to the full shift at 7, held to 22 and back to nothing at 27, before the T wave's peak.
double StShift(double k);
