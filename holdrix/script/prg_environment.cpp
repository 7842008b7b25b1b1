// Binding a script program to the open record: the system variables from the beat list of
// its analysis file, the defines, the outputs; the scatter display's colour ramp.
//   PrgSysVars, PrgDefines, PrgOutputs, PrgColourRamp, BuildPrgColourRamp,
//   BindPrgEnvironment, FreePrgEnvironment, PrgFixedVarName
#include "holdrix/script/prg_environment.h"

#include <cmath>
#include <cstring>
#include <string>

#include "holdrix/base/memory_files.h"
#include "holdrix/recordings/record_doc.h"
#include "holdrix/script/prg_program.h"
#include "platform/kernel/byte_order.h"

// Loads a record's beats, the label constants and the script's result arrays into three tables of
// 32-bit integer entries. BindPrgEnvironment runs the whole sequence: it drops the previous
// tables, counts the beats in a first pass over the analysis file, sizes the arrays by that count
// and fills them in a second pass. The rows of the static tables must stay in the order of the
// index enums, because the code reaches entries by position, not by name. A failure can leave the
// tables part built, and FreePrgEnvironment clears them from any such state. The colour ramp needs
// no record and is built on its own.
std::vector<CS_VAR_ENTRY_TYPE> PrgSysVars;
std::vector<CS_VAR_ENTRY_TYPE> PrgDefines;
std::vector<CS_VAR_ENTRY_TYPE> PrgOutputs;
std::uint8_t PrgColourRamp[256][3] = {};

