#include "ui/form1.h"

#include <QCloseEvent>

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
        widget->setAccessibleName(QString::fromStdString(text.name));
        widget->setAccessibleDescription(QString::fromStdString(text.description));
    }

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
    return desktop_.ShowMessage(*this, {prompt, title, icon, buttons});
}

void Form1::EndProgram() {
    desktop_.EndProgram();
    programEnded_ = true;
}

}  // namespace zanthe::ui
