// The download of one record of a CVR-4 or CVR-5 recorder, and what both links share.
//   CountRecorderRecords, RecorderReadCancel, RecorderLinkMessage,
//   LastRecorderLinkMessage, RecorderClockValue
//   ReadWithRetries         a read checked and retried at most twice
//   DOWNLOAD_OUTPUT / WriteFrame / WriteLostFrames   frames into the recording writer, a
//                           lost frame's time as a marked stretch without signal
//   FRAME_INTAKE / TakeStreamByte   stream bytes to the decoder, its frames (or the frames it
//                           rejected) to the frame sequence
//   AnnouncedMinutes        the minutes from a directory entry's start to its end
//   TailFrames              the damaged frames at a record's end, up to its announced end
//   ShortDownloadText       what a download cut by the end of the recorder's memory says
//   RunRecorderDownload     sectors -> frame decoder -> frame sequence -> recording writer
//   LastDownloadLostFrames, LostFramesText, LastDownloadShortText
#include "holdrix/recordings/recorder_download.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>

#include "holdrix/base/file_layer.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/frame_sequence.h"
#include "holdrix/recordings/record_writer.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/clock.h"

std::atomic<int> RecorderReadCancel{0};

namespace {

std::mutex g_messageMutex;
std::string g_lastMessage;
std::atomic<long> g_lostFrames{0};
std::string g_shortText;  // under g_messageMutex

bool ReadWithRetries(const SECTOR_SOURCE& source, std::uint8_t* buffer, std::uint32_t first, int count) {
    for (int attempt = 0; attempt <= kReadRetries; ++attempt)
        if (source.readSectors(buffer, first, count)) return true;
    return false;
}

// The recording being written (under its recovery name) is removed: a failed or cancelled
// download leaves the data folder as it was.
void DropRecording() {
    CompressCloseFile();
    FileDelete(DownloadRecoveryPath);
}

// What the frames are written into, and the last samples written (a lost stretch runs from
// them to the next good frame).
struct DOWNLOAD_OUTPUT {
    int last[3];
    std::uint8_t lastValue;
    bool any;
    long samples;  // written, lost frames' time included
};

bool WriteSample(const int* channel, std::uint8_t mark, std::uint8_t event, std::uint8_t value) {
    return CompressWrite(static_cast<std::uint16_t>(channel[0]), static_cast<std::uint16_t>(channel[1]),
                         static_cast<std::uint16_t>(channel[2]), mark, event, 0, 0, value) == 1;
}

std::uint8_t FrameValue(const STREAM_FRAME& f) { return static_cast<std::uint8_t>(f.value * 3 / 2); }

constexpr int kZeroLine = 255;

int Clamped(int v) { return v < 0 ? 0 : v > 511 ? 511 : v; }

// The time of lost frames keeps its place, marked as a stretch without signal. Less than a
// minute is a straight line from the last sample written to the first of the next good frame
// (no step the writer would cut, no edge the analysis would take for a beat). A minute or
// more is the zero line in every minute it covers whole, as the imports keep a damaged minute
// (no data): the minutes it covers whole begin on the zero line and the one behind it on the
// next good frame's first sample, and a minute it covers in part runs to or from the zero line
// in a straight line. `next` is none for the lost frames at the record's end.
bool WriteLostFrames(DOWNLOAD_OUTPUT* out, long frames, const STREAM_FRAME* next) {
    if (frames <= 0) return true;
    // The mark needs the pacemaker stream, which both links write; the time is kept either way.
    CompressMarkNoSignal(true);
    const long samples = frames * kFrameSamples;
    const std::uint8_t value = next ? FrameValue(*next) : out->lastValue;
    int to[3], from[3];
    for (int c = 0; c < 3; ++c) {
        to[c] = next ? Clamped(next->channel[c][0]) : kZeroLine;
        from[c] = out->any ? out->last[c] : to[c];
    }
    const long at = out->samples;
    const long end = at + samples;
    if (samples < kSamplesPerMinute) {
        for (long i = 1; i <= samples; ++i) {
            int channel[3];
            for (int c = 0; c < 3; ++c) channel[c] = from[c] + static_cast<int>((to[c] - from[c]) * i / (samples + 1));
            if (!WriteSample(channel, 0, 0, value)) return false;
        }
    } else {
        const long headEnd = (at + kSamplesPerMinute - 1) / kSamplesPerMinute * kSamplesPerMinute;
        const long tailStart = end / kSamplesPerMinute * kSamplesPerMinute;
        for (long p = at; p < end; ++p) {
            if (p % kSamplesPerMinute == 0 && CompressMinuteStartValues(kZeroLine, kZeroLine, kZeroLine) != 1) return false;
            int channel[3];
            for (int c = 0; c < 3; ++c) {
                if (p < headEnd)
                    channel[c] = from[c] + static_cast<int>((kZeroLine - from[c]) * (p - at + 1) / (headEnd - at));
                else if (p >= tailStart)
                    channel[c] = kZeroLine + static_cast<int>((to[c] - kZeroLine) * (p - tailStart + 1) / (end - tailStart + 1));
                else
                    channel[c] = kZeroLine;
            }
            if (!WriteSample(channel, 0, 0, value)) return false;
        }
        if (next && end % kSamplesPerMinute == 0 &&
            CompressMinuteStartValues(static_cast<std::uint16_t>(to[0]), static_cast<std::uint16_t>(to[1]),
                                      static_cast<std::uint16_t>(to[2])) != 1)
            return false;
    }
    out->samples += samples;
    CompressMarkNoSignal(false);
    return true;
}

bool WriteFrame(void* context, long lostBefore, const STREAM_FRAME& f) {
    auto* out = static_cast<DOWNLOAD_OUTPUT*>(context);
    if (!WriteLostFrames(out, lostBefore, &f)) return false;
    const std::uint8_t value = FrameValue(f);
    for (int k = 0; k < kFrameSamples; ++k) {
        const int channel[3] = {f.channel[0][k], f.channel[1][k], f.channel[2][k]};
        if (!WriteSample(channel, f.marks[k], f.event, value)) return false;
    }
    for (int c = 0; c < 3; ++c) out->last[c] = Clamped(f.channel[c][kFrameSamples - 1]);
    out->lastValue = value;
    out->any = true;
    out->samples += kFrameSamples;
    return true;
}

// The decoder's frames into the sequence. A flag that closes a frame which did not decode is a
// rejected frame, counted where it lies. A CVR-4 frame whose check field does not hold the
// CRC-8 is damaged too (its fields may still parse: a made-up event, wrong samples), once the
// recorder showed that its frames carry that check: three frames in a row held it (a recorder
// writing another check would match in one frame of 65,536).
struct FRAME_INTAKE {
    const STREAM_FRAME* (*decode)(std::uint8_t);
    FRAME_SEQUENCE* sequence;
    DOWNLOAD_OUTPUT* output;
    bool flagSeen;
    long pieceBytes;  // bytes since the last flag
    int checksInRow;
    bool checked;     // the recorder's frames carry the CRC-8
};

bool TakeStreamByte(FRAME_INTAKE* in, std::uint8_t byte) {
    const STREAM_FRAME* f = in->decode(byte);
    if (byte != kStreamFlag) {
        if (in->flagSeen) ++in->pieceBytes;
        return true;
    }
    const bool closed = in->pieceBytes > 0;
    in->flagSeen = true;
    in->pieceBytes = 0;
    if (f && !f->checkHolds) {
        in->checksInRow = 0;
        if (in->checked) f = nullptr;
    } else if (f && !in->checked && ++in->checksInRow >= 3) {
        in->checked = true;
    }
    if (!f) {
        if (closed) NoteRejectedFrame(in->sequence);
        return true;
    }
    return PlaceStreamFrame(in->sequence, *f, WriteFrame, in->output);
}

// The minutes from the entry's start (bytes 5-9) to its end (bytes 12-15, in the start's
// year or the next one when it lies before the start); -1 when the times are no dates.
long AnnouncedMinutes(const std::uint8_t* entry) {
    const std::uint8_t* s = entry + kDirStart;
    const std::uint8_t* e = entry + kDirEnd;
    const auto valid = [](int month, int day, int hour, int minute) {
        return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59;
    };
    if (!valid(s[1], s[2], s[3], s[4]) || !valid(e[0], e[1], e[2], e[3])) return -1;
    const auto at = [](int year, int month, int day, int hour, int minute) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        return static_cast<long>(timegm(&t) / 60);
    };
    const int year = 2000 + s[0];
    const long start = at(year, s[1], s[2], s[3], s[4]);
    long end = at(year, e[0], e[1], e[2], e[3]);
    if (end < start) end = at(year + 1, e[0], e[1], e[2], e[3]);
    return end - start;
}

