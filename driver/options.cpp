#include "driver/options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <string_view>
#include <thread>

#include "driver/work_units.h"
#include "engine/fast_search.h"
#include "engine/number_text.h"
#include "engine/version.h"

namespace zanthe::driver {

namespace {

// The options, as getopt_long knows them. Those without a short form get
// codes above the characters.
enum OptionCode : int {
    kUpperBoundOption = 'u',
    kStartOption = 's',
    kMaxSolutionsOption = 'n',
    kQuietOption = 'q',
    kOutputOption = 'o',
    kHelpOption = 'h',
    kNoReduceOption = 256,
    kJsonOption,
    kProgressOption,
    kThreadsOption,
    kShardOption,
    kMergeOption,
    kCheckpointOption,
    kResumeOption,
    kEngineOption,
    kCensusOption,
    kClassesOption,
    kLineClassesOption,
    kVerifyWithOption,
    kShowOption,
    kVersionOption,
};

// "-" first: the arguments that are no options come back in order, as code
// 1; ":" then: a missing value comes back as ':', and getopt_long prints
// nothing of its own.
constexpr char kShortOptions[] = "-:u:s:n:qo:h";
constexpr option kLongOptions[] = {
    {"upper-bound", required_argument, nullptr, kUpperBoundOption},
    {"start", required_argument, nullptr, kStartOption},
    {"no-reduce", no_argument, nullptr, kNoReduceOption},
    {"max-solutions", required_argument, nullptr, kMaxSolutionsOption},
    {"json", no_argument, nullptr, kJsonOption},
    {"quiet", no_argument, nullptr, kQuietOption},
    {"progress", no_argument, nullptr, kProgressOption},
    {"threads", required_argument, nullptr, kThreadsOption},
    {"shard", required_argument, nullptr, kShardOption},
    {"output", required_argument, nullptr, kOutputOption},
    {"checkpoint", required_argument, nullptr, kCheckpointOption},
    {"resume", no_argument, nullptr, kResumeOption},
    {"merge", no_argument, nullptr, kMergeOption},
    {"verify-with", no_argument, nullptr, kVerifyWithOption},
    {"show", no_argument, nullptr, kShowOption},
    {"census", no_argument, nullptr, kCensusOption},
    {"classes", required_argument, nullptr, kClassesOption},
    {"line-classes", required_argument, nullptr, kLineClassesOption},
    {"engine", required_argument, nullptr, kEngineOption},
    {"help", no_argument, nullptr, kHelpOption},
    {"version", no_argument, nullptr, kVersionOption},
    {nullptr, 0, nullptr, 0},
};

// The options a merge takes; any other is refused with --merge.
constexpr int kMergeOptions[] = {kMergeOption,       kVerifyWithOption, kCensusOption, kClassesOption,
                                 kLineClassesOption, kOutputOption,     kJsonOption};

const option* OptionOf(int code) {
    for (const option* o = kLongOptions; o->name != nullptr; ++o)
        if (o->val == code) return o;
    return nullptr;
}

// "--upper-bound": the name an option is told by, whichever way it was given.
std::string NameOf(int code) { return std::string("--") + OptionOf(code)->name; }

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

// A count: digits only, at least 1.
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

// What the value of an option must be, as its refusals tell it.
std::string Accepted(int code) {
    switch (code) {
        case kUpperBoundOption:
            return "a whole number from 1 to " + std::to_string(kMaxUpperBound);
        case kStartOption:
            return "five values c04,c11,c10,c14,c09, separated by commas";
        case kShardOption:
            return "K/N with whole numbers 1 <= K <= N (for example 2/8)";
        case kEngineOption:
            return "'fast' or 'reference'";
        case kOutputOption:
            return "a file name, or - for standard output";
        case kCheckpointOption:
        case kClassesOption:
        case kLineClassesOption:
            return "a file name";
        default:
            return "a whole number from 1 to " + std::to_string(std::numeric_limits<std::int64_t>::max());
    }
}

std::string Quoted(std::string_view text) {
    std::string quoted(1, '\'');
    quoted.append(text).push_back('\'');
    return quoted;
}

// The window's word for a refused value, then the value and what is
// accepted: "--upper-bound: no cipher: 'abc' is not a whole number from 1
// to 1000000", or for no value "--upper-bound: no input: give a whole
// number from 1 to 1000000".
std::string Refusal(std::string_view option, TextVerdict verdict, std::string_view text,
                    std::string_view accepted) {
    const std::string word = Complaint(option, VerdictMessage(verdict)) + ": ";
    if (verdict == TextVerdict::noInput) return word + "give " + std::string(accepted);
    return word + Quoted(text) + " is not " + std::string(accepted);
}

std::string NoInput(int code) { return Refusal(NameOf(code), TextVerdict::noInput, {}, Accepted(code)); }

// What a start value must be: from 64 - U to U + 1, as the window checks
// its marked boxes.
std::string StartValuesAccepted(std::int32_t upperBound) {
    const std::string rule = "64-U to U+1 for U = " + std::to_string(upperBound);
    if (64 - upperBound > upperBound + 1) return "a start value: " + rule + " holds none";
    return "a whole number from " + std::to_string(64 - upperBound) + " to " +
           std::to_string(upperBound + 1) + " (" + rule + ")";
}

// The start values are checked as the window checks its marked boxes, in
// the order c04, c11, c10, c14, c09, against 64 - U ... U + 1.
std::string ReadStartValues(std::string_view text, std::int32_t upperBound, StartValues& start) {
    const auto parts = SplitAtCommas(text);
    if (parts.size() != 5)
        return Complaint("--start", "five values are needed, c04,c11,c10,c14,c09, separated by commas, not " +
                                        Quoted(text));
    std::int32_t* const targets[] = {&start.c04, &start.c11, &start.c10, &start.c14, &start.c09};
    static constexpr const char* kNames[] = {"c04", "c11", "c10", "c14", "c09"};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const TextVerdict verdict = ReadStartValue(parts[i], 64 - upperBound, upperBound + 1, *targets[i]);
        if (verdict != TextVerdict::accepted)
            return Refusal(std::string("--start ") + kNames[i], verdict, parts[i],
                           StartValuesAccepted(upperBound));
    }
    return {};
}

// "--shard K/N" with 1 <= K <= N; a missing slash or number is a
// character that is not allowed.
std::string ReadShard(std::string_view text, Options& o) {
    const std::string accepted = Accepted(kShardOption);
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) return Refusal("--shard", TextVerdict::noCipher, text, accepted);
    std::int64_t k = 0, n = 0;
    for (const auto& [part, target] : {std::pair{text.substr(0, slash), &k}, {text.substr(slash + 1), &n}}) {
        const TextVerdict verdict = ReadCount(part, *target);
        if (verdict != TextVerdict::accepted)
            return Refusal("--shard", verdict == TextVerdict::noInput ? TextVerdict::noCipher : verdict, text,
                           accepted);
    }
    if (k > n) return Refusal("--shard", TextVerdict::erroneousNumber, text, accepted);
    o.shard = k;
    o.shards = n;
    return {};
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
    SearchState state;
    PrepareSearchState(state, o.upperBound, o.start ? &*o.start : nullptr);
    const std::size_t units = WorkUnitsOf(state).size();
    if (static_cast<std::uint64_t>(o.shards) <= units) return {};
    return Quoted(std::to_string(o.shard) + "/" + std::to_string(o.shards)) + " asks for " +
           std::to_string(o.shards) + " shards, but the run with upper bound " +
           std::to_string(o.upperBound) + (o.start ? " and these start values" : "") + " has only " +
           std::to_string(units) + " work units: N can be at most " + std::to_string(units);
}

