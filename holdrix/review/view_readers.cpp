// The document's view-side readers and the patient and diagnosis writes.
//   ReadHrvTimeBlock, ReadSpectrumBlock, AverageSpectra, ReadMinuteRecord, ReadSectionBlock,
//   ReadSummaryValues, ReadTrendSeries, ReadScaledTrend, ReadLogTrend, ReadPatientIdBlock,
//   WritePatientIdBlock, ReadDiagnosisRecord, WriteDiagnosisRecord, GetEventKindName
#include "holdrix/review/view_readers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "holdrix/base/dispatch_state.h"
#include "holdrix/base/lang_strings.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/analysis_summary.h"
#include "holdrix/recordings/doc_stored.h"
#include "holdrix/recordings/patient_block.h"
#include "holdrix/recordings/record_file.h"
#include "holdrix/recordings/stored_bytes.h"
#include "holdrix/review/view_services.h"
#include "platform/kernel/byte_order.h"

namespace {

// Turns the stored analysis results into blocks, averages and series of one byte per minute. Most
// readers open the document's file, take a section's file offset from the analysis header and read
// a fixed size there, and a section that cannot be read leaves the output at its empty value.
// Sample times become places in the day grid by dividing by 7500 and adding the recording's start
// offset. The diagnosis functions take another road: they read and patch a record at a fixed
// offset in the file named by the global RecordDoc.
constexpr std::uint16_t kNoU16Value = 55555;
constexpr std::uint8_t kNoByteValue = 126;   // '~' in the minute record's signed bytes
// Keeps computed values below 254, the mark for no value; a result of 264 is stored as 253.
constexpr std::uint8_t kLargestTrendValue = 253;

// The file behind the document's header offsets (the analysis file, or the D file).
FileHandle DocFile(RECORD_DOC_TYPE* doc) { return doc && OpenDocFile(doc) ? doc->file : 0; }

// headerWord is a byte position in the analysis header, where a 32-bit file offset stands. DocFile
// must run first, as it also stops a null document before the header is touched.
bool ReadSection(RECORD_DOC_TYPE* doc, std::size_t headerWord, void* out, std::size_t size) {
    FileHandle file = DocFile(doc);
    return file && ReadWithin(file, static_cast<long>(GetU32(doc->analysisHeader + headerWord)), out, size);
}

// The recording's first minute in the 1,500-minute grid.
int StartOffset(const RECORD_DOC_TYPE* doc) {
    // The offset is not range-checked here, so callers clamp or test the place they build from it.
    return IsDForm(doc) ? doc->dHeader[6] : doc->recordingHeader[12];
}

// A minute is 7500 samples, 125 a second. With a start offset of 600, sample 82,000 gives 10 + 600
// = row 610; the part minute is dropped.
int Row(const RECORD_DOC_TYPE* doc, long samples) {
    return std::clamp(static_cast<int>(samples / 7500) + StartOffset(doc), 0, kSpectrumRows - 1);
}

// Gives null when memory runs out. The caller owns the array and frees it with delete[]; places
// nobody fills stay 0.
std::uint8_t* NewSeries() {
    auto* series = new (std::nothrow) std::uint8_t[kTrendPlaces];
    if (series) std::memset(series, 0, kTrendPlaces);
    return series;
}

// The 1,500 u16 values of a row, 0 when the row lies outside the file.
std::vector<std::uint16_t> ReadWordRow(RECORD_DOC_TYPE* doc, std::size_t headerWord) {
    std::vector<std::uint8_t> bytes(kTrendPlaces * 2, 0);
    std::vector<std::uint16_t> words(kTrendPlaces, 0);
    // The words are converted only after a whole read. Callers cannot tell an unread row from one
    // of stored zeros.
    if (ReadSection(doc, headerWord, bytes.data(), bytes.size()))
        for (int i = 0; i < kTrendPlaces; ++i) words[i] = GetU16(bytes.data() + 2 * i);
    return words;
}

// The value must not be negative, since only the upper end is limited here. Both callers pass
// products or logarithms that are 0 or more.
std::uint8_t TrendByte(double value) {
    return static_cast<std::uint8_t>(std::min(value, static_cast<double>(kLargestTrendValue)));
}

struct KIND_ROW {
    int kind;
    std::size_t headerWord;
};
// Kinds stored as a ready row of 1,500 bytes, each with the header position of its offset. Kinds
// 103, 104, 107, 108 and 109 are absent because ReadTrendSeries builds them itself.
const KIND_ROW kStoredRows[] = {
    {0, 9},    {1, 13},   {2, 17},   {3, 45},   {4, 49},   {5, 53},   {6, 69},   {7, 73},   {8, 77},
    {9, 21},   {10, 133}, {11, 137}, {12, 93},  {13, 97},  {14, 101}, {15, 141}, {16, 165}, {17, 33},
    {18, 25},  {19, 161}, {20, 57},  {21, 81},  {22, 105}, {23, 117}, {24, 121}, {25, 125}, {26, 129},
    {27, 29},  {28, 169}, {101, 145}, {102, 149}, {105, 153}, {106, 157},
};

// The beats' fibrillation marks by minute.
void FibrillationMinutes(RECORD_DOC_TYPE* doc, std::uint8_t* series) {
    long start = 0, end = 0;
    FileHandle file = DocFile(doc);
    // For a D file, or without a beat list, the series stays all 0.
    if (!file || IsDForm(doc) || !BeatListSpan(doc, &start, &end)) return;
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[kBeatBlockSize]);
    if (!block) return;
    const int offset = StartOffset(doc);
    for (long at = start; at + static_cast<long>(kBeatBlockSize) <= end; at += static_cast<long>(kBeatBlockSize)) {
        if (xFileSeek(file, at, 0) != 0 || xFileRead(block.get(), kBeatBlockSize, 1, file) != 1) break;
        const int count = GetU16(block.get() + 4);
        // A count outside 1 to 108 ends the walk; minutes marked so far are kept.
        if (count == 0 || count > 108) break;
        // Each block carries its own start position, so the steps are summed afresh from block to
        // block.
        std::uint64_t position = GetU32(block.get());
        for (int i = 0; i < count; ++i) {
            const std::uint16_t word = GetU16(block.get() + kBeatBlockHeadSize + i * kBeatRecordSize);
            // Bits 1 to 10 hold the step in samples from the previous position, and bit 13 is the
            // mark. The word 0x20C8 gives a step of 100 and is marked. Unmarked beats must be
            // added too, or later ones would land in the wrong minute.
            position += (word >> 1) & 0x3FF;
            const std::uint64_t place = position / 7500 + static_cast<std::uint64_t>(offset);
            // One marked beat is enough to set its minute; beats beyond the grid are passed over.
            if (place < static_cast<std::uint64_t>(kTrendPlaces) && (word & 0x2000)) series[place] = 1;
        }
    }
}

