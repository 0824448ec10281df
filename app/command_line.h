// The window program's command line: --help and --version, answered in the
// terminal before any window or display is needed.
#pragma once

namespace zanthe::app {

// Reads the command line with Qt's QCommandLineParser. For --help and
// --version it prints the answer to standard output and ends the program
// with status 0; for an option it does not know it prints the parser's
// message to standard error and ends with status 1. Otherwise it returns,
// and the window starts.
void AnswerCommandLine(int argc, char** argv);

}  // namespace zanthe::app
