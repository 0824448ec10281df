// The message boxes a user sees: title, text, icon, buttons, the first
// button as the default, application-modal, and the answer returned for
// each way of closing the box.
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "ui/desktop.h"

using namespace zanthe::ui;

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
        const QStringList ok{"OK"}, yesNo{"Yes", "No"}, yesNoCancel{"Yes", "No", "Cancel"};
        QTest::newRow("OK") << MessageIcon::information << MessageButtons::ok << "OK" << Answer::ok << ok;
        QTest::newRow("OK by Return")
            << MessageIcon::information << MessageButtons::ok << "Return" << Answer::ok << ok;
        QTest::newRow("Yes") << MessageIcon::question << MessageButtons::yesNo << "Yes" << Answer::yes
                             << yesNo;
        QTest::newRow("No") << MessageIcon::question << MessageButtons::yesNo << "No" << Answer::no << yesNo;
        QTest::newRow("Yes by Return")
            << MessageIcon::question << MessageButtons::yesNo << "Return" << Answer::yes << yesNo;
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
        bool looked = false;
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
            for (QAbstractButton* b : box->buttons()) texts << b->text().remove('&');
            std::sort(texts.begin(), texts.end());
            QStringList expected = shown;
            std::sort(expected.begin(), expected.end());
            QCOMPARE(texts, expected);
            QCOMPARE(box->defaultButton()->text().remove('&'), shown.front());
            if (press == "Return")
                QTest::keyClick(box, Qt::Key_Return);
            else if (press == "Escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else
                for (QAbstractButton* b : box->buttons())
                    if (b->text().remove('&') == press) b->click();
        });
        const Answer given = desktop.ShowMessage(owner, {"terminate program ?", "zanthe", icon, buttons});
        QVERIFY(looked);
        QCOMPARE(given, answer);
    }
};

QTEST_MAIN(MessageBoxTest)
#include "message_box_test.moc"
