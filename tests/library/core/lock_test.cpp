// The library lock: recursion, exclusion, first-come-first-served hand-over, the timed wait that
// gives up, and public functions written with CallLocked.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "library/core/lock.h"
#include "log_capture.h"
#include "wait_until.h"

namespace {

using namespace std::chrono_literals;

// Waits (up to a generous limit) until the lock shows n queued threads.
bool WaitForWaiters(int n) {
    // The count must equal n exactly, so this returns true only once the expected number of
    // threads have actually queued; the tests use it before they release or set a flag, so they
    // know which threads are waiting.
    return WaitUntil([n] { return LibraryLockWaiterCount() == n; });
}

// EnterLibraryLockTimed reads it through EndFlagSet. It is atomic because the test thread sets it
// while another thread's timed wait may be reading it.
std::atomic<bool> g_endFlag{false};
bool EndFlagSet() {
    return g_endFlag.load();
}

int Add(int a, int b) {
    return a + b;
}
// Under CallLocked the worker runs at depth 1. Through Nested it runs at depth 2, so Nested(10)
// gives 10 + 2 = 12.
int PlusDepth(int a) {
    return a + LibraryLockDepth();
}
int Nested(int a) {
    return CallLocked(PlusDepth, a);
}
// Drives CallLocked's exception path for an int result, which the test expects to become -1.
int Throws(int) {
    throw std::runtime_error("boom");
}
// Throws a non-standard exception from a pointer-returning worker, which the test expects to
// become nullptr.
const char* ThrowsForPointer() {
    throw 5;
}

} // namespace

TEST(Lock, RecursiveForTheOwnerExclusiveForOthers) {
    EnterLibraryLock();
    EnterLibraryLock();
    EXPECT_EQ(LibraryLockDepth(), 2);
    std::atomic<bool> entered{false};
    std::thread other([&] {
        EnterLibraryLock();
        entered = true;
        LeaveLibraryLock();
    });
    // The other thread must be queued before the first leave; otherwise the test could not show
    // that dropping one of two levels keeps it out.
    ASSERT_TRUE(WaitForWaiters(1));
    LeaveLibraryLock();
    // At depth 1 the owner still holds the lock, so the queued thread must stay out for the whole
    // 20 ms.
    EXPECT_TRUE(HoldsThroughout([&] { return !entered; }, 20ms)) << "one level is still held";
    LeaveLibraryLock();
    other.join();
    EXPECT_TRUE(entered);
    EXPECT_EQ(LibraryLockDepth(), 0);
    EXPECT_FALSE(LibraryLockHeldByCurrentThread());
}

TEST(Lock, LeaveByAThreadThatDoesNotHoldItChangesNothing) {
    EnterLibraryLock();
    // The stranger never entered, so its leave must not drop the owner's level or hand the lock to
    // anyone.
    std::thread stranger([] { LeaveLibraryLock(); });
    stranger.join();
    EXPECT_TRUE(LibraryLockHeldByCurrentThread());
    EXPECT_EQ(LibraryLockDepth(), 1);
    LeaveLibraryLock();
    LeaveLibraryLock(); // an extra leave on a free lock is harmless
    EnterLibraryLock();
    // A depth of 1 after a fresh enter shows that the surplus leave did not push the depth below
    // zero.
    EXPECT_EQ(LibraryLockDepth(), 1);
    LeaveLibraryLock();
}

TEST(Lock, WaitersAreServedInArrivalOrder) {
    // Twenty rounds give a race in the hand-over more chances to show up as a wrong order.
    for (int round = 0; round < 20; ++round) {
        std::vector<char> order; // written under the library lock only
        EnterLibraryLock();
        std::vector<std::thread> threads;
        const char names[] = {'B', 'C', 'D'};
        for (int i = 0; i < 3; ++i) {
            threads.emplace_back([&order, name = names[i]] {
                EnterLibraryLock();
                order.push_back(name);
                // Gives the newcomer a chance to arrive while the queue is served (it must queue
                // behind whenever it comes).
                std::this_thread::sleep_for(2ms);
                LeaveLibraryLock();
            });
            // Each thread is started only after the previous one has queued, so the arrival order
            // is B, C, D for certain.
            ASSERT_TRUE(WaitForWaiters(i + 1));
        }
        LeaveLibraryLock();
        // A newcomer right after the release queues behind the waiters although the lock may be free.
        threads.emplace_back([&order] {
            EnterLibraryLock();
            order.push_back('E');
            LeaveLibraryLock();
        });
        for (auto& t : threads)
            t.join();
        // E may arrive while the lock is momentarily free, yet it must come last, so every round
        // must read "BCDE".
        EXPECT_EQ(std::string(order.begin(), order.end()), "BCDE") << "round " << round;
    }
    EXPECT_EQ(LibraryLockWaiterCount(), 0);
}

