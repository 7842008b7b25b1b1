// The simulated EZ-USB recorder folders.
//   BITS                MSB-first bit packing
//   EncodeOkaBlock, MakeOkaRecorder, MakeBrevelDevice
//   WriteFolder         recorder.ini and memory.bin
#include "tools/recsim/ezusb_maker.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/kernel/byte_order.h"
#include "tools/output_file.h"

namespace {

// Builds in memory what a simulated recorder will answer with, then writes it out as a folder.
// MakeOkaRecorder lays the header into a 64 KiB front filled with 0xFF, appends each stream's
// minute blocks (the two channels through EncodeOkaBlock) and last writes the address and check
// tables back into the front. MakeBrevelDevice patches the end address into a given image and sets
// it behind its base. Both keep the vector offset equal to the device address and finish in
// WriteFolder.
constexpr int kSamples = 7500;
// Each address table takes 1440 * 4 = 5760 bytes and each check table 1440, so the ranges do not
// meet: the first addresses end at 13952, before their checks at 14336, and those end at 15776,
// before the next table at 16384. The last checks end at 40352, inside the front.
constexpr std::uint32_t kTables[3] = {8192, 16384, 32768};
constexpr std::uint32_t kChecks[3] = {14336, 22528, 38912};
constexpr int kEntries = 1440;
constexpr std::uint32_t kFirstBlock = 0x10000;
constexpr std::uint32_t kLowBase = 0x10000, kHighBase = 0x20000, kFullEnd = 0xFFFC00;

struct BITS {
    std::vector<std::uint8_t> bytes;
    // 8 means the last byte is full, so the first Put opens a new byte, also behind bytes that
    // were assigned directly.
    int used = 8;
    void Put(unsigned value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            if (used == 8) {
                bytes.push_back(0);
                used = 0;
            }
            bytes.back() = static_cast<std::uint8_t>(bytes.back() | (((value >> i) & 1u) << (7 - used)));
            ++used;
        }
    }
};

std::uint8_t Check(const std::uint8_t* p, std::size_t n) {
    unsigned sum = 90;
    for (std::size_t i = 0; i < n; ++i) sum += p[i];
    return static_cast<std::uint8_t>(sum);
}

bool WriteFolder(const std::string& folder, const std::string& ini, const std::vector<std::uint8_t>& memory,
                 std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Both files written whole before either is renamed: a write that fails (a full disk) leaves
    // the folder as it was.
    std::string why;
    if (!WriteOutputFiles({{folder + "/memory.bin", std::string(memory.begin(), memory.end())},
                           {folder + "/recorder.ini", ini}},
                          &why)) {
        *error = why + "; the recorder folder " + folder + " was left as it was";
        return false;
    }
    // Leftovers of an earlier device go only once the new files stand; one that is not there is no
    // error.
    for (const char* old : {"state.txt", "bytes.bin"}) std::filesystem::remove(folder + "/" + old, ec);
    return true;
}

std::string PullLine(const EZ_MAKE_OPTIONS& o, std::uint32_t from, std::uint32_t to) {
    std::string ini;
    if (o.pullAtPercent >= 0)
        ini += "pull-address " + std::to_string(from + static_cast<std::uint64_t>(to - from) * static_cast<unsigned>(o.pullAtPercent) / 100) + "\n";
    if (o.rate > 0) ini += "rate " + std::to_string(o.rate) + "\n";
    return ini;
}

}  // namespace

// The first sample is coded both as the start value and as a leading delta of 0, so count samples
// give count deltas. Unused bits of the last byte stay 0.
std::vector<std::uint8_t> EncodeOkaBlock(const std::int16_t* samples, int count, std::uint16_t minuteValue) {
    BITS bits;
    const int start = count > 0 ? samples[0] : 0;
    bits.bytes = {static_cast<std::uint8_t>(minuteValue), static_cast<std::uint8_t>(minuteValue >> 8), 0,
                  static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(start >> 8)};
    std::vector<int> deltas(static_cast<std::size_t>(count));
    int previous = start;
    for (int i = 0; i < count; ++i) {
        deltas[static_cast<std::size_t>(i)] = samples[i] - previous;
        previous = samples[i];
    }
    for (int i = 0; i < count;) {
        // The longest run (at most 16) whose deltas lie within base..base + 3, base -8..7.
        int low = deltas[static_cast<std::size_t>(i)], high = low, n = 0;
        // Deltas 0, 1, 3, 4 give a run of three: with the 4 the spread would be 4, more than a
        // 2-bit step can hold. A first delta outside -8..7 leaves n at 0.
        while (i + n < count && n < 16) {
            const int d = deltas[static_cast<std::size_t>(i + n)];
            const int lo = std::min(low, d), hi = std::max(high, d);
            if (hi - lo > 3 || lo < -8 || lo > 7) break;
            low = lo;
            high = hi;
            ++n;
        }
        // A run costs 9 bits and 2 more for each delta, a single delta 9: two in a run take 13
        // bits instead of 18, but a run of one would take 11.
        if (n >= 2) {
            bits.Put(0, 1);
            // A run of 16 is written as 0, since 4 bits end at 15.
            bits.Put(static_cast<unsigned>(n & 15), 4);
            bits.Put(static_cast<unsigned>(low) & 15u, 4);
            for (int k = 0; k < n; ++k) bits.Put(static_cast<unsigned>(deltas[static_cast<std::size_t>(i + k)] - low), 2);
            i += n;
        } else {
            bits.Put(1, 1);
            bits.Put(static_cast<unsigned>(deltas[static_cast<std::size_t>(i)]) & 0xFFu, 8);
            ++i;
        }
    }
    return bits.bytes;
}

