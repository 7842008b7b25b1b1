// The simulated recorder's device side.
//   SIM_SESSION            the open recorder: folder, memory, queues, what it was told
//   LoadSession / SaveState / ReadMemory / WriteMemory
//   ReadSectorsInto        a sector read: pull, throttle, log
//   Serial* (CVR-4)        command blocks in, answers queued
//   Usb* (CVR-5)           commands and sector data on endpoint 1, answers on 0x82
//   SimSerialOps, SimUsbOps, SimReadLog
#include "tools/recsim/sim_device.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr int kSector = 512;
constexpr std::size_t kByteAreaSize = 4096;

struct SIM_RECORD_SPAN {
    std::uint32_t first, end;
};

// A failed load leaves this struct closed, and closing resets it to its defaults, so the pulled
// cable, the queues and the read log last for one session. The address of g_session serves as the
// device handle for both the serial and the USB calls.
struct SIM_SESSION {
    bool open = false;
    bool pulled = false;
    std::string folder;
    std::string kind;
    // In percent of a record's sectors; a negative value means the cable is never pulled.
    int pullAt = -1;
    int rate = 0;
    int failReads = 0;                   // record reads still to answer short
    std::vector<SIM_RECORD_SPAN> records;
    std::FILE* memory = nullptr;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> input;     // serial bytes received, not yet a whole command
    std::vector<std::uint8_t> output;    // answer bytes not yet read
    std::size_t outputStart = 0;
    bool awaitingSector = false;         // CVR-5: the next bulk write is sector data
    std::uint32_t writeSector = 0;
    // kept in state.txt
    std::string clock;
    std::string patient;
    // Carried over from state.txt and counted on across sessions, unlike reads, which starts empty
    // at every load.
    std::uint64_t sectorsRead = 0;
    std::vector<SIM_READ> reads;
};

// Guards g_session and g_lastReads. The functions in the device tables and SimReadLog take it; the
// helpers (LoadSession, CloseSession, ReadSectorsInto, Usable and the like) expect the caller to
// hold it. It is not recursive, so a helper that locked it again would hang.
std::mutex g_mutex;
SIM_SESSION g_session;
std::vector<SIM_READ> g_lastReads;

std::string Hex(const std::uint8_t* p, std::size_t n) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// Writes to a temporary file and renames it over state.txt, so a reader such as "hx-recsim state"
// does not meet a half-written file. The inner block closes the stream before the rename. If the
// stream has already failed, the old state.txt stays.
void SaveState(const SIM_SESSION& s) {
    const std::string path = s.folder + "/state.txt";
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        // An unset clock or patient gets no line, so LoadState leaves the field empty.
        if (!s.clock.empty()) out << "clock " << s.clock << '\n';
        if (!s.patient.empty()) out << "patient " << s.patient << '\n';
        out << "sectors-read " << s.sectorsRead << '\n';
        out << "reads " << s.reads.size() << '\n';
        if (!out.good()) return;
    }
    std::rename(temp.c_str(), path.c_str());
}

void LoadState(SIM_SESSION& s) {
    std::ifstream in(s.folder + "/state.txt");
    std::string key;
    while (in >> key) {
        std::string rest;
        std::getline(in, rest);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        if (key == "clock") s.clock = rest;
        else if (key == "patient") s.patient = rest;
        else if (key == "sectors-read") s.sectorsRead = std::strtoull(rest.c_str(), nullptr, 10);
    }
}

