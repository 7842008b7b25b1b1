// The EZ-USB recorder link.
//   g_device / g_interface   the four device slots and the slot serving types 2 and 8
//   g_command / g_reply / g_lastStatus   the command and reply buffers, the last status
//   ResetPipes               abort and reset pipes 0..7 of a slot
//   Transfer                 one command out on pipe 3 and its reply from pipe 7
//   BLOCK_BITS               the bounded bit reader of a minute block
//   OpenEzusbDevice, CloseEzusbDevice, ClassifyEzusbDevice, OpenEzusbInterface,
//   CloseEzusbInterface, EzusbInterfaceSlot, FindBrevelInterface, SendEzusbCommand,
//   ReadEzusbMemory, PollOkaStatus, PollBrevelStatus, EzusbLastStatus, WaitEzusbReady,
//   DecodeOkaBlock, FetchOkaBlock, ReadEzusbRecorder, DownloadBrevelMemory
#include "holdrix/recordings/ezusb_link.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "holdrix/base/file_layer.h"
#include "holdrix/base/journal.h"
#include "holdrix/recordings/dated_name.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/download_worker.h"
#include "holdrix/recordings/record_writer.h"
#include "holdrix/recordings/recorder_download.h"
#include "platform/devices/ezusb_device.h"
#include "platform/kernel/byte_order.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/file.h"

// Moves recordings from USB recorder devices into a new recording or a raw memory image. Every
// exchange is a 9-byte command, a 9-byte reply and, for memory reads, a data transfer, through one
// shared pair of buffers. OpenEzusbInterface must first pick the slot that serves a type; both
// downloads take their slot from there. ReadEzusbRecorder fetches three streams minute by minute,
// decodes them and passes them on sample by sample; DownloadBrevelMemory copies in chunks and
// relies on the status left by the last poll.
int BrevelInterfaceFound = 0;

