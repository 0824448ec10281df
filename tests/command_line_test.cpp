// The command line of zanthe-search: getopt_long's conventions, and every
// refusal with its message and exit status, from the real program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "driver/options.h"
#include "run_driver.h"

namespace zanthe::driver {
namespace {

// A folder of its own for each test program, where the file names of the
// cases point; out.json exists there, and link.json is a symbolic link to it.
class CommandLineFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = ::testing::TempDir() + "zanthe-command-line-" + std::to_string(getpid());
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ + "/out.json") << "{}\n";
        std::filesystem::create_symlink(dir_ + "/out.json", dir_ + "/link.json");
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }

    // The text with every "{dir}" replaced by the folder.
    static std::string InDir(std::string text) {
        for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir_);
        return text;
    }

    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static inline std::string dir_;
};

struct Refusal {
    const char* arguments;  // as the shell reads them
    int status;
    std::string message;  // the first line on stderr, after "zanthe-search: "
};

class Refusals : public CommandLineFiles, public ::testing::WithParamInterface<Refusal> {};

// Each refusal prints one line that names the option, the window's word,
// the value and what is accepted, searches nothing and prints nothing on
// standard output.
TEST_P(Refusals, SayWhatIsWrongAndWhatIsAccepted) {
    const Outcome o = RunDriver(InDir(GetParam().arguments));
    EXPECT_EQ(o.status, GetParam().status);
    EXPECT_EQ(o.err.substr(0, o.err.find('\n')), InDir("zanthe-search: " + GetParam().message));
    EXPECT_EQ(o.out, "");
}

constexpr const char* kMergeTakes =
    ": does not apply to --merge, which takes only --verify-with, --census, --classes, --line-classes, "
    "--output and --json besides the shard files";

