/*
 * Turns the argument words into a ParsedCommandLine in two stages. First getopt_long walks the
 * words, and the `read` of each option's table row stores its value in a shared ParseState; then,
 * with the whole line known, the command is chosen and the rules between options are checked. The
 * option table feeds both getopt's tables and the way back from a code to its row. The first
 * problem ends the parse as Action::error with its message, while help and version return as soon
 * as they are met. Merge and show return before the rules that concern a search.
 */
#include "driver/options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>

#include "driver/option_table.h"
#include "driver/run_records.h"
#include "driver/work_units.h"
#include "driver/written_files.h"
#include "engine/number_text.h"
#include "engine/version.h"

namespace zanthe::driver {

namespace {

// getopt_long's tables, made from the option table: an option with a short
// form comes back as its character, the others as 256 plus their place in
// the table.
constexpr int kLongOnly = 256;

// Place 3 without a short form gives 259, while a row with 'q' gives 113, so the two kinds of code
// stay apart. RowOf goes back by calling this for each row.
int CodeOf(std::size_t place) {
    const OptionRow& o = OptionTable()[place];
    return o.shortName != 0 ? o.shortName : kLongOnly + static_cast<int>(place);
}

// Null when no row has the code, as for an unknown short option, whose typed character getopt_long
// leaves in optopt. Codes that getopt_long took from the tables below do have a row.
const OptionRow* RowOf(int code) {
    for (std::size_t i = 0; i < OptionTable().size(); ++i)
        if (CodeOf(i) == code) return &OptionTable()[i];
    return nullptr;
}

struct GetoptTables {
    GetoptTables() {
        for (std::size_t i = 0; i < OptionTable().size(); ++i) {
            const OptionRow& o = OptionTable()[i];
            const int hasValue = o.value == Value::none ? no_argument : required_argument;
            // A row with the letter n and a value adds "n:", one without a value just "n". The
            // inner parentheses make the colon land after the letter.
            if (o.shortName != 0) (shortOptions += o.shortName) += hasValue == required_argument ? ":" : "";
            // With a null flag pointer getopt_long returns the last member, the code, instead of
            // storing it somewhere.
            longOptions.push_back({o.name, hasValue, nullptr, CodeOf(i)});
        }
        longOptions.push_back({nullptr, 0, nullptr, 0});
    }

