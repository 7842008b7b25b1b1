// The ectopy rule chain of the beat decision, group by group in its order; each group has
// a lead test and a way of combining the two leads into a reason code.
//   RunRuleChain
#include <algorithm>
#include <cstdlib>

#include "holdrix/analysis/beats/decision_features.h"

namespace {

// Runs ten groups of tests on one beat and returns the code of the first group that fires, or 0.
// RULES wraps the prepared features and changes nothing; its small accessors feed the lead tests,
// and each group combines the two leads into a code. In most groups two passing leads are enough,
// while one passing lead out of two usable ones needs support from the other lead's area or from
// the timing. The codes also tell which leads and which patterns took part.
std::int64_t Abs(std::int64_t v) { return v < 0 ? -v : v; }

// Holds references into the caller's features and levels, so it must not outlive them. The
// accessors follow c and normal without a null test, so both must be set wherever a rule reads
// them.
struct RULES {
    const BEAT_FEATURES& f;
    const LEVEL_TABLE& lv;
    const std::uint16_t* limit;

    const LEAD_FEATURES& L(int l) const { return f.lead[l]; }
    int Width(int l) const { return L(l).c->qrsWidth; }
    int Pp(int l) const { return L(l).c->peakToPeak; }
    std::int64_t Area(int l) const { return L(l).c->totalArea; }
    std::int64_t PostAmp(int l) const { return L(l).c->postQrsAmplitude; }
    std::int64_t RefWidth(int l) const { return L(l).normal->average[kRefWidth]; }
    std::int64_t RefDuration(int l) const { return L(l).normal->average[kRefDuration]; }
    std::int64_t RefArea(int l) const { return L(l).normal->average[kRefArea]; }
    std::int64_t RefAbsArea(int l) const { return L(l).normal->average[kRefAbsArea]; }
    std::int64_t RefPostAmp(int l) const { return L(l).normal->average[kRefPostAmplitude]; }
    bool Both() const { return L(0).usable && L(1).usable; }
    // QRS duration / 2 above the normal reference by more than half of it.
    bool LongerByHalf(int l) const { return L(l).halfDuration - RefDuration(l) > RefDuration(l) / 2; }
    // The other lead's area far beyond its (small) normal area.
    bool OtherAreaLarge(int l) const {
        // The argument is the lead that passed; the opposite one is measured. A normal area of 80
        // needs more than 240, and a normal area of 100 or more fails outright.
        const int o = 1 - l;
        return Abs(Area(o)) > 3 * Abs(RefArea(o)) && Abs(RefArea(o)) < 100;
    }
    // Usability and earliness belong to the beat, while the missing filtered distance is tested on
    // the given lead.
    bool AtrialEarlyClear(int l) const { return f.atrialUsable && f.early && !L(l).filteredAtrial; }

    int Settled() const {
        if (f.flutter) return 0;
        // Reads the width of both leads even when one is not usable, so c must be set for both.
        for (int l = 0; l < 2; ++l)
            if (f.t0 - f.t1 <= 2 * Width(l)) return 0;
        if (!f.normalKnown || !f.dominant) return 0;
        for (int l = 0; l < 2; ++l)
            if (L(l).usable && Width(l) - RefWidth(l) > 6) return 0;
        return 101;
    }

    int WideAndEarly() const {
        if (!Both()) return 0;
        // Both leads have to meet every condition; one miss ends the group.
        for (int l = 0; l < 2; ++l)
            if (!(Width(l) > limit[1] && Pp(l) > lv[L800] && L(l).halfDuration > limit[2] && Width(l) - RefWidth(l) > 3 &&
                  f.t0 - f.t1 < 43))
                return 0;
        return 111;
    }

    int WideAfterVentricular() const {
        // One lead is enough here, provided the beat before it was V on that lead and no normal
        // template is known.
        for (int l = 0; l < 2; ++l)
            if (L(l).usable && (L(l).previous->labelWord & kLabelV) && !f.normalKnown && Pp(l) > lv[L800] &&
                L(l).c->valleyDepth < 5 && Width(l) > limit[1] && Width(l) - RefWidth(l) > 3 &&
                L(l).halfDuration > limit[2])
                return 112;
        return 0;
    }