const Refusal kRefusals[] = {
    // Values, in the window's words with the value and what is accepted.
    {"-u", 2, "--upper-bound: no input: give a whole number from 1 to 1000000"},
    {"--upper-bound=", 2, "--upper-bound: no input: give a whole number from 1 to 1000000"},
    {"-u abc", 2, "--upper-bound: no cipher: 'abc' is not a whole number from 1 to 1000000"},
    {"-u -5", 2, "--upper-bound: no cipher: '-5' is not a whole number from 1 to 1000000"},
    {"-u 58.0", 2, "--upper-bound: no cipher: '58.0' is not a whole number from 1 to 1000000"},
    {"-u +58", 2, "--upper-bound: no cipher: '+58' is not a whole number from 1 to 1000000"},
    {"-u 0", 2, "--upper-bound: erroneous number: '0' is not a whole number from 1 to 1000000"},
    {"-u 1000001", 2, "--upper-bound: erroneous number: '1000001' is not a whole number from 1 to 1000000"},
    {"-u 99999999999", 2,
     "--upper-bound: erroneous number: '99999999999' is not a whole number from 1 to 1000000"},
    {"-s 13,7,57,20", 2,
     "--start: five values are needed, c04,c11,c10,c14,c09, separated by commas, not '13,7,57,20'"},
    {"-s", 2, "--start: no input: give five values c04,c11,c10,c14,c09, separated by commas"},
    {"-s 13,,57,20,23", 2,
     "--start c11: no input: give a whole number from 0 to 65 (64-U to U+1 for U = 64)"},
    {"-s 13,7,5-7,20,23", 2,
     "--start c10: no cipher: '5-7' is not a whole number from 0 to 65 (64-U to U+1 for U = 64)"},
    {"-s -,7,57,20,23", 2,
     "--start c04: erroneous number: '-' is not a whole number from 0 to 65 (64-U to U+1 for U = 64)"},
    {"-u 58 -s 13,7,57,20,5", 2,
     "--start c09: erroneous number: '5' is not a whole number from 6 to 59 (64-U to U+1 for U = 58)"},
    {"-s 13,7,57,20,60 -u 58", 2,
     "--start c09: erroneous number: '60' is not a whole number from 6 to 59 (64-U to U+1 for U = 58)"},
    {"-u 20 -s 13,7,57,20,23", 2,
     "--start c04: erroneous number: '13' is not a start value: 64-U to U+1 for U = 20 holds none"},
    {"-n 0", 2, "--max-solutions: erroneous number: '0' is not a whole number from 1 to 9223372036854775807"},
    {"-n 1x", 2, "--max-solutions: no cipher: '1x' is not a whole number from 1 to 9223372036854775807"},
    {"-n 9223372036854775808", 2,
     "--max-solutions: erroneous number: '9223372036854775808' is not a whole number from 1 to "
     "9223372036854775807"},
    {"--threads=0", 2,
     "--threads: erroneous number: '0' is not a whole number from 1 to 256"},
    {"--threads=257", 2, "--threads: erroneous number: '257' is not a whole number from 1 to 256"},
    {"--engine quick", 2, "--engine: is 'fast' or 'reference', not 'quick'"},
    {"--engine=", 2, "--engine: no input: give 'fast' or 'reference'"},
    {"-o", 2, "--output: no input: give a file name, or - for standard output"},
    {"--classes=", 2, "--classes: no input: give a file name"},
    {"--line-classes=", 2, "--line-classes: no input: give a file name"},
    {"--no-reduce --verify-with x.json", 2, "--verify-with: applies only to --merge"},
    {"--merge a.json --verify-with", 2, "--verify-with: no input: second runs of census shards are needed"},
    {"--no-reduce -o {dir}/o.json --checkpoint {dir}/c.json --line-classes {dir}/l.json", 2,
     "--line-classes: cannot be resumed yet; run it without --checkpoint"},
    {"--shard", 2, "--shard: no input: give K/N with whole numbers 1 <= K <= N (for example 2/8)"},
    {"--shard 4/3", 2,
     "--shard: erroneous number: '4/3' is not K/N with whole numbers 1 <= K <= N (for example 2/8)"},
    {"--shard 0/3", 2,
     "--shard: erroneous number: '0/3' is not K/N with whole numbers 1 <= K <= N (for example 2/8)"},
    {"--shard 3", 2, "--shard: no cipher: '3' is not K/N with whole numbers 1 <= K <= N (for example 2/8)"},
    {"--shard 1/x", 2,
     "--shard: no cipher: '1/x' is not K/N with whole numbers 1 <= K <= N (for example 2/8)"},
    // Options as getopt_long reads them.
    {"--json=yes", 2, "--json: takes no value, not 'yes'"},
    {"--resume=", 2, "--resume: takes no value, not ''"},
    {"--merge=a.json", 2, "--merge: takes no value, not 'a.json'"},
    {"--shards 2/3", 2, "unrecognized argument '--shards'"},
    {"--s 13,7,57,20,23", 2, "ambiguous option '--s': it could be --start, --shard, --show"},
    {"--c", 2, "ambiguous option '--c': it could be --checkpoint, --census, --classes"},
    {"-x", 2, "unrecognized option '-x'"},
    {"-qx", 2, "unrecognized option '-x'"},
    {"results.json", 2, "unrecognized argument 'results.json': files are read only by --merge and --show"},
    {"-q -- -u 58", 2, "unrecognized argument '-u': files are read only by --merge and --show"},
    // Shards.
    {"-u 58 --json --shard 1/2", 2, "--shard: splits only runs with --no-reduce and without --max-solutions"},
    {"-u 58 --no-reduce --shard 1/2", 2,
     "--shard: a shard needs --json, the output that --merge reads back: add --json (or --census -q for a "
     "census shard)"},
    {"--no-reduce --json --shard 1/100000", 2,
     "--shard: '1/100000' asks for 100000 shards, but the run with upper bound 64 has only 2048 work units: "
     "N "
     "can be at most 2048"},
    {"-u 200 --no-reduce --json --shard 56449/56449", 2,
     "--shard: '56449/56449' asks for 56449 shards, but the run with upper bound 200 has only 56448 work "
     "units: N can be at most 56448"},
    {"-u 2000 --no-reduce --json --shard 1969/1969", 2,
     "--shard: '1969/1969' asks for 1969 shards, but the run with upper bound 2000 has only 1968 work "
     "units: N can be at most 1968"},
    {"-u 58 -s 29,7,7,7,7 --no-reduce --json --shard 1/5", 2,
     "--shard: '1/5' asks for 5 shards, but the run with upper bound 58 and these start values has only 4 "
     "work units: N can be at most 4"},
    // Checkpoints and the files a run writes.
    {"--no-reduce --checkpoint c.json", 2,
     "--checkpoint: needs --output FILE, the output that a resumed run goes on with"},
    {"--no-reduce -o - --checkpoint c.json", 2,
     "--checkpoint: needs --output FILE, the output that a resumed run goes on with, not standard output"},
    {"--no-reduce -n 5 -o out --checkpoint c.json", 2,
     "--checkpoint: only a run with --no-reduce and without --max-solutions can be resumed, since each "
     "solution of another run decides how the rest of it goes"},
    {"--no-reduce -o out --resume", 2, "--resume: needs --checkpoint FILE"},
    {"--no-reduce -o {dir}/c.json --checkpoint {dir}/c.json", 2,
     "--checkpoint: must not be the output file: '{dir}/c.json' and '{dir}/c.json' are one file"},
    {"--no-reduce -o {dir}/same.json --classes {dir}/same.json", 2,
     "--classes: must not be the output file: '{dir}/same.json' and '{dir}/same.json' are one file"},
    {"--no-reduce --classes {dir}/new/../same.json -o {dir}/./same.json", 2,
     "--classes: must not be the output file: '{dir}/new/../same.json' and '{dir}/./same.json' are one file"},
    {"--no-reduce -o {dir}/link.json --classes {dir}/out.json", 2,
     "--classes: must not be the output file: '{dir}/out.json' and '{dir}/link.json' are one file"},
    {"--no-reduce --classes {dir}/same.json --line-classes {dir}/same.json", 2,
     "--line-classes: must not be the classes file: '{dir}/same.json' and '{dir}/same.json' are one file"},
    // Merges.
    {"--merge", 2, "--merge: no input: the JSON outputs of the shards are needed"},
    {"--merge {dir}/a.json -u 58", 2, std::string("--upper-bound") + kMergeTakes},
    {"-q --merge {dir}/a.json", 2, std::string("--quiet") + kMergeTakes},
    {"--merge --no-reduce {dir}/a.json", 2, std::string("--no-reduce") + kMergeTakes},
    {"--merge {dir}/out.json -o {dir}/./out.json", 2,
     "--output: must not be a file that --merge reads: '{dir}/./out.json' and '{dir}/out.json' are one file"},
    {"--merge {dir}/out.json --classes {dir}/link.json", 2,
     "--classes: must not be a file that --merge reads: '{dir}/link.json' and '{dir}/out.json' are one file"},
    {"--merge {dir}/missing.json", 2, "--merge: {dir}/missing.json: cannot be read (No such file or directory)"},
    // Showing files.
    {"--show", 2, "--show: no input: the JSON files to show are needed"},
    {"--show {dir}/out.json -u 58", 2,
     "--upper-bound: does not apply to --show, which takes only --output besides the files"},
    {"--merge --show {dir}/out.json", 2,
     "--merge: does not apply to --show, which takes only --output besides the files"},
    {"--show --merge {dir}/out.json", 2, std::string("--show") + kMergeTakes},
    {"--show {dir}/out.json --verify-with {dir}/a.json", 2,
     "--verify-with: does not apply to --show, which takes only --output besides the files"},
    {"--show {dir}/out.json -o {dir}/link.json", 2,
     "--output: must not be a file that --show reads: '{dir}/link.json' and '{dir}/out.json' are one file"},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, Refusals, ::testing::ValuesIn(kRefusals));

