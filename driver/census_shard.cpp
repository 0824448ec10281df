/*
 * Writes the header of a census shard and reads a whole shard back from its three lines: header,
 * census and summary. The header is read first, because its bound, shard and slice are what the
 * other two lines are held against. Once all three are read, the census rows are summed and
 * compared with the summary's solutions and smallest bound. The first problem ends the reading,
 * and it is reported with the number of its line.
 */
#include "driver/census_shard.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>

#include "driver/readable_text.h"
#include "engine/number_text.h"
#include "engine/version.h"

namespace zanthe::driver {

namespace {

using nlohmann::json;

// One JSON object with exactly `members` members, under the key `name`.
const json* Member(const json& line, const char* name, std::size_t members) {
    // The pointer leads into `line` and holds only while that value lives unchanged.
    // ReadCensusShard reuses one value for all lines, so it must finish with a member before it
    // reads the next line.
    if (!line.is_object() || line.size() != 1) return nullptr;
    const auto it = line.find(name);
    if (it == line.end() || !it->is_object() || it->size() != members) return nullptr;
    return &*it;
}

bool Whole(const json& object, const char* name, std::int64_t low, std::int64_t high, std::int64_t& out) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number_integer()) return false;
    // Unsigned values are compared before the conversion, since one above the signed range would
    // come out negative. The cast of high requires that it is not negative itself.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(high)) return false;
    out = it->get<std::int64_t>();
    return out >= low && out <= high;
}

// The member "shard", "K/N".
bool ShardNumbers(const json& object, std::int64_t& k, std::int64_t& n) {
    const auto it = object.find("shard");
    return it != object.end() && it->is_string() &&
           ReadShardText(it->get_ref<const std::string&>(), k, n) == TextVerdict::accepted;
}

// A string member of at most `longest` bytes.
bool Text(const json& object, const char* name, std::size_t longest, std::string& out) {
    // The length is checked on the stored string before it is copied, so an overlong member leaves
    // out as it was.
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().size() > longest) return false;
    out = it->get<std::string>();
    return true;
}

// The limits fit what NewRunIdentity produces: 16 digits, a host name of up to 255 bytes and a
// time of 20 characters. Host and time may be empty, as they are when the system could not supply
// them; the id may not.
std::string ReadRun(const json& header, RunIdentity& run) {
    const auto it = header.find("run");
    if (it == header.end() || !it->is_object() || it->size() != 3 || !Text(*it, "id", 16, run.id) ||
        run.id.size() != 16 || run.id.find_first_not_of("0123456789abcdef") != std::string::npos ||
        !Text(*it, "host", 255, run.host) || !Text(*it, "started", 32, run.started))
        return "\"run\" is not a run's identity {\"id\": 16 hexadecimal digits, \"host\", \"started\"}";
    return {};
}

// Fills in s as it goes. The version is settled before the other members, so a shard of another
// version is reported as that and not as damaged.
std::string ReadHeader(const json& line, CensusShard& s) {
    const json* h = Member(line, "censusShard", 6);
    if (h == nullptr) return "not the first line of a census shard of this version";
    if (!Text(*h, "version", 64, s.version)) return "no \"version\"";
    // Another version may count otherwise: its shards are merged by it.
    if (s.version != kVersion)
        return "a shard of version \"" + Printable(s.version) + "\", this is version " + std::string(kVersion);
    if (std::string problem = ReadRun(*h, s.run); !problem.empty()) return problem;
    std::int64_t bound = 0;
    if (!Whole(*h, "upperBound", 1, kMaxUpperBound, bound)) return "no \"upperBound\" from 1 to 1000000";
    s.upperBound = static_cast<std::int32_t>(bound);
    if (!ShardNumbers(*h, s.shard, s.shards)) return "no \"shard\" K/N";
    const auto start = h->find("start");
    if (start == h->end() || !start->is_null()) return "\"start\" is not null: a census has no start values";
    const auto units = h->find("units");
    if (units == h->end()) return "no \"units\"";
    // The slice has its own reader, which works on text, so the parsed member is turned back into
    // text for it.
    return ReadSliceJson(units->dump(), s.slice);
}

// The summary, read as every summary is, and then held against the header:
// the same bound, shard and slice, no start values, and a smallest bound
// that only solutions give.
std::string ReadSummary(const json& line, CensusShard& s) {
    if (!line.is_object() || line.size() != 1 || !line.contains("summary")) return "not the summary of a shard";
    RunSummary& m = s.summary;
    if (std::string problem = ReadSummaryObject(line.front().dump(), true, m); !problem.empty()) return problem;
    if (m.upperBound != s.upperBound) return "the summary's upper bound is not the census shard's";
    if (m.shard != s.shard || m.shards != s.shards)
        return "the summary's shard is not " + ShardText(s.shard, s.shards);
    if (m.start) return "the summary's \"start\" is not null";
    if (m.slice != s.slice) return "the summary's \"units\" are not the census shard's";
    // An absent smallest bound compares as less than any number, so a shard without solutions
    // passes here and is judged by the next test.
    if (m.smallestUpperBound > m.upperBound)
        return "the summary's \"smallestUpperBound\" lies above its upper bound";
    // Both sides must be true or both false: no solutions and no smallest bound, or some solutions
    // and a smallest bound.
    if ((m.solutions == 0) != !m.smallestUpperBound)
        return "the summary's \"smallestUpperBound\" does not fit its number of solutions";
    return {};
}

}  // namespace

