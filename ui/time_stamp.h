// The start and stop time stamps.
#pragma once

#include <QString>
#include <QtGlobal>

namespace zanthe::ui {

// The current date and time as "mm-dd-yyyy    hh:mm:ss" (24-hour clock),
// 22 characters. The solution step writes the stop time at every solution,
// up to some half a million times a second in a complete count, and making
// the text (the local time, then its digits) would cost more than finding
// the solution; so the clock is read at every call and the text is made
// again only when its second has changed.
class TimeStamps {
public:
    QString Now();

private:
    qint64 second_ = -1;  // since the epoch, of text_
    QString text_;
};

}  // namespace zanthe::ui