// The frames lost at the record's end: the stream behind the last good frame holds frames that
// did not decode, the record is closed and was read to the end its entry gives, and its entry's
// start and end announce more than was placed: up to that end, in whole minutes.
long TailFrames(const std::uint8_t* entry, std::uint32_t end, std::uint32_t ownEnd, const FRAME_SEQUENCE& sequence,
                long samples) {
    if (sequence.trailing <= 0 || entry[kDirOpenFlag] == kRecordStillOpen || ownEnd < end) return 0;
    const long announced = AnnouncedMinutes(entry);
    if (announced <= 0) return 0;
    const long missing = announced * kSamplesPerMinute - samples;
    return missing > 0 ? missing / kFrameSamples : 0;
}

// A closed record whose own sectors end before the end its directory entry gives: the
// recorder's memory ended inside the record. The minutes behind it are not in the memory;
// the recording keeps what was read, and says how much that is of what was announced.
std::string ShortDownloadText(const std::uint8_t* entry, std::uint32_t first, std::uint32_t end, std::uint32_t ownEnd,
                              long samples) {
    if (entry[kDirOpenFlag] == kRecordStillOpen || ownEnd >= end) return {};
    const long read = samples / kSamplesPerMinute;
    const long announced = AnnouncedMinutes(entry);
    std::string text = "The download is short: the recorder's memory ends inside the record (";
    text += ownEnd > first ? "its last sector there is " + std::to_string(ownEnd - 1) : std::string("none of its sectors is there");
    text += "; the recorder's directory gives the record sectors " + std::to_string(first) + " to " + std::to_string(end - 1) +
            "). The recording keeps the " + std::to_string(read) + (read == 1 ? " minute" : " minutes") + " read";
    if (announced > read) text += " of the " + std::to_string(announced) + " minutes the recorder announced";
    return text + "; the rest of the record is not in the recorder's memory and is missing from the recording.";
}

}  // namespace

