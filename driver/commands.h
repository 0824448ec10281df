// What zanthe-search does for each action of its command line: a run, a
// merge, or a text printed. Each returns the program's exit status.
#pragma once

#include <string>

#include "driver/options.h"

namespace zanthe::driver {

inline constexpr int kExitBadCommandLine = 2;
inline constexpr int kExitFailedCheck = 3;
inline constexpr int kExitCannotWrite = 4;
inline constexpr int kExitAfterSignal = 128;  // plus the signal's number

// A search run, with its checkpoint, outputs and census.
int RunCommand(const Options& options);

// --merge, with a census of the merged run when --census or --classes is
// given; census shards merge into their census. The merged run goes to
// --output's file or to standard output.
int MergeCommand(const ParsedCommandLine& parsed);

// --show: the cubes of the files, to --output's file or standard output.
int ShowCommand(const ParsedCommandLine& parsed);

// The help or version text; exit status 4 when it cannot be written.
int PrintText(const std::string& text);

}  // namespace zanthe::driver
