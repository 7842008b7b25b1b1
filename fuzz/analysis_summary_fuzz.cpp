// Feeds arbitrary bytes to the analysis summary transfer as its two inputs, beside a fresh
// copy of a small valid recording: the first input byte's bit 0 chooses the form of the
// analysis file (set, the sparse form; clear, bytes as they stand) and bit 1 whether a
// QRS-mix file ('Q') is there; a u16 length and that many bytes of the QRS-mix file
// follow, the rest is the analysis file ('Y'). A transfer that does not succeed leaves the
// recording byte for byte as it was and no temporary copy behind; one that succeeds keeps
// every signal byte. The analysis and QRS-mix files are never changed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/result_fuzz_support.h"
#include "holdrix/base/analysis_claim.h"
#include "holdrix/recordings/analysis_summary.h"
#include "holdrix/recordings/info_block.h"
#include "holdrix/recordings/record_file.h"
#include "platform/kernel/byte_order.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ_SCRATCH& s = FuzzScratch();
    if (size < 3) return 0;
    const bool sparse = data[0] & 1;
    const bool haveQ = data[0] & 2;
    std::size_t qLength = data[1] | (data[2] << 8);
    if (qLength > size - 3) qLength = size - 3;
    const std::string q(reinterpret_cast<const char*>(data + 3), qLength);
    const std::uint8_t* rest = data + 3 + qLength;
    const std::size_t restSize = size - 3 - qLength;
    static auto* kept = new std::string();
    if (sparse)
        ExpandSparseFile(rest, restSize, kept);
    else
        kept->assign(reinterpret_cast<const char*>(rest), restSize);
    const std::string& y = *kept;

    const std::string yPath = RecordSiblingName(s.recording, 'Y');
    const std::string qPath = RecordSiblingName(s.recording, 'Q');
    WriteFuzzFile(s.recording, s.recordingBytes);
    WriteFuzzFile(yPath, y);
    if (haveQ)
        WriteFuzzFile(qPath, q);
    else
        std::filesystem::remove(qPath);

    const int result = TransferAnalysisSummary(s.recording.c_str());
    if (!RewriteLeftovers(s.recording.c_str()).empty()) std::abort();
    if (result != 1) {
        if (!FuzzFileIs(s.recording, s.recordingBytes)) std::abort();
    } else {
        const std::string after = ReadFuzzFile(s.recording);
        // The signal blocks between the info block and the data end are untouched.
        const auto* before = reinterpret_cast<const std::uint8_t*>(s.recordingBytes.data());
        std::size_t dataEnd = GetU32(before + kInfoBlockOffset + kIbDataEnd);
        if (dataEnd == 0 || dataEnd > s.recordingBytes.size()) dataEnd = s.recordingBytes.size();
        const std::size_t from = kInfoBlockOffset + kInfoBlockSize;
        if (after.size() < dataEnd || after.compare(from, dataEnd - from, s.recordingBytes, from, dataEnd - from) != 0)
            std::abort();
    }
    if (!FuzzFileIs(yPath, y)) std::abort();
    if (haveQ && !FuzzFileIs(qPath, q)) std::abort();
    plat::TakeShownMessageBoxes();
    return 0;
}
