// A desktop for window tests: it records every message box the window asks
// for, answers it from the test's script, and notes when the program would
// have ended.
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "ui/desktop.h"

namespace zanthe::ui::testing {

class ScriptedDesktop final : public Desktop {
public:
    // Answers a box; by default the first button (OK or Yes). A test can
    // look at the window from here, while the box would be open.
    std::function<Answer(const Message&)> answer;

    std::vector<Message> asked;
    int endings = 0;

    Answer ShowMessage(QWidget&, const Message& message) override {
        asked.push_back(message);
        if (answer) return answer(message);
        return message.buttons == MessageButtons::ok ? Answer::ok : Answer::yes;
    }
    void EndProgram() override { ++endings; }

    // The prompts asked so far, in order.
    std::vector<QString> Prompts() const {
        std::vector<QString> prompts;
        for (const Message& m : asked) prompts.push_back(m.prompt);
        return prompts;
    }
};

// Answers in the given order, then the first button.
inline std::function<Answer(const Message&)> AnswerInTurn(std::vector<Answer> answers) {
    return [queue = std::deque<Answer>(answers.begin(), answers.end())](const Message& m) mutable {
        if (queue.empty()) return m.buttons == MessageButtons::ok ? Answer::ok : Answer::yes;
        const Answer a = queue.front();
        queue.pop_front();
        return a;
    };
}

}  // namespace zanthe::ui::testing
