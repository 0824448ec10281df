// zanthe-search: the cube search without the window, for terminals and
// scripts.
#include <iostream>
#include <string>
#include <vector>

#include "driver/commands.h"
#include "driver/options.h"
#include "driver/stop_signals.h"

// Parses the command line into one action and returns that action's own exit status. A bad command
// line is told on standard error and gives 2, so standard output stays free of it.
int main(int argc, char** argv) {
    using namespace zanthe::driver;
    // Stays alive until main returns, so it spans a whole merge, which asks
    // StopSignals::StopSignal() at each solution it reads.
    const StopSignals stopSignals;  // before any other thread starts
    // The arguments start at argv + 1, past the program's name.
    const ParsedCommandLine parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (parsed.action) {
        case ParsedCommandLine::Action::help:
            return PrintText(HelpText());
        case ParsedCommandLine::Action::version:
            return PrintText(VersionText());
        case ParsedCommandLine::Action::error:
            std::cerr << "zanthe-search: " << parsed.error
                      << "\nTry 'zanthe-search --help' for more information.\n";
            return kExitBadCommandLine;
        case ParsedCommandLine::Action::merge:
            return MergeCommand(parsed);
        case ParsedCommandLine::Action::show:
            return ShowCommand(parsed);
        // Only a run leaves the switch: its settings are made from the options below.
        case ParsedCommandLine::Action::run:
            break;
    }
    return RunCommand(parsed.options, SettingsOf(parsed.options));
}
