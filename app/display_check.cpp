/*
 * Swaps in a message handler that queues Qt's messages in a file-wide list while QApplication is
 * constructed, then puts the earlier handler back and replays the queue through it in order.
 */
#include "app/display_check.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace zanthe::app {

namespace {

struct HeldMessage {
    QtMsgType type;
    // Copied, because the message context holds only a pointer to the characters.
    QByteArray category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> heldMessages;

// Qt's verdict when it could open none of the window system's platforms.
bool IsNoPlatform(const QString& text) {
    return text.contains(QLatin1String("no Qt platform plugin could be initialized"));
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg && IsNoPlatform(text)) {
        std::fprintf(stderr, "%s\n", kNoDisplayMessage);
        std::fflush(stderr);
        // Skips exit handlers and static destructors, as QApplication is still half built here;
        // stdio may go unflushed too, hence the fflush before it.
        std::_Exit(EXIT_FAILURE);
    }
    if (type == QtFatalMsg) {  // any other failure ends the program as Qt would have it
        previousHandler(type, context, text);
        return;
    }
    heldMessages.push_back({type, QByteArray(context.category), text});
}

}  // namespace

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv) {
    previousHandler = qInstallMessageHandler(HoldMessage);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previousHandler);
    // Only the category was kept from each context, so file, line and function are passed as null
    // and 0.
    for (const HeldMessage& m : heldMessages)
        previousHandler(m.type, QMessageLogContext(nullptr, 0, nullptr, m.category.constData()), m.text);
    heldMessages.clear();
    return application;
}

}  // namespace zanthe::app
