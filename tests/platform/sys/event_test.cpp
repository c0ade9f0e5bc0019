// Threads, manual- and auto-reset events with time-outs, the recursive critical section.
#include "platform/sys/clock.h"
#include "platform/sys/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>

#include "wait_until.h"

namespace {

// A waiter's limit that only a failing test reaches.
const uint32_t kLongWaitMs = uint32_t(kGenerousWait.count());

// Constructed with true and nothing else, the event starts unsignalled, so both the zero and the
// 30 ms waits time out and return false.
TEST(Event, ManualResetReleasesEveryWaiterUntilReset) {
    sys::Event ev(true);
    EXPECT_FALSE(ev.Wait(0));
    EXPECT_FALSE(ev.Wait(30)); // times out unsignalled

    std::atomic<int> woken{0};
    sys::Thread a, b;
    ASSERT_TRUE(a.Start([&] { woken += ev.Wait(kLongWaitMs) ? 1 : 0; }));
    ASSERT_TRUE(b.Start([&] { woken += ev.Wait(kLongWaitMs) ? 1 : 0; }));
    // For 20 ms no waiter may have got through, since nothing has signalled the event yet.
    EXPECT_TRUE(HoldsThroughout([&] { return woken.load() == 0; }, std::chrono::milliseconds(20)));
    // One Set releases both waiters at once, and the event stays signalled until Reset clears it.
    ev.Set();
    a.Join();
    b.Join();
    EXPECT_EQ(woken.load(), 2);
    EXPECT_TRUE(ev.IsSet()); // stays signalled
    EXPECT_TRUE(ev.Wait(0));
    ev.Reset();
    EXPECT_FALSE(ev.Wait(20));
}

// Each Set lets exactly one waiter through and clears the signal, so the count goes 0, then 1,
// then 2 after the second Set.
TEST(Event, AutoResetLetsOneWaiterThroughPerSignal) {
    sys::Event ev(false);
    std::atomic<int> woken{0};
    sys::Thread a, b;
    ASSERT_TRUE(a.Start([&] { woken += ev.Wait(kLongWaitMs) ? 1 : 0; }));
    ASSERT_TRUE(b.Start([&] { woken += ev.Wait(kLongWaitMs) ? 1 : 0; }));
    ev.Set();
    EXPECT_TRUE(WaitUntil([&] { return woken.load() == 1; }));
    // The signal was taken: the other waiter stays waiting.
    EXPECT_TRUE(HoldsThroughout([&] { return woken.load() == 1; }, std::chrono::milliseconds(20)));
    EXPECT_FALSE(ev.IsSet());
    ev.Set();
    a.Join();
    b.Join();
    EXPECT_EQ(woken.load(), 2);
    EXPECT_FALSE(ev.IsSet());

    // The second argument starts the event signalled; the first Wait(0) consumes that signal.
    sys::Event initial(false, true);
    EXPECT_TRUE(initial.Wait(0));
    EXPECT_FALSE(initial.Wait(0)); // the signal was taken
}

TEST(Event, SignalFromAnotherThreadEndsTimedWait) {
    for (bool manual : {true, false}) {
        sys::Event ev(manual);
        sys::Thread setter;
        // Taken before the setter starts, so that its sleep lies wholly within the wait's time.
        const uint32_t start = sys::MilliTime();
        ASSERT_TRUE(setter.Start([&] {
            sys::Sleep(30);
            ev.Set();
        }));
        EXPECT_TRUE(ev.Wait(sys::kInfinite)) << manual;
        // Because start was read before the setter's 30 ms sleep began, the infinite wait cannot
        // end sooner than 30 ms after it.
        EXPECT_GE(sys::MilliTime() - start, 30u);
        setter.Join();
        // After the wake a manual event is still set, while an auto event was cleared by the
        // waiter it released, so IsSet equals manual.
        EXPECT_EQ(ev.IsSet(), manual);
    }
}

TEST(Thread, RunningJoinAndIds) {
    sys::Event go(true);
    sys::Thread t;
    std::atomic<uint64_t> inner{0};
    // The thread blocks on go until the main thread sets it, so the second Start and the Running
    // check happen while the first function is still inside.
    ASSERT_TRUE(t.Start([&] {
        inner = sys::CurrentThreadId();
        go.Wait();
    }));
    EXPECT_FALSE(t.Start([] {})); // one function per thread
    EXPECT_TRUE(t.Running());
    go.Set();
    t.Join();
    EXPECT_FALSE(t.Running());
    EXPECT_FALSE(t.Joinable());
    // Id keeps its value after Join and equals what CurrentThreadId returned inside the thread.
    EXPECT_EQ(t.Id(), inner.load());
    EXPECT_NE(inner.load(), sys::CurrentThreadId());
    EXPECT_NE(sys::CurrentThreadId(), 0u);
    EXPECT_EQ(sys::CurrentThreadId(), sys::CurrentThreadId());
    t.Join(); // harmless again
}

// The owner enters twice and must leave twice; only after the second Leave can another thread's
// TryEnter succeed.
TEST(CriticalSection, RecursiveForOwnerExclusiveForOthers) {
    sys::CriticalSection cs;
    cs.Enter();
    EXPECT_TRUE(cs.TryEnter()); // the owner enters again
    std::atomic<int> otherGot{-1};
    sys::Thread t;
    ASSERT_TRUE(t.Start([&] {
        otherGot = cs.TryEnter() ? 1 : 0;
        // The thread leaves only if it got in, so a wrongly granted entry does not keep the
        // section held afterwards.
        if (otherGot == 1) cs.Leave();
    }));
    t.Join();
    EXPECT_EQ(otherGot.load(), 0);
    cs.Leave();
    cs.Leave();
    sys::Thread u;
    ASSERT_TRUE(u.Start([&] {
        otherGot = cs.TryEnter() ? 1 : 0;
        if (otherGot == 1) cs.Leave();
    }));
    u.Join();
    EXPECT_EQ(otherGot.load(), 1);
}

} // namespace
