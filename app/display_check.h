// Starting the window's application object where there may be no display.
#pragma once

#include <QApplication>
#include <memory>

namespace zanthe::app {

// The application object, or none when no platform of the window system
// can be opened (no display named, or one that cannot be reached). Qt would
// end the program there with an error of its own about platform plugins;
// instead the user is told on stderr that the window needs a graphical
// display and that zanthe-search runs the same search in a terminal.
// Qt's messages while it starts are held back and shown only if it starts.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv);

// The line the user is told when there is no display.
inline constexpr const char* kNoDisplayMessage =
    "zanthe: the window needs a graphical display; zanthe-search runs the same search in a terminal.";

}  // namespace zanthe::app
