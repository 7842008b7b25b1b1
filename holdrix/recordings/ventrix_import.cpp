// The sibling monitor's stream import (road 45): the files of the chosen day's stream, from
// the hand-over's first file (the day's own, not the stream's 001) on, become one recording.
//   WriteMinute / CopyStreamFile   one file's whole minutes, each head with its minute's start
//   MinutesFromStart     where a file's first minute stands (its header's time)
//   NextPresentFile      a stream file behind a missing one
//   FileNumber           where the chosen day's files begin
//   MarkTakenOver        the patient block's byte 0 set in each file of a closed stream
//   ImportVentrixFile
//
// The output's header is the first file's, its year made four-digit, its first block at 132
// and its older-layout marker set, so that the conversion gives it its info block. The copy
// is written under "i.tr" (under the data folder's lock) and takes its name only when whole.
// The files are marked taken over only when the stream is closed (an open one is still the
// monitor's), only after the recording was made, and only when all of it came.
//
// Every minute keeps its time: the import stops at the first minute that is not there (a
// file missing from the series, a file that starts later than the minutes before it, a file
// cut short or a minute without all its blocks). A damaged block head inside a file costs
// only its minute: the minutes up to the next one that stands whole are kept without signal
// and said; a damaged head with nothing readable behind it is said as damage, not as a cut. It then says which minutes are missing and
// asks whether to import the whole minutes before them.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "holdrix/base/file_layer.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/block_head.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/download_worker.h"
#include "holdrix/recordings/file_imports.h"
#include "holdrix/recordings/folder_claim.h"
#include "holdrix/recordings/record_writer.h"
#include "holdrix/recordings/recorder_download.h"
#include "holdrix/recordings/usable_minute.h"
#include "holdrix/recordings/ventrix_stream.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/file.h"

