// The WFDB to record-library converter.
//   CheckRecord, WriteSignals, WriteInfo, WriteAnnotations (file-static), ConvertWfdbToWavrec
#include "tools/wfdb2wavrec/wfdb_to_wavrec.h"

#include "tools/wfdb/wfdb_record.h"
#include "wavrec/include/wavrec.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace wfdb2wavrec {
namespace {

constexpr uint8_t kBits = 11;
// 2047, both the highest sample CheckRecord accepts and the value whose millivolts WriteInfo
// stores as the upper end of the range.
constexpr int kTop = (1 << kBits) - 1;

// Returns false so that a check can store its reason and leave in one statement.
bool Fail(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
    return false;
}

// Every sample must be an 11-bit ADU and every signal must share one scale, since the range
// entries hold for the whole stream.
bool CheckRecord(const WFDB_RECORD& r, const std::vector<WFDB_ANNOTATION>& annotations, std::string* error) {
    // WriteRecord passes the channel count as a single byte; 256 would wrap to 0.
    if (r.signals.size() > 255) return Fail(error, "more than 255 signals");
    // The count is later cast to 32 bits, and WriteSignals needs at least one frame to write
    // anything.
    if (r.sampleCount <= 0 || r.sampleCount >= 0xFFFFFFFFL) return Fail(error, "no samples, or too many");
    // The rate is stored as a 32-bit number in units of 1/65536 Hz, which leaves room for
    // frequencies below 65536 Hz.
    if (r.frequency * 65536.0 >= 4294967296.0) return Fail(error, "sampling frequency too high");
    for (size_t s = 0; s < r.signals.size(); ++s) {
        const WFDB_SIGNAL_INFO& info = r.signals[s];
        // WriteInfo takes the scale from signal 0 alone, so a signal with another gain or baseline
        // would get wrong millivolts. The comparison is exact, which works because equal header
        // text parses to equal numbers.
        if (info.gain != r.signals[0].gain || info.baseline != r.signals[0].baseline) {
            return Fail(error, "the signals have different gains or baselines");
        }
        for (long i = 0; i < r.sampleCount; ++i) {
            const int v = r.samples[s][static_cast<size_t>(i)];
            // Format 212 delivers -2048..2047, so in practice negative samples are what fails
            // here. They are refused rather than clipped, as clipping would change the signal
            // unnoticed.
            if (v < 0 || v > kTop) {
                return Fail(error, "signal " + std::to_string(s) + " sample " + std::to_string(i) + " (" +
                                       std::to_string(v) + ") is not an 11-bit value");
            }
        }
    }
    for (const WFDB_ANNOTATION& a : annotations) {
        if (a.code < 1 || a.code > 49) return Fail(error, "annotation code " + std::to_string(a.code) + " unknown");
        // The record holds the sample in 32 bits and subtype, chan, num and the aux's length in
        // a byte each; the subtype is a signed byte (a noise annotation's -1 is 0xFF).
        std::string why;
        // Only the first field that does not fit is named. These tests are what make the narrowing
        // casts in WriteAnnotations lossless for the fields they cover.
        if (a.sample >= 0xFFFFFFFFL) why = "its sample is beyond the record's 32 bits";
        else if (a.subtype < -128 || a.subtype > 127)
            why = "its subtype " + std::to_string(a.subtype) + " is outside the record's signed byte (-128..127)";
        else if (a.chan < 0 || a.chan > 255)
            why = "its chan " + std::to_string(a.chan) + " is outside the record's byte (0..255)";
        else if (a.num < 0 || a.num > 255)
            why = "its num " + std::to_string(a.num) + " is outside the record's byte (0..255)";
        else if (a.aux.size() > 255)
            why = "its aux of " + std::to_string(a.aux.size()) + " bytes is longer than the record's 255";
        if (!why.empty())
            return Fail(error, "annotation at sample " + std::to_string(a.sample) + " does not fit a record: " + why);
    }
    return true;
}

bool WriteSignals(WavrecSignalStream* s, const WFDB_RECORD& r) {
    const size_t channels = r.signals.size();
    const size_t total = static_cast<size_t>(r.sampleCount);
    const size_t piece = 4096;
    // Sized for a full piece; the last, shorter piece uses only the front of it.
    std::vector<short> frames(channels * piece);
    for (size_t first = 0; first < total; first += piece) {
        const size_t n = std::min(piece, total - first);
        for (size_t c = 0; c < channels; ++c) {
            // The channels lie one after the other within a piece, not interleaved, and the
            // distance between them is n, not 4096. With 5000 frames the second piece has n = 904,
            // so channel 1 starts at index 904.
            for (size_t k = 0; k < n; ++k) frames[c * n + k] = static_cast<short>(r.samples[c][first + k]);
        }
        // A short count is treated as a failure; the rest of the piece is not retried.
        if (WAVREC_SignalStreamWrite(s, frames.data(), static_cast<int>(n)) != static_cast<int>(n)) return false;
    }
    return true;
}

bool WriteInfo(WavrecSignalStream* s, const WFDB_RECORD& r, double gain) {
    WavrecAnnotationStream* info = WAVREC_AnnotationStreamOpen(s, "Info", WAVREC_WRITE | WAVREC_CREATE);
    if (info == nullptr) return false;
    const WFDB_SIGNAL_INFO& scale = r.signals[0];
    char max[32], min[32], gainText[32];
    // Six decimals are kept, so a gain of 0.0000004 would become "0.000000"; the command line
    // refuses values below 0.000001 for this reason.
    std::snprintf(gainText, sizeof gainText, "%f", gain);
    // The physical values of the ADU limits 2047 and 0: with baseline 1024 and gain 200 they are
    // 5.115 and -5.12 mV.
    std::snprintf(max, sizeof max, "%.6f", (kTop - scale.baseline) / scale.gain);
    std::snprintf(min, sizeof min, "%.6f", (0 - scale.baseline) / scale.gain);
    // The chain stops at the first entry that fails. Both creation times get the same constant, so
    // they do not depend on when the conversion runs.
    bool ok = WAVREC_AnnotationStreamWriteProfileString(info, "SignalCreator", "hx-wfdb2wavrec", 0) != 0 &&
              WAVREC_AnnotationStreamWriteProfileString(info, "SignalCreatorSN", r.name.c_str(), 0) != 0 &&
              WAVREC_AnnotationStreamWriteProfileString(info, "Gain", gainText, 0) != 0 &&
              WAVREC_AnnotationStreamWriteProfileString(info, "MaxEqualsPhys", max, 0) != 0 &&
              WAVREC_AnnotationStreamWriteProfileString(info, "MinEqualsPhys", min, 0) != 0 &&
              WAVREC_AnnotationStreamWriteProfileU32(info, "SignalCreationTimeUTC", kWavrecStartTime, 0) != 0 &&
              WAVREC_AnnotationStreamWriteProfileU32(info, "SignalCreationTimeLocal", kWavrecStartTime, 0) != 0;
    // The close comes first in the expression so that it also runs after a failed entry; with ok
    // in front it would be skipped and the stream left open.
    return WAVREC_AnnotationStreamClose(info) == 0 && ok;
}

bool WriteAnnotations(WavrecSignalStream* s, const std::vector<WFDB_ANNOTATION>& annotations) {
    WavrecAnnotationStream* events = WAVREC_AnnotationStreamOpen(s, "Events", WAVREC_WRITE | WAVREC_CREATE);
    if (events == nullptr) return false;
    // The "Events" stream is created and closed again without entries. Its result is carried in
    // ok, so a failed close also fails the record.
    bool ok = WAVREC_AnnotationStreamClose(events) == 0;
    WavrecAnnotationStream* atr = WAVREC_AnnotationStreamOpen(s, kReferenceStreamName, WAVREC_WRITE | WAVREC_CREATE);
    if (atr == nullptr) return false;
    std::string aux;
    for (const WFDB_ANNOTATION& a : annotations) {
        // The aux text is passed with its length in the first byte: "(N" becomes the bytes 2, '(',
        // 'N'. CheckRecord's limit of 255 keeps the length within that byte. An annotation without
        // text passes null instead.
        aux.assign(1, static_cast<char>(a.aux.size()));
        aux += a.aux;
        // After one failure ok stays false and no further annotation is written, but the loop runs
        // out and the stream is still closed below.
        ok = ok && WAVREC_AnnotationStreamWriteMIT(atr, static_cast<uint32_t>(a.sample), static_cast<uint8_t>(a.code),
                                                   static_cast<uint8_t>(a.subtype & 0xFF), static_cast<uint8_t>(a.chan),
                                                   static_cast<uint8_t>(a.num),
                                                   a.aux.empty() ? nullptr : aux.data()) == 0;
    }
    return WAVREC_AnnotationStreamClose(atr) == 0 && ok;
}

bool WriteRecord(const std::string& path, const WFDB_RECORD& r, const std::vector<WFDB_ANNOTATION>& annotations,
                 double gain) {
    WavrecRecord* record = WAVREC_RecordOpen(path.c_str(), WAVREC_WRITE | WAVREC_CREATE);
    if (record == nullptr) return false;
    const uint8_t flags = WAVREC_WRITE | WAVREC_CREATE;
    // Adding 0.5 rounds to the nearest unit instead of cutting off: 360 Hz becomes 23592960.
    const uint32_t rate = static_cast<uint32_t>(r.frequency * 65536.0 + 0.5);
    WavrecSignalStream* s = WAVREC_SignalStreamCreate(record, "default", rate, kBits,
                                                      static_cast<uint8_t>(r.signals.size()), 0, 0, 0,
                                                      static_cast<uint32_t>(r.sampleCount), flags);
    // Each step runs only if the one before it succeeded, and the null test guards all three from
    // a stream that could not be created.
    bool ok = s != nullptr && WriteSignals(s, r) && WriteInfo(s, r, gain) && WriteAnnotations(s, annotations);
    // The stream is closed before the record that it belongs to, and both closes run whatever
    // happened earlier. A failing close counts as a failed write.
    if (s != nullptr) ok = WAVREC_SignalStreamClose(s) == 0 && ok;
    return WAVREC_RecordClose(record) == 0 && ok;
}

}  // namespace

