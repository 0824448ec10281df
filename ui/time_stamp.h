// The start and stop time stamps.
#pragma once

#include <QString>
#include <ctime>

namespace zanthe::ui {

// The current date and time as "mm-dd-yyyy    hh:mm:ss" (24-hour clock),
// 22 characters. The solution step writes the stop time at every solution,
// up to some half a million times a second in a complete count, where
// making the text (the local time, then its digits) would cost more than
// finding the solution, and even a reading of the exact clock counts. So
// the text is made again only when its second has changed, and the exact
// clock is read only when the coarse one (read without going to the
// kernel, and behind by less than its resolution) cannot tell that the
// second is still the same.
class TimeStamps {
public:
    TimeStamps();
    const QString& Now();

private:
    std::time_t second_ = -1;  // of text_
    long coarseLagNs_;         // the most the coarse clock is behind
    QString text_;
};

}  // namespace zanthe::ui
