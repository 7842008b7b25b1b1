// The walk of a record the Wavrec fuzz targets share.
//   FuzzRecordPath (its folder removed at exit), WriteFuzzFile, ReadFuzzFile, FuzzCheck, WalkRecord
//   ReadSignal, ReadAnnotations, WalkDirectory (file-static)
#include "wavrec_walk.h"

#include "wavrec/include/wavrec.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace wavfuzz {
namespace {

// A walk reads at most this many frames of a stream and annotations of a stream, so that a
// file claiming a long stream still ends in bounded time.
constexpr uint32_t kFrameLimit = 1u << 20;
constexpr uint32_t kAnnotationLimit = 1u << 16;

// A directory entry copied out, so that it can be used after the directory is closed. flags is 1
// for a signal stream and 2 for an annotation stream; parent is empty at the top level.
struct Entry {
    std::string name;
    int flags;
    std::string parent;  // the signal stream of an annotation stream
};

// Calls the getters on one annotation and reads each aux byte, so that a length larger than the
// memory behind it shows up as a bad read. The volatile sink keeps the compiler from dropping
// these reads.
void TouchAnnotation(WavrecAnnotation* a) {
    volatile uint32_t sink = WAVREC_AnnotationGetSample(a) + WAVREC_AnnotationGetType(a) +
                             static_cast<unsigned char>(WAVREC_AnnotationGetMITType(a));
    const uint16_t aux_length = WAVREC_AnnotationGetAuxLength(a);
    const auto* aux = static_cast<const uint8_t*>(WAVREC_AnnotationGetAux(a));
    // A null pointer is allowed only when there are no aux bytes.
    FuzzCheck(aux_length == 0 || aux != nullptr, "an annotation with aux bytes has them");
    for (uint16_t i = 0; i < aux_length; ++i) sink = sink + aux[i];
    FuzzCheck(WAVREC_AnnotationGetMnemonic(a) != nullptr && WAVREC_AnnotationGetDescription(a) != nullptr,
              "every code has its texts");
    sink = sink + static_cast<uint32_t>(WAVREC_AnnotationIsQRS(a) + WAVREC_AnnotationIsChannel(a, 1) +
                                        WAVREC_AnnotationIsChannel(a, 0));
    (void)sink;
}

// Returns quietly when the stream does not open, since callers also pass names that need not
// exist.
void ReadAnnotations(WavrecSignalStream* signal, const std::string& name) {
    WavrecAnnotationStream* s = WAVREC_AnnotationStreamOpen(signal, name.c_str(), WAVREC_READ);
    if (s == nullptr) return;
    const uint32_t length = WAVREC_AnnotationStreamLength(s);
    uint32_t count = 0;
    while (count < kAnnotationLimit) {
        WavrecAnnotation* a = WAVREC_AnnotationStreamRead(s);
        if (a == nullptr) break;
        TouchAnnotation(a);
        // Each annotation read is released by the caller, so a long stream does not pile up
        // memory.
        WAVREC_AnnotationClose(a);
        ++count;
    }
    // Not a test for equality: the loop may stop at kAnnotationLimit, or at a null before the
    // stated length is reached.
    FuzzCheck(count <= length, "no more annotations than the stream's length");
    FuzzCheck(WAVREC_AnnotationStreamTell(s) == count, "the position counts the annotations read");
    // Back and forth: the middle, the last one, past the end, before the start.
    const int half = static_cast<int>(length / 2);
    // The last argument is the origin, 1 for the start and 2 for the end; the seek gives 0 when it
    // moved and 1 when it refused. The read after it may give null, so the close has to accept
    // null too.
    if (WAVREC_AnnotationStreamSeek(s, half, 1) == 0) {
        FuzzCheck(WAVREC_AnnotationStreamTell(s) == static_cast<uint32_t>(half), "seek from the start");
        WAVREC_AnnotationClose(WAVREC_AnnotationStreamRead(s));
    }
    if (WAVREC_AnnotationStreamSeek(s, 1, 2) == 0) WAVREC_AnnotationClose(WAVREC_AnnotationStreamRead(s));
    FuzzCheck(WAVREC_AnnotationStreamSeek(s, -1, 1) == 1, "no position before the start");
    if (WAVREC_AnnotationStreamSeek(s, 0, 2) == 0) {
        FuzzCheck(WAVREC_AnnotationStreamRead(s) == nullptr, "nothing behind the end");
    }
    // Profile entries: the whole stream is searched and the position kept.
    const uint32_t kept = WAVREC_AnnotationStreamTell(s);
    // Even the default text "none" needs five bytes with its terminator, so four bytes force the
    // text to be cut.
    char small[4];
    const uint16_t placed = WAVREC_AnnotationStreamReadProfileString(s, "SignalCreator", "none", 0, small, sizeof small);
    FuzzCheck(placed <= sizeof small && std::memchr(small, '\0', sizeof small) != nullptr,
              "a profile text is cut and terminated within its buffer");
    char text[300];
    WAVREC_AnnotationStreamReadProfileString(s, "SignalCreatorSN", nullptr, 1, text, sizeof text);
    // A null buffer of size 0 must be accepted without anything being written to it.
    WAVREC_AnnotationStreamReadProfileString(s, "MaxEqualsPhys", nullptr, 0, nullptr, 0);
    (void)WAVREC_AnnotationStreamReadProfileU32(s, "MaxObservedError", 7, 2);
    (void)WAVREC_AnnotationStreamReadProfileDouble(s, "MinEqualsPhys", 1.5, 0);
    FuzzCheck(WAVREC_AnnotationStreamTell(s) == kept, "a profile read keeps the position");
    // A stream read takes no writes.
    FuzzCheck(WAVREC_AnnotationStreamWrite(s, 1, 1, 0, "x") == -1, "no write to a stream read");
    WAVREC_AnnotationStreamClose(s);
}

// Reads one signal stream from front to back, then from scattered places, then through the
// conversions, and last the annotation streams whose parent in entries has this name. A name that
// does not open is skipped.
void ReadSignal(WavrecRecord* record, const std::string& name, const std::vector<Entry>& entries) {
    WavrecSignalStream* s = WAVREC_SignalStreamOpen(record, name.c_str(), WAVREC_READ);
    if (s == nullptr) return;
    const uint32_t length = WAVREC_SignalStreamLength(s);
    const uint8_t channels = WAVREC_SignalStreamGetNumberOfChannels(s);
    const uint8_t resolution = WAVREC_SignalStreamGetResolution(s);
    FuzzCheck(resolution >= 1 && resolution <= 16, "a stream opened has 1 to 16 bits");
    FuzzCheck(WAVREC_SignalStreamGetSampleRateX65536(s) != 0, "a stream opened has a rate");
    volatile uint32_t sink = WAVREC_SignalStreamGetNumberOfAnnotationStreams(s) + WAVREC_SignalStreamGetStartTimeUTC(s) +
                             WAVREC_SignalStreamGetStartTimeLocal(s);
    // Asks up to one number past the channel count, so 0 to 3 for two channels. The bound of 256
    // matters for 255 channels, where the cast would otherwise wrap 256 to 0.
    for (unsigned c = 0; c <= channels + 1u && c < 256; ++c) {
        sink = sink + WAVREC_SignalStreamGetMaxObservedError(s, static_cast<uint8_t>(c));
    }

    // Front to back in pieces, then from a few places.
    const int piece = 1000;
    // The extra element keeps the buffer from being empty, and its pointer usable, when a stream
    // has no channels.
    std::vector<short> buffer(size_t{channels} * piece + 1);
    uint32_t total = 0;
    while (total < kFrameLimit) {
        const int got = WAVREC_SignalStreamRead(s, buffer.data(), piece);
        FuzzCheck(got >= 0 && got <= piece, "a read delivers at most the frames asked");
        // Streams of 16 bits are left out because a short then holds negative values as well. For
        // 12 bits the top is 4095.
        if (channels != 0 && resolution < 16) {
            const int top = (1 << resolution) - 1;
            // Checks the whole buffer even after a short read: what the read did not fill holds
            // starting zeros or samples checked in an earlier round.
            for (size_t i = 0; i < size_t{channels} * piece; ++i) {
                FuzzCheck(buffer[i] >= 0 && buffer[i] <= top, "a sample lies within its resolution");
            }
        }
        total += static_cast<uint32_t>(got);
        FuzzCheck(WAVREC_SignalStreamTell(s) == total, "the position counts the frames read");
        // A short read ends the stream. Without one, the limit stops the loop after 1049 reads, at
        // 1049000 frames, because it is tested only between pieces.
        if (got < piece) break;
    }
    FuzzCheck(total <= length, "no more frames than the stream's length");
    // Pairs of offset and origin. A seek that is refused, for instance to 4096 in a short stream,
    // is skipped rather than counted as an error.
    const int places[][2] = {{static_cast<int>(length / 2), 1}, {1, 2}, {0, 2}, {-3, 3}, {4095, 1}, {4096, 1}, {0, 1}};
    for (const auto& place : places) {
        if (WAVREC_SignalStreamSeek(s, place[0], place[1]) != 0) continue;
        FuzzCheck(WAVREC_SignalStreamTell(s) <= length, "a seek stays within the stream");
        WAVREC_SignalStreamRead(s, buffer.data(), 7);
    }
    // Adding 1 to 0x7FFFFFFF would overflow the int offset, so streams of that length or more skip
    // this check.
    if (length < 0x7FFFFFFF) {
        FuzzCheck(WAVREC_SignalStreamSeek(s, static_cast<int>(length) + 1, 1) == 1, "no position behind the end");
    }
    FuzzCheck(WAVREC_SignalStreamWrite(s, buffer.data(), 1) == 0, "no write to a stream read");

    // Time and units on what was read.
    sink = sink + WAVREC_SignalStreamSamplesTomS(s, length) + WAVREC_SignalStreammSToSamples(s, 1000) +
           WAVREC_SignalStreamSamplesTomS(s, 0xFFFFFFFFu) + WAVREC_SignalStreammSToSamples(s, 0xFFFFFFFFu);
    // Whole, incomplete and empty time texts. The sample numbers are not checked, as they depend
    // on the stream; the parser only has to return without a bad read.
    for (const char* text : {"e", "s0", "s12", "1.5", "0:02", "1:00:00", "[00:00:01]", "[23:59:59 31/12/2099]",
                             "[12:00:00 01/01/1970]", "c", "i", "o", "", "[", "s"}) {
        sink = sink + WAVREC_SignalStreamMITTimeToSampleNumber(s, text);
    }
    char tod[32];
    // The first frame, the end and the largest number a caller can pass, which usually lies far
    // behind the stream.
    for (uint32_t sample : {0u, length, 0xFFFFFFFFu}) {
        WAVREC_SignalStreamSampleToTOD(s, sample, tod, sizeof tod);
        FuzzCheck(std::memchr(tod, '\0', sizeof tod) != nullptr, "a time of day is terminated");
    }
    char tiny[5];
    WAVREC_SignalStreamSampleToTOD(s, length / 2, tiny, sizeof tiny);
    volatile double unit = WAVREC_SignalStreamADUToPhys(s, 100.0) + WAVREC_SignalStreamPhysToADU(s, 1.0);
    (void)unit;
    (void)sink;

    for (const Entry& e : entries) {
        if (e.flags == 2 && e.parent == name) ReadAnnotations(s, e.name);
    }
    // Tried whether or not the directory listed it, so an "Info" that is listed is read a second
    // time.
    ReadAnnotations(s, "Info");
    ReadAnnotations(s, "no such stream");
    WAVREC_SignalStreamClose(s);
}

// Walks the directory with a bound on its steps: a walk must end after visiting each entry
// once and climbing back.
std::vector<Entry> WalkDirectory(WavrecRecord* record) {
    std::vector<Entry> entries;
    WavrecDirectory* d = WAVREC_DirectoryOpen(record);
    if (d == nullptr) return entries;
    std::vector<std::string> parents;
    // The step bound is 4 * 65535 = 262140. Each entry costs one step to reach and at most one
    // more to leave its level, so even 65535 entries end well below it.
    const uint32_t streams = 0xFFFF;
    uint32_t steps = 0;
    for (; steps < 4 * streams; ++steps) {
        if (WAVREC_DirectoryNext(d) == 1) {
            const char* name = WAVREC_DirectoryGetName(d);
            FuzzCheck(name != nullptr, "an entry the walk moved to has a name");
            const int flags = WAVREC_DirectoryGetFlags(d);
            FuzzCheck(flags == 1 || flags == 2, "an entry is a signal or an annotation stream");
            // The innermost level still open is the parent, so parents must match the walk's depth
            // at each step.
            entries.push_back({name, flags, parents.empty() ? std::string() : parents.back()});
            // A result of 1 means the walk went down into this entry's children, which then get
            // its name as parent.
            if (WAVREC_DirectoryRight(d) == 1) parents.push_back(name);
            continue;
        }
        // A failed step is either the end of the top level, where no name is left, or a climb out
        // of a child level. A signal with one child gives: entry, child, climb, end.
        if (WAVREC_DirectoryGetName(d) == nullptr) break;  // the end of the top level
        if (!parents.empty()) parents.pop_back();
    }
    FuzzCheck(steps < 4 * streams, "the directory walk ends");
    WAVREC_DirectoryClose(d);
    return entries;
}

}  // namespace

