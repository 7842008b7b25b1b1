// The download of one record of a CVR-4 or CVR-5 recorder, and what both links share.
//   CountRecorderRecords, RecorderReadCancel, RecorderLinkMessage,
//   LastRecorderLinkMessage, RecorderClockValue
//   ReadWithRetries         a read checked and retried at most twice
//   RunRecorderDownload     sectors -> frame decoder -> recording writer
#include "holdrix/recordings/recorder_download.h"

#include <memory>
#include <mutex>
#include <new>

#include "holdrix/frame/file_layer.h"
#include "holdrix/frame/frame_state.h"
#include "holdrix/frame/journal.h"
#include "holdrix/frame/message_box.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/record_writer.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/clock.h"

std::atomic<int> RecorderReadCancel{0};

namespace {

std::mutex g_messageMutex;
std::string g_lastMessage;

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

}  // namespace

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
    if (CompressOpen(&params) != 1) {
        RecorderLinkMessage("CompressOpen", "Error!");
        WriteJournal("CompressOpen");
        return -1;
    }

    const int perRead = source.sectorsPerRead;
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(perRead) * kSectorSize]);
    if (!buffer) {
        DropRecording();
        RecorderLinkMessage("Out of memory for the download buffer!", "Error!");
        return -1;
    }
    TransferPercent = 2;
    ResetStreamDecoders();
    auto decode = source.kind == StreamKind::Cvr5 ? DecodeStreamFrame5 : DecodeStreamFrame;
    const std::uint16_t recordNumber = params.recordNumber;

    // Sector 0 is read once before the record, as the recorder expects.
    if (!ReadWithRetries(source, buffer.get(), 0, 1)) {
        DropRecording();
        RecorderLinkMessage("The recorder stopped answering; the download failed.", "Error!");
        return -1;
    }
    int foreign = 0;
    std::uint32_t reads = 0;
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
            for (int i = 2; i < kSectorSize && !writeFailed; ++i) {
                const STREAM_FRAME* f = decode(sector[i]);
                if (!f) continue;
                const std::uint8_t value = static_cast<std::uint8_t>(f->value * 3 / 2);
                for (int k = 0; k < kFrameSamples; ++k)
                    if (CompressWrite(static_cast<std::uint16_t>(f->channel[0][k]), static_cast<std::uint16_t>(f->channel[1][k]),
                                      static_cast<std::uint16_t>(f->channel[2][k]), f->marks[k], f->event, 0, 0, value) != 1) {
                        writeFailed = true;
                        break;
                    }
            }
        }
        if (writeFailed) {
            DropRecording();
            RecorderLinkMessage("The recording could not be written; the download failed.", "Error!");
            return -1;
        }
        TransferPercent = static_cast<int>(static_cast<std::uint64_t>(perRead) * 100 * reads / (end - first));
        if (foreign > kForeignSectorLimit) break;
    }
    TransferPercent = 100;
    // A recording that cannot take its dated name stays as the recovery file (said by the writer).
    return CompressClose() == 1 ? 1 : -1;
}
