// What the analysis drivers know of the run before the rhythm stages start, filled by both
// drivers (full analysis and re-analysis) and read by the stages.
//   RHYTHM_RUN_VALUES   third lead, pacemaker flags and switch, RR-buffer flag, minutes,
//                       short-recording rhythm code, QRS-mix class switch
//   RhythmRun           the one record of the running analysis
//   PacerTrendWanted    the first channel has pacemaker data and its analysis is on
#pragma once

#include <cstdint>

struct RHYTHM_RUN_VALUES {
    int thirdLead = 0;                  // the recording has a third lead
    std::uint8_t pacerData[3] = {};     // per channel: the recording holds pacemaker data
    std::uint8_t pacerAnalysis[3] = {}; // per channel: the parameters' pacemaker-analysis switch
    std::uint8_t rrBufferFlag[3] = {};  // per channel: the recording test's result
    int minutes = 0;                    // the recording's length in minutes (block index rows)
    int rhythmCode = -1;                // -1, or the short-recording rhythm step's result
    int qrsMixSwitch = 0;               // the QRS-mix class switch of the parameters
};

extern RHYTHM_RUN_VALUES RhythmRun;

inline bool PacerTrendWanted(const RHYTHM_RUN_VALUES& run) { return run.pacerData[0] && run.pacerAnalysis[0]; }
