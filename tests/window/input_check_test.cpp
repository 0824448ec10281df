// The check of the inputs at a click on "start": which input is rejected,
// with which message, which box turns light red, and what is accepted.
#include <QtTest>
#include <memory>

#include "scripted_desktop.h"
#include "window_fixture.h"
#include "window_probe.h"

using namespace zanthe::ui;
using namespace zanthe::ui::testing;

// Drives the form through clicks on Command1 and compares the outcome with rows of data. A row
// carries a RunInputs, which Enter puts into the form. The rejected rows expect one message, one
// red box and an unstarted run. The accepted rows let the run begin and end it from a callback at
// the first pass. The last test keeps one form through three clicks, to see the colours change
// from one check to the next.
Q_DECLARE_METATYPE(RunInputs)

namespace {

const QColor kLightRedColour(255, 128, 128);
const QColor kLightYellowColour(255, 255, 192);

// Reads the Base role of the palette, the fill behind a line edit's text. It tells which colour
// was set, not what was painted.
QColor Background(QLineEdit* box) { return box->palette().color(QPalette::Base); }

// The five texts go in the order in which the boxes are checked: 4, 11, 10, 14, 9. fromMarked has
// to be true, or the check passes over these values, as the row "marked boxes unchecked" shows.
RunInputs Marked(const QString& upperBound, std::array<QString, 5> marked) {
    RunInputs inputs;
    inputs.upperBound = upperBound;
    inputs.fromMarked = true;
    inputs.marked = marked;
    return inputs;
}

// Leaves the other fields at the defaults of RunInputs, so the row is about Text2 alone.
RunInputs UpperBound(const QString& text) {
    RunInputs inputs;
    inputs.upperBound = text;
    return inputs;
}

}  // namespace

class InputCheckTest : public WindowTest {
    Q_OBJECT

private slots:

