/*
 * Checks the settable clock, a thread that starts suspended, and an auto-reset event, all in real
 * code without mocks.
 */
#include "platform/kernel/clock.h"
#include "platform/kernel/thread.h"

#include <gtest/gtest.h>

TEST(TestClock, StandsStillUntilAdvanced) {
    plat::SetTestClock({2026, 12, 31, 0, 23, 59, 59, 500}, 1000);
    EXPECT_EQ(plat::GetTickCount(), 1000u);
    plat::LocalTime t = plat::GetLocalTime();
    EXPECT_EQ(t.year, 2026);
    EXPECT_EQ(t.second, 59);
    // 600 ms past 23:59:59.500 is 00:00:00.100, so the date rolls into the next year while the
    // tick count goes from 1000 to 1600.
    plat::AdvanceTestClock(600);
    t = plat::GetLocalTime();
    EXPECT_EQ(t.year, 2027);
    EXPECT_EQ(t.month, 1);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.millisecond, 100);
    EXPECT_EQ(plat::GetTickCount(), 1600u);
    // The test clock outlasts this test's scope, so it is switched off here.
    plat::UseRealClock();
    EXPECT_FALSE(plat::IsTestClock());
}

TEST(Thread, StartsOnlyWhenResumedAndStopsOnCancel) {
    std::atomic<int> steps{0};
    plat::Event started;
    plat::Thread worker([&](plat::Thread& self) -> std::uint32_t {
        started.Set();
        while (!self.CancelRequested()) {
            ++steps;
            std::this_thread::yield();
        }
        return 7;
    });
    // Times out because the body, which sets the event first, has not run.
    EXPECT_FALSE(started.Wait(50));
    EXPECT_EQ(steps.load(), 0);
    worker.Resume();
    EXPECT_TRUE(started.Wait(5000));
    worker.RequestCancel();
    EXPECT_EQ(worker.Join(), 7u);
    EXPECT_TRUE(worker.Finished());
}

TEST(Event, AutoResetReleasesOneWait) {
    plat::Event e(false, true);
    // This wait consumes the initial signal, so the next one fails at once.
    EXPECT_TRUE(e.Wait(0));
    EXPECT_FALSE(e.Wait(0));
}