namespace {

const char* const kDeviceNames[kEzusbSlots] = {"Ezusb-0", "Ezusb-1", "Ezusb-2", "Ezusb-3"};
constexpr int kStringIndex = 2;
constexpr int kStringLanguage = 27;
constexpr int kMaxProductChars = 63;
constexpr int kCheckBias = 90;

// A null entry is a closed slot; the open, close and search code all decide by that.
plat::EzusbHandle g_device[kEzusbSlots] = {};
int g_interface[2] = {-1, -1};  // slot serving type 2, type 8
// One command and one reply buffer serve all slots, so an exchange has to end before the next
// begins, and g_reply holds only the latest answer.
std::uint8_t g_command[kEzusbCommandSize] = {};
std::uint8_t g_reply[kEzusbCommandSize] = {};
std::uint16_t g_lastStatus = 0;

// Returns a reference, so callers assign the slot through it. A type other than 8 lands on the
// entry of type 2.
int& InterfaceOf(int type) { return g_interface[type == kBrevelInterface ? 1 : 0]; }

// The pipe number is the request's input and data is its buffer in both directions. The slot must
// be in range and open; that is not checked here.
bool Pipe(int slot, std::uint32_t code, std::uint32_t pipe, void* data, std::uint32_t size, std::uint32_t* moved) {
    std::uint32_t dummy = 0;
    return plat::EzusbIoControl(g_device[slot], code, &pipe, sizeof pipe, data, size, moved ? moved : &dummy);
}

// Results are ignored so that one failing pipe does not keep the rest from being reset.
void ResetPipes(int slot) {
    if (!g_device[slot]) return;
    for (std::uint32_t pipe = 0; pipe < kEzusbPipes; ++pipe) {
        Pipe(slot, plat::kEzusbAbortPipe, pipe, nullptr, 0, nullptr);
        Pipe(slot, plat::kEzusbResetPipe, pipe, nullptr, 0, nullptr);
    }
}

// 0, or the failure value of the step that failed; UsbPhase tells the journal of the next call.
int Transfer(int slot, int commandFailed, int replyFailed) {
    // Has to run before UsbPhase is set below, which overwrites what the previous exchange left: 0
    // finished, 1 under way, 2 failed.
    LogUsbPhaseError();
    UsbPhase = 1;
    std::uint32_t moved = 0;
    // Slot -1, which EzusbInterfaceSlot gives when no interface is open, ends here before it can
    // index g_device. A short write counts as a failure too.
    if (slot < 0 || slot >= kEzusbSlots || !g_device[slot] ||
        !Pipe(slot, plat::kEzusbBulkWrite, kEzusbCommandPipe, g_command, kEzusbCommandSize, &moved) ||
        moved != kEzusbCommandSize) {
        UsbPhase = 2;
        return commandFailed;
    }
    if (!Pipe(slot, plat::kEzusbBulkRead, kEzusbReplyPipe, g_reply, kEzusbCommandSize, &moved) || moved != kEzusbCommandSize) {
        UsbPhase = 2;
        return replyFailed;
    }
    UsbPhase = 0;
    return 0;
}

bool Cancelled() { return RecorderReadCancel != 0 || UsbCancelRequest != 0; }

// The codes of a minute block are read most significant bit first; a read past the block's
// end gives nothing (the decoder stops there).
struct BLOCK_BITS {
    const std::uint8_t* bytes;
    std::size_t bitCount;
    // The next bit to read, counted from the block's first byte, head included.
    std::size_t at;
    // All or nothing: when fewer than count bits are left, neither the position nor *value
    // changes.
    bool Read(int count, unsigned* value) {
        if (at + static_cast<std::size_t>(count) > bitCount) return false;
        unsigned v = 0;
        // Bit 40 is the top bit of byte 5 (40 >> 3 = 5, shift 7); bit 47 is its lowest.
        for (int i = 0; i < count; ++i, ++at) v = (v << 1) | ((bytes[at >> 3] >> (7 - (at & 7))) & 1u);
        *value = v;
        return true;
    }
};

// Flips the sign bit, then subtracts its weight: for 4 bits, 13 becomes 5, and 5 - 8 = -3; 6
// becomes 14, and 14 - 8 = 6.
int SignExtend(unsigned v, int bits) { return static_cast<int>(v ^ (1u << (bits - 1))) - (1 << (bits - 1)); }

// The sum keeps its low 8 bits: bytes 200 and 100 give 390, stored as 134. No bytes at all give
// 90.
std::uint8_t CheckByte(const std::uint8_t* bytes, std::size_t n) {
    unsigned sum = kCheckBias;
    for (std::size_t i = 0; i < n; ++i) sum += bytes[i];
    return static_cast<std::uint8_t>(sum);
}

// Turns a short read and each failure value into false. The failure values are positive, from
// 0xFFF2 up, so length must stay below them; the largest asked for here is 16,384.
bool ReadWhole(int slot, std::uint8_t* into, std::uint32_t address, std::uint32_t length) {
    return ReadEzusbMemory(slot, into, address, length) == static_cast<int>(length);
}

}  // namespace

// Stores the handle without closing one already there, so the slot must be empty; both callers in
// this file check that first. A failed open leaves the slot as it was.
bool OpenEzusbDevice(int slot, const char* name) {
    if (slot < 0 || slot >= kEzusbSlots) return false;
    plat::EzusbHandle h = plat::EzusbOpen(name);
    if (!h) return false;
    g_device[slot] = h;
    ResetPipes(slot);
    return true;
}

// Does nothing on a closed slot, so a second call does no harm. The slot chosen for a type is not
// cleared here but in CloseEzusbInterface.
void CloseEzusbDevice(int slot) {
    if (slot < 0 || slot >= kEzusbSlots || !g_device[slot]) return;
    ResetPipes(slot);
    plat::EzusbClose(g_device[slot]);
    g_device[slot] = nullptr;
}

