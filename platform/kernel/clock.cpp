/*
 * Serves local time and a millisecond tick from the system's clocks or, once a test has set them,
 * from two stored values. A flag picks the source; it and both values share one non-recursive
 * mutex, which the public functions take for themselves, so none may be called with it held. A
 * test date is stored as milliseconds and turned back into calendar fields at each reading.
 */
#include "platform/kernel/clock.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

namespace plat {
namespace {

std::mutex g_mutex;
bool g_test = false;
std::int64_t g_testEpochMs = 0;  // test clock: local time as milliseconds since 1970 (no zone)
std::uint32_t g_testTick = 0;

// Days from 1970-01-01, negative before it. Years start in March so that the leap day comes last:
// 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 -
// 719468 = 0.
std::int64_t DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

LocalTime FromTm(const std::tm& tm, std::int64_t ms) {
    LocalTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.dayOfWeek = tm.tm_wday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.millisecond = static_cast<int>(ms % 1000);
    return t;
}

}  // namespace

LocalTime GetLocalTime() {
    std::int64_t ms;
    std::tm tm{};
    bool test;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        test = g_test;
        ms = g_testEpochMs;
    }
    if (!test) {
        auto now = std::chrono::system_clock::now();
        ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    }
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    // The test clock holds local time already; the real clock is turned into local time.
    if (test)
        gmtime_r(&seconds, &tm);
    else
        localtime_r(&seconds, &tm);
    return FromTm(tm, ms);
}

std::uint32_t GetTickCount() {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_test) return g_testTick;
    }
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so the tick restarts at 0 about every 49.7 days.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SetTestClock(const LocalTime& time, std::uint32_t tick) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_test = true;
    // The weekday passed in is ignored; GetLocalTime derives it from the date.
    g_testEpochMs = (DaysFromCivil(time.year, time.month, time.day) * 86400 + time.hour * 3600 +
                     time.minute * 60 + time.second) * 1000 + time.millisecond;
    g_testTick = tick;
}

void AdvanceTestClock(std::uint32_t milliseconds) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Date and tick advance together, but only the 32-bit tick wraps.
    g_testEpochMs += milliseconds;
    g_testTick += milliseconds;
}

void UseRealClock() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_test = false;
}

bool IsTestClock() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_test;
}

void Sleep(std::uint32_t milliseconds) {
    if (IsTestClock()) {
        AdvanceTestClock(milliseconds);
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace plat
