// The window's event pump: one pass over every pending window event.
#pragma once

#include <time.h>

#include <chrono>

namespace zanthe::ui {

class EventPump {
public:
    // Handles every pending window event (input, timers, repaints) and
    // returns.
    void Pass();

    // Whether a pass is worth making now. A search asks for one up to two
    // hundred thousand times a second; a pass every 15 ms answers a click
    // or the close box without a noticeable delay, while passes in between
    // would only cost the search its time. Even reading the clock counts at
    // that rate, so the coarse monotonic clock serves: it is read without
    // going to the kernel and is exact to a few milliseconds, all that
    // this needs.
    bool PassDue() const { return CoarseNow() - lastPass_ >= kInterval; }

private:
    static constexpr std::chrono::milliseconds kInterval{15};

    static std::chrono::nanoseconds CoarseNow() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    }

    std::chrono::nanoseconds lastPass_{};
};

}  // namespace zanthe::ui