int ClassifyEzusbDevice(int slot) {
    if (slot < 0 || slot >= kEzusbSlots || !g_device[slot]) return 0;
    const std::uint8_t request[3] = {kStringIndex, kStringLanguage & 0xFF, kStringLanguage >> 8};
    // Room for 256 bytes, since the length byte can ask for up to 255.
    std::uint8_t descriptor[2 + 2 * 127] = {};
    std::uint32_t moved = 0;
    // The first request gives the descriptor's length byte, the second the descriptor.
    if (!plat::EzusbIoControl(g_device[slot], plat::kEzusbGetString, request, sizeof request, descriptor, 2, &moved) ||
        moved < 1)
        return 0;
    // The length counts the two head bytes: a name of 17 characters has 2 + 2 x 17 = 36.
    const std::uint32_t length = descriptor[0];
    if (length < 2 ||
        !plat::EzusbIoControl(g_device[slot], plat::kEzusbGetString, request, sizeof request, descriptor, length, &moved))
        return 0;
    std::string product;
    // Characters are two bytes wide and only the low one is kept. The loop ends at the bytes
    // received or the stated length, whichever is less, and cuts the name at 63 characters.
    for (std::uint32_t at = 2; at + 1 < moved + 1 && at < length && product.size() < kMaxProductChars; at += 2)
        product += static_cast<char>(descriptor[at]);
    if (product == "Pelvane Interface" || product == "EZ-USB Device") return kBrevelInterface;
    if (product == "Corventa Interface Type-1") return kOkaInterface;
    // Both bits, 2 | 8 = 10, so this device matches either type in OpenEzusbInterface.
    if (product == "Corventa Interface Type-1.1") return kOkaInterface | kBrevelInterface;
    return 0;
}

bool OpenEzusbInterface(int type) {
    int& chosen = InterfaceOf(type);
    chosen = -1;
    for (int slot = 0; slot < kEzusbSlots; ++slot) {
        // A slot that is already open is classified again, not opened a second time.
        if (!g_device[slot] && !OpenEzusbDevice(slot, kDeviceNames[slot])) continue;
        // A bit test, not an equality: class 10 serves type 2 as well as type 8.
        if (ClassifyEzusbDevice(slot) & type) {
            chosen = slot;
            return true;
        }
        CloseEzusbDevice(slot);
    }
    return false;
}

void CloseEzusbInterface(int type) {
    int& chosen = InterfaceOf(type);
    if (chosen < 0) return;
    CloseEzusbDevice(chosen);
    chosen = -1;
}

int EzusbInterfaceSlot(int type) { return InterfaceOf(type); }

int FindBrevelInterface() {
    int found = 0;
    for (int slot = 0; slot < kEzusbSlots; ++slot) {
        if (g_device[slot]) continue;  // a slot in use is not disturbed
        if (!OpenEzusbDevice(slot, kDeviceNames[slot])) continue;
        // Equality on purpose of the exact class: a device of class 10 does not count here, though
        // OpenEzusbInterface would accept it for type 8.
        if (ClassifyEzusbDevice(slot) == kBrevelInterface) found = 1;
        CloseEzusbDevice(slot);
    }
    return found;
}

int SendEzusbCommand(int slot, int code) {
    // Only byte 0 is set; the bytes behind it stay as the last memory read left them.
    g_command[0] = static_cast<std::uint8_t>(code);
    const int failed = Transfer(slot, kEzusbCommandFailed, kEzusbReplyFailed);
    if (failed) return failed;
    // A status is 16 bits from reply byte 1, other commands answer with byte 7. Neither can be
    // negative, so the failure values -11 and -12 stay distinct.
    return code == kEzusbStatus ? GetU16(g_reply + 1) : g_reply[7];
}

int ReadEzusbMemory(int slot, std::uint8_t* destination, std::uint32_t address, std::uint32_t length) {
    // An empty read succeeds without touching the device; FetchOkaBlock needs this when a block
    // ends exactly on a 64 KB boundary.
    if (length == 0) return 0;
    g_command[0] = kEzusbMemoryRead;
    // The command holds the address in bytes 1 to 4 and the length in bytes 5 and 6, so one read
    // cannot ask for more than 65,535 bytes.
    PutU32(g_command + 1, address);
    PutU16(g_command + 5, static_cast<std::uint16_t>(length));
    const int failed = Transfer(slot, kMemoryCommandFailed, kMemoryReplyFailed);
    if (failed) return failed;
    UsbPhase = 1;
    std::uint32_t moved = 0;
    if (!Pipe(slot, plat::kEzusbBulkRead, kEzusbMemoryPipe, destination, length, &moved)) {
        UsbPhase = 2;
        return kMemoryDataFailed;
    }
    UsbPhase = 0;
    // May be less than length; callers that need every byte go through ReadWhole.
    return static_cast<int>(moved);
}

