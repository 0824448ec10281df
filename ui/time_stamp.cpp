#include "ui/time_stamp.h"

#include <QDateTime>

namespace zanthe::ui {

namespace {

constexpr long kNsPerSecond = 1'000'000'000;

}  // namespace

// Twice the coarse clock's resolution, for safety.
TimeStamps::TimeStamps() {
    timespec resolution{};
    clock_getres(CLOCK_REALTIME_COARSE, &resolution);
    coarseLagNs_ = 2 * (resolution.tv_sec * kNsPerSecond + resolution.tv_nsec);
}

// The exact time lies between the coarse reading and the coarse reading
// plus the lag: if both ends lie in the second of the text, so does it.
// Date and time come from one reading of the exact clock, so that a stamp
// taken at midnight never pairs one day's date with the next day's time;
// the local time moves to its next second together with the clock.
const QString& TimeStamps::Now() {
    timespec coarse{};
    clock_gettime(CLOCK_REALTIME_COARSE, &coarse);
    if (coarse.tv_sec == second_ && coarse.tv_nsec < kNsPerSecond - coarseLagNs_) return text_;
    const QDateTime now = QDateTime::currentDateTime();
    const std::time_t second = static_cast<std::time_t>(now.toSecsSinceEpoch());
    if (second != second_) {
        text_ = now.toString("MM-dd-yyyy    hh:mm:ss");
        second_ = second;
    }
    return text_;
}

}  // namespace zanthe::ui
