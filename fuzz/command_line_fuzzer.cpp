// Arbitrary bytes as a command line: the arguments are the pieces between
// zero bytes. Whatever they are, the parse ends in a run, a merge, the help or
// version text, or an error that says what is wrong. Each input is parsed
// twice: getopt_long keeps its place in globals, and a parse must start it
// afresh, so both parses agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/options.h"
#include "engine/number_text.h"

using zanthe::driver::ParsedCommandLine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            arguments.emplace_back();
        else
            arguments.back().push_back(static_cast<char>(data[i]));
    }
    const ParsedCommandLine parsed = zanthe::driver::ParseCommandLine(arguments);
    const ParsedCommandLine again = zanthe::driver::ParseCommandLine(arguments);
    if (again.action != parsed.action || again.error != parsed.error || again.mergeFiles != parsed.mergeFiles)
        std::abort();
    const zanthe::driver::Options& o = parsed.options;
    switch (parsed.action) {
        case ParsedCommandLine::Action::error:
            if (parsed.error.empty()) std::abort();
            break;
        case ParsedCommandLine::Action::merge:
            if (parsed.mergeFiles.empty()) std::abort();
            break;
        case ParsedCommandLine::Action::show:
            if (parsed.showFiles.empty()) std::abort();
            break;
        case ParsedCommandLine::Action::run:
            // A run the driver can start: a bound it accepts, start values
            // from 64 - U to U + 1 as the window allows them, a shard of the
            // split.
            if (o.upperBound < 1 || o.upperBound > zanthe::kMaxUpperBound) std::abort();
            if (o.shard < 1 || o.shard > o.shards) std::abort();
            // A shard writes what --merge reads: JSON, or a census shard.
            if (o.shards > 1 && !o.json && !(o.census && o.quiet)) std::abort();
            if (o.output && *o.output == "-") std::abort();
            if (o.start)
                for (std::int32_t v : {o.start->c04, o.start->c11, o.start->c10, o.start->c14, o.start->c09})
                    if (v < 64 - o.upperBound || v > o.upperBound + 1) std::abort();
            break;
        case ParsedCommandLine::Action::help:
        case ParsedCommandLine::Action::version:
            break;
    }
    return 0;
}