int PollOkaStatus() {
    // A failed command is stored as well: -11 becomes 0xFFF5, which is no ready value, so the poll
    // answers 0.
    g_lastStatus = static_cast<std::uint16_t>(SendEzusbCommand(EzusbInterfaceSlot(kOkaInterface), kEzusbStatus));
    return g_lastStatus == kStatusReady ? 1 : 0;
}

int PollBrevelStatus() {
    g_lastStatus = static_cast<std::uint16_t>(SendEzusbCommand(EzusbInterfaceSlot(kBrevelInterface), kEzusbStatus));
    // Both values mean ready; which of them came decides the base address in DownloadBrevelMemory.
    return g_lastStatus == kStatusReady || g_lastStatus == kStatusReadyLowBase ? 1 : 0;
}

std::uint16_t EzusbLastStatus() { return g_lastStatus; }

bool WaitEzusbReady(int (*poll)()) {
    // A cancel is looked for before each poll, so a request made during the sleep ends the wait
    // without another command. The sleeps add up to 2 seconds at most.
    for (int i = 0; i < kReadyPolls && !Cancelled(); ++i) {
        if (poll() == 1) return true;
        // Kept: the device tells its state only when asked, so it is asked at its own pace.
        plat::Sleep(kReadyPollMs);
    }
    return false;
}

// Keeps a running 16-bit value that each code moves. The start value itself is not a sample: the
// first sample is the start value plus the first step. A block shorter than its 5-byte head yields
// 7,500 zeros.
std::uint16_t DecodeOkaBlock(const std::uint8_t* block, std::size_t size, std::int16_t* samples) {
    const std::uint16_t minute = size >= 2 ? GetU16(block) : 0;
    std::uint16_t value = size >= kOkaBlockHead ? GetU16(block + 3) : 0;
    BLOCK_BITS bits{block, size * 8, static_cast<std::size_t>(kOkaBlockHead) * 8};
    int n = 0;
    unsigned flag = 0;
    while (n < kOkaSamples && bits.Read(1, &flag)) {
        unsigned v = 0;
        if (flag) {
            if (!bits.Read(8, &v)) break;
            // The cast wraps at 16 bits: 0 with a delta of -1 becomes 65,535, stored as sample -1.
            value = static_cast<std::uint16_t>(value + SignExtend(v, 8));
            samples[n++] = static_cast<std::int16_t>(value);
            continue;
        }
        unsigned count = 0, base = 0;
        if (!bits.Read(4, &count) || !bits.Read(4, &base)) break;
        const int run = count == 0 ? 16 : static_cast<int>(count);
        // With count 3 and base 14 (-2), each of three samples moves by -2 to +1, in 1 + 4 + 4 + 3
        // x 2 = 15 bits.
        const int b = SignExtend(base, 4);
        // A run may reach past the minute's last sample; the second condition keeps it inside the
        // buffer.
        for (int k = 0; k < run && n < kOkaSamples; ++k) {
            unsigned step = 0;
            // Leaves only the run, but at most one bit is left by then, so the outer loop ends on
            // its next pass.
            if (!bits.Read(2, &step)) break;
            value = static_cast<std::uint16_t>(value + b + static_cast<int>(step));
            samples[n++] = static_cast<std::int16_t>(value);
        }
    }
    // A block that ends early leaves the rest of its minute on the last value.
    for (; n < kOkaSamples; ++n) samples[n] = static_cast<std::int16_t>(value);
    return minute;
}

