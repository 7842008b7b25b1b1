// The readers the painters and report pages take the analysis results through, the patient
// identity block and diagnosis record, and the event kinds' names.
//   kHrvTimeBlockSize / kSpectrumBlockSize / kMinuteRecordSize / kTrendPlaces ...
//   ReadHrvTimeBlock / ReadSpectrumBlock / AverageSpectra / ReadMinuteRecord
//   ReadSectionBlock / ReadSummaryValues
//   ReadTrendSeries / ReadScaledTrend / ReadLogTrend    new 1,500-byte series (caller frees: delete[])
//   (the patient identity block: recordings/patient_block.h)
//   ReadDiagnosisRecord / WriteDiagnosisRecord
//   LoadDiagnosisForm / StoreDiagnosisForm   the Diagnosis page's texts from and into the record
//   GetEventKindName
// Every reader clears its output first and reads a section that lies outside the file as
// "no value": the HRV block all 0xFF (-1), spectra and the other sections all 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "holdrix/analysis/rhythm/hrv_spectra.h"
#include "holdrix/recordings/patient_block.h"
#include "holdrix/recordings/record_doc.h"

constexpr std::size_t kHrvTimeBlockSize = 127836;
constexpr std::size_t kSpectrumBlockSize = kSpectrumRows * kSpectrumBins * 2;
constexpr std::size_t kMinuteRecordSize = 35;
constexpr std::size_t kSectionBlockBytes = 558;
constexpr std::size_t kSummaryValuesSize = 360;
constexpr int kTrendPlaces = 1500;
constexpr std::size_t kPatientIdBlockSize = 102;
constexpr std::size_t kDiagnosisRecordSize = 935;
constexpr long kDiagnosisRecordOffset = 297;
constexpr std::size_t kDiagnosisTextAt = 4;     // the ten lines of the diagnosis record
constexpr std::size_t kDiagnosisShortAt = 914;  // the doctor's field
constexpr std::uint8_t kNoTrendValue = 254;
static_assert(kSpectrumBlockSize == 768000);

int ReadHrvTimeBlock(RECORD_DOC_TYPE* doc, std::uint8_t* buffer);
int ReadSpectrumBlock(RECORD_DOC_TYPE* doc, std::uint16_t* buffer);
// Times in samples, clamped and written back; sums: total, bins 0..21, 22..77, 78..205, each
// divided by 10. Gives the number of minutes averaged: 0 when no minute of the window holds a
// spectrum (the sums are 0 then and stand for no value).
int AverageSpectra(const RECORD_DOC_TYPE* doc, const std::uint16_t* spectra, int* start, int* end, int sums[4],
                    int result[kSpectrumBins]);
// kind 1: the hour `minuteOrHour` summed onto the caller's record (the number of minutes with
// beats, 0 when none); any other kind: the record halfHour x 30 + minuteOrHour (1 when it
// holds beats and was read whole).
int ReadMinuteRecord(RECORD_DOC_TYPE* doc, int kind, int halfHour, int minuteOrHour, std::uint8_t* record);
int ReadSectionBlock(RECORD_DOC_TYPE* doc, int entry, std::uint8_t* block);
int ReadSummaryValues(RECORD_DOC_TYPE* doc, std::uint8_t* buffer);
std::uint8_t* ReadTrendSeries(RECORD_DOC_TYPE* doc, int kind);
std::uint8_t* ReadScaledTrend(RECORD_DOC_TYPE* doc, int which);
std::uint8_t* ReadLogTrend(RECORD_DOC_TYPE* doc);

int ReadDiagnosisRecord(std::uint8_t* record);
int WriteDiagnosisRecord(const std::uint8_t* record);
// The record keeps the page's ten lines of 91 bytes from byte 4 and the short line (the
// doctor's field, 20 characters and its end) from byte 914; a first word of 1 says the form
// was filled in (a record whose first word is 0 was never filled and reads empty).
// LoadDiagnosisForm puts the stored texts into the document with the cursor at the start
// (1, or 0 with empty texts when the record cannot be read); StoreDiagnosisForm writes the
// document's texts into the record (1, or 0 when it cannot be written); DiagnosisFormRecord
// is the record StoreDiagnosisForm writes.
int LoadDiagnosisForm(RECORD_DOC_TYPE* doc);
int StoreDiagnosisForm(const RECORD_DOC_TYPE* doc);
void DiagnosisFormRecord(const RECORD_DOC_TYPE* doc, std::uint8_t* record);
int GetEventKindName(char* buffer, std::size_t size, int kind);
