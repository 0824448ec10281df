#include "driver/options.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <thread>

#include "engine/fast_search.h"
#include "engine/number_text.h"
#include "engine/version.h"

namespace zanthe::driver {

namespace {

// Splits "C04,C11,C10,C14,C09" at the commas.
std::vector<std::string_view> SplitAtCommas(std::string_view text) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto comma = text.find(',');
        parts.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) return parts;
        text.remove_prefix(comma + 1);
    }
}

// A count of solutions: digits only, at least 1.
TextVerdict ReadCount(std::string_view text, std::int64_t& count) {
    if (text.empty()) return TextVerdict::noInput;
    for (char c : text)
        if (c < '0' || c > '9') return TextVerdict::noCipher;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc{} || count < 1) return TextVerdict::erroneousNumber;
    return TextVerdict::accepted;
}

std::string Complaint(std::string_view option, std::string_view what) {
    return std::string(option) + ": " + std::string(what);
}

// The start values are checked as the window checks its marked boxes, in
// the order c04, c11, c10, c14, c09, against 64 - U ... U + 1.
std::string ReadStartValues(std::string_view text, std::int32_t upperBound, StartValues& start) {
    const auto parts = SplitAtCommas(text);
    if (parts.size() != 5)
        return Complaint("--start", "five values are needed, c04,c11,c10,c14,c09, separated by commas");
    std::int32_t* const targets[] = {&start.c04, &start.c11, &start.c10, &start.c14, &start.c09};
    static constexpr const char* kNames[] = {"c04", "c11", "c10", "c14", "c09"};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const TextVerdict verdict = ReadStartValue(parts[i], 64 - upperBound, upperBound + 1, *targets[i]);
        if (verdict != TextVerdict::accepted)
            return Complaint(std::string("--start ") + kNames[i], VerdictMessage(verdict));
    }
    return {};
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    ParsedCommandLine parsed;
    Options& o = parsed.options;
    auto fail = [&](std::string message) {
        parsed.action = ParsedCommandLine::Action::error;
        parsed.error = std::move(message);
        return parsed;
    };
    std::optional<std::string> startText;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view arg = arguments[i];
        // "--name=value" and "-xvalue" carry their value; otherwise it is the next argument.
        std::optional<std::string_view> attached;
        std::string_view name = arg;
        if (arg.starts_with("--")) {
            if (const auto eq = arg.find('='); eq != std::string_view::npos) {
                name = arg.substr(0, eq);
                attached = arg.substr(eq + 1);
            }
        } else if (arg.size() > 2 && arg[0] == '-') {
            name = arg.substr(0, 2);
            attached = arg.substr(2);
        }
        auto value = [&]() -> std::optional<std::string_view> {
            if (attached) return attached;
            if (i + 1 < arguments.size()) return std::string_view(arguments[++i]);
            return std::nullopt;
        };
        // A switch takes no value: "--json=yes" is refused.
        auto setSwitch = [&](bool& target, bool to) {
            target = to;
            return !attached;
        };
        if (name == "-u" || name == "--upper-bound") {
            const auto text = value();
            if (!text) return fail(Complaint("--upper-bound", "no input"));
            const TextVerdict verdict = ReadUpperBound(*text, o.upperBound);
            if (verdict != TextVerdict::accepted)
                return fail(Complaint("--upper-bound", VerdictMessage(verdict)));
        } else if (name == "-s" || name == "--start") {
            const auto text = value();
            if (!text) return fail(Complaint("--start", "no input"));
            startText = std::string(*text);
        } else if (name == "-n" || name == "--max-solutions") {
            const auto text = value();
            std::int64_t n = 0;
            const TextVerdict verdict = text ? ReadCount(*text, n) : TextVerdict::noInput;
            if (verdict != TextVerdict::accepted)
                return fail(Complaint("--max-solutions", VerdictMessage(verdict)));
            o.maxSolutions = n;
        } else if (name == "--threads") {
            const auto text = value();
            std::int64_t n = 0;
            const TextVerdict verdict = text ? ReadCount(*text, n) : TextVerdict::noInput;
            if (verdict != TextVerdict::accepted)
                return fail(Complaint("--threads", VerdictMessage(verdict)));
            o.threads = n;
        } else if (name == "--shard") {
            const auto text = value();
            if (!text || text->empty()) return fail(Complaint("--shard", "no input"));
            const auto slash = text->find('/');
            std::int64_t k = 0, n = 0;
            if (slash == std::string_view::npos)
                return fail(Complaint("--shard", "K/N is needed, for example 2/8"));
            for (const auto& [part, target] :
                 {std::pair{text->substr(0, slash), &k}, {text->substr(slash + 1), &n}}) {
                const TextVerdict verdict = ReadCount(part, *target);
                if (verdict != TextVerdict::accepted)
                    return fail(Complaint("--shard", VerdictMessage(verdict)));
            }
            if (k > n) return fail(Complaint("--shard", "erroneous number"));
            o.shard = k;
            o.shards = n;
        } else if (name == "--merge") {
            if (attached) return fail(Complaint("--merge", "takes the shard files after it"));
            parsed.action = ParsedCommandLine::Action::merge;
            parsed.mergeFiles.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
            // The files after --verify-with are second runs of census shards.
            const auto verify =
                std::find(parsed.mergeFiles.begin(), parsed.mergeFiles.end(), "--verify-with");
            if (verify != parsed.mergeFiles.end()) {
                parsed.verifyFiles.assign(verify + 1, parsed.mergeFiles.end());
                parsed.mergeFiles.erase(verify, parsed.mergeFiles.end());
                if (parsed.verifyFiles.empty()) return fail(Complaint("--verify-with", "no input"));
            }
            if (parsed.mergeFiles.empty()) return fail(Complaint("--merge", "no input"));
            return parsed;
        } else if (name == "-o" || name == "--output" || name == "--checkpoint") {
            const auto text = value();
            const std::string_view option = name == "--checkpoint" ? "--checkpoint" : "--output";
            if (!text || text->empty()) return fail(Complaint(option, "no input"));
            (option == "--checkpoint" ? o.checkpoint : o.output) = std::string(*text);
        } else if (name == "--resume") {
            if (!setSwitch(o.resume, true)) return fail(Complaint("--resume", "takes no value"));
        } else if (name == "--engine") {
            const auto text = value();
            if (!text || text->empty()) return fail(Complaint("--engine", "no input"));
            if (*text != "fast" && *text != "reference")
                return fail(
                    Complaint("--engine", "is 'fast' or 'reference', not '" + std::string(*text) + "'"));
            o.referenceEngine = *text == "reference";
        } else if (name == "--census") {
            if (!setSwitch(o.census, true)) return fail(Complaint("--census", "takes no value"));
        } else if (name == "--classes") {
            const auto text = value();
            if (!text || text->empty()) return fail(Complaint("--classes", "no input"));
            o.classesFile = std::string(*text);
            o.census = true;
        } else if (name == "--no-reduce") {
            if (!setSwitch(o.reduce, false)) return fail(Complaint("--no-reduce", "takes no value"));
        } else if (name == "--json") {
            if (!setSwitch(o.json, true)) return fail(Complaint("--json", "takes no value"));
        } else if (name == "-q" || name == "--quiet") {
            if (!setSwitch(o.quiet, true)) return fail(Complaint("--quiet", "takes no value"));
        } else if (name == "--progress") {
            if (!setSwitch(o.progress, true)) return fail(Complaint("--progress", "takes no value"));
        } else if (name == "-h" || name == "--help") {
            parsed.action = ParsedCommandLine::Action::help;
            return parsed;
        } else if (name == "--version") {
            parsed.action = ParsedCommandLine::Action::version;
            return parsed;
        } else {
            return fail("unrecognized argument '" + std::string(arg) + "'");
        }
    }
    if (o.shards > 1 && (o.reduce || o.maxSolutions))
        return fail(Complaint("--shard", "splits only runs with --no-reduce and without --max-solutions"));
    if (o.census && (o.reduce || startText || o.maxSolutions))
        return fail(Complaint(o.classesFile ? "--classes" : "--census",
                              "counts only complete runs: --no-reduce, without --start and --max-solutions"));
    if (o.checkpoint && (o.reduce || o.maxSolutions))
        return fail(
            Complaint("--checkpoint",
                      "only a run with --no-reduce and without --max-solutions can be resumed, since each "
                      "solution of another run decides how the rest of it goes"));
    if (o.checkpoint && !o.output)
        return fail(
            Complaint("--checkpoint", "needs --output FILE, the output that a resumed run goes on with"));
    if (o.resume && !o.checkpoint) return fail(Complaint("--resume", "needs --checkpoint FILE"));
    if (o.checkpoint && o.output && *o.checkpoint == *o.output)
        return fail(Complaint("--checkpoint", "must not be the output file"));
    if (startText) {
        StartValues start;
        if (std::string problem = ReadStartValues(*startText, o.upperBound, start); !problem.empty())
            return fail(problem);
        o.start = start;
    }
    return parsed;
}