std::string CensusShardHeader(const CensusShard& s) {
    // Parsed so that the slice goes in as an object and not as a quoted string. The ordered type
    // keeps its members, and the header's, in the order they were added.
    const auto units = nlohmann::ordered_json::parse(SliceJson(s.slice));
    nlohmann::ordered_json header = nlohmann::ordered_json::object();
    header["version"] = s.version;
    header["upperBound"] = s.upperBound;
    header["shard"] = ShardText(s.shard, s.shards);
    header["start"] = nullptr;
    header["units"] = units;
    header["run"] = nlohmann::ordered_json{{"id", s.run.id}, {"host", s.run.host}, {"started", s.run.started}};
    return nlohmann::ordered_json{{"censusShard", header}}.dump() + "\n";
}

// Looks just at the beginning and proves nothing about the rest; ReadCensusShard does that. The
// name must follow the brace without a space, as the header's dump writes it.
bool LooksLikeCensusShard(std::string_view text) {
    // A byte-order mark, as some editors write one, is read past here as
    // the JSON reader reads past it.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const auto start = text.find_first_not_of(" \t\r\n");
    return start != std::string_view::npos && text.substr(start).starts_with("{\"censusShard\"");
}

RunIdentity NewRunIdentity() {
    RunIdentity run;
    std::random_device random;
    // Two 32-bit draws fill the upper and the lower half of the id. The zero padding below keeps
    // it at 16 digits, which ReadRun insists on, even when the leading ones are zero.
    const std::uint64_t id = (std::uint64_t{random()} << 32) ^ random();
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(id));
    run.id = digits;
    // The last byte is held back from gethostname and stays zero, so a name that is cut short
    // still ends. If the call fails, the host stays empty.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) run.host = host;
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    char started[32] = {};
    // The time is written in UTC, so the identities of runs on machines in different time zones
    // can be compared. On failure the text stays empty.
    if (gmtime_r(&now, &utc) != nullptr) std::strftime(started, sizeof started, "%Y-%m-%dT%H:%M:%SZ", &utc);
    run.started = started;
    return run;
}

CensusShardReading ReadCensusShard(std::string_view text) {
    CensusShard s;
    int line = 0;
    // Takes the next line off the text. Past the end it parses an empty string, which is not valid
    // JSON, so a shard with too few lines is refused under the number of the missing line. The
    // last line needs no break.
    auto next = [&](json& value) {
        ++line;
        const auto end = text.find('\n');
        const std::string_view part = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        value = json::parse(part, nullptr, false);
        return !value.is_discarded();
    };
    auto refuse = [&](const std::string& what) {
        return CensusShardReading{std::nullopt, std::to_string(line) + ": " + what};
    };
    json value;
    if (!next(value)) return refuse("not valid JSON");
    if (std::string problem = ReadHeader(value, s); !problem.empty()) return refuse(problem);
    if (!next(value)) return refuse("not valid JSON");
    const json* census = Member(value, "census", 4);
    if (census == nullptr) return refuse("not the census line of a census shard");
    if (std::string problem = ReadCensusObject(*census, s.upperBound, s.rows); !problem.empty())
        return refuse(problem);
    if (!next(value)) return refuse("not valid JSON");
    if (std::string problem = ReadSummary(value, s); !problem.empty()) return refuse(problem);
    // The sum cannot wrap, because ReadCensusObject has already refused rows that add up to more
    // than a count holds.
    CensusRow total;
    for (const auto& [bound, row] : s.rows) total.Add(row);
    if (total.solutions != static_cast<std::uint64_t>(s.summary.solutions))
        return refuse("the summary counts " + std::to_string(s.summary.solutions) + " solutions, the census " +
                      std::to_string(total.solutions));
    std::optional<std::int32_t> smallest;
    // The map runs from the lowest bound up, so the first row with solutions has the smallest.
    // With no solutions it stays absent, as the summary's must be.
    for (const auto& [bound, row] : s.rows)
        if (row.solutions > 0 && !smallest) smallest = bound;
    if (smallest != s.summary.smallestUpperBound)
        return refuse("the summary's smallest upper bound is not the smallest bound of its census's solutions");
    // Blank space after the summary is allowed. For anything else the line number moves on to 4,
    // so that the message does not blame the summary.
    if (text.find_first_not_of(" \t\r\n") != std::string_view::npos) {
        ++line;
        return refuse("more than a census shard's three lines");
    }
    return {s, {}};
}

}  // namespace zanthe::driver
