// The message boxes a user sees: title, text, icon, buttons, the first
// button as the default, application-modal, the answer returned for each
// way of closing the box, and the cube on display copied from the box.
#include <QAction>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "ui/desktop.h"

using namespace zanthe::ui;

// Opens real message boxes through QtDesktop::ShowMessage and looks at them while they are open.
// ShowMessage does not return until the box is closed, so each test first queues a zero timer.
// That timer fires inside the box's own event loop, inspects the box and then presses something to
// close it. The answer returned is compared after that. The metatype declarations let the enums
// serve as columns of test data.
Q_DECLARE_METATYPE(MessageIcon)
Q_DECLARE_METATYPE(MessageButtons)
Q_DECLARE_METATYPE(Answer)

class MessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    void answers_data() {
        QTest::addColumn<MessageIcon>("icon");
        QTest::addColumn<MessageButtons>("buttons");
        QTest::addColumn<QString>("press");  // a button's text, or a key
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QStringList>("shown");
        // The order counts: the first text of each list is also the button expected to be the
        // default.
        const QStringList ok{"OK"}, yesNo{"Yes", "No"}, yesNoCancel{"Yes", "No", "Cancel"};
        QTest::newRow("OK") << MessageIcon::information << MessageButtons::ok << "OK" << Answer::ok << ok;
        QTest::newRow("OK by Return")
            << MessageIcon::information << MessageButtons::ok << "Return" << Answer::ok << ok;
        QTest::newRow("Yes") << MessageIcon::question << MessageButtons::yesNo << "Yes" << Answer::yes
                             << yesNo;
        QTest::newRow("No") << MessageIcon::question << MessageButtons::yesNo << "No" << Answer::no << yesNo;
        QTest::newRow("Yes by Return")
            << MessageIcon::question << MessageButtons::yesNo << "Return" << Answer::yes << yesNo;
        // Escape has to find the button that refuses. With Yes and No that is No; in the
        // three-button box below it is Cancel, and No must not be returned there.
        QTest::newRow("No by Escape")
            << MessageIcon::question << MessageButtons::yesNo << "Escape" << Answer::no << yesNo;
        QTest::newRow("Cancel") << MessageIcon::question << MessageButtons::yesNoCancel << "Cancel"
                                << Answer::cancel << yesNoCancel;
        QTest::newRow("three, Yes by Return")
            << MessageIcon::question << MessageButtons::yesNoCancel << "Return" << Answer::yes << yesNoCancel;
        QTest::newRow("three, Cancel by Escape") << MessageIcon::question << MessageButtons::yesNoCancel
                                                 << "Escape" << Answer::cancel << yesNoCancel;
    }
    void answers() {
        QFETCH(MessageIcon, icon);
        QFETCH(MessageButtons, buttons);
        QFETCH(QString, press);
        QFETCH(Answer, answer);
        QFETCH(QStringList, shown);
        QWidget owner;
        owner.show();
        QtDesktop desktop;
        // Set inside the timer once a box has been found. Checked at the end, it shows that the
        // inspection really took place, since a QVERIFY in the lambda leaves just the lambda and
        // not the test.
        bool looked = false;
        // Must be queued before ShowMessage, which blocks. Capturing by reference is fine because
        // the locals live until ShowMessage has returned, and the timer fires before that.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            looked = true;
            QCOMPARE(box->windowTitle(), QString("zanthe"));
            QCOMPARE(box->text(), QString("terminate program ?"));
            QCOMPARE(box->icon(),
                     icon == MessageIcon::question ? QMessageBox::Question : QMessageBox::Information);
            QCOMPARE(box->windowModality(), Qt::ApplicationModal);
            QCOMPARE(box->parentWidget(), &owner);
            QStringList texts;
            // Button texts may carry an ampersand that marks the keyboard shortcut, so it is
            // removed before comparing. Both lists are sorted because the order of buttons in a
            // box depends on the platform's style.
            for (QAbstractButton* b : box->buttons()) texts << b->text().remove('&');
            std::sort(texts.begin(), texts.end());
            // A copy is sorted, so that shown.front() still names the default button below.
            QStringList expected = shown;
            std::sort(expected.begin(), expected.end());
            QCOMPARE(texts, expected);
            QCOMPARE(box->defaultButton()->text().remove('&'), shown.front());
            // Keys go to the box itself, which passes Return to its default button and Escape to
            // its escape button. Any other text is looked up among the buttons and clicked.
            if (press == "Return")
                QTest::keyClick(box, Qt::Key_Return);
            else if (press == "Escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else
                for (QAbstractButton* b : box->buttons())
                    if (b->text().remove('&') == press) b->click();
        });
        // Gives no solution text, so this is the plain box without a cube.
        const Answer given = desktop.ShowMessage(owner, {"terminate program ?", "zanthe", icon, buttons});
        QVERIFY(looked);
        QCOMPARE(given, answer);
    }

    // A box shown over a cube copies it with Ctrl+C, wherever the box's
    // focus is, and with "copy solution" in its context menu; its buttons
    // and the default stay those of the plain box. A box without a cube
    // has no menu and leaves the clipboard alone.
    void copyInTheBox_data() {
        QTest::addColumn<QString>("solutionText");
        QTest::addColumn<bool>("byMenu");
        QTest::addColumn<QString>("copied");
        // Holds runs of blanks, line breaks and an empty last line, all of which must reach the
        // clipboard unchanged.
        const QString cube = "solution no.: 3    smallest upper bound: 58\n  52  34 ...\n\n";
        QTest::newRow("Ctrl+C") << cube << false << cube;
        QTest::newRow("context menu") << cube << true << cube;
        // Without a cube the expected text is the one placed on the clipboard beforehand, so any
        // copy at all would fail the row.
        QTest::newRow("no cube, Ctrl+C") << QString() << false << "before";
    }
    void copyInTheBox() {
        QFETCH(QString, solutionText);
        QFETCH(bool, byMenu);
        QFETCH(QString, copied);
        QWidget owner;
        owner.show();
        QtDesktop desktop;
        // A known starting text makes "nothing copied" distinguishable from "an empty text
        // copied".
        QGuiApplication::clipboard()->setText("before");
        QString onClipboard;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            // Qt delivers shortcuts to the active window, so the box has to be active before
            // Ctrl+C is sent.
            box->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(box));
            QStringList texts;
            for (QAbstractButton* b : box->buttons()) texts << b->text().remove('&');
            std::sort(texts.begin(), texts.end());
            QCOMPARE(texts, (QStringList{"Cancel", "No", "Yes"}));
            QCOMPARE(box->defaultButton()->text().remove('&'), QString("Yes"));
            // With the policy ActionsContextMenu, Qt builds the context menu from the widget's own
            // actions, so this list is the menu.
            QList<QAction*> menu = box->actions();
            if (solutionText.isEmpty()) {
                QVERIFY(menu.isEmpty());
                QCOMPARE(box->contextMenuPolicy(), Qt::DefaultContextMenu);
            } else {
                QCOMPARE(box->contextMenuPolicy(), Qt::ActionsContextMenu);
                QCOMPARE(menu.size(), 1);
                QCOMPARE(menu.front()->text(), QString("copy solution"));
                QCOMPARE(menu.front()->shortcut(), QKeySequence(QKeySequence::Copy));
            }
            // Triggering the action stands for choosing it in the menu, without opening one.
            // Ctrl+C is sent to a button and not to the box, to show that the shortcut works from
            // a child that may have the focus.
            if (byMenu)
                menu.front()->trigger();
            else
                QTest::keyClick(box->defaultButton(), Qt::Key_C, Qt::ControlModifier);
            // Read while the box is still open: copying must take effect at once and must not
            // close the box.
            onClipboard = QGuiApplication::clipboard()->text();
            // Closes the box so that ShowMessage can return. The No seen below also shows that
            // copying leaves the answer alone.
            box->button(QMessageBox::No)->click();
        });
        const Answer given =
            desktop.ShowMessage(owner, {"continue stop at next solution ?", "zanthe", MessageIcon::question,
                                        MessageButtons::yesNoCancel, solutionText});
        QCOMPARE(given, Answer::no);
        QCOMPARE(onClipboard, copied);
    }
};

QTEST_MAIN(MessageBoxTest)
#include "message_box_test.moc"
