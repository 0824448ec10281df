#include "ui/form1.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWindow>

#include "engine/cube_model.h"
#include "ui/forced_close.h"
#include "ui/form1_layout.h"

namespace zanthe::ui {

Form1::Form1(Desktop& desktop) : desktop_(desktop) {
    setObjectName("Form1");
    SetUpForm(*this, kForm1Title, kForm1WidthTwips, kForm1HeightTwips, kLightCyan);
    for (const ControlRow& row : Form1Layout()) CreateControl(*this, row);

    Label4 = Label(*this, "Label4");
    Label7 = Label(*this, "Label7");
    Label10 = Label(*this, "Label10");
    Label11 = FindControlArray<Label, 64>(*this, "Label11");
    Text1 = TextBox(*this, "Text1");
    Text2 = TextBox(*this, "Text2");
    Text7 = FindControlArray<TextBox, 16>(*this, "Text7");
    Check1 = CheckBox(*this, "Check1");
    Check2 = CheckBox(*this, "Check2");
    Check3 = CheckBox(*this, "Check3");
    Command1 = Button(*this, "Command1");
    Command2 = Button(*this, "Command2");
    Command3 = Button(*this, "Command3");

    QWidget* previous = nullptr;
    for (const std::string& name : Form1FocusOrder()) {
        QWidget* next = FindWidget<QWidget>(*this, name);
        if (previous != nullptr) setTabOrder(previous, next);
        previous = next;
    }
    FindWidget<QWidget>(*this, "Check2")->setFocus();

    for (const AccessibleText& text : Form1AccessibleTexts()) {
        QWidget* widget = FindWidget<QWidget>(*this, text.control);
        if (text.isCell)
            NameCell(*widget, QString::fromStdString(text.name));
        else
            widget->setAccessibleName(QString::fromStdString(text.name));
        widget->setAccessibleDescription(QString::fromStdString(text.description));
    }

    copySolution_ = new QAction("copy solution", this);
    copySolution_->setShortcut(QKeySequence::Copy);
    copySolution_->setEnabled(false);
    connect(copySolution_, &QAction::triggered, this, [this] { CopySolution(); });
    addAction(copySolution_);
    for (int k = 1; k <= kCellCount; ++k) {
        QWidget* cell = FindWidget<QWidget>(*this, MemberName("Label11", k));
        cell->setContextMenuPolicy(Qt::ActionsContextMenu);
        cell->addAction(copySolution_);
    }
    for (QLineEdit* box : findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) box->installEventFilter(this);

    Command1.OnClick(*this, [this] { Command1_Click(); });
    Command2.OnClick(*this, [this] { Command2_Click(); });
    Command3.OnClick(*this, [this] { Command3_Click(); });
}

// The window system's close (close box, system menu) arrives as a
// spontaneous event; a close the program asks for does not.
void Form1::closeEvent(QCloseEvent* event) {
    std::int16_t cancel = 0;
    Form_QueryUnload(event->spontaneous() ? kUnloadFromFrame : kUnloadFromProgram, cancel);
    event->setAccepted(cancel == 0);
}

// Every picture of the window shows the latest solution: the repaint of the
// controls that changed (an update request) first brings the solution
// display up to date, and so does the window system's request to paint what
// was covered (an exposure of the window, seen in eventFilter).
bool Form1::event(QEvent* event) {
    if (event->type() == QEvent::UpdateRequest) WriteSolution();
    return QWidget::event(event);
}

void Form1::showEvent(QShowEvent* event) {
    windowHandle()->installEventFilter(this);
    QWidget::showEvent(event);
}

// An exposure of the window brings the solution display up to date. A text
// box takes Ctrl+C for itself even when nothing in it is selected; then the
// key copies the solution instead.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose) WriteSolution();
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy))
        if (auto* box = qobject_cast<QLineEdit*>(watched); box != nullptr && !box->hasSelectedText())
            return true;
    return QWidget::eventFilter(watched, event);
}

void Form1::CloseForced(std::int16_t unloadMode) {
    std::int16_t cancel = 0;
    Form_QueryUnload(unloadMode, cancel);
    if (cancel != 0) return;
    hide();
    EndProgram();
}

bool Form1::PumpEvents() {
    pump_.Pass();
    return !programEnded_;
}

Answer Form1::Ask(const QString& prompt, const QString& title, MessageIcon icon, MessageButtons buttons) {
    UpdateDisplays();
    return desktop_.ShowMessage(*this, {prompt, title, icon, buttons, SolutionOnDisplayText()});
}

void Form1::EndProgram() {
    desktop_.EndProgram();
    programEnded_ = true;
}

}  // namespace zanthe::ui