// Command lines accepted the way getopt_long accepts them.
TEST(CommandLine, FollowsGetoptLongsConventions) {
    const struct {
        std::vector<std::string> arguments;
        bool quiet;
        std::optional<std::int64_t> maxSolutions;
    } combined[] = {
        {{"-qn1"}, true, 1},         {{"-qn", "1"}, true, 1},           {{"-q", "-n1"}, true, 1},
        {{"--max-sol=2"}, false, 2}, {{"--max", "2", "--qu"}, true, 2},
    };
    for (const auto& c : combined) {
        const ParsedCommandLine parsed = ParseCommandLine(c.arguments);
        ASSERT_EQ(parsed.action, ParsedCommandLine::Action::run)
            << c.arguments.front() << ": " << parsed.error;
        EXPECT_EQ(parsed.options.quiet, c.quiet) << c.arguments.front();
        EXPECT_EQ(parsed.options.maxSolutions, c.maxSolutions) << c.arguments.front();
    }

    const Options forms =
        ParseCommandLine({"-u58", "--start=13,7,57,20,23", "--no-r", "--thr", "2", "--json", "--prog"})
            .options;
    EXPECT_EQ(forms.upperBound, 58);
    ASSERT_TRUE(forms.start);
    EXPECT_EQ(*forms.start, (StartValues{.c04 = 13, .c10 = 57, .c11 = 7, .c14 = 20, .c09 = 23}));
    EXPECT_FALSE(forms.reduce);
    EXPECT_EQ(forms.threads, 2);
    EXPECT_TRUE(forms.json && forms.progress);
    EXPECT_FALSE(forms.quiet || forms.maxSolutions || forms.output || forms.checkpoint || forms.resume);

    const Options resumable =
        ParseCommandLine({"--no-reduce", "-oout.json", "--checkpoint=run.ckpt", "--resume"}).options;
    EXPECT_EQ(resumable.output, "out.json");
    EXPECT_EQ(resumable.checkpoint, "run.ckpt");
    EXPECT_TRUE(resumable.resume);

    // "-" is standard output, as without -o.
    for (const auto& arguments : {std::vector<std::string>{"-o", "-"}, {"-o-"}, {"--output=-"}})
        EXPECT_FALSE(ParseCommandLine(arguments).options.output) << arguments.front();

    const Options defaults = ParseCommandLine({}).options;
    EXPECT_EQ(defaults.upperBound, 64);
    EXPECT_FALSE(defaults.start || defaults.maxSolutions || defaults.output);
    EXPECT_TRUE(defaults.reduce);
    EXPECT_EQ(ParseCommandLine({"-u", "abc", "--help"}).action, ParsedCommandLine::Action::error);
    EXPECT_EQ(ParseCommandLine({"--help", "-u", "abc"}).action, ParsedCommandLine::Action::help);
}

