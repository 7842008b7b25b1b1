// The stream scan and the one-week table.
//   VentrixSlots, OneWeek, VentrixHandover, VentrixChosenSlot
//   ScanFailure          the scan's message under "ERROR", journalled
//   ReadVentrixFileHead, VentrixSeriesPath, ScanVentrixStreams, LoadOneWeekTable,
//   VentrixOutputName, FreeVentrixSelection
#include "holdrix/recordings/ventrix_stream.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "holdrix/base/file_layer.h"
#include "holdrix/base/frame_state.h"
#include "holdrix/base/journal.h"
#include "holdrix/base/message_box.h"
#include "holdrix/recordings/dated_name.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/find.h"
#include "platform/ui/window.h"

// Reads the monitor's stream files and builds the tables that the selection dialogs show.
// ScanVentrixStreams fills the slots with the patients whose first files carry the list mark;
// LoadOneWeekTable then follows one patient's numbered files and sorts their minute values into
// days. Both work on the globals below, so a scan has to come before a load, and a new scan or
// FreeVentrixSelection ends the life of references into them. VentrixOutputName works from a path
// and a slot number alone.
VENTRIX_SLOT VentrixSlots[kVentrixSlotCount];
std::unique_ptr<ONE_WEEK_TYPE> OneWeek;
VENTRIX_HANDOVER VentrixHandover;
int VentrixChosenSlot = 0;

namespace {

int ScanFailure(const char* text) {
    WriteJournal(text);
    ShowMessageBox(MainWindow, text, "ERROR", 0);
    return 0;
}

// Copies a zero-terminated text of at most `size` - 1 characters.
void CopyText(char* to, std::size_t size, const char* from, std::size_t available) {
    // The source may lack a terminator, so its length is bounded first: a 41-byte name field
    // without a zero gives 41, which is cut to 40 to leave room for the zero.
    std::size_t n = strnlen(from, available);
    if (n >= size) n = size - 1;
    std::memcpy(to, from, n);
    to[n] = 0;
}

void StartOf(const std::uint8_t* header, std::uint16_t* start) {
    start[0] = GetU16(header + 126);
    start[1] = GetU16(header + 128);
    start[2] = GetU16(header + 130);
    start[3] = header[13];
    start[4] = header[12];
}

}  // namespace

bool ReadVentrixFileHead(const std::string& path, std::uint8_t* header, std::uint8_t* block) {
    FileHandle h = FileOpen(path.c_str(), "rb");
    if (!h) return false;
    // The patient block follows the header directly, so the reads must stay in this order. After
    // false the buffers may be partly filled.
    const bool read = FileRead(header, kVtx4HeaderSize, 1, h) == 1 && FileRead(block, kVtx4BlockSize, 1, h) == 1;
    FileClose(h);
    return read;
}

// The last three characters are replaced: a path ending in ".00001" with number 12 ends in
// ".00012". The remainder keeps the number within those three places.
std::string VentrixSeriesPath(const std::string& first, int number) {
    if (first.size() < 3) return first;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", number % 1000);
    return first.substr(0, first.size() - 3) + digits;
}

int ScanVentrixStreams(const std::string& ventrixPath) {
    FreeVentrixSelection();
    std::string base = ventrixPath;
    if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
    int found = 0;
    for (int n = 1; n <= kVentrixSlotCount; ++n) {
        char folder[32];
        std::snprintf(folder, sizeof folder, "stream\\rec_%01d\\", n);
        const std::string dir = base + folder;
        VENTRIX_SLOT& slot = VentrixSlots[n - 1];
        for (const plat::FoundFile& f : plat::FindFiles(dir + "*.00001")) {
            // Names whose twentieth character is 'T' are the monitor's own and are not listed.
            if (f.isDirectory || (f.name.size() >= 20 && std::toupper(static_cast<unsigned char>(f.name[19])) == 'T'))
                continue;
            const std::string path = dir + f.name;
            if (path.size() >= kVentrixPathSize) continue;
            std::uint8_t header[kVtx4HeaderSize];
            std::uint8_t block[kVtx4BlockSize];
            FileHandle h = FileOpen(path.c_str(), "rb");
            // One file that fails ends the whole scan with 0, even if patients were found before;
            // those already stored stay until FreeVentrixSelection.
            if (!h) return ScanFailure("VTX4 stream file can't open (0)!");
            if (FileRead(header, sizeof header, 1, h) != 1) {
                FileClose(h);
                return ScanFailure("VTX4 stream file can't read (0)!");
            }
            if (FileRead(block, sizeof block, 1, h) != 1) {
                FileClose(h);
                return ScanFailure("VTX4 stream file can't read (1)!");
            }
            if (FileClose(h) != 0) return ScanFailure("VTX4 stream file can't close (0)!");
            if (block[kVtx4ListMark] != 'U') continue;
            VENTRIX_PATIENT p;
            CopyText(p.name, sizeof p.name, reinterpret_cast<const char*>(block + kVtx4Name), kVtx4NameSize);
            StartOf(header, p.start);
            CopyText(p.path, sizeof p.path, path.c_str(), path.size());
            try {
                slot.patients.push_back(p);
            } catch (const std::bad_alloc&) {
                return ScanFailure("VTX4_PATIENT malloc error!");
            }
        }
        slot.inUse = slot.patients.empty() ? 0 : 1;
        found += static_cast<int>(slot.patients.size());
    }
    if (found == 0) {
        ShowMessageBox(MainWindow, "Data buffers are empty!", "WARNING", 0);
        return 0;
    }
    return 1;
}

