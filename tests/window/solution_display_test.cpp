// The displays of a run: each solution in the four layers with its number
// and the smallest upper bound, the stop-at-next-solution question with its
// three answers, the working display in the first-layer grid, and the
// solution on display copied to the clipboard.
#include <QAction>
#include <QClipboard>
#include <QtTest>
#include <memory>
#include <optional>
#include <set>

#include "engine/cube_model.h"
#include "scripted_desktop.h"
#include "window_fixture.h"
#include "window_probe.h"

using namespace zanthe::ui;
using namespace zanthe::ui::testing;

Q_DECLARE_METATYPE(std::vector<Answer>)
Q_DECLARE_METATYPE(std::vector<QString>)
Q_DECLARE_METATYPE(RunInputs)

namespace {

const QString kContinue = "continue stop at next solution ?";
const QString kTerminate = "terminate program ?";
const QString kThreeFound = "computation terminated\n3 solutions were found.";

RunInputs Marked(const QString& upperBound, std::array<QString, 5> marked, bool reduce, bool stopAtNext) {
    RunInputs inputs;
    inputs.upperBound = upperBound;
    inputs.fromMarked = true;
    inputs.marked = marked;
    inputs.reduce = reduce;
    inputs.stopAtNext = stopAtNext;
    return inputs;
}

// A run with three solutions whose upper bounds fall to 58.
RunInputs ThreeSolutions(bool stopAtNext) {
    return Marked("60", {"32", "36", "4", "4", "4"}, true, stopAtNext);
}

// The first solution of U = 58 from the default values, as zanthe-search
// prints it: the rows of the four layers side by side.
const QString kFirstOfTheDefaults =
    "  52  34  31  13     41  11  51  27     24  53  15  38     13  32  33  52\n"
    "  42  19  47  22      9  26  39  56     49  39  26  16     30  46  18  36\n"
    "  23  57   7  43     55  39  26  10     17  26  39  48     35   8  58  29\n"
    "  13  20  45  52     25  54  14  37     40  12  50  28     52  44  21  13\n"
    "\n";

QString CellName(int k) { return QString("c%1").arg(k, 2, 10, QChar('0')); }

}  // namespace

class SolutionDisplayTest : public WindowTest {
    Q_OBJECT

private slots:

    // U = 58 from the default values: the first solution is this known cube,
    // given layer by layer. The question is answered Cancel, then Yes, which
    // ends the program in the middle of the run.
    void firstSolutionFromTheDefaultValues() {
        Click(*form_, "Command3");
        Enter(*form_, Marked("58", {"13", "7", "57", "20", "23"}, true, true));
        std::vector<Shown> shown;
        desktop_->answer = [&](const Message& m) {
            if (m.prompt != kContinue) return Answer::yes;
            shown.push_back(Look(*form_));
            return Answer::cancel;
        };
        Click(*form_, "Command1");

        QCOMPARE(desktop_->Prompts(), (std::vector<QString>{kContinue, kTerminate}));
        for (const Message& m : desktop_->asked) {
            QCOMPARE(m.title, QString("zanthe"));
            QCOMPARE(m.icon, MessageIcon::question);
        }
        QCOMPARE(desktop_->asked[0].buttons, MessageButtons::yesNoCancel);
        QCOMPARE(desktop_->asked[1].buttons, MessageButtons::yesNo);
        QCOMPARE(desktop_->endings, 1);
        QVERIFY(!Check(*form_, "Check2")->isChecked());

        const char* layers[4] = {
            "52 34 31 13 42 19 47 22 23 57 7 43 13 20 45 52",
            "41 11 51 27 9 26 39 56 55 39 26 10 25 54 14 37",
            "24 53 15 38 49 39 26 16 17 26 39 48 40 12 50 28",
            "13 32 33 52 30 46 18 36 35 8 58 29 52 44 21 13",
        };
        QCOMPARE(shown.size(), std::size_t{1});
        const Shown& s = shown.front();
        for (int layer = 1; layer <= 4; ++layer) {
            const QStringList values = QString(layers[layer - 1]).split(' ');
            for (int i = 0; i < 16; ++i) QCOMPARE(s.cells[16 * (layer - 1) + i + 1], values[i]);
        }
        QCOMPARE(s.number, QString("1"));
        QCOMPARE(s.smallestBound, QString("58"));
        // The working display holds c04, c11, c10 and c14 of the solution;
        // the typed 23 of c09 is gone.
        const std::map<int, QString> working{{4, "13"}, {11, "7"}, {10, "57"}, {14, "20"}};
        for (int k = 1; k <= 16; ++k)
            QCOMPARE(s.firstLayer[k], working.contains(k) ? working.at(k) : QString());
    }

