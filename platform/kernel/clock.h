// Time: local date and time and a millisecond tick, from the real clock or from a clock
// that tests set and advance (SetTestClock / AdvanceTestClock / UseRealClock).
#pragma once

#include <cstdint>

namespace plat {

struct LocalTime {
    int year = 0;      // four digits
    int month = 0;     // 1-12
    int day = 0;       // 1-31
    int dayOfWeek = 0; // 0 = Sunday
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

LocalTime GetLocalTime();
// Milliseconds since an arbitrary start; wraps like a 32-bit counter.
std::uint32_t GetTickCount();

// From now on the clock stands at `time` with the tick at `tick` and moves only by AdvanceTestClock.
void SetTestClock(const LocalTime& time, std::uint32_t tick = 0);
void AdvanceTestClock(std::uint32_t milliseconds);
void UseRealClock();
bool IsTestClock();

// Sleeps for real, or, under the test clock, advances it (so waits in workers stay fast).
void Sleep(std::uint32_t milliseconds);

}  // namespace plat
