#include "ui/forced_close.h"

#include <fcntl.h>
#include <unistd.h>

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>

namespace zanthe::ui {

namespace {

constexpr std::array kForcingSignals{SIGTERM, SIGHUP, SIGINT};

// Both ends of the pipe; the handler writes into signalPipe[1].
std::array<int, 2> signalPipe{-1, -1};

extern "C" void OnForcingSignal(int) {
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

ForcedCloses::ForcedCloses(QObject* parent) : QObject(parent) {
    if (pipe2(signalPipe.data(), O_CLOEXEC | O_NONBLOCK) == 0) {
        notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &ForcedCloses::ReadSignals);
        struct sigaction action {};
        action.sa_handler = OnForcingSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signal : kForcingSignals) sigaction(signal, &action, nullptr);
    }
#if QT_CONFIG(sessionmanager)
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { emit closeForced(kUnloadSessionEnd); });
#endif
    qGuiApp->installEventFilter(this);
}

// The program itself never asks Qt to quit (it ends at once instead), so a
// request to quit comes from outside: the session manager's "die".
bool ForcedCloses::eventFilter(QObject* watched, QEvent* event) {
    if (watched != qGuiApp || event->type() != QEvent::Quit) return false;
    emit closeForced(kUnloadSessionEnd);
    return true;
}

ForcedCloses::~ForcedCloses() {
    if (notifier_ == nullptr) return;
    for (int signal : kForcingSignals) std::signal(signal, SIG_DFL);
    close(signalPipe[0]);
    close(signalPipe[1]);
    signalPipe = {-1, -1};
}

void ForcedCloses::ReadSignals() {
    std::array<char, 64> bytes;
    while (read(signalPipe[0], bytes.data(), bytes.size()) > 0) {
    }
    emit closeForced(kUnloadTerminated);
}

}  // namespace zanthe::ui