// Makes sure the recorder named by the environment is loaded and of the wanted kind. Everything is
// read into a fresh session that replaces g_session at the end, so a failure on the way leaves no
// half-loaded recorder.
bool LoadSession(const char* wantKind) {
    SIM_SESSION& s = g_session;
    // An open session is reused without reading the folder again, so changes to recorder.ini take
    // effect only after a close.
    if (s.open) return s.kind == wantKind;
    const char* folder = std::getenv(plat::kRecorderSimEnv);
    if (!folder || !*folder) return false;
    std::ifstream ini(std::string(folder) + "/recorder.ini");
    if (!ini) return false;
    SIM_SESSION fresh;
    fresh.folder = folder;
    std::string key;
    while (ini >> key) {
        if (key == "kind") ini >> fresh.kind;
        else if (key == "pull-at") ini >> fresh.pullAt;
        else if (key == "rate") ini >> fresh.rate;
        else if (key == "fail-reads") ini >> fresh.failReads;
        else if (key == "record") {
            SIM_RECORD_SPAN r{};
            ini >> r.first >> r.end;
            fresh.records.push_back(r);
        } else {
            // An unknown key is skipped with the rest of its line, so its value is not taken for
            // the next key.
            std::string skip;
            std::getline(ini, skip);
        }
    }
    // Checked before memory.bin is opened, so that returning here leaves no file open.
    if (fresh.kind != wantKind) return false;
    fresh.memory = std::fopen((fresh.folder + "/memory.bin").c_str(), "r+b");
    if (!fresh.memory) return false;
    // The area starts as zeros; a short or absent bytes.bin leaves the remainder 0. memory.bin, in
    // contrast, must exist, and must be writable for WriteMemory.
    fresh.bytes.assign(kByteAreaSize, 0);
    if (std::FILE* f = std::fopen((fresh.folder + "/bytes.bin").c_str(), "rb")) {
        const std::size_t n = std::fread(fresh.bytes.data(), 1, kByteAreaSize, f);
        (void)n;
        std::fclose(f);
    }
    LoadState(fresh);
    fresh.open = true;
    // The move hands the memory file over to g_session. SIM_SESSION has no destructor that closes
    // it, so CloseSession has to.
    s = std::move(fresh);
    g_lastReads.clear();
    return true;
}

void CloseSession() {
    SIM_SESSION& s = g_session;
    if (!s.open) return;
    SaveState(s);
    // The log is copied before the session is reset, so SimReadLog can still return it after the
    // link has closed the device.
    g_lastReads = s.reads;
    if (s.memory) std::fclose(s.memory);
    s = SIM_SESSION{};
}

void ReadMemory(SIM_SESSION& s, std::uint32_t sector, std::uint8_t* out) {
    // Zeroed first, so a sector past the end of memory.bin, or the missing tail of a short one,
    // reads as 0 instead of failing.
    std::memset(out, 0, kSector);
    if (std::fseek(s.memory, static_cast<long>(sector) * kSector, SEEK_SET) != 0) return;
    const std::size_t n = std::fread(out, 1, kSector, s.memory);
    (void)n;
}

bool WriteMemory(SIM_SESSION& s, std::uint32_t sector, const std::uint8_t* in) {
    // The seek also fulfils the stdio rule that a file open for update is repositioned between a
    // read and a write. The flush hands the sector to the system at once instead of at the close.
    return std::fseek(s.memory, static_cast<long>(sector) * kSector, SEEK_SET) == 0 &&
           std::fwrite(in, 1, kSector, s.memory) == static_cast<std::size_t>(kSector) && std::fflush(s.memory) == 0;
}

// Queues count sectors from first; false once the cable is pulled.
bool ReadSectorsInto(SIM_SESSION& s, std::uint32_t first, int count) {
    if (s.pulled) return false;
    // Only the first sector of a read is compared. With a record of sectors 10 to 110 and pull-at
    // 50, at is 10 + 100 x 50 / 100 = 60: a read that starts at 59 passes whole, however long, and
    // one that starts at 60 pulls the cable. At 100 the limit equals the record's end and no read
    // reaches it. Reads outside the records, such as the directory, do not pull.
    if (s.pullAt >= 0) {
        for (const SIM_RECORD_SPAN& r : s.records) {
            const std::uint64_t at = r.first + static_cast<std::uint64_t>(r.end - r.first) * static_cast<unsigned>(s.pullAt) / 100;
            if (first >= r.first && first < r.end && first >= at) {
                s.pulled = true;
                return false;
            }
        }
    }
    // Logged before the count may be halved, so the log shows what the link asked for. A read
    // refused by the pulled cable is not logged.
    s.reads.push_back(SIM_READ{first, count});
    // Reads below the first record do not use up failReads, so a link can still fetch the
    // directory. The call returns true all the same, and the link notices the break by the bytes
    // that are missing: of 5 sectors 2 arrive, of 1 none.
    if (s.failReads > 0 && !s.records.empty() && first >= s.records.front().first) {
        // A transfer that breaks off: half the sectors come.
        --s.failReads;
        count /= 2;
    }
    s.sectorsRead += static_cast<std::uint64_t>(count);
    // Kept: the simulated recorder hands out its sectors at its set rate.
    if (s.rate > 0) std::this_thread::sleep_for(std::chrono::microseconds(static_cast<std::int64_t>(count) * 1000000 / s.rate));
    // The sectors go behind answers not yet read, so several requests queue up in the order they
    // were made.
    const std::size_t at = s.output.size();
    s.output.resize(at + static_cast<std::size_t>(count) * kSector);
    for (int i = 0; i < count; ++i) ReadMemory(s, first + static_cast<std::uint32_t>(i), s.output.data() + at + static_cast<std::size_t>(i) * kSector);
    return true;
}

