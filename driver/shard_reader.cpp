#include "driver/shard_reader.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/readable_text.h"
#include "engine/number_text.h"

namespace zanthe::driver {

namespace {

namespace json = simdjson::ondemand;
using simdjson::error_code;

constexpr std::int64_t kMostSolutions = std::numeric_limits<std::int64_t>::max();

// A name from the file, safe to print.
std::string Quoted(std::string_view name) { return driver::Quoted(name, '"'); }

std::string NotJson(error_code error) {
    return std::string("not valid JSON: ") + simdjson::error_message(error);
}

// What a failed read of a value means: the value has another type or size
// than `subject` needs, or the text is no JSON at all.
std::string Problem(error_code error, std::string_view subject, std::string_view wanted) {
    if (error != error_code::INCORRECT_TYPE && error != error_code::NUMBER_OUT_OF_RANGE)
        return NotJson(error);
    return std::string(subject) + " is not " + std::string(wanted);
}

std::string WholeNumber(json::value value, std::string_view field, std::int64_t low, std::int64_t high,
                        std::int64_t& out) {
    const error_code e = value.get_int64().get(out);
    if (!e && out >= low && out <= high) return {};
    const std::string wanted = "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    if (e) return Problem(e, Quoted(field), wanted);
    return Quoted(field) + " is " + std::to_string(out) + ", not " + wanted;
}

std::string Count(json::value value, std::string_view field, std::uint64_t& out) {
    if (const error_code e = value.get_uint64().get(out)) return Problem(e, Quoted(field), "a count");
    return {};
}

// Null, or the text of a string.
std::string NullOrText(json::value value, std::string_view field, std::optional<std::string>& out) {
    bool null = false;
    if (const error_code e = value.is_null().get(null)) return Problem(e, Quoted(field), "null or a string");
    if (null) {
        out.reset();
        return {};
    }
    std::string_view text;
    if (const error_code e = value.get_string().get(text))
        return Problem(e, Quoted(field), "null or a string");
    out = std::string(text);
    return {};
}

// The line breaks in from ... to: memchr finds each in vector registers,
// several times as fast as a loop over the bytes.
std::int64_t LineBreaks(const char* from, const char* to) {
    std::int64_t breaks = 0;
    while ((from = static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(to - from))))) {
        ++breaks;
        ++from;
    }
    return breaks;
}

// The fields of one value of the file, as they are found in any order.
class ValueReader {
public:
    ValueReader(const TakeSolution& take, ShardSummary& summary, bool shardOnly)
        : take_(take), summary_(summary), shardOnly_(shardOnly) {}

    std::string Read(json::document_reference document, std::int64_t line) {
        if (haveSummary_) return "a value after the summary, which ends the shard's output";
        json::object object;
        if (const error_code e = document.get_object().get(object))
            return Problem(e, "the value", "an object: neither a solution nor the summary");
        ShardSolution solution{line, 0, 0, {}};
        bool number = false, bound = false, cells = false, summary = false, census = false;
        for (auto field : object) {
            std::string_view key;
            if (const error_code e = field.unescaped_key().get(key)) return NotJson(e);
            json::value value;
            if (const error_code e = field.value().get(value)) return NotJson(e);
            std::string problem;
            std::int64_t whole = 0;
            if (key == "solution" && !std::exchange(number, true)) {
                problem = WholeNumber(value, key, 1, kMostSolutions, whole);
                solution.number = whole;
            } else if (key == "smallestUpperBound" && !std::exchange(bound, true)) {
                problem = WholeNumber(value, key, 1, kMaxUpperBound, whole);
                solution.smallestUpperBound = static_cast<std::int32_t>(whole);
            } else if (key == "cells" && !std::exchange(cells, true)) {
                problem = Cells(value, solution.cells);
            } else if (key == "summary" && !std::exchange(summary, true)) {
                problem = Summary(value, line);
            } else if (key == "census" && !std::exchange(census, true)) {
                // A census run's shard counts its own cubes; a merge with
                // --census counts them anew from the checked cubes.
            } else {
                problem = "an unknown or repeated field " + Quoted(key);
            }
            if (!problem.empty()) return problem;
        }
        if (census) {
            if (number || bound || cells || summary) return "a census with fields of a solution or summary";
            return {};
        }
        if (summary) {
            if (number || bound || cells) return "a summary with fields of a solution";
            // A quiet run's output holds its count and none of its cubes.
            if (solutions_ != summary_.solutions && (shardOnly_ || solutions_ != 0))
                return "the summary counts " + std::to_string(summary_.solutions) +
                       " solutions, the file holds " + std::to_string(solutions_);
            haveSummary_ = true;
            return {};
        }
        if (!number || !bound || !cells)
            return "a solution lacks " + Quoted(!number  ? "solution"
                                                : !bound ? "smallestUpperBound"
                                                         : "cells");
        if (solution.number != solutions_ + 1)
            return "solution " + std::to_string(solution.number) + " where solution " +
                   std::to_string(solutions_ + 1) + " is due";
        ++solutions_;
        return take_(solution);
    }

