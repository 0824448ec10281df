// SIGINT, SIGTERM and SIGHUP ask a headless run to stop. They are blocked in
// every thread and taken by one thread of their own with sigtimedwait, so no
// code runs inside a signal handler; the run polls StopSignal() where the
// search pumps its events and while it waits for its threads.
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

private:
    static inline std::atomic<int> received_{0};
    std::atomic<bool> quit_{false};
    std::thread waiter_;
};

}  // namespace zanthe::driver