std::size_t Waiting(const SIM_SESSION& s) { return s.output.size() - s.outputStart; }

// Hands out what is there, up to length, and does not wait for more. Taken bytes are passed over
// by moving outputStart and dropped once the queue is empty: with 1024 bytes queued, a read of 600
// leaves 424, and the next read of 600 returns 424 and clears the queue.
std::size_t TakeOutput(SIM_SESSION& s, std::uint8_t* out, std::size_t length) {
    const std::size_t n = Waiting(s) < length ? Waiting(s) : length;
    std::memcpy(out, s.output.data() + s.outputStart, n);
    s.outputStart += n;
    if (s.outputStart == s.output.size()) {
        s.output.clear();
        s.outputStart = 0;
    }
    return n;
}

// Little-endian whatever the host's byte order: bytes 01 53 00 00 give 0x5301.
std::uint32_t Word(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[3]) << 24;
}

// Needs six bytes and prints them as plain decimal numbers without checking their range. Six
// numbers of up to three digits with five spaces take 23 characters, which fit the buffer.
std::string ClockText(const std::uint8_t* c) {
    char text[32];
    std::snprintf(text, sizeof text, "%02u %02u %02u %02u %02u %02u", c[0], c[1], c[2], c[3], c[4], c[5]);
    return text;
}

// ---- CVR-4: serial-over-USB ----

void HandleSerialInput(SIM_SESSION& s) {
    // The link may send a command in pieces or several in one write, so the loop consumes whole
    // commands and leaves an unfinished one in input for the next write.
    for (;;) {
        // A command block is 16 bytes: the opcode, then the arguments a and b, each a
        // little-endian word. The last four bytes are not looked at.
        if (s.input.size() < 16) return;
        const std::uint32_t opcode = Word(s.input.data());
        const std::uint32_t a = Word(s.input.data() + 4);
        const std::uint32_t b = Word(s.input.data() + 8);
        std::size_t used = 16;
        if (opcode == 0x5603) {
            s.output.push_back(0x56);
            s.output.push_back(0x03);
        } else if (opcode == 0x5602) {
            // Takes the bytes back out of a and b in the order they were sent, four from a and two
            // from b. The clock command queues no answer.
            const std::uint8_t c[6] = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(a >> 8),
                                       static_cast<std::uint8_t>(a >> 16), static_cast<std::uint8_t>(a >> 24),
                                       static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b >> 8)};
            s.clock = ClockText(c);
            SaveState(s);
        } else if (opcode == 0x5301) {
            // When the cable is pulled the command stays in input; SerialWrite sees the pulled
            // flag and reports the error.
            if (!ReadSectorsInto(s, a, static_cast<int>(b))) return;
        } else if (opcode == 0x5411) {
            const std::uint32_t offset = a & 0xFFFF, length = b & 0xFFFF;
            // Offsets past the area are answered with 0, so the link gets as many bytes as it
            // asked for.
            for (std::uint32_t i = 0; i < length; ++i) s.output.push_back(offset + i < s.bytes.size() ? s.bytes[offset + i] : 0);
        } else if (opcode == 0x5412) {
            const std::uint32_t offset = a & 0xFFFF, length = b & 0xFFFF;
            // Nothing has been changed yet at this point, so the command can be parsed again from
            // its start when more bytes come. A write of 100 bytes is handled once 116 are in
            // input.
            if (s.input.size() < 16 + length) return;  // the data has not all come yet
            for (std::uint32_t i = 0; i < length && offset + i < s.bytes.size(); ++i) s.bytes[offset + i] = s.input[16 + i];
            // The whole data length is consumed, including bytes that lay beyond the area and were
            // not stored. Otherwise the leftover would be read as the next command.
            used += length;
            // Only a write at offset 0 counts as programming the patient; writes elsewhere change
            // the area alone.
            if (offset == 0) s.patient = Hex(s.input.data() + 16, length);
            if (std::FILE* f = std::fopen((s.folder + "/bytes.bin").c_str(), "wb")) {
                const std::size_t n = std::fwrite(s.bytes.data(), 1, s.bytes.size(), f);
                (void)n;
                std::fclose(f);
            }
            SaveState(s);
            s.output.push_back(0x56);
            s.output.push_back(0x12);
        }
        // An unknown opcode also ends here: its 16 bytes are dropped without an answer.
        s.input.erase(s.input.begin(), s.input.begin() + static_cast<std::ptrdiff_t>(used));
    }
}

