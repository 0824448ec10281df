// CheckInput: whether a click on "start" may begin a run.
#include <array>
#include <string>

#include "engine/number_text.h"
#include "ui/form1.h"
#include "ui/form1_layout.h"

namespace zanthe::ui {

namespace {

std::string BytesOf(const TextBox& box) { return box.Text().toStdString(); }

}  // namespace

// Command1_Click clears inputError before calling this, and only Reject sets it, so a plain return
// means the input was accepted. The colours are reset first so that no red from an earlier attempt
// remains. Checking ends at the first bad box, giving one message per click.
void Form1::CheckInput() {
    for (int k : kMarkedCells) Text7(k).SetBackColor(kLightYellow);
    Text2.SetBackColor(kWhite);

    std::int32_t upperBound = 0;
    if (const TextVerdict verdict = ReadUpperBound(BytesOf(Text2), upperBound);
        verdict != TextVerdict::accepted) {
        Reject(Text2, VerdictMessage(verdict));
        return;
    }
    // Stored before the start values are checked, because their limits come from here: an upper
    // bound of 40 gives 41 and 24, which add up to 65.
    state_.highBound = upperBound + 1;
    state_.lowBound = 64 - upperBound;
    if (Check1.Value() != 1) return;

    for (int k : kMarkedCells) {
        Text7(k).SetBackColor(kLightYellow);
        std::int32_t value = 0;
        if (const TextVerdict verdict =
                ReadStartValue(BytesOf(Text7(k)), state_.lowBound, state_.highBound, value);
            verdict != TextVerdict::accepted) {
            Reject(Text7(k), VerdictMessage(verdict));
            return;
        }
    }
}

// The view need not end in a null byte, so its size is passed along.
void Form1::Reject(TextBox& box, std::string_view message) {
    box.SetBackColor(kLightRed);
    Ask(QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())), "zanthe",
        MessageIcon::information, MessageButtons::ok);
    state_.inputError = 1;
}

}  // namespace zanthe::ui
