// The RK450 card import over the record library.
//   RK450_CARD           the open record, its streams and the sample and mark rings (one
//                        static instance; the import runs on the download worker only)
//   ReadServiceCardPath  the card path of the service information
//   AskRepair            the repair of a record cut short, on OK
//   OpenAnnotations / MarkAnnotations   the "Events" and "Pacer" streams and their marks
//   WriteResampled       the resampling loop into the recording writer
//   OpenWavrecRecord, ReadWavrecChunk, CloseWavrecRecord, Rk450ScaleWord, Rk450ScaleShift,
//   ImportRk450Card
#include "holdrix/recordings/rk450_import.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "holdrix/base/file_copy.h"
#include "holdrix/base/file_layer.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/file_imports.h"
#include "holdrix/recordings/record_writer.h"
#include "holdrix/recordings/recorder_download.h"
#include "holdrix/recordings/service_info.h"
#include "platform/kernel/file.h"
#include "platform/kernel/paths.h"
#include "wavrec/include/wavrec.h"

namespace {

constexpr int kRingMask = kRk450RingSize - 1;
constexpr int kProfileTextSize = 20;
constexpr char kCardRecordName[] = "Stenvik.res";

struct PENDING_MARKS {
    WavrecAnnotationStream* stream = nullptr;
    std::uint32_t length = 0;
    std::uint8_t mark = 0;
    bool pending = false;  // `next` holds an annotation not yet marked
    std::uint32_t next = 0;
};

struct RK450_CARD {
    WavrecRecord* record = nullptr;
    WavrecSignalStream* signal = nullptr;
    WavrecAnnotationStream* info = nullptr;
    PENDING_MARKS events;
    PENDING_MARKS pacer;
    std::uint32_t signalStreams = 0;
    int bits = 0;
    int rate = 0;
    int channels = 0;
    std::uint32_t length = 0;
    std::uint32_t startLocal = 0;
    char creator[kProfileTextSize] = {};
    char serial[kProfileTextSize] = {};
    double gain = 0;
    std::vector<short> chunk;                  // channels × 4,096, channel-major
    std::vector<std::uint16_t> ring[3];        // scaled and limited source samples
    std::vector<std::uint8_t> pacerRing;
    std::vector<std::uint8_t> eventRing;
    std::uint32_t filled = 0;                  // source frames read so far
    int previous[3] = {};
    bool repaired = false;                     // the record was cut short and repaired
    bool gainLost = false;                     // ... and its gain with it: gain 1 was taken
    // Source frames that hold no signal, [from, to) in order: chunks whose samples all read 0
    // in every channel (a zeroed block) or that hold a value beyond the resolution's range.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> damaged;
    bool resume = false;                       // the next sample follows damage: not limited
    bool readEnded = false;                    // the signal could not be read to its length
};

RK450_CARD g_card;

// The card path of the service information; empty after a message.
std::string ReadServiceCardPath() {
    SERVICE_INFO_TYPE info{};
    if (ReadServiceInfoRecord(&info) != 1) return "";
    if (info.cardFlag == 0 || info.cardPath[0] == 0) {
        ShowMessageBox(MainWindow, "CF path is empty!", "ERROR", 0);
        return "";
    }
    return info.cardPath;
}

// A record that does not open: repaired on OK when a repair may help; the record, or null.
WavrecRecord* AskRepair(const char* path) {
    const int code = WAVREC_GetLastError();
    if (!WAVREC_RecordIsPotentiallyRepairable(code)) {
        ShowMessageBox(MainWindow, "The file is not an Wavrec record", "ERROR", 0);
        return nullptr;
    }
    if (ShowMessageBox(MainWindow, "Do you like to recover the unexpectedly terminated record?", "Recover?", 1) != 1)
        return nullptr;
    const int repaired = WAVREC_RecordRepair(path, nullptr, 0);
    if (repaired != 0) {
        if (repaired != WAVREC_ERROR_CANCELLED) ShowMessageBox(MainWindow, "Repair was not cancelled", "ERROR", 0);
        return nullptr;
    }
    WavrecRecord* record = WAVREC_RecordOpen(path, WAVREC_READ);
    if (!record) ShowMessageBox(MainWindow, "The file is not an Wavrec record", "ERROR", 0);
    return record;
}

void OpenAnnotations(PENDING_MARKS* marks, const char* name, std::uint8_t mark) {
    *marks = PENDING_MARKS{};
    marks->stream = WAVREC_AnnotationStreamOpen(g_card.signal, name, WAVREC_READ);
    marks->mark = mark;
    if (marks->stream) marks->length = WAVREC_AnnotationStreamLength(marks->stream);
}

// Marks every annotation up to the end of what was read: its sample and the one before it.
void MarkAnnotations(PENDING_MARKS* marks, std::vector<std::uint8_t>& ring, std::uint32_t chunkStart) {
    if (!marks->stream) return;
    for (;;) {
        if (!marks->pending) {
            WavrecAnnotation* a = WAVREC_AnnotationStreamRead(marks->stream);
            if (!a) return;
            marks->next = WAVREC_AnnotationGetSample(a);
            WAVREC_AnnotationClose(a);
            marks->pending = true;
        }
        if (marks->next >= g_card.filled) return;
        // One that lies before this chunk's samples has passed already.
        if (marks->next >= chunkStart) {
            ring[marks->next & kRingMask] = marks->mark;
            if (marks->next > 0) ring[(marks->next - 1) & kRingMask] = marks->mark;
        }
        marks->pending = false;
    }
}

std::uint16_t RingValue(int channel, std::uint32_t position) {
    return g_card.ring[channel][position & kRingMask];
}

// A mark is handed on at the first output sample whose source position reaches it.
bool MarkReached(const std::vector<std::uint8_t>& ring, std::uint8_t mark, std::int64_t before, std::uint32_t at) {
    if (before >= 0 && ring[static_cast<std::uint32_t>(before) & kRingMask] == mark) return false;
    for (std::int64_t p = before + 1; p <= at; ++p)
        if (ring[static_cast<std::uint32_t>(p) & kRingMask] == mark) return true;
    return false;
}

// Whether a source frame lies in a damaged stretch; `next` walks the stretches in order.
bool FrameDamaged(std::uint32_t frame, std::size_t* next) {
    const auto& d = g_card.damaged;
    while (*next < d.size() && d[*next].second <= frame) ++*next;
    return *next < d.size() && d[*next].first <= frame;
}

// One output minute gathered before it is written: a minute any of whose samples comes from
// a damaged source stretch is written as a minute without signal (the zero line in every
// channel, no spike, no event), as the file imports keep a damaged minute.
struct OUTPUT_MINUTE {
    std::vector<std::uint16_t> values;  // ch1, ch2, ch3, spike, event per sample
    bool damaged = false;
    int written = 0;                    // minutes written
    std::vector<int> silent;            // those written without signal, from 0

