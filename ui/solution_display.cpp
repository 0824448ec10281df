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
    Label7.SetCaption(QString::number(state_.solutionCount));
    for (int k = 1; k <= kCellCount; ++k)
        Label11(k).SetCaption(QString::number(state_.cells[DisplayedCell(k)]));
    Text1.SetText("");
    if (Check3.Value() == 1) Text1.SetText(QString::number(state_.smallestUpperBound));
    shownSolution_ =
        SolutionText({state_.solutionCount, state_.smallestUpperBound, state_.cells}, Check3.Value() == 1);
    copySolution_->setEnabled(true);
}

void Form1::CopySolution() { QGuiApplication::clipboard()->setText(QString::fromStdString(shownSolution_)); }

void Form1::ShowWorkingValues() {
    Text7(4).SetText(QString::number(state_.cells[4]));
    Text7(11).SetText(QString::number(state_.cells[11]));
    Text7(10).SetText(QString::number(state_.cells[10]));
    Text7(14).SetText(QString::number(state_.cells[14]));
    Text7(9).SetText("");
}

}  // namespace zanthe::ui