    bool HaveSummary() const { return haveSummary_; }

private:
    // 64 whole numbers, each in the widest value range any bound allows.
    static std::string Cells(json::value value, CubeCells& cells) {
        json::array array;
        if (const error_code e = value.get_array().get(array)) return Problem(e, "\"cells\"", "an array");
        int k = 0;
        for (auto element : array) {
            std::int64_t v = 0;
            if (++k > kCellCount) return "\"cells\" holds more than 64 values";
            if (const error_code e = element.get_int64().get(v))
                return Problem(e, "cell " + std::to_string(k), "a whole number");
            if (v < 65 - kMaxUpperBound || v > kMaxUpperBound)
                return "cell " + std::to_string(k) + " = " + std::to_string(v) +
                       " lies outside every value range";
            cells[k] = static_cast<std::int32_t>(v);
        }
        if (k != kCellCount) return "\"cells\" holds " + std::to_string(k) + " values, a cube has 64";
        return {};
    }

    // {"first": F, "end": E, "of": T} with F <= E <= T.
    static std::string Slice(json::value value, ShardSlice& slice) {
        json::object object;
        if (const error_code e = value.get_object().get(object)) return Problem(e, "\"units\"", "an object");
        std::uint64_t* const targets[] = {&slice.first, &slice.end, &slice.of};
        static constexpr std::string_view kParts[] = {"first", "end", "of"};
        bool seen[3] = {};
        for (auto field : object) {
            std::string_view key;
            if (const error_code e = field.unescaped_key().get(key)) return NotJson(e);
            json::value v;
            if (const error_code e = field.value().get(v)) return NotJson(e);
            const auto which = std::find(std::begin(kParts), std::end(kParts), key) - std::begin(kParts);
            if (which == 3 || std::exchange(seen[which], true))
                return "an unknown or repeated field " + Quoted(key) + " in \"units\"";
            if (std::string problem = Count(v, key, *targets[which]); !problem.empty()) return problem;
        }
        if (!seen[0] || !seen[1] || !seen[2] || slice.first > slice.end || slice.end > slice.of)
            return "\"units\" is not a slice {\"first\", \"end\", \"of\"} of the run's work units";
        return {};
    }

    std::string Summary(json::value value, std::int64_t line) {
        json::object object;
        if (const error_code e = value.get_object().get(object))
            return Problem(e, "\"summary\"", "an object");
        ShardSummary& s = summary_;
        s.line = line;
        enum Field {
            upperBound,
            solutions,
            smallest,
            marks,
            displays,
            seconds,
            complete,
            shard,
            start,
            units,
            count
        };
        static constexpr std::string_view kNames[count] = {
            "upperBound", "solutions",       "smallestUpperBound",
            "marks",      "workingDisplays", "seconds",
            "complete",   "shard",           "start",
            "units"};
        bool seen[count] = {};
        for (auto field : object) {
            std::string_view key;
            if (const error_code e = field.unescaped_key().get(key)) return NotJson(e);
            json::value v;
            if (const error_code e = field.value().get(v)) return NotJson(e);
            const auto which = std::find(std::begin(kNames), std::end(kNames), key) - std::begin(kNames);
            if (which == count || std::exchange(seen[which], true))
                return "an unknown or repeated field " + Quoted(key) + " in the summary";
            std::string problem;
            std::int64_t whole = 0;
            switch (which) {
                case upperBound:
                    problem = WholeNumber(v, key, 1, kMaxUpperBound, whole);
                    s.upperBound = static_cast<std::int32_t>(whole);
                    break;
                case solutions:
                    problem = WholeNumber(v, key, 0, kMostSolutions, whole);
                    s.solutions = whole;
                    break;
                case smallest: {
                    bool null = false;
                    if (const error_code e = v.is_null().get(null)) return NotJson(e);
                    if (null) {
                        s.smallestUpperBound.reset();
                    } else {
                        problem = WholeNumber(v, key, 1, kMaxUpperBound, whole);
                        s.smallestUpperBound = static_cast<std::int32_t>(whole);
                    }
                    break;
                }
                case marks:
                    problem = Count(v, key, s.marks);
                    break;
                case displays:
                    problem = Count(v, key, s.workingDisplays);
                    break;
                case seconds:
                    if (const error_code e = v.get_double().get(s.seconds))
                        return Problem(e, Quoted(key), "a number");
                    if (!(s.seconds >= 0) || !(s.seconds <= kMostSeconds))
                        return Quoted(key) + " is not a time from 0 to 10^12 s";
                    break;
                case complete:
                    if (const error_code e = v.get_bool().get(s.complete))
                        return Problem(e, Quoted(key), "true or false");
                    break;
                case shard: {
                    std::string_view text;
                    if (const error_code e = v.get_string().get(text))
                        return Problem(e, Quoted(key), "a string");
                    if (!ReadShardText(text, s.shard, s.shards))
                        return "unreadable shard " + Quoted(text) + ", K/N is needed";
                    break;
                }
                case start:
                    problem = NullOrText(v, key, s.start);
                    break;
                case units:
                    problem = Slice(v, s.slice);
                    break;
            }
            if (!problem.empty()) return problem;
        }
        // A whole run's summary has neither "shard" nor "start" nor "units".
        if (!seen[shard] && (shardOnly_ || seen[start] || seen[units]))
            return "not the output of a shard (no \"shard\" in its summary)";
        for (int f = 0; f < count; ++f)
            if (!seen[f] && (seen[shard] || (f != shard && f != start && f != units)))
                return "the summary lacks " + Quoted(kNames[f]);
        return {};
    }