// Looking for the recorder loads its session and leaves it open for SerialOpen to reuse. A
// missing, pulled or other recorder is no error but a count of 0.
int SerialList(std::uint32_t* count) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const bool here = g_session.open ? g_session.kind == "cvr4" : LoadSession("cvr4");
    if (here && !g_session.pulled) {
        *count = 1;
    } else {
        *count = 0;
    }
    return plat::kSerialOk;
}

// There is one recorder, so index 0 alone is valid. Opening twice gives the same handle and no
// opens are counted: the first close ends the session for both.
int SerialOpen(int index, plat::SerialHandle* handle) {
    std::lock_guard<std::mutex> lock(g_mutex);
    *handle = nullptr;
    if (index != 0 || !LoadSession("cvr4") || g_session.pulled) return plat::kSerialDeviceNotFound;
    *handle = &g_session;
    return plat::kSerialOk;
}

// The handle's address stays the same over closes and new opens, so the open flag has to be tested
// as well.
bool Usable(plat::SerialHandle h) { return h == &g_session && g_session.open && !g_session.pulled; }

// The timeouts are accepted but not kept, since reads return at once with what is queued.
int SerialTimeouts(plat::SerialHandle h, std::uint32_t, std::uint32_t) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return Usable(h) ? plat::kSerialOk : plat::kSerialIoError;
}

// Drops a half-received command and the unread answers, so the next command starts at a block
// boundary. The clock, the memory and the read log are untouched.
int SerialReset(plat::SerialHandle h) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!Usable(h)) return plat::kSerialIoError;
    g_session.input.clear();
    g_session.output.clear();
    g_session.outputStart = 0;
    return plat::kSerialOk;
}

int SerialClose(plat::SerialHandle h) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Does not ask Usable, because a link must be able to close a recorder whose cable was pulled.
    // The close also ends the pulled state: the next load starts with the cable in.
    if (h != &g_session || !g_session.open) return plat::kSerialInvalidHandle;
    CloseSession();
    return plat::kSerialOk;
}

int SerialWrite(plat::SerialHandle h, const void* buffer, std::uint32_t length, std::uint32_t* written) {
    std::lock_guard<std::mutex> lock(g_mutex);
    *written = 0;
    if (!Usable(h)) return plat::kSerialIoError;
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    g_session.input.insert(g_session.input.end(), p, p + length);
    // Commands are carried out inside the write, so their answers are already queued when it
    // returns. If one of them pulls the cable, the write fails with 0 bytes written.
    HandleSerialInput(g_session);
    if (g_session.pulled) return plat::kSerialIoError;
    *written = length;
    return plat::kSerialOk;
}

int SerialStatus(plat::SerialHandle h, std::uint32_t* waiting) {
    std::lock_guard<std::mutex> lock(g_mutex);
    *waiting = 0;
    if (!Usable(h)) return plat::kSerialIoError;
    *waiting = static_cast<std::uint32_t>(Waiting(g_session));
    return plat::kSerialOk;
}

int SerialRead(plat::SerialHandle h, void* buffer, std::uint32_t length, std::uint32_t* got) {
    std::lock_guard<std::mutex> lock(g_mutex);
    *got = 0;
    if (!Usable(h)) return plat::kSerialIoError;
    *got = static_cast<std::uint32_t>(TakeOutput(g_session, static_cast<std::uint8_t*>(buffer), length));
    return plat::kSerialOk;
}

// Filled by position, so the order must follow the members of SERIAL_USB_OPS.
const plat::SERIAL_USB_OPS kSerial = {SerialList,  SerialOpen,  SerialTimeouts, SerialReset,
                                      SerialClose, SerialWrite, SerialStatus,   SerialRead};

// ---- CVR-5: libusb ----

