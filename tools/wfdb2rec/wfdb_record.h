// Reading a WFDB record with our own code: the header, a format-212 signal file and the
// reference annotations in the MIT format. Used by hx-wfdb2rec and by tests that need
// real ECG.
//   WFDB_SIGNAL_INFO, WFDB_RECORD     what the header says and the samples
//   ReadWfdbRecord                    header + format-212 samples of every signal
//   WFDB_ANNOTATION, ReadMitAnnotations   the annotation file (e.g. ".atr")
//   MitMnemonic, MitIsBeat            the public MIT-BIH code table, beat codes
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WFDB_SIGNAL_INFO {
    std::string fileName;
    int format = 0;
    double gain = 200.0;   // adc units per mV
    int baseline = 0;      // adc value of 0 mV
    int adcZero = 0;
    int initialValue = 0;  // the first sample, as the header states it
    int checksum = 0;      // 16-bit sum of all samples, as the header states it
    std::string description;
};

struct WFDB_RECORD {
    std::string name;
    double frequency = 250.0;
    long sampleCount = 0;                        // per signal
    std::vector<WFDB_SIGNAL_INFO> signals;
    std::vector<std::vector<int>> samples;       // [signal][sample], adc units
};

// RECORD is the record's path without extension ("../shared/data/mitdb/100"). False and
// a reason in error when the record cannot be read.
bool ReadWfdbRecord(const std::string& record, WFDB_RECORD* out, std::string* error);

struct WFDB_ANNOTATION {
    long sample;   // at the record's sampling frequency
    int code;      // MIT annotation code 1..49
};

bool ReadMitAnnotations(const std::string& file, std::vector<WFDB_ANNOTATION>* out, std::string* error);

// The mnemonic of an annotation code ("N", "V", ...), "?" for codes outside the table.
const char* MitMnemonic(int code);
// Whether the code marks a beat (QRS complex).
bool MitIsBeat(int code);
