// The simulated EZ-USB device.
//   EZ_SESSION          the open device: folder, kind, memory, pending reply and read
//   LoadEzSession / SaveEzState
//   Product             the product string descriptor of the kind
//   Command             a 9-byte command on pipe 3
//   SimEzusbOpen / SimEzusbClose / SimEzusbIoControl, SimEzusbOps
#include "tools/recsim/ezusb_sim.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Plays the device end of the EZ-USB calls from one global session, g_ez, with g_mutex held
// through each call. Opening loads the session from the recorder folder; a bulk write hands a
// command to Command, which leaves a reply and may arm a memory read; bulk reads then collect the
// reply or the bytes. The ready status needs command 1 first, and each memory read its own command
// 4. Closing writes the counts and clears the session, so a process that ends without closing
// leaves no new state file.
constexpr std::uint32_t kCommandPipe = 3, kReplyPipe = 7, kMemoryPipe = 5, kPipes = 8;
constexpr int kCommandSize = 9;

struct EZ_SESSION {
    bool open = false;
    bool started = false;
    // Once set it stays until close: commands, replies and memory reads then fail.
    bool pulled = false;
    std::string folder;
    std::string kind;
    unsigned status = 0;
    long long pullAddress = -1;
    long long rate = 0;
    std::FILE* memory = nullptr;
    bool replyWaiting = false;
    std::uint8_t reply[kCommandSize] = {};
    std::uint32_t readAddress = 0, readLength = 0;
    bool readWaiting = false;
    unsigned long long memoryReads = 0, bytesRead = 0;
    std::string commands;
};

std::mutex g_mutex;
EZ_SESSION g_ez;

bool LoadEzSession() {
    const char* folder = std::getenv(plat::kRecorderSimEnv);
    if (!folder || !*folder) return false;
    std::ifstream ini(std::string(folder) + "/recorder.ini");
    if (!ini) return false;
    // Filled apart and moved into g_ez at the end, so a refused folder leaves the session as it
    // was. The memory file is opened last, so no earlier return has one to close.
    EZ_SESSION fresh;
    fresh.folder = folder;
    std::string key;
    while (ini >> key) {
        if (key == "kind") ini >> fresh.kind;
        else if (key == "status") ini >> std::hex >> fresh.status >> std::dec;
        else if (key == "pull-address") ini >> fresh.pullAddress;
        else if (key == "rate") ini >> fresh.rate;
        else {
            std::string skip;
            std::getline(ini, skip);
        }
    }
    if (fresh.kind != "oka" && fresh.kind != "brevel") return false;
    fresh.memory = std::fopen((fresh.folder + "/memory.bin").c_str(), "rb");
    if (!fresh.memory) return false;
    fresh.open = true;
    g_ez = std::move(fresh);
    return true;
}

void SaveEzState(const EZ_SESSION& s) {
    const std::string path = s.folder + "/state.txt";
    {
        // Written beside and renamed after the stream has closed, so a reader finds the old state
        // or the new one, not half of one.
        std::ofstream out(path + ".tmp", std::ios::trunc);
        out << "memory-reads " << s.memoryReads << '\n' << "bytes-read " << s.bytesRead << '\n';
        out << "commands" << s.commands << '\n';
        if (!out.good()) return;
    }
    std::rename((path + ".tmp").c_str(), path.c_str());
}

std::string Product(const EZ_SESSION& s) { return s.kind == "oka" ? "Corventa Interface Type-1" : "Pelvane Interface"; }

void Command(EZ_SESSION& s, const std::uint8_t* c) {
    // Bytes that no case sets read as 0, so command 4 and unknown commands get an all-zero reply.
    // An earlier reply not yet collected is lost.
    std::memset(s.reply, 0, sizeof s.reply);
    s.replyWaiting = true;
    s.commands.append(1, ' ').append(std::to_string(c[0]));
    switch (c[0]) {
    case 1: s.started = true; s.reply[7] = 1; break;
    case 2: s.started = false; s.reply[7] = 1; break;
    case 16:
    case 17: s.reply[7] = 1; break;
    case 3: {
        const unsigned status = s.started ? s.status : 0;
        s.reply[1] = static_cast<std::uint8_t>(status);
        s.reply[2] = static_cast<std::uint8_t>(status >> 8);
        break;
    }
    case 4:
        // Low byte first: 4, 0, 0, 1, 0, 0, 2 asks for 512 bytes at 0x10000. The top byte is
        // widened before its shift, which could otherwise reach the sign bit of an int.
        s.readAddress = static_cast<std::uint32_t>(c[1] | c[2] << 8 | c[3] << 16) | static_cast<std::uint32_t>(c[4]) << 24;
        s.readLength = static_cast<std::uint32_t>(c[5] | c[6] << 8);
        s.readWaiting = true;
        break;
    default: break;
    }
}

