// The window's event pump: one pass over every pending window event.
#pragma once

#include <chrono>

namespace zanthe::ui {

class EventPump {
public:
    // Handles every pending window event (input, timers, repaints) and
    // returns.
    void Pass();

    // Whether a pass is worth making now. A search asks for one some twenty
    // thousand times a second; a pass every few milliseconds answers a click
    // or the close box without a noticeable delay and draws the working
    // display faster than a screen refreshes, while passes in between would
    // only cost the search its time.
    bool PassDue() const { return Clock::now() - lastPass_ >= kInterval; }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{4};

    Clock::time_point lastPass_{};
};

}  // namespace zanthe::ui
