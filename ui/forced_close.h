// Close requests and the closes forced on the program from outside.
#pragma once

#include <QObject>
#include <cstdint>

class QSocketNotifier;

namespace zanthe::ui {

// The kind of a close request (UnloadMode) as Form_QueryUnload receives it.
inline constexpr std::int16_t kUnloadFromFrame = 0;    // the user, through the close box or system menu
inline constexpr std::int16_t kUnloadFromProgram = 1;  // the program closes its own window
inline constexpr std::int16_t kUnloadSessionEnd = 2;   // the desktop session ends
inline constexpr std::int16_t kUnloadTerminated = 3;   // SIGTERM, SIGHUP or SIGINT

// Reports the closes forced from outside on the window's thread: the end of
// the desktop session, and the signals SIGTERM, SIGHUP and SIGINT. The
// session manager ends a session either by asking the program to save its
// work (Qt's commit data request) or by telling it to die, which Qt turns
// into a request to quit that would close the window as if the program had
// asked; both count as the end of the session. A signal handler may do next
// to nothing, so it only writes the signal into a pipe whose other end the
// event loop watches. One per process.
class ForcedCloses : public QObject {
    Q_OBJECT

public:
    explicit ForcedCloses(QObject* parent = nullptr);
    ~ForcedCloses() override;

signals:
    void closeForced(std::int16_t unloadMode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReadSignals();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace zanthe::ui