int FetchOkaBlock(int slot, const std::uint32_t* addresses, const std::uint8_t* checks, int i, std::uint8_t* block,
                  bool* checksumShown) {
    // Block i ends where entry i + 1 begins, so the table's last entry can only close a block,
    // never start one.
    if (i < 0 || i + 1 >= kOkaTableEntries) return 0;
    const std::uint32_t start = addresses[i], end = addresses[i + 1];
    // A table whose addresses go backwards or span more than a block is not read.
    if (end < start || end - start > kOkaBlockLimit) return 0;
    const std::uint32_t length = end - start;
    // A read is split at a 64 KB boundary: 0x1FF00 to 0x20100 becomes 0x100 bytes from 0x1FF00 and
    // 0x100 from 0x20000. The block limit of 16,384 means that at most one boundary is crossed.
    if ((start >> 16) != (end >> 16)) {
        const std::uint32_t first = 0x10000u - (start & 0xFFFFu);
        if (!ReadWhole(slot, block, start, first) || !ReadWhole(slot, block + first, end & 0xFFFF0000u, end & 0xFFFFu))
            return -1;
    } else if (!ReadWhole(slot, block, start, length)) {
        return -1;
    }
    if (CheckByte(block, length) != checks[i]) {
        // Said once per download, journalled for every block; the block is used as it came.
        WriteJournal("Checksum Error");
        if (!*checksumShown) {
            *checksumShown = true;
            RecorderLinkMessage("Checksum Error", "Error!");
        }
    }
    // Also 0 when both addresses are equal, which for the marks is simply a minute without marks.
    return static_cast<int>(length);
}

namespace {

// The first index is the stream: 0 channel 1, 1 channel 2, 2 marks.
struct OKA_TABLES {
    std::uint32_t addresses[3][kOkaTableEntries];
    std::uint8_t checks[3][kOkaTableEntries];
};

// The addresses go through a raw byte buffer and GetU32, so the device's byte order does not have
// to be the host's.
bool ReadOkaTables(int slot, OKA_TABLES* t) {
    std::vector<std::uint8_t> raw(kOkaTableEntries * 4);
    for (int s = 0; s < 3; ++s) {
        if (!ReadWhole(slot, raw.data(), kOkaAddressTables[s], kOkaTableEntries * 4) ||
            !ReadWhole(slot, t->checks[s], kOkaCheckTables[s], kOkaTableEntries))
            return false;
        for (int i = 0; i < kOkaTableEntries; ++i) t->addresses[s][i] = GetU32(raw.data() + 4 * i);
    }
    return true;
}

// The recording being written goes: no partial recording is left.
int DropOkaRecording() {
    // Closed before the delete, so that the file is not removed while still open for writing.
    CompressCloseFile();
    FileDelete(DownloadRecoveryPath);
    return 0;
}

int DeviceFailed() {
    RecorderLinkMessage("The recorder stopped answering; the download failed.", "Error!");
    return 0;
}

}  // namespace

