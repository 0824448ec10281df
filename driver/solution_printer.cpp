#include "driver/solution_printer.h"

#include <cstdio>
#include <vector>

#include "driver/census_output.h"
#include "driver/progress_line.h"
#include "driver/solution_output.h"
#include "engine/cube_check.h"

namespace zanthe::driver {

namespace {

// What both kinds of sink share: a census run counts each unit's cubes in
// its worker thread, and Combine adds the unit's census to the run's.
class CensusSink : public UnitSink {
public:
    explicit CensusSink(const Census* runCensus) {
        if (runCensus != nullptr) census.emplace(runCensus->KeepsClasses(), runCensus->KeepsLineClasses());
    }

    std::optional<Census> census;

protected:
    void Count(const CubeCells& cells) {
        if (census) census->Add(cells);
    }
};

// Checks and counts a quiet run's cubes.
class CountingSink : public CensusSink {
public:
    CountingSink(std::int32_t upperBound, const Census* runCensus)
        : CensusSink(runCensus), upperBound_(upperBound) {}

    bool Take(const CubeCells& cells) override {
        ++count;
        fault = FindCubeFault(cells, 64 - upperBound_, upperBound_ + 1);
        if (!fault.empty()) return false;
        const std::int32_t needed = UpperBoundOf(cells);
        if (!smallest || needed < *smallest) smallest = needed;
        Count(cells);
        return true;
    }

    std::int64_t count = 0;  // the last one failed its check when `fault` is set
    std::optional<std::int32_t> smallest;
    std::string fault;

private:
    std::int32_t upperBound_;
};

// Holds a unit's cubes in order: the latest ones in memory, the ones before
// them in a temporary file.
class HoldingSink : public CensusSink {
public:
    explicit HoldingSink(const Census* runCensus) : CensusSink(runCensus) { held_.reserve(kHeldInMemory); }
    ~HoldingSink() override {
        if (spill_ != nullptr) std::fclose(spill_);
    }

    bool Take(const CubeCells& cells) override {
        Count(cells);
        held_.push_back(cells);
        if (held_.size() == kHeldInMemory) Spill();
        return true;
    }

    // Hands every cube to `take` in order; false as soon as `take` is.
    template <class Take>
    bool ForEach(Take take) {
        if (spill_ != nullptr) {
            std::rewind(spill_);
            std::vector<CubeCells> chunk(kHeldInMemory);
            while (const std::size_t n = std::fread(chunk.data(), sizeof(CubeCells), chunk.size(), spill_)) {
                for (std::size_t i = 0; i < n; ++i)
                    if (!take(chunk[i])) return false;
            }
        }
        for (const CubeCells& cells : held_)
            if (!take(cells)) return false;
        return true;
    }

private:
    static constexpr std::size_t kHeldInMemory = 1024;  // about 260 kB

    void Spill() {
        if (spill_ == nullptr) spill_ = std::tmpfile();
        // Without a temporary file the cubes stay in memory.
        if (spill_ == nullptr ||
            std::fwrite(held_.data(), sizeof(CubeCells), held_.size(), spill_) != held_.size()) {
            held_.reserve(2 * held_.size());
            return;
        }
        held_.clear();
    }

    std::vector<CubeCells> held_;
    std::FILE* spill_ = nullptr;
};

}  // namespace

bool SolutionPrinter::Take(const CubeCells& cells, std::int32_t reportedBound) {
    if (census_ != nullptr) census_->Add(cells);
    return Print(cells, reportedBound);
}

bool SolutionPrinter::Print(const CubeCells& cells, std::int32_t reportedBound) {
    ++count_;
    const std::int32_t needed = UpperBoundOf(cells);
    std::string fault = FindCubeFault(cells, 64 - settings_.upperBound, settings_.upperBound + 1);
    if (fault.empty() && settings_.reduce && needed != reportedBound)
        fault = "its upper bound " + std::to_string(needed) + " differs from the smallest upper bound " +
                std::to_string(reportedBound);
    if (!fault.empty()) {
        Fail(count_, fault);
        return false;
    }
    if (!smallest_ || needed < *smallest_) smallest_ = needed;
    if (!settings_.quiet) {
        if (settings_.progress) ClearProgressLine();
        const SolutionView view{count_, *smallest_, cells};
        output_.Write(settings_.json ? SolutionJson(view) : SolutionText(view, settings_.reduce));
    }
    // An output that cannot be written ends the run: what follows could
    // not be shown nor resumed from.
    return !ReachedMaximum() && !output_.Failed();
}

std::unique_ptr<UnitSink> SolutionPrinter::NewSink() {
    if (settings_.quiet) return std::make_unique<CountingSink>(settings_.upperBound, census_);
    return std::make_unique<HoldingSink>(census_);
}

bool SolutionPrinter::Combine(UnitSink& sink) {
    if (const auto& unitCensus = static_cast<CensusSink&>(sink).census) {
        census_->Add(*unitCensus);
        if (classesLog_ != nullptr)
            for (const CubeClass& c : unitCensus->Classes()) classesLog_->Write(ClassLogLine(c));
        if (classesLog_ != nullptr && classesLog_->Failed()) return false;
    }
    if (auto* counted = dynamic_cast<CountingSink*>(&sink)) {
        if (!counted->fault.empty()) {
            Fail(count_ + counted->count, counted->fault);
            return false;
        }
        count_ += counted->count;
        if (counted->smallest && (!smallest_ || *counted->smallest < *smallest_))
            smallest_ = counted->smallest;
        return true;
    }
    return static_cast<HoldingSink&>(sink).ForEach([&](const CubeCells& cells) { return Print(cells, 0); });
}

}  // namespace zanthe::driver
