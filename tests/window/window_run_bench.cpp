// Runs one job once headless and once through the real window, and prints
// both run times (wall clock, and the processor time of the process, which
// other load on the machine disturbs less), the solutions each found, and
// the largest gap between two passes of the event pump during the window's
// run (in wall-clock time and in the processor time of the window's
// thread), with the number of gaps above 25 ms and when the first ten came.
// Message boxes are answered with their first button.
//
// The job is the window's defaults (U = 64, reduction on, no start values),
// or with --count U the complete count of U: "reduce upper bound" unticked,
// every solution found and shown.
//
// With --only window (or headless) the process runs only that side, to be
// timed as a whole process against zanthe-search.
//
//   window_run_bench [--count U] [--only window|headless] [REPEATS]
//                                  (QT_QPA_PLATFORM picks offscreen or xcb)
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/fast_search.h"
#include "ui/desktop.h"
#include "ui/form1.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double ProcessorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The processor time of the window's thread, in ms: a gap measured in it
// leaves out the time other processes had the processor.
double ThreadProcessorMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

// The job: the upper bound, and whether each solution reduces it.
struct Job {
    int upperBound = 64;
    bool reduce = true;
};

struct Figures {
    double seconds;
    double processorSeconds;
};

class HeadlessHooks final : public zanthe::SearchHooks {
public:
    explicit HeadlessHooks(bool reduce) : reduce_(reduce) {}
    bool ReduceUpperBound() override { return reduce_; }

private:
    bool reduce_;
};

Figures HeadlessRun(const Job& job, long long& solutions) {
    zanthe::SearchState state;
    zanthe::PrepareSearchState(state, job.upperBound, nullptr);
    HeadlessHooks hooks(job.reduce);
    const Clock::time_point start = Clock::now();
    const double processorStart = ProcessorSeconds();
    zanthe::RunFastSearch(state, hooks);
    solutions = static_cast<long long>(state.solutionCount);
    return {SecondsSince(start), ProcessorSeconds() - processorStart};
}

// Answers every box at once; the summary ends the measurement of gaps.
class AnsweringDesktop final : public zanthe::ui::Desktop {
public:
    std::function<void()> onSummary;
    QString summary;

    zanthe::ui::Answer ShowMessage(QWidget&, const zanthe::ui::Message& m) override {
        if (m.prompt.startsWith("computation terminated")) {
            summary = m.prompt;
            onSummary();
        }
        return m.buttons == zanthe::ui::MessageButtons::ok ? zanthe::ui::Answer::ok : zanthe::ui::Answer::yes;
    }
    void EndProgram() override { std::_Exit(EXIT_FAILURE); }
};

struct WindowFigures : Figures {
    double largestGapMs;
    double largestProcessorGapMs;  // the same in the thread's processor time
    long firings;
    std::vector<std::pair<double, double>> longGaps;  // (seconds into the run, gap in ms)
};

// The shortest wall-clock and processor times of a series of runs.
Figures Best(const std::vector<Figures>& runs) {
    Figures best{1e9, 1e9};
    for (const Figures& f : runs)
        best = {std::min(best.seconds, f.seconds), std::min(best.processorSeconds, f.processorSeconds)};
    return best;
}

Figures Median(std::vector<Figures> runs) {
    const auto middle = runs.begin() + static_cast<std::ptrdiff_t>(runs.size() / 2);
    std::nth_element(runs.begin(), middle, runs.end(),
                     [](const Figures& a, const Figures& b) { return a.seconds < b.seconds; });
    const double seconds = middle->seconds;
    std::nth_element(runs.begin(), middle, runs.end(), [](const Figures& a, const Figures& b) {
        return a.processorSeconds < b.processorSeconds;
    });
    return {seconds, middle->processorSeconds};
}