    // "-" first: the arguments that are no options come back in order, as
    // code 1; ":" then: a missing value comes back as ':', and getopt_long
    // prints nothing of its own.
    std::string shortOptions = "-:";
    std::vector<option> longOptions;
};

const GetoptTables& Getopt() {
    // Built at the first parse and kept, so the pointers that the loop hands to getopt_long stay
    // valid from call to call.
    static const GetoptTables tables;
    return tables;
}

// Serves both ways of giving no value: none at all, which getopt_long reports as ':', and an empty
// one as in "--output=".
std::string NoInput(const OptionRow& o) {
    return Refusal(NameOf(o), TextVerdict::noInput, {}, Accepted(o.value));
}

// The refusal of an option that does not apply to `command`.
std::string NotApplying(const OptionRow& o, const Command& command) {
    if (command.option != nullptr)
        return Complaint(NameOf(o), std::string("does not apply to --") + command.option +
                                        ", which takes only " + OptionsOf(command.applies, command.option) +
                                        " besides " + command.files);
    // The plain run has no option of its own to name, so the message lists instead the commands
    // whose bits overlap the option's.
    std::string commands;
    for (const Command& c : Commands())
        if (c.option != nullptr && (o.applies & c.applies) != 0)
            commands += (commands.empty() ? "--" : " and --") + std::string(c.option);
    return Complaint(NameOf(o), "applies only to " + commands);
}

// What a shard's output must be for --merge to put the shards back
// together: the one rule on the form of a shard's output.
std::string ShardOutputProblem(const Options& o) {
    if (!o.json && !(o.census && o.quiet))
        return "a shard needs --json, the output that --merge reads back: add --json (or --census -q for a "
               "census shard)";
    return {};
}

// A shard holds at least one work unit.
std::string ShardCountProblem(const Options& o) {
    // The number of units depends on the upper bound and the start values, so the search state is
    // prepared just to count them. `o.start` must therefore be filled in before this is called.
    SearchState state;
    PrepareSearchState(state, o.upperBound, o.start ? &*o.start : nullptr);
    const std::size_t units = WorkUnitsOf(state).size();
    if (static_cast<std::uint64_t>(o.shards) <= units) return {};
    return Quoted(std::to_string(o.shard) + "/" + std::to_string(o.shards)) + " asks for " +
           std::to_string(o.shards) + " shards, but the run with upper bound " +
           std::to_string(o.upperBound) + (o.start ? " and these start values" : "") + " has only " +
           std::to_string(units) + " work units: N can be at most " + std::to_string(units);
}

// A long option that getopt_long did not take: unknown, or a prefix of more
// than one.
std::string UnknownLongOption(std::string_view argument) {
    if (!argument.starts_with("--")) return "unrecognized argument " + Quoted(argument);
    // For "--sh=1" the '=' stands at 4, and 4 - 2 leaves "sh". Without '=' the length is npos - 2,
    // still beyond the end, so substr takes the whole rest.
    const std::string_view name = argument.substr(2, argument.find('=') - 2);
    std::string candidates;
    for (const OptionRow& o : OptionTable())
        if (std::string_view(o.name).starts_with(name))
            candidates += (candidates.empty() ? "" : ", ") + NameOf(o);
    if (candidates.find(',') != std::string::npos)
        return "ambiguous option " + Quoted(argument) + ": it could be " + candidates;
    return "unrecognized argument " + Quoted(argument);
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    ParseState state;
    ParsedCommandLine& parsed = state.parsed;
    Options& o = parsed.options;
    // Returns a copy of the result by value, since `parsed` is only a reference into the local
    // `state`. The caller's `return fail(...)` is what ends the parse.
    auto fail = [&](std::string message) {
        parsed.action = ParsedCommandLine::Action::error;
        parsed.error = std::move(message);
        return parsed;
    };
    // getopt_long reads a C argument vector and keeps its place in globals:
    // optind = 0 starts it afresh for this parse.
    std::vector<std::string> words(arguments);
    // getopt_long takes writable char pointers, so these point into `words`, a copy of the
    // arguments that must not change while they are in use. The first word stands for the
    // program's name and is skipped; `argc` leaves out the closing null.
    std::vector<char*> argv;
    char programName[] = "zanthe-search";
    argv.push_back(programName);
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size()) - 1;
    optind = 0;
    opterr = 0;

    // Collected here and judged after the loop, because the command may be named last: an option
    // before --merge has to be treated like one after it.
    std::vector<const OptionRow*> given;
    std::vector<std::string> operands, verifyOperands;
    const GetoptTables& tables = Getopt();
    for (int code; (code = getopt_long(argc, argv.data(), tables.shortOptions.c_str(),
                                       tables.longOptions.data(), nullptr)) != -1;) {
        if (code == 1) {
            // The files after --verify-with are second runs of census shards.
            (state.verifying ? verifyOperands : operands).emplace_back(optarg);
            continue;
        }
        // For a missing value optopt holds the option's code, also for a long option, so the row
        // is found.
        if (code == ':') return fail(NoInput(*RowOf(optopt)));
        if (code == '?') {
            // A zero optopt means that a long option matched nothing or too much. getopt_long has
            // already stepped past the word, so it stands just before optind.
            if (optopt == 0) return fail(UnknownLongOption(argv[optind - 1]));
            const OptionRow* row = RowOf(optopt);
            if (row == nullptr)
                return fail("unrecognized option " + Quoted(std::string("-") + static_cast<char>(optopt)));
            // A known row here is a long option without a value that was given one: from
            // "--quiet=yes" the message quotes "yes".
            const std::string_view argument = argv[optind - 1];
            return fail(Complaint(NameOf(*row),
                                  "takes no value, not " + Quoted(argument.substr(argument.find('=') + 1))));
        }
        const OptionRow& row = *RowOf(code);
        given.push_back(&row);
        // optarg is null for an option without a value, and a string_view must not be made from a
        // null pointer.
        const std::string_view value = optarg != nullptr ? optarg : "";
        if (row.value != Value::none && value.empty()) return fail(NoInput(row));
        if (std::string problem = row.read(state, row, value); !problem.empty()) return fail(problem);
        if (parsed.action == ParsedCommandLine::Action::help ||
            parsed.action == ParsedCommandLine::Action::version)
            return parsed;
    }
    // After "--" the rest are files too.
    for (int i = optind; i < argc; ++i) (state.verifying ? verifyOperands : operands).emplace_back(argv[i]);

