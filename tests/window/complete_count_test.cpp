// A complete count in the real window on an X server: "reduce upper bound"
// unticked, every solution of U = 58 found. The window writes its solution
// display at the pace of the screen, not at every solution; still, at every
// pass of the event pump during the run it shows the latest solution found,
// and at the summary the last one, which is also the one copied. The
// solutions are those of the headless search of the same job.
#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>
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

        // A 1 ms timer fires at every pass of the event pump that finds it
        // due.
        int passesWithASolution = 0;
        QStringList wrongAtPasses;
        QTimer ticker;
        ticker.setInterval(1);
        connect(&ticker, &QTimer::timeout, this, [&] {
            const auto found = static_cast<std::size_t>(form_->State().solutionCount);
            if (found == 0 || found > solutions.size()) return;
            ++passesWithASolution;
            if (const QString wrong = Difference(Look(*form_), solutions, found); !wrong.isEmpty())
                wrongAtPasses << QString("after %1 solutions: %2").arg(found).arg(wrong);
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
    }
};

QTEST_MAIN(CompleteCountTest)
#include "complete_count_test.moc"
