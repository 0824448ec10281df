// Every option of zanthe-search, written once: its name, short form, value,
// where it applies and its help text. getopt_long's tables, the refusals of
// options that do not apply, the help and the man page's option list are all
// made from this table.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "driver/options.h"
#include "driver/readable_text.h"
#include "engine/number_text.h"

namespace zanthe::driver {

// What a command does: a search, --merge or --show. An option applies to
// one or more of them.
enum Applies : unsigned { kSearch = 1, kMerge = 2, kShow = 4 };

// What an option's value must be, as its refusals tell it.
enum class Value { none, count, threads, upperBound, start, shard, engine, file, output };

// What the options' readers fill in while the command line is read.
struct ParseState {
    ParsedCommandLine parsed;
    std::optional<std::string> startText;  // checked at the end, against the final upper bound
    bool outputIsStandardOutput = false;   // "-o -"
    bool verifying = false;                // the files from here on follow --verify-with
};

struct OptionRow {
    const char* name;       // --name
    char shortName;         // -c, or 0 for none
    Value value;            // none: a switch, or an action whose files follow
    const char* valueName;  // "U" of --upper-bound=U; "FILE..." of an action's files
    unsigned applies;       // Applies: the commands it applies to
    const char* section;    // the heading of the help's part that begins here, or nullptr
    // The help text, one paragraph; "{max}" stands for the largest upper
    // bound.
    const char* help;
    // Takes the value (empty for none); empty, or the refusal.
    std::string (*read)(ParseState&, const OptionRow&, std::string_view value);
};

std::span<const OptionRow> OptionTable();

// The commands a command line can give, and the option that gives each:
// a search, --merge and --show, in this order.
struct Command {
    Applies applies;
    const char* option;  // nullptr for a search
    const char* files;   // what its files are, in its refusals
};
std::span<const Command> Commands();

// "--name".
std::string NameOf(const OptionRow& option);

// The words of a refusal: "OPTION: WHAT", a text in single quotes, and a
// refused value in the window's words with the value and what is accepted:
// "--upper-bound: no cipher: 'abc' is not a whole number from 1 to
// 1000000", or for no value "--upper-bound: no input: give a whole number
// from 1 to 1000000".
std::string Complaint(std::string_view option, std::string_view what);
std::string Refusal(std::string_view option, TextVerdict verdict, std::string_view text,
                    std::string_view accepted);

// What an option's value must be, as its refusals tell it.
std::string Accepted(Value value);

// The options that apply to `action`, its own option (`own`, "merge") left
// out: "--verify-with, --census and --json", in the order of the table.
std::string OptionsOf(Applies action, std::string_view own);

}  // namespace zanthe::driver