// Whether two names are one file: the same file where both exist, else the
// same absolute path once ".", ".." and links are resolved.
bool SameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::exists(a, error) && fs::exists(b, error)) return fs::equivalent(a, b, error);
    auto resolved = [](const std::string& name) {
        std::error_code e;
        fs::path path = fs::weakly_canonical(fs::absolute(name, e), e);
        return e ? fs::path(name).lexically_normal() : path;
    };
    return resolved(a) == resolved(b);
}

// The files a command writes must differ from each other and from the files
// that `reader` (--merge or --show) reads.
std::string SameFileProblem(const Options& o, const std::vector<std::string>& readFiles,
                            std::string_view reader = {}) {
    struct Named {
        const char* option;
        const char* what;
        const std::optional<std::string>& file;
    };
    const Named written[] = {{"--output", "the output file", o.output},
                             {"--checkpoint", "the checkpoint", o.checkpoint},
                             {"--classes", "the classes file", o.classesFile},
                             {"--line-classes", "the line classes file", o.lineClassesFile}};
    for (std::size_t i = 0; i < std::size(written); ++i) {
        const Named& w = written[i];
        if (!w.file) continue;
        for (std::size_t j = 0; j < i; ++j)
            if (written[j].file && SameFile(*w.file, *written[j].file))
                return Complaint(w.option, std::string("must not be ") + written[j].what + ": " +
                                               Quoted(*w.file) + " and " + Quoted(*written[j].file) +
                                               " are one file");
        for (const std::string& m : readFiles)
            if (SameFile(*w.file, m))
                return Complaint(w.option, "must not be a file that " + std::string(reader) +
                                               " reads: " + Quoted(*w.file) + " and " + Quoted(m) +
                                               " are one file");
    }
    return {};
}