bool ConvertWfdbToWavrec(const std::string& record, const std::string& output, std::string* summary,
                         std::string* error, double gain) {
    WFDB_RECORD r;
    std::vector<WFDB_ANNOTATION> annotations;
    // The order matters: CheckRecord uses signals[0] and indexes the samples, which are filled
    // only after a successful read. Nothing is written until all three have passed.
    if (!ReadWfdbRecord(record, &r, error) ||
        !ReadMitAnnotations(record + ".atr", &annotations, error, r.frequency) || !CheckRecord(r, annotations, error)) {
        return false;
    }
    // The record is built under a name next to the output, so an existing output stays untouched
    // until the new one is complete, and the rename stays within one folder.
    const std::string temporary = output + ".tmp";
    std::error_code ec;
    if (!WriteRecord(temporary, r, annotations, gain)) {
        // With an error code passed in, remove does not throw; if the leftover cannot be deleted,
        // the write failure is still what gets reported.
        std::filesystem::remove(temporary, ec);
        return Fail(error, "can't write the record " + temporary);
    }
    std::filesystem::rename(temporary, output, ec);
    if (ec) {
        // This call overwrites ec, so the reason for the failed rename is gone afterwards and the
        // message names only the target.
        std::filesystem::remove(temporary, ec);
        return Fail(error, "can't rename the record to " + output);
    }
    // The summary is optional and is set only after the rename has succeeded.
    if (summary != nullptr) {
        *summary = "record " + r.name + ": " + std::to_string(r.signals.size()) + " channels, " +
                   std::to_string(r.sampleCount) + " frames at " + std::to_string(r.frequency) + " Hz, " +
                   std::to_string(annotations.size()) + " reference annotations -> " + output;
    }
    return true;
}

}  // namespace wfdb2wavrec
