// Waiting in tests for what another thread or process brings about: the condition is polled until
// it holds or a generous deadline passes, never a fixed time slept and then expected. A busy machine
// only makes such a test slower, never wrong.
#pragma once

#include <chrono>
#include <thread>

// Long enough for a starved thread on a heavily loaded machine; spent in full only by a failing test.
inline constexpr std::chrono::milliseconds kGenerousWait{20000};

// Polls pred about every millisecond until it holds: true, or false when it still does not hold
// at the deadline.
template <class Pred>
bool WaitUntil(Pred&& pred, std::chrono::milliseconds limit = kGenerousWait) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (pred()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// For a check that something does not happen: true when pred holds throughout the window. On a
// slow machine the window sees less, so such a check can pass wrongly but never fail wrongly.
template <class Pred>
bool HoldsThroughout(Pred&& pred, std::chrono::milliseconds window) {
    const auto end = std::chrono::steady_clock::now() + window;
    do {
        if (!pred()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < end);
    return pred();
}