namespace {

// The head plus 108 full beat slots: 10 + 108 * 169 = 18262. A change to one of these sizes has to
// be carried into the others and into kPrgBlockBeats.
constexpr std::size_t kBlockSize = 18262;
constexpr std::size_t kBlockHeadSize = 10;
constexpr std::size_t kBeatSize = 169;
constexpr std::size_t kBlockBuffer = 18272;

struct FIXED_VAR {
    const char* name;
    // Multiplier for the beat count: with 1000 beats, qrs_type gets 1000 elements and T_ampl 3000.
    int perBeat;        // 0: one element; 1: N; 3: 3N
    const char* message;
};

// Row v becomes PrgSysVars[v], so this order must match enum PrgSysVar; a swapped row would put
// values under the wrong name.
const FIXED_VAR kSysVarTable[kPrgSysVarCount] = {
    {"start_min", 0, "[system CS_I_VAR] malloc error!"},
    {"qrs_num", 0, "[system CS_I_VAR] malloc error!"},
    {"qrs_g_pos", 1, "[system I_QRS_GPOS] malloc error!"},
    {"qrs_rr_ms", 1, "[system I_QRS_RR_MS] malloc error!"},
    {"qrs_type", 1, "[system I_QRS_TYPE] malloc error!"},
    {"user_event", 1, "[system I_U_EVENT] malloc error!"},
    {"bl_artef", 3, "[system I_BL_ARTEF] malloc error!"},
    {"hf_artef", 3, "[system I_HF_ARTEF] malloc error!"},
    {"R_ampl", 3, "[system I_R_AMPL] malloc error!"},
    {"ST_level", 3, "[system I_ST_LEVEL] malloc error!"},
    {"T_ampl", 3, "[system I_T_AMPL] malloc error!"},
    {"QT_interval", 3, "[system I_QT_INTERVAL] malloc error!"},
};

struct DEFINE {
    const char* name;
    std::int32_t value;
    const char* message;
};

// The beat label codes; A is the artefact flag 0x1000 with 0x0001 (not relabelled).
const DEFINE kDefineTable[kPrgDefineCount] = {
    {"N_CODE", 2, "[I_N_CODE] malloc error!"},  {"B_CODE", 16, "[I_B_CODE] malloc error!"},
    {"S_CODE", 4, "[I_S_CODE] malloc error!"},  {"F_CODE", 32, "[I_F_CODE] malloc error!"},
    {"V_CODE", 8, "[I_V_CODE] malloc error!"},  {"P_CODE", 64, "[I_P_CODE] malloc error!"},
    {"A_CODE", 4097, "[I_A_CODE] malloc error!"},
};

struct OUTPUT {
    const char* name;
    std::uint32_t count;
    const char* message;
};

// The same rule holds here for enum PrgOutput. The count is in elements, not bytes: 32400 is 180 *
// 180 cells.
const OUTPUT kOutputTable[kPrgOutputCount] = {
    {"sf_180x180", 32400, "[I_SF_180x180] malloc error!"}, {"sf_val", 2, "[I_SF_VAL] malloc error!"},
    {"bar_100a", 100, "[I_BAR_100A] malloc error!"},       {"bar_a_val", 2, "[I_BAR_A_VAL] malloc error!"},
    {"bar_100b", 100, "[I_BAR_100B] malloc error!"},       {"bar_b_val", 2, "[I_BAR_B_VAL] malloc error!"},
    {"trend_R", 1500, "[I_TREND_R] malloc error!"},        {"trend_G", 1500, "[I_TREND_G] malloc error!"},
    {"trend_B", 1500, "[I_TREND_B] malloc error!"},        {"rw_buff", 50000, "[I_RW_BUFF] malloc error!"},
};

// One straight segment of one colour component, starting at entry `first` and changing by `step`
// per entry.
struct RAMP_RUN {
    int component;  // 0 red, 1 green, 2 blue
    int first;
    double start, step;
    bool rising;    // runs while the value is below `limit`, else while above 0
    double limit;
};

// Later runs overwrite earlier ones.
const RAMP_RUN kRampRuns[] = {
    {2, 0, 120.0, 2.25, true, 256},
    {2, 60, 255.0, -2.8333333333333335, false, 0},
    {1, 60, 0.0, 3.642857142857143, true, 255},
    {1, 130, 255.0, -3.642857142857143, false, 0},
    {0, 0, 255.0, -4.25, false, 0},
    {0, 100, 0.0, 1.6451612903225807, true, 256},
};

// The entry must come in zeroed: strncpy copies at most size - 1 characters, and the zero already
// in the last byte ends a name that fills the field. The count is set before the allocation, which
// is passed only the entry and the element size.
bool MakeEntry(CS_VAR_ENTRY_TYPE& e, const char* name, std::uint32_t count, const char* message) {
    std::strncpy(e.name, name, sizeof e.name - 1);
    e.inUse = 1;
    e.count = count;
    if (AllocPrgVarData(e, sizeof(std::int32_t))) return true;
    ShowPrgError(message);
    return false;
}

std::int32_t* Ints(const CS_VAR_ENTRY_TYPE& e) { return static_cast<std::int32_t*>(e.data); }

// The beat blocks of the analysis file as the document's header copy places them.
struct BEAT_BLOCKS {
    // File offset of the first block; the blocks follow each other without gaps.
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

// The header copy holds the start offset at byte 1 and the end offset at byte 5. A rest smaller
// than a block is dropped: 1000 and 38024 give 37024 / 18262 = 2 blocks. The comparison keeps the
// unsigned difference from wrapping when the end is not behind the start.
BEAT_BLOCKS LocateBlocks(const RECORD_DOC_TYPE* doc) {
    BEAT_BLOCKS b;
    b.first = GetU32(doc->analysisHeader + 1);
    const std::uint32_t end = GetU32(doc->analysisHeader + 5);
    b.count = end > b.first ? (end - b.first) / kBlockSize : 0;
    return b;
}

// Counts the beats of the blocks that the file holds whole; 0 with `beats` untouched and a
// message when a block counts more than its 108 slots.
int CountBeats(FileHandle file, const BEAT_BLOCKS& blocks, const char* path, std::uint32_t* beats,
               std::uint32_t* wholeBlocks) {
    std::uint32_t n = 0, b = 0;
    for (; b < blocks.count; ++b) {
        std::uint8_t head[kBlockHeadSize];
        // The product is formed in 64 bits, so it cannot wrap before the start offset is added.
        const long at = static_cast<long>(blocks.first + static_cast<std::uint64_t>(b) * kBlockSize);
        // A failed seek or head read ends the count without an error; the beats counted up to
        // there stand.
        if (xFileSeek(file, at, 0) != 0 || xFileRead(head, sizeof head, 1, file) != 1) break;
        const std::uint16_t count = GetU16(head + 4);
        // A larger count would make FillBeats step past the end of the block, as slot 108 would
        // begin at 10 + 108 * 169, the block's full size.
        if (count > kPrgBlockBeats) {
            ShowPrgError("The analysis file \"" + std::string(path) + "\" is damaged: beat block " +
                         std::to_string(b) + " counts " + std::to_string(count) + " beats (at most 108)!");
            return 0;
        }
        n += count;
    }
    *beats = n;
    *wholeBlocks = b;
    return 1;
}

// Spreads one 169-byte beat record over the arrays at beat index i. `position` is the running sum
// of intervals and includes this beat's own, so beats must come in file order: after 1600, an
// interval word of 200 gives 800 ms and position 2400.
void FillBeat(const std::uint8_t* r, std::uint32_t i, std::int64_t k, std::int32_t* position) {
    // Only the low 11 bits are the interval, in steps of 4 ms, so the largest is 2047 * 4 = 8188;
    // the upper five bits are masked off.
    const std::int32_t rr = (GetU16(r) & 0x7FF) * 4;
    *position += rr;
    Ints(PrgSysVars[kSysQrsRrMs])[i] = rr;
    Ints(PrgSysVars[kSysQrsGPos])[i] = *position;
    Ints(PrgSysVars[kSysQrsType])[i] = GetU16(r + 4);
    Ints(PrgSysVars[kSysUserEvent])[i] = 0;
    // The T words are not evenly spaced, since the three QT words lie between the second and the
    // third.
    static const int kTWords[3] = {118, 120, 128};
    static const int kQtWords[3] = {122, 124, 126};
    for (int c = 0; c < 3; ++c) {
        // The three values of a beat lie side by side: value 2 of beat 5 is element 17.
        const std::uint32_t e = 3 * i + c;
        Ints(PrgSysVars[kSysBlArtef])[e] = r[79 + 2 * c];
        Ints(PrgSysVars[kSysHfArtef])[e] = r[80 + 2 * c];
        Ints(PrgSysVars[kSysRAmpl])[e] = 0;
        Ints(PrgSysVars[kSysStLevel])[e] = 0;
        // The word is signed, so negative amplitudes survive, and the 64-bit type holds t * k even
        // for the largest k. With k = 400 a word of -30 becomes -120.
        const std::int64_t t = static_cast<std::int16_t>(GetU16(r + kTWords[c]));
        Ints(PrgSysVars[kSysTAmpl])[e] = static_cast<std::int32_t>(t * k / 100);
        Ints(PrgSysVars[kSysQtInterval])[e] = GetU16(r + kQtWords[c]) * 2;
    }
}

int FillBeats(FileHandle file, const BEAT_BLOCKS& blocks, std::uint32_t wholeBlocks, std::uint32_t beats,
              std::int64_t k) {
    std::vector<std::uint8_t> buffer(kBlockBuffer);
    // The beat index and the position run on across blocks, so the arrays have no gaps and
    // positions count from the start of the list.
    std::uint32_t i = 0;
    std::int32_t position = 0;
    for (std::uint32_t b = 0; b < wholeBlocks; ++b) {
        const long at = static_cast<long>(blocks.first + static_cast<std::uint64_t>(b) * kBlockSize);
        if (xFileSeek(file, at, 0) != 0 || xFileRead(buffer.data(), kBlockSize, 1, file) != 1) break;
        const std::uint16_t count = GetU16(buffer.data() + 4);
        // The second condition keeps writes inside arrays that were sized by the first pass,
        // whatever count this pass reads.
        for (std::uint16_t j = 0; j < count && i < beats; ++j, ++i)
            FillBeat(buffer.data() + kBlockHeadSize + j * kBeatSize, i, k, &position);
    }
    return 1;
}

}  // namespace

// Entries that no run reaches stay 0, such as green below 60. Each value is reached by repeated
// addition and cut to a whole number; the limits keep it below 256, so it fits the byte. The first
// blue run ends at entry 60 with 120 + 60 * 2.25 = 255, where the falling run takes over.
void BuildPrgColourRamp() {
    std::memset(PrgColourRamp, 0, sizeof PrgColourRamp);
    for (const RAMP_RUN& run : kRampRuns) {
        double v = run.start;
        for (int e = run.first; e < 256 && (run.rising ? v < run.limit : v > 0); ++e, v += run.step)
            PrgColourRamp[e][run.component] = static_cast<std::uint8_t>(std::trunc(v));
    }
}

// The data blocks are released before the entries that point to them are dropped. Calling it on
// empty tables does nothing.
void FreePrgEnvironment() {
    for (auto* table : {&PrgOutputs, &PrgDefines, &PrgSysVars}) {
        for (auto& e : *table) FreePrgVarData(e);
        table->clear();
    }
}

int BindPrgEnvironment(const RECORD_DOC_TYPE* doc) {
    // The old binding goes first, so it is lost even when this bind fails.
    FreePrgEnvironment();
    // 1 to 3: the beats of the analysis file, counted block by block.
    FileHandle file = doc && doc->ownPath[0] ? xFileOpen(doc->ownPath, "rb") : 0;
    // A null document, an empty path and a failed open all end here.
    if (!file) {
        ShowPrgError("Y-file can't open!");
        return 0;
    }
    const BEAT_BLOCKS blocks = LocateBlocks(doc);
    std::uint32_t beats = 0, wholeBlocks = 0;
    if (!CountBeats(file, blocks, doc->ownPath, &beats, &wholeBlocks)) {
        xFileClose(file);
        return 0;
    }
    // 4. The system variables.
    PrgSysVars.assign(kPrgSysVarCount, CS_VAR_ENTRY_TYPE{});
    for (int v = 0; v < kPrgSysVarCount; ++v) {
        const FIXED_VAR& f = kSysVarTable[v];
        const std::uint32_t count = f.perBeat == 0 ? 1 : f.perBeat * beats;
        // Entries allocated before the failing one stay in the table for the caller to free.
        if (!MakeEntry(PrgSysVars[v], f.name, count, f.message)) {
            xFileClose(file);
            return 0;
        }
    }
    Ints(PrgSysVars[kSysStartMin])[0] = doc->recordingHeader[12];
    Ints(PrgSysVars[kSysQrsNum])[0] = static_cast<std::int32_t>(beats);
    // 5. The per-beat arrays; T amplitudes scaled by k = 100,000 / samples per second.
    const double kd = doc->sampleRate > 0 ? 100000.0 / doc->sampleRate : 0;
    // At 250 samples per second k is 400; at 128 it is 781.25, cut to 781. A rate of 0 or less
    // gives k = 0 and so zero T amplitudes. The cap avoids converting a quotient too large for the
    // integer type.
    const std::int64_t k = kd < 2147483647.0 ? static_cast<std::int64_t>(kd) : 2147483647;
    FillBeats(file, blocks, wholeBlocks, beats, k);
    // Nothing below reads the file, so the later failure exits need no close.
    xFileClose(file);
    // 6. The defines.
    PrgDefines.assign(kPrgDefineCount, CS_VAR_ENTRY_TYPE{});
    for (int d = 0; d < kPrgDefineCount; ++d) {
        if (!MakeEntry(PrgDefines[d], kDefineTable[d].name, 1, kDefineTable[d].message)) return 0;
        Ints(PrgDefines[d])[0] = kDefineTable[d].value;
    }
    // 7. The outputs, zero.
    PrgOutputs.assign(kPrgOutputCount, CS_VAR_ENTRY_TYPE{});
    for (int o = 0; o < kPrgOutputCount; ++o)
        if (!MakeEntry(PrgOutputs[o], kOutputTable[o].name, kOutputTable[o].count, kOutputTable[o].message))
            return 0;
    return 1;
}

// Reads the static tables, not the bound ones, so names are available before any record is bound.
const char* PrgFixedVarName(int kind, int index) {
    if (index < 0) return nullptr;
    if (kind == kPrgSystem && index < kPrgSysVarCount) return kSysVarTable[index].name;
    if (kind == kPrgDefines && index < kPrgDefineCount) return kDefineTable[index].name;
    if (kind == kPrgOutputs && index < kPrgOutputCount) return kOutputTable[index].name;
    return nullptr;
}
