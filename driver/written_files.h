// The files a command writes, kept safe from each other and from other
// runs: every name is resolved to the file a write would reach (dangling
// links included) before two names are compared; a file written as a whole
// is replaced only once it is complete, keeping the mode of the file it
// replaces; the checkpoint of a run is locked for as long as the run goes
// on, so that two runs can never write one output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "driver/options.h"

namespace zanthe::driver {

// The file that a write to `name` reaches: its links followed, a dangling
// one included, and the folders resolved as far as they exist.
std::string WriteTarget(const std::string& name);

// Whether two names reach one file.
bool SameFile(const std::string& a, const std::string& b);

// The files a command writes must differ from each other and from the files
// that `reader` (--merge or --show) reads, and a checkpoint or classes file
// that exists must be a regular file (it is replaced by a rename, which
// would put a plain file in place of a device). Empty, or what is wrong,
// naming the option.
std::string WrittenFilesProblem(const Options& options, const std::vector<std::string>& readFiles,
                                std::string_view reader = "--merge");

// A temporary file beside `target` (NAME.PID-N.tmp), created with the mode
// of `target` where it exists, else with what the umask leaves. Returns the
// open descriptor (or -1, with `problem` set) and its name in `temporary`.
int CreateTemporaryBeside(const std::string& target, std::string& temporary, std::string& problem);

// Renames a complete, flushed temporary file over `target` and flushes the
// folder, so that the file is the old one or the new one whenever the
// machine stops. Empty, or what went wrong (the temporary file is removed).
std::string MoveIntoPlace(const std::string& temporary, const std::string& target);

// Replaces the file at `path` (the file its links reach) by one holding
// `text`: written to a temporary file in the same folder, flushed to the
// disk and renamed over it. Empty, or what went wrong.
std::string ReplaceFile(const std::string& path, std::string_view text);

// Removes the temporary files NAME.PID-N.tmp that a run killed while it
// replaced `path` left behind: those whose process no longer runs.
void RemoveLeftovers(const std::string& path);

// The lock file of a checkpoint: NAME.lock beside the file its links reach.
std::string CheckpointLockFile(const std::string& checkpoint);

// An exclusive lock on a checkpoint, held by this process for as long as
// the object lives, in the lock file NAME.lock beside it (the checkpoint
// itself is replaced by renames, so it cannot carry the lock). The lock
// file holds the process id of the run that holds it, and goes with it.
class CheckpointLock {
public:
    CheckpointLock() = default;
    CheckpointLock(const CheckpointLock&) = delete;
    CheckpointLock& operator=(const CheckpointLock&) = delete;
    ~CheckpointLock();

    // Empty once the lock is held, or why not.
    std::string Take(const std::string& checkpoint);
    // Whether Take refused the checkpoint: another run holds the lock, or
    // the lock file's name is a link or something other than a file (else
    // the lock file could not be made).
    bool Refused() const { return refused_; }

private:
    int fd_ = -1;
    bool refused_ = false;
    std::string lockFile_;
};

}  // namespace zanthe::driver