long LastDownloadLostFrames() { return g_lostFrames; }

std::string LastDownloadShortText() {
    std::lock_guard<std::mutex> lock(g_messageMutex);
    return g_shortText;
}

std::string LostFramesText(long frames) {
    char text[200];
    const long samples = frames * kFrameSamples;
    std::snprintf(text, sizeof text,
                  "%ld damaged frame%s (%ld samples, %ld.%01ld seconds) could not be read; the recording marks that "
                  "time as without signal.",
                  frames, frames == 1 ? "" : "s", samples, samples / kSamplesPerSecond,
                  samples % kSamplesPerSecond * 10 / kSamplesPerSecond);
    return text;
}

int CountRecorderRecords(const std::uint8_t* entries) {
    int count = 1;
    while (count < kDirEntryCount &&
           GetU16(entries + count * kDirEntrySize + kDirRecordNumber) ==
               static_cast<std::uint16_t>(GetU16(entries + (count - 1) * kDirEntrySize + kDirRecordNumber) + 1))
        ++count;
    return count;
}

void RecorderLinkMessage(const char* text, const char* caption) {
    {
        std::lock_guard<std::mutex> lock(g_messageMutex);
        g_lastMessage = text;
    }
    ShowMessageBox(MainWindow, text, caption, 0);
}

int CompressOpenFailed() {
    // The writer's box said why already: the reason is kept for the caller and journalled,
    // and no second box only names the call.
    const std::string why = CompressOpenRefusal();
    {
        std::lock_guard<std::mutex> lock(g_messageMutex);
        g_lastMessage = why.empty() ? "CompressOpen" : why;
    }
    WriteJournal(("CompressOpen: " + why).c_str());
    return -1;
}

std::string LastRecorderLinkMessage() {
    std::lock_guard<std::mutex> lock(g_messageMutex);
    return g_lastMessage;
}

bool RecorderClockValue(std::uint8_t* clock) {
    const plat::LocalTime now = plat::GetLocalTime();
    if (now.year < 2005) {
        RecorderLinkMessage("PC date fault!", "ERROR");
        return false;
    }
    const int fields[kClockValueSize] = {now.year - 2000, now.month, now.day, now.hour, now.minute, now.second};
    for (int i = 0; i < kClockValueSize; ++i) clock[i] = static_cast<std::uint8_t>(fields[i]);
    return true;
}