// A long option that getopt_long did not take: unknown, or a prefix of more
// than one.
std::string UnknownLongOption(std::string_view argument) {
    if (!argument.starts_with("--")) return "unrecognized argument " + Quoted(argument);
    const std::string_view name = argument.substr(2, argument.find('=') - 2);
    std::string candidates;
    for (const option* o = kLongOptions; o->name != nullptr; ++o)
        if (std::string_view(o->name).starts_with(name))
            candidates += (candidates.empty() ? "--" : ", --") + std::string(o->name);
    if (candidates.find(',') != std::string::npos)
        return "ambiguous option " + Quoted(argument) + ": it could be " + candidates;
    return "unrecognized argument " + Quoted(argument);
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
    // getopt_long reads a C argument vector and keeps its place in globals:
    // optind = 0 starts it afresh for this parse.
    std::vector<std::string> words(arguments);
    std::vector<char*> argv;
    char programName[] = "zanthe-search";
    argv.push_back(programName);
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size()) - 1;
    optind = 0;
    opterr = 0;

    std::vector<int> given;
    std::vector<std::string> operands, verifyOperands;
    // The files after --verify-with are second runs of census shards.
    std::vector<std::string>* files = &operands;
    std::optional<std::string> startText;
    bool outputIsStandardOutput = false;
    for (int code; (code = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr)) != -1;) {
        if (code == 1) {
            files->emplace_back(optarg);
            continue;
        }
        if (code == ':') return fail(NoInput(optopt));
        if (code == '?') {
            if (optopt == 0) return fail(UnknownLongOption(argv[optind - 1]));
            if (OptionOf(optopt) == nullptr)
                return fail("unrecognized option " + Quoted(std::string("-") + static_cast<char>(optopt)));
            const std::string_view argument = argv[optind - 1];
            return fail(Complaint(NameOf(optopt),
                                  "takes no value, not " + Quoted(argument.substr(argument.find('=') + 1))));
        }
        given.push_back(code);
        const std::string_view value = optarg != nullptr ? optarg : "";
        if (OptionOf(code)->has_arg == required_argument && value.empty()) return fail(NoInput(code));
        switch (code) {
            case kUpperBoundOption:
                if (const TextVerdict verdict = ReadUpperBound(value, o.upperBound);
                    verdict != TextVerdict::accepted)
                    return fail(Refusal("--upper-bound", verdict, value, Accepted(code)));
                break;
            case kStartOption:
                startText = std::string(value);
                break;
            case kMaxSolutionsOption:
            case kThreadsOption: {
                std::int64_t n = 0;
                if (const TextVerdict verdict = ReadCount(value, n); verdict != TextVerdict::accepted)
                    return fail(Refusal(NameOf(code), verdict, value, Accepted(code)));
                (code == kThreadsOption ? o.threads : o.maxSolutions) = n;
                break;
            }
            case kShardOption:
                if (std::string problem = ReadShard(value, o); !problem.empty()) return fail(problem);
                break;
            case kOutputOption:
                // "-o -": standard output, as without -o.
                outputIsStandardOutput = value == "-";
                o.output = outputIsStandardOutput ? std::nullopt : std::optional<std::string>(value);
                break;
            case kCheckpointOption:
                o.checkpoint = std::string(value);
                break;
            case kClassesOption:
            case kLineClassesOption:
                (code == kClassesOption ? o.classesFile : o.lineClassesFile) = std::string(value);
                o.census = true;
                break;
            case kEngineOption:
                if (value != "fast" && value != "reference")
                    return fail(Complaint("--engine", "is 'fast' or 'reference', not " + Quoted(value)));
                o.referenceEngine = value == "reference";
                break;
            case kMergeOption:
                parsed.action = ParsedCommandLine::Action::merge;
                break;
            case kVerifyWithOption:
                files = &verifyOperands;
                break;
            case kShowOption:
                parsed.action = ParsedCommandLine::Action::show;
                break;
            case kResumeOption:
                o.resume = true;
                break;
            case kCensusOption:
                o.census = true;
                break;
            case kNoReduceOption:
                o.reduce = false;
                break;
            case kJsonOption:
                o.json = true;
                break;
            case kQuietOption:
                o.quiet = true;
                break;
            case kProgressOption:
                o.progress = true;
                break;
            case kHelpOption:
                parsed.action = ParsedCommandLine::Action::help;
                return parsed;
            case kVersionOption:
                parsed.action = ParsedCommandLine::Action::version;
                return parsed;
        }
    }
    // After "--" the rest are files too.
    for (int i = optind; i < argc; ++i) files->emplace_back(argv[i]);

    if (parsed.action == ParsedCommandLine::Action::show) {
        for (const int code : given)
            if (code != kShowOption && code != kOutputOption)
                return fail(Complaint(NameOf(code),
                                      "does not apply to --show, which takes only --output besides the files"));
        if (files == &verifyOperands) return fail(Complaint("--verify-with", "applies only to --merge"));
        if (operands.empty())
            return fail(Complaint("--show", "no input: the JSON files to show are needed"));
        if (std::string problem = SameFileProblem(o, operands, "--show"); !problem.empty()) return fail(problem);
        parsed.showFiles = std::move(operands);
        return parsed;
    }
    if (parsed.action == ParsedCommandLine::Action::merge) {
        for (const int code : given)
            if (std::find(std::begin(kMergeOptions), std::end(kMergeOptions), code) ==
                std::end(kMergeOptions))
                return fail(Complaint(NameOf(code),
                                      "does not apply to --merge, which takes only --verify-with, --census, "
                                      "--classes, --line-classes, --output and --json besides the shard files"));
        if (operands.empty())
            return fail(Complaint("--merge", "no input: the JSON outputs of the shards are needed"));
        if (files == &verifyOperands && verifyOperands.empty())
            return fail(Complaint("--verify-with", "no input: second runs of census shards are needed"));
        operands.insert(operands.end(), verifyOperands.begin(), verifyOperands.end());
        if (std::string problem = SameFileProblem(o, operands, "--merge"); !problem.empty()) return fail(problem);
        operands.resize(operands.size() - verifyOperands.size());
        parsed.mergeFiles = std::move(operands);
        parsed.verifyFiles = std::move(verifyOperands);
        return parsed;
    }
    if (files == &verifyOperands) return fail(Complaint("--verify-with", "applies only to --merge"));
    if (!operands.empty())
        return fail("unrecognized argument " + Quoted(operands.front()) + ": files are read only by --merge and --show");
    if (startText) {
        StartValues start;
        if (std::string problem = ReadStartValues(*startText, o.upperBound, start); !problem.empty())
            return fail(problem);
        o.start = start;
    }
    if (o.shards > 1 && (o.reduce || o.maxSolutions))
        return fail(Complaint("--shard", "splits only runs with --no-reduce and without --max-solutions"));
    if (o.shards > 1) {
        if (std::string problem = ShardOutputProblem(o); !problem.empty())
            return fail(Complaint("--shard", problem));
        if (std::string problem = ShardCountProblem(o); !problem.empty())
            return fail(Complaint("--shard", problem));
    }
    if (o.census && (o.reduce || startText || o.maxSolutions))
        return fail(Complaint(o.classesFile       ? "--classes"
                              : o.lineClassesFile ? "--line-classes"
                                                  : "--census",
                              "counts only complete runs: --no-reduce, without --start and --max-solutions"));
    if (o.checkpoint && (o.reduce || o.maxSolutions))
        return fail(
            Complaint("--checkpoint",
                      "only a run with --no-reduce and without --max-solutions can be resumed, since each "
                      "solution of another run decides how the rest of it goes"));
    if (o.checkpoint && !o.output)
        return fail(
            Complaint("--checkpoint", std::string("needs --output FILE, the output that a resumed run "
                                                  "goes on with") +
                                          (outputIsStandardOutput ? ", not standard output" : "")));
    if (o.resume && !o.checkpoint) return fail(Complaint("--resume", "needs --checkpoint FILE"));
    if (o.checkpoint && o.lineClassesFile)
        return fail(Complaint("--line-classes", "cannot be resumed yet; run it without --checkpoint"));
    if (std::string problem = SameFileProblem(o, {}); !problem.empty()) return fail(problem);
    // With --quiet no solution is written, so a census may skip those that
    // lead no class.
    o.leadersOnly = o.census && o.quiet && !o.referenceEngine;
    return parsed;
}

