// Runs from the window: the running appearance, the summary, the restore,
// "default values", "stop" and the close request during a run, and closes
// forced by a signal.
#include <QRegularExpression>
#include <QtTest>
#include <csignal>
#include <memory>

#include "engine/cube_model.h"
#include "scripted_desktop.h"
#include "ui/forced_close.h"
#include "window_fixture.h"
#include "window_probe.h"

using namespace zanthe::ui;
using namespace zanthe::ui::testing;

// Runs real searches from the window and looks at the form before, during and after them. A click
// on Command1 returns when the run is over, so anything about a run in progress is observed from
// inside it: by a callback at the first pass, or by the scripted answer to a message. What such a
// callback sees is kept in locals and compared after the click. The forced closes raise real
// signals in the test process, or send it a quit event.
Q_DECLARE_METATYPE(RunInputs)

namespace {

const QColor kGreyText(128, 128, 128);
// At 15 twips to the pixel, 4440 / 15 = 296 and 3000 / 15 = 200.
const QPoint kStopAtRunPosition(296, 200);  // 4440, 3000 twips

// reduce stays on unless a row turns it off; the row "no reduction" shows how much the number of
// solutions depends on it.
RunInputs Marked(const QString& upperBound, std::array<QString, 5> marked, bool reduce = true) {
    RunInputs inputs;
    inputs.upperBound = upperBound;
    inputs.fromMarked = true;
    inputs.marked = marked;
    inputs.reduce = reduce;
    return inputs;
}

// Fast runs, from late start values: c04 = 32 is the last value of the
// outermost loop.
const RunInputs kThreeSolutions = Marked("60", {"32", "36", "4", "4", "4"});
// The last three values sit on the lower limit of their U: 64 - 58 = 6 here, and 64 - 60 = 4
// above.
const RunInputs kOneSolution = Marked("58", {"32", "36", "6", "6", "6"});

// Matches two-digit month and day, a four-digit year, four blanks and the time. The anchors make
// the whole caption count, so an empty one fails. It tests the shape, not whether the date exists.
bool IsTimeStamp(const QString& text) {
    static const QRegularExpression form("^\\d\\d-\\d\\d-\\d{4}    \\d\\d:\\d\\d:\\d\\d$");
    return form.match(text).hasMatch();
}

}  // namespace

class RunControlTest : public WindowTest {
    Q_OBJECT

private slots:

    // While the summary is open, Label7 holds the count and Label4 the stop
    // time.
    void summary_data() {
        QTest::addColumn<RunInputs>("inputs");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("summary");
        RunInputs none;
        none.upperBound = "50";
        QTest::newRow("none") << none << "0"
                              << "computation terminated\nno solution was found.";
        RunInputs belowThe32 = none;
        // U = 20 puts the lower limit, 44, above the upper one, 21. Without marked values this is
        // still accepted and must end in the ordinary summary with no solutions.
        belowThe32.upperBound = "20";
        QTest::newRow("U below 32") << belowThe32 << "0"
                                    << "computation terminated\nno solution was found.";
        QTest::newRow("one") << kOneSolution << "1"
                             << "computation terminated\nexactly one solution was found.";
        QTest::newRow("three") << kThreeSolutions << "3"
                               << "computation terminated\n3 solutions were found.";
        // The same start as kOneSolution, but with reduction off: 352 solutions instead of one.
        QTest::newRow("no reduction") << Marked("58", {"32", "36", "6", "6", "6"}, false) << "352"
                                      << "computation terminated\n352 solutions were found.";
    }
    void summary() {
        QFETCH(RunInputs, inputs);
        QFETCH(QString, count);
        QFETCH(QString, summary);
        Enter(*form_, inputs);
        QString countShown, startShown, stopShown;
        // The captions are read while the summary is open, because they are emptied once it has
        // been answered. Reading them after the click would find empty texts.
        desktop_->answer = [&](const Message&) {
            countShown = Caption(*form_, "Label7");
            startShown = Caption(*form_, "Label10");
            stopShown = Caption(*form_, "Label4");
            return Answer::ok;
        };
        Click(*form_, "Command1");
        // The summary must be the sole message of the run, so the whole list is compared and not
        // just its last entry.
        QCOMPARE(desktop_->Prompts(), std::vector<QString>{summary});
        const Message& m = desktop_->asked.back();
        QCOMPARE(m.title, QString("zanthe"));
        QCOMPARE(m.icon, MessageIcon::information);
        QCOMPARE(m.buttons, MessageButtons::ok);
        QCOMPARE(countShown, count);
        QVERIFY2(IsTimeStamp(startShown), qPrintable(startShown));
        QVERIFY2(IsTimeStamp(stopShown), qPrintable(stopShown));
    }