const char* DataFilePath() {
    if (!RecordDoc) return nullptr;
    return RecordDoc->path[0] ? RecordDoc->path : nullptr;
}

}  // namespace

int ReadHrvTimeBlock(RECORD_DOC_TYPE* doc, std::uint8_t* buffer) {
    std::memset(buffer, 0xFF, kHrvTimeBlockSize);
    if (ReadSection(doc, 177, buffer, kHrvTimeBlockSize)) return 1;
    // Filled again so that nothing a failed read may have left behind is taken for a value.
    std::memset(buffer, 0xFF, kHrvTimeBlockSize);
    return 0;
}

// The buffer must hold kSpectrumBlockSize / 2 words. The bytes go through a separate array, so on
// failure the caller sees plain zeros.
int ReadSpectrumBlock(RECORD_DOC_TYPE* doc, std::uint16_t* buffer) {
    std::memset(buffer, 0, kSpectrumBlockSize);
    std::vector<std::uint8_t> bytes(kSpectrumBlockSize);
    if (!ReadSection(doc, 173, bytes.data(), bytes.size())) return 0;
    for (std::size_t i = 0; i < kSpectrumBlockSize / 2; ++i) buffer[i] = GetU16(bytes.data() + 2 * i);
    return 1;
}

// A start after the end means a window that wraps: from the start to the recording's end, then
// from its first minute to the end time.
int AverageSpectra(const RECORD_DOC_TYPE* doc, const std::uint16_t* spectra, int* start, int* end, int sums[4],
                   int result[kSpectrumBins]) {
    for (int b = 0; b < kSpectrumBins; ++b) result[b] = 0;
    for (int k = 0; k < 4; ++k) sums[k] = 0;
    const long lmax = doc ? static_cast<long>(doc->recordingLength) * 125 : 0;
    long s = *start, e = *end;
    // Both times past the end and in reverse order become the whole recording. With lmax 450,000,
    // the window 600,000 to 500,000 turns into 0 to 450,000; without this step both would clamp to
    // the last sample and average a single row.
    if (s > e && s > lmax && e > lmax) s = 0;
    s = std::clamp(s, 0L, lmax);
    e = std::clamp(e, 0L, lmax);
    *start = static_cast<int>(s);
    *end = static_cast<int>(e);
    std::vector<std::uint64_t> total(kSpectrumBins, 0);
    int valid = 0;
    auto add = [&](int from, int to) {
        for (int r = from; r <= to; ++r) {
            const std::uint16_t* row = spectra + static_cast<std::size_t>(r) * kSpectrumBins;
            // A last bin of 0 marks a minute without a spectrum; counting it would pull the
            // average down.
            if (row[kSpectrumBins - 1] == 0) continue;
            for (int b = 0; b < kSpectrumBins; ++b) total[b] += row[b];
            ++valid;
        }
    };
    if (s <= e) {
        if (Row(doc, s) > Row(doc, e)) return 0;
        add(Row(doc, s), Row(doc, e));
    } else {
        add(Row(doc, s), Row(doc, lmax));
        add(std::clamp(StartOffset(doc), 0, kSpectrumRows - 1), Row(doc, e));
    }
    // Leaves before the division by valid, with result and sums still 0.
    if (valid == 0) return 0;
    std::int64_t band[4] = {};
    for (int b = 0; b < kSpectrumBins; ++b) {
        result[b] = static_cast<int>(total[b] / static_cast<std::uint64_t>(valid));
        // The bands add the averaged, already truncated bins. Bins above 205 enter the total
        // alone, so the total can exceed the three bands together.
        band[0] += result[b];
        if (b <= 21) band[1] += result[b];
        else if (b <= 77) band[2] += result[b];
        else if (b <= 205) band[3] += result[b];
    }
    for (int k = 0; k < 4; ++k) sums[k] = static_cast<int>(band[k] / 10);
    return valid;
}

