// Time-domain variability from reference beat annotations, to hold the END stage's figures
// against: NN intervals are the intervals between two successive beat annotations that are
// both normal ("N"); successive differences need three normal beats in a row.
//   REFERENCE_HRV, ReferenceHrv
#pragma once

#include <vector>

#include "tools/wfdb/wfdb_record.h"

struct REFERENCE_HRV {
    int nn = 0;            // NN intervals
    double mean = 0;       // ms
    double sdnn = 0;       // sample standard deviation, ms
    int differences = 0;   // successive NN differences
    double rmssd = 0;      // ms
    int nn50 = 0;          // differences of more than 50 ms
    double pnn50 = 0;      // percent of the differences
};

// annotations in time order, frequency in samples a second.
REFERENCE_HRV ReferenceHrv(const std::vector<WFDB_ANNOTATION>& annotations, double frequency);