    const TakeSolution& take_;
    ShardSummary& summary_;
    bool shardOnly_;
    std::int64_t solutions_ = 0;
    bool haveSummary_ = false;
};

std::string ReadValues(std::istream& in, const TakeSolution& take, ShardSummary& summary,
                       std::size_t chunkBytes, bool shardOnly) {
    summary = {};
    ValueReader reader(take, summary, shardOnly);
    // The buffer holds whole lines: a cut after a line break falls between
    // two JSON tokens, never inside a string, a number or a UTF-8 sequence.
    // A value that goes on past the cut is kept for the next round.
    const std::size_t capacity = 2 * chunkBytes;
    std::vector<char> buffer(capacity + simdjson::SIMDJSON_PADDING);
    std::size_t held = 0;       // bytes in the buffer
    std::int64_t lineBase = 1;  // line number at the buffer's first byte
    json::parser parser;
    bool end = false;
    while (!end) {
        in.read(buffer.data() + held, static_cast<std::streamsize>(std::min(chunkBytes, capacity - held)));
        held += static_cast<std::size_t>(in.gcount());
        if (in.bad()) return std::to_string(lineBase) + ": cannot be read";
        end = !in;
        std::size_t usable = held;
        if (!end) {
            const auto lastBreak =
                std::find(std::make_reverse_iterator(buffer.begin() + held), buffer.rend(), '\n');
            usable = static_cast<std::size_t>(buffer.rend() - lastBreak);
            if (usable == 0) {
                if (held < capacity) continue;
                // A full buffer without a line break: values written on one
                // line. The cut goes after the last closing brace, which is
                // never inside a UTF-8 sequence; a value it cuts (a brace in
                // a string included) is left unclosed and kept for the next
                // round.
                const auto lastBrace =
                    std::find(std::make_reverse_iterator(buffer.begin() + held), buffer.rend(), '}');
                usable = static_cast<std::size_t>(buffer.rend() - lastBrace);
                if (usable == 0) return std::to_string(lineBase) + ": a JSON value longer than the buffer";
            }
        }
        if (usable == 0) break;  // nothing was left for the end
        json::document_stream values;
        if (const error_code e = parser.iterate_many(buffer.data(), usable, capacity).get(values))
            return std::to_string(lineBase) + ": " + NotJson(e);
        std::int64_t line = lineBase;
        std::size_t counted = 0;  // line breaks before this offset are in `line`
        for (auto it = values.begin(); it != values.end(); ++it) {
            const std::size_t at = it.current_index();
            line += LineBreaks(buffer.data() + counted, buffer.data() + at);
            counted = at;
            json::document_reference value;
            std::string problem;
            if (const error_code e = (*it).get(value))
                problem = NotJson(e);
            else
                problem = reader.Read(value, line);
            if (!problem.empty()) return std::to_string(line) + ": " + problem;
        }
        const std::size_t rest = values.truncated_bytes();
        if (rest > usable) return std::to_string(line) + ": not valid JSON";
        const std::size_t used = usable - rest;
        if (end && rest > 0) {
            const auto start = std::find_if(buffer.begin() + used, buffer.begin() + usable, [](char c) {
                return c != ' ' && c != '\t' && c != '\n' && c != '\r';
            });
            return std::to_string(lineBase + LineBreaks(buffer.data(), &*start)) +
                   ": the last JSON value is cut off";
        }
        if (used == 0 && held == capacity)
            return std::to_string(lineBase) + ": a JSON value longer than the buffer";
        lineBase = line + LineBreaks(buffer.data() + counted, buffer.data() + used);
        std::copy(buffer.begin() + used, buffer.begin() + held, buffer.begin());
        held -= used;
    }
    if (!reader.HaveSummary()) return std::to_string(lineBase) + ": no summary; the shard did not finish";
    return {};
}

}  // namespace

std::string ReadShard(std::istream& in, const TakeSolution& take, ShardSummary& summary,
                      std::size_t chunkBytes) {
    return ReadValues(in, take, summary, chunkBytes, true);
}

std::string ReadRunOutput(std::istream& in, const TakeSolution& take, ShardSummary& summary) {
    return ReadValues(in, take, summary, kShardChunkBytes, false);
}

}  // namespace zanthe::driver