    // Marked values are given for Text7(4), (11), (10), (14), (9).
    void rejected_data() {
        QTest::addColumn<RunInputs>("inputs");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("box");
        QTest::newRow("U empty") << UpperBound("") << "no input"
                                 << "Text2";
        QTest::newRow("U leading blank") << UpperBound(" 64") << "no cipher"
                                         << "Text2";
        QTest::newRow("U trailing blank") << UpperBound("64 ") << "no cipher"
                                          << "Text2";
        // A sign is refused in U even where the number would be good. The marked boxes differ:
        // there a leading minus passes the character check.
        QTest::newRow("U plus") << UpperBound("+64") << "no cipher"
                                << "Text2";
        QTest::newRow("U minus") << UpperBound("-64") << "no cipher"
                                 << "Text2";
        QTest::newRow("U decimal point") << UpperBound("6.4") << "no cipher"
                                         << "Text2";
        // The first character is a full-width six, which Unicode classes as a digit. The check
        // must compare with ASCII 0 to 9, since QChar::isDigit would let it through.
        QTest::newRow("U non-ASCII digit") << UpperBound("６4") << "no cipher"
                                           << "Text2";
        QTest::newRow("U zero") << UpperBound("0") << "erroneous number"
                                << "Text2";
        QTest::newRow("U zeros") << UpperBound("000") << "erroneous number"
                                 << "Text2";
        // 1000001 fits easily in an int, so this row tests the limit itself. The next row,
        // 99999999999, overflows 32 bits and must end in the same message instead of wrapping to
        // some smaller number.
        QTest::newRow("U beyond the largest bound") << UpperBound("1000001") << "erroneous number"
                                                    << "Text2";
        QTest::newRow("U beyond 32 bits") << UpperBound("99999999999") << "erroneous number"
                                          << "Text2";
        QTest::newRow("U checked before the marked boxes") << Marked("x", {"", "", "", "", ""}) << "no cipher"
                                                           << "Text2";
        // Both c04 and c11 are bad, but the check stops at the first one. A "no cipher" here would
        // mean that c11 was looked at too early.
        QTest::newRow("c04 empty, c11 letters") << Marked("64", {"", "ab", "1", "1", "1"}) << "no input"
                                                << "Text7(4)";
        // With U = 64 the allowed range is 64 - 64 = 0 to 64 + 1 = 65, so 66 is one too many and
        // the -1 of the next row one too few.
        QTest::newRow("66") << Marked("64", {"66", "1", "1", "1", "1"}) << "erroneous number"
                            << "Text7(4)";
        QTest::newRow("-1") << Marked("64", {"-1", "1", "1", "1", "1"}) << "erroneous number"
                            << "Text7(4)";
        QTest::newRow("-5") << Marked("64", {"-5", "1", "1", "1", "1"}) << "erroneous number"
                            << "Text7(4)";
        // A lone minus passes the character check and fails as a number, hence "erroneous number"
        // and not "no cipher".
        QTest::newRow("minus alone") << Marked("64", {"-", "1", "1", "1", "1"}) << "erroneous number"
                                     << "Text7(4)";
        QTest::newRow("5-") << Marked("64", {"5-", "1", "1", "1", "1"}) << "no cipher"
                            << "Text7(4)";
        QTest::newRow("--5") << Marked("64", {"--5", "1", "1", "1", "1"}) << "no cipher"
                             << "Text7(4)";
        QTest::newRow("blank in c11") << Marked("64", {"13", "7 ", "57", "20", "23"}) << "no cipher"
                                      << "Text7(11)";
        // 99 is out of range in both c10 and c14, so the box that turns red shows which is checked
        // first.
        QTest::newRow("c10 before c14") << Marked("64", {"13", "7", "99", "99", "23"}) << "erroneous number"
                                        << "Text7(10)";
        QTest::newRow("c14 before c09") << Marked("64", {"13", "7", "57", "x", ""}) << "no cipher"
                                        << "Text7(14)";
        QTest::newRow("c09 last") << Marked("64", {"13", "7", "57", "20", ""}) << "no input"
                                  << "Text7(9)";
        // U = 58 gives the range 6 to 59. The first four values lie inside it, and 5 misses the
        // lower limit by one.
        QTest::newRow("range of U = 58") << Marked("58", {"13", "7", "57", "20", "5"}) << "erroneous number"
                                         << "Text7(9)";
        // U = 20 gives a lower limit of 44 and an upper limit of 21. No number fits, so the first
        // box checked is refused even with its default 13.
        QTest::newRow("U = 20 takes no start value")
            << Marked("20", {"13", "7", "57", "20", "23"}) << "erroneous number"
            << "Text7(4)";
    }
    void rejected() {
        QFETCH(RunInputs, inputs);
        QFETCH(QString, message);
        QFETCH(QString, box);
        Enter(*form_, inputs);
        Click(*form_, "Command1");

        // Exactly one message: the check ends at the first bad input and does not go on to report
        // the others.
        QCOMPARE(desktop_->asked.size(), std::size_t{1});
        const Message& m = desktop_->asked.front();
        QCOMPARE(m.prompt, message);
        QCOMPARE(m.title, QString("zanthe"));
        QCOMPARE(m.icon, MessageIcon::information);
        QCOMPARE(m.buttons, MessageButtons::ok);
        QCOMPARE(form_->State().inputError, 1);

        QCOMPARE(Background(Box(*form_, box)), kLightRedColour);
        QCOMPARE(DominantColour(Box(*form_, box)), kLightRedColour);
        if (box != "Text2") QCOMPARE(Background(Box(*form_, "Text2")), QColor(Qt::white));
        // The marked boxes other than the rejected one must be yellow. When Text2 is the rejected
        // box, that means all five.
        for (int k : kMarkedInOrder)
            if (QString("Text7(%1)").arg(k) != box)
                QCOMPARE(Background(Text7(*form_, k)), kLightYellowColour);

        // Nothing else has changed: no time stamp, no run appearance.
        QCOMPARE(Caption(*form_, "Label10"), QString());
        QCOMPARE(Caption(*form_, "Label4"), QString());
        QVERIFY(Command(*form_, "Command1")->isVisible());
        QVERIFY(!Command(*form_, "Command2")->isVisible());
        QVERIFY(Check(*form_, "Check1")->isEnabled());
        for (int k : kMarkedInOrder) QVERIFY(!Text7(*form_, k)->isReadOnly());
        // The limits are set once U has passed.
        const bool upperBoundPassed = box != "Text2";
        // The bounds follow from U: for 58 they are 59 and 6, for 20 they are 21 and 44. If U
        // itself was refused they must still be 0, so the toInt result goes unused for such rows.
        const int u = inputs.upperBound.toInt();
        QCOMPARE(form_->State().highBound, upperBoundPassed ? u + 1 : 0);
        QCOMPARE(form_->State().lowBound, upperBoundPassed ? 64 - u : 0);
    }