plat::USB_DEVICE_INFO g_usbDevice = {nullptr, 0x6489, 0x9305, nullptr};
// A bus list of one entry in static storage, so the pointer that UsbBusses returns stays valid.
// Its device pointer is set anew on each call.
plat::USB_BUS_INFO g_usbBus = {nullptr, nullptr};

void UsbInit() {}
int UsbFind() { return 1; }

plat::USB_BUS_INFO* UsbBusses() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The recorder is on the bus while its folder is a CVR-5 recorder and its cable is in.
    const bool here = g_session.open ? g_session.kind == "cvr5" && !g_session.pulled : LoadSession("cvr5");
    if (!g_session.open || g_session.kind != "cvr5") CloseSession();
    g_usbBus.devices = here ? &g_usbDevice : nullptr;
    return &g_usbBus;
}

plat::UsbHandle UsbOpen(plat::USB_DEVICE_INFO* device) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The device must be the entry UsbBusses handed out; it is compared by address, not by its
    // ids.
    if (device != &g_usbDevice || !LoadSession("cvr5") || g_session.pulled) return nullptr;
    return &g_session;
}

bool UsbUsable(plat::UsbHandle h) { return h == &g_session && g_session.open && !g_session.pulled; }

int UsbSetConfiguration(plat::UsbHandle h, int configuration) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return UsbUsable(h) && configuration == 1 ? 0 : -1;
}

// Stands in two slots of kUsb and keeps no record of which interfaces are held.
int UsbInterface(plat::UsbHandle h, int number) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return UsbUsable(h) && (number == 0 || number == 1) ? 0 : -1;
}

int UsbBulkWrite(plat::UsbHandle h, int endpoint, const char* bytes, int size, int) {
    std::lock_guard<std::mutex> lock(g_mutex);
    SIM_SESSION& s = g_session;
    if (!UsbUsable(h) || endpoint != 1) return -1;
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes);
    if (s.awaitingSector) {
        // Cleared before the checks, so after a failed data write the next write is taken as a
        // command again.
        s.awaitingSector = false;
        if (size != kSector || !WriteMemory(s, s.writeSector, p)) return -1;
        // Sector 9 holds the programmed patient; its first 100 bytes are kept as hex in state.txt.
        if (s.writeSector == 9) {
            s.patient = Hex(p, 100);
            SaveState(s);
        }
        return size;
    }
    // A command is 9 bytes: a code, then two little-endian words. 1 reads b sectors from a, 2
    // announces the data of sector a, 3 sets the clock.
    if (size != 9) return -1;
    const std::uint32_t a = Word(p + 1), b = Word(p + 5);
    if (p[0] == 1) {
        if (!ReadSectorsInto(s, a, static_cast<int>(b))) return -1;
    } else if (p[0] == 2) {
        // One sector for each command, since awaitingSector covers a single bulk write.
        if (b != 1) return -1;
        s.awaitingSector = true;
        s.writeSector = a;
    } else if (p[0] == 3) {
        // The clock's six bytes lie directly behind the code; the last two bytes of the command
        // are unused.
        s.clock = ClockText(p + 1);
        SaveState(s);
    } else {
        return -1;
    }
    return size;
}

int UsbBulkRead(plat::UsbHandle h, int endpoint, char* bytes, int size, int) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!UsbUsable(h) || endpoint != 0x82) return -1;
    // An empty queue gives 0 and not an error, and the timeout is ignored.
    return static_cast<int>(TakeOutput(g_session, reinterpret_cast<std::uint8_t*>(bytes), static_cast<std::size_t>(size)));
}

int UsbClose(plat::UsbHandle h) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (h != &g_session || !g_session.open) return -1;
    CloseSession();
    return 0;
}

// Filled by position like kSerial; UsbFind and UsbInterface each serve two members.
const plat::USB_OPS kUsb = {UsbInit,      UsbFind,      UsbFind,      UsbBusses,    UsbOpen, UsbSetConfiguration,
                            UsbInterface, UsbInterface, UsbBulkWrite, UsbBulkRead, UsbClose};

}  // namespace

const plat::SERIAL_USB_OPS* SimSerialOps() { return &kSerial; }
const plat::USB_OPS* SimUsbOps() { return &kUsb; }

// Returns a copy made under the lock, so a test may keep it while the device goes on. Loading a
// new session clears the old log, even if it was loaded only by listing the devices.
std::vector<SIM_READ> SimReadLog() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_session.open ? g_session.reads : g_lastReads;
}
