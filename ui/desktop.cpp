#include "ui/desktop.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

namespace zanthe::ui {

namespace {

QMessageBox::StandardButtons ButtonsOf(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::ok:
            return QMessageBox::Ok;
        case MessageButtons::yesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::yesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

}  // namespace

Answer QtDesktop::ShowMessage(QWidget& owner, const Message& message) {
    const QMessageBox::Icon icon =
        message.icon == MessageIcon::question ? QMessageBox::Question : QMessageBox::Information;
    QMessageBox box(icon, message.title, message.prompt, ButtonsOf(message.buttons), &owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.setDefaultButton(message.buttons == MessageButtons::ok ? QMessageBox::Ok : QMessageBox::Yes);
    if (!message.solutionText.isEmpty()) {
        auto* copy = new QAction("copy solution", &box);
        copy->setShortcut(QKeySequence::Copy);
        QObject::connect(copy, &QAction::triggered, &box,
                         [text = message.solutionText] { QGuiApplication::clipboard()->setText(text); });
        box.addAction(copy);
        box.setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    // Escape and the box's close button give No in a Yes/No box and Cancel
    // in a Yes/No/Cancel box.
    switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::yes;
        case QMessageBox::No:
            return Answer::no;
        case QMessageBox::Cancel:
            return Answer::cancel;
        default:
            return Answer::ok;
    }
}

// Nothing is kept from one start of the program to the next, so there is
// nothing to save or clean up: whatever is written to the standard streams
// goes out, and the process ends without running another handler.
void QtDesktop::EndProgram() {
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}

}  // namespace zanthe::ui
