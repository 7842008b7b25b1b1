// Turning a WFDB record into a recording through the recording writer.
//   ResampleLowPass        rate change with a windowed-sinc low-pass (not plain decimation)
//   kUnitsPerMillivolt     sample units per mV of the scale words 350/512/2500 (71.68)
//   MillivoltsToSample     centre 255, kept within 0..511
//   WFDB_CONVERSION        what a conversion wrote
//   ConvertWfdbRecord      record -> OUTDIR/<name>.X00 and OUTDIR/<name>.ref
#pragma once

#include <string>
#include <vector>

#include "tools/wfdb/wfdb_record.h"

constexpr double kUnitsPerMillivolt = 350.0 * 512.0 / (2500.0 * 1000.0) * 1000.0;

// Resamples `in` from `fromRate` to `toRate` samples a second. The low-pass cuts at 0.4
// of the lower rate (50 Hz for 125/s), 144 input samples wide with a Blackman window.
std::vector<double> ResampleLowPass(const std::vector<double>& in, double fromRate, double toRate);

int MillivoltsToSample(double millivolts);

// The record's signals at 125/s in sample units (channels 1..3 of the recording).
std::vector<std::vector<int>> RecordingChannels(const WFDB_RECORD& record);

struct WFDB_CONVERSION {
    std::string recordingPath;
    std::string referencePath;
    long samples = 0;   // per channel, at 125/s, written to the writer
    long beats = 0;     // lines of the reference file
};

// Needs the settings record (its data path is pointed at outdir for the write and put
// back). False and a reason when the record cannot be read or the recording not written.
// The recording starts at startHour:startMinute of today, or now when they are -1.
bool ConvertWfdbRecord(const std::string& record, const std::string& outdir, WFDB_CONVERSION* result,
                       std::string* error, int startHour = -1, int startMinute = -1);
