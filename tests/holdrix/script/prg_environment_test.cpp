// Binding a program to the open record: the system variables from the beat blocks, the
// defines, the outputs and the colour ramp.
#include "script_fixture.h"

namespace scripttest {
namespace {

// Checks what opening a program puts into the global tables PrgSysVars, PrgDefines, PrgOutputs and
// PrgColourRamp. Where a test needs its own record, it sets the beat blocks, a header byte or the
// sample rate first, then calls Open, and reads the tables through Ints afterwards. The
// sample-rate test opens the program again after each change for the same reason. The last test
// damages the record instead and expects a failed opening with one message and empty tables.
class PrgEnvironmentTest : public ScriptTest {};

TEST_F(PrgEnvironmentTest, BeatsOfEveryBlockBecomeTheSystemVariables) {
    // The first block is filled to its limit of 108 beats, so the second block's beats must carry
    // on at index 108 and not start again at 0.
    std::vector<SYNTH_BEAT> first = Beats(108, 50);
    first[0] = {0x0835, 0x0008};
    // Beat 1 gets a different value in each channel, so a swapped channel or byte order shows up.
    // The 16-bit values are stored low byte first: 0x10, 0x27 is 10000. The third T value sits at
    // 128, behind the QT values, and not next to the other two.
    first[1].bytes = {{79, 11}, {80, 12}, {81, 21}, {82, 22}, {83, 31}, {84, 32},  // artefact bytes
                      {118, 0xFD}, {119, 0xFF}, {120, 7}, {121, 0}, {128, 0x10}, {129, 0x27},  // T -3, 7, 10000
                      {122, 100}, {123, 0}, {124, 0xFF}, {125, 0xFF}, {126, 1}, {127, 1}};     // QT 100, 65535, 257
    std::vector<SYNTH_BEAT> second = Beats(5, 60, 0x0004);
    second[0] = {0x0010, 0x1001};
    SetAnalysis({first, second});
    doc_->recordingHeader[12] = 37;
    ASSERT_EQ(Open("prg001"), 1) << ::testing::PrintToString(Messages());
    ASSERT_EQ(PrgSysVars.size(), 12u);
    const char* names[12] = {"start_min", "qrs_num",  "qrs_g_pos", "qrs_rr_ms", "qrs_type", "user_event",
                             "bl_artef",  "hf_artef", "R_ampl",    "ST_level",  "T_ampl",   "QT_interval"};
    // The two blocks hold 108 + 5 = 113 beats. Per-beat variables have that length, per-channel
    // ones 3 x 113 = 339, and the first two are single values.
    const std::uint32_t counts[12] = {1, 1, 113, 113, 113, 113, 339, 339, 339, 339, 339, 339};
    for (int v = 0; v < 12; ++v) {
        EXPECT_STREQ(PrgSysVars[v].name, names[v]);
        EXPECT_EQ(PrgSysVars[v].inUse, 1u);
        EXPECT_EQ(PrgSysVars[v].count, counts[v]) << names[v];
    }
    EXPECT_EQ(Ints(PrgSysVars[kSysStartMin])[0], 37);
    EXPECT_EQ(Ints(PrgSysVars[kSysQrsNum])[0], 113);
    // A position is the running sum of the intervals up to and including its own beat: 212, then
    // 212 + 200 = 412. The sum goes on across the block border, so beat 108 adds its 64 to the
    // position of beat 107.
    const auto rr = Ints(PrgSysVars[kSysQrsRrMs]), pos = Ints(PrgSysVars[kSysQrsGPos]);
    const auto type = Ints(PrgSysVars[kSysQrsType]);
    EXPECT_EQ(rr[0], 212);  // 0x035 x 4: the bits above the low 11 are not part of it
    EXPECT_EQ(pos[0], rr[0]);
    EXPECT_EQ(rr[1], 200);
    EXPECT_EQ(pos[1], 412);
    EXPECT_EQ(pos[107], 212 + 107 * 200);
    // Beat 108 is the second block's first record.
    EXPECT_EQ(rr[108], 64);
    EXPECT_EQ(type[108], 0x1001);
    EXPECT_EQ(pos[108], 212 + 107 * 200 + 64);
    EXPECT_EQ(type[0], 8);
    EXPECT_EQ(type[112], 4);
    EXPECT_EQ(pos[112], 212 + 107 * 200 + 64 + 4 * 240);
    // Per-channel values at 3i + channel.
    const auto bl = Ints(PrgSysVars[kSysBlArtef]), hf = Ints(PrgSysVars[kSysHfArtef]);
    const auto t = Ints(PrgSysVars[kSysTAmpl]), qt = Ints(PrgSysVars[kSysQtInterval]);
    EXPECT_EQ((std::vector<int>{bl[3], bl[4], bl[5]}), (std::vector<int>{11, 21, 31}));
    EXPECT_EQ((std::vector<int>{hf[3], hf[4], hf[5]}), (std::vector<int>{12, 22, 32}));
    EXPECT_EQ((std::vector<int>{t[3], t[4], t[5]}), (std::vector<int>{-24, 56, 80000}));  // k = 800 at 125/s
    // QT is the stored value doubled and is read unsigned, so 0xFFFF gives 131070. T is signed,
    // which is why 0xFFFD above counts as -3.
    EXPECT_EQ((std::vector<int>{qt[3], qt[4], qt[5]}), (std::vector<int>{200, 131070, 514}));
    // Indexes 0 and 6 belong to beats 0 and 2, the neighbours of the beat with values. An offset
    // error in the 3i + channel rule would spill into them.
    EXPECT_EQ(bl[0], 0);
    EXPECT_EQ(bl[6], 0);
    // These three arrays have their full length but hold zeros for this record, so a script can
    // index them like the others.
    for (int v : {kSysUserEvent, kSysRAmpl, kSysStLevel}) {
        const auto values = Ints(PrgSysVars[v]);
        EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](int x) { return x == 0; })) << names[v];
    }
}

