// Helpers for window tests: finding Form1's controls by name, entering the
// inputs of a run and looking at what the window shows.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <array>
#include <functional>
#include <map>

#include "engine/cube_model.h"
#include "ui/form1.h"

namespace zanthe::ui::testing {

template <class Widget = QWidget>
Widget* Find(const Form1& form, const QString& name) {
    auto* widget = form.findChild<Widget*>(name, Qt::FindDirectChildrenOnly);
    if (widget == nullptr) qFatal("no control %s", qPrintable(name));
    return widget;
}

inline QLineEdit* Box(const Form1& form, const QString& name) { return Find<QLineEdit>(form, name); }
inline QLineEdit* Text7(const Form1& form, int k) { return Box(form, QString("Text7(%1)").arg(k)); }
inline QLabel* LabelOf(const Form1& form, const QString& name) { return Find<QLabel>(form, name); }
inline QLabel* Label11(const Form1& form, int k) { return LabelOf(form, QString("Label11(%1)").arg(k)); }
inline QCheckBox* Check(const Form1& form, const QString& name) { return Find<QCheckBox>(form, name); }
inline QPushButton* Command(const Form1& form, const QString& name) { return Find<QPushButton>(form, name); }
inline QString Caption(const Form1& form, const QString& name) { return LabelOf(form, name)->text(); }

// What a user sets before clicking "start".
struct RunInputs {
    QString upperBound = "64";
    bool fromMarked = false;          // Check1
    std::array<QString, 5> marked{};  // texts of Text7(4), (11), (10), (14), (9)
    bool reduce = true;               // Check3
    bool stopAtNext = false;          // Check2
};

inline constexpr std::array kMarkedInOrder{4, 11, 10, 14, 9};

inline void Enter(Form1& form, const RunInputs& inputs) {
    Box(form, "Text2")->setText(inputs.upperBound);
    Check(form, "Check1")->setChecked(inputs.fromMarked);
    Check(form, "Check3")->setChecked(inputs.reduce);
    Check(form, "Check2")->setChecked(inputs.stopAtNext);
    for (std::size_t i = 0; i < kMarkedInOrder.size(); ++i)
        Text7(form, kMarkedInOrder[i])->setText(inputs.marked[i]);
}

// A click on a button with the mouse; "start" returns only after the run.
inline void Click(Form1& form, const QString& button) {
    QTest::mouseClick(Command(form, button), Qt::LeftButton);
}

// Runs `action` at the first pass of the event pump, which for a run is the
// one right after its preparation.
inline void AtFirstPass(Form1& form, std::function<void()> action) {
    QTimer::singleShot(0, &form, std::move(action));
}

// What the window shows of a solution: at a question about it, at the
// summary, at a pass of the event pump.
struct Shown {
    QString number;                      // Label7
    QString smallestBound;               // Text1
    std::array<QString, 65> cells;       // Label11(1 ... 64)
    std::array<QString, 17> firstLayer;  // Text7(1 ... 16)
};

inline Shown Look(const Form1& form) {
    Shown s;
    s.number = Caption(form, "Label7");
    s.smallestBound = Box(form, "Text1")->text();
    for (int k = 1; k <= 64; ++k) s.cells[k] = Label11(form, k)->text();
    for (int k = 1; k <= 16; ++k) s.firstLayer[k] = Text7(form, k)->text();
    return s;
}

// What a copy of the shown solution must hold: the shown number, the bound
// if one is shown, and each shown cell at its place in the row of its layer.
inline QString AsCopied(const Shown& s) {
    QString text = "solution no.: " + s.number;
    if (!s.smallestBound.isEmpty()) text += "    smallest upper bound: " + s.smallestBound;
    text += "\n";
    for (int row = 1; row <= 4; ++row) {
        for (int layer = 1; layer <= 4; ++layer) {
            if (layer > 1) text += "   ";
            for (int column = 1; column <= 4; ++column)
                text += QString("%1").arg(s.cells[zanthe::CellNumber(layer, row, column)], 4);
        }
        text += "\n";
    }
    return text + "\n";
}

// The "copy solution" command of a control's context menu.
inline QAction* CopyCommandOf(QWidget* widget) {
    for (QAction* action : widget->actions())
        if (action->text() == "copy solution") return action;
    return nullptr;
}

// The colour that covers most of a control as it is drawn.
inline QColor DominantColour(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    std::map<QRgb, int> count;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++count[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (const auto& [rgb, n] : count)
        if (n > most) {
            best = rgb;
            most = n;
        }
    return QColor(best);
}

}  // namespace zanthe::ui::testing
