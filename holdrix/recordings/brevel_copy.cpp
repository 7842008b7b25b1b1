// The block copy of the Brevel file import: the recorder file's blocks, minute by minute, into
// the new recording, past damaged block heads.
//   MakeSilentBlock      a minute's block of one stream that holds no signal
//   SoundMinuteAt        a channel-1 head whose minute's channel-2 head follows it, in step
//   FindSoundMinute      the next such minute in the file behind a damaged head
//   PlausibleHead        a head's type and part lengths are a writer's
//   CopyBrevelBlocks, DamagedHeadsText (inside: BREVEL_COPY, one copy's state and its steps)
//
// A minute is copied only when its blocks are all there and in step (each head's first sample
// is the minute's, each minute's is 7,500 behind the one before). A head no writer makes (a
// type outside 1..6, parts longer than any block, a first sample out of step) is damage: the
// minute it lies in goes, the copy looks for the next minute in the file that stands whole and
// in step, and the minutes between keep their places as minutes without signal: blocks of
// the zero line (no beat is found in them; the review draws them flat), the pacemaker block
// without a spike. So every sound minute behind the damage keeps its own clock time, and the
// import says how many minutes were lost. A file cut short is still told by the minute where
// it ends.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/recordings/block_head.h"
#include "holdrix/recordings/download_state.h"
#include "holdrix/recordings/file_imports.h"
#include "holdrix/recordings/plain_decoder.h"
#include "holdrix/recordings/record_writer.h"
#include "holdrix/recordings/usable_minute.h"
#include "platform/kernel/byte_order.h"

namespace {

constexpr std::uint16_t kZeroLineValue = 255;
constexpr int kLongestRun = 16;
constexpr long kScanPiece = 1L << 20;
// A candidate minute's first two heads with their parts fit in what the scan holds behind it.
constexpr long kScanOverlap = 2 * static_cast<long>(kBlockHeadSize) + kPart1Size + kPart2Size;

}  // namespace

// Channels hold the zero line (run codes of step 0, mask bits 0), the pacemaker block no spike.
std::vector<std::uint8_t> MakeSilentBlock(std::uint8_t type, std::uint32_t firstSample) {
    std::vector<std::uint8_t> data, mask;
    if (type >= 1 && type <= 3) {
        // 9-bit run codes, most significant bit first: (run - 1) << 4, base 0.
        unsigned bits = 0;
        int held = 0;
        for (int left = kSamplesPerMinute; left > 0; left -= kLongestRun) {
            const int run = left < kLongestRun ? left : kLongestRun;
            bits = (bits << 9) | static_cast<unsigned>((run - 1) << 4);
            held += 9;
            while (held >= 8) {
                data.push_back(static_cast<std::uint8_t>(bits >> (held - 8)));
                held -= 8;
            }
        }
        if (held > 0) data.push_back(static_cast<std::uint8_t>(bits << (8 - held)));
        mask.assign(kSamplesPerMinute * 2 / 8, 0);
    }
    BLOCK_HEAD head{};
    head.type = type;
    head.firstSample = firstSample;
    head.dataLength = static_cast<std::uint16_t>(data.size());
    head.maskLength = static_cast<std::uint16_t>(mask.size());
    head.startValue = kZeroLineValue;
    head.scaleByte = 9;
    const std::uint8_t codes[5] = {12, 4, 4, 2, 3};
    std::memcpy(head.codeBytes, codes, sizeof codes);
    head.eventOffset = kNoEvent;
    std::vector<std::uint8_t> block(kBlockHeadSize);
    EncodeBlockHead(head, block.data());
    ApplyHeadTransform(block.data());
    block.insert(block.end(), data.begin(), data.end());
    block.insert(block.end(), mask.begin(), mask.end());
    return block;
}

bool PlausibleHead(const std::uint8_t* plain) {
    return plain[0] >= 1 && plain[0] <= 6 && GetU16(plain + 5) <= kPart1Size && GetU16(plain + 7) <= kPart2Size;
}