// --merge's files stand anywhere, "--" ends the options, and the options
// that apply to a merge may come before or after the files.
TEST(CommandLine, MergeTakesItsFilesAnywhere) {
    const ParsedCommandLine parsed =
        ParseCommandLine({"s1.json", "--merge", "s2.json", "--census", "-o", "m.json", "--", "-s3.json"});
    ASSERT_EQ(parsed.action, ParsedCommandLine::Action::merge) << parsed.error;
    EXPECT_EQ(parsed.mergeFiles, (std::vector<std::string>{"s1.json", "s2.json", "-s3.json"}));
    EXPECT_TRUE(parsed.options.census);
    EXPECT_EQ(parsed.options.output, "m.json");
}

// The options as the help and the man page list them: "-u", "--upper-bound"
// and whether a value follows.
struct Listed {
    std::string shortForm;
    std::string name;
    bool takesValue;
    friend bool operator<(const Listed& a, const Listed& b) { return a.name < b.name; }
    friend bool operator==(const Listed&, const Listed&) = default;
};

std::set<Listed> ListedIn(const std::string& text, const std::regex& label) {
    std::set<Listed> listed;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), label); it != std::sregex_iterator(); ++it)
        listed.insert({(*it)[1].str(), (*it)[2].str(), (*it)[3].matched});
    return listed;
}

// A value that each option with a value accepts; a file name for the others.
const std::map<std::string, std::string> kAcceptedValues = {
    {"upper-bound", "60"}, {"start", "13,7,57,20,23"}, {"max-solutions", "2"},
    {"threads", "2"},      {"shard", "1/2"},           {"engine", "fast"}};

