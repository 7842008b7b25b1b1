// Writing a lead's ST results back, and the TREND stage's ST pass.
//   WriteStTrend, AnalyseSt, StWrites
#include <memory>
#include <new>

#include "holdrix/analysis/beats/beat_block_walk.h"
#include "holdrix/analysis/beats/trend_layout.h"
#include "holdrix/analysis/beats/trend_records.h"
#include "holdrix/analysis/rhythm/anal_parms.h"
#include "holdrix/analysis/rhythm/rhythm_run.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/analysis/rhythm/st_trend.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/settings.h"
#include "platform/kernel/byte_order.h"

// Stores a lead's measured ST results and drives the whole ST pass. AnalyseSt takes each lead
// through measuring, minute rows and episodes, and hands it to WriteStTrend when those steps
// succeed. WriteStTrend puts the rows, the points and the per-beat codes and averages into the
// result file, and copies the points to the parameter file. One ST record serves all leads in
// turn, so a lead must be written before the next is measured. This counter rises on every
// WriteStTrend call, including rejected ones.
int StWrites = 0;

namespace {

// The lead's ST points at byte 22 + 12 (lead - 1) of the parameter record, in place.
void StorePointsInParameterFile(const ST_TREND_TYPE& st, const char* path) {
    if (!path || !*path) return;
    FileHandle f = xFileOpen(path, "r+b");
    if (!f) return;
    std::uint8_t record[kAnalParmsSize];
    // The record is changed only after a complete read, so its other fields go back as they were.
    // A failure here is not reported to the caller.
    if (xFileSeek(f, 0, 0) == 0 && xFileRead(record, kAnalParmsSize, 1, f) == 1) {
        for (int k = 0; k < 3; ++k) PutU32(record + kParmsStPointsLead1 + 12 * (st.lead - 1) + 4 * k, st.stPoints[k]);
        // The read moved the file position; without this seek the record would land behind itself.
        if (xFileSeek(f, 0, 0) == 0) f_FileWrite(record, kAnalParmsSize, 1, f);
    }
    xFileClose(f);
}

}  // namespace

int WriteStTrend(ST_TREND_TYPE* st, FileHandle file, const char* parameterPath) {
    ++StWrites;
    if (!st || !file || st->STT.empty() || st->lead < 1 || st->lead > 3) return 0;
    std::uint8_t header[kAnalysisHeaderSize];
    long fileSize = 0;
    if (!ReadResultHeader(file, header, &fileSize)) return 0;
    // All six sections are checked before the first write, so a header with a bad section leaves
    // the file untouched.
    for (int k = 0; k < 6; ++k)
        if (!TrendSectionInFile(header, StRowWord(st->lead, k), fileSize)) return 0;
    // Changes the copy in memory; the file's header follows after the rows. A failed row write
    // thus returns with the old header in place, though earlier rows may already be replaced.
    for (int k = 0; k < 3; ++k) SetHeaderWord(header, 268 + 12 * (st->lead - 1) + 4 * k, st->stPoints[k]);
    for (int k = 0; k < 6; ++k) {
        const std::uint8_t* row = st->STT.data() + kStStoredRows[k] * kByteRowSize;
        if (xFileSeek(file, static_cast<long>(HeaderWord(header, StRowWord(st->lead, k))), 0) != 0 ||
            f_FileWrite(row, kByteRowSize, 1, file) != 1)
            return 0;
    }
    StorePointsInParameterFile(*st, parameterPath);
    if (!WriteResultHeader(file, header)) return 0;
    // Each beat's episode code for the lead and its 60-beat average, block by block.
    const int l = st->lead - 1;
    std::size_t k = 0;
    // Entries are matched to records purely by order, so this walk must meet the beats in the
    // order MeasureSt did.
    const bool walked = WalkBeatBlocks(file, true, [&](BEAT_BLOCK& block, std::uint32_t) {
        for (int i = 0; i < block.count && k < st->STB.size(); ++i, ++k) {
            BEAT_RECORD& r = block.records[i];
            const ST_BEAT& e = st->STB[k];
            std::uint16_t codes = GetU16(r.bytes14);
            // Replaces this lead's three bits and keeps the others: for lead 2 the mask clears
            // 0x38, and code 4 goes in as 0x20.
            codes = static_cast<std::uint16_t>((codes & ~(7u << (3 * l))) | ((e.code & 7u) << (3 * l)));
            PutU16(r.bytes14, codes);
            // Each lead owns three bytes, a valid flag and a 16-bit average: bytes 2 to 4 for lead
            // 1, 5 to 7 for lead 2, 8 to 10 for lead 3.
            r.bytes14[2 + 3 * l] = e.avg60Valid;
            PutU16(r.bytes14 + 3 + 3 * l, static_cast<std::uint16_t>(e.avg60));
        }
    });
    return walked ? 1 : 0;
}

// Returns how many leads were written. A lead that fails at some step is left out of the count and
// the next one is still tried.
int AnalyseSt(FileHandle file, const std::uint8_t* recordingHeader, void*) {
    if (!file || !recordingHeader) return 0;
    std::unique_ptr<ST_TREND_TYPE> st(new (std::nothrow) ST_TREND_TYPE{});
    if (!st) return 0;
    const char* parameterPath = Settings ? Settings->ProgPath(kPathParms) : "";
    int written = 0;
    for (int lead = 1; lead <= (RhythmRun.thirdLead ? 3 : 2); ++lead) {
        if (!MeasureSt(st.get(), lead, file, 0, nullptr)) continue;
        const int rows = BuildStMinuteRows(st.get(), recordingHeader);
        // Minutes become 8-ms samples, 7500 to the minute: 60 minutes give 450,000.
        const int episodes = rows ? CountStEpisodes(st.get(), recordingHeader, RhythmRun.minutes * 7500L) : 0;
        if (rows && episodes && WriteStTrend(st.get(), file, parameterPath)) ++written;
        st->computed = 1;
    }
    return written;
}
