/*
 * Paces and prints progress: a caller asks Due, and Write prints the text and restarts the
 * interval, while one cached terminal test serves both the default constructor and
 * ClearProgressLine.
 */
#include "driver/progress_line.h"

#include <unistd.h>

namespace zanthe::driver {

namespace {

bool StandardErrorIsTerminal() {
    static const bool terminal = isatty(STDERR_FILENO) == 1;
    return terminal;
}

}  // namespace

ProgressLine::ProgressLine() : ProgressLine(stderr, StandardErrorIsTerminal(), Clock::now()) {}

ProgressLine::ProgressLine(std::FILE* out, bool terminal, Clock::time_point start)
    : out_(out), terminal_(terminal), written_(start) {}

bool ProgressLine::Due(Clock::time_point now) const {
    using std::chrono::milliseconds;
    return now - written_ >= (terminal_ ? milliseconds(250) : milliseconds(10000));
}

void ProgressLine::Write(const std::string& text, Clock::time_point now, bool last) {
    written_ = now;
    if (terminal_)
        std::fprintf(out_, "\r%s\x1b[K%s", text.c_str(), last ? "\n" : "");
    else
        std::fprintf(out_, "%s\n", text.c_str());
    std::fflush(out_);
}

void ClearProgressLine() {
    if (StandardErrorIsTerminal()) {
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
    }
}

std::optional<double> SecondsLeft(double seconds, double workDone, double workLeft) {
    // The test for no work done also keeps the division below from a zero divisor. With 20 done in
    // 30 s and 40 left, the estimate is 30 / 20 * 40 = 60 s.
    if (seconds < 5 || workDone <= 0 || workDone < 0.01 * (workDone + workLeft)) return std::nullopt;
    return seconds / workDone * workLeft;
}

}  // namespace zanthe::driver