TEST(Lock, TimedWaiterGivesUpAndLeavesNoQueueEntry) {
    for (int round = 0; round < 200; ++round) {
        g_endFlag = false;
        EnterLibraryLock();
        std::atomic<int> pumpResult{1};
        std::atomic<bool> gameEntered{false};
        std::thread pump([&] {
            // EnterLibraryLockTimed returns 0 when it took the lock and -1 when it gave up; only a
            // 0 leaves a level that must be released.
            pumpResult = EnterLibraryLockTimed(EndFlagSet, 5);
            if (pumpResult == 0) LeaveLibraryLock();
        });
        ASSERT_TRUE(WaitForWaiters(1));
        std::thread game([&] {
            EnterLibraryLock();
            gameEntered = true;
            LeaveLibraryLock();
        });
        ASSERT_TRUE(WaitForWaiters(2));
        // The end flag and the release come together; the pump is at the head.
        g_endFlag = true;
        // Odd rounds also call WakeLibraryLockWaiters before the release, so the give-up is
        // checked both with and without an explicit wake.
        if (round % 2) WakeLibraryLockWaiters();
        LeaveLibraryLock();
        pump.join();
        game.join();
        // The game thread must get in even when the pump at the head gives up, so the hand-over
        // has to pass to the next waiter.
        EXPECT_TRUE(gameEntered);
        EXPECT_EQ(LibraryLockWaiterCount(), 0);
        // The flag and the release race, so either outcome is valid: the pump took the lock (0) or
        // gave up (-1), never anything else.
        if (pumpResult != 0) {
            EXPECT_EQ(pumpResult, -1);
        }
    }
    // Set before the call: no queueing at all, while another thread holds the lock.
    g_endFlag = true;
    std::atomic<bool> held{false}, lateDone{false};
    std::thread holder([&] {
        EnterLibraryLock();
        held = true;
        // The holder keeps the lock until the late thread has finished, so the late call always
        // meets a held lock.
        WaitUntil([&] { return lateDone.load(); });
        LeaveLibraryLock();
    });
    EXPECT_TRUE(WaitUntil([&] { return held.load(); }));
    std::thread late([&] {
        // With the flag already set, the call returns -1 at once despite its 1000 argument and
        // leaves the queue empty.
        EXPECT_EQ(EnterLibraryLockTimed(EndFlagSet, 1000), -1);
        EXPECT_EQ(LibraryLockWaiterCount(), 0);
        lateDone = true;
    });
    late.join();
    holder.join();
    g_endFlag = false;
}

TEST(Lock, TimedWaiterBehindTheHeadGivesUpWithoutDisturbingIt) {
    g_endFlag = false;
    EnterLibraryLock();
    std::atomic<bool> headEntered{false};
    std::thread head([&] {
        EnterLibraryLock();
        headEntered = true;
        LeaveLibraryLock();
    });
    ASSERT_TRUE(WaitForWaiters(1));
    std::atomic<int> pumpResult{1};
    std::thread pump([&] { pumpResult = EnterLibraryLockTimed(EndFlagSet, 2); });
    ASSERT_TRUE(WaitForWaiters(2));
    g_endFlag = true;
    // The count falling from 2 to 1 shows that the pump removed its own entry while the head was
    // still waiting.
    ASSERT_TRUE(WaitForWaiters(1));
    pump.join();
    EXPECT_EQ(pumpResult, -1);
    // Main still holds the lock, so the pump's give-up must not have let the head in.
    EXPECT_FALSE(headEntered);
    LeaveLibraryLock();
    head.join();
    EXPECT_TRUE(headEntered);
    g_endFlag = false;
}

TEST(Lock, TimedEntryTakesAFreeLockAndRecurses) {
    g_endFlag = false;
    // A free lock is taken at once; a second timed entry by the owner recurses and also returns 0.
    EXPECT_EQ(EnterLibraryLockTimed(EndFlagSet), 0);
    EXPECT_EQ(EnterLibraryLockTimed(EndFlagSet), 0);
    EXPECT_EQ(LibraryLockDepth(), 2);
    LeaveLibraryLock();
    LeaveLibraryLock();
    EXPECT_FALSE(LibraryLockHeldByCurrentThread());
}

TEST(Lock, CallLockedRunsTheWorkerUnderTheLock) {
    EXPECT_EQ(CallLocked(Add, 2, 3), 5);
    EXPECT_EQ(CallLocked(Nested, 10), 12) << "a worker may call another public function";
    EXPECT_EQ(CallLocked([] { return LibraryLockHeldByCurrentThread(); }), true);

    LogCapture sink;
    // With log output off, the exception message reaches only the captured sink.
    SetLogOutputUnlocked(0);
    // The worker's exception is caught; its int result becomes -1 and the message "boom" is
    // logged.
    EXPECT_EQ(CallLocked(Throws, 1), -1);
    EXPECT_NE(sink.text().find("boom"), std::string::npos);
    EXPECT_EQ(CallLocked(ThrowsForPointer), nullptr);
    // Even after the two exceptions, the calling thread no longer holds the lock.
    EXPECT_FALSE(LibraryLockHeldByCurrentThread()) << "the lock is left after an exception";

    TearDownLibraryLock();
    EXPECT_EQ(CallLocked(Add, 1, 1), 2) << "usable again after tear-down";
}

// Eight threads each do 2000 increments, 16000 in all. The inside counter catches any two threads
// in the critical section at once, and every third pass nests a second scope, so recursion is
// exercised under contention.
TEST(Lock, ManyThreadsKeepExclusion) {
    int counter = 0; // guarded by the library lock only
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                LibraryLockScope scope;
                if (inside.fetch_add(1) != 0) overlap = true;
                if (i % 3 == 0) {
                    LibraryLockScope nested;
                    ++counter;
                } else {
                    ++counter;
                }
                inside.fetch_sub(1);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(overlap);
    EXPECT_EQ(counter, 16000);
    EXPECT_EQ(LibraryLockWaiterCount(), 0);
}