TEST_F(PrgEnvironmentTest, TheTScaleFollowsTheSampleRate) {
    std::vector<SYNTH_BEAT> beats = Beats(1);
    beats[0].bytes = {{118, 0xFD}, {119, 0xFF}, {120, 0x64}, {121, 0}};  // -3 and 100
    SetAnalysis({beats});
    const struct {
        double rate;
        // The expected values follow k = 100000 / rate, cut to a whole number, and then raw x k /
        // 100, cut towards zero. At 360/s k is 277, so -3 gives -831 / 100 = -8 and 100 gives 277.
        // A rate of zero or below gives 0 for both and the program still opens.
        int t0, t1;
    } cases[] = {{125.0, -24, 800}, {250.0, -12, 400}, {360.0, -8, 277}, {0.0, 0, 0}, {-5.0, 0, 0}};
    for (const auto& c : cases) {
        doc_->sampleRate = c.rate;
        ASSERT_EQ(Open("prg001"), 1);
        const auto t = Ints(PrgSysVars[kSysTAmpl]);
        EXPECT_EQ(t[0], c.t0) << c.rate;
        EXPECT_EQ(t[1], c.t1) << c.rate;
    }
}

TEST_F(PrgEnvironmentTest, DefinesOutputsAndTheColourRamp) {
    ASSERT_EQ(Open("prg001"), 1);
    const struct {
        const char* name;
        // A_CODE is 4097, or 0x1001, and so has two bits set where the other six have one. A mask
        // test against it needs both bits compared.
        int value;
    } defines[7] = {{"N_CODE", 2}, {"B_CODE", 16}, {"S_CODE", 4}, {"F_CODE", 32},
                    {"V_CODE", 8}, {"P_CODE", 64}, {"A_CODE", 4097}};
    ASSERT_EQ(PrgDefines.size(), 7u);
    for (int d = 0; d < 7; ++d) {
        EXPECT_STREQ(PrgDefines[d].name, defines[d].name);
        EXPECT_EQ(PrgDefines[d].count, 1u);
        EXPECT_EQ(Ints(PrgDefines[d])[0], defines[d].value);
    }
    const struct {
        const char* name;
        std::uint32_t count;
    } outputs[10] = {{"sf_180x180", 32400}, {"sf_val", 2},     {"bar_100a", 100},  {"bar_a_val", 2},
                     {"bar_100b", 100},     {"bar_b_val", 2},  {"trend_R", 1500},  {"trend_G", 1500},
                     {"trend_B", 1500},     {"rw_buff", 50000}};
    ASSERT_EQ(PrgOutputs.size(), 10u);
    // The order counts as well as the names, since each output is looked up by its index. All of
    // them start zeroed at their full size, such as 180 x 180 = 32400 cells for the first.
    for (int o = 0; o < 10; ++o) {
        EXPECT_STREQ(PrgOutputs[o].name, outputs[o].name);
        EXPECT_EQ(PrgOutputs[o].inUse, 1u);
        const auto v = Ints(PrgOutputs[o]);
        EXPECT_EQ(v.size(), outputs[o].count);
        EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](int x) { return x == 0; })) << outputs[o].name;
    }
    const struct {
        int entry;
        // The entries beside the corners pin the rounding. Entry 59 lies on the line from 0 to 60:
        // red is 255 - 59 x 4.25 = 4.25, taken as 4, and blue is 120 + 59 x 2.25 = 252.75, taken
        // as 252. The channels turn at different entries: red is still 0 at 99, and blue has
        // already reached 0 at 150.
        std::uint8_t r, g, b;
    } ramp[] = {{0, 255, 0, 120}, {60, 0, 0, 255}, {130, 49, 255, 56}, {200, 164, 0, 0}, {255, 255, 0, 0},
                {59, 4, 0, 252}, {61, 0, 3, 252}, {99, 0, 142, 144}, {150, 82, 182, 0}};
    for (const auto& e : ramp) {
        EXPECT_EQ(PrgColourRamp[e.entry][0], e.r) << e.entry;
        EXPECT_EQ(PrgColourRamp[e.entry][1], e.g) << e.entry;
        EXPECT_EQ(PrgColourRamp[e.entry][2], e.b) << e.entry;
    }
}