std::vector<std::uint8_t> MakeSilentMinute(const std::vector<std::uint8_t>& types, std::uint32_t firstSample) {
    const std::vector<std::uint8_t>& chain = types.empty() ? std::vector<std::uint8_t>{1, 2} : types;
    std::vector<std::uint8_t> minute;
    for (std::uint8_t type : chain) {
        if (type > 4) continue;  // the extra streams belong to no minute's chain
        const std::vector<std::uint8_t> block = MakeSilentBlock(type, firstSample);
        minute.insert(minute.end(), block.begin(), block.end());
    }
    return minute;
}

bool MinuteChannelsDecode(const std::vector<std::uint8_t>& minute) {
    auto buffer = std::make_unique<PLAIN_BLOCK_BUFFER>();
    std::size_t at = 0;
    while (at + kBlockHeadSize <= minute.size()) {
        std::uint8_t plain[kBlockHeadSize];
        std::memcpy(plain, minute.data() + at, sizeof plain);
        UndoHeadTransform(plain);
        DecodeBlockHead(plain, &buffer->head);
        const std::size_t data = buffer->head.dataLength, mask = buffer->head.maskLength;
        if (at + kBlockHeadSize + data + mask > minute.size() || data > kPart1Size || mask > kPart2Size) return false;
        if (buffer->head.type >= 1 && buffer->head.type <= 3) {
            std::memcpy(buffer->data, minute.data() + at + kBlockHeadSize, data);
            std::memcpy(buffer->mask, minute.data() + at + kBlockHeadSize + data, mask);
            if (DecodePlainChannel(buffer.get()) != kPlainValuesPerBlock) return false;
        }
        at += kBlockHeadSize + data + mask;
    }
    return true;
}

namespace {

// What the copy knows of the file's clock: the first minute's first sample, and whether the
// minutes after it stand 7,500 samples apart (known once the second minute began).
struct CLOCK {
    bool started = false;
    bool inStep = false;
    bool known = false;  // inStep was decided
    std::uint32_t origin = 0;
};

// A sound minute at bytes[at]: a channel-1 head, in step with the file's clock and behind
// `after` (the last minute kept; none when `anyKept` is false), with a channel-2 head of the
// same first sample right behind its parts. Its first sample, or -1.
long SoundMinuteAt(const std::uint8_t* bytes, long at, long held, const CLOCK& clock, bool anyKept, std::uint32_t after) {
    if (at + static_cast<long>(kBlockHeadSize) > held || bytes[at] != 1) return -1;
    std::uint8_t first[kBlockHeadSize];
    std::memcpy(first, bytes + at, sizeof first);
    UndoHeadTransform(first);
    if (!PlausibleHead(first)) return -1;
    const std::uint32_t sample = GetU32(first + 1);
    if (clock.inStep && ((sample - clock.origin) % kSamplesPerMinute != 0 || sample < clock.origin)) return -1;
    if (anyKept && sample <= after) return -1;
    const long next = at + static_cast<long>(kBlockHeadSize) + GetU16(first + 5) + GetU16(first + 7);
    if (next + static_cast<long>(kBlockHeadSize) > held) return -1;
    std::uint8_t second[kBlockHeadSize];
    std::memcpy(second, bytes + next, sizeof second);
    UndoHeadTransform(second);
    if (second[0] != 2 || !PlausibleHead(second) || GetU32(second + 1) != sample) return -1;
    return static_cast<long>(sample);
}

}  // namespace

