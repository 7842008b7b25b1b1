// The sibling monitor's stream import (road 45): the files of the chosen day's stream, from
// the hand-over's first file on, become one recording.
//   CopyStreamFile       one file's blocks, each head with its minute's start
//   MarkTakenOver        the patient block's byte 0 set in each file of a closed stream
//   ImportVentrixFile
//
// The output's header is the first file's, its year made four-digit, its first block at 132
// and its older-layout marker set, so that the conversion gives it its info block. The copy
// is written under "i.tr" (under the data folder's lock) and takes its name only when whole.
// The files are marked taken over only when the stream is closed (an open one is still the
// monitor's) and only after the recording was made.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "holdrix/frame/file_layer.h"
#include "holdrix/frame/frame_state.h"
#include "holdrix/frame/message_box.h"
#include "holdrix/recordings/block_head.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/download_worker.h"
#include "holdrix/recordings/file_imports.h"
#include "holdrix/recordings/folder_claim.h"
#include "holdrix/recordings/record_writer.h"
#include "holdrix/recordings/recorder_download.h"
#include "holdrix/recordings/ventrix_stream.h"
#include "platform/kernel/byte_order.h"

namespace {

constexpr std::size_t kBlockBufferSize = 2 * 65535 + 2;
constexpr std::uint8_t kPlainHeaderFormat = 50;  // a 132-byte header of the older layout

struct STREAM_COPY {
    FileHandle to = 0;
    std::uint8_t* buffer = nullptr;
    std::uint32_t minutes = 0;   // type-1 blocks copied
};

// 1 when the file's blocks were copied (a short read ends the file), -1 on a write failure.
int CopyStreamFile(FileHandle from, STREAM_COPY& copy) {
    for (;;) {
        std::uint8_t head[kBlockHeadSize];
        if (FileRead(head, kBlockHeadSize, 1, from) != 1) return 1;
        const std::size_t parts = static_cast<std::size_t>(GetU16(head + 5)) + GetU16(head + 7);
        if (parts > 0 && FileRead(copy.buffer, parts, 1, from) != 1) return 1;
        UndoHeadTransform(head);
        // A channel-1 block opens a minute; the minute's blocks start at the minutes before it.
        if (head[0] == 1) ++copy.minutes;
        const std::uint32_t minute = copy.minutes > 0 ? copy.minutes - 1 : 0;
        PutU32(head + 1, minute * static_cast<std::uint32_t>(kSamplesPerMinute));
        ApplyHeadTransform(head);
        if (FileWrite(head, kBlockHeadSize, 1, copy.to) != 1) return -1;
        if (parts > 0 && FileWrite(copy.buffer, parts, 1, copy.to) != 1) return -1;
    }
}

int MarkTakenOver(const std::vector<std::string>& files) {
    for (const std::string& path : files) {
        FileHandle h = FileOpen(path.c_str(), "r+b");
        std::uint8_t block[kVtx4BlockSize];
        bool ok = h && FileSeek(h, static_cast<long>(kVtx4HeaderSize), 0) == 0 && FileRead(block, sizeof block, 1, h) == 1;
        if (ok) {
            block[kVtx4TakenOver] = 1;
            ok = FileSeek(h, static_cast<long>(kVtx4HeaderSize), 0) == 0 && FileWrite(block, sizeof block, 1, h) == 1;
        }
        if (h) FileClose(h);
        if (!ok) {
            ShowMessageBox(MainWindow, "VTX4 file can't write(21)!", "ERROR", 0);
            return -1;
        }
    }
    return 1;
}

int Fail(FileHandle a, FileHandle b, const char* text, const char* caption) {
    if (a) FileClose(a);
    if (b) FileClose(b);
    if (text) ShowMessageBox(MainWindow, text, caption, 0);
    return -1;
}

}  // namespace

int ImportVentrixFile() {
    const VENTRIX_HANDOVER chosen = VentrixHandover;
    SetupHeadTransform();
    const std::string output = VentrixOutputName(chosen.path, chosen.slot);
    if (output.empty()) {
        ShowMessageBox(MainWindow, "The Ventrix stream file's name is shorter than eight characters; it is not imported.",
                       "Error!", 0);
        return -1;
    }
    FOLDER_CLAIM claim(DownloadDataFolder(), kDataFolderWriters);
    if (!claim.held) return Fail(0, 0, claim.refusal.c_str(), "Warning!");
    std::snprintf(DownloadTargetPath, sizeof DownloadTargetPath, "%s", output.c_str());
    FileHandle to = CreateImportCopy("VTX4-f_out wr_open error");
    if (!to) return -1;
    FileHandle from = FileOpen(chosen.path, "rb");
    if (!from) return Fail(to, 0, "VTX4-f_in r_open error", "Error!");
    std::uint8_t header[kVtx4HeaderSize];
    std::uint8_t block[kVtx4BlockSize];
    if (FileRead(header, sizeof header, 1, from) != 1 || FileRead(block, sizeof block, 1, from) != 1)
        return Fail(to, from, "VTX4 stream file can't read (0)!", "Error!");
    FileClose(from);
    PutU16(header + 126, static_cast<std::uint16_t>(GetU16(header + 126) + 1900));
    if (header[0] < 24 || header[0] == 32 || header[0] > 80) header[0] = kPlainHeaderFormat;
    PutU16(header + 10, 1);
    PutU32(header + 14, static_cast<std::uint32_t>(kVtx4HeaderSize));
    PutU16(header + 6, TransformRecorderNumber(GetU16(header + 6)));
    if (FileWrite(header, sizeof header, 1, to) != 1) return Fail(to, 0, "VTX4-f_out write error", "Error!");
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kBlockBufferSize]);
    if (!buffer) return Fail(to, 0, "malloc error 15!", "ERROR");

    STREAM_COPY copy;
    copy.to = to;
    copy.buffer = buffer.get();
    std::vector<std::string> files;
    const std::string first = chosen.path;
    for (int n = 1; n <= kVentrixLastFile && copy.minutes < chosen.minutes; ++n) {
        if (RecorderReadCancel) return Fail(to, 0, nullptr, nullptr);
        const std::string path = VentrixSeriesPath(first, n);
        FileHandle in = FileOpen(path.c_str(), "rb");
        if (!in) break;
        const bool head = FileRead(header, sizeof header, 1, in) == 1 && FileRead(block, sizeof block, 1, in) == 1;
        const int copied = head ? CopyStreamFile(in, copy) : 1;
        FileClose(in);
        if (copied != 1) return Fail(to, 0, "VTX4-f_out write error", "Error!");
        files.push_back(path);
        if (chosen.minutes > 0)
            TransferPercent = static_cast<std::int16_t>(std::min<std::uint32_t>(copy.minutes, chosen.minutes) * 100 /
                                                        chosen.minutes);
    }
    buffer.reset();
    if (FileClose(to) != 0) return Fail(0, 0, "VTX4-f_out write error", "Error!");
    if (copy.minutes == 0) {
        ShowMessageBox(MainWindow, "The Ventrix stream holds no minute; no recording was made.", "Error!", 0);
        return -1;
    }
    if (FinishImportedRecording(output) != 1) return -1;
    if (chosen.closed) MarkTakenOver(files);
    return 1;
}