    bool Flush() {
        const std::size_t samples = values.size() / 5;
        for (std::size_t i = 0; i < samples; ++i) {
            const std::uint16_t* v = values.data() + i * 5;
            const int ok = damaged ? CompressWrite(kZeroLine, kZeroLine, kZeroLine, 0, 0, 0, 0, kRk450Status)
                                   : CompressWrite(v[0], v[1], v[2], v[3], v[4], 0, 0, kRk450Status);
            if (ok != 1) return false;
        }
        if (samples == static_cast<std::size_t>(kSamplesPerMinute)) {
            if (damaged) silent.push_back(written);
            ++written;
        }
        values.clear();
        damaged = false;
        return true;
    }
    static constexpr std::uint16_t kZeroLine = 255;
};

// Output sample n at source position n × rate / 125, while that is ≤ length − 1. 1 done (also
// when the stream could not be read as far as its length: the samples up to there are
// written and g_card.readEnded says it), -1 cancelled or a write failed.
int WriteResampled(OUTPUT_MINUTE* minute) {
    const std::uint64_t rate = static_cast<std::uint64_t>(g_card.rate);
    const std::uint64_t last = static_cast<std::uint64_t>(g_card.length) - 1;
    std::int64_t before = -1;
    std::size_t stretch = 0;
    minute->values.reserve(static_cast<std::size_t>(kSamplesPerMinute) * 5);
    for (std::uint64_t n = 0;; ++n) {
        const std::uint64_t scaled = n * rate;
        if (scaled > last * kSamplesPerSecond) return minute->Flush() ? 1 : -1;
        const std::uint32_t at = static_cast<std::uint32_t>(scaled / kSamplesPerSecond);
        const int fraction = static_cast<int>(scaled % kSamplesPerSecond);
        const std::uint32_t needed = fraction ? at + 1 : at;
        while (g_card.filled <= needed) {
            if (RecorderReadCancel) return -1;
            if (ReadWavrecChunk() == 0) {
                WriteJournal("RK450: the card's signal could not be read to its end");
                g_card.readEnded = true;
                return minute->Flush() ? 1 : -1;
            }
        }
        std::uint16_t value[3] = {256, 256, 256};
        for (int c = 0; c < g_card.channels && c < 3; ++c) {
            const int a = RingValue(c, at);
            const int b = fraction ? RingValue(c, at + 1) : a;
            value[c] = static_cast<std::uint16_t>((a * (kSamplesPerSecond - fraction) + b * fraction +
                                                   kSamplesPerSecond / 2) / kSamplesPerSecond);
        }
        const bool spike = MarkReached(g_card.pacerRing, kRk450PacerMark, before, at);
        const bool event = MarkReached(g_card.eventRing, kRk450EventMark, before, at);
        if (FrameDamaged(at, &stretch) || (fraction && FrameDamaged(at + 1, &stretch))) minute->damaged = true;
        minute->values.insert(minute->values.end(), {value[0], value[1], value[2], static_cast<std::uint16_t>(spike ? 1 : 0),
                                                     static_cast<std::uint16_t>(event ? 1 : 0)});
        if (minute->values.size() == static_cast<std::size_t>(kSamplesPerMinute) * 5 && !minute->Flush()) return -1;
        before = at;
    }
}

plat::LocalTime StartTime(std::uint32_t localSeconds) {
    const std::time_t t = static_cast<std::time_t>(localSeconds);
    std::tm fields{};
    gmtime_r(&t, &fields);
    plat::LocalTime start;
    start.year = fields.tm_year + 1900;
    start.month = fields.tm_mon + 1;
    start.day = fields.tm_mday;
    start.hour = fields.tm_hour;
    start.minute = fields.tm_min;
    start.second = fields.tm_sec;
    return start;
}

int FailImport(const std::string& copy, int result) {
    CloseWavrecRecord();
    if (!copy.empty() && plat::KFileExists(copy)) FileDelete(copy.c_str());
    return result;
}

}  // namespace