SearchRun ChosenEngine(const Options& options) {
    if (options.referenceEngine) return RunSearch;
    return options.leadersOnly ? RunLeaderSearch : RunFastSearch;
}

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
  or:  zanthe-search --merge [OPTION]... FILE...
  or:  zanthe-search --show [--output=FILE] FILE...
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
                           split run (--no-reduce and --json only; N at most
                           the run's number of work units); the shards'
                           outputs, in shard order, are the whole run
  -o, --output=FILE        write the output to FILE instead of standard output
                           ('-' is standard output)
      --checkpoint=FILE    keep the run's progress in FILE (--no-reduce and
                           --output only), replaced as work units finish (at
                           most every half second) and when the run stops
      --resume             go on from the checkpoint (or start when there is
                           none yet); the output then ends as that of an
                           uninterrupted run
      --merge FILE...      check that the JSON outputs of shards 1 ... N of
                           one run are all there, once each, and print the
                           whole run: its solutions numbered as one run
                           numbers them, and one summary; or add up census
                           shards into their run's census. It takes
                           --verify-with, --census, --classes,
                           --line-classes, --output and --json, before or
                           after the files, and refuses any other option
      --verify-with FILE...
                           after --merge's census shards: second runs of some
                           of them, each compared with its shard; the merge
                           then says which shards were checked twice
      --show FILE...       print the cubes of the program's JSON files (classes
                           files, the outputs of runs and shards with --json)
                           as the plain output prints a solution: a heading
                           with the file, the line, the number and the bound
                           the cube needs, then the four layers side by side.
                           Every cube is checked as a found one is; a file that
                           holds anything else is refused with its line. It
                           takes --output and no other option
      --census             count, for each bound m that a cube needs (its
                           entries lie in 65-m ... m), the run's solutions, all
                           cubes (those the enumeration's conditions c04 < 33
                           and c14 < c09 leave out included) and the
                           essentially different ones: the classes (no map
                           of the cubes' values that keeps every cube a
                           cube maps one onto another) and the line classes
                           (the same for the transformations of the cube's
                           lines, with or without the complement 65-v);
                           --no-reduce only, without --start and
                           --max-solutions. With --quiet the run visits only
                           what can hold a class's leader, and its marks
                           count that. With -q and --shard it writes a
                           census shard, a few kilobytes, which --merge adds
                           up
      --classes=FILE       count as --census does, and write each class's
                           canonical cube (the smallest of its images under
                           every map of the cubes) to FILE, one JSON line
                           each, ordered by bound and then by cells
      --line-classes=FILE  the same for the line classes
      --engine=fast|reference
                           the search engine: 'fast' (the default) tests all
                           values of an inner loop at once; 'reference' tries
                           one candidate after another. Both give the same
                           solutions and counts.
  -h, --help               display this help and exit
      --version            output version information and exit

Short options combine (-qn1), a long option may be shortened to any unique
prefix (--no-r), a value follows as --name=VALUE or --name VALUE, and '--'
ends the options. The output, the checkpoint and the two classes files must
all be different files.

On SIGINT, SIGTERM or SIGHUP the run stops within a second, prints what it
has found in order and a summary that says the search was stopped, and exits
with 128 plus the signal's number; a second signal ends it at once.

Exit status: 0 when the search ran, 2 for a bad command line (the message
names the option, the value and what is accepted), a checkpoint that cannot
be resumed or shard files that --merge refuses, 3 when a solution failed its
check (an internal error), 4 when an output cannot be written in full,
128+N after signal N.

The window, zanthe, runs the same search (see zanthe(1)). The manual page of
this program: man zanthe-search.
)";
}

std::string VersionText() {
    return std::string("zanthe-search (zanthe) ") + kVersion +
           "\nCopyright (C) 2026 The zanthe developers.\n"
           "License: MIT. This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace zanthe::driver