    // The commands are picked by place, so the order of Commands() has to stay run, merge, show.
    const Command& command = Commands()[parsed.action == ParsedCommandLine::Action::merge  ? 1
                                        : parsed.action == ParsedCommandLine::Action::show ? 2
                                                                                           : 0];
    for (const OptionRow* row : given)
        if ((row->applies & command.applies) == 0) return fail(NotApplying(*row, command));

    if (parsed.action == ParsedCommandLine::Action::show) {
        if (operands.empty()) return fail(Complaint("--show", "no input: the JSON files to show are needed"));
        // Checked before the move below, which takes the file names out of `operands`.
        if (std::string problem = WrittenFilesProblem(o, operands, "--show"); !problem.empty())
            return fail(problem);
        parsed.showFiles = std::move(operands);
        return parsed;
    }
    if (parsed.action == ParsedCommandLine::Action::merge) {
        if (operands.empty())
            return fail(Complaint("--merge", "no input: the JSON outputs of the shards are needed"));
        if (state.verifying && verifyOperands.empty())
            return fail(Complaint("--verify-with", "no input: second runs of census shards are needed"));
        // Both lists are joined for a single check and parted again by size: 3 shards and 2 second
        // runs make 5 files, and 5 - 2 keeps the first 3. `verifyOperands` may be moved from only
        // after that.
        operands.insert(operands.end(), verifyOperands.begin(), verifyOperands.end());
        if (std::string problem = WrittenFilesProblem(o, operands); !problem.empty()) return fail(problem);
        operands.resize(operands.size() - verifyOperands.size());
        parsed.mergeFiles = std::move(operands);
        parsed.verifyFiles = std::move(verifyOperands);
        return parsed;
    }
    if (!operands.empty())
        return fail("unrecognized argument " + Quoted(operands.front()) +
                    ": files are read only by --merge and --show");
    // The allowed range depends on the upper bound, which may follow --start on the command line;
    // read during the loop, the values could be held against the default of 64.
    if (state.startText) {
        StartValues start;
        if (std::string problem = ReadStartValuesText(*state.startText, o.upperBound, "--start", start); !problem.empty())
            return fail(problem);
        o.start = start;
    }
    // A single shard, the default, counts as an unsplit run and escapes the shard rules. Since
    // `reduce` is on by default, a split run has to turn it off explicitly.
    if (o.shards > 1 && (o.reduce || o.maxSolutions))
        return fail(Complaint("--shard", "splits only runs with --no-reduce and without --max-solutions"));
    if (o.shards > 1) {
        if (std::string problem = ShardOutputProblem(o); !problem.empty())
            return fail(Complaint("--shard", problem));
        if (std::string problem = ShardCountProblem(o); !problem.empty())
            return fail(Complaint("--shard", problem));
    }
    // The two file options are asked about first, so that the complaint names the more specific
    // one where it was given.
    if (o.census && (o.reduce || state.startText || o.maxSolutions))
        return fail(Complaint(o.classesFile       ? "--classes"
                              : o.lineClassesFile ? "--line-classes"
                                                  : "--census",
                              "counts only complete runs: --no-reduce, without --start and --max-solutions"));
    if (o.checkpoint && (o.reduce || o.maxSolutions))
        return fail(
            Complaint("--checkpoint",
                      "only a run with --no-reduce and without --max-solutions can be resumed, since each "
                      "solution of another run decides how the rest of it goes"));
    // "-o -" leaves `output` empty just as a missing option does; the flag in `state` tells them
    // apart for the message.
    if (o.checkpoint && !o.output)
        return fail(
            Complaint("--checkpoint", std::string("needs --output FILE, the output that a resumed run "
                                                  "goes on with") +
                                          (state.outputIsStandardOutput ? ", not standard output" : "")));
    if (o.resume && !o.checkpoint) return fail(Complaint("--resume", "needs --checkpoint FILE"));
    if (o.checkpoint && o.lineClassesFile)
        return fail(Complaint("--line-classes", "cannot be resumed yet; run it without --checkpoint"));
    // A plain run has no files among its operands by now, hence the empty list.
    if (std::string problem = WrittenFilesProblem(o, {}); !problem.empty()) return fail(problem);
    return parsed;
}

std::string VersionText() {
    return std::string("zanthe-search (zanthe) ") + kVersion +
           "\nCopyright (C) 2026 The zanthe developers.\n"
           "License: MIT. This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace zanthe::driver
