// The displays of a run: each solution in the four layers with its number
// and the smallest upper bound, the working values of the outer loops in
// the first-layer grid, and the solution on display copied as text.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>

#include "engine/cube_model.h"
#include "engine/solution_text.h"
#include "ui/form1.h"

namespace zanthe::ui {

void Form1::ReportSolution() {
    ShowSolution();
    if (Check2.Value() != 1) return;
    const Answer answer =
        Ask("continue stop at next solution ?", "zanthe", MessageIcon::question, MessageButtons::yesNoCancel);
    if (answer == Answer::yes) return;  // Check2 stays ticked: ask again at the next solution
    Check2.Uncheck();
    if (answer == Answer::cancel && TerminateWanted("zanthe")) EndProgram();
}

void Form1::ShowSolution() {
    latestSolution_ = {state_.solutionCount, state_.smallestUpperBound, Check3.Value() == 1, state_.cells};
    solutionWaiting_ = true;
}

void Form1::WriteSolution() {
    if (!solutionWaiting_) return;
    solutionWaiting_ = false;
    const LatestSolution& s = latestSolution_;
    Label7.SetCaption(QString::number(s.number));
    for (int k = 1; k <= kCellCount; ++k) Label11(k).SetCaption(QString::number(s.cells[DisplayedCell(k)]));
    Text1.SetText("");
    if (s.showBound) Text1.SetText(QString::number(s.smallestUpperBound));
    solutionOnDisplay_ = true;
    copySolution_->setEnabled(true);
}

// The text is made only when it is asked for.
QString Form1::SolutionOnDisplayText() {
    WriteSolution();
    if (!solutionOnDisplay_) return {};
    const LatestSolution& s = latestSolution_;
    return QString::fromStdString(SolutionText({s.number, s.smallestUpperBound, s.cells}, s.showBound));
}

void Form1::CopySolution() { QGuiApplication::clipboard()->setText(SolutionOnDisplayText()); }

void Form1::ShowWorkingValues() {
    Text7(4).SetText(QString::number(state_.cells[4]));
    Text7(11).SetText(QString::number(state_.cells[11]));
    Text7(10).SetText(QString::number(state_.cells[10]));
    Text7(14).SetText(QString::number(state_.cells[14]));
    Text7(9).SetText("");
}

void Form1::WriteWorkingValues() {
    if (!workingValuesWaiting_) return;
    ShowWorkingValues();
    workingValuesWaiting_ = false;
}

void Form1::UpdateDisplays() {
    WriteWorkingValues();
    WriteSolution();
}

}  // namespace zanthe::ui