std::uint16_t Rk450ScaleWord(int rate, double gain) {
    const auto near = [gain](double g) { return std::fabs(gain - g) <= 0.001; };
    const bool known = near(0.5) || near(1.0) || near(2.0) || near(4.0);
    if (!known) return 0;
    if (rate == 128) return near(0.5) ? 97 : near(1.0) ? 194 : near(2.0) ? 388 : 200;
    return near(0.5) ? 194 : (near(1.0) || near(2.0)) ? 388 : 400;
}

int Rk450ScaleShift(int bits) { return bits - 9; }

// "The card's record is cut at minute N" for a repaired record: N the minute (from 0, as the
// recording's clock counts) in which its signal now ends.
std::string CutText() {
    const std::uint64_t perMinute = g_card.rate > 0 ? static_cast<std::uint64_t>(g_card.rate) * 60 : 0;
    const std::uint64_t minute = perMinute ? g_card.length / perMinute : 0;
    return std::string("The card's record \"") + kCardRecordName + "\" is cut at minute " + std::to_string(minute);
}

int OpenWavrecRecord(const char* programPath) {
    CloseWavrecRecord();
    g_card = RK450_CARD{};
    // The library takes the path as this machine names it.
    const std::string native = plat::NativePath(programPath);
    const char* path = native.c_str();
    g_card.record = WAVREC_RecordOpen(path, WAVREC_READ);
    if (!g_card.record) {
        if (!(g_card.record = AskRepair(path))) return -1;
        g_card.repaired = true;
    }
    g_card.signalStreams = WAVREC_RecordGetNumberOfSignalStreams(g_card.record);
    g_card.signal = WAVREC_SignalStreamOpen(g_card.record, "default", WAVREC_READ);
    if (!g_card.signal) {
        ShowMessageBox(MainWindow, "The record holds no \"default\" signal stream", "ERROR", 0);
        CloseWavrecRecord();
        return -1;
    }
    g_card.bits = WAVREC_SignalStreamGetResolution(g_card.signal);
    g_card.rate = static_cast<int>(WAVREC_SignalStreamGetSampleRateX65536(g_card.signal) >> 16);
    g_card.channels = WAVREC_SignalStreamGetNumberOfChannels(g_card.signal);
    g_card.length = WAVREC_SignalStreamLength(g_card.signal);
    g_card.startLocal = WAVREC_SignalStreamGetStartTimeLocal(g_card.signal);
    g_card.info = WAVREC_AnnotationStreamOpen(g_card.signal, "Info", WAVREC_READ);
    char gain[kProfileTextSize] = {};
    if (g_card.info) {
        WAVREC_AnnotationStreamReadProfileString(g_card.info, "SignalCreator", "", 0, g_card.creator, kProfileTextSize);
        WAVREC_AnnotationStreamReadProfileString(g_card.info, "SignalCreatorSN", "", 0, g_card.serial, kProfileTextSize);
        WAVREC_AnnotationStreamReadProfileString(g_card.info, "Gain", "", 0, gain, kProfileTextSize);
    }
    OpenAnnotations(&g_card.events, "Events", kRk450EventMark);
    OpenAnnotations(&g_card.pacer, "Pacer", kRk450PacerMark);
    float value = 0;
    g_card.gain = std::sscanf(gain, "%f", &value) == 1 ? value : 0;
    // A repaired record whose gain went with the cut keeps its whole minutes at gain 1 (said).
    if (g_card.repaired && gain[0] == 0) {
        g_card.gain = 1.0;
        g_card.gainLost = true;
    }
    if (Rk450ScaleWord(g_card.rate, g_card.gain) == 0) {
        // A repaired record that lost its gain is cut: that is what the operator must hear.
        const std::string text = g_card.repaired ? CutText() + ": its gain (the \"Info\" stream) was lost with the rest, so it cannot be imported."
                                                 : std::string("SignalGain out of range");
        ShowMessageBox(MainWindow, text.c_str(), "ERROR", 0);
        CloseWavrecRecord();
        return -1;
    }
    // A stream the writer cannot take: no channel, no rate, or samples outside 8..16 bits.
    if (g_card.channels < 1 || g_card.rate < 1 || g_card.bits < 8 || g_card.bits > 16 || g_card.length == 0) {
        ShowMessageBox(MainWindow, "The record's signal stream can't be imported (channels, rate, resolution or length)",
                       "ERROR", 0);
        CloseWavrecRecord();
        return -1;
    }
    // The read buffer takes every channel the library delivers, however many.
    g_card.chunk.assign(static_cast<std::size_t>(g_card.channels) * kRk450ChunkFrames, 0);
    for (auto& ring : g_card.ring) ring.assign(kRk450RingSize, 0);
    g_card.pacerRing.assign(kRk450RingSize, 0);
    g_card.eventRing.assign(kRk450RingSize, 0);
    return 0;
}