    // An accepted input starts a run; it is ended at once through "stop".
    void accepted_data() {
        QTest::addColumn<RunInputs>("inputs");
        QTest::newRow("leading zero") << UpperBound("064");
        QTest::newRow("U = 20") << UpperBound("20");
        QTest::newRow("U = 1") << UpperBound("1");
        // Each of these five values would be refused if it were checked. The row passes because
        // fromMarked is cleared below.
        RunInputs unchecked = Marked("64", {"", "ab", "-", " ", "999"});
        unchecked.fromMarked = false;
        QTest::newRow("marked boxes unchecked") << unchecked;
        // Takes both ends of the range for U = 64, which are 0 and 65, and spellings that must
        // read as plain numbers: "-0" as 0 and "007" as 7.
        QTest::newRow("both limits and zeros") << Marked("64", {"0", "65", "-0", "007", "64"});
        QTest::newRow("defaults at U = 58") << Marked("58", {"13", "7", "57", "20", "23"});
        QTest::newRow("limits of U = 58") << Marked("58", {"6", "59", "6", "59", "6"});
    }
    void accepted() {
        QFETCH(RunInputs, inputs);
        Enter(*form_, inputs);
        // The callback has to be in place before Command1 is clicked, because that click returns
        // after the run has ended. No answer is scripted, so the desktop's default answer is what
        // lets "stop" end the program.
        AtFirstPass(*form_, [this] { Click(*form_, "Command2"); });
        Click(*form_, "Command1");
        QCOMPARE(desktop_->Prompts(), std::vector<QString>{"terminate program ?"});
        QCOMPARE(desktop_->endings, 1);
        QCOMPARE(form_->State().inputError, 0);
        QVERIFY(!Caption(*form_, "Label10").isEmpty());
        QCOMPARE(Background(Box(*form_, "Text2")), QColor(Qt::white));
        for (int k : kMarkedInOrder) QCOMPARE(Background(Text7(*form_, k)), kLightYellowColour);
    }

    // Each check repaints the boxes first, so an earlier red goes away.
    void redIsRepaintedAtTheNextCheck() {
        // Each step mends one box and leaves the next one empty, so all three clicks are refused
        // and no run starts. Red moves from Text2 to Text7(4) and then to Text7(11), with "no
        // input" each time.
        Enter(*form_, Marked("", {"", "", "", "", ""}));
        Click(*form_, "Command1");
        QCOMPARE(Background(Box(*form_, "Text2")), kLightRedColour);
        Box(*form_, "Text2")->setText("64");
        Click(*form_, "Command1");
        QCOMPARE(Background(Box(*form_, "Text2")), QColor(Qt::white));
        QCOMPARE(Background(Text7(*form_, 4)), kLightRedColour);
        Text7(*form_, 4)->setText("13");
        Click(*form_, "Command1");
        QCOMPARE(Background(Text7(*form_, 4)), kLightYellowColour);
        QCOMPARE(Background(Text7(*form_, 11)), kLightRedColour);
        QCOMPARE(desktop_->Prompts(), (std::vector<QString>{"no input", "no input", "no input"}));
    }
};

// Supplies main() and runs the private slots, feeding each test from the slot of the same name
// with _data added. The moc include has to come after the class, because a Q_OBJECT class is
// defined in this source file.
QTEST_MAIN(InputCheckTest)
#include "input_check_test.moc"
