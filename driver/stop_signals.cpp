#include "driver/stop_signals.h"

#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <ctime>

namespace zanthe::driver {

namespace {

sigset_t StopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

StopSignals::StopSignals() {
    const sigset_t set = StopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    waiter_ = std::thread([this, set] {
        // Wakes up ten times a second to see whether the run is over.
        const timespec tick{0, 100'000'000};
        while (!quit_.load()) {
            const int signal = sigtimedwait(&set, nullptr, &tick);
            if (signal > 0) {
                int none = 0;
                // The run may be busy writing its output and checkpoint; those
                // are kept whole at every moment, as after SIGKILL.
                if (!received_.compare_exchange_strong(none, signal)) std::_Exit(128 + signal);
                stopping_ = true;
            }
        }
    });
}

StopSignals::~StopSignals() {
    quit_ = true;
    waiter_.join();
}

}  // namespace zanthe::driver
