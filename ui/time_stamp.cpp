#include "ui/time_stamp.h"

#include <QDateTime>

namespace zanthe::ui {

// Date and time come from one reading of the clock, so that a stamp taken
// at midnight never pairs one day's date with the next day's time.
QString TimeStampText() { return QDateTime::currentDateTime().toString("MM-dd-yyyy    hh:mm:ss"); }

}  // namespace zanthe::ui
