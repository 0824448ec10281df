// What the window needs from the desktop besides its controls: message boxes
// and ending the program. The program uses QtDesktop; a test puts in its own
// Desktop that answers the boxes and notes that the program was ended.
#pragma once

#include <QString>

class QWidget;

namespace zanthe::ui {

enum class MessageIcon { information, question };
enum class MessageButtons { ok, yesNo, yesNoCancel };
enum class Answer { ok, yes, no, cancel };

struct Message {
    QString prompt;
    QString title;
    MessageIcon icon;
    MessageButtons buttons;
    // The cube on display as text, while one is shown: Ctrl+C and "copy
    // solution" in the box's context menu put it on the clipboard. The
    // box's buttons stay as they are.
    QString solutionText = {};
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // Shows an application-modal box over `owner`, with the first button as
    // the default, and returns once it is answered.
    virtual Answer ShowMessage(QWidget& owner, const Message& message) = 0;

    // Ends the program at once: no further handler runs, no close request is
    // raised and a run in progress is abandoned.
    virtual void EndProgram() = 0;
};

class QtDesktop final : public Desktop {
public:
    Answer ShowMessage(QWidget& owner, const Message& message) override;
    // Leaves the process with exit status 0 from wherever it is called.
    [[noreturn]] void EndProgram() override;
};

}  // namespace zanthe::ui