int ReadWavrecChunk() {
    if (!g_card.signal || g_card.filled >= g_card.length) return 0;
    const int frames = WAVREC_SignalStreamRead(g_card.signal, g_card.chunk.data(), kRk450ChunkFrames);
    const std::uint32_t start = g_card.filled;
    const int shift = Rk450ScaleShift(g_card.bits);
    // A chunk is one block of the record as its writer wrote it: all zero in every channel (a
    // zeroed block) or a value beyond the resolution's range, it holds no signal.
    const unsigned top = g_card.bits >= 16 ? 0xFFFFu : (1u << g_card.bits) - 1;
    bool anyValue = false, outside = false;
    for (int c = 0; c < g_card.channels; ++c)
        for (int k = 0; k < frames; ++k) {
            const unsigned raw = static_cast<std::uint16_t>(
                g_card.chunk[static_cast<std::size_t>(c) * kRk450ChunkFrames + static_cast<std::size_t>(k)]);
            anyValue = anyValue || raw != 0;
            outside = outside || raw > top;
        }
    const bool damaged = frames > 0 && (outside || !anyValue);
    if (damaged) {
        g_card.damaged.emplace_back(start, start + static_cast<std::uint32_t>(frames));
        g_card.resume = true;
    }
    for (int k = 0; k < frames; ++k) {
        const std::uint32_t position = start + static_cast<std::uint32_t>(k);
        const std::uint32_t slot = position & kRingMask;
        g_card.pacerRing[slot] = 0;
        g_card.eventRing[slot] = 0;
        for (int c = 0; c < g_card.channels && c < 3; ++c) {
            const unsigned raw = static_cast<std::uint16_t>(g_card.chunk[static_cast<std::size_t>(c) * kRk450ChunkFrames +
                                                                        static_cast<std::size_t>(k)]);
            int value = static_cast<int>(shift >= 0 ? raw >> shift : raw << -shift);
            if (damaged) value = g_card.previous[c];  // held: its minutes are written without signal
            else if (position > 0 && !(g_card.resume && k == 0)) {
                const int previous = g_card.previous[c];
                if (value > previous + kRk450StepLimit) value = previous + kRk450StepLimit;
                if (value < previous - kRk450StepLimit) value = previous - kRk450StepLimit;
            }
            g_card.previous[c] = value;
            g_card.ring[c][slot] = static_cast<std::uint16_t>(value);
        }
    }
    if (!damaged && frames > 0) g_card.resume = false;
    g_card.filled += static_cast<std::uint32_t>(frames);
    MarkAnnotations(&g_card.events, g_card.eventRing, start);
    MarkAnnotations(&g_card.pacer, g_card.pacerRing, start);
    TransferPercent = static_cast<std::int16_t>(static_cast<std::uint64_t>(g_card.filled) * 100 / g_card.length);
    return frames;
}

