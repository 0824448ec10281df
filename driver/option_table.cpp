/*
 * Holds one row per command-line option and the function that reads its value. A row's reader gets
 * the shared ParseState, the row itself and the value's text; it stores what it read and returns
 * an empty string, or returns the refusal to show. The readers judge one option at a time, so a
 * rule that joins two options is not tested here. The functions at the end give out the table and
 * put refusals and option lists into words, taking names and limits from the same rows and
 * constants that the readers use.
 */
#include "driver/option_table.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <vector>

#include "driver/run_records.h"

namespace zanthe::driver {

namespace {

// A count: digits only, at least 1.
TextVerdict ReadCount(std::string_view text, std::int64_t& count) {
    // Told apart from a bad number because Refusal words it differently: there is no value to
    // quote, so it says what to give.
    if (text.empty()) return TextVerdict::noInput;
    // Needed before from_chars, which takes a leading minus and stops quietly at the first
    // character it can't use: "12x" would otherwise count as 12. With digits only, a successful
    // read always covers the whole text, so `end` needs no check.
    for (char c : text)
        if (c < '0' || c > '9') return TextVerdict::noCipher;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    // After the digit test the one error left is a number too large for 64 bits, such as
    // 9223372036854775808. The second test catches 0, also when written "000"; leading zeros are
    // otherwise harmless, so "007" is 7.
    if (error != std::errc{} || count < 1) return TextVerdict::erroneousNumber;
    return TextVerdict::accepted;
}

// More threads than this would only wait for each other.
constexpr std::int64_t kMostThreads = 256;

// The readers of the table's options.

template <bool Options::*field, bool to>
std::string Set(ParseState& s, const OptionRow&, std::string_view) {
    // Field and value are template arguments, so each switch becomes a plain function whose
    // address fits OptionRow::read. Giving a switch twice changes nothing.
    s.parsed.options.*field = to;
    return {};
}

// Shared by --max-solutions and --threads. The number is read into a local and stored only after
// every check, so a refused value leaves the option as it was. When the option is repeated, the
// last value counts.
template <std::optional<std::int64_t> Options::*field>
std::string SetCount(ParseState& s, const OptionRow& row, std::string_view value) {
    std::int64_t n = 0;
    TextVerdict verdict = ReadCount(value, n);
    // The row decides whether the thread limit holds: 257 is refused for --threads but is a valid
    // --max-solutions. The verdict is tested first because `n` means nothing after a failed read.
    if (verdict == TextVerdict::accepted && row.value == Value::threads && n > kMostThreads)
        verdict = TextVerdict::erroneousNumber;
    if (verdict != TextVerdict::accepted) return Refusal(NameOf(row), verdict, value, Accepted(row.value));
    s.parsed.options.*field = n;
    return {};
}

// A classes file, which makes the run a census.
template <std::optional<std::string> Options::*field>
std::string SetClassesFile(ParseState& s, const OptionRow&, std::string_view value) {
    s.parsed.options.*field = std::string(value);
    // Set along with the file name, so the classes options work without --census and in any order
    // with it; no reader in this table switches the census off again.
    s.parsed.options.census = true;
    return {};
}

// Records only which action was asked for. The rows that use it have Value::none, so the files of
// --merge and --show don't arrive through the value.
template <ParsedCommandLine::Action action>
std::string SetAction(ParseState& s, const OptionRow&, std::string_view) {
    s.parsed.action = action;
    return {};
}

// The bound goes straight into the options. The range named in the refusal comes from Accepted, so
// it must be kept in step with what ReadUpperBound takes.
std::string SetUpperBound(ParseState& s, const OptionRow& row, std::string_view value) {
    if (const TextVerdict verdict = ReadUpperBound(value, s.parsed.options.upperBound);
        verdict != TextVerdict::accepted)
        return Refusal(NameOf(row), verdict, value, Accepted(row.value));
    return {};
}

// The start values are read once the upper bound is known, which may come
// after them.
std::string SetStart(ParseState& s, const OptionRow&, std::string_view value) {
    // Nothing is refused at this point, not even "1,2". An empty value still fills the optional,
    // which keeps it distinct from no --start at all; a second --start replaces the first.
    s.startText = std::string(value);
    return {};
}

// "--shard K/N", read as a summary's "shard" is.
std::string SetShard(ParseState& s, const OptionRow& row, std::string_view text) {
    // One text fills both fields. ReadShardText sees nothing of the run, so the limit on N by the
    // number of work units can't be tested here.
    if (const TextVerdict verdict = ReadShardText(text, s.parsed.options.shard, s.parsed.options.shards);
        verdict != TextVerdict::accepted)
        return Refusal(NameOf(row), verdict, text, Accepted(row.value));
    return {};
}

// "-o -": standard output, as without -o.
std::string SetOutput(ParseState& s, const OptionRow&, std::string_view value) {
    // Flag and name are written together so that the last -o decides both: after "-o - -o a.json"
    // the flag is false and the name is a.json, and the other way round the name is gone. The flag
    // is needed because an empty `output` alone looks the same as no -o. A file really called "-"
    // can be given as "./-".
    s.outputIsStandardOutput = value == "-";
    s.parsed.options.output = s.outputIsStandardOutput ? std::nullopt : std::optional<std::string>(value);
    return {};
}

// Takes the name as it stands. That --output is needed too can't be judged yet, as it may still
// follow on the command line.
std::string SetCheckpoint(ParseState& s, const OptionRow&, std::string_view value) {
    s.parsed.options.checkpoint = std::string(value);
    return {};
}

// The match is exact, so "Fast" and an empty value are refused. There is no TextVerdict for a
// choice of words, so this reader builds its message with Complaint: "--engine: is 'fast' or
// 'reference', not 'slow'".
std::string SetEngine(ParseState& s, const OptionRow& row, std::string_view value) {
    if (value != "fast" && value != "reference")
        return Complaint(NameOf(row), "is 'fast' or 'reference', not " + Quoted(value));
    // Written for both words, so a later "fast" undoes an earlier "reference".
    s.parsed.options.referenceEngine = value == "reference";
    return {};
}

// Unlike the other switches, this one depends on its place: it changes how the files after it are
// taken, and no reader here sets it back.
std::string SetVerifying(ParseState& s, const OptionRow&, std::string_view) {
    s.verifying = true;
    return {};
}

using Action = ParsedCommandLine::Action;

// In the order of the help. The options that apply to --merge follow it in
// the order its refusal names them.
constexpr OptionRow kOptions[] = {
    {"upper-bound", 'u', Value::upperBound, "U", kSearch,
     "The search:", "largest entry allowed, 1 to {max} (default 64); below 58 no cube exists", SetUpperBound},
    {"start", 's', Value::start, "C04,C11,C10,C14,C09", kSearch, nullptr,
     "start the loops of the cells c04, c11, c10, c14 and c09 at these values, each from 64-U to U+1",
     SetStart},
    {"no-reduce", 0, Value::none, nullptr, kSearch, nullptr,
     "keep the upper bound and report every cube in the range (by default each solution lowers the bound, "
     "so that every further solution needs a strictly smaller one)",
     Set<&Options::reduce, false>},
    {"max-solutions", 'n', Value::count, "N", kSearch, nullptr, "stop after N solutions",
     SetCount<&Options::maxSolutions>},
    {"quiet", 'q', Value::none, nullptr, kSearch, nullptr, "print only the summary",
     Set<&Options::quiet, true>},
    {"progress", 0, Value::none, nullptr, kSearch, nullptr,
     "show a live progress line on standard error: the working values, the values marked, their rate "
     "(6.3 G/s) and the time taken; for a split run, the work units done, the rate, the time taken and the "
     "time left, estimated from the units' expected work once 5 seconds have passed and 1 % of that work "
     "is done (\"estimating\" until then). On a terminal the line is rewritten in place four times a "
     "second; in a file or a pipe it is a plain line every 10 seconds and one at the end",
     Set<&Options::progress, true>},
    {"threads", 0, Value::threads, "N", kSearch, nullptr,
     "threads for a run without reduction (at most 256; default: one per core); a run with reduction or with "
     "--max-solutions runs on one thread. The output is the same whatever the number of threads",
     SetCount<&Options::threads>},
    {"shard", 0, Value::shard, "K/N", kSearch, nullptr,
     "run only the K-th of N contiguous slices of a run with --no-reduce and without --max-solutions; N "
     "can be at most the run's number of work units, which the refusal names. A shard writes --json, "
     "whose outputs --merge puts back together, or with --census -q a census shard",
     SetShard},
    {"checkpoint", 0, Value::file, "FILE", kSearch, nullptr,
     "keep the progress of a run with --no-reduce and without --max-solutions in FILE (needs --output); "
     "the file is replaced as a whole as work units finish, at most every half second, and when the run "
     "stops",
     SetCheckpoint},
    {"resume", 0, Value::none, nullptr, kSearch, nullptr,
     "go on from the checkpoint, or start when there is none yet; the output then ends as that of an "
     "uninterrupted run",
     Set<&Options::resume, true>},
    {"engine", 0, Value::engine, "fast|reference", kSearch, nullptr,
     "the search engine: 'fast' (the default) tests all values of an inner loop at once; 'reference' tries "
     "one candidate after another. Both give the same solutions and counts",
     SetEngine},
    {"merge", 0, Value::none, "FILE...", kMerge, "Shards put back together:",
     "check that the JSON outputs of shards 1 ... N of one run are all there, once each, that every cube "
     "lies in its shard's work units and in the enumeration's order, and print the whole run: its "
     "solutions numbered as one run numbers them, and one summary. Census shards merge into the census of "
     "the whole run; two files of one shard must agree in every count and in the digests of their class "
     "leaders. The files may stand before or after the options",
     SetAction<Action::merge>},
    {"verify-with", 0, Value::none, "FILE...", kMerge, nullptr,
     "after --merge's census shards: second runs of some of them, each compared with its shard; the merge "
     "then says which shards were run twice",
     SetVerifying},
    {"census", 0, Value::none, nullptr, kSearch | kMerge,
     "The census and the output, of a search or a merge:",
     "count, for each bound m that a cube needs (its entries lie in 65-m ... m): solutions, the run's own; "
     "cubes, all of them (those the enumeration's conditions c04 < 33 and c14 < c09 leave out included); "
     "classes, the essentially different cubes under the 3,072 maps of the cubes' values that keep every "
     "cube a cube; line classes, the same under the 384 transformations of the cube's lines, with and "
     "without the complement 65-v; symmetric (line) classes, those whose cubes a map (transformation) "
     "other than the identity fixes; and line stabilisers, the symmetric line classes by the number of "
     "transformations that fix one of their cubes, as SIZE:COUNT. The table and the JSON (\"classes\", "
     "\"symmetricClasses\", \"lineClasses\", \"symmetricLineClasses\", \"lineStabilisers\") use these words; "
     "complete runs only (--no-reduce, without --start and --max-solutions). "
     "With --quiet the run visits only what can hold a class's leader, and its marks count that; its "
     "summary counts every solution all the same. With --quiet and --shard it writes a census shard: the "
     "run's identity, the slice's census with a digest of its class leaders per bound, and the summary, a "
     "few kilobytes at any bound. With --merge it counts the merged shards. A census resumes from "
     "--checkpoint like any run without reduction (--line-classes not yet)",
     Set<&Options::census, true>},
    {"classes", 0, Value::file, "FILE", kSearch | kMerge, nullptr,
     "count as --census does, and write each class's canonical cube (the smallest of its images under the "
     "3,072 maps) to FILE, one JSON line each, ordered by bound and then by cells, with its \"stabiliser\": "
     "the number of maps that fix it, the identity included",
     SetClassesFile<&Options::classesFile>},
    {"line-classes", 0, Value::file, "FILE", kSearch | kMerge, nullptr, "the same for the line classes",
     SetClassesFile<&Options::lineClassesFile>},
    {"output", 'o', Value::output, "FILE", kSearch | kMerge | kShow, nullptr,
     "write the output to FILE instead of standard output ('-' is standard output). The output, the "
     "checkpoint and the two classes files must all be different files, also when their names are spelled "
     "differently, and none of them the checkpoint's lock file (its name with .lock added)",
     SetOutput},
    {"json", 0, Value::none, nullptr, kSearch | kMerge, nullptr,
     "print JSON Lines: one object per solution with its number, the smallest upper bound so far and the "
     "64 cells c01 to c64, then a summary object",
     Set<&Options::json, true>},
    {"show", 0, Value::none, "FILE...", kShow, "Cubes shown:",
     "print the cubes of the program's JSON files (classes files, the outputs of runs and shards with "
     "--json) as the plain output prints a solution: a heading with the file, the line, the number and the "
     "bound the cube needs, then the four layers side by side. Every cube is checked as a found one is; a "
     "file that holds anything else is refused with its line",
     SetAction<Action::show>},
    // The help and the version end the reading of the command line, so
    // they are refused nowhere.
    {"help", 'h', Value::none, nullptr, 0, "About the program:", "display this help and exit",
     SetAction<Action::help>},
    {"version", 0, Value::none, nullptr, 0, nullptr, "output version information and exit",
     SetAction<Action::version>},
};

// Each option name must equal the `name` of its row in kOptions: the help compares the two to find
// the row that gets the sentence on which options the command takes.
constexpr Command kCommands[] = {
    {kSearch, nullptr, nullptr}, {kMerge, "merge", "the shard files"}, {kShow, "show", "the files"}};

}  // namespace

// The span views a constant array that lasts as long as the program, so callers may keep it and
// pointers to its rows.
std::span<const OptionRow> OptionTable() { return kOptions; }

std::span<const Command> Commands() { return kCommands; }

std::string NameOf(const OptionRow& option) { return std::string("--") + option.name; }

std::string Complaint(std::string_view option, std::string_view what) {
    return std::string(option) + ": " + std::string(what);
}

// `accepted` has to be a phrase that reads well after both "give" and "is not", as those from
// Accepted do; keep to this when adding one.
std::string Refusal(std::string_view option, TextVerdict verdict, std::string_view text,
                    std::string_view accepted) {
    const std::string word = Complaint(option, VerdictMessage(verdict)) + ": ";
    if (verdict == TextVerdict::noInput) return word + "give " + std::string(accepted);
    return word + Quoted(text) + " is not " + std::string(accepted);
}

// Limits are written from the constants, so a changed kMostThreads shows in the refusal without
// further edits.
std::string Accepted(Value value) {
    switch (value) {
        case Value::upperBound:
            return "a whole number from 1 to " + std::to_string(kMaxUpperBound);
        case Value::start:
            return "five values c04,c11,c10,c14,c09, separated by commas";
        case Value::shard:
            return "K/N with whole numbers 1 <= K <= N (for example 2/8)";
        case Value::engine:
            return "'fast' or 'reference'";
        case Value::threads:
            return "a whole number from 1 to " + std::to_string(kMostThreads);
        case Value::output:
            return "a file name, or - for standard output";
        case Value::file:
            return "a file name";
        // Both leave the switch for the return below. Without a default label, compilers can warn
        // when a new Value has no case.
        case Value::count:
        case Value::none:
            break;
    }
    // The largest number ReadCount can hold, 9223372036854775807.
    return "a whole number from 1 to " + std::to_string(std::numeric_limits<std::int64_t>::max());
}

std::string OptionsOf(Applies action, std::string_view own) {
    std::vector<std::string> names;
    // `applies` is a set of bits: a row for search and merge holds 3, and 3 & kMerge is 2, so it
    // is listed. --help and --version hold 0 and never are. The name is compared by its
    // characters, as `own` is a string_view.
    for (const OptionRow& o : kOptions)
        if ((o.applies & action) != 0 && o.name != own) names.push_back(NameOf(o));
    std::string list;
    // The names are gathered first because " and " needs to know which is last. Of three names the
    // second gets ", " and the third " and ". The first is tested before the last, so a single
    // name, as for --show, stands alone: "--output".
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return list;
}

}  // namespace zanthe::driver
