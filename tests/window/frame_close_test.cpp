// The close box of the window frame, on a real X server: the window system's
// request arrives as a spontaneous close (UnloadMode 0), a close by the
// program does not (UnloadMode 1); both ask "terminate program ?" under the
// window's title.
#include <QtTest>
#include <memory>

#include "scripted_desktop.h"
#include "window_fixture.h"
#include "window_probe.h"
#include "x11_close_request.h"

using namespace zanthe::ui;
using namespace zanthe::ui::testing;

namespace {

// Notes whether the close events reaching the window came from the window
// system.
class CloseWatcher final : public QObject {
public:
    std::vector<bool> spontaneous;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) spontaneous.push_back(event->spontaneous());
        return false;
    }
};

}  // namespace

class FrameCloseTest : public WindowTest {
    Q_OBJECT

private slots:
    void init() {
        WindowTest::init();
        form_->installEventFilter(&watcher_);
        watcher_.spontaneous.clear();
    }

    void closeBox_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void closeBox() {
        QFETCH(bool, yes);
        desktop_->answer = AnswerInTurn({yes ? Answer::yes : Answer::no});
        QVERIFY(SendDeleteWindow(form_->winId()));
        QTRY_COMPARE_WITH_TIMEOUT(desktop_->asked.size(), std::size_t{1}, 3000);
        QCOMPARE(watcher_.spontaneous, std::vector<bool>{true});
        const Message& m = desktop_->asked.front();
        QCOMPARE(m.prompt, QString("terminate program ?"));
        QCOMPARE(m.title, form_->windowTitle());
        QCOMPARE(desktop_->endings, yes ? 1 : 0);
        QTRY_COMPARE(form_->isVisible(), !yes);
        if (!yes) QCOMPARE(Caption(*form_, "Label4"), QString());
    }

    void closeByTheProgram() {
        desktop_->answer = AnswerInTurn({Answer::no});
        QVERIFY(!form_->close());
        QCOMPARE(watcher_.spontaneous, std::vector<bool>{false});
        QCOMPARE(desktop_->asked.size(), std::size_t{1});
        QCOMPARE(desktop_->asked.front().title, form_->windowTitle());
    }

private:
    CloseWatcher watcher_;
};

QTEST_MAIN(FrameCloseTest)
#include "frame_close_test.moc"
