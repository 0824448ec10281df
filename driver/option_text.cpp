// The help and the man page's option list, both made from the option table.
#include <string>
#include <string_view>

#include "driver/option_table.h"
#include "driver/options.h"

namespace zanthe::driver {

namespace {

constexpr std::size_t kHelpWidth = 79;
constexpr std::size_t kHelpColumn = 27;  // where the help of each option begins

// The option's help text with the largest upper bound written in, and for
// a command, the options it takes.
std::string HelpOf(const OptionRow& o) {
    std::string text = o.help;
    if (const auto at = text.find("{max}"); at != std::string::npos)
        text.replace(at, 5, std::to_string(kMaxUpperBound));
    for (const Command& c : Commands())
        if (c.option != nullptr && std::string_view(c.option) == o.name)
            text += ". It takes " + OptionsOf(c.applies, c.option) + " and no other option";
    return text;
}

// "-u, --upper-bound=U", "--merge FILE...".
std::string LabelOf(const OptionRow& o) {
    std::string label = o.shortName != 0 ? std::string{'-', o.shortName, ',', ' '} : std::string(4, ' ');
    label += NameOf(o);
    if (o.valueName != nullptr) label.append(o.value == Value::none ? " " : "=").append(o.valueName);
    return label;
}

// The words of `text` in lines of at most kHelpWidth columns, each begun
// at kHelpColumn; the first goes on from `line`.
std::string Wrapped(std::string line, std::string_view text) {
    std::string lines;
    bool empty = true;  // no word on this line yet
    while (!text.empty()) {
        const auto blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
        if (!empty && line.size() + 1 + word.size() > kHelpWidth) {
            lines += line + "\n";
            line.assign(kHelpColumn, ' ');
            empty = true;
        }
        line.append(empty ? "" : " ").append(word);
        empty = false;
    }
    return lines + line + "\n";
}

// The length of "--name" at `at` when it names one of the program's
// options, else 0.
std::size_t OptionNameAt(std::string_view text, std::size_t at) {
    if (!text.substr(at).starts_with("--") || (at > 0 && text[at - 1] != ' ' && text[at - 1] != '('))
        return 0;
    std::size_t end = at + 2;
    while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') || text[end] == '-')) ++end;
    const std::string_view name = text.substr(at + 2, end - at - 2);
    for (const OptionRow& o : OptionTable())
        if (name == o.name) return end - at;
    return 0;
}

// The text for roff: every hyphen a minus sign, backslashes escaped, and
// each of the program's options in bold and never hyphenated.
std::string Roff(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (const std::size_t length = OptionNameAt(text, i); length > 0) {
            out += "\\fB\\%\\-\\-";
            out += Roff(text.substr(i + 2, length - 2));
            out += "\\fR";
            i += length - 1;
        } else if (text[i] == '-') {
            out += "\\-";
        } else if (text[i] == '\\') {
            out += "\\e";
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::string HelpText() {
    std::string text = R"(Usage: zanthe-search [OPTION]...
  or:  zanthe-search --merge [OPTION]... FILE...
  or:  zanthe-search --show [--output=FILE] FILE...
Search perfect magic 4x4x4 cubes whose entries come from 65-U ... U, so that
some entries must repeat, and find the smallest upper bound U for which such a
cube exists. Every line of the cube sums to 130.
)";
    for (const OptionRow& o : OptionTable()) {
        if (o.section != nullptr) text += std::string("\n") + o.section + "\n";
        std::string line = "  " + LabelOf(o);
        if (line.size() + 2 > kHelpColumn) {
            text += line + "\n";
            line.clear();
        }
        line.resize(kHelpColumn, ' ');
        text += Wrapped(line, HelpOf(o) + ".");
    }
    return text + R"(
Short options combine (-qn1), a long option may be shortened to any unique
prefix (--no-r), a value follows as --name=VALUE or --name VALUE, and '--'
ends the options.

On SIGINT, SIGTERM or SIGHUP the run stops within a second, prints what it
has found in order and a summary that says the search was stopped, and exits
with 128 plus the signal's number; a second signal ends it at once.

Exit status: 0 when the search ran, 2 for a bad command line (the message
names the option, the value and what is accepted), a checkpoint that cannot
be resumed or files that --merge or --show refuses, 3 when a solution failed
its check (an internal error), 4 when an output cannot be written in full,
128+N after signal N.

The window, zanthe, runs the same search (see zanthe(1)). The manual page of
this program: man zanthe-search.
)";
}

std::string ManPageOptions() {
    std::string text;
    for (const OptionRow& o : OptionTable()) {
        if (o.section != nullptr) {
            std::string heading = o.section;
            if (heading.ends_with(':')) heading.pop_back();
            text += ".SS \"" + Roff(heading) + "\"\n";
        }
        text += ".TP\n";
        if (o.shortName != 0) text.append("\\fB\\-").append(1, o.shortName).append("\\fR, ");
        text.append("\\fB\\-\\-").append(Roff(o.name)).append("\\fR");
        if (o.valueName != nullptr)
            text.append(o.value == Value::none ? " \\fI" : "=\\fI").append(Roff(o.valueName)).append("\\fR");
        text.append("\n").append(Roff(HelpOf(o))).append(".\n");
    }
    return text;
}

}  // namespace zanthe::driver