bool ReadMemory(EZ_SESSION& s, std::uint8_t* out, std::uint32_t size, std::uint32_t* returned) {
    if (!s.readWaiting) return false;
    s.readWaiting = false;
    // Only the start address counts: with a pull at 66036, a read of 512 bytes from 65536 is
    // answered whole, though it ends at 66048; the next one from there fails.
    if (s.pullAddress >= 0 && static_cast<long long>(s.readAddress) >= s.pullAddress) s.pulled = true;
    if (s.pulled) return false;
    const std::uint32_t n = size < s.readLength ? size : s.readLength;
    // Filled first, so that what fread does not reach, past the end of memory.bin, stays 0xFF and
    // still counts as delivered.
    std::memset(out, 0xFF, n);
    if (std::fseek(s.memory, static_cast<long>(s.readAddress), SEEK_SET) == 0) {
        const std::size_t got = std::fread(out, 1, n, s.memory);
        (void)got;
    }
    // Kept: the simulated recorder hands out its bytes at its set rate.
    if (s.rate > 0) std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(n) * 1000000 / s.rate));
    ++s.memoryReads;
    s.bytesRead += n;
    *returned = n;
    return true;
}

plat::EzusbHandle SimEzusbOpen(const char* name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!name || std::strcmp(name, "Ezusb-0") != 0 || g_ez.open) return nullptr;
    return LoadEzSession() ? &g_ez : nullptr;
}

int SimEzusbClose(plat::EzusbHandle handle) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (handle != &g_ez || !g_ez.open) return -1;
    SaveEzState(g_ez);
    if (g_ez.memory) std::fclose(g_ez.memory);
    g_ez = EZ_SESSION{};
    return 0;
}

bool SimEzusbIoControl(plat::EzusbHandle handle, std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                       std::uint32_t outSize, std::uint32_t* returned) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (returned) *returned = 0;
    EZ_SESSION& s = g_ez;
    if (handle != &s || !s.open || !in) return false;
    if (code == plat::kEzusbGetString) {
        const std::string text = Product(s);
        // A USB string descriptor: total length, type 3, then two bytes a character. The 17
        // characters of the Brevel name give 36 bytes. A smaller buffer gets the front part, with
        // the full length still in byte 0.
        std::vector<std::uint8_t> d(2 + 2 * text.size());
        d[0] = static_cast<std::uint8_t>(d.size());
        d[1] = 3;
        for (std::size_t i = 0; i < text.size(); ++i) d[2 + 2 * i] = static_cast<std::uint8_t>(text[i]);
        const std::uint32_t n = outSize < d.size() ? outSize : static_cast<std::uint32_t>(d.size());
        std::memcpy(out, d.data(), n);
        if (returned) *returned = n;
        return true;
    }
    if (inSize < 4) return false;
    std::uint32_t pipe = 0;
    std::memcpy(&pipe, in, 4);
    if (pipe >= kPipes) return false;
    auto* bytes = static_cast<std::uint8_t*>(out);
    std::uint32_t moved = 0;
    switch (code) {
    case plat::kEzusbResetPipe:
    // Changes nothing: a waiting reply or armed read stays, and the call succeeds even after the
    // pull.
    case plat::kEzusbAbortPipe: return true;
    case plat::kEzusbBulkWrite:
        if (pipe != kCommandPipe || outSize != kCommandSize || s.pulled) return false;
        // For a bulk write the out buffer carries the command bytes in; the in buffer gives the
        // pipe number.
        Command(s, bytes);
        moved = kCommandSize;
        break;
    case plat::kEzusbBulkRead:
        if (pipe == kReplyPipe) {
            if (!s.replyWaiting || s.pulled || outSize < kCommandSize) return false;
            s.replyWaiting = false;
            std::memcpy(bytes, s.reply, kCommandSize);
            moved = kCommandSize;
        } else if (pipe != kMemoryPipe || !ReadMemory(s, bytes, outSize, &moved)) {
            return false;
        }
        break;
    default: return false;
    }
    if (returned) *returned = moved;
    return true;
}

const plat::EZUSB_OPS kSimEzusb = {SimEzusbOpen, SimEzusbClose, SimEzusbIoControl};

}  // namespace

const plat::EZUSB_OPS* SimEzusbOps() { return &kSimEzusb; }