int CloseWavrecRecord() {
    for (PENDING_MARKS* marks : {&g_card.pacer, &g_card.events}) {
        if (marks->stream) WAVREC_AnnotationStreamClose(marks->stream);
        marks->stream = nullptr;
    }
    if (g_card.info) WAVREC_AnnotationStreamClose(g_card.info);
    g_card.info = nullptr;
    if (g_card.signal) WAVREC_SignalStreamClose(g_card.signal);
    g_card.signal = nullptr;
    if (g_card.record) WAVREC_RecordClose(g_card.record);
    g_card.record = nullptr;
    return 1;
}

std::string Rk450DamageText;

int ImportRk450Card() {
    Rk450DamageText.clear();
    const std::string card = ReadServiceCardPath();
    if (card.empty()) return 0;
    const std::string from = card + kCardRecordName;
    char copy[kDownloadPathSize];
    MakeDownloadPath(copy, kCardRecordName);
    // The card's record is read from a copy: a repair never touches the card.
    if (CopyFileWithShortProgress(from.c_str(), copy, &TransferPercent) != 1) return FailImport(copy, 0);
    TransferPercent = 0;
    if (OpenWavrecRecord(copy) != 0) return FailImport(copy, -1);
    COMPRESS_PARAMS params{};
    params.streamFlags[kStreamCh1] = 1;
    params.streamFlags[kStreamCh2] = 1;
    params.streamFlags[kStreamCh3] = g_card.channels == 3 ? 1 : 0;
    params.streamFlags[kStreamPacer] = 1;
    params.stateByte = 0xFF;
    params.recorderNumber = static_cast<std::uint16_t>(std::atoi(g_card.serial));
    params.recordNumber = 1;
    params.recordingParams[0] = Rk450ScaleWord(g_card.rate, g_card.gain);
    params.recordingParams[1] = 512;
    params.recordingParams[2] = 2000;
    const plat::LocalTime start = StartTime(g_card.startLocal);
    params.start[0] = static_cast<std::uint16_t>(start.year);
    params.start[1] = static_cast<std::uint16_t>(start.month);
    params.start[2] = static_cast<std::uint16_t>(start.day);
    params.start[3] = static_cast<std::uint16_t>(start.hour);
    params.start[4] = static_cast<std::uint16_t>(start.minute);
    params.formatMark = kFormatMarkDownload;
    // The writer's box says why a recording could not be made.
    if (CompressOpen(&params) != 1) return FailImport(copy, -1);
    OUTPUT_MINUTE minute;
    if (WriteResampled(&minute) != 1) return FailImport(copy, -1);
    if ((g_card.readEnded || g_card.repaired) && minute.written == 0) {
        // Cut (or unreadable) before its first whole minute: nothing to keep, and said so.
        const std::string text = (g_card.repaired ? CutText() : std::string("The card's record \"") + kCardRecordName +
                                                                    "\" is damaged at minute 0") +
                                 ": it holds no whole minute, so nothing was imported.";
        WriteJournal(text.c_str());
        ShowMessageBox(MainWindow, text.c_str(), "ERROR", 0);
        return FailImport(copy, -1);
    }
    // The recording takes its dated name at the close, unless a cancel came first.
    if (CompressClose() != 1) return FailImport(copy, -1);
    TransferPercent = 100;
    const std::string name = std::string("The card's record \"") + kCardRecordName + "\"";
    if (minute.written > 0 && minute.silent.size() == static_cast<std::size_t>(minute.written)) {
        const std::string text = name + " holds no minute of signal that can be read: it is damaged. Nothing was imported.";
        WriteJournal(text.c_str());
        ShowMessageBox(MainWindow, text.c_str(), "Error!", 0);
        return FailImport(copy, -1);
    }
    // Said in one text: where the record is cut (or cannot be read further), its damaged
    // minutes, each from 0 as the recording's clock counts them.
    std::string said;
    if (g_card.repaired) {
        said = CutText() + ": only the whole minutes before it were imported.";
        if (g_card.gainLost)
            said += " Its gain (the \"Info\" stream) was lost with the rest: they were imported at gain 1, so their "
                    "amplitudes and ST are right only for a record made at gain 1.";
    } else if (g_card.readEnded) {
        said = name + " is damaged: its signal cannot be read behind minute " + std::to_string(minute.written - 1) +
               ": only the " + std::to_string(minute.written) + " whole minute" + (minute.written == 1 ? "" : "s") +
               " before it " + (minute.written == 1 ? "was" : "were") + " imported.";
    }
    if (!minute.silent.empty()) {
        HEAD_DAMAGE damage;
        damage.silent = minute.silent;
        damage.soundMinutes = minute.written - static_cast<int>(minute.silent.size());
        said += (said.empty() ? "" : " ") + name + " is damaged: " + DamagedHeadsText(damage, minute.written);
    }
    Rk450DamageText = said;
    CloseWavrecRecord();
    FileDelete(copy);
    if (!said.empty()) {
        WriteJournal(said.c_str());
        ShowMessageBox(MainWindow, said.c_str(), "Warning!", 0);
    }
    return 1;
}