    bool AreaTestA(int l) const {
        if (!L(l).ratioOff) return false;
        // The margin is half the normal absolute area plus 1, but at least 400: 1000 gives 501,
        // while 600 gives 301 and is raised to 400.
        const std::int64_t M = std::max<std::int64_t>(400, RefAbsArea(l) / 2 + 1);
        // The area has to point away from the normal one. For a positive normal area, a strongly
        // negative terminal area with a post-QRS amplitude of at least 11 also counts.
        if (RefArea(l) > 0) return Area(l) < -M || (L(l).c->terminalArea < -M && PostAmp(l) >= 11);
        if (RefArea(l) < 0) return Area(l) > M;
        return false;
    }
    bool AreaTestB(int l) const {
        // Test A needs ratioOff and this one needs it clear, so a lead can pass at most one of
        // them.
        if (L(l).ratioOff) return false;
        const float r = L(l).normalRatioMean;
        if (r >= 0.25f && r <= 4.0f) return false;
        const std::int64_t ref = RefArea(l);
        // Here the area keeps the normal sign but must be more than twice as large; the post-QRS
        // amplitude then has to lie beyond L200 on the opposite side.
        if (ref == 0 || (Area(l) > 0) != (ref > 0) || Abs(Area(l)) <= 2 * Abs(ref)) return false;
        return RefPostAmp(l) >= 0 ? PostAmp(l) < -lv[L200] : PostAmp(l) > lv[L200];
    }
    // Codes + 1 .. + 7 of one variant of the area group.
    int AreaVariant(int base, bool t1, bool t2) const {
        const bool u1 = L(0).usable, u2 = L(1).usable;
        if (u1 && u2) {
            if (t1 && t2) return base + 1;
            // One passing lead needs support. With base 120, lead 2 gives 124 when lead 1's area
            // is large and 125 on timing alone.
            for (int l = 0; l < 2; ++l) {
                const bool mine = l == 0 ? t1 && !t2 : t2 && !t1;
                if (!mine || Width(l) <= limit[0] || Pp(l) <= lv[L800]) continue;
                if (OtherAreaLarge(l)) return base + 2 + 2 * l;
                if (f.shortCoupled && f.atrialUsable) return base + 3 + 2 * l;
            }
            return 0;
        }
        if (u1 && t1 && AtrialEarlyClear(0) && Width(0) > limit[0]) return base + 6;
        if (u2 && t2 && AtrialEarlyClear(1) && Width(1) > limit[0]) return base + 7;
        return 0;
    }
    int AreaAgainstNormal() const {
        const bool a1 = AreaTestA(0), a2 = AreaTestA(1), b1 = AreaTestB(0), b2 = AreaTestB(1);
        // The order matters when lead 1 passes A and lead 2 passes B: with support for lead 1 the
        // result is 122 or 123, and otherwise the next variant gives 141.
        if (int r = AreaVariant(120, a1, a2)) return r;
        if (int r = AreaVariant(140, a1, b2)) return r;
        if (int r = AreaVariant(160, b1, a2)) return r;
        if (int r = AreaVariant(180, b1, b2)) return r;
        return 0;
    }

    int PostQrsPattern(int l) const {
        const std::int64_t a = PostAmp(l), r = RefPostAmp(l);
        if (Abs(r) < 5) return Abs(a) > 10 ? 1 : 0;
        // For a reference of 20, an amplitude of 31 gives 2 and -11 gives 3. The next line mirrors
        // this for negative references.
        if (r >= 5) return (a > r && a - r > r / 2) ? 2 : a < -10 ? 3 : 0;
        return (a < r && a - r < r / 2) ? 4 : a > 10 ? 5 : 0;
    }
    int WidePostQrsTest(int l) const {
        if (!L(l).usable) return 0;
        if (!(LongerByHalf(l) && L(l).halfDuration - RefDuration(l) > 3 && Pp(l) > lv[L500] &&
              Width(l) - RefWidth(l) > 3))
            return 0;
        return PostQrsPattern(l);
    }
    int WidePostQrs() const {
        const int p1 = WidePostQrsTest(0), p2 = WidePostQrsTest(1);
        if (Both()) {
            // Lead 1 supplies the tens and lead 2 the units, so patterns 2 and 3 give 223. A lead
            // that did not take part leaves a 0.
            if (p1 && p2) return 200 + 10 * p1 + p2;
            if (p1 && ((AtrialEarlyClear(0) && Width(0) > limit[0]) || OtherAreaLarge(0))) return 200 + 10 * p1;
            if (p2 && ((AtrialEarlyClear(1) && Width(1) > limit[0]) || OtherAreaLarge(1))) return 200 + p2;
            return 0;
        }
        if (p1 && Width(0) > limit[0]) return 200 + 10 * p1;
        if (p2 && Width(1) > limit[0]) return 200 + p2;
        return 0;
    }

