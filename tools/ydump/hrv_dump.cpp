// hx-ydump --hrv, --spectra and --hrt: PrintHrv, PrintSpectra, PrintHrt.
#include "tools/ydump/hrv_dump.h"

#include <cstdio>
#include <memory>
#include <string>

#include "holdrix/analysis/beats/trend_layout.h"
#include "holdrix/analysis/rhythm/hrt.h"
#include "holdrix/analysis/rhythm/hrv_spectra.h"
#include "holdrix/analysis/rhythm/hrv_time_domain.h"
#include "platform/kernel/byte_order.h"

namespace {

// Finds a section through its header word. The size test comes first because the word itself lies
// in the header. The pointer returned points into `file`, so it holds only while that vector is
// alive and unchanged.
const std::uint8_t* SectionAt(const std::vector<std::uint8_t>& file, int word, std::size_t size) {
    if (file.size() < kAnalysisHeaderSize) return nullptr;
    const std::uint32_t at = HeaderWord(file.data(), word);
    if (at < kAnalysisHeaderSize || static_cast<std::uint64_t>(at) + size > file.size()) return nullptr;
    return file.data() + at;
}

// Turns the marker for a missing value into "-", so that a measured 0 still prints as 0. The
// turbulence rows have a marker of their own, hence RowValue.
std::string Value(std::uint32_t v) { return v == kNoHrvValue ? "-" : std::to_string(v); }
std::string RowValue(std::int32_t v) { return v == kHrtNoValue ? "-" : std::to_string(v); }

// Onset and slope are worked out here from the count and the sums over the whole recording, not
// read from the record's rows.
void PrintKind(const char* kind, int count, const std::int32_t* sums) {
    float slope = 0, onset = 0;
    ComputeOnsetSlope(count, sums, &slope, &onset);
    std::printf("%s count=%d onset=%.2f slope=%.2f\n", kind, count, static_cast<double>(onset), static_cast<double>(slope));
}

// `word` is the column taken from each table: 0 for the whole recording, 1 + h for hour h, so hour
// 0 is column 1.
void PrintLine(const char* head, const HRV_TIME_BLOCK& b, int word) {
    std::printf("%s nn=%s mean=%s sdnn=%s sdann=%s sdnnidx=%s nn50=%s pnn50=%s rmssd=%s\n", head,
                Value(b.tables[HrvTable::kNnCount][word]).c_str(), Value(b.tables[HrvTable::kMeanNn][word]).c_str(),
                Value(b.tables[HrvTable::kSdnn][word]).c_str(), Value(b.tables[HrvTable::kSdann][word]).c_str(),
                Value(b.tables[HrvTable::kSdnnIndex][word]).c_str(), Value(b.tables[HrvTable::kNn50][word]).c_str(),
                Value(b.tables[HrvTable::kPnn50][word]).c_str(), Value(b.tables[HrvTable::kRmssd][word]).c_str());
}

}  // namespace

bool PrintHrv(const std::vector<std::uint8_t>& file) {
    const std::uint8_t* at = SectionAt(file, TrendWord::kHrvBlock, kHrvTimeBlockSize);
    if (!at) return false;
    auto b = std::make_unique<HRV_TIME_BLOCK>();
    DecodeHrvTimeBlock(at, b.get());
    std::printf("hours %u\n", b->hourCount);
    PrintLine("whole", *b, 0);
    // hourCount comes from the file and is printed above as it stands; the second bound keeps the
    // column inside the tables when it is larger than kHrvHours.
    for (std::uint32_t h = 0; h < b->hourCount && h < kHrvHours; ++h) {
        const std::string head = "hour " + std::to_string(h);
        PrintLine(head.c_str(), *b, static_cast<int>(1 + h));
    }
    for (int i = 0; i < kHrvHistogramBins; ++i)
        if (b->rrHistogram[i]) std::printf("rrhist %d %u\n", i, b->rrHistogram[i]);
    for (int i = 0; i < kHrvHistogramBins; ++i)
        if (b->nnHistogram[i]) std::printf("nnhist %d %u\n", i, b->nnHistogram[i]);
    // Only the totals of the two grids are printed, summed in a wide type over kHrvGridSide
    // squared cells.
    unsigned long long rr = 0, nn = 0;
    for (int r = 0; r < kHrvGridSide; ++r)
        for (int c = 0; c < kHrvGridSide; ++c) {
            rr += b->rrPairs[r][c];
            nn += b->nnPairs[r][c];
        }
    std::printf("rrpairs %llu\nnnpairs %llu\n", rr, nn);
    return true;
}

