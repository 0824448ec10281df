#include "ui/time_stamp.h"

#include <QDateTime>

namespace zanthe::ui {

// Date and time come from one reading of the clock, so that a stamp taken
// at midnight never pairs one day's date with the next day's time. The
// local time moves to its next second together with the clock.
QString TimeStamps::Now() {
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    if (second != second_) {
        text_ = QDateTime::fromMSecsSinceEpoch(ms).toString("MM-dd-yyyy    hh:mm:ss");
        second_ = second;
    }
    return text_;
}

}  // namespace zanthe::ui
