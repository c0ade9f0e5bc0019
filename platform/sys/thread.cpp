// Threads, events and the per-thread id.
#include "platform/sys/thread.h"

#include <chrono>
#include <system_error>

namespace sys {

uint64_t CurrentThreadId() {
    static std::atomic<uint64_t> next{1};
    thread_local const uint64_t id = next.fetch_add(1, std::memory_order_relaxed);
    return id;
}

Thread::~Thread() { Join(); }

bool Thread::Start(std::function<void()> fn) {
    if (thread_.joinable() || !fn) return false;
    running_.store(true, std::memory_order_release);
    id_.store(0, std::memory_order_release);
    try {
        thread_ = std::thread([this, fn = std::move(fn)] {
            id_.store(CurrentThreadId(), std::memory_order_release);
            struct Done {
                std::atomic<bool>& flag;
                ~Done() { flag.store(false, std::memory_order_release); }
            } done{running_};
            fn();
        });
    } catch (const std::system_error&) {
        running_.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

void Thread::Join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void Event::Set() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signalled_ = true;
    }
    // Every waiter wakes and re-tests; for an auto-reset event the first one to get the mutex takes
    // the signal. Waking only one could hand the signal to a waiter that is just timing out.
    cond_.notify_all();
}

void Event::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = false;
}

bool Event::Wait(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto ready = [this] { return signalled_; };
    if (timeoutMs == kInfinite) {
        cond_.wait(lock, ready);
    } else if (!cond_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
        return false;
    }
    if (!manual_) signalled_ = false;
    return true;
}

bool Event::IsSet() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return signalled_;
}

} // namespace sys