// A `row` of 0 or more prints that row's bins whether or not it is marked computed; a negative one
// lists the peaks. The row is not checked against kSpectrumRows here, so the caller must keep it
// in range.
bool PrintSpectra(const std::vector<std::uint8_t>& file, int row) {
    const std::uint8_t* at = SectionAt(file, TrendWord::kSpectra, kSpectraSize);
    if (!at) return false;
    // Rows lie one after another, two bytes a bin: with 256 bins, row 2 bin 3 is at byte 2 * (2 *
    // 256 + 3) = 1030.
    auto bin = [at](int r, int b) { return GetU16(at + 2 * (r * kSpectrumBins + b)); };
    if (row >= 0) {
        for (int b = 0; b < kSpectrumBins; ++b) std::printf("%d %u\n", b, bin(row, b));
        return true;
    }
    for (int r = 0; r < kSpectrumRows; ++r) {
        // The last bin is no spectrum value but the row's mark, 1 when computed, which is why the
        // peak search below stops at 254.
        if (bin(r, kSpectrumBins - 1) != 1) continue;
        int peak = 1;
        // The strict comparison keeps the first of equal bins: values 7, 9, 9 in bins 1 to 3 give
        // peak 2.
        for (int b = 2; b <= 254; ++b)
            if (bin(r, b) > bin(r, peak)) peak = b;
        std::printf("row %d peak %d value %u\n", r, peak, bin(r, peak));
    }
    return true;
}

// Works through the shared Hrt variables: an earlier record is freed, the inputs are set, and only
// then is the record computed and read.
bool PrintHrt(const std::string& yPath, int startHour, int startMinute) {
    FreeHrt2();
    HrtWindowLength = kHrtOpeningWindow;
    HrtMinCount = kHrtOpeningMinCount;
    // The hour goes in the high byte and the minute in the low one: 10:30 becomes 10 * 256 + 30 =
    // 2590.
    HrtStartTime = static_cast<std::uint16_t>((startMinute & 0xFF) | ((startHour & 0xFF) << 8));
    HrtRecordName = yPath;
    if (ComputeHrt2() != 1 || !HrtRecord) return false;
    const HRT2_TYPE& r = *HrtRecord;
    std::printf("hrt beats=%d seconds=%ld window=%ld mincount=%d\n", r.entryCount, HrtRecordSeconds, HrtWindowLength,
                HrtMinCount);
    PrintKind("ves", r.vesCount, r.vesSums);
    PrintKind("sves", r.svesCount, r.svesSums);
    // A fresh record whose rows were never computed holds 0 everywhere, the minimum-count
    // row included.
    if (r.minCountRow[0] == 0) std::printf("# no rows: the recording is shorter than the window and two minutes\n");
    for (int m = 0; m < kHrtRows && r.minCountRow[0] != 0; ++m) {
        // A row is printed if either count is non-zero or one of these six differs from
        // kHrtNoValue; a value of 0 therefore counts as a value.
        const std::int32_t values[] = {r.vesOnset[m], r.vesSlope[m], r.svesOnset[m], r.svesSlope[m], r.lf[m], r.hf[m]};
        bool any = r.vesCountRow[m] != 0 || r.svesCountRow[m] != 0;
        for (std::int32_t v : values) any = any || v != kHrtNoValue;
        if (!any) continue;
        std::printf("row %d vesonset=%s vesslope=%s vescount=%d svesonset=%s svesslope=%s svescount=%d lf=%s hf=%s\n", m,
                    RowValue(r.vesOnset[m]).c_str(), RowValue(r.vesSlope[m]).c_str(), r.vesCountRow[m],
                    RowValue(r.svesOnset[m]).c_str(), RowValue(r.svesSlope[m]).c_str(), r.svesCountRow[m],
                    RowValue(r.lf[m]).c_str(), RowValue(r.hf[m]).c_str());
    }
    // Must stay after the last use of `r`, which refers to the record freed here.
    FreeHrt2();
    return true;
}
