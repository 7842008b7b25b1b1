// The full analysis of a recording: parameters, buffers, the minute-by-minute read with the
// detection stages in bursts of 15 samples, the QRS mixer, the beat list written into the
// 'Y' working-file buffer or a temporary result file, the classification and the label
// copy, the QRS-mix file, the rhythm-side stages, the temporary file replacing the result
// file at the end, and the results written back into the recording's info block.
//   ANALYSIS_RUN_FACTS     what the last run found (for tools and tests)
//   LastAnalysisRun
//   RunAnalysis            the full analysis (mode ANAL)
#pragma once

#include <cstdint>

#include "platform/ui/ui_types.h"

struct ANALYSIS_RUN_FACTS {
    int minutes;                  // minutes analysed
    std::uint32_t detections;     // beats the detector handed on
    std::uint32_t records;        // beat records written (fillers included)
    std::uint32_t fillers;
    std::uint32_t mixItems;
    std::uint32_t spikes;         // pacemaker spikes found while reading
    std::uint32_t missingMinutes; // lead minutes read as the zero line
    int cutMinute;                // the minute (from 1) inside which a cut recording ends, else 0
};

const ANALYSIS_RUN_FACTS& LastAnalysisRun();

// 1 when the run reached its end and the END report let it finish; 0 when a report broke
// the run (silently), or after a message when another run holds the recording, the
// recording fails its check, a file could not be opened or written, the parameters are
// invalid or a buffer could not be allocated. A run that stops leaves the previous result
// and QRS-mix files as they were and removes its temporary files ("<Y name>.tmp",
// "<Q name>.tmp").
int RunAnalysis(plat::HWND mainWindow, const char* recordName);