    // The three answers to "continue stop at next solution ?", in a run
    // with three solutions.
    void stopAtNextSolution_data() {
        QTest::addColumn<bool>("stopAtNext");
        QTest::addColumn<std::vector<Answer>>("answers");
        QTest::addColumn<std::vector<QString>>("prompts");
        QTest::addColumn<bool>("checkedAtEnd");
        QTest::newRow("not checked") << false << std::vector<Answer>{} << std::vector<QString>{kThreeFound}
                                     << false;
        QTest::newRow("Yes") << true << std::vector<Answer>{Answer::yes, Answer::yes, Answer::yes, Answer::ok}
                             << std::vector<QString>{kContinue, kContinue, kContinue, kThreeFound} << true;
        QTest::newRow("No") << true << std::vector<Answer>{Answer::no, Answer::ok}
                            << std::vector<QString>{kContinue, kThreeFound} << false;
        QTest::newRow("Cancel, No") << true << std::vector<Answer>{Answer::cancel, Answer::no, Answer::ok}
                                    << std::vector<QString>{kContinue, kTerminate, kThreeFound} << false;
        QTest::newRow("Cancel, Yes") << true << std::vector<Answer>{Answer::cancel, Answer::yes}
                                     << std::vector<QString>{kContinue, kTerminate} << false;
    }
    void stopAtNextSolution() {
        QFETCH(bool, stopAtNext);
        QFETCH(std::vector<Answer>, answers);
        QFETCH(std::vector<QString>, prompts);
        QFETCH(bool, checkedAtEnd);
        Enter(*form_, ThreeSolutions(stopAtNext));
        desktop_->answer = AnswerInTurn(answers);
        Click(*form_, "Command1");
        QCOMPARE(desktop_->Prompts(), prompts);
        QCOMPARE(Check(*form_, "Check2")->isChecked(), checkedAtEnd);
        QCOMPARE(desktop_->endings, prompts.back() == kTerminate ? 1 : 0);
    }

