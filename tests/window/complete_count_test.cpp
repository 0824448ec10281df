// A complete count in the real window on an X server: "reduce upper bound"
// unticked, every solution of U = 58 found. The window writes its solution
// display at the pace of the screen, not at every solution; still, every
// picture of it during the run shows the latest solution found, at every
// pass of the event pump it shows a whole solution found so far with its
// own number, a copy during the run copies the latest, and the summary
// stands over the last one, which is also the one copied. The solutions are
// those of the headless search of the same job.
#include <QEvent>
#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>
#include <functional>
#include <vector>

#include "engine/cube_model.h"
#include "engine/fast_search.h"
#include "scripted_desktop.h"
#include "window_fixture.h"
#include "window_probe.h"

using namespace zanthe::ui;
using namespace zanthe::ui::testing;

namespace {

constexpr int kUpperBound = 58;

// Every solution of the complete count, in the order found.
class SolutionRecorder final : public zanthe::SearchHooks {
public:
    explicit SolutionRecorder(const zanthe::SearchState& state) : state_(state) {}
    std::vector<zanthe::CubeCells> solutions;

    bool ReduceUpperBound() override { return false; }
    bool ReportSolution() override {
        solutions.push_back(state_.cells);
        return true;
    }

private:
    const zanthe::SearchState& state_;
};

// Calls `seen` whenever `control` is painted, before it is.
class PaintWatch final : public QObject {
public:
    PaintWatch(QWidget* control, std::function<void()> seen) : seen_(std::move(seen)) {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) seen_();
        return false;
    }

private:
    std::function<void()> seen_;
};

std::vector<zanthe::CubeCells> HeadlessSolutions() {
    zanthe::SearchState state;
    zanthe::PrepareSearchState(state, kUpperBound, nullptr);
    SolutionRecorder recorder(state);
    zanthe::RunFastSearch(state, recorder);
    return recorder.solutions;
}

// Where the display differs from solution number `number` (1 for the
// first) of `solutions`: "" when it shows that solution, its number and no
// bound.
QString Difference(const Shown& shown, const std::vector<zanthe::CubeCells>& solutions, std::size_t number) {
    if (shown.number != QString::number(number)) return "number " + shown.number;
    if (!shown.smallestBound.isEmpty()) return "Text1 " + shown.smallestBound;
    const zanthe::CubeCells& cells = solutions[number - 1];
    for (int k = 1; k <= 64; ++k)
        if (shown.cells[k] != QString::number(cells[zanthe::DisplayedCell(k)]))
            return QString("Label11(%1) %2").arg(k).arg(shown.cells[k]);
    return {};
}

}  // namespace

class CompleteCountTest : public WindowTest {
    Q_OBJECT

private slots:
    void displayKeepsUpWithTheCount() {
        const std::vector<zanthe::CubeCells> solutions = HeadlessSolutions();
        QVERIFY(solutions.size() >= 2);
        RunInputs inputs;
        inputs.upperBound = QString::number(kUpperBound);
        inputs.reduce = false;
        Enter(*form_, inputs);

        // Each picture of Label7, the solution's number.
        int picturesWithASolution = 0;
        QStringList wrongInPictures;
        PaintWatch pictures(Find(*form_, "Label7"), [&] {
            const auto found = static_cast<std::size_t>(form_->State().solutionCount);
            if (found == 0 || found > solutions.size()) return;
            ++picturesWithASolution;
            if (const QString wrong = Difference(Look(*form_), solutions, found); !wrong.isEmpty())
                wrongInPictures << QString("after %1 solutions: %2").arg(found).arg(wrong);
        });

        // A 1 ms timer fires at every pass of the event pump that finds it
        // due; it asks for a new picture of Label7 at each, between the
        // window's own repaints too. At the tenth pass with a solution, the
        // solution is copied.
        int passesWithASolution = 0;
        QStringList wrongAtPasses;
        QString copiedDuringTheRun, wrongCopy = "no copy";
        QTimer ticker;
        ticker.setInterval(1);
        connect(&ticker, &QTimer::timeout, this, [&] {
            Find(*form_, "Label7")->update();
            const auto found = static_cast<std::size_t>(form_->State().solutionCount);
            if (found == 0 || found > solutions.size()) return;
            const Shown shown = Look(*form_);
            const std::size_t number = shown.number.toULongLong();
            if (number == 0 || number > found)
                wrongAtPasses << QString("after %1 solutions: number %2").arg(found).arg(shown.number);
            else if (const QString wrong = Difference(shown, solutions, number); !wrong.isEmpty())
                wrongAtPasses << QString("after %1 solutions: %2").arg(found).arg(wrong);
            if (++passesWithASolution == 10) {
                CopyCommandOf(Label11(*form_, 1))->trigger();
                copiedDuringTheRun = QGuiApplication::clipboard()->text();
                const Shown now = Look(*form_);
                wrongCopy = Difference(now, solutions, found);
                if (copiedDuringTheRun != AsCopied(now)) wrongCopy += " copied: " + copiedDuringTheRun;
            }
        });
        AtFirstPass(*form_, [&] { ticker.start(); });

        QString atSummary = "no summary", asShown, copied, boxCopies;
        desktop_->answer = [&](const Message& m) {
            ticker.stop();
            const Shown shown = Look(*form_);
            atSummary = Difference(shown, solutions, solutions.size());
            QGuiApplication::clipboard()->setText("before");
            CopyCommandOf(Label11(*form_, 1))->trigger();
            copied = QGuiApplication::clipboard()->text();
            asShown = AsCopied(shown);
            boxCopies = m.solutionText;
            return Answer::ok;
        };
        Click(*form_, "Command1");

        QCOMPARE(desktop_->Prompts(), std::vector<QString>{"computation terminated\n" +
                                                           QString::number(solutions.size()) +
                                                           " solutions were found."});
        QCOMPARE(atSummary, QString());
        QCOMPARE(copied, asShown);
        QCOMPARE(boxCopies, asShown);
        QVERIFY2(passesWithASolution >= 10, qPrintable(QString::number(passesWithASolution)));
        QCOMPARE(wrongAtPasses, QStringList());
        QCOMPARE(wrongCopy, QString());
        QVERIFY2(picturesWithASolution >= 5, qPrintable(QString::number(picturesWithASolution)));
        QCOMPARE(wrongInPictures, QStringList());
    }
};

QTEST_MAIN(CompleteCountTest)
#include "complete_count_test.moc"
