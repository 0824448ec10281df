// The command line of the headless driver: what it asks for, as given
// (SettingsOf, commands.h, makes a search's own settings from it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/search.h"

namespace zanthe::driver {

struct Options {
    std::int32_t upperBound = 64;
    std::optional<StartValues> start;  // like the marked boxes with "start search from ..." on
    bool reduce = true;                // like "reduce upper bound"
    std::optional<std::int64_t> maxSolutions;
    bool json = false;
    bool quiet = false;
    bool progress = false;
    bool referenceEngine = false;         // the candidate-by-candidate engine instead of the fast one
    std::optional<std::int64_t> threads;  // none: as many as the machine has cores
    // --shard K/N: the K-th of N contiguous slices of the split run's tasks.
    std::int64_t shard = 1;
    std::int64_t shards = 1;
    std::optional<std::string> output;           // -o FILE: the output goes there instead of standard output
                                                 // (none for "-o -")
    std::optional<std::string> checkpoint;       // --checkpoint FILE: where the run keeps its progress
    bool resume = false;                         // go on from the checkpoint, if there is one
    bool census = false;                         // count all cubes and classes by needed bound
    std::optional<std::string> classesFile;      // --classes: where the classes go, one JSON line each
    std::optional<std::string> lineClassesFile;  // --line-classes: the same for the line classes
};

// What the command line asks for: a run, the help or version text, or an
// error with its message.
struct ParsedCommandLine {
    enum class Action { run, merge, show, help, version, error } action = Action::run;
    Options options;
    std::vector<std::string> mergeFiles;   // for Action::merge
    std::vector<std::string> verifyFiles;  // for Action::merge: second runs of census shards
    std::vector<std::string> showFiles;    // for Action::show
    std::string error;                     // for Action::error: what is wrong, naming the option
};

// Reads the arguments after the program's name with getopt_long's
// conventions: combined short options (-qn1), unique prefixes of long
// options, --name=value or --name value, and "--" to end the options; the
// other arguments are the files of --merge or --show, wherever they stand.
// getopt_long keeps its place in globals, so one parse may run at a time;
// each starts it afresh.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The help, and the option list of the man page (roff), both made from the
// option table (option_table.h).
std::string HelpText();
std::string ManPageOptions();
std::string VersionText();

}  // namespace zanthe::driver