bool MakeOkaRecorder(const std::string& folder, const EZ_MAKE_OPTIONS& o, const SIM_RECORD& r, std::string* error,
                     int* minutesOut) {
    const std::size_t length = r.channel[0].size();
    // One table entry is kept back for the end address after the last block, hence 1439 minutes at
    // most. 20000 samples give 2 minutes; the last 5000 are left out.
    const int minutes = static_cast<int>(std::min<std::size_t>(length / kSamples, kEntries - 1));
    for (int c = 0; c < 2; ++c)
        if (!r.channel[c].empty() && r.channel[c].size() != length) {
            *error = "the record's channels differ in length";
            return false;
        }
    std::vector<std::uint8_t> memory(kFirstBlock, 0xFF);
    // Good only until the first insert below, which may move the vector's bytes; the header is
    // finished before that.
    std::uint8_t* header = memory.data() + 2;
    // The year counts from 2001, month and day from 0: 5 March 2024 is stored as 23, 2, 4.
    const std::uint8_t fields[6] = {'K', static_cast<std::uint8_t>(r.start[0] - 2001), static_cast<std::uint8_t>(r.start[1] - 1),
                                    static_cast<std::uint8_t>(r.start[2] - 1), static_cast<std::uint8_t>(r.start[3]),
                                    static_cast<std::uint8_t>(r.start[4])};
    std::copy(fields, fields + 6, header);
    header[6] = static_cast<std::uint8_t>((r.channel[0].empty() ? 0 : 1) | (r.channel[1].empty() ? 0 : 2) | 8);
    PutU16(header + 7, o.recorderNumber);
    header[9] = 0;
    PutU16(header + 10, o.recordNumber);
    for (int i = 0; i < 3; ++i) PutU16(header + 12 + 2 * i, r.scale[i]);
    header[18] = 'J';
    header[19] = Check(header, 19);
    memory[1] = 0;  // the record is closed

    std::vector<std::int16_t> flat(kSamples, 255);
    std::uint32_t at = kFirstBlock;
    std::uint32_t addresses[3][kEntries];
    std::fill(&addresses[0][0], &addresses[0][0] + 3 * kEntries, 0xFFFFFFFFu);
    std::uint8_t checks[3][kEntries] = {};
    // Each stream's blocks follow one another: block m ends where block m + 1 begins.
    for (int s = 0; s < 3; ++s) {
        for (int m = 0; m <= minutes; ++m) {
            addresses[s][m] = at;
            if (m == minutes) break;
            std::vector<std::uint8_t> block;
            if (s < 2) {
                const std::int16_t* samples =
                    r.channel[s].empty() ? flat.data() : r.channel[s].data() + static_cast<std::size_t>(m) * kSamples;
                block = EncodeOkaBlock(samples, kSamples, 0);
            } else {
                // A minute's marks are 16-bit sample positions, low byte first: sample 300 gives
                // 44, 1. Without marks the block is empty and its address equals the next one's.
                // Marks, when given, must cover every whole minute.
                for (int k = 0; k < kSamples && !r.marks.empty(); ++k)
                    if (r.marks[static_cast<std::size_t>(m) * kSamples + static_cast<std::size_t>(k)]) {
                        block.push_back(static_cast<std::uint8_t>(k));
                        block.push_back(static_cast<std::uint8_t>(k >> 8));
                    }
            }
            checks[s][m] = Check(block.data(), block.size());
            memory.insert(memory.end(), block.begin(), block.end());
            at += static_cast<std::uint32_t>(block.size());
        }
    }
    for (int s = 0; s < 3; ++s) {
        for (int i = 0; i < kEntries; ++i) PutU32(memory.data() + kTables[s] + 4 * i, addresses[s][i]);
        std::copy(checks[s], checks[s] + kEntries, memory.begin() + kChecks[s]);
    }
    if (minutesOut) *minutesOut = minutes;
    return WriteFolder(folder, "kind oka\nstatus 8915\n" + PullLine(o, kFirstBlock, at), memory, error);
}

bool MakeBrevelDevice(const std::string& folder, const EZ_MAKE_OPTIONS& o, std::vector<std::uint8_t> image,
                      std::string* error, std::vector<std::uint8_t>* stored) {
    const bool low = o.status == 0x8900;
    const std::uint32_t base = low ? kLowBase : kHighBase;
    const std::uint32_t room = kFullEnd - (low ? 0 : kHighBase);
    if (image.size() < 126 || image.size() > room) {
        *error = "a Brevel image holds 126 to " + std::to_string(room) + " bytes";
        return false;
    }
    if (o.full) image.resize(room, 0xFF);
    // A 1000-byte image ends at 1000 with status 0x8900, counted from its own start, and at
    // 0x20000 + 1000 = 132072 otherwise.
    const std::uint32_t end = o.full ? 0xFFFFFFFFu : static_cast<std::uint32_t>(image.size()) + (low ? 0 : kHighBase);
    PutU32(image.data() + 1, end);
    std::vector<std::uint8_t> memory(base, 0xFF);
    memory.insert(memory.end(), image.begin(), image.end());
    char status[16];
    std::snprintf(status, sizeof status, "%x", o.status);
    // Taken after the fill and the patch, so it equals the bytes of memory.bin from the base on.
    if (stored) *stored = image;
    return WriteFolder(folder, std::string("kind brevel\nstatus ") + status + "\n" +
                                   PullLine(o, base, base + static_cast<std::uint32_t>(image.size())),
                       memory, error);
}
