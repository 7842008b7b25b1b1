// The two handler tables of the dispatcher: every id the menu and the internal commands take
// reaches exactly one handler, with the gates it is checked against, and no other id does; the
// ids that belong to the plain views, the report sections and the record roads stay out of them.
// (That the record gate ends a command without a record is the dispatcher test's matter.)
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "holdrix/frame/command_dispatcher.h"

namespace dispatchtest {
namespace {

struct TAKEN {
    int id;
    unsigned gates;
};

constexpr unsigned R = kNeedsRecord;
constexpr unsigned T = kNeedsThirdChannel;

std::vector<TAKEN> Ids(std::initializer_list<TAKEN> listed, std::initializer_list<std::pair<int, int>> ranges = {},
                       std::initializer_list<int> except = {}) {
    std::vector<TAKEN> all(listed);
    for (auto [first, last] : ranges)
        for (int id = first; id <= last; ++id)
            if (std::find(except.begin(), except.end(), id) == except.end()) all.push_back({id, kNoGate});
    return all;
}

const std::vector<TAKEN> kMenuIds = Ids({
    {4010, 0}, {4012, 0}, {4013, R}, {4014, R}, {4015, R}, {4020, R}, {4030, 0}, {4031, 0}, {4032, 0}, {4033, 0},
    {4034, 0}, {4039, 0}, {4042, R}, {4043, 0}, {4048, 0}, {4049, 0}, {4052, 0}, {4060, 0}, {4062, 0}, {4063, 0},
    {4064, 0}, {4065, 0}, {4066, 0}, {4070, 0}, {4085, 0}, {4086, 0}, {4087, 0}, {4093, 0}, {4094, 0}, {4095, 0},
    {4096, R}, {4097, R}, {4109, 0}, {4110, 0}, {4114, 0}, {4119, 0}, {4120, 0}, {4133, 0}, {4134, 0}, {4138, 0},
    {4140, 0}, {4998, R},
});

const std::vector<TAKEN> kInternalIds = Ids(
    {
        {2346, 0}, {2347, 0}, {2348, 0}, {2349, 0}, {2350, 0}, {2357, 0}, {2358, 0}, {2360, 0}, {2362, 0}, {2364, 0},
        {2365, 0}, {2366, 0}, {2367, 0}, {2369, 0}, {2380, 0}, {2381, 0}, {2382, T}, {2383, 0}, {2384, 0}, {2385, 0},
        {2386, 0}, {2387, 0}, {2388, 0}, {2389, 0}, {2390, 0}, {2394, 0}, {2395, 0}, {2396, 0}, {2398, 0}, {2399, 0},
        {2421, 0}, {2422, 0}, {2426, 0}, {2427, 0}, {2428, 0}, {2429, 0}, {2430, 0}, {2431, R}, {2432, 0}, {2433, 0},
        {2434, 0}, {2435, R}, {2436, 0}, {2437, 0}, {2438, T}, {2439, 0}, {2440, 0}, {2441, 0}, {2442, R}, {2443, 0},
        {2444, 0}, {2445, 0}, {2446, 0}, {2447, 0}, {2448, 0}, {2449, 0}, {2450, 0}, {2451, 0}, {2452, 0}, {2453, 0},
        {2454, 0}, {2455, 0}, {2456, 0}, {2457, 0}, {2458, 0}, {2459, 0}, {2460, 0}, {2461, 0}, {2462, 0}, {2463, 0},
        {2464, 0}, {2465, 0}, {2466, 0}, {2467, 0}, {2468, 0}, {2469, 0}, {2485, 0}, {2486, 0}, {2487, 0}, {2488, 0},
        {2489, 0}, {2491, 0}, {2492, 0}, {4073, 0}, {4074, 0}, {4075, 0}, {4079, 0}, {4116, 0}, {4117, 0}, {4118, 0},
        {9003, 0}, {9006, 0}, {9007, 0},
    },
    {{2370, 2377}, {2400, 2420}, {2470, 2484}}, {2376});

// Ids that other roads of the dispatcher take before or after the two tables.
const int kOtherRoads[] = {
    4098, 4099, 4100, 4101, 4102, 4104, 4105, 4106, 4107, 4108, 4121, 4123, 4126, 4127, 4128, 4136,  // plain views
    4035, 4036, 4037, 4038, 4130, 4131, 4132, 4135, 4137,                                            // report sections
    4090, 4091, 4092, 2423, 2490,                                                                    // record roads
};

void ExpectTakesExactly(std::span<const COMMAND_ENTRY> table, const std::vector<TAKEN>& ids, const char* name) {
    long covered = 0;
    for (const COMMAND_ENTRY& e : table) covered += e.last - e.first + 1;
    EXPECT_EQ(covered, static_cast<long>(ids.size())) << name << " takes ids it did not take before";
    for (const TAKEN& t : ids) {
        const COMMAND_ENTRY* e = FindCommandEntry(table, t.id);
        ASSERT_NE(e, nullptr) << name << ": id " << t.id << " reaches no handler";
        EXPECT_EQ(e->gates, t.gates) << name << ": id " << t.id;
    }
}

TEST(CommandTableTest, EveryMenuAndInternalIdReachesOneHandlerWithItsGates) {
    ExpectTakesExactly(MenuCommandTable(), kMenuIds, "menu table");
    ExpectTakesExactly(InternalCommandTable(), kInternalIds, "internal table");
    // The menu table is asked first: an internal id there would never reach its own handler.
    for (const TAKEN& t : kInternalIds) EXPECT_EQ(FindCommandEntry(MenuCommandTable(), t.id), nullptr) << t.id;
    for (int id : kOtherRoads) {
        EXPECT_EQ(FindCommandEntry(MenuCommandTable(), id), nullptr) << id;
        EXPECT_EQ(FindCommandEntry(InternalCommandTable(), id), nullptr) << id;
    }
}

}  // namespace
}  // namespace dispatchtest