    int WaveSumTest(int l) const {
        if (!L(l).usable) return 0;
        const BEAT_CONTEXT& c = *L(l).c;
        if (!(LongerByHalf(l) && L(l).halfDuration - RefDuration(l) > 3 && Pp(l) > lv[L500] &&
              c.initialWidth + c.mainWidth + c.terminalWidth > limit[1]))
            return 0;
        // The first kind that fits is returned, so a beat that also meets a later kind is reported
        // under the earlier one.
        if (L(l).halfDuration > limit[3] && Area(l) > 600 && Width(l) > limit[1]) return 1;
        if (L(l).halfDuration > 2 * RefDuration(l) && L(l).halfDuration > limit[2] && Width(l) > limit[0]) return 2;
        if (f.atrialUsable && f.early && !L(0).filteredAtrial && !L(1).filteredAtrial) return 3;
        return 0;
    }
    int WideWaveSum() const {
        const int p1 = WaveSumTest(0), p2 = WaveSumTest(1);
        if (Both()) {
            if (p1 && p2) return 400 + 10 * p1 + p2;
            // Stricter than WidePostQrs, which accepts either support: here both timing and the
            // other lead's area are needed. The digit 9 stands for the lead that helped through
            // its area, so p1 = 2 gives 429 and p2 = 2 gives 492.
            if (p1 && AtrialEarlyClear(0) && OtherAreaLarge(0)) return 409 + 10 * p1;
            if (p2 && AtrialEarlyClear(1) && OtherAreaLarge(1)) return 490 + p2;
            return 0;
        }
        if (L(1).usable && p2 && AtrialEarlyClear(1)) return 400 + p2;
        if (L(0).usable && p1 && AtrialEarlyClear(0)) return 400 + 10 * p1;
        return 0;
    }

    int RecentClassTest(int l) const {
        if (!L(l).usable) return 0;
        const BEAT_CONTEXT& c = *L(l).c;
        // The bar is twice the recent mean area, taken without sign: a mean of -300 asks for more
        // than 600.
        const std::int64_t twiceA = Abs(2 * L(l).recentClassArea);
        const bool large = Abs(Area(l)) > twiceA;
        const int cls = L(l).recentClass;
        // These recent classes lead to 5 or 6 and the remaining ones to 1, 2 or 3, so the digit
        // shows which branch matched.
        if (cls == 1 || cls == 3 || cls == 4) {
            if (Area(l) < 0 && large && PostAmp(l) > 10) return 5;
            if (c.morphologyClass == 2 && large && PostAmp(l) < -10) return 6;
            return 0;
        }
        if (c.morphologyClass == 1 && Area(l) < 0 && c.mainArea == 0 && large && PostAmp(l) > 10) return 1;
        if (c.morphologyClass == 2 && large && PostAmp(l) < -10) return 2;
        // The area test of a class-3 beat: its total area beyond twice the recent mean.
        if (c.morphologyClass == 3 && c.mainArea != 0 && large && PostAmp(l) > 10) return 3;
        return 0;
    }
    int RecentClassArea() const {
        const int p1 = RecentClassTest(0), p2 = RecentClassTest(1);
        if (Both()) {
            // With two usable leads, a filtered atrial distance on either one rules the group out,
            // so the checks below need not test it again.
            if (L(0).filteredAtrial || L(1).filteredAtrial) return 0;
            if (p1 && p2) return 300 + 10 * p1 + p2;
            if (p1 && f.atrialUsable && f.early && OtherAreaLarge(0)) return 309 + 10 * p1;
            if (p2 && f.atrialUsable && f.early && OtherAreaLarge(1)) return 390 + p2;
            return 0;
        }
        if (L(1).usable && p2 && AtrialEarlyClear(1)) return 300 + p2;
        if (L(0).usable && p1 && AtrialEarlyClear(0)) return 300 + 10 * p1;
        return 0;
    }

