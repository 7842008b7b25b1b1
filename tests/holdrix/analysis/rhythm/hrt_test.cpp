// Heart-rate turbulence: which premature beats qualify, onset and slope in their stored
// form, the sliding-window rows with LF and HF, the parameter steps and the record built
// from a result file.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "holdrix/analysis/rhythm/hrt.h"
#include "holdrix/analysis/rhythm/hrv_spectra.h"
#include "holdrix/recordings/record_doc.h"
#include "result_file_builder.h"
#include "scratch_dir.h"

namespace {

// Each kind is one bit, so a label can hold several at once, as kArtefact | kN and kV | 0x0001 do
// in the cases below.
constexpr std::uint16_t kN = 0x0002, kS = 0x0004, kV = 0x0008, kB = 0x0010, kArtefact = 0x1000;

// A beat list of RR 200 (800 ms) normal beats, with the running times filled in by Finish.
struct Beats {
    // The tests may change entries directly through this list. Running times come into being only
    // in Record(), so any change has to be made before that call.
    std::vector<HRTT2> list;
    // The RR sits in the word in units of 4 ms, so 200 is 800 ms.
    explicit Beats(int n) : list(n) {
        for (HRTT2& e : list) {
            e.word = 200;
            e.label = kN;
        }
    }
    // A premature beat at c: coupling interval `coupling`, pause `pause`.
    Beats& Premature(int c, std::uint16_t label = kV, int coupling = 150, int pause = 260) {
        // Replaces the whole label and the RR of two entries, so c + 1 must still lie in the list.
        // Returning *this lets calls be chained and lets a case go on to change a neighbour
        // through .list.
        list[c].label = label;
        list[c].word = static_cast<std::uint16_t>(coupling);
        list[c + 1].word = static_cast<std::uint16_t>(pause);
        return *this;
    }
    // Copies the list into a new record, so the same Beats can build several. The spectra get no
    // size here; a test that needs them assigns them itself.
    std::unique_ptr<HRT2_TYPE> Record() {
        auto r = std::make_unique<HRT2_TYPE>();
        std::int32_t t = 0;
        for (HRTT2& e : list) {
            // Drops the lowest bit and keeps ten, so time counts units of 8 ms and flags such as
            // 0x0800 stay out of it. A word of 200 adds 100, and beat i of a regular list ends at
            // 100 x (i + 1).
            t += (e.word >> 1) & 0x3FF;
            e.time = t;
        }
        r->beats = list;
        r->entryCount = static_cast<int>(list.size());
        return r;
    }
};

// Owns the record together with the counts, so that a test can still look at the marks set on its
// beats.
struct Qualified {
    std::int32_t ves = 0, sves = 0;
    std::int32_t vesSums[kHrtSums] = {}, svesSums[kHrtSums] = {};
    std::unique_ptr<HRT2_TYPE> record;
};

// Takes the list by value, so the caller's beats stay unchanged. The upper time 1L << 30 lies far
// beyond these lists: 3,000 beats end near 300,000.
Qualified Qualify(Beats b) {
    Qualified q;
    q.record = b.Record();
    EXPECT_EQ(QualifyPrematureBeats(q.record.get(), 0, 1L << 30, &q.sves, q.svesSums, &q.ves, q.vesSums), 1);
    return q;
}

// One row: an edit applied to a fresh regular list, and the number of VES that must qualify after
// it.
struct QualifyCase {
    const char* what;
    std::function<void(Beats&)> change;
    int ves;
};

TEST(HrtQualifyTest, CouplingPauseAndSinusRulesToTheUnit) {
    // The mean of the three intervals before is 200: 25 units shorter is not premature
    // enough, 26 is; the pause must pass 225. After the pause no interval may pass 1.4 times
    // the mean of the two before it (truncated): 280 after two of 200.
    const std::vector<QualifyCase> cases = {
        {"26 units short", [](Beats& b) { b.Premature(100, kV, 174); }, 1},
        {"25 units short", [](Beats& b) { b.Premature(100, kV, 175); }, 0},
        {"pause 226", [](Beats& b) { b.Premature(100, kV, 150, 226); }, 1},
        {"pause 225", [](Beats& b) { b.Premature(100, kV, 150, 225); }, 0},
        {"40 % longer", [](Beats& b) { b.Premature(100).list[110].word = 280; }, 1},
        {"one unit more", [](Beats& b) { b.Premature(100).list[110].word = 281; }, 0},
        {"a long interval 22 beats after", [](Beats& b) { b.Premature(100).list[122].word = 400; }, 1},
        {"S among the 12 before", [](Beats& b) { b.Premature(100).list[88].label = kS; }, 0},
        {"S 13 before", [](Beats& b) { b.Premature(100).list[87].label = kS; }, 1},
        {"artefact 21 after", [](Beats& b) { b.Premature(100).list[121].label = kArtefact | kN; }, 0},
        {"artefact 22 after", [](Beats& b) { b.Premature(100).list[122].label = kArtefact | kN; }, 1},
        {"V among the neighbours", [](Beats& b) { b.Premature(100).list[95].label = kV; }, 0},
        {"B neighbours", [](Beats& b) { b.Premature(100).list[95].label = kB; }, 1},
        {"flag 0x0001 on the beat", [](Beats& b) { b.Premature(100).list[100].label = kV | 0x0001; }, 0},
        {"beat 39", [](Beats& b) { b.Premature(39); }, 0},
        {"beat 40", [](Beats& b) { b.Premature(40); }, 1},
        {"beat n - 61", [](Beats& b) { b.Premature(239); }, 1},
        {"beat n - 60", [](Beats& b) { b.Premature(240); }, 0},
    };
    for (const QualifyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // With 300 beats the rows for beats 39, 40, 239 and 240 sit just outside and just inside
        // both ends of the range that can qualify.
        Beats b(300);
        c.change(b);
        const Qualified q = Qualify(b);
        EXPECT_EQ(q.ves, c.ves);
        // Holds in the S rows too: there the S label is put on a neighbour whose RR is still 200,
        // so it is not premature itself.
        EXPECT_EQ(q.sves, 0);
    }
}

TEST(HrtQualifyTest, MarksCountsAndSumsAndNothingFromTwoHundredBeats) {
    // The shortest list that gives results. Beats 60 and 100 are 40 apart, so neither falls among
    // the neighbours checked for the other.
    Beats b(201);
    b.Premature(60, kS).Premature(100, kV);
    Qualified q = Qualify(b);
    EXPECT_EQ(q.sves, 1);
    EXPECT_EQ(q.ves, 1);
    EXPECT_EQ(q.record->beats[60].svesMark, 1);
    EXPECT_EQ(q.record->beats[100].vesMark, 1);
    EXPECT_EQ(q.record->beats[100].svesMark, 0);
    // Sum k belongs to beat c - 10 + k: 10 is the premature beat, 11 its pause, 0 the tenth beat
    // before it. With a single VES each sum is simply that beat's RR in word units.
    EXPECT_EQ(q.vesSums[10], 150) << "the coupling interval";
    EXPECT_EQ(q.vesSums[11], 260) << "the pause";
    EXPECT_EQ(q.vesSums[0], 200);
    EXPECT_EQ(q.vesSums[29], 200);
    // Beats before `from` are passed over, the walk stops after `to`.
    std::int32_t sves = 0, ves = 0, ss[kHrtSums], vs[kHrtSums];
    // The lower limit is the end of beat 61, so the S at 60 is passed over while the V at 100 is
    // still reached.
    QualifyPrematureBeats(q.record.get(), q.record->beats[61].time, 1L << 30, &sves, ss, &ves, vs);
    EXPECT_EQ(sves, 0);
    EXPECT_EQ(ves, 1);
    // The upper limit ends just before the V at 100. ves still holds 1 from the previous call, so
    // the expected 0 also shows that a call starts its counts afresh.
    QualifyPrematureBeats(q.record.get(), 0, q.record->beats[99].time, &sves, ss, &ves, vs);
    EXPECT_EQ(sves, 1);
    EXPECT_EQ(ves, 0);
    // Both beats would lie far enough from the ends here as well; the length of 200 alone keeps
    // them from counting.
    Beats few(200);
    few.Premature(60, kS).Premature(100, kV);
    q = Qualify(few);
    EXPECT_EQ(q.sves + q.ves, 0);
}

TEST(HrtOnsetSlopeTest, StoredFormsAndTheFloatingValues) {
    // The stored onset is in hundredths of a percent and is held within -1000 .. 1000, so 12.34
    // and 10.0 end up the same.
    EXPECT_EQ(HrtStoredOnset(12.34), 1000);
    EXPECT_EQ(HrtStoredOnset(10.0), 1000);
    EXPECT_EQ(HrtStoredOnset(9.99), 999);
    EXPECT_EQ(HrtStoredOnset(-0.5), -50);
    EXPECT_EQ(HrtStoredOnset(-12.0), -1000);
    EXPECT_EQ(HrtStoredSlope(35.0), 3000);
    // Hundredths again, cut off and not rounded: 2999.9 becomes 2999. The upper limit is 3000.
    EXPECT_EQ(HrtStoredSlope(29.999), 2999);
    EXPECT_EQ(HrtStoredSlope(2.5), 250);
    std::int32_t s[kHrtSums] = {};
    for (int k = 0; k < kHrtSums; ++k) s[k] = 400;  // two beats of RR 200
    s[12] = 380;
    s[13] = 400;
    s[20] = 450;  // s[20] - s[15] = 50
    float slope = 0, onset = 0;
    ComputeOnsetSlope(2, s, &slope, &onset);
    // The two beats after the pause against the two before the coupling interval: (380 + 400 -
    // 800) / 800 = -2.5 %.
    EXPECT_FLOAT_EQ(onset, -2.5f);
    // The rise of 50 is summed over two beats, so 25 units or 100 ms each; spread over five
    // intervals that is 20 ms per RR. The factor 0.8 is 4 ms / 5.
    EXPECT_FLOAT_EQ(slope, 50.0f / 2 * 0.8f);
    ComputeOnsetSlope(0, s, &slope, &onset);
    // With no beats there is nothing to average, and 60000 stands for "no value" in both results.
    EXPECT_EQ(slope, 60000.0f);
    EXPECT_EQ(onset, 60000.0f);
    // Sums 8 and 9 are the divisor of the onset, so zero in both must give "no value" and not a
    // division by zero.
    s[8] = s[9] = 0;
    ComputeOnsetSlope(2, s, &slope, &onset);
    EXPECT_EQ(onset, 60000.0f) << "no intervals before the coupling interval";
}

// The process-wide record of a test, freed at the end.
class HrtTrends : public ::testing::Test {
protected:
    // The parameters are process-wide, so each test sets them anew and first frees a record that
    // an earlier one may have left.
    void SetUp() override {
        FreeHrt2();
        // In units of 8 ms: 225,000 x 0.008 s = 1,800 s.
        HrtWindowLength = 225000;  // 30 minutes
        HrtMinCount = 1;
        // The hour is in the high byte, the minute in the low one. The minute shifts the rows,
        // which is why the tests below find the first values in row 10.
        HrtStartTime = 10 | (8 << 8);  // 08:10
    }
    void TearDown() override { FreeHrt2(); }
    // Hands the record over to the global HrtRecord, which FreeHrt2 releases in TearDown. The
    // returned reference is good only until then. The spectra are sized here because Record()
    // leaves them empty.
    HRT2_TYPE& Install(std::unique_ptr<HRT2_TYPE> r) {
        r->spectra.assign(static_cast<std::size_t>(kSpectrumRows) * kSpectrumBins, 0);
        HrtRecord = r.release();
        return *HrtRecord;
    }
};

// 40 minutes of beats (3,000), with four VES between beats 600 and 800: onset -0.5 % and a
// slope of 35.2 ms/RR.
Beats FourVes() {
    Beats b(3000);
    for (int c : {600, 650, 700, 750}) {
        b.Premature(c, kV, 150, 250);
        // Onset: (199 + 199 - 400) / 400 = -0.5 %. Slope: beat c + 7 is 243 - 199 = 44 units above
        // beat c + 2, and 44 x 0.8 = 35.2, which is stored as the limit of 3000.
        b.list[c + 2].word = b.list[c + 3].word = 199;
        b.list[c + 4].word = b.list[c + 5].word = b.list[c + 6].word = 199;
        b.list[c + 7].word = 243;
    }
    return b;
}

TEST_F(HrtTrends, RowsHoldTheWindowsValuesInStoredFormAndTheMinimumCount) {
    HRT2_TYPE& r = Install(Qualify(FourVes()).record);
    std::int32_t sv = 0, v = 0, ss[kHrtSums], vs[kHrtSums];
    QualifyPrematureBeats(&r, 0, 1L << 30, &sv, ss, &v, vs);
    ASSERT_EQ(v, 4);
    ComputeHrtTrends();
    int withFour = 0;
    for (int m = 0; m < kHrtRows; ++m) {
        EXPECT_EQ(r.minCountRow[m], 1);
        // Windows that hold only some of the four VES are passed over; withFour then makes sure
        // that the checks below ran on several rows.
        if (r.vesCountRow[m] != 4) continue;
        ++withFour;
        EXPECT_EQ(r.vesOnset[m], -50) << m;
        EXPECT_EQ(r.vesSlope[m], 3000) << m;
        EXPECT_EQ(r.svesOnset[m], kHrtNoValue) << m;
    }
    EXPECT_GT(withFour, 5);
    // The marks cover 30 rows, 10 to 39, one for each minute of the window, beginning at the start
    // minute.
    EXPECT_EQ(r.windowMark[10], 3100);
    EXPECT_EQ(r.windowMark[39], 3100);
    EXPECT_EQ(r.windowMark[40], kHrtNoValue);
    EXPECT_EQ(r.windowMark[9], kHrtNoValue);
    // Minimum count 5: the rows with four hold no value, the count row still 4.
    HrtMinCount = 5;
    // The record is computed again in place, so values from the first pass must be replaced by "no
    // value", not left standing.
    ComputeHrtTrends();
    for (int m = 0; m < kHrtRows; ++m)
        if (r.vesCountRow[m] == 4) {
            EXPECT_EQ(r.vesSlope[m], kHrtNoValue);
            EXPECT_EQ(r.vesOnset[m], kHrtNoValue);
        }
}

TEST_F(HrtTrends, FifteenVesUnderAMinimumOfSixteenGiveNoValueAndACountOfFifteen) {
    Beats b(3000);
    // Beats 600 to 1160, 40 apart, so none disturbs another; together they span about seven and a
    // half minutes and fit into one window.
    for (int i = 0; i < 15; ++i) b.Premature(600 + 40 * i);
    HRT2_TYPE& r = Install(Qualify(b).record);
    std::int32_t sv = 0, v = 0, ss[kHrtSums], vs[kHrtSums];
    QualifyPrematureBeats(&r, 0, 1L << 30, &sv, ss, &v, vs);
    ASSERT_EQ(v, 15);
    for (int minimum : {16, 15}) {
        SCOPED_TRACE(minimum);
        HrtMinCount = minimum;
        ComputeHrtTrends();
        int rows = 0;
        for (int m = 0; m < kHrtRows; ++m)
            if (r.vesCountRow[m] == 15) {
                ++rows;
                // A count equal to the minimum is enough: 15 gives values under 15 and none under
                // 16.
                EXPECT_EQ(r.vesSlope[m] == kHrtNoValue, minimum == 16) << m;
            }
        EXPECT_GT(rows, 0);
    }
}

TEST_F(HrtTrends, LfAndHfAreEighthsOfTheBandSumsClampedAndCarriedToTheEnd) {
    HRT2_TYPE& r = Install(Beats(3000).Record());
    // The spectra are filled in by hand below, so the flag is set by hand as well; without it LF
    // and HF stay at "no value".
    r.spectraComputed = true;
    // Rows 10 .. 59 computed: bins 22 .. 75 at 100 (LF 54 x 100 / 8 = 675), bins 102 .. 203
    // at 100 (HF 1,275, clamped to 1,200).
    for (int row = 10; row < 60; ++row) {
        std::uint16_t* bins = r.spectra.data() + row * kSpectrumBins;
        for (int b = 22; b <= 75; ++b) bins[b] = 100;
        for (int b = 102; b <= 203; ++b) bins[b] = 100;
        // A band one bin too wide would show at once: LF would be (5,400 + 700) / 8 = 762 and not
        // 675.
        bins[21] = bins[76] = bins[101] = bins[204] = 700;  // outside the bands
        // Bin 255 is no spectral value but marks the row as computed; ComputeHrtSpectra leaves the
        // same 1 there.
        bins[255] = 1;
    }
    ComputeHrtTrends();
    int written = 0;
    for (int m = 0; m < kHrtRows; ++m) {
        if (r.lf[m] == kHrtNoValue) continue;
        ++written;
        EXPECT_EQ(r.lf[m], 675) << m;
        EXPECT_EQ(r.hf[m], 1200) << m;
    }
    // 3,000 beats of 0.8 s: the walk (to beat 2,977) passes 39 minute boundaries, k runs
    // from -15 to 23, so LF goes to rows 10 (k <= 0) .. 33 and the last value is carried
    // over half the window (15 rows) to row 47. The slope rows' centre minute ends at
    // (297,700 - 112,500) / 7,500 = 24: rows 10 + 24 .. 10 + 38.
    EXPECT_EQ(written, 38);
    EXPECT_EQ(r.lf[10], 675);
    EXPECT_EQ(r.lf[47], 675);
    EXPECT_EQ(r.lf[48], kHrtNoValue);
    EXPECT_EQ(r.lf[9], kHrtNoValue);
    EXPECT_EQ(r.vesSlope[48], kHrtNoValue) << "no VES: the rows hold no value, carried or not";
    EXPECT_EQ(r.vesCountRow[48], 0);
    // A record whose spectra could not be computed keeps 60000.
    r.spectraComputed = false;
    ComputeHrtTrends();
    for (int m = 0; m < kHrtRows; ++m) ASSERT_EQ(r.lf[m], kHrtNoValue) << m;
}

TEST_F(HrtTrends, ARecordingShorterThanTheWindowAndTwoMinutesKeepsItsRows) {
    HRT2_TYPE& r = Install(Beats(31 * 75).Record());  // 31 minutes
    ComputeHrtTrends();
    // The record starts with zeros, so a 0 in place of the minimum count 1 shows that the rows
    // were never written.
    EXPECT_EQ(r.minCountRow[0], 0);
    EXPECT_EQ(r.lf[20], 0);
    // One minute less makes 29 minutes, and 29 + 2 is exactly the 31 recorded: 217,500 + 15,000 =
    // 232,500 units. Equality is enough.
    HrtWindowLength = 225000 - 7500;
    ComputeHrtTrends();
    EXPECT_EQ(r.minCountRow[0], 1);
}

TEST(HrtStepsTest, StepsKeepTheirBoundsAndWriteBackToTheDocument) {
    auto doc = std::make_unique<RECORD_DOC_TYPE>();
    // Only borrowed: the test owns the document and resets the pointer before it goes. The checks
    // use EXPECT, so a failed one still reaches that reset.
    RecordDoc = doc.get();
    struct Step {
        void (*step)();
        long window;
        int minimum;
        long windowAfter;
        int minimumAfter;
    };
    // The window moves by 225,000, or 30 minutes, between 30 minutes and 22 hours; the minimum
    // count moves by one between 1 and 40. Each step is tried once next to its limit and once on
    // it.
    const Step steps[] = {
        {WidenHrtWindow, 9675000, 5, 9900000, 5}, {WidenHrtWindow, 9900000, 5, 9900000, 5},
        {NarrowHrtWindow, 450000, 5, 225000, 5},  {NarrowHrtWindow, 225000, 5, 225000, 5},
        {RaiseHrtMinCount, 900000, 39, 900000, 40}, {RaiseHrtMinCount, 900000, 40, 900000, 40},
        {LowerHrtMinCount, 900000, 2, 900000, 1}, {LowerHrtMinCount, 900000, 1, 900000, 1},
    };
    for (const Step& s : steps) {
        HrtWindowLength = s.window;
        HrtMinCount = s.minimum;
        // Cleared first, so that the write-back is seen even where the step is refused and the
        // value does not change.
        doc->hrtWindowLength = 0;
        doc->hrtMinCount = 0;
        s.step();
        EXPECT_EQ(HrtWindowLength, s.windowAfter);
        EXPECT_EQ(HrtMinCount, s.minimumAfter);
        EXPECT_EQ(doc->hrtWindowLength, s.windowAfter) << "written back, refused or not";
        EXPECT_EQ(doc->hrtMinCount, s.minimumAfter);
    }
    RecordDoc = nullptr;
}

TEST(HrtSpectraTest, BandWeightsAndTheEditedRrWord) {
    // A 0.25 Hz RR sine lies in the HF band (bin 128, weight 300), one of 0.45 Hz (bin 230)
    // outside both bands: only leakage is left of it.
    int inBand = 0;
    // The order matters: the first pass leaves its peak in inBand, and the second is measured
    // against it.
    for (double f : {0.25, 0.45}) {
        SCOPED_TRACE(f);
        Beats b(30 * 75);
        double t = 0;
        for (HRTT2& e : b.list) {
            // The RR swings by 30 ms around 800 ms and is rounded to 4 ms units. t advances by the
            // rounded RR, so the sine is taken at the times the beats really have.
            const int rr4 = static_cast<int>(std::lround((0.8 + 0.03 * std::sin(2 * M_PI * f * t)) / 0.004));
            e.word = static_cast<std::uint16_t>(rr4);
            t += rr4 * 0.004;
        }
        // A bit above the RR, which stays near 200 here; it has to come through into the edited
        // word.
        b.list[500].word |= 0x0800;
        auto r = b.Record();
        r->spectra.assign(static_cast<std::size_t>(kSpectrumRows) * kSpectrumBins, 0);
        // Starts as true, so that the false expected below must come from the call.
        bool failed = true;
        EXPECT_EQ(ComputeHrtSpectra(r.get(), 0, &failed), kSpectrumScale);
        EXPECT_FALSE(failed);
        EXPECT_EQ(r->beats[500].edited, r->beats[500].word) << "unchanged RR, flags kept";
        int peak = 1;
        // Stops at 254, since bin 255 holds the mark of a computed row and not a value.
        for (int bin = 1; bin <= 254; ++bin)
            if (r->spectra[5 * kSpectrumBins + bin] > r->spectra[5 * kSpectrumBins + peak]) peak = bin;
        if (f < 0.3) {
            EXPECT_GE(peak, 126);
            EXPECT_LE(peak, 128);
            inBand = r->spectra[5 * kSpectrumBins + peak];
            EXPECT_GT(inBand, 200);
        } else {
            // What leaks into the bands must stay below a tenth of the peak of the sine inside the
            // HF band.
            EXPECT_LT(r->spectra[5 * kSpectrumBins + peak] * 10, inBand);
            for (int bin = 205; bin <= 254; ++bin) EXPECT_EQ(r->spectra[5 * kSpectrumBins + bin], 0) << bin;
        }
        EXPECT_EQ(r->spectra[5 * kSpectrumBins + 255], 1);
        EXPECT_EQ(r->spectra[5 * kSpectrumBins + 10], 0) << "below the LF band";
    }
}

// The record built from a result file, as command 2442 builds it.
class HrtBuild : public ::testing::Test {
protected:
    void SetUp() override {
        FreeHrt2();
        HrtWindowLength = kHrtOpeningWindow;
        HrtMinCount = kHrtOpeningMinCount;
        HrtStartTime = 0;
    }
    void TearDown() override { FreeHrt2(); }
    testsupport::ScratchDir dir_;
};

TEST_F(HrtBuild, BuildsOnceFreesTwiceAndFailsCleanOnADamagedFile) {
    // 150 minutes at 75 beats a minute.
    std::vector<BuiltBeat> beats(150 * 75);
    for (int c : {3000, 5000}) {
        beats[c].label = kV;
        // The RR is given in units of 8 ms here: 75 and 130 are the 150 and 260 that Premature
        // writes into the word.
        beats[c].rr = 75;
        beats[c + 1].rr = 130;
    }
    const std::string y = dir_.str() + "/T.Y00";
    BuildResultFile(y, beats);
    // The name set is that of the .X00 file, while the beats are read from the .Y00 beside it.
    HrtRecordName = dir_.str() + "/T.X00";
    ASSERT_EQ(ComputeHrt2(), 1);
    EXPECT_EQ(HrtComputed, 1);
    ASSERT_NE(HrtRecord, nullptr);
    EXPECT_EQ(HrtRecord->entryCount, 150 * 75);
    EXPECT_EQ(HrtRecord->vesCount, 2);
    EXPECT_EQ(HrtRecord->beats[3000].vesMark, 1);
    EXPECT_EQ(HrtRecord->beats[100].time, 101 * 100);
    // The two VES and their pauses add 10 units, 0.08 s in all, which vanishes in whole seconds.
    EXPECT_EQ(HrtRecordSeconds, 150 * 60);
    EXPECT_EQ(HrtSpectralScale, kSpectrumScale);
    EXPECT_EQ(HrtRecord->minCountRow[0], kHrtOpeningMinCount) << "150 minutes: the rows are computed";
    EXPECT_EQ(ComputeHrt2(), 0) << "already built";
    EXPECT_EQ(FreeHrt2(), 1);
    EXPECT_EQ(HrtRecord, nullptr);
    EXPECT_EQ(HrtComputed, 0);
    // Freeing with no record present also returns 1, which SetUp and TearDown rely on.
    EXPECT_EQ(FreeHrt2(), 1);

    // A beat list that does not lie in the file: nothing is kept.
    auto bytes = ReadFileBytes(y);
    bytes[5] = 0xFF;
    bytes[8] = 0x7F;
    testsupport::WriteWholeFile(y, std::string(bytes.begin(), bytes.end()));
    // An existing record also gives 0, so the two checks that follow are needed to tell this
    // failure from that case.
    EXPECT_EQ(ComputeHrt2(), 0);
    EXPECT_EQ(HrtComputed, 0);
    EXPECT_EQ(HrtRecord, nullptr);
}

}  // namespace