// Needs OpenEzusbInterface for type 2 first; without it the slot is -1 and the first read fails
// with a message. Returns 1 for a finished recording and 0 for a failure, a cancel or a header
// that does not check.
int ReadEzusbRecorder() {
    const int slot = EzusbInterfaceSlot(kOkaInterface);
    std::uint8_t header[kOkaHeaderSize];
    if (!ReadWhole(slot, header, kOkaHeaderAddress, kOkaHeaderSize)) return DeviceFailed();
    if (header[0] != 'K' || header[18] != 'J' || CheckByte(header, 19) != header[19]) return 0;
    std::uint8_t state = 0;
    if (!ReadWhole(slot, &state, kOkaStateAddress, 1)) return DeviceFailed();

    COMPRESS_PARAMS params{};
    // The last two streams are crossed: stream 4 takes bit 5 and stream 5 takes bit 4. A channel
    // byte of 0x13 sets streams 0, 1 and 5.
    const int bits[kStreamCount] = {0, 1, 2, 3, 5, 4};
    for (int s = 0; s < kStreamCount; ++s) params.streamFlags[s] = (header[6] >> bits[s]) & 1u;
    params.stateByte = state;
    params.recorderNumber = GetU16(header + 7);
    params.recordNumber = GetU16(header + 10);
    for (int i = 0; i < 3; ++i) params.recordingParams[i] = GetU16(header + 12 + 2 * i);
    // Year, month and day are stored from 0, hour and minute as they are: a stored month of 0
    // becomes 1.
    params.start[0] = static_cast<std::uint16_t>(header[1] + 1 + 2000);
    params.start[1] = static_cast<std::uint16_t>(header[2] + 1);
    params.start[2] = static_cast<std::uint16_t>(header[3] + 1);
    params.start[3] = header[4];
    params.start[4] = header[5];
    params.formatMark = kFormatMarkDownload;

    SendEzusbCommand(slot, kEzusbStart);
    if (!WaitEzusbReady(PollOkaStatus)) return Cancelled() ? 0 : DeviceFailed();
    auto tables = std::make_unique<OKA_TABLES>();
    if (!ReadOkaTables(slot, tables.get())) return DeviceFailed();
    int count = 0;
    while (count < kOkaTableEntries && tables->addresses[0][count] != kOkaTableEnd) ++count;
    // The last address only closes the last block: 31 addresses make 30 minutes.
    const int minutes = count - 1;
    if (minutes <= 0) {
        // No minute: no empty recording is made.
        TransferPercent = 100;
        RecorderLinkMessage("The recorder holds no minute of recording; no recording was made.", "Error!");
        return 0;
    }
    // Opened only once the tables are read and hold a minute, so the returns above have no
    // recording to drop.
    if (CompressOpen(&params) != 1) return CompressOpenFailed();

    std::vector<std::uint8_t> block(kOkaBlockLimit);
    std::vector<std::int16_t> channel[2] = {std::vector<std::int16_t>(kOkaSamples), std::vector<std::int16_t>(kOkaSamples)};
    std::vector<std::uint8_t> spike(kOkaSamples), event(kOkaSamples);
    bool checksumShown = false;
    int written = 0;
    for (int i = 0; i < minutes; ++i) {
        if (RecorderReadCancel) return DropOkaRecording();
        // One buffer serves all three streams, so each block has to be decoded before the next is
        // fetched.
        int fetched = FetchOkaBlock(slot, tables->addresses[0], tables->checks[0], i, block.data(), &checksumShown);
        if (fetched < 0) return DropOkaRecording() + DeviceFailed();
        if (fetched == 0) break;  // a damaged table: the recording ends with the last whole minute
        const std::uint16_t v = DecodeOkaBlock(block.data(), static_cast<std::size_t>(fetched), channel[0].data());
        // 800 gives 846, then 211. From 964 on the result reaches 255 and is held there, as it has
        // to fit a byte.
        const unsigned scaled = (v * 3705u / 3500u) / 4u;
        const std::uint8_t value = static_cast<std::uint8_t>(scaled >= 255 ? 255 : scaled);
        fetched = FetchOkaBlock(slot, tables->addresses[1], tables->checks[1], i, block.data(), &checksumShown);
        if (fetched < 0) return DropOkaRecording() + DeviceFailed();
        if (fetched == 0) break;
        DecodeOkaBlock(block.data(), static_cast<std::size_t>(fetched), channel[1].data());
        // Unlike the channels, 0 bytes here does not end the recording: the minute is written
        // without marks.
        fetched = FetchOkaBlock(slot, tables->addresses[2], tables->checks[2], i, block.data(), &checksumShown);
        if (fetched < 0) return DropOkaRecording() + DeviceFailed();
        // Both arrays are reused, so last minute's marks have to be cleared first.
        std::fill(spike.begin(), spike.end(), 0);
        std::fill(event.begin(), event.end(), 0);
        // Two bytes a mark, the top bit choosing the kind: 0x8064 is an event at sample 100,
        // 0x0064 a spike there. An odd last byte is ignored.
        for (int e = 0; e + 1 < fetched; e += 2) {
            const std::uint16_t mark = GetU16(block.data() + e);
            const int position = mark & 0x7FFF;
            // 15 bits reach 32,767, but a minute has 7,500 samples; a higher position would write
            // past the arrays.
            if (position >= kOkaSamples) continue;
            (mark & 0x8000 ? event : spike)[static_cast<std::size_t>(position)] = 1;
        }
        for (int k = 0; k < kOkaSamples; ++k)
            if (CompressWrite(static_cast<std::uint16_t>(channel[0][k]), static_cast<std::uint16_t>(channel[1][k]), 0, spike[k],
                              event[k], 0, 0, value) != 1) {
                DropOkaRecording();
                RecorderLinkMessage("The recording could not be written; the download failed.", "Error!");
                return 0;
            }
        ++written;
        TransferPercent = static_cast<std::int16_t>(100 * (i + 1) / minutes);
    }
    SendEzusbCommand(slot, kEzusbEnd);
    if (written == 0) {
        // A table damaged at its first block gives no minute either: no empty recording.
        DropOkaRecording();
        TransferPercent = 100;
        RecorderLinkMessage("The recorder holds no minute of recording; no recording was made.", "Error!");
        return 0;
    }
    return CompressClose() == 1 ? 1 : 0;
}