    // Codes base + 1 .. + 5: both; lead 1 with lead 2's area test; lead 2 likewise; lead 1
    // alone; lead 2 alone.
    template <typename Test, typename Side>
    int FiveCodes(int base, Test test, Side side) const {
        // The test runs on usable leads only. When both are usable, a single pass also needs the
        // side test on the other lead; when one is, its own test decides.
        const bool t1 = L(0).usable && test(0), t2 = L(1).usable && test(1);
        if (Both()) {
            if (t1 && t2) return base + 1;
            if (t1 && side(1)) return base + 2;
            if (t2 && side(0)) return base + 3;
            return 0;
        }
        if (t1) return base + 4;
        if (t2) return base + 5;
        return 0;
    }
    // The lead's area above twice its normal area, that being small.
    bool AreaTwiceSmallNormal(int l) const {
        // Unlike OtherAreaLarge, this measures the lead it is given and compares with the normal
        // absolute area: 90 asks for more than 180.
        return Abs(Area(l)) > 2 * RefAbsArea(l) && RefAbsArea(l) < 100;
    }
    int NoKnownTemplate() const {
        return FiveCodes(
            500,
            [&](int l) {
                // Negative probe results mean that neither an N nor a B template matched; the V
                // probe is not consulted.
                return L(l).codeN < 0 && L(l).codeB < 0 && f.shortCoupled && f.atrialUsable && Pp(l) > lv[L800] &&
                       L(l).halfDuration > limit[1] && LongerByHalf(l);
            },
            [&](int l) { return AreaTwiceSmallNormal(l); });
    }
    int WideLargeArea() const {
        return FiveCodes(
            550,
            [&](int l) {
                // A normal absolute area of 200 asks for more than 300.
                return f.shortCoupled && f.atrialUsable && L(l).halfDuration > limit[1] && LongerByHalf(l) &&
                       Width(l) > limit[0] && Pp(l) > lv[L500] &&
                       static_cast<double>(Abs(Area(l))) > 1.5 * static_cast<double>(RefAbsArea(l));
            },
            [&](int l) { return AreaTwiceSmallNormal(l); });
    }
    int CloseAndWide() const {
        return FiveCodes(
            600,
            [&](int l) {
                // Relies on the interval alone and does not need a usable atrial measurement.
                return f.t0 - f.t1 < 50 && L(l).halfDuration > limit[2] && LongerByHalf(l) && Width(l) > limit[0] &&
                       Pp(l) > lv[L800];
            },
            [&](int l) { return AreaTwiceSmallNormal(l); });
    }
};

}  // namespace

int RunRuleChain(const BEAT_FEATURES& f) {
    const RULES r{f, *f.levels, f.widthLimit};
    // Settled comes first so that a beat close to the normal reference leaves before any ectopy
    // group sees it. Since 0 means that a group did not fire, no group may use it as a code, and
    // reordering the calls changes the code of beats that fit several groups.
    if (int x = r.Settled()) return x;
    if (int x = r.WideAndEarly()) return x;
    if (int x = r.WideAfterVentricular()) return x;
    if (int x = r.AreaAgainstNormal()) return x;
    if (int x = r.WidePostQrs()) return x;
    if (int x = r.WideWaveSum()) return x;
    if (int x = r.RecentClassArea()) return x;
    if (int x = r.NoKnownTemplate()) return x;
    if (int x = r.WideLargeArea()) return x;
    if (int x = r.CloseAndWide()) return x;
    return 0;
}
