/*
 * Handles Qt's pending events, then restarts the interval that PassDue measures.
 */
#include "ui/event_pump.h"

#include <QCoreApplication>

namespace zanthe::ui {

void EventPump::Pass() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    lastPass_ = CoarseNow();
}

}  // namespace zanthe::ui