    // Each solution is shown complete and in the display map's repetitions,
    // with its number and the falling smallest upper bound; the working
    // display shows the solution's outer free cells.
    void everySolutionShown() {
        Enter(*form_, ThreeSolutions(true));
        std::vector<Shown> shown;
        desktop_->answer = [&](const Message& m) {
            if (m.prompt == kContinue) shown.push_back(Look(*form_));
            return m.buttons == MessageButtons::ok ? Answer::ok : Answer::yes;
        };
        Click(*form_, "Command1");
        QCOMPARE(shown.size(), std::size_t{3});
        int previousBound = 61;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const Shown& s = shown[i];
            QCOMPARE(s.number, QString::number(i + 1));
            const int bound = s.smallestBound.toInt();
            QVERIFY(bound < previousBound);
            previousBound = bound;
            for (int k = 1; k <= 64; ++k) {
                QVERIFY(!s.cells[k].isEmpty());
                QCOMPARE(s.cells[k], s.cells[zanthe::DisplayedCell(k)]);
            }
            for (int k : {4, 11, 10, 14}) QCOMPARE(s.firstLayer[k], s.cells[k]);
            QCOMPARE(s.firstLayer[9], QString());
        }
        QCOMPARE(previousBound, 58);
        // The repetitions, spelled out.
        const Shown& s = shown.back();
        for (auto [k, same] : std::map<int, int>{{13, 4},
                                                 {16, 1},
                                                 {49, 4},
                                                 {52, 1},
                                                 {61, 1},
                                                 {64, 4},
                                                 {26, 23},
                                                 {27, 22},
                                                 {38, 23},
                                                 {39, 22},
                                                 {42, 22},
                                                 {43, 23}})
            QCOMPARE(s.cells[k], s.cells[same]);
    }

    // Without the reduction Text1 stays empty; with it, it shows the bound.
    void smallestBoundOnlyWithReduction_data() {
        QTest::addColumn<bool>("reduce");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("summary");
        QTest::newRow("reduction off")
            << false << QString() << "computation terminated\n352 solutions were found.";
        QTest::newRow("reduction on") << true << "58"
                                      << "computation terminated\nexactly one solution was found.";
    }
    void smallestBoundOnlyWithReduction() {
        QFETCH(bool, reduce);
        QFETCH(QString, shown);
        QFETCH(QString, summary);
        Enter(*form_, Marked("58", {"32", "36", "6", "6", "6"}, reduce, true));
        QString atFirst = "unset", atSummary = "unset";
        desktop_->answer = [&](const Message& m) {
            if (m.prompt == kContinue) {
                atFirst = Box(*form_, "Text1")->text();
                return Answer::no;
            }
            atSummary = Box(*form_, "Text1")->text();
            return Answer::ok;
        };
        Click(*form_, "Command1");
        QCOMPARE(desktop_->Prompts(), (std::vector<QString>{kContinue, summary}));
        QCOMPARE(atFirst, shown);
        QCOMPARE(atSummary, shown);
    }

    // During a run the working display follows the loops, holding values of
    // the range and never c09; when the run ends it shows the cells' last
    // values.
    void workingDisplayFollowsTheLoops() {
        RunInputs inputs;
        inputs.upperBound = "55";  // most of a second without a solution
        Enter(*form_, inputs);
        std::set<QString> seen;
        QTimer timer;
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, [&] {
            QString display;
            for (int k : {4, 11, 10, 14}) {
                const QString text = Text7(*form_, k)->text();
                if (form_->State().counters.workingDisplays > 0 && !text.isEmpty()) {
                    QVERIFY(text.toInt() >= 9 && text.toInt() <= 56);
                }
                display += text + " ";
            }
            QCOMPARE(Text7(*form_, 9)->text(), QString());
            seen.insert(display);
        });
        std::array<QString, 17> atSummary;
        desktop_->answer = [&](const Message&) {
            for (int k = 1; k <= 16; ++k) atSummary[k] = Text7(*form_, k)->text();
            return Answer::ok;
        };
        AtFirstPass(*form_, [&] { timer.start(); });
        Click(*form_, "Command1");
        QVERIFY2(seen.size() >= 3, qPrintable(QString::number(seen.size())));
        const zanthe::SearchState& state = form_->State();
        for (int k = 1; k <= 16; ++k) {
            const bool working = k == 4 || k == 11 || k == 10 || k == 14;
            QCOMPARE(atSummary[k], working ? QString::number(state.cells[k]) : QString());
        }
    }

    // A screen reader hears each cell of both grids by its cell and what it
    // shows, as the displays change: "c01: 52", "c09: empty"; when the window
    // is restored every cell is empty again. (That the changes reach the
    // accessibility bus is seen in the test of the real program.)
    void cellsSayWhatTheyShow() {
        std::vector<QWidget*> cells;
        for (int k = 1; k <= 64; ++k) cells.push_back(Label11(*form_, k));
        for (int k = 1; k <= 16; ++k) cells.push_back(Text7(*form_, k));
        Enter(*form_, ThreeSolutions(true));
        std::vector<std::pair<QString, QString>> wrong;  // (name, what it should be)
        int questions = 0;
        desktop_->answer = [&](const Message& m) {
            if (m.prompt != kContinue) return Answer::ok;
            ++questions;
            for (QWidget* cell : cells) {
                auto* label = qobject_cast<QLabel*>(cell);
                const QString shown =
                    label != nullptr ? label->text() : qobject_cast<QLineEdit*>(cell)->text();
                const int k = cell->objectName().section('(', 1).chopped(1).toInt();
                const QString wanted = CellName(k) + ": " + (shown.isEmpty() ? "empty" : shown);
                if ((label != nullptr && shown.isEmpty()) || cell->accessibleName() != wanted)
                    wrong.push_back({cell->accessibleName(), wanted});
            }
            return Answer::yes;
        };
        Click(*form_, "Command1");
        QCOMPARE(questions, 3);
        QCOMPARE(wrong, (std::vector<std::pair<QString, QString>>{}));
        for (int k = 1; k <= 64; ++k) QCOMPARE(Label11(*form_, k)->accessibleName(), CellName(k) + ": empty");
        for (int k = 1; k <= 16; ++k) QCOMPARE(Text7(*form_, k)->accessibleName(), CellName(k) + ": empty");
    }

    // Ctrl+C while a solution is shown and the run goes on copies it as
    // zanthe-search prints it, wherever the focus is, unless text is
    // selected in a box: then it copies that text. Without reduction the
    // solutions follow each other fast, so the one copied is whichever is
    // on display ("as shown").
    void copySolution_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<bool>("reduce");
        QTest::addColumn<QString>("copied");
        const QString withBound = "solution no.: 1    smallest upper bound: 58\n" + kFirstOfTheDefaults;
        QTest::newRow("focus on Check2") << "Check2" << false << true << withBound;
        QTest::newRow("focus on a working display box") << "Text7(4)" << false << true << withBound;
        QTest::newRow("focus on Text2, nothing selected") << "Text2" << false << true << withBound;
        QTest::newRow("text selected in Text2") << "Text2" << true << true << "58";
        QTest::newRow("without reduction, no bound") << "Check2" << false << false << "as shown";
    }
    void copySolution() {
        QFETCH(QString, focus);
        QFETCH(bool, selectAll);
        QFETCH(bool, reduce);
        QFETCH(QString, copied);
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        Click(*form_, "Command3");
        Enter(*form_, Marked("58", {"13", "7", "57", "20", "23"}, reduce, true));
        QGuiApplication::clipboard()->setText("before");
        QString atPass;
        std::optional<Shown> shown;
        bool copyAvailable = false;
        desktop_->answer = [&](const Message& m) {
            if (m.prompt != kContinue) return Answer::yes;  // "terminate program ?" after "stop"
            // At the next pass of the event pump the run goes on with the
            // solution on display; then "stop" ends it.
            QTimer::singleShot(0, form_.get(), [&] {
                QWidget* target = Find(*form_, focus);
                target->setFocus();
                if (selectAll) Box(*form_, focus)->selectAll();
                copyAvailable = CopyCommandOf(Label11(*form_, 1))->isEnabled();
                QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
                atPass = QGuiApplication::clipboard()->text();
                shown = Look(*form_);
                Click(*form_, "Command2");
            });
            return Answer::no;
        };
        Click(*form_, "Command1");
        QCOMPARE(desktop_->endings, 1);
        QVERIFY(copyAvailable);
        QVERIFY(shown.has_value());
        if (copied == "as shown") {
            QVERIFY(shown->smallestBound.isEmpty());
            copied = AsCopied(*shown);
        }
        QCOMPARE(atPass, copied);
    }

    // Every box open over a cube lets that cube be copied as it is shown:
    // the question at the pause and the summary over the last cube, which
    // with reduction is the one with the smallest upper bound and carries
    // it, without reduction only its number. A run without solutions has
    // nothing to copy at its summary.
    void copyFromTheBoxes_data() {
        QTest::addColumn<RunInputs>("inputs");
        QTest::addColumn<QString>("firstLine");  // of the cube at the summary
        QTest::newRow("reduction") << ThreeSolutions(true) << "solution no.: 3    smallest upper bound: 58";
        QTest::newRow("no reduction")
            << Marked("58", {"32", "36", "6", "6", "6"}, false, true) << "solution no.: 352";
        RunInputs none;
        none.upperBound = "50";
        none.stopAtNext = true;
        QTest::newRow("no solution") << none << "";
    }
    void copyFromTheBoxes() {
        QFETCH(RunInputs, inputs);
        QFETCH(QString, firstLine);
        Enter(*form_, inputs);
        std::vector<QString> asShown;  // at each box
        desktop_->answer = [&](const Message& m) {
            asShown.push_back(Label11(*form_, 1)->text().isEmpty() ? QString() : AsCopied(Look(*form_)));
            return m.buttons == MessageButtons::ok ? Answer::ok : Answer::no;
        };
        Click(*form_, "Command1");
        const std::vector<Message>& asked = desktop_->asked;
        QCOMPARE(asked.back().prompt.section('\n', 0, 0), QString("computation terminated"));
        QCOMPARE(asked.size(), firstLine.isEmpty() ? std::size_t{1} : std::size_t{2});
        for (std::size_t i = 0; i < asked.size(); ++i) QCOMPARE(asked[i].solutionText, asShown[i]);
        QCOMPARE(asked.back().solutionText.section('\n', 0, 0), firstLine);
        if (asked.size() == 2) QVERIFY(asked.front().solutionText.startsWith("solution no.: 1"));
    }

    // The context menu of every cell of the four layers offers "copy
    // solution" (with its key, Ctrl+C) only while a solution is shown; the
    // restored window has none to copy, and Ctrl+C leaves the clipboard as
    // it was.
    void copyOnlyWhileShown() {
        for (int k = 1; k <= 64; ++k) {
            QLabel* cell = Label11(*form_, k);
            QCOMPARE(cell->contextMenuPolicy(), Qt::ActionsContextMenu);
            QAction* copy = CopyCommandOf(cell);
            QVERIFY(copy != nullptr);
            QCOMPARE(copy->shortcut(), QKeySequence(QKeySequence::Copy));
            QVERIFY(!copy->isEnabled());
        }
        Enter(*form_, ThreeSolutions(true));
        QString fromMenu;
        std::optional<Shown> shown;
        desktop_->answer = [&](const Message& m) {
            if (m.prompt == kContinue) {
                CopyCommandOf(Label11(*form_, 64))->trigger();
                fromMenu = QGuiApplication::clipboard()->text();
                shown = Look(*form_);
                return Answer::no;
            }
            return Answer::ok;
        };
        Click(*form_, "Command1");
        QVERIFY(shown.has_value());
        QCOMPARE(fromMenu, AsCopied(*shown));
        QVERIFY(!CopyCommandOf(Label11(*form_, 1))->isEnabled());
        QGuiApplication::clipboard()->setText("before");
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        QTest::keyClick(form_.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
    }
};

QTEST_MAIN(SolutionDisplayTest)
#include "solution_display_test.moc"
