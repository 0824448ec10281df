// The main window Form1: its controls, the handlers of its four actions and
// the procedures of a run (input checking, run control and the displays).
#pragma once

#include <QWidget>
#include <chrono>
#include <cstdint>
#include <string_view>

#include "engine/search_state.h"
#include "ui/controls.h"
#include "ui/desktop.h"
#include "ui/event_pump.h"
#include "ui/time_stamp.h"

class QAction;

namespace zanthe::ui {

class Form1 : public QWidget {
public:
    // The window as it opens; `desktop` shows its message boxes and ends the
    // program.
    explicit Form1(Desktop& desktop);

    // The four actions the window reports.
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Form_QueryUnload(std::int16_t UnloadMode, std::int16_t& Cancel);

    // A close forced from outside (the desktop session ends, or a signal):
    // the window closes without a question and the program ends, also
    // during a run.
    void CloseForced(std::int16_t unloadMode);

    // The state shared with the search, for the whole life of the window.
    const SearchState& State() const { return state_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class RunHooks;

    // Input checking.
    void CheckInput();
    void Reject(TextBox& box, std::string_view message);

    // Run control.
    void ShowStartTime();
    void ShowStopTime();
    void PrepareSearch();
    void RestoreWindow();

    // Solution reporting and the working display.
    void ReportSolution();
    // Takes the solution in the cells for the display (see WriteSolution).
    void ShowSolution();
    // Writes the working values into their boxes of Text7.
    void ShowWorkingValues();
    // Writes the latest solution into the display, if ShowSolution has
    // taken one since the display was last written.
    void WriteSolution();
    // Writes the working values, if the loops have moved since they were
    // last written.
    void WriteWorkingValues();
    // Both displays up to date, the working values first.
    void UpdateDisplays();
    // The solution on display (brought up to date) as zanthe-search prints
    // it; empty while none is shown.
    QString SolutionOnDisplayText();
    // Puts that text on the clipboard.
    void CopySolution();

    // One pass of the event pump; false once the program has ended.
    bool PumpEvents();
    // Shows a message box over displays brought up to date; while a
    // solution is on display, the box lets it be copied.
    Answer Ask(const QString& prompt, const QString& title, MessageIcon icon, MessageButtons buttons);
    // Asks "terminate program ?" under the given title; true for Yes.
    bool TerminateWanted(const QString& title);
    void EndProgram();

    Desktop& desktop_;
    SearchState state_;
    EventPump pump_;
    // Set when the desktop's EndProgram has returned, which only a test's
    // desktop does: whatever the window was doing is then abandoned, as if
    // the process had ended there.
    bool programEnded_ = false;
    TimeStamps timeStamps_;

    // A complete count finds up to half a million solutions a second, and
    // writing one into the display (66 captions, each repainted and told to
    // a screen reader) costs several times as long as finding it; the loops
    // ask for the working display up to two hundred thousand times a
    // second. So ShowSolution and the working display's hook only take what
    // is to be shown, and the displays are written with the latest at a
    // pass of the event pump at least kFrame after the last such writing,
    // before every message box and when the run ends; the solution display
    // also before every repaint of the window and every copy. So every
    // picture, copy and question shows the latest solution.
    static constexpr std::chrono::milliseconds kFrame{25};
    std::chrono::steady_clock::time_point lastFrame_{};
    struct LatestSolution {
        decltype(SearchState::solutionCount) number = 0;
        std::int32_t smallestUpperBound = 0;
        bool showBound = false;  // Check3 was ticked
        CubeCells cells{};
    };
    LatestSolution latestSolution_;
    bool solutionWaiting_ = false;    // taken, not yet written
    bool solutionOnDisplay_ = false;  // the display shows latestSolution_
    bool workingValuesWaiting_ = false;  // the loops have moved since the last writing
    // "copy solution": Ctrl+C in the window and the context menu of the
    // four layers; available while a solution is shown. A message box
    // open over the solution has its own (see Ask).
    QAction* copySolution_ = nullptr;

    // The controls that the procedures work on, named as on the form.
    Label Label4, Label7, Label10;
    ControlArray<Label, 64> Label11;
    TextBox Text1, Text2;
    ControlArray<TextBox, 16> Text7;
    CheckBox Check1, Check2, Check3;
    Button Command1, Command2, Command3;
};

}  // namespace zanthe::ui
