// The seam between the threads of a split run and what is done with the
// solutions. Each work unit gets a sink of its own, which takes the unit's
// solutions in the worker thread that runs it; when the units before it are
// done, the main thread hands the sink back to the consumer, so that the
// consumer sees the units one after another in the order of the single run.
// The printer's ordered output is one consumer; a count of the solutions
// by some property of the cube would be another, its sinks counting in the
// worker threads and Combine adding up the counts.
#pragma once

#include <memory>

#include "engine/cube_model.h"

namespace zanthe::driver {

class UnitSink {
public:
    virtual ~UnitSink() = default;
    // The unit's next solution, in the worker thread; false ends the run.
    virtual bool Take(const CubeCells& cells) = 0;
};

class UnitConsumer {
public:
    virtual ~UnitConsumer() = default;
    // A sink for one unit; called in the worker thread that runs it.
    virtual std::unique_ptr<UnitSink> NewSink() = 0;
    // The sink of the next unit in order, on the main thread, when its unit
    // is done or, for the last unit an interrupted run prints, when it was
    // stopped; false ends the run.
    virtual bool Combine(UnitSink& sink) = 0;
};

}  // namespace zanthe::driver
