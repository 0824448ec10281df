// SIGINT, SIGTERM and SIGHUP ask a headless run to stop. They are blocked in
// every thread and taken by one thread of their own with sigtimedwait, so no
// code runs inside a signal handler; the run polls StopSignal() where the
// search pumps its events and while it waits for its threads, and the search
// reads Stopping() in its innermost loops. A second stop signal ends the
// process at once, with 128 plus its number.
#pragma once

#include <atomic>
#include <thread>

namespace zanthe::driver {

class StopSignals {
public:
    // Must be made before any other thread starts, so that all inherit the
    // blocked signals.
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The number of the first stop signal received; 0 while there is none.
    static int StopSignal() { return received_.load(std::memory_order_relaxed); }
    // Set with the first stop signal, for SearchHooks::StopFlag.
    static const std::atomic<bool>* Stopping() { return &stopping_; }

private:
    static inline std::atomic<int> received_{0};
    static inline std::atomic<bool> stopping_{false};
    std::atomic<bool> quit_{false};
    std::thread waiter_;
};

}  // namespace zanthe::driver
