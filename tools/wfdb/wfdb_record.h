// Reading a WFDB record with our own code: its header, its format-212 signal files and its
// annotation files in the MIT format; and writing annotation files.
//   WFDB_SIGNAL_INFO, WFDB_RECORD     what the header says, and the samples
//   ReadWfdbRecord                    header + samples of every signal
//   ReadWfdbHeader                    the header alone
//   WFDB_ANNOTATION, ReadMitAnnotations   an annotation file (e.g. ".atr")
//   WriteMitAnnotations               an annotation file from a list
//   MitMnemonic, MitCode, MitIsBeat   the public MIT-BIH code table, beat codes
//   ReadWfdbFile                      the bytes of one file of a record
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WFDB_SIGNAL_INFO {
    std::string fileName;
    int format = 0;
    double gain = 200.0;   // adc units per physical unit (200 when the header gives none)
    int baseline = 0;      // adc value of physical 0 (the adc zero when not given)
    std::string units = "mV";
    int adcResolution = 12;
    int adcZero = 0;
    int initialValue = 0;  // the first sample, as the header states it
    int checksum = 0;      // 16-bit sum of all samples, as the header states it
    std::string description;
};

struct WFDB_RECORD {
    std::string name;
    double frequency = 250.0;
    long sampleCount = 0;                   // per signal
    std::vector<WFDB_SIGNAL_INFO> signals;
    std::vector<std::vector<int>> samples;  // [signal][sample], adc units
};

// record is the record's path without extension ("../shared/data/mitdb/100"). Only format 212
// is read. The samples are checked against the header's initial values and checksums. false
// and a reason in error when the record can't be read.
bool ReadWfdbRecord(const std::string& record, WFDB_RECORD* out, std::string* error);
// The whole of a record's file; false when the path names no regular file (a folder, or a
// name cut short by a zero byte the header holds) or it cannot be read, and false with the
// reason in `why` (when given) for a file larger than the station reads, refused unread.
bool ReadWfdbFile(const std::string& path, std::string* bytes, std::string* why = nullptr);
// The header of the record ("<record>.hea") alone: name, frequency, length and signals,
// no samples.
bool ReadWfdbHeader(const std::string& record, WFDB_RECORD* out, std::string* error);

struct WFDB_ANNOTATION {
    long sample = 0;     // at the record's sampling frequency
    int code = 0;        // MIT annotation code 1..49
    int subtype = 0;     // signed, -512..511 (a noise annotation's -1 among them)
    int chan = 0;        // carried over from the annotation before when not given
    int num = 0;         // carried over likewise
    std::string aux;     // the aux bytes as stored (empty when none)
};

// A file that begins with a time-resolution header (as the public writer makes them) gives
// the annotations behind it; with `frequency` above 0 (the record's samples a second), a file
// whose header names another resolution is refused, its times being no sample numbers.
bool ReadMitAnnotations(const std::string& file, std::vector<WFDB_ANNOTATION>* out, std::string* error,
                        double frequency = 0);

// Writes the list as an MIT-format annotation file that ReadMitAnnotations and the public
// WFDB tools read: in time order (a list out of order is refused), codes 1..49, subtype
// -512..511, chan and num 0..1023, aux at most 255 bytes. The file is written under a temporary name
// in its folder and renamed over `file` when complete; false with a reason and no file
// changed when the list is refused or the file cannot be written.
bool WriteMitAnnotations(const std::string& file, const std::vector<WFDB_ANNOTATION>& list, std::string* error);

// The mnemonic of an annotation code ("N", "V", ...), "?" for codes outside the table.
const char* MitMnemonic(int code);
// The code of a mnemonic, 0 when the table has none.
int MitCode(const std::string& mnemonic);
// Whether the code marks a beat (QRS complex).
bool MitIsBeat(int code);