// A 1 ms timer fires at every pass of the event pump that finds it due, so
// the largest interval between two of its firings is the longest the window
// went without handling its input.
WindowFigures WindowRun(const Job& job, AnsweringDesktop& desktop) {
    zanthe::ui::Form1 form(desktop);
    form.findChild<QLineEdit*>("Text2")->setText(QString::number(job.upperBound));
    form.findChild<QCheckBox*>("Check3")->setChecked(job.reduce);
    form.show();
    QApplication::processEvents();

    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    WindowFigures figures{};
    const Clock::time_point start = Clock::now();
    Clock::time_point lastTick;
    double lastTickProcessorMs = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        const double processorMs = ThreadProcessorMs();
        if (figures.firings++ > 0) {
            const double gapMs = std::chrono::duration<double, std::milli>(now - lastTick).count();
            figures.largestGapMs = std::max(figures.largestGapMs, gapMs);
            figures.largestProcessorGapMs =
                std::max(figures.largestProcessorGapMs, processorMs - lastTickProcessorMs);
            if (gapMs > 25)
                figures.longGaps.emplace_back(std::chrono::duration<double>(now - start).count(), gapMs);
        }
        lastTick = now;
        lastTickProcessorMs = processorMs;
    });
    desktop.onSummary = [&] { ticker.stop(); };
    QTimer::singleShot(0, &form, [&] { ticker.start(); });

    const double processorStart = ProcessorSeconds();
    form.findChild<QPushButton*>("Command1")->click();
    figures.seconds = SecondsSince(start);
    figures.processorSeconds = ProcessorSeconds() - processorStart;
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Job job;
    int repeats = 1;
    bool runHeadless = true, runWindow = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc) {
            job = {std::atoi(argv[++i]), false};
        } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
            ++i;
            runHeadless = std::strcmp(argv[i], "headless") == 0;
            runWindow = std::strcmp(argv[i], "window") == 0;
        } else {
            repeats = std::max(1, std::atoi(argv[i]));
        }
    }
    std::printf("platform %s, %d repeat(s), U = %d, %s\n", qPrintable(QGuiApplication::platformName()),
                repeats, job.upperBound, job.reduce ? "reduction on" : "complete count");
    std::vector<Figures> headless, window;
    double gap = 0, processorGap = 0;
    for (int i = 0; i < repeats; ++i) {
        if (runHeadless) {
            long long solutions = 0;
            const Figures h = HeadlessRun(job, solutions);
            std::printf("headless  %8.3f s  (processor %8.3f s)  %lld solutions\n", h.seconds,
                        h.processorSeconds, solutions);
            std::fflush(stdout);
            headless.push_back(h);
        }
        if (runWindow) {
            AnsweringDesktop desktop;
            const WindowFigures w = WindowRun(job, desktop);
            std::printf(
                "window    %8.3f s  (processor %8.3f s)  largest gap between passes %6.2f ms (%.2f ms of "
                "processor time)  %ld timer firings  %s\n",
                w.seconds, w.processorSeconds, w.largestGapMs, w.largestProcessorGapMs, w.firings,
                qPrintable(desktop.summary.split('\n').value(1)));
            std::printf("          %zu gaps above 25 ms\n", w.longGaps.size());
            for (std::size_t g = 0; g < std::min<std::size_t>(w.longGaps.size(), 10); ++g)
                std::printf("          gap of %.1f ms at %.3f s\n", w.longGaps[g].second, w.longGaps[g].first);
            std::fflush(stdout);
            window.push_back(w);
            gap = std::max(gap, w.largestGapMs);
            processorGap = std::max(processorGap, w.largestProcessorGapMs);
        }
    }
    if (!runHeadless || !runWindow) return 0;
    const Figures h = Best(headless), w = Best(window);
    const Figures hm = Median(headless), wm = Median(window);
    std::printf("best of %d:  headless %.3f s, window %.3f s, window/headless %.4f (processor time %.4f)\n",
                repeats, h.seconds, w.seconds, w.seconds / h.seconds,
                w.processorSeconds / h.processorSeconds);
    std::printf("median:     headless %.3f s, window %.3f s, window/headless %.4f (processor time %.4f)\n",
                hm.seconds, wm.seconds, wm.seconds / hm.seconds, wm.processorSeconds / hm.processorSeconds);
    std::printf("largest gap between two passes of the event pump: %.2f ms (%.2f ms of processor time)\n", gap,
                processorGap);
}