// Returns 1 when the image is complete, -2 when the file could not be made, else -1. The -1
// returns before the final header write leave the file open, its handle in RawDownloadFile.
int DownloadBrevelMemory(const char* path) {
    const int slot = EzusbInterfaceSlot(kBrevelInterface);
    // Made only when the name is free: an image a killed read left is the next read's to
    // recover, never overwritten.
    FileHandle file = FileOpen(path, "wbx");
    if (!file && plat::LastError() == EEXIST)
        RecorderLinkMessage((std::string("An unfinished memory image \"") + path +
                             "\" is in the data folder; it was not overwritten. The next read recovers it.")
                                .c_str(),
                            "Error!");
    if (!file) return -2;
    RawDownloadFile = file;
    // Depends on the last status poll having been PollBrevelStatus; a PollOkaStatus in between
    // would replace the value.
    const bool lowBase = g_lastStatus == kStatusReadyLowBase;
    const std::uint32_t base = lowBase ? kBrevelLowBase : kBrevelHighBase;
    std::uint8_t header[kBrevelHeaderSize];
    if (!ReadWhole(slot, header, base, kBrevelHeaderSize)) return -1;
    TransferPercent = 2;
    std::uint32_t end = GetU32(header + 1);
    if (end == 0xFFFFFFFFu) end = kBrevelFullEnd;
    // An end below the base or past the memory is a damaged image, not a length to copy.
    if (end > kBrevelFullEnd || (!lowBase && end < kBrevelHighBase + kBrevelHeaderSize) ||
        (lowBase && end < kBrevelHeaderSize)) {
        RecorderLinkMessage("The Brevel memory holds no readable recording; nothing was copied.", "Error!");
        return -1;
    }
    // With the low base the end is already a length; with the high base it is an address: 0x24000
    // - 0x20000 = 16,384 bytes.
    const std::uint32_t length = lowBase ? end : end - kBrevelHighBase;
    std::vector<std::uint8_t> chunk(kBrevelChunk);
    std::uint32_t copied = 0;
    while (copied < length) {
        // 40,000 bytes go as 16,384, 16,384 and 7,232. The short last piece leaves the loop at
        // once, without another status check.
        const std::uint32_t n = length - copied < kBrevelChunk ? length - copied : kBrevelChunk;
        if (!ReadWhole(slot, chunk.data(), base + copied, n) || FileWrite(chunk.data(), n, 1, file) != 1) return -1;
        copied += n;
        if (n < kBrevelChunk) break;
        TransferPercent = static_cast<std::int16_t>(static_cast<std::uint64_t>(copied) * 100 / length);
        // The device must report ready again before the next chunk. This does not touch
        // g_lastStatus, so the base chosen above stands.
        const int status = SendEzusbCommand(slot, kEzusbStatus);
        if (status != kStatusReadyLowBase && status != kStatusReady) return -1;
        if (Cancelled()) return -1;
    }
    TransferPercent = 100;
    SendEzusbCommand(slot, kEzusbEnd);
    // The loop has already written the header as the device gave it; these two bytes change in the
    // file only after the whole image is copied.
    header[24] = 0xFF;
    header[89] = 0xFF;
    const bool written = FileSeek(file, 0, 0) == 0 && FileWrite(header, kBrevelHeaderSize, 1, file) == 1;
    // Cleared before the close, so that the shared variable does not name a closed file.
    RawDownloadFile = 0;
    // The close comes first in the condition, so the file is closed even when the header write
    // failed, and before it is deleted.
    if (FileClose(file) != 0 || !written) {
        FileDelete(path);
        return -1;
    }
    return 1;
}