    void runningAppearance() {
        Enter(*form_, kThreeSolutions);
        // The checks sit in a callback. This flag shows that it ran to its end, as a failed check
        // inside leaves the lambda early.
        bool checked = false;
        AtFirstPass(*form_, [&] {
            QVERIFY(!Command(*form_, "Command1")->isVisible());
            QVERIFY(!Command(*form_, "Command1")->isEnabled());
            QVERIFY(!Command(*form_, "Command3")->isVisible());
            QVERIFY(!Command(*form_, "Command3")->isEnabled());
            QVERIFY(Command(*form_, "Command2")->isVisible());
            QVERIFY(Command(*form_, "Command2")->isEnabled());
            QCOMPARE(Command(*form_, "Command2")->pos(), kStopAtRunPosition);
            QVERIFY(!Check(*form_, "Check1")->isEnabled());
            QVERIFY(!Check(*form_, "Check3")->isEnabled());
            QVERIFY(Check(*form_, "Check2")->isEnabled());
            // All sixteen boxes are locked and turn grey, not just the five that take start
            // values.
            for (int k = 1; k <= 16; ++k) {
                QVERIFY(Text7(*form_, k)->isReadOnly());
                QCOMPARE(Text7(*form_, k)->palette().color(QPalette::Text), kGreyText);
            }
            QVERIFY(IsTimeStamp(Caption(*form_, "Label10")));
            QCOMPARE(Caption(*form_, "Label4"), QString());
            // The start time is the time of the click.
            const QDateTime stamp =
                QDateTime::fromString(Caption(*form_, "Label10"), "MM-dd-yyyy    hh:mm:ss");
            // Allows two seconds between the click and this check, so that a slow start or a
            // change of second does not fail the test.
            QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTime())) <= 2);
            checked = true;
        });
        Click(*form_, "Command1");
        QVERIFY(checked);
    }

    void restoreAfterTheSummary() {
        Enter(*form_, kThreeSolutions);
        // Check2 is set after Enter and stays enabled during a run. The single scripted No answers
        // the first message that comes up.
        Check(*form_, "Check2")->setChecked(true);
        desktop_->answer = AnswerInTurn({Answer::no});
        Click(*form_, "Command1");
        // Compares the last message alone, so questions asked earlier in the run do not matter
        // here.
        QCOMPARE(desktop_->Prompts().back(), QString("computation terminated\n3 solutions were found."));

        QVERIFY(!Command(*form_, "Command2")->isVisible());
        QVERIFY(!Command(*form_, "Command2")->isEnabled());
        QCOMPARE(Command(*form_, "Command2")->pos(), kStopAtRunPosition);  // keeps its run position
        for (const char* name : {"Command1", "Command3"}) {
            QVERIFY(Command(*form_, name)->isVisible());
            QVERIFY(Command(*form_, name)->isEnabled());
        }
        for (const char* name : {"Check1", "Check2", "Check3"}) QVERIFY(Check(*form_, name)->isEnabled());
        // The restore enables the check boxes but must not reset the user's choices, so Check1 and
        // Check3 are still ticked.
        QVERIFY(Check(*form_, "Check1")->isChecked());
        QVERIFY(Check(*form_, "Check3")->isChecked());
        for (const char* name : {"Label7", "Label10", "Label4"}) QCOMPARE(Caption(*form_, name), QString());
        for (int k = 1; k <= 64; ++k) QCOMPARE(Label11(*form_, k)->text(), QString());
        for (int k = 1; k <= 16; ++k) {
            QCOMPARE(Text7(*form_, k)->text(), QString());
            QVERIFY(Text7(*form_, k)->isReadOnly());  // not made editable again
            QCOMPARE(Text7(*form_, k)->palette().color(QPalette::Text), kGreyText);
        }
        // Text1 is emptied with the rest of the display, while Text2 keeps the upper bound that
        // was entered.
        QCOMPARE(Box(*form_, "Text1")->text(), QString());
        QCOMPARE(Box(*form_, "Text2")->text(), QString("60"));
        const zanthe::SearchState& state = form_->State();
        // The count goes back to 0, but smallestUpperBound is 58 and not the 60 that was entered,
        // so the restore does not put the input back into it.
        QCOMPARE(state.solutionCount, 0);
        QCOMPARE(state.smallestUpperBound, 58);
        QCOMPARE(state.unwindLevel, 0);
        // No value may stay taken and no repeated cell may stay filled once the run is over.
        QVERIFY(state.valuePool.AllFree());
        for (const zanthe::RepeatedCell& r : zanthe::kRepeatedCells) QCOMPARE(state.cells[r.cell], 0);
    }

    // The marked boxes are empty and read-only after a run, so the same
    // start is refused until "default values" fills them, in grey.
    void secondStartAndDefaultValues() {
        Enter(*form_, kOneSolution);
        Click(*form_, "Command1");
        // Check1 is still ticked, so this second click reads the marked boxes, which the first run
        // has emptied. Text7(4) is the first of them and is refused.
        Click(*form_, "Command1");
        QCOMPARE(desktop_->Prompts().back(), QString("no input"));
        QCOMPARE(Text7(*form_, 4)->palette().color(QPalette::Base), QColor(255, 128, 128));
        // An empty start time shows that the refused click did not begin a run.
        QCOMPARE(Caption(*form_, "Label10"), QString());

        Click(*form_, "Command3");
        // Maps the number of a box to its default text. The loop covers all sixteen, so the eleven
        // boxes not named here must stay empty.
        const std::map<int, QString> defaults{{4, "13"}, {11, "7"}, {10, "57"}, {14, "20"}, {9, "23"}};
        for (int k = 1; k <= 16; ++k) {
            QCOMPARE(Text7(*form_, k)->text(), defaults.contains(k) ? defaults.at(k) : QString());
            QVERIFY(Text7(*form_, k)->isReadOnly());
            QCOMPARE(Text7(*form_, k)->palette().color(QPalette::Text), kGreyText);
        }
        QVERIFY(Check(*form_, "Check1")->isChecked());
        QCOMPARE(Text7(*form_, 4)->palette().color(QPalette::Base),
                 QColor(255, 128, 128));  // until the next check
    }

    // On a form that has not run yet, Command3 fills the same five boxes but leaves them editable.
    // It does not tick Check1 and asks nothing.
    void defaultValuesBeforeARun() {
        Click(*form_, "Command3");
        for (auto [k, text] :
             std::map<int, QString>{{4, "13"}, {11, "7"}, {10, "57"}, {14, "20"}, {9, "23"}}) {
            QCOMPARE(Text7(*form_, k)->text(), text);
            QVERIFY(!Text7(*form_, k)->isReadOnly());
        }
        QVERIFY(!Check(*form_, "Check1")->isChecked());
        QVERIFY(desktop_->asked.empty());
    }

    // "stop" and closing the window during a run: No lets the run go on to
    // its summary with Label4 empty again meanwhile; Yes ends the program
    // with no summary and no further question.
    void endingQuestionsDuringARun_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("yes");
        QTest::newRow("stop, No") << "stop" << false;
        QTest::newRow("stop, Yes") << "stop" << true;
        QTest::newRow("close, No") << "close" << false;
        QTest::newRow("close, Yes") << "close" << true;
    }
    void endingQuestionsDuringARun() {
        QFETCH(QString, action);
        QFETCH(bool, yes);
        Enter(*form_, kThreeSolutions);
        // A start text that is neither empty nor a time stamp, so a callback that never ran cannot
        // pass for an emptied caption.
        QString stopTimeWhileAsked = "unset";
        QString stopTimeAfter = "unset";
        AtFirstPass(*form_, [&] {
            // The question sees the stop time; the answer No empties it.
            desktop_->answer = [&](const Message&) {
                stopTimeWhileAsked = Caption(*form_, "Label4");
                desktop_->answer = nullptr;
                return yes ? Answer::yes : Answer::no;
            };
            if (action == "stop")
                Click(*form_, "Command2");
            else
                form_->close();
            // Read straight after the question, while the run is still inside its first pass. By
            // the end of the run Label4 has been written and emptied again, which would hide what
            // the answer did.
            stopTimeAfter = Caption(*form_, "Label4");
        });
        Click(*form_, "Command1");

        const QString question = "terminate program ?";
        // Whatever follows, the question comes first. Its title tells the two ways apart: "stop"
        // asks under "zanthe", closing the window under the window's own title.
        const Message& m = desktop_->asked.front();
        QCOMPARE(m.prompt, question);
        QCOMPARE(m.title, action == "stop" ? QString("zanthe") : form_->windowTitle());
        QCOMPARE(m.icon, MessageIcon::question);
        QCOMPARE(m.buttons, MessageButtons::yesNo);
        QVERIFY(IsTimeStamp(stopTimeWhileAsked));
        if (yes) {
            QCOMPARE(desktop_->Prompts(), std::vector<QString>{question});
            QCOMPARE(desktop_->endings, 1);
            QCOMPARE(stopTimeAfter, stopTimeWhileAsked);
            QVERIFY(!Command(*form_, "Command1")->isVisible());  // the run was never finished
        } else {
            // After No the run goes on to its end, so the question is followed by the summary with
            // its three solutions, and the program is not ended.
            QCOMPARE(desktop_->Prompts(),
                     (std::vector<QString>{question, "computation terminated\n3 solutions were found."}));
            QCOMPARE(desktop_->endings, 0);
            QCOMPARE(stopTimeAfter, QString());
            QVERIFY(form_->isVisible());
        }
    }

    // SIGTERM, SIGHUP and SIGINT, and the session manager's request to quit
    // (signal 0 here), close the window without a question, after the stop
    // time has been written, and end the program, idle or during a run.
    void forcedClose_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("duringRun");
        QTest::newRow("SIGTERM idle") << SIGTERM << false;
        QTest::newRow("SIGTERM during a run") << SIGTERM << true;
        QTest::newRow("SIGHUP during a run") << SIGHUP << true;
        QTest::newRow("SIGINT idle") << SIGINT << false;
        QTest::newRow("the session manager's quit idle") << 0 << false;
        QTest::newRow("the session manager's quit during a run") << 0 << true;
    }
    void forcedClose() {
        QFETCH(int, signal);
        QFETCH(bool, duringRun);
        // Has to exist and be connected before a signal is raised. Without a handler, SIGTERM,
        // SIGHUP or SIGINT would end the test process itself.
        ForcedCloses forcedCloses;
        connect(&forcedCloses, &ForcedCloses::closeForced, form_.get(), &Form1::CloseForced);
        const auto force = [signal] {
            if (signal != 0) {
                std::raise(signal);
                return;
            }
            // The event can live on the stack because sendEvent delivers it at once and does not
            // take ownership.
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(qApp, &quit);
        };
        if (duringRun) {
            Enter(*form_, Marked("58", {"13", "7", "57", "20", "23"}));  // a run of several seconds
            // Forces the close from within the run. The click on Command1 then returns with the
            // program already ended, so this branch needs no waiting.
            AtFirstPass(*form_, force);
            Click(*form_, "Command1");
        } else {
            force();
            // When idle, the close may still have to come through the event loop. This keeps
            // events running for up to a second until it has.
            QTRY_COMPARE_WITH_TIMEOUT(desktop_->endings, 1, 1000);
        }
        // Holds for both branches: the program is ended once, not a second time by the run that
        // was cut short.
        QCOMPARE(desktop_->endings, 1);
        QVERIFY(desktop_->asked.empty());
        QVERIFY(!form_->isVisible());
        // The stop time is still in place after the close, unlike after a summary, which empties
        // the caption.
        QVERIFY(IsTimeStamp(Caption(*form_, "Label4")));
    }
};

QTEST_MAIN(RunControlTest)
#include "run_control_test.moc"