// Gives 1 even when the first file cannot be read, and then no day is marked present. An index
// outside the slots or the patients gives -1, like a failed allocation, and leaves OneWeek null.
int LoadOneWeekTable(int slot, int patient) {
    OneWeek.reset();
    if (slot < 0 || slot >= kVentrixSlotCount || patient < 0 ||
        patient >= static_cast<int>(VentrixSlots[slot].patients.size()))
        return -1;
    OneWeek.reset(new (std::nothrow) ONE_WEEK_TYPE());
    if (!OneWeek) {
        ShowMessageBox(MainWindow, "[ONE_WEEK_TYPE] malloc error!", "ERROR", 0);
        return -1;
    }
    plat::HCURSOR old = plat::SetCursor(WaitCursor);
    const std::string first = VentrixSlots[slot].patients[static_cast<std::size_t>(patient)].path;
    ONE_WEEK_TYPE& week = *OneWeek;
    int day = -1;
    bool dayEnded = true;
    for (int n = 1; n <= kVentrixLastFile; ++n) {
        const std::string path = VentrixSeriesPath(first, n);
        std::uint8_t header[kVtx4HeaderSize];
        std::uint8_t block[kVtx4BlockSize];
        if (!ReadVentrixFileHead(path, header, block)) break;
        if (block[kVtx4Closed]) week.closed = 1;
        if (dayEnded) {
            // Seven days at most: the files after the seventh fill nothing.
            if (day + 1 >= kWeekDays) break;
            ++day;
            VENTRIX_DAY& d = week.days[day];
            d.present = 1;
            d.imported = block[kVtx4TakenOver] ? 1 : 0;
            StartOf(header, d.start);
            CopyText(d.path, sizeof d.path, path.c_str(), path.size());
            week.lastDay = static_cast<std::uint32_t>(day);
            dayEnded = false;
        }
        VENTRIX_DAY& d = week.days[day];
        std::uint32_t count = GetU32(block + kVtx4MinuteCount);
        // The block has room for ten values per series: the last value of the fifth series starts
        // at 189 + 160 + 36 = 385 and ends with the block at 389.
        if (count > kVtx4MinutesPerFile) count = kVtx4MinutesPerFile;
        // A day ends with a file, not in the middle of one: the test looks at the minutes counted
        // before the file's last value. With ten values a file, 143 files give 1,430 minutes and
        // the last value of the 144th finds 1,439, so the day closes with 1,440.
        for (std::uint32_t k = 0; k < count; ++k) {
            // The day's place of a minute: its start minute plus the minutes before it.
            if (k + 1 == count && d.minutes >= kDayEndsAt) dayEnded = true;
            // A start at 09:20 puts the first value at index 20. Start minute 59 with 1,440 values
            // reaches index 1,498; a value whose place lies beyond 1,499 is dropped but still
            // counted in minutes.
            const std::uint32_t index = d.start[4] + d.minutes;
            if (index < kDayMinutes)
                for (int s = 0; s < kVentrixSeriesCount; ++s)
                    d.series[s][index] = GetU32(block + kVtx4Series + 40 * s + 4 * k);
            ++d.minutes;
        }
        // An empty file skips the loop, so the end of the day is tested here as well.
        if (count == 0 && d.minutes >= kDayEndsAt) dayEnded = true;
    }
    plat::SetCursor(old);
    return 1;
}

std::string VentrixOutputName(const char* streamPath, int slot) {
    const std::string path = streamPath;
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos || dot < 8) return "";
    char out[kDownloadPathSize];
    char file[32];
    // A name beginning "03070905" in slot 3 gives "03070905.X03". If a later file's head cannot be
    // read, this name stays in force.
    std::snprintf(file, sizeof file, "%.8s.X%02d", name.c_str(), slot % 100);
    // Every file of a stream bears the stream's start: a later day's recording is named after
    // its own first file's start, so that it never takes the name of the day before.
    const bool laterFile = name.size() >= 3 && name.compare(name.size() - 3, 3, "001") != 0;
    std::uint8_t header[kVtx4HeaderSize];
    std::uint8_t block[kVtx4BlockSize];
    if (laterFile && ReadVentrixFileHead(path, header, block))
        std::snprintf(file, sizeof file, "%02u%02u%02u%02u.X%02d", GetU16(header + 128) % 100u, GetU16(header + 130) % 100u,
                      header[13] % 100u, header[12] % 100u, slot % 100);
    MakeDownloadPath(out, file);
    return out;
}

// VentrixHandover is left alone, so a choice already handed over survives. ScanVentrixStreams
// calls this first, so that a repeated scan does not list patients twice.
void FreeVentrixSelection() {
    for (VENTRIX_SLOT& s : VentrixSlots) s = VENTRIX_SLOT{};
    OneWeek.reset();
}