int ReadMinuteRecord(RECORD_DOC_TYPE* doc, int kind, int halfHour, int minuteOrHour, std::uint8_t* record) {
    std::memset(record, 0, kMinuteRecordSize);
    FileHandle file = DocFile(doc);
    if (!file) return 0;
    const long section = static_cast<long>(GetU32(doc->analysisHeader + 197));
    const long firstBeatBlock = static_cast<long>(GetU32(doc->analysisHeader + 1));
    auto readAt = [&](long at, std::uint8_t* out) {
        // Minute records lie between their section's start and the first beat block; a read
        // reaching past that is refused.
        return at >= section && at + static_cast<long>(kMinuteRecordSize) <= firstBeatBlock &&
               ReadWithin(file, at, out, kMinuteRecordSize);
    };
    if (kind != 1) {
        // Half hour 3, minute 5 is record 95, which lies 95 x 35 = 3,325 bytes into the section.
        const long at = section + (static_cast<long>(halfHour) * 30 + minuteOrHour) * static_cast<long>(kMinuteRecordSize);
        // The signs are tested separately because half hour 1 with minute -5 would otherwise reach
        // record 25, a valid place.
        if (halfHour < 0 || minuteOrHour < 0 || !readAt(at, record)) {
            std::memset(record, 0, kMinuteRecordSize);
            return 0;
        }
        // A record without beats gives 0 although its bytes were read and stay in place.
        return GetU16(record) != 0 ? 1 : 0;
    }
    if (minuteOrHour < 0) return 0;
    std::uint32_t beats = 0;
    std::uint16_t maximum = 0, minimum = 0;
    std::uint32_t meanSum = 0, meanCount = 0, withBeats = 0;
    std::uint32_t counters[12] = {};
    std::int32_t byteSums[3] = {};
    std::uint32_t byteCounts[3] = {};
    std::uint8_t one[kMinuteRecordSize];
    long at = section + static_cast<long>(minuteOrHour) * 60 * static_cast<long>(kMinuteRecordSize);
    // Stops at the first minute that cannot be read, so a last hour cut short sums the minutes it
    // has. halfHour plays no part here.
    for (int m = 0; m < 60 && readAt(at, one); ++m, at += static_cast<long>(kMinuteRecordSize)) {
        const std::uint16_t count = GetU16(one);
        beats += count;
        if (count) ++withBeats;
        maximum = std::max(maximum, GetU16(one + 2));
        const std::uint16_t thisMean = GetU16(one + 4);
        // A mean of 0 stands for no value and is left out of the divisor.
        if (thisMean) {
            meanSum += thisMean;
            ++meanCount;
        }
        const std::uint16_t thisMin = GetU16(one + 6);
        // 0 means no minimum yet, both in the minute and in the running value, so it must never
        // win the comparison.
        if (thisMin && (minimum == 0 || thisMin < minimum)) minimum = thisMin;
        for (int c = 0; c < 12; ++c) counters[c] += GetU16(one + 8 + 2 * c);
        for (int k = 0; k < 3; ++k)
            if (thisMean && one[32 + k] != kNoByteValue) {
                // The byte is signed: a stored 251 adds -5.
                byteSums[k] += static_cast<std::int8_t>(one[32 + k]);
                ++byteCounts[k];
            }
    }
    PutU16(record, static_cast<std::uint16_t>(beats));
    PutU16(record + 2, maximum);
    // The hour's mean rate: the mean of its minutes' means, rounded once at the end.
    PutU16(record + 4, static_cast<std::uint16_t>(meanCount ? (meanSum + meanCount / 2) / meanCount : 0));
    PutU16(record + 6, minimum);
    for (int c = 0; c < 12; ++c) PutU16(record + 8 + 2 * c, static_cast<std::uint16_t>(counters[c]));
    // The count is made signed before dividing, as an unsigned divisor would turn a negative sum
    // into a huge number. The quotient is cut towards zero: -7 over 2 gives -3.
    for (int k = 0; k < 3; ++k)
        record[32 + k] = byteCounts[k] ? static_cast<std::uint8_t>(static_cast<std::int8_t>(byteSums[k] / static_cast<std::int32_t>(byteCounts[k])))
                                       : kNoByteValue;
    return beats > 0 ? static_cast<int>(withBeats) : 0;
}