TEST_F(PrgEnvironmentTest, ARecordingWithoutBeatsGivesEmptyArrays) {
    SetAnalysis({});
    ASSERT_EQ(Open("prg001"), 1);
    // The count variable still has its one element, holding 0, while the arrays have no elements
    // at all. No beats is a valid record, unlike an analysis file that is absent.
    EXPECT_EQ(Ints(PrgSysVars[kSysQrsNum])[0], 0);
    EXPECT_EQ(PrgSysVars[kSysQrsType].count, 0u);
    EXPECT_EQ(PrgSysVars[kSysTAmpl].count, 0u);
}

TEST_F(PrgEnvironmentTest, AFailedBindingLeavesNothingLoaded) {
    const struct {
        const char* what;
        std::function<void(ScriptTest*)> damage;
        const char* message;
    } cases[] = {
        {"a block of 109 beats",
         [](ScriptTest* t) {
             std::string f = AnalysisBytes({Beats(108), Beats(3)});
             // The second block really holds 3 beats; only its stored count is overwritten with
             // 109, one above the limit. The message numbers blocks from 0, so this is block 1.
             PutU16(reinterpret_cast<std::uint8_t*>(f.data()) + 53226 + 18262 + 4, 109);
             t->SetAnalysisBytes(f);
         },
         "is damaged: beat block 1 counts 109 beats (at most 108)!"},
        {"no analysis file", [](ScriptTest* t) { std::remove(t->doc()->ownPath); }, "Y-file can't open!"},
        {"no document", [](ScriptTest*) { RecordDoc = nullptr; }, "Y-file can't open!"},
    };
    for (const auto& c : cases) {
        // Each case spoils the document or its file, so the next one starts from a fresh setup.
        SetUpDocument();
        c.damage(this);
        EXPECT_EQ(Open("prg001"), 0) << c.what;
        EXPECT_EQ(PrgLoaded, 0) << c.what;
        // Nothing bound before the failure may stay behind: the tables and the grid are empty
        // together with PrgLoaded being 0.
        EXPECT_TRUE(PrgSysVars.empty() && PrgDefines.empty() && PrgOutputs.empty()) << c.what;
        EXPECT_TRUE(Prg.grid.empty()) << c.what;
        const auto m = Messages();
        ASSERT_EQ(m.size(), 1u) << c.what;
        EXPECT_NE(m[0].find(c.message), std::string::npos) << m[0];
        // The last case sets the global pointer to null, so it is pointed back at the fixture's
        // document.
        RecordDoc = doc_.get();
    }
}

}  // namespace
}  // namespace scripttest
