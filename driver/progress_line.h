// The live progress line of --progress on standard error. On a terminal it
// is one line rewritten in place four times a second and cleared to its
// end, so that a shorter line leaves nothing of the longer one behind.
// Anywhere else (a file, a pipe) it is a plain line every ten seconds and
// one at the end, so that a log reads line by line.
#pragma once

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

namespace zanthe::driver {

class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;

    // On standard error, which decides whether it is a terminal.
    ProgressLine();
    ProgressLine(std::FILE* out, bool terminal, Clock::time_point start);

    // Whether the next line is due at `now`: a quarter of a second on a
    // terminal, ten seconds elsewhere, after the one before (or the start).
    bool Due(Clock::time_point now) const;
    // Writes the line; `last` leaves it standing on a terminal.
    void Write(const std::string& text, Clock::time_point now, bool last);

private:
    std::FILE* out_;
    bool terminal_;
    Clock::time_point written_;
};

// Takes the progress line off a terminal before other output is written
// there (standard output may be the same terminal); elsewhere the lines
// stay as they are.
void ClearProgressLine();

// The time left of a split run from the expected work of its units: the
// time taken so far for the work done, applied to the work still to do.
// None until 5 seconds have passed and 1 % of the run's work is done: the
// first units, which finish while the threads start, say little about the
// rest, and the line says "estimating" instead.
std::optional<double> SecondsLeft(double seconds, double workDone, double workLeft);

}  // namespace zanthe::driver
