// Form1 as it opens: every control's kind, text, place, colours and font,
// the initial state, typing, overlaps, the fixed size, the focus order and
// the close request from the program.
#include <QFontInfo>
#include <QFrame>
#include <QLineEdit>
#include <QTextLayout>
#include <QtTest>
#include <memory>

#include "scripted_desktop.h"
#include "window_fixture.h"
#include "window_probe.h"

using namespace zanthe::ui;
using namespace zanthe::ui::testing;

namespace {

// Twips to pixels at 96 dots per inch, to the nearest pixel.
int Px(int twips) { return (twips + 7) / 15; }

// The colours of the drawn pixels: the form's background, the entry boxes that take a start value,
// and the boxes and solution cells with a plain ground. They are opaque RGB values, so they
// compare equal to a QColor made from an image pixel.
const QColor kCyan(192, 255, 255);
const QColor kYellow(255, 255, 192);
const QColor kWhiteColour(255, 255, 255);

// An edit box writes its text in the palette's Text role. Other widgets name their own role
// through foregroundRole, which Qt derives from the background role when none was set, so asking
// the widget avoids a fixed guess.
QColor TextColour(QWidget* widget) {
    if (auto* box = qobject_cast<QLineEdit*>(widget)) return box->palette().color(QPalette::Text);
    return widget->palette().color(widget->foregroundRole());
}

// The kind of a control and its caption or text.
std::pair<QString, QString> KindAndText(QWidget* w) {
    // None of these four classes derives from another, so the order of the casts does not matter.
    // A widget of another kind gives two null strings, and its empty kind then fails the
    // comparison in singleControls.
    if (auto* l = qobject_cast<QLabel*>(w)) return {"label", l->text()};
    if (auto* t = qobject_cast<QLineEdit*>(w)) return {"text box", t->text()};
    if (auto* c = qobject_cast<QCheckBox*>(w)) return {"check box", c->text()};
    if (auto* b = qobject_cast<QPushButton*>(w)) return {"button", b->text()};
    return {};
}

// The lines into which a label breaks its caption.
QStringList WrappedLines(const QLabel* label) {
    // The layout works from the caption and the font alone, without painting the label, so the
    // result depends on the font that Qt really finds for the label.
    QTextLayout layout(label->text(), label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    // Each line must get its width before the next is created, because the next one starts where
    // the last one ended. createLine returns an invalid line once the caption is used up, which
    // ends the loop.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label->contentsRect().width());
        // A break leaves the blank between two words at the end of the upper line. Trimming it
        // lets the expected first lines be written without one, as in "start search from yellow".
        lines << label->text().mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

}  // namespace

// Qt Test runs every private slot as a test of its own; a slot ending in _data fills the table for
// the slot without that ending, which then runs once for each row. The row's tag is mostly the
// control's name, and the tests look the control up by it. A failed QCOMPARE or QVERIFY leaves the
// slot at once, so later checks may rely on earlier ones.
class Form1LayoutTest : public WindowTest {
    Q_OBJECT

private slots:

    void window() {
        QCOMPARE(form_->windowTitle(),
                 QString(" perfect magic 4x4x4 cubes with necessarily needed multiple entries"));
        // Equal minimum and maximum sizes are what fixes the window: Qt clamps the resize below to
        // them, so the size read after it is still 552 by 336.
        QCOMPARE(form_->size(), QSize(552, 336));
        QCOMPARE(form_->minimumSize(), QSize(552, 336));
        QCOMPARE(form_->maximumSize(), QSize(552, 336));
        form_->resize(700, 500);
        QCOMPARE(form_->size(), QSize(552, 336));
        // The last column of layer 4 starts at 7680 twips, pixel 512, and is 32 wide, so x = 548
        // lies beyond it. At x = 300 the second point is right of Label4, which ends before 266,
        // and y = 170 is still above the black line at 179.
        const QImage image = form_->grab().toImage();
        QCOMPARE(QColor(image.pixel(548, 100)), kCyan);  // right of layer 4
        QCOMPARE(QColor(image.pixel(300, 170)), kCyan);  // between the display and the status row
    }

    // The single controls: kind, exact text and rectangle in twips.
    void singleControls_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("twips");
        // Text passed as nullptr becomes a null QString, while "" becomes an empty one that is not
        // null. singleControls tells them apart: null asks for some caption, "" for none.
        auto row = [](const char* name, const char* kind, const char* text, int l, int t, int w, int h) {
            QTest::newRow(name) << QString(kind) << QString(text) << QRect(l, t, w, h);
        };
        // clang-format off
        row("Label13",  "label",     " entries no. 1 - 16",                   480,  105, 1335,  255);
        row("Label14",  "label",     "entries no. 17 -32",                   2520,  105, 1695,  255);
        row("Label15",  "label",     "entries no. 33 -48",                   4560,  105, 1455,  255);
        row("Label1",   "label",     "entries no. 49 -64",                   6600,  105, 1455,  255);
        row("Label10",  "label",     "",                                      120, 2400, 1890,  180);
        row("Label4",   "label",     "",                                     2160, 2400, 1830,  165);
        row("Label2",   "label",     "solution no.:",                        6240, 2400,  900,  255);
        row("Label7",   "label",     "",                                     7200, 2400,  975,  180);
        // This label reaches to 3615 twips and Text2 begins at 3600, so the two share a strip one
        // pixel wide. inputAboveLabels relies on that overlap, as it does for Label16 with Check3
        // and Label12 with Text1.
        row("Label9",   "label",     "start with upper bound (>=58) .  .    ", 2160, 2880, 1455, 375);
        row("Text2",    "text box",  "64",                                   3600, 3000,  480,  285);
        row("Label16",  "label",     "reduce upper bound ",                  2160, 3480, 2055,  255);
        // The width of 260 twips gives 17 pixels, hardly room for a caption. The row compares the
        // text the check box holds, not what can be seen of it.
        row("Check3",   "check box", "Check3",                               3880, 3465,  260,  255);
        row("Label5",   "label",     "start search from yellow marked entries  .  .  .  .  .  .",
                                                                             2160, 3840, 1575,  375);
        row("Check1",   "check box", "",                                     3880, 3915,  195,  375);
        row("Command3", "button",    "default values",                       2160, 4365, 1455,  375);
        row("Command1", "button",    "start",                                4440, 2880,  795,  495);
        row("Command2", "button",    "stop",                                 4440, 3600,  795,  495);
        row("Label18",  "label",     " working display",                      480, 4800, 1215,  255);
        row("Label6",   "label",     "stop at next solution  .  .  .  .  .", 6240, 2760, 1335,  375);
        row("Check2",   "check box", "Check2",                               7920, 2880,  255,  255);
        row("Label12",  "label",     "smallest upper bound:",                6240, 3240, 1455,  375);
        row("Text1",    "text box",  "",                                     7680, 3360,  495,  285);
        row("Label17",  "label",     "reduction conditions used:      c04 < 33 ,  c14 < c09",
                                                                             6240, 3840, 1935,  495);
        // The captions of the last two rows are left open here, but labelLines still requires each
        // to fit on one line.
        row("Label8",   "label",     nullptr,                                6240, 4560, 1575,  255);
        row("Label3",   "label",     nullptr,                                6240, 4800, 1815,  255);
        // clang-format on
    }
    void singleControls() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QRect, twips);
        QWidget* w = Find(*form_, QTest::currentDataTag());
        const auto [actualKind, actualText] = KindAndText(w);
        QCOMPARE(actualKind, kind);
        // isNull and not isEmpty: Label10, Label4, Label7, Check1 and Text1 expect an empty text
        // and must go on to the exact comparison.
        if (text.isNull())
            QVERIFY(!actualText.isEmpty());  // an information line, with a text of its own choosing
        else
            QCOMPARE(actualText, text);
        // Left, top, width and height are each rounded on their own. Label13 with 480, 105, 1335,
        // 255 becomes 32, 7, 89, 17.
        QCOMPARE(w->geometry(),
                 QRect(Px(twips.left()), Px(twips.top()), Px(twips.width()), Px(twips.height())));
    }

    // Line1 from (0, 2685) to (5640, 2685), Line2 from there down to 5040,
    // drawn in black.
    void lines() {
        // 2685 twips is pixel 179 and 5640 is pixel 376. The points reach from the left edge to
        // just before the corner, and from the corner to 335, the last row of a window 336 high.
        const QImage image = form_->grab().toImage();
        for (int x : {0, 100, 375}) QCOMPARE(QColor(image.pixel(x, 179)), QColor(Qt::black));
        for (int y : {179, 250, 335}) QCOMPARE(QColor(image.pixel(376, y)), QColor(Qt::black));
        // Beyond the corner the background must show again: Line1 does not run on to the right,
        // and Line2 does not start above it.
        QCOMPARE(QColor(image.pixel(380, 179)), kCyan);
        QCOMPARE(QColor(image.pixel(376, 175)), kCyan);
    }

    void firstLayerGrid() {
        // Members count along the rows. For k = 14 the row is 13 / 4 + 1 = 4 and the column 13 % 4
        // + 1 = 2, which places the box at 600 and 4320 twips, pixel (40, 288).
        for (int k = 1; k <= 16; ++k) {
            const int row = (k - 1) / 4 + 1;
            const int column = (k - 1) % 4 + 1;
            // The five entries that can be given a start value. They are yellow and writable, the
            // other eleven white and read-only; typing_data repeats this condition, so both must
            // change together.
            const bool marked = k == 4 || k == 9 || k == 10 || k == 11 || k == 14;
            QLineEdit* box = Text7(*form_, k);
            QCOMPARE(box->geometry(),
                     QRect(Px(120 + 480 * (column - 1)), Px(2880 + 480 * (row - 1)), 32, 32));
            QCOMPARE(box->text(), QString());
            QCOMPARE(box->isReadOnly(), !marked);
            QVERIFY(box->alignment() & Qt::AlignHCenter);
            QCOMPARE(DominantColour(box), marked ? kYellow : kWhiteColour);
            QCOMPARE(TextColour(box), QApplication::palette().color(QPalette::Text));
        }
    }

    // Label11(k) stands at its layer, row and column, as this picture of the
    // member numbers shows them; R, B, G and P mark red, blue, green and
    // purple text.
    void solutionDisplay() {
        // The first index is the row on the screen, the second the layer, and each string holds
        // that layer's four members from left to right. Single blanks part them, since the split
        // below would turn a double blank into an empty member.
        const char* picture[4][4] = {
            {"1R 2 3 4B", "17 18 19 20", "33 34 35 36", "49B 50 51 52R"},
            {"5 6 7 8", "21 22G 23P 24", "37 38P 39G 40", "53 54 55 56"},
            {"9 10 11 12", "25 26P 27G 28", "41 42G 43P 44", "57 58 59 60"},
            {"13B 14 15 16R", "29 30 31 32", "45 46 47 48", "61R 62 63 64B"},
        };
        const std::map<QChar, QColor> colours{{'R', QColor(255, 0, 0)},
                                              {'B', QColor(0, 0, 255)},
                                              {'G', QColor(0, 128, 0)},
                                              {'P', QColor(192, 0, 192)}};
        int seen = 0;
        for (int row = 1; row <= 4; ++row) {
            for (int layer = 1; layer <= 4; ++layer) {
                const QStringList members = QString(picture[row - 1][layer - 1]).split(' ');
                for (int column = 1; column <= 4; ++column) {
                    // A trailing letter is taken off before the number is read: "23P" gives purple
                    // and member 23, while "24" stays black. A letter without an entry in the map
                    // would make at() throw.
                    QString member = members[column - 1];
                    QColor colour(Qt::black);
                    if (member.back().isLetter()) {
                        colour = colours.at(member.back());
                        member.chop(1);
                    }
                    QLabel* cell = Label11(*form_, member.toInt());
                    // Layers stand 2040 twips apart, columns and rows 480. Member 23 is in layer
                    // 2, row 2, column 3, so it stands at 3120 and 840 twips, pixel (208, 56).
                    QCOMPARE(cell->geometry(), QRect(Px(120 + 2040 * (layer - 1) + 480 * (column - 1)),
                                                     Px(360 + 480 * (row - 1)), 32, 32));
                    QCOMPARE(TextColour(cell), colour);
                    QCOMPARE(cell->text(), QString());
                    QVERIFY(cell->alignment() & Qt::AlignHCenter);
                    // The centre pixel shows the ground only because the cell was just found to be
                    // empty; a digit could cover it. Pixels 0 and 31 are the outermost ones of a
                    // cell 32 wide and high.
                    const QImage image = cell->grab().toImage();
                    QCOMPARE(QColor(image.pixel(16, 16)), kWhiteColour);
                    QCOMPARE(QColor(image.pixel(0, 16)), QColor(Qt::black));  // the border
                    QCOMPARE(QColor(image.pixel(16, 31)), QColor(Qt::black));
                    ++seen;
                }
            }
        }
        QCOMPARE(seen, 64);
        // Three places worth knowing by heart.
        QCOMPARE(Label11(*form_, 13)->pos(), QPoint(Px(120), Px(1800)));
        QCOMPARE(Label11(*form_, 64)->pos(), QPoint(Px(7680), Px(1800)));
        QCOMPARE(Label11(*form_, 33)->pos(), QPoint(Px(4200), Px(360)));
    }

    // Background as drawn, and text colour.
    void colours_data() {
        QTest::addColumn<QColor>("back");
        QTest::addColumn<QColor>("text");
        // Taken from the application's palette at run time, so these rows follow the style in use.
        // The colours written as numbers must hold under every palette.
        const QColor standardText = QApplication::palette().color(QPalette::WindowText);
        const QColor lightBlue(192, 192, 255);
        for (const char* name : {"Label13", "Label14", "Label15", "Label1", "Label10", "Label2", "Label7",
                                 "Label9", "Label16", "Label5", "Label18", "Label6", "Label12"})
            QTest::newRow(name) << kCyan << standardText;
        // Set apart from the labels above because its text must be black even where the standard
        // text colour is another.
        QTest::newRow("Label4") << kCyan << QColor(Qt::black);
        QTest::newRow("Label8") << kCyan << lightBlue;
        QTest::newRow("Label3") << kCyan << lightBlue;
        QTest::newRow("Label17") << QApplication::palette().color(QPalette::Base)
                                 << QApplication::palette().color(QPalette::Text);
        QTest::newRow("Text2") << kWhiteColour << QApplication::palette().color(QPalette::Text);
        QTest::newRow("Text1") << QApplication::palette().color(QPalette::Base)
                               << QApplication::palette().color(QPalette::Text);
        // An invalid colour tells the test to leave out the text colour, so for the check boxes
        // just the ground is compared.
        for (const char* name : {"Check1", "Check2", "Check3"}) QTest::newRow(name) << kCyan << QColor();
    }
    void colours() {
        QFETCH(QColor, back);
        QFETCH(QColor, text);
        QWidget* w = Find(*form_, QTest::currentDataTag());
        QCOMPARE(DominantColour(w), back);
        if (text.isValid()) QCOMPARE(TextColour(w), text);
    }

    void fonts_data() {
        // "family" is the name the font was asked for by, "drawnWith" the font Qt really finds for
        // it. They differ where a name is substituted, such as "System" drawn with DejaVu Sans, so
        // the result depends on the fonts installed.
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("drawnWith");
        QTest::addColumn<double>("points");
        QTest::addColumn<int>("weight");
        QTest::newRow("Form1") << "Liberation Sans Narrow"
                               << "Liberation Sans Narrow" << 8.0 << 400;
        QTest::newRow("Label9") << "Liberation Sans Narrow"
                                << "Liberation Sans Narrow" << 8.0 << 400;
        QTest::newRow("Command3") << "Liberation Sans Narrow"
                                  << "Liberation Sans Narrow" << 8.0 << 400;
        QTest::newRow("Text2") << "Liberation Sans Narrow"
                               << "Liberation Sans Narrow" << 8.0 << 400;
        // At 96 dots per inch 9.75 points are 13 pixels, since 9.75 * 96 / 72 = 13. The weights
        // are on Qt 6's scale, with 400 for normal and 700 for bold.
        QTest::newRow("Command1") << "System"
                                  << "DejaVu Sans" << 9.75 << 700;
        QTest::newRow("Command2") << "System"
                                  << "DejaVu Sans" << 9.75 << 700;
        QTest::newRow("Label11(1)") << "MS Sans Serif"
                                    << "Liberation Sans" << 9.75 << 700;
        QTest::newRow("Label11(64)") << "MS Sans Serif"
                                     << "Liberation Sans" << 9.75 << 700;
        QTest::newRow("Text7(1)") << "MS Sans Serif"
                                  << "Liberation Sans" << 9.75 << 400;
        QTest::newRow("Text7(14)") << "MS Sans Serif"
                                   << "Liberation Sans" << 9.75 << 400;
    }
    void fonts() {
        QFETCH(QString, family);
        QFETCH(QString, drawnWith);
        QFETCH(double, points);
        QFETCH(int, weight);
        const QString name = QTest::currentDataTag();
        // Form1 is the window itself, so it is taken from the fixture instead of being looked up
        // among the controls.
        QWidget* w = name == "Form1" ? form_.get() : Find(*form_, name);
        QCOMPARE(w->font().family(), family);
        QCOMPARE(w->font().pointSizeF(), points);
        QCOMPARE(w->font().weight(), weight);
        // font() repeats the request even when no such font exists; QFontInfo reports the match,
        // which is what decides how wide the captions run.
        QCOMPARE(QFontInfo(w->font()).family(), drawnWith);
    }

    // With the chosen fonts the captions break where the layout expects:
    // four labels take two lines, every other caption fits on one.
    void labelLines_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("Label5") << 2 << "start search from yellow";
        // A null first line means that just the number of lines is checked.
        QTest::newRow("Label6") << 2 << QString();
        QTest::newRow("Label9") << 2 << "start with upper bound";
        QTest::newRow("Label17") << 2 << "reduction conditions used:";
        for (const char* name : {"Label13", "Label14", "Label15", "Label1", "Label2", "Label16", "Label18",
                                 "Label12", "Label8", "Label3"})
            QTest::newRow(name) << 1 << QString();
    }
    void labelLines() {
        QFETCH(int, lines);
        QFETCH(QString, firstLine);
        const QStringList wrapped = WrappedLines(LabelOf(*form_, QTest::currentDataTag()));
        // The count comes first: as every row expects at least one line, front() below is reached
        // only with a list that is not empty.
        QCOMPARE(wrapped.size(), lines);
        if (!firstLine.isNull()) QCOMPARE(wrapped.front(), firstLine);
    }

    void initialState() {
        // isVisible is also false for a control in a window that is not shown. The loop below
        // finds other controls visible, which proves that "stop" itself is hidden.
        QVERIFY(!Command(*form_, "Command2")->isVisible());
        QVERIFY(!Command(*form_, "Command2")->isEnabled());
        for (const char* name : {"Command1", "Command3", "Check1", "Check2", "Check3", "Text1", "Text2"}) {
            QVERIFY2(Find(*form_, name)->isVisible(), name);
            QVERIFY2(Find(*form_, name)->isEnabled(), name);
        }
        QVERIFY(Check(*form_, "Check3")->isChecked());
        QVERIFY(!Check(*form_, "Check1")->isChecked());
        QVERIFY(!Check(*form_, "Check2")->isChecked());
        for (const char* name : {"Label7", "Label10", "Label4"}) QCOMPARE(Caption(*form_, name), QString());
        QCOMPARE(Box(*form_, "Text1")->text(), QString());
        QVERIFY(Box(*form_, "Text1")->isReadOnly());
        QVERIFY(!Box(*form_, "Text2")->isReadOnly());
        QCOMPARE(form_->State().solutionCount, 0);
    }

    void typing_data() {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Text1") << false;
        QTest::newRow("Text2") << true;
        for (int k = 1; k <= 16; ++k) {
            const bool marked = k == 4 || k == 9 || k == 10 || k == 11 || k == 14;
            QTest::newRow(qPrintable(QString("Text7(%1)").arg(k))) << marked;
        }
    }
    void typing() {
        QFETCH(bool, accepted);
        QLineEdit* box = Box(*form_, QTest::currentDataTag());
        const QString before = box->text();
        // setFocus without a reason does not select the text, as arriving by Tab would. The keys
        // are therefore added at the end: "64" in Text2 becomes "6412", and typing sets no limit
        // to the number.
        box->setFocus();
        QTest::keyClicks(box, "12");
        QCOMPARE(box->text(), accepted ? before + "12" : before);
    }

    // Where a box overlaps a label, a click at the overlap reaches the box.
    void inputAboveLabels_data() {
        QTest::addColumn<QString>("label");
        QTest::newRow("Check3") << "Label16";
        QTest::newRow("Text2") << "Label9";
        QTest::newRow("Text1") << "Label12";
    }
    void inputAboveLabels() {
        QFETCH(QString, label);
        QWidget* control = Find(*form_, QTest::currentDataTag());
        // For Text2 and Label9 the shared strip is the single column x = 240. An empty rectangle
        // has no useful centre, so the overlap is checked before the point is used; childAt then
        // returns the topmost control there.
        const QRect overlap = control->geometry() & LabelOf(*form_, label)->geometry();
        QVERIFY(!overlap.isEmpty());
        QCOMPARE(form_->childAt(overlap.center()), control);
    }
    void check3ClickedThroughTheWindow() {
        QCheckBox* check3 = Check(*form_, "Check3");
        const QPoint inBox = check3->geometry().center();
        QVERIFY(LabelOf(*form_, "Label16")->geometry().contains(inBox));
        // The click goes to the native window, so Qt has to find the control under the point, as
        // for a real mouse. Sent to the check box directly, it would arrive even with Label16
        // lying on top. The second click restores the tick.
        QTest::mouseClick(form_->windowHandle(), Qt::LeftButton, {}, inBox);
        QVERIFY(!check3->isChecked());
        QTest::mouseClick(form_->windowHandle(), Qt::LeftButton, {}, inBox);
        QVERIFY(check3->isChecked());
    }

    // The focus starts on Check2 and Tab moves it in the described order,
    // passing over the hidden "stop".
    void focusOrder() {
        // Without an active window the application has no focus widget, and the key clicks below
        // would have no target.
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        QCOMPARE(QApplication::focusWidget(), Find(*form_, "Check2"));
        QStringList expected{"Command1"};
        // All sixteen boxes are stops, as being read-only does not keep an edit box from taking
        // the focus.
        for (int k = 1; k <= 16; ++k) expected << QString("Text7(%1)").arg(k);
        // The list ends with Check2, where the focus began, so the walk also proves that the order
        // closes into a ring.
        expected << "Text2"
                 << "Check1"
                 << "Command3"
                 << "Text1"
                 << "Check3"
                 << "Check2";
        QStringList visited;
        for (int i = 0; i < expected.size(); ++i) {
            // Each Tab goes to the control that holds the focus at that moment, so one wrong step
            // shows up in every later name of the list.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, expected);
    }

    // A screen reader can announce every control that takes the focus by
    // what it does, and the buttons work from the keyboard.
    void accessibleAndKeyboard() {
        // The search covers controls at every depth and hidden ones too. A name equal to the
        // object name is refused because "Check3" would tell a listener nothing.
        for (QWidget* w : form_->findChildren<QWidget*>()) {
            if (w->focusPolicy() == Qt::NoFocus) continue;
            QVERIFY2(!w->accessibleName().isEmpty() && w->accessibleName() != w->objectName(),
                     qPrintable(w->objectName()));
            QVERIFY2(!w->accessibleDescription().isEmpty(), qPrintable(w->objectName()));
        }
        QCOMPARE(Find(*form_, "Check3")->accessibleName(), QString("reduce upper bound"));
        QCOMPARE(Find(*form_, "Text7(14)")->accessibleName(), QString("c14: empty"));
        // Member 45 follows 44 others: 44 / 16 = 2 gives layer 3, and the remaining 12 give row 4,
        // column 1.
        QCOMPARE(Find(*form_, "Label11(45)")->accessibleName(), QString("c45: empty"));
        QCOMPARE(Find(*form_, "Label11(45)")->accessibleDescription(),
                 QString("solution, layer 3, row 4, column 1"));

        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        QWidget* command3 = Find(*form_, "Command3");
        command3->setFocus();
        // Space presses the focused button, "default values". The accessible name must follow the
        // new text, so c04 changes from empty to 13.
        QTest::keyClick(command3, Qt::Key_Space);
        QCOMPARE(qobject_cast<QLineEdit*>(Find(*form_, "Text7(4)"))->text(), QString("13"));
        QCOMPARE(Find(*form_, "Text7(4)")->accessibleName(), QString("c04: 13"));
        QCOMPARE(qobject_cast<QLineEdit*>(Find(*form_, "Text7(9)"))->text(), QString("23"));
    }

    // A close requested by the program is UnloadMode 1: the question
    // carries the window's title; No keeps the window open with Label4
    // empty again, Yes ends the program.
    void closeFromProgram() {
        // close() returns false when the window refuses the close event, which is what the answer
        // No must lead to.
        desktop_->answer = AnswerInTurn({Answer::no});
        QVERIFY(!form_->close());
        QVERIFY(form_->isVisible());
        QCOMPARE(desktop_->asked.size(), std::size_t{1});
        // This refers to an entry of the list of questions, so it is read before the second close
        // adds another one.
        const Message& m = desktop_->asked.front();
        QCOMPARE(m.prompt, QString("terminate program ?"));
        QCOMPARE(m.title, form_->windowTitle());
        QCOMPARE(m.icon, MessageIcon::question);
        QCOMPARE(m.buttons, MessageButtons::yesNo);
        QCOMPARE(Caption(*form_, "Label4"), QString());
        QCOMPARE(desktop_->endings, 0);

        // Yes must count exactly one ending. The total of two questions shows that the second
        // close asked again, once, and did not reuse the earlier answer.
        desktop_->answer = AnswerInTurn({Answer::yes});
        form_->close();
        QCOMPARE(desktop_->endings, 1);
        QCOMPARE(desktop_->asked.size(), std::size_t{2});
    }
};

// The macro supplies main with a QApplication and runs the class's slots. The .moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(Form1LayoutTest)
#include "form1_layout_test.moc"