int ReadSectionBlock(RECORD_DOC_TYPE* doc, int entry, std::uint8_t* block) {
    std::memset(block, 0, kSectionBlockBytes);
    if (!doc || !IsDForm(doc) || entry < 0 || entry >= kSectionCount) return 0;
    FileHandle file = DocFile(doc);
    if (!file) return 0;
    // A first header byte of 0 is taken as a header not yet loaded, so it is read before the
    // entry's offset is used.
    if (doc->dHeader[0] == 0 && !ReadDocHeader(doc)) return 0;
    // The entries are 32-bit values from byte 18 on; entry 2 stands at byte 26. DocPageOffset
    // turns the value into a file position.
    const long at = DocPageOffset(GetU32(doc->dHeader + 18 + 4 * entry));
    if (!ReadWithin(file, at, block, kSectionBlockBytes)) {
        std::memset(block, 0, kSectionBlockBytes);
        return 0;
    }
    // A first byte of 255 gives 0, yet the block keeps what was read, so callers must go by the
    // result.
    return block[0] < 255 ? 1 : 0;
}

int ReadSummaryValues(RECORD_DOC_TYPE* doc, std::uint8_t* buffer) {
    std::memset(buffer, 0, kSummaryValuesSize);
    if (ReadSection(doc, 181, buffer, kSummaryValuesSize)) return 1;
    std::memset(buffer, 0, kSummaryValuesSize);
    return 0;
}

// Null means the file did not open or memory ran out. A kind that is neither stored nor built here
// gives a series of zeros.
std::uint8_t* ReadTrendSeries(RECORD_DOC_TYPE* doc, int kind) {
    if (!DocFile(doc)) return nullptr;
    std::uint8_t* series = NewSeries();
    if (!series) return nullptr;
    for (const KIND_ROW& row : kStoredRows) {
        if (row.kind != kind) continue;
        if (!ReadSection(doc, row.headerWord, series, kTrendPlaces)) std::memset(series, 0, kTrendPlaces);
        return series;
    }
    // The constant series of the artefact panes: the channels' two percentage limits of the
    // parameter copy (matching and artefact percent, bytes 86..91).
    const int limit = kind == 103 ? 0 : kind == 104 ? 3 : kind == 107 ? 1 : kind == 108 ? 4 : -1;
    // One parameter byte fills the whole row: kind 104 repeats parameterTail[3] at all 1,500
    // places.
    if (limit >= 0) std::memset(series, doc->parameterTail[limit], kTrendPlaces);
    if (kind == 109) FibrillationMinutes(doc, series);
    return series;
}

std::uint8_t* ReadScaledTrend(RECORD_DOC_TYPE* doc, int which) {
    if (!DocFile(doc)) return nullptr;
    std::uint8_t* series = NewSeries();
    if (!series) return nullptr;
    const std::vector<std::uint16_t> words = ReadWordRow(doc, which == 0 ? 37 : 41);
    // The float 0.0005 lies slightly above the decimal value, so a product due to be whole is not
    // cut one too low. A word of 1000 gives 120, and from 2109 on the result stays at 253.
    const double factor = static_cast<double>(0.0005f);
    for (int i = 0; i < kTrendPlaces; ++i)
        series[i] = words[i] == kNoU16Value ? kNoTrendValue : TrendByte(std::trunc(words[i] * 240 * factor));
    return series;
}

