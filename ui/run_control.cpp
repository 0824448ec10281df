// Run control: "start" runs a whole search inside its click handler, "stop"
// and the close request offer to end the program, "default values" fills
// the marked boxes.
#include <QAction>
#include <chrono>

#include "engine/fast_search.h"
#include "engine/number_text.h"
#include "engine/run_summary.h"
#include "ui/forced_close.h"
#include "ui/form1.h"
#include "ui/form1_layout.h"

namespace zanthe::ui {

// How the search reaches the window. The working values and the solution
// are only taken here; the window writes them into its displays at the pace
// of the screen (see Form1).
class Form1::RunHooks final : public SearchHooks {
public:
    explicit RunHooks(Form1& form) : form_(form) {}

    bool ReduceUpperBound() override { return form_.Check3.Value() == 1; }
    // Only sets a flag, so many calls between two frames cost one write, which shows the cells as
    // they are at that moment.
    void ShowWorkingValues() override { form_.workingValuesWaiting_ = true; }
    bool PumpEvents() override {
        // Until a pass is due the search goes on at once, without reading the clock or touching
        // the window.
        if (!form_.pump_.PassDue()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now - form_.lastFrame_ >= kFrame) {
            form_.UpdateDisplays();
            form_.lastFrame_ = now;
        }
        return form_.PumpEvents();
    }
    void ShowStopTime() override { form_.ShowStopTime(); }
    // ReportSolution may ask a question that leads to EndProgram, so programEnded_ is read after
    // it; false tells the search to stop.
    bool ReportSolution() override {
        form_.ReportSolution();
        return !form_.programEnded_;
    }

private:
    Form1& form_;
};

void Form1::Command1_Click() {
    state_.inputError = 0;
    CheckInput();
    if (state_.inputError == 1) return;
    ShowStartTime();
    PrepareSearch();
    // Gives the window a chance to show the start time and the changed buttons before the search
    // occupies this handler.
    if (!PumpEvents()) return;
    RunHooks hooks(*this);
    if (!RunFastSearch(state_, hooks)) return;  // the program has ended
    // Values that arrived after the last frame are still waiting; without this the last solution
    // might not be shown.
    UpdateDisplays();
    ShowStopTime();
    Label7.SetCaption(QString::number(state_.solutionCount));
    if (!PumpEvents()) return;
    Ask(QString::fromStdString(SummaryMessage(state_.solutionCount)), "zanthe", MessageIcon::information,
        MessageButtons::ok);
    // Comes after the message is answered, since it empties the displays and the count that the
    // user is reading.
    RestoreWindow();
}

// Reads the boxes again and ignores the verdicts, so it relies on CheckInput having just accepted
// the same text.
void Form1::PrepareSearch() {
    std::int32_t upperBound = 0;
    ReadUpperBound(Text2.Text().toStdString(), upperBound);
    if (Check1.Value() == 1) {
        std::array<std::int32_t, kMarkedCells.size()> read{};
        for (std::size_t i = 0; i < kMarkedCells.size(); ++i)
            ReadStartValue(Text7(kMarkedCells[i]).Text().toStdString(), 64 - upperBound, upperBound + 1,
                           read[i]);
        // The array follows kMarkedCells, where c11 comes before c10, hence the crossed indexes:
        // the default values are read as 13, 7, 57, 20, 23, giving c11 = 7 and c10 = 57.
        const StartValues start{
            .c04 = read[0], .c10 = read[2], .c11 = read[1], .c14 = read[3], .c09 = read[4]};
        PrepareSearchState(state_, upperBound, &start);
    } else {
        PrepareSearchState(state_, upperBound, nullptr);
    }

    Command1.SetEnabled(false);
    Command1.SetVisible(false);
    Command3.SetEnabled(false);
    Command3.SetVisible(false);
    // Check2 is left alone because ReportSolution reads it at each solution, so stopping can be
    // switched during the run.
    Check1.SetEnabled(false);
    Check3.SetEnabled(false);
    Command2.Move(4440, 3000);
    Command2.SetEnabled(true);
    Command2.SetVisible(true);
    // During the run these boxes display working values, so typing is blocked.
    for (int k = 1; k <= 16; ++k) {
        Text7(k).SetReadOnly();
        Text7(k).SetForeColor(kGrey);
    }
}

void Form1::RestoreWindow() {
    Command2.SetVisible(false);
    Command2.SetEnabled(false);
    Command1.SetVisible(true);
    Command1.SetEnabled(true);
    Check2.SetEnabled(true);
    state_.solutionCount = 0;
    Label7.SetCaption("");
    Label10.SetCaption("");
    Label4.SetCaption("");
    for (int k = 1; k <= 64; ++k) Label11(k).SetCaption("");
    // With this flag cleared, copying yields empty text. That holds because UpdateDisplays has
    // already taken any waiting solution, which SolutionOnDisplayText would otherwise write back.
    solutionOnDisplay_ = false;
    copySolution_->setEnabled(false);
    for (int k = 1; k <= 16; ++k) Text7(k).SetText("");
    Check1.SetEnabled(true);
    Check3.SetEnabled(true);
    Text1.SetText("");
    Command3.SetVisible(true);
    Command3.SetEnabled(true);
}

void Form1::ShowStartTime() { Label10.SetCaption(timeStamps_.Now()); }
void Form1::ShowStopTime() { Label4.SetCaption(timeStamps_.Now()); }

void Form1::Command2_Click() {
    // Stamped before the question, so the time is that of the click and not of the answer;
    // declining clears it again.
    ShowStopTime();
    if (TerminateWanted("zanthe")) {
        EndProgram();
        return;
    }
    Label4.SetCaption("");
}

void Form1::Command3_Click() {
    Text7(4).SetText("13");
    Text7(11).SetText("7");
    Text7(10).SetText("57");
    Text7(14).SetText("20");
    Text7(9).SetText("23");
}

void Form1::Form_QueryUnload(std::int16_t UnloadMode, std::int16_t& Cancel) {
    ShowStopTime();
    // Other unload modes pass without a question and leave Cancel as it was, so the close is not
    // refused here.
    if (UnloadMode != kUnloadFromFrame && UnloadMode != kUnloadFromProgram) return;
    if (TerminateWanted(windowTitle())) {
        EndProgram();
        return;
    }
    Cancel = 1;
    Label4.SetCaption("");
}

bool Form1::TerminateWanted(const QString& title) {
    return Ask("terminate program ?", title, MessageIcon::question, MessageButtons::yesNo) == Answer::yes;
}

}  // namespace zanthe::ui
