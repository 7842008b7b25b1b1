// The END stage on a result file: the compact beat list read once, the per-minute spectra
// with the scale word, the shortest- and longest-NN rows, the SDNN row and the HrvTimeBlock.
//   AnalyseHrv
#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "holdrix/analysis/beats/beat_block_walk.h"
#include "holdrix/analysis/beats/large_page_allocator.h"
#include "holdrix/analysis/beats/trend_layout.h"
#include "holdrix/analysis/rhythm/hrv_time_domain.h"
#include "holdrix/analysis/rhythm/rhythm_stages.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/memory_files.h"
#include "holdrix/base/message_box.h"
#include "platform/kernel/byte_order.h"

namespace {

// A byte offset into the header, whereas the list below holds word indexes for HeaderWord; the
// two-byte scale takes bytes 209 and 210.
constexpr int kScaleByte = 209;
// The sections this stage writes. They are checked together before the first write, so a file
// lacking one of them is left unchanged.
constexpr int kHrvSectionWords[] = {TrendWord::kEndRow1, 37, TrendWord::kEndRow3, TrendWord::kSpectra,
                                    TrendWord::kHrvBlock};

// The offset is absolute from the start of the file. The bytes go out as one item, so a short
// write returns something other than 1 and counts as failure.
bool WriteAt(FileHandle file, std::uint32_t offset, const void* bytes, std::size_t size) {
    return xFileSeek(file, static_cast<long>(offset), 0) == 0 && f_FileWrite(bytes, size, 1, file) == 1;
}

bool WriteRow(FileHandle file, const std::uint8_t* header, int word, const std::uint16_t* row) {
    std::uint8_t bytes[kWideRowSize];
    EncodeWideRow(row, bytes);
    return WriteAt(file, HeaderWord(header, word), bytes, sizeof bytes);
}

}  // namespace

// Returns 1 on every path, so the result does not tell whether the sections were written. The
// writes go in a fixed order: spectra, header with the scale, shortest and longest NN rows, SDNN
// row, time block; the first failure ends the sequence.
int AnalyseHrv(FileHandle file, const std::uint8_t* recordingHeader) {
    std::uint8_t header[kAnalysisHeaderSize];
    long fileSize = 0;
    if (!file || !recordingHeader || !ReadResultHeader(file, header, &fileSize)) {
        WriteJournal("  ->-> AnalyseHrv: the result file's header cannot be read");
        return 1;
    }
    for (int w : kHrvSectionWords)
        if (!TrendSectionInFile(header, w, fileSize)) {
            WriteJournal(("  ->-> AnalyseHrv: the section of header word " + std::to_string(w) +
                          " does not lie in the result file")
                             .c_str());
            return 1;
        }
    // A minute of 60 or more becomes 0, which keeps the time to the first full hour, 60 -
    // startMinute, between 1 and 60 minutes in NnMinutePass.
    const int startMinute = recordingHeader[12] < 60 ? recordingHeader[12] : 0;

    std::vector<COMPACT_BEAT_ENTRY> list;
    try {
        const std::uint32_t from = HeaderWord(header, 1), to = HeaderWord(header, 5);
        // Header words 1 and 5 bound the beat list. The span is capped at the file size so that a
        // damaged header cannot demand a huge reservation, and a reversed pair gives 0.
        const std::uint32_t span = to > from ? std::min<std::uint32_t>(to - from, static_cast<std::uint32_t>(fileSize)) : 0;
        // Room for 108 beats a block, plus one block for the remainder: a span of 2.5 blocks
        // reserves 324 entries.
        list.reserve(span / kBeatBlockSize * 108 + 108);
    } catch (const std::bad_alloc&) {
        ShowMessageBox(nullptr, "not enough memory!", "ERROR", 0);
        return 1;
    }
    if (!WalkBeatBlocks(file, false, [&](BEAT_BLOCK& block, std::uint32_t) {
            for (int k = 0; k < block.count; ++k) list.push_back(CompactEntryOf(block.records[k].rrWord, block.records[k].label));
        })) {
        WriteJournal("  ->-> AnalyseHrv: the beat list cannot be read");
        return 1;
    }
    // Beats past minute 1,499 of the timeline have no place in any row, hour or spectrum.
    const int count = BeatsWithinTimeline(list.data(), static_cast<int>(list.size()), startMinute);

    // The spectra of every minute of the timeline are filled whole: in large pages.
    std::vector<std::uint16_t, LargePageAllocator<std::uint16_t>> spectra;
    std::vector<std::uint16_t> minRow, maxRow, sdnnRow;
    std::vector<std::uint8_t> bytes;
    // The nothrow form yields null instead of throwing, hence the separate test after the try
    // block.
    std::unique_ptr<HRV_TIME_BLOCK> block(new (std::nothrow) HRV_TIME_BLOCK);
    try {
        // Zero filled because the spectra computation leaves rows outside its minutes untouched,
        // and the whole array is written to the file.
        spectra.assign(static_cast<std::size_t>(kSpectrumRows) * kSpectrumBins, 0);
        minRow.assign(kTrendMinutes, kNoMinuteValue);
        maxRow.assign(kTrendMinutes, kNoMinuteValue);
        sdnnRow.assign(kTrendMinutes, kNoMinuteValue);
        bytes.assign(kHrvTimeBlockSize, 0);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    if (!block) return 1;

    std::uint16_t scale = kSpectrumScale;
    ComputeMinuteSpectra(recordingHeader, spectra.data(), list.data(), count, &scale);
    // Encoded in place, each value over its own two bytes: no second buffer of their size.
    static_assert(sizeof(std::uint16_t) * kSpectrumRows * kSpectrumBins == kSpectraSize);
    auto* spectraBytes = reinterpret_cast<std::uint8_t*>(spectra.data());
    // From here on the array holds the file's byte order and must not be read as numbers again.
    for (std::size_t i = 0; i < spectra.size(); ++i) PutU16(spectraBytes + 2 * i, spectra[i]);
    PutU16(header + kScaleByte, scale);
    // The header follows the spectra, so if their write fails the scale stored in the file stays
    // as it was.
    if (!WriteAt(file, HeaderWord(header, TrendWord::kSpectra), spectraBytes, kSpectraSize) ||
        !WriteResultHeader(file, header))
        return 1;

    // The block is read before it is changed because the passes set only part of it: the mean of
    // an hour without NN intervals, for one, is left as decoded.
    if (xFileSeek(file, static_cast<long>(HeaderWord(header, TrendWord::kHrvBlock)), 0) != 0 ||
        xFileRead(bytes.data(), kHrvTimeBlockSize, 1, file) != 1)
        return 1;
    DecodeHrvTimeBlock(bytes.data(), block.get());
    block->hourCount = 0;
    // Must precede ComputeRrStatistics, which reads the hourCount set here to decide how many
    // hours it stores.
    NnMinutePass(list.data(), count, startMinute, minRow.data(), maxRow.data(), block.get());
    if (!WriteRow(file, header, 37, minRow.data()) || !WriteRow(file, header, TrendWord::kEndRow3, maxRow.data()))
        return 1;
    ComputeRrStatistics(list.data(), block.get(), sdnnRow.data(), count, startMinute);
    EncodeHrvTimeBlock(*block, bytes.data());
    // The block goes last and only after the SDNN row succeeded.
    if (WriteRow(file, header, TrendWord::kEndRow1, sdnnRow.data()))
        WriteAt(file, HeaderWord(header, TrendWord::kHrvBlock), bytes.data(), kHrvTimeBlockSize);
    return 1;
}