namespace {

constexpr std::size_t kBlockBufferSize = 2 * 65535 + 2;
constexpr std::uint8_t kPlainHeaderFormat = 50;  // a 132-byte header of the older layout

struct STREAM_COPY {
    FileHandle to = 0;
    std::uint8_t* buffer = nullptr;
    std::uint32_t minutes = 0;          // whole minutes copied
    int blocksPerMinute = 0;            // the stream's first minute's, which every minute has
    std::vector<std::uint8_t> minute;   // the blocks of the minute being read
    std::vector<std::uint8_t> types;    // the block types of the stream's first whole minute
    HEAD_DAMAGE damage;                 // minutes kept without signal for damaged block heads
};

constexpr int kFileDamaged = -2;

// Writes the minute gathered in copy.minute, each head with its minute's start.
bool WriteMinute(STREAM_COPY& copy) {
    std::size_t at = 0;
    while (at < copy.minute.size()) {
        std::uint8_t* head = copy.minute.data() + at;
        const std::size_t parts = static_cast<std::size_t>(GetU16(head + 5)) + GetU16(head + 7);
        UndoHeadTransform(head);
        PutU32(head + 1, copy.minutes * static_cast<std::uint32_t>(kSamplesPerMinute));
        ApplyHeadTransform(head);
        at += kBlockHeadSize + parts;
    }
    if (!copy.minute.empty() && FileWrite(copy.minute.data(), copy.minute.size(), 1, copy.to) != 1) return false;
    ++copy.minutes;
    copy.minute.clear();
    return true;
}

// Copies the file's whole minutes (at most `room`), a minute being a channel-1 block and the
// blocks up to the next one; every minute has as many blocks as the first one that the next
// minute closed. A damaged block head (a type or part lengths no writer makes, a first sample
// not its minute's) costs only the minute it lies in: the copy goes on at the next minute of
// the file that stands whole, and the minutes between keep their places as minutes without
// signal (copy.damage). 1 when the file ended on a whole minute (or the room was filled), 0
// when it was cut (inside a block, or a last minute without all its blocks), kFileDamaged
// when no minute behind a damaged head can be read and the file's header owes none (the
// minutes it owes are its damaged last ones, kept without signal), -1 on a write failure.
// *whole counts the minutes copied. A minute whose channel blocks do not all decode is kept
// without signal too. A file whose first minutes are damaged: the minute found behind the damage stands where
// its first sample says, counted from the first minute's head when it was read, else from the
// file's start as the stream counts it (`offset` minutes, from its header) or as the file
// counts it (from sample 0), whichever puts it among the file's `declared` minutes.
int CopyStreamFile(FileHandle from, STREAM_COPY& copy, std::uint32_t room, std::uint32_t* whole, long offset,
                   std::uint32_t declared) {
    *whole = 0;
    copy.minute.clear();
    const long start = FileTell(from);
    const long size = FileSeek(from, 0, 2) == 0 ? FileTell(from) : -1;
    if (start < 0 || size < 0 || FileSeek(from, start, 0) != 0) return 0;
    int blocks = 0;
    std::vector<std::uint8_t> types;
    long minuteAt = -1;              // the source offset of the minute being read
    std::uint32_t minuteFirst = 0;   // its first sample
    bool anyKept = false;            // a minute of this file was copied (its first sample in lastFirst)
    std::uint32_t lastFirst = 0;
    // closed: the next minute's first block follows, so this one has all its blocks.
    auto finishMinute = [&](bool closed) -> int {
        if (copy.minute.empty()) return 1;
        if (copy.blocksPerMinute == 0 && closed) {
            copy.blocksPerMinute = blocks;
            copy.types = types;
        }
        if (copy.blocksPerMinute != 0 && blocks != copy.blocksPerMinute) return 0;
        // A minute whose channel blocks do not all decode keeps its place without signal.
        const bool sound = MinuteChannelsDecode(copy.minute);
        if (!sound) {
            copy.minute = MakeSilentMinute(copy.types.empty() ? types : copy.types, 0);
            copy.damage.silent.push_back(static_cast<int>(copy.minutes));
        }
        if (!WriteMinute(copy)) return -1;
        if (sound) ++copy.damage.soundMinutes;
        anyKept = true;
        lastFirst = minuteFirst;
        ++*whole;
        return 1;
    };
    // The minutes between the last one copied and the one found, without signal.
    auto writeSilent = [&](long count) -> bool {
        for (long m = 0; m < count && *whole < room; ++m) {
            copy.minute = MakeSilentMinute(copy.types, 0);
            copy.damage.silent.push_back(static_cast<int>(copy.minutes));
            if (!WriteMinute(copy)) return false;
            ++*whole;
        }
        return true;
    };
    for (;;) {
        std::uint8_t head[kBlockHeadSize];
        const long at = FileTell(from);
        if (at >= size) return finishMinute(false);
        if (FileRead(head, kBlockHeadSize, 1, from) != 1) return 0;
        std::uint8_t plain[kBlockHeadSize];
        std::memcpy(plain, head, sizeof plain);
        UndoHeadTransform(plain);
        const bool damaged = !PlausibleHead(plain) || (plain[0] != 1 && !copy.minute.empty() && GetU32(plain + 1) != minuteFirst);
        if (damaged) {
            // A minute with all its blocks before the damage is kept; one without them goes.
            long scanFrom = at + 1;
            const bool minuteWhole = !types.empty() && types[0] == 1 &&
                               (copy.blocksPerMinute > 0 ? blocks == copy.blocksPerMinute : blocks >= 2);
            if (minuteWhole) {
                const int done = finishMinute(true);
                if (done != 1) return done;
                if (*whole >= room) return 1;
            } else if (!copy.minute.empty()) {
                scanFrom = minuteAt + 1;
            }
            copy.minute.clear();
            std::uint32_t found = 0;
            const long next = FindSoundMinute(from, scanFrom, size, anyKept, lastFirst, anyKept, lastFirst, &found);
            if (next < 0) {
                // Nothing behind the damage reads: the minutes the file's header still owes
                // are its damaged last ones, kept without signal at their times.
                const long owed = static_cast<long>(std::min(declared, room)) - static_cast<long>(*whole);
                if (owed <= 0) return kFileDamaged;
                return writeSilent(owed) ? 1 : -1;
            }
            long gap = 1;
            if (anyKept) {
                gap = static_cast<long>((found - lastFirst) / kSamplesPerMinute) - 1;
            } else if (minuteAt >= 0 && found > minuteFirst && (found - minuteFirst) % kSamplesPerMinute == 0) {
                gap = static_cast<long>((found - minuteFirst) / kSamplesPerMinute);
            } else if (found % kSamplesPerMinute == 0) {
                const long index = static_cast<long>(found / kSamplesPerMinute);
                const long limit = std::max<long>(static_cast<long>(declared), 1);
                if (index - offset >= 1 && index - offset < limit) gap = index - offset;
                else if (index >= 1 && index < limit) gap = index;
            }
            if (!writeSilent(std::max(gap, 1L))) return -1;
            if (*whole >= room) return 1;
            if (FileSeek(from, next, 0) != 0) return 0;
            blocks = 0;
            continue;
        }
        const std::size_t parts = static_cast<std::size_t>(GetU16(head + 5)) + GetU16(head + 7);
        if (parts > 0 && FileRead(copy.buffer, parts, 1, from) != 1) return 0;
        if (plain[0] == 1) {
            const int done = finishMinute(true);
            if (done != 1) return done;
            if (*whole >= room) return 1;
            blocks = 0;
            types.clear();
            minuteAt = at;
            minuteFirst = GetU32(plain + 1);
        } else if (copy.minute.empty()) {
            continue;  // a block before the file's first minute belongs to none
        }
        types.push_back(plain[0]);
        copy.minute.insert(copy.minute.end(), head, head + kBlockHeadSize);
        copy.minute.insert(copy.minute.end(), copy.buffer, copy.buffer + parts);
        ++blocks;
    }
}

// Minutes from the stream's first file's start to this file's (its header's date and time).
long MinutesFromStart(const std::uint8_t* first, const std::uint8_t* header) {
    auto minutes = [](const std::uint8_t* h) {
        std::tm t{};
        t.tm_year = GetU16(h + 126) < 1900 ? GetU16(h + 126) : GetU16(h + 126) - 1900;
        t.tm_mon = GetU16(h + 128) - 1;
        t.tm_mday = GetU16(h + 130);
        t.tm_hour = h[13];
        t.tm_min = h[12];
        return static_cast<long>(timegm(&t) / 60);
    };
    return minutes(header) - minutes(first);
}

// The number of the first stream file behind `number` that is there (0 when none is).
int NextPresentFile(const std::string& first, int number) {
    for (int n = number + 1; n <= kVentrixLastFile; ++n)
        if (plat::KFileExists(VentrixSeriesPath(first, n).c_str())) return n;
    return 0;
}

// The number a stream file's name ends in (its last three digits); 1 when it ends in none.
int FileNumber(const std::string& path) {
    if (path.size() < 3) return 1;
    int number = 0;
    for (std::size_t i = path.size() - 3; i < path.size(); ++i) {
        if (path[i] < '0' || path[i] > '9') return 1;
        number = number * 10 + (path[i] - '0');
    }
    return number >= 1 ? number : 1;
}

std::string FileName(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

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

std::string VentrixShortStreamText;
std::string VentrixDamageText;

int ImportVentrixFile() {
    const VENTRIX_HANDOVER chosen = VentrixHandover;
    VentrixShortStreamText.clear();
    VentrixDamageText.clear();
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
    std::uint8_t firstHeader[kVtx4HeaderSize] = {};
    // What is missing: the first minute and the last, from 1 (0: nothing is; said from 0), and why.
    std::uint32_t missingFrom = 0;
    long missingTo = 0;
    std::string why;
    // The chosen day begins at its own file (a later day's first file is not the stream's).
    // The selection counted the minutes up to the first missing file: a missing file is found
    // by the files behind it, so the file after the last one copied is looked at too.
    const int startNumber = FileNumber(first);
    for (int n = startNumber; n <= kVentrixLastFile && (copy.minutes < chosen.minutes || !missingFrom); ++n) {
        if (RecorderReadCancel) return Fail(to, 0, nullptr, nullptr);
        const std::string path = VentrixSeriesPath(first, n);
        const bool dayCounted = copy.minutes >= chosen.minutes;
        if (dayCounted || !plat::KFileExists(path)) {
            // A file behind a missing one shows where the gap ends. A day that reached its
            // full length is whole: the files behind it are the next day's.
            const int later = dayCounted && (plat::KFileExists(path) || copy.minutes >= kDayEndsAt) ? 0 : NextPresentFile(first, n);
            if (later && ReadVentrixFileHead(VentrixSeriesPath(first, later), header, block)) {
                missingFrom = copy.minutes + 1;
                missingTo = std::max<long>(MinutesFromStart(firstHeader, header), missingFrom);
                why = "the file \"" + FileName(path) + "\" is missing";
            } else if (!dayCounted) {
                missingFrom = copy.minutes + 1;
                missingTo = chosen.minutes;
                why = "the stream ends early";
            }
            break;
        }
        FileHandle in = FileOpen(path.c_str(), "rb");
        if (!in) return Fail(to, 0, "VTX4 stream file can't open!", "Error!");
        const bool head = FileRead(header, sizeof header, 1, in) == 1 && FileRead(block, sizeof block, 1, in) == 1;
        if (n == startNumber && head) std::memcpy(firstHeader, header, sizeof firstHeader);
        const long offset = head ? MinutesFromStart(firstHeader, header) : static_cast<long>(copy.minutes);
        if (head && offset > static_cast<long>(copy.minutes)) {
            FileClose(in);
            missingFrom = copy.minutes + 1;
            missingTo = offset;
            why = "nothing of them is in the stream before \"" + FileName(path) + "\"";
            break;
        }
        const std::uint32_t declared = head ? std::min<std::uint32_t>(GetU32(block + kVtx4MinuteCount), kVtx4MinutesPerFile) : 0;
        const std::uint32_t room = chosen.minutes - copy.minutes;
        std::uint32_t whole = 0;
        const int copied = head ? CopyStreamFile(in, copy, room, &whole, offset, declared) : 0;
        FileClose(in);
        if (copied == -1) return Fail(to, 0, "VTX4-f_out write error", "Error!");
        files.push_back(path);
        if (chosen.minutes > 0)
            TransferPercent = static_cast<std::int16_t>(std::min<std::uint32_t>(copy.minutes, chosen.minutes) * 100 /
                                                        chosen.minutes);
        if (copied == 0 || copied == kFileDamaged || whole < std::min(declared, room)) {
            missingFrom = copy.minutes + 1;
            missingTo = std::max<long>(offset + static_cast<long>(declared), static_cast<long>(copy.minutes) + 1);
            // Minutes are said from 0, as the recording's clock counts them.
            const std::string last = copy.minutes > 0 ? "after minute " + std::to_string(copy.minutes - 1) : "in minute 0";
            why = "the file \"" + FileName(path) + "\" is " +
                  (copied == kFileDamaged ? "damaged: no block behind a damaged block head " + last + " can be read"
                                          : "cut " + last);
            break;
        }
    }
    buffer.reset();
    if (FileClose(to) != 0) return Fail(0, 0, "VTX4-f_out write error", "Error!");
    if (missingFrom) {
        // The minutes behind a gap would stand at the wrong time: only those before it can be
        // taken, and only when the operator agrees; the monitor keeps the whole stream.
        char text[600];
        std::snprintf(text, sizeof text,
                      "The Ventrix stream is not whole: minutes %u to %ld are missing (%s). Only the %u minute%s "
                      "before them can be imported, and the stream is not marked as taken over. Import them?",
                      missingFrom - 1, missingTo - 1, why.c_str(), copy.minutes, copy.minutes == 1 ? "" : "s");
        VentrixShortStreamText = text;
        WriteJournal(text);
        if (copy.minutes == 0) {
            VentrixShortStreamText = std::string("The Ventrix stream is not whole: minutes ") + std::to_string(missingFrom - 1) +
                                     " to " + std::to_string(missingTo - 1) + " are missing (" + why +
                                     "); no minute before them can be imported.";
            ShowMessageBox(MainWindow, VentrixShortStreamText.c_str(), "Error!", 0);
            return -1;
        }
        if (ShowMessageBox(MainWindow, text, "Warning!", 1) != 1) return -1;
    }
    if (copy.minutes == 0) {
        ShowMessageBox(MainWindow, "The Ventrix stream holds no minute; no recording was made.", "Error!", 0);
        return -1;
    }
    // The stream's recording is the stream's own: a new import of it takes its place.
    const int finished = FinishImportedRecording(output, true);
    if (finished == kNoUsableMinute)
        ShowMessageBox(MainWindow, "The Ventrix stream holds no minute of signal that can be read; no recording was made.",
                       "Error!", 0);
    if (finished != 1) return -1;
    // Minutes whose blocks do not decode stay as they stand; the operator is told which.
    MINUTE_SURVEY survey;
    SurveyMinutes(output.c_str(), &survey);
    const std::string unreadable = UnreadableMinutesText(survey, missingFrom != 0);
    const std::string lost = DamagedHeadsText(copy.damage, survey.minutes);
    if (!lost.empty())
        VentrixDamageText = "The Ventrix stream \"" + FileName(chosen.path) + "\" is damaged: " + lost;
    if (!unreadable.empty())
        VentrixDamageText += (lost.empty() ? "The Ventrix stream \"" + FileName(chosen.path) + "\" is damaged: "
                                           : std::string(" Besides, ")) +
                             unreadable + ". The whole minutes were imported as they stand.";
    if (!VentrixDamageText.empty()) {
        WriteJournal(VentrixDamageText.c_str());
        ShowMessageBox(MainWindow, VentrixDamageText.c_str(), "Warning!", 0);
    }
    if (chosen.closed && !missingFrom) MarkTakenOver(files);
    return 1;
}