SearchRun ChosenEngine(const Options& options) { return options.referenceEngine ? RunSearch : RunFastSearch; }

int ThreadsFor(const Options& options) {
    if (options.reduce || options.maxSolutions) return 1;
    if (options.threads) return static_cast<int>(std::min<std::int64_t>(*options.threads, 256));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

bool RunsSplit(const Options& options) {
    return ThreadsFor(options) > 1 || options.shards > 1 || options.checkpoint.has_value();
}

std::string HelpText() {
    return R"(Usage: zanthe-search [OPTION]...
Search perfect magic 4x4x4 cubes whose entries come from 65-U ... U, so that
some entries must repeat, and find the smallest upper bound U for which such a
cube exists. Every line of the cube sums to 130.

  -u, --upper-bound=U      largest entry allowed (default 64; at most 1000000)
  -s, --start=C04,C11,C10,C14,C09
                           start the loops of c04, c11, c10, c14 and c09 at
                           these values (each from 64-U to U+1)
      --no-reduce          keep the upper bound; report every cube in range
                           (by default each solution lowers the bound, so every
                           further solution needs a strictly smaller one)
  -n, --max-solutions=N    stop after N solutions
      --json               print JSON Lines: one object per solution, then a
                           summary object
  -q, --quiet              print only the summary
      --progress           show a live progress line on standard error
      --threads=N          threads for a run without reduction (default: one
                           per core); a run with reduction or with
                           --max-solutions runs on one thread. The output is
                           the same whatever the number of threads.
      --shard=K/N          run only the K-th of N contiguous slices of the
                           split run (--no-reduce only); the shards' JSON
                           outputs, in shard order, are the whole run
  -o, --output=FILE        write the output to FILE instead of standard output
      --checkpoint=FILE    keep the run's progress in FILE (--no-reduce and
                           --output only), replaced at least once a second and
                           when the run is interrupted
      --resume             go on from the checkpoint (or start when there is
                           none yet); the output then ends as that of an
                           uninterrupted run
      --merge FILE...      check that the JSON outputs of shards 1 ... N of
                           one run are all there, once each, and print the
                           whole run: its solutions numbered as one run
                           numbers them, and one summary
      --verify-with FILE...
                           after --merge's census shards: second runs of some
                           of them, each compared with its shard; the merge
                           then says which shards were checked twice
      --census             count, for each bound m that a cube needs (its
                           entries lie in 65-m ... m), the run's solutions, all
                           cubes (those the enumeration's conditions c04 < 33
                           and c14 < c09 leave out included) and the
                           essentially different ones (no transformation of
                           the cube's lines, with or without the complement
                           65-v, maps one onto another); --no-reduce only,
                           without --start and --max-solutions. With -q and
                           --shard it writes a census shard, a few kilobytes,
                           which --merge adds up
      --classes=FILE       count as --census does, and write each class's
                           canonical cube (the smallest of its images) to
                           FILE, one JSON line each, ordered by bound and then
                           by cells
      --engine=fast|reference
                           the search engine: 'fast' (the default) tests all
                           values of an inner loop at once; 'reference' tries
                           one candidate after another. Both give the same
                           solutions and counts.
  -h, --help               display this help and exit
      --version            output version information and exit

On SIGINT, SIGTERM or SIGHUP the run stops within a second, prints what it
has found in order and a summary that says the search was stopped, and exits
with 128 plus the signal's number; a second signal ends it at once.

Exit status: 0 when the search ran, 2 for a bad command line, a checkpoint
that cannot be resumed or shards that cannot be merged, 3 when a solution
failed its check (an internal error), 4 when an output cannot be written in
full, 128+N after signal N.

The window, zanthe, runs the same search; see zanthe-search(1).
)";
}

std::string VersionText() {
    return std::string("zanthe-search (zanthe) ") + kVersion +
           "\nCopyright (C) 2026 The zanthe developers.\n"
           "License: MIT. This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace zanthe::driver