// The help, the man page made at build time and the parser know the same
// options, each short form is its long option, and --merge and --show take
// exactly the options their help names.
TEST(CommandLine, HelpManPageAndParserAgree) {
    const std::set<Listed> help = ListedIn(HelpText(), std::regex("\n  (?:-(\\w), |    )--([a-z-]+)(=)?"));
    const std::string page = ManPageOptions();
    const std::set<Listed> man = ListedIn(
        page, std::regex("\\.TP\n(?:\\\\fB\\\\-(\\w)\\\\fR, )?\\\\fB\\\\-\\\\-([a-z\\\\-]+)\\\\fR(=)?"));
    ASSERT_GE(help.size(), 20u);
    std::set<Listed> manNames;
    for (Listed l : man) {
        l.name = std::regex_replace(l.name, std::regex("\\\\-"), "-");
        manNames.insert(l);
    }
    EXPECT_EQ(help, manNames);
    std::ifstream installed(ZANTHE_MAN_PAGE);
    const std::string installedText{std::istreambuf_iterator<char>(installed),
                                    std::istreambuf_iterator<char>()};
    EXPECT_NE(installedText.find(page), std::string::npos) << ZANTHE_MAN_PAGE;

    for (const Listed& l : help) {
        std::vector<std::string> longForm{"--" + l.name}, shortForm{"-" + l.shortForm};
        if (l.takesValue) {
            const std::string value =
                kAcceptedValues.contains(l.name) ? kAcceptedValues.at(l.name) : "b.json";
            longForm.push_back(value);
            shortForm.push_back(value);
        }
        const ParsedCommandLine parsed = ParseCommandLine(longForm);
        EXPECT_EQ(parsed.error.find("unrecognized"), std::string::npos) << l.name << ": " << parsed.error;
        if (l.shortForm.empty()) continue;
        const ParsedCommandLine viaShort = ParseCommandLine(shortForm);
        EXPECT_EQ(viaShort.action, parsed.action) << l.name;
        EXPECT_EQ(viaShort.error, parsed.error) << l.name;
    }

    for (const auto& [command, takes] : {std::pair{"--merge", std::string(" It takes --verify-with")},
                                         {"--show", std::string(" It takes --output and")}}) {
        const std::string flowing = std::regex_replace(HelpText(), std::regex("\\s+"), " ");
        const auto at = flowing.find(takes);
        ASSERT_NE(at, std::string::npos) << takes;
        const std::string sentence = flowing.substr(at, flowing.find("option.", at) - at);
        for (const Listed& l : help) {
            if ("--" + l.name == command || l.name == "help" || l.name == "version") continue;
            std::vector<std::string> arguments{command, "a.json", "--" + l.name};
            if (l.takesValue)
                arguments.push_back(kAcceptedValues.contains(l.name) ? kAcceptedValues.at(l.name) : "b.json");
            const ParsedCommandLine parsed = ParseCommandLine(arguments);
            // Two commands are refused, whichever comes last.
            if (l.name == "merge" || l.name == "show") {
                EXPECT_NE(parsed.error.find("does not apply to --" + l.name), std::string::npos)
                    << parsed.error;
                continue;
            }
            const bool named = std::regex_search(sentence, std::regex(" --" + l.name + "[ ,]"));
            EXPECT_EQ(parsed.error.find("does not apply to " + std::string(command)) == std::string::npos,
                      named)
                << command << " --" << l.name << ": " << parsed.error;
        }
    }
}

TEST(CommandLine, HelpAndVersion) {
    const Outcome help = RunDriver("--he");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: zanthe-search [OPTION]...", 0), 0u);
    EXPECT_EQ(help.err, "");
    const Outcome version = RunDriver("--vers");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("zanthe-search (zanthe) ", 0), 0u);
}

TEST_F(CommandLineFiles, DashIsStandardOutput) {
    const Outcome toFile = RunDriver("-u 58 -s 13,7,57,20,23 -n 1 --json -o " + dir_ + "/one.json");
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    const Outcome dash = RunDriver("-u 58 -s 13,7,57,20,23 -n 1 --json -o -");
    EXPECT_EQ(dash.status, 0) << dash.err;
    EXPECT_EQ(WithoutTime(dash.out), WithoutTime(Read(dir_ + "/one.json")));
    EXPECT_FALSE(std::filesystem::exists("-"));
}

// The classes file and the checkpoint are made with the permissions the
// umask leaves, as the output is.
TEST_F(CommandLineFiles, WrittenFilesFollowTheUmask) {
    const mode_t before = umask(027);
    const Outcome census =
        RunDriver("-u 58 --no-reduce -q --classes " + dir_ + "/classes.json -o " + dir_ + "/census.txt");
    const Outcome resumable = RunDriver("-u 58 --no-reduce --json -q --threads 1 -o " + dir_ +
                                        "/run.json --checkpoint " + dir_ + "/run.ckpt");
    umask(before);
    ASSERT_EQ(census.status, 0) << census.err;
    ASSERT_EQ(resumable.status, 0) << resumable.err;
    for (const char* file : {"/census.txt", "/classes.json", "/run.json", "/run.ckpt"}) {
        struct stat s {};
        ASSERT_EQ(stat((dir_ + file).c_str(), &s), 0) << file;
        EXPECT_EQ(s.st_mode & 0777, 0640u) << file;
    }
}

}  // namespace
}  // namespace zanthe::driver