long FindSoundMinute(FileHandle handle, long from, long size, bool inStep, std::uint32_t origin, bool anyKept,
                     std::uint32_t after, std::uint32_t* sample) {
    CLOCK clock;
    clock.inStep = inStep;
    clock.origin = origin;
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(kScanPiece + kScanOverlap));
    for (long start = from; start < size; start += kScanPiece) {
        const long held = std::min<long>(size - start, kScanPiece + kScanOverlap);
        if (FileSeek(handle, start, 0) != 0 || FileRead(piece.data(), static_cast<std::size_t>(held), 1, handle) != 1)
            return -1;
        const long last = std::min<long>(held, kScanPiece);
        for (long i = 0; i < last; ++i) {
            const long found = SoundMinuteAt(piece.data(), i, held, clock, anyKept, after);
            if (found >= 0) {
                *sample = static_cast<std::uint32_t>(found);
                return start + i;
            }
        }
    }
    return -1;
}

namespace {

// One copy's state, minute by minute.
struct BREVEL_COPY {
    FileHandle from, to;
    long size;
    std::uint8_t* buffer;
    int* cutMinute;
    HEAD_DAMAGE* damage;
    int minutes = 0;          // minutes begun: the one being copied, from 1
    int blocks = 0;           // blocks of that minute
    int blocksPerMinute = 0;  // the first minute's, once the next one began
    std::vector<std::uint8_t> types;      // the block types of a whole minute
    std::vector<std::uint8_t> minute;     // the blocks of the minute being copied, as written
    std::vector<std::uint8_t> minuteTypes;
    long minuteAt = -1;                   // its first head's source offset
    std::uint32_t minuteSample = 0;       // its first sample
    CLOCK clock;
    bool anyKept = false;                 // a minute was written (its first sample in lastSample)
    std::uint32_t lastSample = 0;
    bool lost = false;                    // damage with no sound minute behind it: the copy ended there