std::uint8_t* ReadLogTrend(RECORD_DOC_TYPE* doc) {
    if (!DocFile(doc)) return nullptr;
    std::uint8_t* series = NewSeries();
    if (!series) return nullptr;
    const std::vector<std::uint16_t> words = ReadWordRow(doc, 33);
    for (int i = 0; i < kTrendPlaces; ++i) {
        const std::uint16_t v = words[i];
        // 0 is caught before the logarithm, which has no finite value there. A word of 100 gives
        // 80 x 2 = 160; 2000 would give 264 and is held at 253.
        series[i] = v == kNoU16Value ? kNoTrendValue : v == 0 ? 0 : TrendByte(std::trunc(80 * std::log10(v)));
    }
    return series;
}

int ReadDiagnosisRecord(std::uint8_t* record) {
    std::memset(record, 0, kDiagnosisRecordSize);
    const char* path = DataFilePath();
    if (!path || !ReadStoredBytes(path, kDiagnosisRecordOffset, record, kDiagnosisRecordSize)) {
        std::memset(record, 0, kDiagnosisRecordSize);
        return 0;
    }
    // A record never filled in is emptied but still counts as read, so the result is 1.
    if (GetU32(record) == 0) std::memset(record, 0, kDiagnosisRecordSize);
    return 1;
}

// The record must be kDiagnosisRecordSize bytes long. With no document open, or one without a
// path, nothing is written and the result is 0.
int WriteDiagnosisRecord(const std::uint8_t* record) {
    const char* path = DataFilePath();
    return path && PatchStoredFile(path, kDiagnosisRecordOffset, record, kDiagnosisRecordSize) ? 1 : 0;
}

// Ten lines of 91 bytes from byte 4 end at 914, just where the short line begins, and its 20
// characters and end place fill the record to 935. A changed size that made them overlap would not
// build.
static_assert(kDiagnosisTextAt + kDiagnosisLines * kDiagnosisLineSize <= kDiagnosisShortAt);
static_assert(kDiagnosisShortAt + kDiagnosisShortSize + 1 == kDiagnosisRecordSize);

int LoadDiagnosisForm(RECORD_DOC_TYPE* doc) {
    if (!doc) return 0;
    std::uint8_t record[kDiagnosisRecordSize];
    const int read = ReadDiagnosisRecord(record);  // all 0 when unread or never filled
    // Copied whether or not the read succeeded, so a failed read empties the form instead of
    // leaving earlier texts.
    std::memcpy(doc->diagnosis, record + kDiagnosisTextAt, sizeof doc->diagnosis);
    std::memcpy(doc->diagnosisShort, record + kDiagnosisShortAt, sizeof doc->diagnosisShort);
    // Each line keeps 90 characters and its end place; the short line 20.
    for (auto& line : doc->diagnosis) line[kDiagnosisColumns] = 0;
    // Field 1 is the diagnosis text, the same number RepaintDiagnosisField uses.
    doc->diagnosisLine = doc->diagnosisColumn = 0;
    doc->diagnosisField = 1;
    return read;
}

void DiagnosisFormRecord(const RECORD_DOC_TYPE* doc, std::uint8_t* record) {
    std::memset(record, 0, kDiagnosisRecordSize);
    // Set even when all texts are empty; with 0 here ReadDiagnosisRecord would clear the texts on
    // the next load.
    PutU32(record, 1);
    std::memcpy(record + kDiagnosisTextAt, doc->diagnosis, sizeof doc->diagnosis);
    std::memcpy(record + kDiagnosisShortAt, doc->diagnosisShort, sizeof doc->diagnosisShort);
}

int StoreDiagnosisForm(const RECORD_DOC_TYPE* doc) {
    if (!doc) return 0;
    std::uint8_t record[kDiagnosisRecordSize];
    DiagnosisFormRecord(doc, record);
    return WriteDiagnosisRecord(record);
}

int GetEventKindName(char* buffer, std::size_t size, int kind) {
    if (!buffer || size == 0) return 0;
    // Emptied before the range test, so a refused kind leaves a valid empty string.
    buffer[0] = 0;
    if (kind < 0 || kind > 20) return 0;
    // Kinds 0 to 19 use strings 26 to 45, so kind 5 takes 31. Kind 20 depends on the open
    // document: 46 for a D file, 163 otherwise, also with none open.
    const int id = kind < 20 ? 26 + kind : (RecordDoc && IsDForm(RecordDoc) ? 46 : 163);
    // The text goes through %s so that a percent sign in it is not read as a format; a name too
    // long is cut to fit.
    std::snprintf(buffer, size, "%s", LoadLangString(id));
    return 1;
}