// The folder is made once per process, so runs side by side do not share a file. Each input then
// overwrites the same record.wrc.
const std::string& FuzzRecordPath() {
    static const std::string path = [] {
        char pattern[] = "/tmp/hx-wavrec-fuzz-XXXXXX";
        const char* folder = mkdtemp(pattern);
        if (folder == nullptr) std::abort();
        // The folder goes when the run ends normally (a crash leaves it for a look).
        static std::string remove_at_exit;
        // The handler passed to atexit cannot capture, so the folder's name is kept in a static
        // string. That string is constructed before the handler is registered and is therefore
        // destroyed only after it has run.
        remove_at_exit = folder;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(remove_at_exit, ignored);
        });
        return std::string(folder) + "/record.wrc";
    }();
    return path;
}

// Replaces the file's old contents. Any failure aborts, since a walk over a half-written file
// would test a different input. With size 0 nothing is written, so data may then be null.
void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

std::vector<uint8_t> ReadFuzzFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Aborts instead of returning an error, so that the fuzzer keeps the input that broke the rule.
void FuzzCheck(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "wavrec fuzz: broken promise: %s\n", what);
    std::abort();
}

// Returns the error code of the open, WAVREC_ERROR_NONE when it worked; the repair target uses
// this to require that a repaired record opens.
int WalkRecord(const std::string& path) {
    WavrecRecord* record = WAVREC_RecordOpen(path.c_str(), WAVREC_READ);
    // Read straight after the open, before another library call can change the error state.
    const int code = WAVREC_GetLastError();
    const char* message = WAVREC_GetLastErrorString();
    FuzzCheck(message != nullptr && message[0] != '\0', "every error has its message");
    if (record == nullptr) {
        FuzzCheck(code == WAVREC_ERROR_NOT_A_RECORD || code == WAVREC_ERROR_INDEX || code == WAVREC_ERROR_VERSION,
                  "a file that does not open says why");
        (void)WAVREC_RecordIsPotentiallyRepairable(code);
        return code;
    }
    FuzzCheck(code == WAVREC_ERROR_NONE, "an open record clears the error");
    const uint32_t signals = WAVREC_RecordGetNumberOfSignalStreams(record);
    const std::vector<Entry> entries = WalkDirectory(record);
    uint32_t signals_seen = 0;
    for (const Entry& e : entries) {
        if (e.flags != 1) continue;
        ++signals_seen;
        ReadSignal(record, e.name, entries);
    }
    // Compares the record's own count with the entries the directory gave, so a signal stream that
    // the walk cannot reach is noticed.
    FuzzCheck(signals_seen == signals, "the walk meets every signal stream");
    ReadSignal(record, "default", entries);
    // An annotation stream's name is no signal stream.
    for (const Entry& e : entries) {
        if (e.flags == 2) {
            WavrecSignalStream* s = WAVREC_SignalStreamOpen(record, e.name.c_str(), WAVREC_READ);
            if (s != nullptr) {
                // A signal stream of the same name may exist as well.
                WAVREC_SignalStreamClose(s);
            }
            // One annotation stream is enough for this test, so the loop ends at the first.
            break;
        }
    }
    // A record read takes no streams.
    FuzzCheck(WAVREC_SignalStreamCreate(record, "new", 250u << 16, 12, 1, 0, 0, 0, 0, WAVREC_WRITE | WAVREC_CREATE) ==
                  nullptr,
              "no stream is created in a record read");
    FuzzCheck(WAVREC_RecordClose(record) == 0, "closing a record read succeeds");
    return WAVREC_ERROR_NONE;
}

// Lets changed inputs get past the checksum, which random bytes would hardly ever match. Files of
// odd size, shorter than 32 bytes or without the four mark bytes stay as they are, so wrong
// checksums are tried too.
void MatchTrailerCrc(std::vector<uint8_t>& file) {
    if (file.size() < 32 || file.size() % 2 != 0) return;
    uint8_t* t = file.data() + file.size() - 32;
    if (t[0] != 0x9A || t[1] != 0x30 || t[2] != 0x75 || t[3] != 0x86) return;
    // The inner call gives zlib's starting value. The sum covers the first 28 bytes of the trailer
    // and is stored in its last four, low byte first: 0x12345678 becomes 78 56 34 12.
    const uint32_t crc = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), t, 28));
    for (int i = 0; i < 4; ++i) t[28 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

}  // namespace wavfuzz