    BREVEL_COPY(FileHandle source, FileHandle target, long end, std::uint8_t* parts, int* cut, HEAD_DAMAGE* said)
        : from(source), to(target), size(end), buffer(parts), cutMinute(cut), damage(said) {}
    void CutIn(bool nextMinute) {
        if (!lost) *cutMinute = nextMinute ? minutes + 1 : minutes > 0 ? minutes : 1;
    }
    bool WriteMinute();
    bool WriteSilent(std::uint32_t sample, int count);
    bool Resync(long at, bool* ended);
    bool Damaged(const std::uint8_t* plain) const;
    bool TakeHead(const std::uint8_t* plain, long at);
    int Run();
};

bool BREVEL_COPY::WriteMinute() {
    if (minute.empty()) return true;
    // A minute whose channel blocks do not all decode holds no signal that can be trusted:
    // it keeps its place as a minute without signal, said with the damaged ones.
    const bool sound = MinuteChannelsDecode(minute);
    if (!sound) {
        minute = MakeSilentMinute(blocksPerMinute > 0 ? types : minuteTypes, minuteSample);
        damage->silent.push_back(minutes - 1);
    }
    if (FileWrite(minute.data(), minute.size(), 1, to) != 1) return false;
    if (sound && minuteTypes.size() >= 2) ++damage->soundMinutes;
    anyKept = true;
    lastSample = minuteSample;
    minute.clear();
    return true;
}

// The minutes from `sample` on, `count` of them, written without signal.
bool BREVEL_COPY::WriteSilent(std::uint32_t sample, int count) {
    for (int m = 0; m < count; ++m, sample += kSamplesPerMinute) {
        const std::vector<std::uint8_t> silent = MakeSilentMinute(types, sample);
        if (FileWrite(silent.data(), silent.size(), 1, to) != 1) return false;
        damage->silent.push_back(minutes + m);
        anyKept = true;
        lastSample = sample;
    }
    minutes += count;
    return true;
}

// Damage at source offset `at`: the minute being copied goes unless it is whole and the
// damage lies behind it; the copy goes on at the next sound minute, the minutes between
// kept without signal. false when a write failed; *ended when nothing behind can be read.
bool BREVEL_COPY::Resync(long at, bool* ended) {
    *ended = false;
    // Before the second minute began, a minute of channel 1 and 2 at least counts as whole.
    const bool whole = !minute.empty() && minuteTypes[0] == 1 &&
                       (blocksPerMinute > 0 ? blocks == blocksPerMinute : blocks >= 2);
    long scanFrom = at + 1;
    if (whole) {
        if (blocksPerMinute == 0) {
            blocksPerMinute = blocks;
            types = minuteTypes;
        }
        if (!WriteMinute()) return false;
    } else if (!minute.empty()) {
        scanFrom = minuteAt + 1;
        minute.clear();
        --minutes;  // the damaged minute is counted with the silent ones
    }
    std::uint32_t sample = 0;
    const long next = FindSoundMinute(from, scanFrom, size, clock.inStep, clock.origin, anyKept, lastSample, &sample);
    const long base = anyKept ? static_cast<long>(lastSample) + kSamplesPerMinute
                              : static_cast<long>(clock.started ? clock.origin : 0);
    if (next < 0) {
        // Nothing behind the damage reads: the minute it lies in is the last one kept,
        // without signal, and the import says the rest is lost.
        lost = true;
        damage->restLost = true;
        *ended = true;
        return WriteSilent(static_cast<std::uint32_t>(base), 1);
    }
    // Damage before the second minute began: the minute found tells whether the file's
    // minutes stand 7,500 samples apart.
    if (!clock.known && anyKept) {
        clock.inStep = sample > lastSample && (sample - lastSample) % kSamplesPerMinute == 0;
        clock.known = true;
    } else if (!clock.known) {
        // Nothing kept before the damage: the first minute's head (when it was read) or a
        // recorder's minute clock from sample 0 tells where the minute found stands.
        const std::uint32_t origin = clock.started ? clock.origin : 0;
        if (sample >= origin && (sample - origin) % kSamplesPerMinute == 0) {
            clock.started = true;
            clock.origin = origin;
            clock.inStep = true;
            clock.known = true;
        }
    }
    // In step, the gap is the minutes between; out of step only the damaged one is known.
    long gap = 1;
    if (clock.inStep && static_cast<long>(sample) >= base) gap = (static_cast<long>(sample) - base) / kSamplesPerMinute;
    if (gap > 0 && !WriteSilent(static_cast<std::uint32_t>(base), static_cast<int>(gap))) return false;
    blocks = 0;
    return FileSeek(from, next, 0) == 0;
}

// Whether a plain head is damage: no writer's, out of step with the file's clock, or a
// minute begun before the one being copied has all its blocks.
bool BREVEL_COPY::Damaged(const std::uint8_t* plain) const {
    const std::uint32_t sample = GetU32(plain + 1);
    bool damaged = !PlausibleHead(plain);
    // In step, a head's first sample is its minute's, and a minute's the one after the last.
    if (!damaged && clock.inStep) {
        if (plain[0] == 1)
            damaged = (sample - clock.origin) % kSamplesPerMinute != 0 || sample < clock.origin ||
                      (anyKept && sample <= lastSample) || (!minute.empty() && sample <= minuteSample);
        else
            damaged = minute.empty() || sample != minuteSample;
    }
    // A minute without all its blocks is damage too: its time would go to the next one.
    if (!damaged && plain[0] == 1 && !minute.empty() && blocksPerMinute > 0 && blocks != blocksPerMinute)
        damaged = true;
    return damaged;
}

// A channel-1 head at `at` begins a minute: the one before is written, and minutes the file
// has no blocks for are kept without signal. false when a write failed.
bool BREVEL_COPY::TakeHead(const std::uint8_t* plain, long at) {
    const std::uint32_t sample = GetU32(plain + 1);
    // The first minute seen whole gives the blocks every minute has.
    if (blocksPerMinute == 0 && minuteTypes.size() >= 2 && minuteTypes[0] == 1) {
        blocksPerMinute = blocks;
        types = minuteTypes;
    }
    if (clock.started && !clock.known) {
        clock.inStep = sample == clock.origin + kSamplesPerMinute;
        clock.known = true;
    }
    if (!clock.started) {
        clock.started = true;
        clock.origin = sample;
    }
    // Behind a whole minute, a minute that starts later than the next one: the
    // minutes between have no blocks in the file and keep their places without signal.
    if (!WriteMinute()) return false;
    if (clock.inStep && anyKept && sample > lastSample + kSamplesPerMinute &&
        !WriteSilent(lastSample + kSamplesPerMinute, static_cast<int>((sample - lastSample) / kSamplesPerMinute - 1)))
        return false;
    ++minutes;
    blocks = 0;
    minuteAt = at;
    minuteSample = sample;
    minuteTypes.clear();
    return true;
}

int BREVEL_COPY::Run() {
    for (;;) {
        std::uint8_t head[kBlockHeadSize];
        const long at = FileTell(from);
        // The signal ends at `size` (a file's data end): what lies behind is no block.
        if ((size > 0 && at >= size) || FileRead(head, kBlockHeadSize, 1, from) != 1) {
            const bool atEnd = size < 0 || at >= size;
            const bool minuteWhole = blocksPerMinute > 0 && blocks == blocksPerMinute;
            if (!atEnd) CutIn(minuteWhole);
            else if (blocksPerMinute > 0 && blocks > 0 && !minuteWhole) CutIn(false);
            return WriteMinute() ? 1 : -1;
        }
        std::uint8_t plain[kBlockHeadSize];
        std::memcpy(plain, head, sizeof plain);
        UndoHeadTransform(plain);
        if (Damaged(plain) && size > 0) {
            bool ended = false;
            if (!Resync(at, &ended)) return -1;
            if (ended) return 1;
            continue;
        }
        const long parts = static_cast<long>(GetU16(plain + 5)) + static_cast<long>(GetU16(plain + 7));
        if (parts > 0 && FileRead(buffer, static_cast<std::size_t>(parts), 1, from) != 1) {
            CutIn(plain[0] == 1);
            return WriteMinute() ? 1 : -1;
        }
        if (plain[0] == 1 && !TakeHead(plain, at)) return -1;
        ++blocks;
        minuteTypes.push_back(plain[0]);
        minute.insert(minute.end(), head, head + kBlockHeadSize);
        if (parts > 0) minute.insert(minute.end(), buffer, buffer + parts);
        const long position = FileTell(from);
        if (size > 0 && position >= 0) TransferPercent = static_cast<std::int16_t>(position * 100L / size);
    }
}

}  // namespace

