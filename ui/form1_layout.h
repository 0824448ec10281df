// The layout of the main window Form1: every control with its kind, text,
// place, size, colours and font, as the window opens.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "ui/controls.h"

namespace zanthe::ui {

inline constexpr const char* kForm1Title =
    " perfect magic 4x4x4 cubes with necessarily needed multiple entries";
inline constexpr int kForm1WidthTwips = 8280;
inline constexpr int kForm1HeightTwips = 5040;

// The marked members of Text7, which take the start values, in the order in
// which they are checked and read: c04, c11, c10, c14, c09.
inline constexpr std::array kMarkedCells{4, 11, 10, 14, 9};

// All controls of Form1, the single ones first, then the first-layer grid
// Text7(1 ... 16) and the solution display Label11(1 ... 64).
std::vector<ControlRow> Form1Layout();

// What a screen reader announces for a control: its name and what it does.
// The name of a cell is the cell, c01 ... c64, followed by what it shows.
struct AccessibleText {
    std::string control;
    std::string name;
    std::string description;
    bool isCell = false;
};

// Every control that takes input, and the cells of both grids.
std::vector<AccessibleText> Form1AccessibleTexts();

// The controls that take the keyboard focus, in the order it moves through
// them.
std::vector<std::string> Form1FocusOrder();

}  // namespace zanthe::ui
