// The start and stop time stamps.
#pragma once

#include <QString>

namespace zanthe::ui {

// The current date and time as "mm-dd-yyyy    hh:mm:ss" (24-hour clock),
// 22 characters.
QString TimeStampText();

}  // namespace zanthe::ui