int CopyBrevelBlocks(FileHandle from, FileHandle to, long size, std::uint8_t* buffer, int* cutMinute,
                     HEAD_DAMAGE* damage) {
    *cutMinute = 0;
    HEAD_DAMAGE unused;
    if (!damage) damage = &unused;
    *damage = HEAD_DAMAGE{};
    BREVEL_COPY copy(from, to, size, buffer, cutMinute, damage);
    return copy.Run();
}

std::string DamagedHeadsText(const HEAD_DAMAGE& damage, int minutes) {
    if (damage.silent.empty()) return "";
    const std::size_t n = damage.silent.size();
    std::string text = std::to_string(n) + " of its " + std::to_string(minutes) + " minute" + (minutes == 1 ? "" : "s") +
                       (n == 1 ? " has" : " have") + " a damaged block (minute" + (n == 1 ? " " : "s ") +
                       MinuteListText(damage.silent) + "): " + (n == 1 ? "it is kept as a minute" : "they are kept as minutes") +
                       " without signal (no data)";
    if (damage.restLost)
        text += ", and no block behind minute " + std::to_string(damage.silent.back()) +
                " can be read: the file's minutes from there on are lost.";
    else
        text += ", every minute behind " + std::string(n == 1 ? "it" : "them") + " at its own time.";
    return text;
}