int RunRecorderDownload(const std::uint8_t* entry, const SECTOR_SOURCE& source) {
    g_lostFrames = 0;
    {
        std::lock_guard<std::mutex> lock(g_messageMutex);
        g_shortText.clear();
    }
    const std::uint32_t first = GetU32(entry + kDirFirstSector);
    std::uint32_t end = GetU32(entry + kDirEndSector);
    if (entry[kDirOpenFlag] == kRecordStillOpen) {
        end = first + kOpenRecordSectors;
        if (end > kOpenRecordLimit) end = kOpenRecordLimit;
    }
    if (first >= end) {
        // Nothing to read: no empty recording is made.
        TransferPercent = 100;
        RecorderLinkMessage("The record holds no data!", "Error!");
        return -1;
    }

    COMPRESS_PARAMS params{};
    const std::uint32_t flags[kStreamCount] = {1, 1, 1, 1, 0, 0};
    for (int s = 0; s < kStreamCount; ++s) params.streamFlags[s] = flags[s];
    params.stateByte = entry[kDirOpenFlag];
    params.recorderNumber = GetU16(entry + kDirRecorderNumber);
    params.recordNumber = GetU16(entry + kDirRecordNumber);
    params.recordingParams[0] = source.scaleParameter;
    params.recordingParams[1] = 512;
    params.recordingParams[2] = 2500;
    params.start[0] = static_cast<std::uint16_t>(entry[kDirStart] + 2000);
    for (int i = 1; i < 5; ++i) params.start[i] = entry[kDirStart + i];
    params.formatMark = kFormatMarkDownload;
    if (CompressOpen(&params) != 1) return CompressOpenFailed();

    const int perRead = source.sectorsPerRead;
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(perRead) * kSectorSize]);
    if (!buffer) {
        DropRecording();
        RecorderLinkMessage("Out of memory for the download buffer!", "Error!");
        return -1;
    }
    TransferPercent = 2;
    ResetStreamDecoders();
    const std::uint16_t recordNumber = params.recordNumber;
    FRAME_SEQUENCE sequence;
    InitFrameSequence(&sequence, source.kind);
    DOWNLOAD_OUTPUT output{};
    FRAME_INTAKE intake{};
    intake.decode = source.kind == StreamKind::Cvr5 ? DecodeStreamFrame5 : DecodeStreamFrame;
    intake.sequence = &sequence;
    intake.output = &output;

    // Sector 0 is read once before the record, as the recorder expects.
    if (!ReadWithRetries(source, buffer.get(), 0, 1)) {
        DropRecording();
        RecorderLinkMessage("The recorder stopped answering; the download failed.", "Error!");
        return -1;
    }
    int foreign = 0;
    std::uint32_t reads = 0;
    std::uint32_t ownEnd = first;  // the sector after the last one of the record read
    for (std::uint32_t current = first; current < end; current += static_cast<std::uint32_t>(perRead), ++reads) {
        if (RecorderReadCancel) {
            DropRecording();
            return -1;
        }
        const int n = static_cast<int>(end - current < static_cast<std::uint32_t>(perRead) ? end - current : perRead);
        if (!ReadWithRetries(source, buffer.get(), current, n)) {
            DropRecording();
            RecorderLinkMessage("The recorder stopped answering; the download failed.", "Error!");
            return -1;
        }
        bool writeFailed = false;
        for (int s = 0; s < n && !writeFailed; ++s) {
            const std::uint8_t* sector = buffer.get() + s * kSectorSize;
            if (GetU16(sector) != recordNumber) {
                ++foreign;
                continue;
            }
            ownEnd = current + static_cast<std::uint32_t>(s) + 1;
            for (int i = 2; i < kSectorSize && !writeFailed; ++i) writeFailed = !TakeStreamByte(&intake, sector[i]);
        }
        if (writeFailed) {
            DropRecording();
            RecorderLinkMessage("The recording could not be written; the download failed.", "Error!");
            return -1;
        }
        TransferPercent = static_cast<int>(static_cast<std::uint64_t>(perRead) * 100 * reads / (end - first));
        if (foreign > kForeignSectorLimit) break;
    }
    EndFrameSequence(&sequence);
    // Damaged frames behind the last good one, in a closed record read to its end: the record
    // runs on to the end its directory entry gives, the rest of it kept without signal.
    const long tail = TailFrames(entry, end, ownEnd, sequence, output.samples);
    if (tail > 0) {
        if (sequence.droppedAtEnd) --sequence.lostFrames;  // now inside the tail
        sequence.lostFrames += tail;
        ++sequence.gaps;
        if (!WriteLostFrames(&output, tail, nullptr)) {
            DropRecording();
            RecorderLinkMessage("The recording could not be written; the download failed.", "Error!");
            return -1;
        }
    }
    TransferPercent = 100;
    // A recording that cannot take its dated name stays as the recovery file (said by the writer).
    if (CompressClose() != 1) return -1;
    g_lostFrames = sequence.lostFrames;
    const std::string shortText = ShortDownloadText(entry, first, end, ownEnd, output.samples);
    std::string told;
    if (sequence.lostFrames > 0) {
        told = LostFramesText(sequence.lostFrames);
        WriteJournal(told.c_str());
    }
    if (!shortText.empty()) {
        WriteJournal(shortText.c_str());
        told += (told.empty() ? "" : "\n") + shortText;
        std::lock_guard<std::mutex> lock(g_messageMutex);
        g_shortText = shortText;
    }
    // One box says all that the recording lacks.
    if (!told.empty()) RecorderLinkMessage(told.c_str(), "Warning");
    return 1;
}
