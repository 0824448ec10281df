// What zanthe-search does for each action of its command line: a run, a
// merge, or a text printed. Each returns the program's exit status.
#pragma once

#include <string>

#include "driver/options.h"
#include "driver/run_settings.h"

namespace zanthe::driver {

inline constexpr int kExitBadCommandLine = 2;
inline constexpr int kExitFailedCheck = 3;
inline constexpr int kExitCannotWrite = 4;
inline constexpr int kExitAfterSignal = 128;  // plus the signal's number

// The search run's own settings, made once from its command line.
RunSettings SettingsOf(const Options& options);

// A search run, with its checkpoint, outputs and census: `settings` say what
// the search does, `options` name the files it reads and writes.
int RunCommand(const Options& options, const RunSettings& settings);

// --merge, with a census of the merged run when --census or --classes is
// given; census shards merge into their census. The merged run goes to
// --output's file or to standard output.
int MergeCommand(const ParsedCommandLine& parsed);

// --show: the cubes of the files, to --output's file or standard output.
int ShowCommand(const ParsedCommandLine& parsed);

// The help or version text; exit status 4 when it cannot be written.
int PrintText(const std::string& text);

}  // namespace zanthe::driver
